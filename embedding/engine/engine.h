#ifndef QUENLO_ENGINE_ENGINE_H_
#define QUENLO_ENGINE_ENGINE_H_

#include <flutter_windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle_paths.h"
#include "trace.h"

struct FlutterDesktopPluginRegistrar;
struct FlutterDesktopTextureRegistrar;

// One engine: what it was started with, the registrars it handed out, its
// messenger and its pending next-frame callback. Lives on the thread that
// created it (the main thread); only the messenger and the texture table
// may be used from other threads.
struct FlutterDesktopEngine {
  FlutterDesktopEngine();
  ~FlutterDesktopEngine();

  // Keeps the trace where it was when the engine was created; the first
  // member, so that it ends after all the others.
  standin::TraceHold trace_hold;

  int id = 0;                  // names the engine in the trace
  DWORD thread_id = 0;         // the thread that created it
  HWND task_window = nullptr;  // receives work handed over from other threads
  standin::BundlePaths paths;
  std::vector<std::string> arguments;  // for the Dart entry point, UTF-8

  FlutterDesktopMessengerRef messenger = nullptr;  // holds one reference
  std::map<std::string, std::unique_ptr<FlutterDesktopPluginRegistrar>>
      registrars;  // by plugin name
  std::unique_ptr<FlutterDesktopTextureRegistrar> texture_registrar;

  FlutterDesktopVoidCallback next_frame_callback = nullptr;
  void* next_frame_user_data = nullptr;
  int frame_count = 0;

  // The view controller that took the engine over, if any.
  FlutterDesktopViewControllerRef controller = nullptr;
};

namespace standin {

// The module handle of flutter_windows.dll itself.
HINSTANCE EngineModule();

// Ends `engine`: runs the registrars' destruction handlers, makes its
// messenger unavailable, drops an unrun next-frame callback and frees it.
void EndEngine(FlutterDesktopEngineRef engine);

// One frame of the engine: counted, traced, and the pending next-frame
// callback (if any) taken and run. Main thread only.
void ProduceFrame(FlutterDesktopEngineRef engine);

// The view of the engine's view controller, or null.
FlutterDesktopViewRef EngineView(FlutterDesktopEngineRef engine);

}  // namespace standin

#endif  // QUENLO_ENGINE_ENGINE_H_
