#ifndef FLUTTER_TEXTURE_REGISTRAR_H_
#define FLUTTER_TEXTURE_REGISTRAR_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "flutter_export.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct FlutterDesktopTextureRegistrar*
    FlutterDesktopTextureRegistrarRef;

// One frame of an external texture, in RGBA, owned by the plugin.
typedef struct {
  const uint8_t* buffer;
  size_t width;
  size_t height;
} FlutterDesktopPixelBuffer;

// Asked for the texture's current frame at the given size.
typedef const FlutterDesktopPixelBuffer* (*FlutterDesktopPixelBufferCallback)(
    size_t width, size_t height, void* user_data);

typedef struct {
  FlutterDesktopPixelBufferCallback callback;
  void* user_data;
} FlutterDesktopTextureInfo;

typedef void (*FlutterDesktopTextureCallback)(void* user_data);

// Answers the new texture's id, or -1 when it cannot be registered.
FLUTTER_EXPORT int64_t FlutterDesktopTextureRegistrarRegisterExternalTexture(
    FlutterDesktopTextureRegistrarRef registrar,
    const FlutterDesktopTextureInfo* info);

// The callback runs once the engine no longer uses the texture.
FLUTTER_EXPORT void FlutterDesktopTextureRegistrarUnregisterExternalTexture(
    FlutterDesktopTextureRegistrarRef registrar, int64_t texture_id,
    FlutterDesktopTextureCallback callback, void* user_data);

FLUTTER_EXPORT bool
FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
    FlutterDesktopTextureRegistrarRef registrar, int64_t texture_id);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // FLUTTER_TEXTURE_REGISTRAR_H_
