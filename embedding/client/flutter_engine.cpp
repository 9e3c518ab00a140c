#include "flutter_engine.h"

#include <iostream>
#include <utility>
#include <vector>

namespace flutter {

FlutterEngine::FlutterEngine(const EngineBundle& bundle) {
  // The record points into the bundle's own text; it and the pointer array
  // live only for the creation call.
  const std::vector<std::string>& arguments =
      bundle.dart_entrypoint_arguments();
  std::vector<const char*> argument_pointers;
  argument_pointers.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    argument_pointers.push_back(argument.c_str());
  }

  FlutterDesktopEngineProperties properties = {};
  properties.assets_path = bundle.assets_path().c_str();
  properties.icu_data_path = bundle.icu_data_path().c_str();
  properties.aot_library_path = bundle.aot_library_path().c_str();
  // c_str() of an empty string is empty text, never null.
  properties.dart_entrypoint = bundle.dart_entrypoint().c_str();
  properties.dart_entrypoint_argc = static_cast<int>(argument_pointers.size());
  properties.dart_entrypoint_argv =
      argument_pointers.empty() ? nullptr : argument_pointers.data();
  properties.first_engine_option = bundle.first_engine_option();
  properties.second_engine_option = bundle.second_engine_option();

  engine_ = FlutterDesktopEngineCreate(&properties);
}

FlutterEngine::~FlutterEngine() {
  // Once relinquished, the view controller ends the native engine.
  if (engine_ && owns_engine_) FlutterDesktopEngineDestroy(engine_);
}

FlutterDesktopPluginRegistrarRef FlutterEngine::GetRegistrarForPlugin(
    const std::string& plugin_name) {
  if (!engine_) {
    std::cerr << "Cannot get plugin registrar on an engine that isn't "
                 "running; call Run first."
              << std::endl;
    return nullptr;
  }
  return FlutterDesktopEngineGetPluginRegistrar(engine_, plugin_name.c_str());
}

FlutterDesktopMessengerRef FlutterEngine::messenger() const {
  return engine_ ? FlutterDesktopEngineGetMessenger(engine_) : nullptr;
}

void FlutterEngine::ReloadSystemFonts() {
  if (engine_) FlutterDesktopEngineReloadSystemFonts(engine_);
}

void FlutterEngine::SetNextFrameCallback(std::function<void()> callback) {
  // Without a native engine no frame ever comes: the callback is dropped.
  if (!engine_) return;
  next_frame_callback_ = std::move(callback);
  FlutterDesktopEngineSetNextFrameCallback(engine_, &FlutterEngine::OnNextFrame,
                                           this);
}

FlutterDesktopEngineRef FlutterEngine::RelinquishEngine() {
  owns_engine_ = false;
  return engine_;
}

// static
void FlutterEngine::OnNextFrame(void* user_data) {
  auto* self = static_cast<FlutterEngine*>(user_data);
  // Taken out before it runs: one-shot even if the callback sets a new one
  // or the embedding calls back twice.
  std::function<void()> callback = std::move(self->next_frame_callback_);
  self->next_frame_callback_ = nullptr;
  if (callback) callback();
}

}  // namespace flutter
