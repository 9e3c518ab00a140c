// The fake's engine and plugin registrar functions.

#include <sim/call_log.h>
#include <sim/names.h>

#include "fake_state.h"

namespace {

using fake::GetState;
using sim::HandleName;
using sim::QuotedText;

// Deep copy of the creation record, so that a test can look at it after
// the caller has released the record.
fake::EngineProperties CopyProperties(
    const FlutterDesktopEngineProperties& properties) {
  // Null path pointers become empty strings, while the _is_null flags keep null and empty apart
  // for the entrypoint and argv.
  fake::EngineProperties copy;
  copy.assets_path = properties.assets_path ? properties.assets_path : L"";
  copy.icu_data_path =
      properties.icu_data_path ? properties.icu_data_path : L"";
  copy.aot_library_path =
      properties.aot_library_path ? properties.aot_library_path : L"";
  copy.dart_entrypoint_is_null = properties.dart_entrypoint == nullptr;
  copy.dart_entrypoint =
      properties.dart_entrypoint ? properties.dart_entrypoint : "";
  copy.dart_entrypoint_argc = properties.dart_entrypoint_argc;
  copy.dart_entrypoint_argv_is_null =
      properties.dart_entrypoint_argv == nullptr;
  if (properties.dart_entrypoint_argv) {
    // Copies argc entries, taking argc as the length of argv; a null entry becomes "".
    for (int i = 0; i < properties.dart_entrypoint_argc; i++) {
      const char* argument = properties.dart_entrypoint_argv[i];
      copy.dart_entrypoint_argv.push_back(argument ? argument : "");
    }
  }
  copy.first_engine_option = properties.first_engine_option;
  copy.second_engine_option = properties.second_engine_option;
  return copy;
}

// "data\flutter_assets", ..., "", 2, ["a", "b"], 0, 0
std::string PropertiesText(const FlutterDesktopEngineProperties& properties) {
  // Every text goes through QuotedText, whose handling of null pointers is its own.
  std::string text = QuotedText(properties.assets_path) + ", " +
                     QuotedText(properties.icu_data_path) + ", " +
                     QuotedText(properties.aot_library_path) + ", " +
                     QuotedText(properties.dart_entrypoint) + ", " +
                     std::to_string(properties.dart_entrypoint_argc) + ", ";
  if (!properties.dart_entrypoint_argv) {
    text += "null";
  } else {
    text += "[";
    // Loops argc times over argv, so the printed list follows argc.
    for (int i = 0; i < properties.dart_entrypoint_argc; i++) {
      if (i > 0) text += ", ";
      text += QuotedText(properties.dart_entrypoint_argv[i]);
    }
    text += "]";
  }
  return text + ", " + std::to_string(properties.first_engine_option) + ", " +
         std::to_string(properties.second_engine_option);
}

}  // namespace

FlutterDesktopEngineRef FlutterDesktopEngineCreate(
    const FlutterDesktopEngineProperties* properties) {
  fake::State& s = GetState();
  // A null properties pointer is logged as "null" and adds no creation record.
  if (!properties) {
    sim::RecordCall("FlutterDesktopEngineCreate", "null");
    return nullptr;
  }
  sim::RecordCall("FlutterDesktopEngineCreate", PropertiesText(*properties));
  // The copy is kept even when creation is then made to fail, so a test can still check what a
  // failed create was asked for.
  s.engine_creations.push_back(CopyProperties(*properties));
  // fail_engine_create lets a test force the null result.
  if (s.fail_engine_create) return nullptr;

  auto engine = std::make_unique<FlutterDesktopEngine>();
  // Numbered from the size of s.engines before the push, e.g. with two engines stored the new ones
  // are engine3 and textures3.
  engine->name = "engine" + std::to_string(s.engines.size() + 1);
  engine->messenger = fake::NewMessenger();
  auto textures = std::make_unique<FlutterDesktopTextureRegistrar>();
  textures->name = "textures" + std::to_string(s.engines.size() + 1);
  // The engine holds only a raw pointer; s.textures owns the registrar.
  engine->textures = textures.get();
  sim::NameHandle(textures.get(), textures->name);
  s.textures.push_back(std::move(textures));
  sim::NameHandle(engine.get(), engine->name);
  s.engines.push_back(std::move(engine));
  // The returned pointer stays owned by the state's engine list.
  return s.engines.back().get();
}

bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine) {
  sim::RecordCall("FlutterDesktopEngineDestroy", HandleName(engine));
  if (!engine) return false;
  // The checks run in order: null, then already ended (counted as a double destroy), then held by
  // a view controller; each returns false after logging.
  if (engine->ended) {
    GetState().double_destroys++;
    return false;
  }
  // Like the real one: a view controller's engine ends with it.
  if (engine->controller) return false;
  // Reached only for a live engine that no view controller holds.
  fake::EndEngine(engine);
  return true;
}

FlutterDesktopMessengerRef FlutterDesktopEngineGetMessenger(
    FlutterDesktopEngineRef engine) {
  sim::RecordCall("FlutterDesktopEngineGetMessenger", HandleName(engine));
  return engine ? engine->messenger : nullptr;
}

FlutterDesktopPluginRegistrarRef FlutterDesktopEngineGetPluginRegistrar(
    FlutterDesktopEngineRef engine, const char* plugin_name) {
  fake::State& s = GetState();
  sim::RecordCall("FlutterDesktopEngineGetPluginRegistrar",
                  HandleName(engine) + ", " + QuotedText(plugin_name));
  // The counter rises on every call, even with null arguments, so throw_at_registrar_lookup = 3
  // throws on the third lookup; the throw comes after the log entry, so the failing call is still
  // recorded.
  if (++s.registrar_lookups == s.throw_at_registrar_lookup) {
    throw fake::InjectedFailure("registrar lookup " +
                                std::to_string(s.registrar_lookups));
  }
  if (!engine || !plugin_name) return nullptr;
  // A registrar that a test set for this name wins over the engine's own, for any engine.
  auto override_handle = s.registrar_overrides.find(plugin_name);
  if (override_handle != s.registrar_overrides.end()) {
    return override_handle->second;
  }
  // A reference into the engine's map: operator[] adds a null slot on the first lookup, which is
  // then filled, so repeat lookups of a name on one engine give the same registrar.
  FlutterDesktopPluginRegistrar*& registrar = engine->registrars[plugin_name];
  if (!registrar) {
    auto made = std::make_unique<FlutterDesktopPluginRegistrar>();
    made->name = std::string("registrar:") + plugin_name;
    made->engine = engine;
    sim::NameHandle(made.get(), made->name);
    registrar = made.get();
    // The state owns the registrar, and the engine's map only points to it.
    s.registrars.push_back(std::move(made));
  }
  return registrar;
}

void FlutterDesktopEngineReloadSystemFonts(FlutterDesktopEngineRef engine) {
  sim::RecordCall("FlutterDesktopEngineReloadSystemFonts", HandleName(engine));
  // Counted only for a live engine; the call is logged either way.
  if (engine && !engine->ended) GetState().font_reloads++;
}

void FlutterDesktopEngineSetNextFrameCallback(
    FlutterDesktopEngineRef engine, FlutterDesktopVoidCallback callback,
    void* user_data) {
  sim::RecordCall("FlutterDesktopEngineSetNextFrameCallback",
                  HandleName(engine) + ", " +
                      fake::CallbackText(reinterpret_cast<void*>(callback)));
  // Null or ended engines are ignored after logging.
  if (!engine || engine->ended) return;
  // A callback that is still waiting is replaced, not run, and is counted as dropped.
  if (engine->next_frame_callback) GetState().dropped_callbacks++;
  engine->next_frame_callback = callback;
  engine->next_frame_user_data = user_data;
}

FlutterDesktopMessengerRef FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar) {
  fake::State& s = GetState();
  sim::RecordCall("FlutterDesktopPluginRegistrarGetMessenger",
                  HandleName(registrar));
  // Same counting and throw rule as the registrar lookup, on its own counter.
  if (++s.registrar_get_messengers == s.throw_at_registrar_get_messenger) {
    throw fake::InjectedFailure("registrar messenger " +
                                std::to_string(s.registrar_get_messengers));
  }
  if (!registrar) return nullptr;
  // A registrar of the fake's own engines, or a handle a test made up.
  for (const auto& own : s.registrars) {
    // Only a registrar this fake made is dereferenced, and its engine's messenger is returned.
    if (own.get() == registrar) return registrar->engine->messenger;
  }
  // Any other non-null handle gets one shared messenger, made on first need and kept in the state.
  if (!s.default_messenger) s.default_messenger = fake::NewMessenger();
  return s.default_messenger;
}

FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetView(
    FlutterDesktopPluginRegistrarRef registrar) {
  sim::RecordCall("FlutterDesktopPluginRegistrarGetView",
                  HandleName(registrar));
  for (const auto& own : GetState().registrars) {
    // A view comes back only when the registrar's engine has a view controller; otherwise, and for
    // handles the fake did not make, the result is null.
    if (own.get() == registrar && registrar->engine->controller) {
      return registrar->engine->controller->view;
    }
  }
  return nullptr;
}

void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopOnPluginRegistrarDestroyed callback) {
  sim::RecordCall("FlutterDesktopPluginRegistrarSetDestructionHandler",
                  HandleName(registrar) + ", " +
                      fake::CallbackText(reinterpret_cast<void*>(callback)));
  for (const auto& own : GetState().registrars) {
    // Stored only on registrars the fake made; other handles are ignored after logging.
    if (own.get() == registrar) registrar->destruction_handler = callback;
  }
}

FlutterDesktopTextureRegistrarRef FlutterDesktopRegistrarGetTextureRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  sim::RecordCall("FlutterDesktopRegistrarGetTextureRegistrar",
                  HandleName(registrar));
  for (const auto& own : GetState().registrars) {
    // Handles the fake did not make fall through to null.
    if (own.get() == registrar) return registrar->engine->textures;
  }
  return nullptr;
}
