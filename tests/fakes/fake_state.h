#ifndef QUENLO_TESTS_FAKES_FAKE_STATE_H_
#define QUENLO_TESTS_FAKES_FAKE_STATE_H_

// The fake's own state, shared by its files. Handles are kept after they are
// destroyed, so that a stale handle is counted as a fault instead of
// touching freed memory; a reset retires them for good but never frees
// them.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flutter_windows_fake.h"

struct FlutterDesktopMessenger {
  std::string name;
  int references = 1;
  bool available = true;
  int locks = 0;
};

struct FlutterDesktopTextureRegistrar {
  std::string name;
  int64_t next_id = 1;
  std::map<int64_t, FlutterDesktopTextureInfo> textures;
};

struct FlutterDesktopPluginRegistrar {
  std::string name;
  FlutterDesktopEngine* engine = nullptr;
  FlutterDesktopOnPluginRegistrarDestroyed destruction_handler = nullptr;
};

struct FlutterDesktopEngine {
  std::string name;
  bool ended = false;
  FlutterDesktopMessenger* messenger = nullptr;
  FlutterDesktopTextureRegistrar* textures = nullptr;
  std::map<std::string, FlutterDesktopPluginRegistrar*> registrars;
  FlutterDesktopVoidCallback next_frame_callback = nullptr;
  void* next_frame_user_data = nullptr;
  FlutterDesktopViewController* controller = nullptr;
};

struct FlutterDesktopView {
  std::string name;
  HWND window = nullptr;
};

struct FlutterDesktopViewController {
  std::string name;
  bool destroyed = false;
  FlutterDesktopEngine* engine = nullptr;
  FlutterDesktopView* view = nullptr;
};

struct FlutterDesktopMessageResponseHandle {
  std::string channel;
  bool answered = false;
  FlutterDesktopBinaryReply reply = nullptr;
  void* user_data = nullptr;
};

namespace fake {

struct Handler {
  FlutterDesktopMessageCallback callback = nullptr;
  void* user_data = nullptr;
};

struct State {
  // Knobs.
  bool fail_engine_create = false;
  bool fail_view_controller_create = false;
  bool omit_view = false;
  std::map<std::string, FlutterDesktopPluginRegistrarRef> registrar_overrides;
  int throw_at_registrar_lookup = 0;
  int throw_at_registrar_get_messenger = 0;
  std::map<UINT, LRESULT> handled_messages;

  // Counters.
  int registrar_lookups = 0;
  int registrar_get_messengers = 0;
  int view_controllers_created = 0;
  int view_controllers_destroyed = 0;
  int double_destroys = 0;
  int dropped_callbacks = 0;
  int font_reloads = 0;
  int forced_redraws = 0;

  std::vector<EngineProperties> engine_creations;

  // Every handle made since the reset, owned here.
  std::vector<std::unique_ptr<FlutterDesktopEngine>> engines;
  std::vector<std::unique_ptr<FlutterDesktopViewController>> controllers;
  std::vector<std::unique_ptr<FlutterDesktopView>> views;
  std::vector<std::unique_ptr<FlutterDesktopMessenger>> messengers;
  std::vector<std::unique_ptr<FlutterDesktopPluginRegistrar>> registrars;
  std::vector<std::unique_ptr<FlutterDesktopTextureRegistrar>> textures;
  std::vector<std::unique_ptr<FlutterDesktopMessageResponseHandle>> responses;

  // Handlers by messenger and channel.
  std::map<std::pair<FlutterDesktopMessenger*, std::string>, Handler> handlers;

  // The messenger of registrars the fake didn't make (a test's own).
  FlutterDesktopMessenger* default_messenger = nullptr;
};

// The fake's state; the first use registers its reset with the sim.
State& GetState();

// Makes a messenger named "messenger<n>".
FlutterDesktopMessenger* NewMessenger();

// Ends an engine: registrar destruction handlers run, an unrun next-frame
// callback is dropped, its messenger becomes unavailable and loses its
// handlers.
void EndEngine(FlutterDesktopEngine* engine);

// "callback" or "null", for the records.
std::string CallbackText(const void* callback);

}  // namespace fake

#endif  // QUENLO_TESTS_FAKES_FAKE_STATE_H_
