#ifndef FLUTTER_WINDOWS_H_
#define FLUTTER_WINDOWS_H_

// The C interface of the Flutter Windows embedding (flutter_windows.dll).

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "flutter_export.h"
#include "flutter_messenger.h"
#include "flutter_plugin_registrar.h"
#include "flutter_texture_registrar.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct FlutterDesktopEngine* FlutterDesktopEngineRef;
typedef struct FlutterDesktopViewController* FlutterDesktopViewControllerRef;

typedef void (*FlutterDesktopVoidCallback)(void* user_data);

// What the engine is started with. Relative paths are resolved against the
// folder of the running executable, never the current directory.
typedef struct {
  const wchar_t* assets_path;       // the flutter_assets folder
  const wchar_t* icu_data_path;     // icudtl.dat
  const wchar_t* aot_library_path;  // the compiled Dart code (app.so)
  const char* dart_entrypoint;      // UTF-8; empty text for the default
  int dart_entrypoint_argc;
  const char** dart_entrypoint_argv;  // UTF-8; null when argc is 0
  int32_t first_engine_option;
  int32_t second_engine_option;
} FlutterDesktopEngineProperties;

// Engine. Null on failure, with the reason on standard error.
FLUTTER_EXPORT FlutterDesktopEngineRef
FlutterDesktopEngineCreate(const FlutterDesktopEngineProperties* properties);

// Ends an engine that no view controller has taken over.
FLUTTER_EXPORT bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine);

FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopEngineGetMessenger(FlutterDesktopEngineRef engine);

// One registrar per plugin name; asking twice gives the same registrar.
FLUTTER_EXPORT FlutterDesktopPluginRegistrarRef
FlutterDesktopEngineGetPluginRegistrar(FlutterDesktopEngineRef engine,
                                       const char* plugin_name);

FLUTTER_EXPORT void FlutterDesktopEngineReloadSystemFonts(
    FlutterDesktopEngineRef engine);

// Replaces any earlier callback; it runs once, on the main thread, when the
// next frame is ready, and is dropped unrun if the engine ends first.
FLUTTER_EXPORT void FlutterDesktopEngineSetNextFrameCallback(
    FlutterDesktopEngineRef engine, FlutterDesktopVoidCallback callback,
    void* user_data);

// View controller: takes over the engine, also when creation fails (the
// engine then ends with it). An engine that already has a view controller is
// not taken: the answer is null, with a line on standard error, and the
// engine stays its controller's, running as before.
FLUTTER_EXPORT FlutterDesktopViewControllerRef
FlutterDesktopViewControllerCreate(int width, int height,
                                   FlutterDesktopEngineRef engine);

// Ends the view and the engine.
FLUTTER_EXPORT void FlutterDesktopViewControllerDestroy(
    FlutterDesktopViewControllerRef controller);

FLUTTER_EXPORT FlutterDesktopViewRef
FlutterDesktopViewControllerGetView(FlutterDesktopViewControllerRef controller);

FLUTTER_EXPORT void FlutterDesktopViewControllerForceRedraw(
    FlutterDesktopViewControllerRef controller);

// Offers a message of the top-level window to the engine first. Answers true
// with *result set when the engine handled it.
FLUTTER_EXPORT bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef controller, HWND hwnd, UINT message,
    WPARAM wparam, LPARAM lparam, LRESULT* result);

// The native window of the view.
FLUTTER_EXPORT HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view);

// The effective DPI of the monitor; 96 is a scale of 100 %.
FLUTTER_EXPORT UINT FlutterDesktopGetDpiForMonitor(HMONITOR monitor);

// Points the engine's own output at the process's current standard streams.
FLUTTER_EXPORT void FlutterDesktopResyncOutputStreams(void);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // FLUTTER_WINDOWS_H_
