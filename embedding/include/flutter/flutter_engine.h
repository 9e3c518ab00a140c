#ifndef FLUTTER_FLUTTER_ENGINE_H_
#define FLUTTER_FLUTTER_ENGINE_H_

#include <flutter_windows.h>

#include <functional>
#include <string>

#include "engine_bundle.h"
#include "plugin_registry.h"

namespace flutter {

// A Flutter engine started on an application bundle.
class FlutterEngine : public PluginRegistry {
 public:
  // Creates the native engine; when that fails (the embedding says why on
  // standard error) the object holds none and has_engine() is false.
  explicit FlutterEngine(const EngineBundle& bundle);
  ~FlutterEngine() override;

  bool has_engine() const { return engine_ != nullptr; }

  // Null, with a line on standard error, when there is no native engine.
  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) override;

  FlutterDesktopMessengerRef messenger() const;

  void ReloadSystemFonts();

  // Runs `callback` once, on the main thread, when the next frame is ready;
  // replaces any callback not yet run. Dropped unrun when the engine ends
  // first, or at once when there is no native engine.
  void SetNextFrameCallback(std::function<void()> callback);

  // Hands the native engine to a view controller, which ends it from then
  // on; this object keeps using it until then.
  FlutterDesktopEngineRef RelinquishEngine();

 private:
  static void OnNextFrame(void* user_data);

  FlutterDesktopEngineRef engine_ = nullptr;
  bool owns_engine_ = true;
  std::function<void()> next_frame_callback_;
};

}  // namespace flutter

#endif  // FLUTTER_FLUTTER_ENGINE_H_
