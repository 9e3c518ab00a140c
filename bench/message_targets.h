#ifndef QUENLO_BENCH_MESSAGE_TARGETS_H_
#define QUENLO_BENCH_MESSAGE_TARGETS_H_

// What the message benchmarks deliver messages to: Quenlo's window, created
// and started on the null platform as it is while the application runs, and
// the bench's bare window beside it.

#include <windows.h>

// A window and the procedure of its class, which receives its messages.
struct MessageTarget {
  const char* name;
  HWND window;
  WNDPROC procedure;
};

// A message with its parameters.
struct BenchMessage {
  const char* name;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// WM_MOUSEMOVE, which the host passes on to the default procedure, and
// WM_ACTIVATE, which it answers itself (the child view gets the focus).
extern const BenchMessage kBenchMessages[2];

// Quenlo's window: a FlutterWindow whose CreateNativeWindow succeeded, with
// its view controller, plugins and child view. Made once, kept until exit;
// exits the process when it can't be started.
MessageTarget HostWindow();

// A window of the bare window's class (bare_window_procedure.h).
MessageTarget BareWindow();

// Delivers `message` to `target` `count` times, as the message loop's
// dispatch would: a call of the class procedure through its address.
void Deliver(const MessageTarget& target, const BenchMessage& message,
             long count);

#endif  // QUENLO_BENCH_MESSAGE_TARGETS_H_
