/*
 * Holds the fake's single shared State, created on the first GetState, which also registers a
 * reset hook with the sim. Each reset moves the current State onto a retired list and starts a new
 * one, so handles from before it stay in memory. The knob and query functions only write or read
 * fields of the current State. EndEngine runs an engine's registrar destruction handlers, drops
 * its waiting frame callback and strips its messenger's handlers. HasNextFrameCallback and
 * RunNextFrame search the engines newest first.
 */
#include "fake_state.h"

#include <sim/call_log.h>
#include <sim/names.h>

#include <algorithm>
#include <cstdio>

namespace fake {

namespace {

// Null until the first GetState; each reset replaces it with a fresh State without deleting the
// old one.
State* state = nullptr;

// States before the last reset: their handles may still be in a test's
// hands (a fixture's view controller is destroyed after its TearDown).
std::vector<State*>& RetiredStates() {
  // Allocated once and never deleted, so neither the list nor the states it holds are freed, even
  // at exit.
  static auto* const retired = new std::vector<State*>();
  return *retired;
}

// Starts afresh; the sim forgets the view windows itself.
void ResetState() {
  // The outgoing state is kept rather than deleted, so pointers into its vectors stay valid for
  // tests that still hold them.
  RetiredStates().push_back(state);
  state = new State();
}

// The newest engine that is alive and has a callback waiting.
FlutterDesktopEngine* EngineWithCallback() {
  State& s = GetState();
  // Walks newest first: if engine1 and engine2 both have a live callback, engine2 is returned.
  for (auto engine = s.engines.rbegin(); engine != s.engines.rend(); ++engine) {
    if (!(*engine)->ended && (*engine)->next_frame_callback) {
      return engine->get();
    }
  }
  return nullptr;
}

}  // namespace

State& GetState() {
  // The hook is registered only here; ResetState leaves state non-null, so later calls never
  // register it again.
  if (!state) {
    state = new State();
    sim::AddResetHook(&ResetState);
  }
  return *state;
}

FlutterDesktopMessenger* NewMessenger() {
  State& s = GetState();
  auto messenger = std::make_unique<FlutterDesktopMessenger>();
  // Numbered from the count since the reset: with two messengers already made, this one is
  // "messenger3".
  messenger->name = "messenger" + std::to_string(s.messengers.size() + 1);
  sim::NameHandle(messenger.get(), messenger->name);
  s.messengers.push_back(std::move(messenger));
  return s.messengers.back().get();
}

void EndEngine(FlutterDesktopEngine* engine) {
  State& s = GetState();
  // Marked ended before the destruction handlers run, so a handler that inspects the engine
  // already sees it ended.
  engine->ended = true;
  for (auto& [plugin_name, registrar] : engine->registrars) {
    if (registrar->destruction_handler) {
      registrar->destruction_handler(registrar);
    }
  }
  // A callback still waiting counts as dropped; clearing it keeps EngineWithCallback and
  // RunNextFrame from finding it.
  if (engine->next_frame_callback) s.dropped_callbacks++;
  engine->next_frame_callback = nullptr;
  engine->next_frame_user_data = nullptr;
  // Requires the engine to have a messenger, which is dereferenced here and below without a check.
  engine->messenger->available = false;
  // Handlers are keyed by (messenger, channel): every channel of this messenger goes, those of
  // other messengers stay; erase returns the next position.
  for (auto handler = s.handlers.begin(); handler != s.handlers.end();) {
    if (handler->first.first == engine->messenger) {
      handler = s.handlers.erase(handler);
    } else {
      ++handler;
    }
  }
}

std::string CallbackText(const void* callback) {
  return callback ? "callback" : "null";
}

// --- Knobs ---------------------------------------------------------------

void FailEngineCreate(bool fail) { GetState().fail_engine_create = fail; }

void FailViewControllerCreate(bool fail) {
  GetState().fail_view_controller_create = fail;
}

void OmitView(bool omit) { GetState().omit_view = omit; }

void SetRegistrarHandle(const std::string& plugin_name,
                        FlutterDesktopPluginRegistrarRef handle) {
  GetState().registrar_overrides[plugin_name] = handle;
}

void ThrowAtRegistrarLookup(int call_number) {
  GetState().throw_at_registrar_lookup = call_number;
}

void ThrowAtRegistrarGetMessenger(int call_number) {
  GetState().throw_at_registrar_get_messenger = call_number;
}

void HandleTopLevelMessage(UINT message, LRESULT result) {
  GetState().handled_messages[message] = result;
}

// --- What the fake holds -------------------------------------------------

const std::vector<EngineProperties>& EngineCreations() {
  return GetState().engine_creations;
}

int LiveEngines() {
  int live = 0;
  // Ended engines stay in the vector, so live ones are counted rather than taking its size.
  for (const auto& engine : GetState().engines) live += engine->ended ? 0 : 1;
  return live;
}

int ViewControllersCreated() { return GetState().view_controllers_created; }

int ViewControllersDestroyed() { return GetState().view_controllers_destroyed; }

int DoubleDestroys() { return GetState().double_destroys; }

HWND ViewWindow() {
  State& s = GetState();
  // Destroyed controllers stay in the vector, so the newest one not destroyed and with a view is
  // chosen.
  for (auto controller = s.controllers.rbegin();
       controller != s.controllers.rend(); ++controller) {
    if (!(*controller)->destroyed && (*controller)->view) {
      return (*controller)->view->window;
    }
  }
  return nullptr;
}

bool HasNextFrameCallback() { return EngineWithCallback() != nullptr; }

bool RunNextFrame() {
  FlutterDesktopEngine* engine = EngineWithCallback();
  if (!engine) return false;
  // Taken and cleared before the call, so a callback that sets a new one leaves it waiting for the
  // next RunNextFrame instead of having it wiped.
  FlutterDesktopVoidCallback callback = engine->next_frame_callback;
  void* user_data = engine->next_frame_user_data;
  engine->next_frame_callback = nullptr;
  engine->next_frame_user_data = nullptr;
  callback(user_data);
  return true;
}

int DroppedNextFrameCallbacks() { return GetState().dropped_callbacks; }

int FontReloads() { return GetState().font_reloads; }

int ForcedRedraws() { return GetState().forced_redraws; }

std::vector<std::string> HandlerChannels() {
  std::vector<std::string> channels;
  for (const auto& [key, handler] : GetState().handlers) {
    channels.push_back(key.second);
  }
  // The map orders by messenger pointer first, so the names are sorted; a channel handled on two
  // messengers appears twice.
  std::sort(channels.begin(), channels.end());
  return channels;
}

}  // namespace fake
