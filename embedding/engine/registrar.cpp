// What a plugin gets from its registrar: the engine's messenger, view and
// texture table.

#include "registrar.h"

#include "engine.h"

FlutterDesktopMessengerRef FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar) {
  // A null registrar gives null; a non-null one must have its engine set, because that pointer is
  // read without a check.
  return registrar ? registrar->engine->messenger : nullptr;
}

FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetView(
    FlutterDesktopPluginRegistrarRef registrar) {
  return registrar ? standin::EngineView(registrar->engine) : nullptr;
}

void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopOnPluginRegistrarDestroyed callback) {
  // A null registrar is ignored, and a later call replaces the earlier handler.
  if (registrar) registrar->destruction_handler = callback;
}

FlutterDesktopTextureRegistrarRef FlutterDesktopRegistrarGetTextureRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  // The table stays held by the engine; callers get a borrowed pointer.
  return registrar ? registrar->engine->texture_registrar.get() : nullptr;
}
