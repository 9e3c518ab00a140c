#ifndef QUENLO_ENGINE_MESSENGER_H_
#define QUENLO_ENGINE_MESSENGER_H_

#include <flutter_windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>

// A message waiting for its response; freed when answered or when the
// engine ends.
struct FlutterDesktopMessageResponseHandle {
  std::string channel;
  FlutterDesktopBinaryReply reply = nullptr;
  void* user_data = nullptr;
};

// The engine's channel messenger. Reference counted (the engine holds one
// reference) so that plugins can keep it past the engine's end; from then on
// it is unavailable and delivers nothing.
struct FlutterDesktopMessenger {
  struct Handler {
    FlutterDesktopMessageCallback callback = nullptr;
    void* user_data = nullptr;
  };

  std::atomic<int> reference_count{1};
  // Held by FlutterDesktopMessengerLock and around every change below; it is
  // recursive so that a plugin holding the lock can still send.
  std::recursive_mutex mutex;
  FlutterDesktopEngineRef engine = nullptr;  // null once the engine has ended
  std::map<std::string, Handler> handlers;   // by channel
  std::set<const FlutterDesktopMessageResponseHandle*> pending;
};

namespace standin {

// A messenger for `engine`, holding the engine's reference.
FlutterDesktopMessengerRef CreateMessenger(FlutterDesktopEngineRef engine);

// Called by the engine's end: no more deliveries, handlers and pending
// responses dropped, and the engine's reference released.
void DetachMessenger(FlutterDesktopMessengerRef messenger);

// Delivers a message handed over from another thread (task window message
// kDeliverMessage) or drops it when `deliver` is false.
void DeliverQueuedMessage(LPARAM queued, bool deliver);

// The task window message that carries a message from another thread.
constexpr UINT kDeliverMessage = WM_APP + 0x51;

}  // namespace standin

#endif  // QUENLO_ENGINE_MESSENGER_H_
