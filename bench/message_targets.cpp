#include "message_targets.h"

#include <cstdio>
#include <cstdlib>

#include "bare_window_procedure.h"
#include "engine_bundle.h"
#include "flutter_window.h"

const BenchMessage kBenchMessages[2] = {
    {"WM_MOUSEMOVE", WM_MOUSEMOVE, 0, MAKELPARAM(640, 360)},
    {"WM_ACTIVATE", WM_ACTIVATE, WA_ACTIVE, 0},
};

MessageTarget HostWindow() {
  // Made as the entry point makes it, and never destroyed: the benchmarks
  // run until the process ends.
  static FlutterWindow* const window = [] {
    auto* made = new FlutterWindow(EngineBundle(L"data"));
    if (!made->CreateNativeWindow(L"Quenlo", Win32Window::Point(10, 10),
                                  Win32Window::Size(1280, 720))) {
      std::fputs("Quenlo's window could not be started\n", stderr);
      std::exit(1);
    }
    made->SetQuitWhenClosed(true);
    return made;
  }();
  return {"host", window->window_handle(), &Win32Window::WindowProcedure};
}

MessageTarget BareWindow() {
  static const HWND window = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = BareWindowProcedure;
    window_class.lpszClassName = L"QUENLO_BENCH_BARE_WINDOW";
    RegisterClassW(&window_class);
    return CreateWindowExW(0, window_class.lpszClassName, L"Bare window",
                           WS_OVERLAPPEDWINDOW, 10, 10, 1280, 720, nullptr,
                           nullptr, nullptr, nullptr);
  }();
  return {"bare", window, &BareWindowProcedure};
}

// Kept out of line so that every target pays the same loop.
__attribute__((noinline)) void Deliver(const MessageTarget& target,
                                       const BenchMessage& message,
                                       long count) {
  // The address is read through a volatile so that the call stays indirect,
  // as Windows makes it.
  WNDPROC volatile procedure = target.procedure;
  for (long i = 0; i < count; i++) {
    procedure(target.window, message.message, message.wparam, message.lparam);
  }
}
