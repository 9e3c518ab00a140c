#ifndef QUENLO_SIM_WINDOW_STATE_H_
#define QUENLO_SIM_WINDOW_STATE_H_

// Looking into the simulated window manager without going through (and
// recording) Win32 calls.

#include <windows.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Live windows, oldest first.
std::vector<HWND> LiveWindows();

// A class of that name is registered (by any module).
bool IsClassRegistered(const std::wstring& class_name);

// The window's user-data slot (GWLP_USERDATA); 0 for no window.
LONG_PTR WindowUserData(HWND window);

// The last DwmSetWindowAttribute value (4-byte values only) of `attribute`
// for `window`, if any was set.
std::optional<DWORD> DwmAttribute(HWND window, DWORD attribute);

// EnableNonClientDpiScaling was called for `window`.
bool NonClientDpiScalingEnabled(HWND window);

// Messages waiting in the thread's queue, oldest first, and the pending
// quit message.
std::vector<MSG> QueuedMessages();
bool QuitPosted();
int QuitExitCode();

// Runs when GetMessageW finds the queue empty (a test's way to make
// something happen, e.g. a frame or a close). If the queue is still empty
// afterwards, GetMessageW throws sim::WouldBlock instead of waiting forever.
void SetIdleHook(std::function<void()> hook);

struct WouldBlock : std::exception {
  const char* what() const noexcept override {
    return "GetMessageW on an empty queue would wait forever";
  }
};

}  // namespace sim

#endif  // QUENLO_SIM_WINDOW_STATE_H_
