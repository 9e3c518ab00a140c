#ifndef QUENLO_ENGINE_TEXTURE_REGISTRAR_H_
#define QUENLO_ENGINE_TEXTURE_REGISTRAR_H_

#include <flutter_windows.h>

#include <cstdint>
#include <map>
#include <mutex>

// The engine's table of external textures. Plugins may use it from any
// thread.
struct FlutterDesktopTextureRegistrar {
  std::mutex mutex;
  int64_t next_id = 1;
  std::map<int64_t, FlutterDesktopTextureInfo> textures;
};

#endif  // QUENLO_ENGINE_TEXTURE_REGISTRAR_H_
