#ifndef QUENLO_TESTS_FAKES_FLUTTER_WINDOWS_FAKE_H_
#define QUENLO_TESTS_FAKES_FLUTTER_WINDOWS_FAKE_H_

// The recording fake of the embedding's C interface (flutter_windows.h) for
// native tests. Every function appends one record to the sim's call log,
// with its arguments as readable text (handles by their sim::HandleName:
// "engine1", "controller1", "view1", "messenger1", "textures1",
// "registrar:PrintingPlugin", windows "hwnd<n>"; text quoted as
// sim::QuotedText does; messages by sim::MessageName; callbacks as
// "callback" or "null"), and keeps what it was given. The knobs below change
// its answers. sim::Reset() brings all of it back to the start: knobs off,
// no handles, counters 0. Handles from before a reset stay valid memory (a
// fixture may still destroy its view controller afterwards) but belong to
// nothing.

#include <flutter_windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fake {

// Thrown by the fake where a test asked for a throw.
class InjectedFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What reached FlutterDesktopEngineCreate, deep-copied at the call.
struct EngineProperties {
  std::wstring assets_path;
  std::wstring icu_data_path;
  std::wstring aot_library_path;
  bool dart_entrypoint_is_null = false;
  std::string dart_entrypoint;
  int dart_entrypoint_argc = 0;
  bool dart_entrypoint_argv_is_null = false;
  std::vector<std::string> dart_entrypoint_argv;  // argc entries
  int32_t first_engine_option = 0;
  int32_t second_engine_option = 0;
};

// --- Knobs ---------------------------------------------------------------

// FlutterDesktopEngineCreate answers null.
void FailEngineCreate(bool fail = true);

// FlutterDesktopViewControllerCreate answers null (and, as the real one
// does, ends the engine it was given).
void FailViewControllerCreate(bool fail = true);

// FlutterDesktopViewControllerGetView answers null.
void OmitView(bool omit = true);

// FlutterDesktopEngineGetPluginRegistrar answers `handle` for
// `plugin_name` (null included). Otherwise every name gets a registrar of
// its own ("registrar:<name>"), the same one each time it is asked.
void SetRegistrarHandle(const std::string& plugin_name,
                        FlutterDesktopPluginRegistrarRef handle);

// The `call_number`-th FlutterDesktopEngineGetPluginRegistrar (counted from
// 1 since the reset) records itself, then throws InjectedFailure.
void ThrowAtRegistrarLookup(int call_number);

// The `call_number`-th FlutterDesktopPluginRegistrarGetMessenger records
// itself, then throws InjectedFailure. The stand-in plugins ask for the
// messenger first thing, so this makes the `call_number`-th registration
// throw.
void ThrowAtRegistrarGetMessenger(int call_number);

// FlutterDesktopViewControllerHandleTopLevelWindowProc answers `message`
// as handled with `result`; every other message is not handled.
void HandleTopLevelMessage(UINT message, LRESULT result);

// --- What the fake holds -------------------------------------------------

// Every FlutterDesktopEngineCreate, failed ones included, oldest first.
const std::vector<EngineProperties>& EngineCreations();

// Engines created and not yet ended (destroyed, or ended with their view
// controller).
int LiveEngines();

int ViewControllersCreated();
int ViewControllersDestroyed();
// FlutterDesktopViewControllerDestroy or FlutterDesktopEngineDestroy on a
// handle that was already destroyed: a fault of the caller.
int DoubleDestroys();

// The native window of the newest live view (a sim child window of the
// class "FakeFlutterView"); null when there is none.
HWND ViewWindow();

// A next-frame callback is waiting in a live engine.
bool HasNextFrameCallback();
// Produces a frame: takes the newest waiting callback and runs it. False
// when none is waiting.
bool RunNextFrame();
// Callbacks that were set but dropped unrun (replaced, or their engine
// ended).
int DroppedNextFrameCallbacks();

int FontReloads();
int ForcedRedraws();

// Channels that have a handler, in name order.
std::vector<std::string> HandlerChannels();
// Sends `message` to the handler of `channel`, as the engine would; true
// when a handler took it. A response the handler gives lands in
// `response` (when not null).
bool SendOnChannel(const std::string& channel,
                   const std::vector<uint8_t>& message,
                   std::vector<uint8_t>* response = nullptr);

}  // namespace fake

#endif  // QUENLO_TESTS_FAKES_FLUTTER_WINDOWS_FAKE_H_
