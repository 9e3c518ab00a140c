/*
 * Drives the bare window's life: the self-posted frame message shows it, and DefWindowProcW's
 * handling of WM_CLOSE destroys it, which then arrives here as WM_DESTROY.
 */
#include "bare_window_procedure.h"

LRESULT CALLBACK BareWindowProcedure(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  switch (message) {
    case kBareFrameMessage:
      ShowWindow(window, SW_SHOWNORMAL);
      return 0;
    case WM_DESTROY:
      // The quit code 0 ends wWinMain's GetMessageW loop and becomes its return value.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
