#ifndef QUENLO_BENCH_BARE_WINDOW_PROCEDURE_H_
#define QUENLO_BENCH_BARE_WINDOW_PROCEDURE_H_

// The window procedure of the bench's reference window: the least a
// top-level window that shows itself and quits when closed can do.

#include <windows.h>

// Posted by the bare window to itself once it exists: its stand-in for the
// engine's first frame, on which Quenlo shows its window.
constexpr UINT kBareFrameMessage = WM_APP + 1;

// Shows the window on kBareFrameMessage, quits on WM_DESTROY and hands
// everything else to DefWindowProcW.
LRESULT CALLBACK BareWindowProcedure(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam);

#endif  // QUENLO_BENCH_BARE_WINDOW_PROCEDURE_H_
