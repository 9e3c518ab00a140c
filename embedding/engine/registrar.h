#ifndef QUENLO_ENGINE_REGISTRAR_H_
#define QUENLO_ENGINE_REGISTRAR_H_

#include <flutter_windows.h>

#include <string>

// What the engine hands one plugin. Owned by its engine.
struct FlutterDesktopPluginRegistrar {
  FlutterDesktopEngineRef engine = nullptr;
  std::string plugin_name;
  // Run when the engine ends, before the registrar is freed.
  FlutterDesktopOnPluginRegistrarDestroyed destruction_handler = nullptr;
};

#endif  // QUENLO_ENGINE_REGISTRAR_H_
