// bare_window: the reference program of the start-up benchmark. It makes,
// shows and closes one top-level window the way Quenlo does (created hidden
// at (10, 10) with 1280 x 720, shown normally on a posted "first frame",
// destroyed by the default handling of WM_CLOSE, quitting on WM_DESTROY)
// and does nothing else: no engine, no plugins, no COM, no registry.

#include <windows.h>

#include "bare_window_procedure.h"

namespace {

constexpr wchar_t kWindowClass[] = L"QUENLO_BENCH_BARE_WINDOW";
constexpr wchar_t kWindowTitle[] = L"Bare window";

}  // namespace

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE /*previous*/,
                      wchar_t* /*command_line*/, int /*show_command*/) {
  WNDCLASSW window_class{};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = BareWindowProcedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // NOTE: Quenlo's child view paints every pixel; here the default
  // procedure fills the client area with the class brush instead.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kWindowClass;
  if (!RegisterClassW(&window_class)) return 1;

  HWND window =
      CreateWindowExW(0, kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW, 10,
                      10, 1280, 720, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  PostMessageW(window, kBareFrameMessage, 0, 0);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  UnregisterClassW(kWindowClass, instance);
  return static_cast<int>(message.wParam);
}
