// The table of external textures that plugins register.

#include "texture_registrar.h"

int64_t FlutterDesktopTextureRegistrarRegisterExternalTexture(
    FlutterDesktopTextureRegistrarRef registrar,
    const FlutterDesktopTextureInfo* info) {
  if (!registrar || !info || !info->callback) return -1;
  std::lock_guard<std::mutex> lock(registrar->mutex);
  int64_t id = registrar->next_id++;
  registrar->textures[id] = *info;
  return id;
}

void FlutterDesktopTextureRegistrarUnregisterExternalTexture(
    FlutterDesktopTextureRegistrarRef registrar, int64_t texture_id,
    FlutterDesktopTextureCallback callback, void* user_data) {
  if (registrar) {
    std::lock_guard<std::mutex> lock(registrar->mutex);
    registrar->textures.erase(texture_id);
  }
  // Nothing draws textures here, so the engine is done with it at once.
  if (callback) callback(user_data);
}

bool FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
    FlutterDesktopTextureRegistrarRef registrar, int64_t texture_id) {
  if (!registrar) return false;
  std::lock_guard<std::mutex> lock(registrar->mutex);
  return registrar->textures.count(texture_id) != 0;
}
