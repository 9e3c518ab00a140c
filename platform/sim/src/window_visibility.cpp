// Showing and hiding windows.

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"

namespace sim::internal {

bool IsVisible(HWND handle) {
  Window* window = LookUpWindow(handle);
  while (window) {
    if (!(window->style & WS_VISIBLE) || window->message_only) return false;
    if (!window->parent) return true;
    window = LookUpWindow(window->parent);
  }
  return false;
}

BOOL ShowWindowInternal(HWND handle, int command) {
  Window* window = LookUpWindowOrFail(handle);
  if (!window) return FALSE;
  const BOOL was_visible = (window->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool hide = command == SW_HIDE;
  UINT flags = SWP_NOSIZE | SWP_NOMOVE;
  if (hide) {
    if (!was_visible) return FALSE;
    flags |= SWP_HIDEWINDOW;
    if (handle != ActiveWindow()) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  } else {
    // NOTE: minimising and maximising aren't simulated: every other command
    // shows the window in its normal state.
    if (was_visible) return TRUE;
    flags |= SWP_SHOWWINDOW;
    if (command == SW_SHOWNOACTIVATE || command == SW_SHOWNA ||
        command == SW_SHOWMINNOACTIVE) {
      flags |= SWP_NOACTIVATE;
    }
  }
  // A child window can't be activated.
  if ((window->style & (WS_CHILD | WS_POPUP)) == WS_CHILD) {
    flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  }
  Send(handle, WM_SHOWWINDOW, hide ? FALSE : TRUE, 0);
  if (!(window = LookUpWindow(handle))) return was_visible;
  // NOTE: under a hidden parent (the message-only root is one), Windows
  // only flips WS_VISIBLE: no position messages, nothing to activate.
  bool parent_visible =
      !window->message_only && (!window->parent || IsVisible(window->parent));
  if (parent_visible) {
    PlaceWindow(handle, HWND_TOP, 0, 0, 0, 0, flags);
    if (!(window = LookUpWindow(handle))) return was_visible;
  } else if (hide) {
    window->style &= ~WS_VISIBLE;
  } else {
    window->style |= WS_VISIBLE;
  }

  if (hide) {
    if (handle == ActiveWindow()) ActivateOtherWindow(handle);
    // The focus goes back to the parent when it was inside the window.
    HWND focus = FocusWindow();
    if (focus && (focus == handle || IsDescendant(handle, focus))) {
      Window* hidden = LookUpWindow(handle);
      SetFocusInternal(hidden ? hidden->parent : nullptr);
    }
    return was_visible;
  }
  if (window->needs_size) {
    window->needs_size = false;
    SendFirstSizeAndMove(handle);
  }
  return was_visible;
}

}  // namespace sim::internal

BOOL ShowWindow(HWND handle, int command) {
  sim::RecordCall("ShowWindow",
                  sim::internal::Join(
                      {sim::HandleName(handle), sim::internal::Dec(command)}));
  if (sim::ShouldFail("ShowWindow")) {
    // ShowWindow has no failure answer of its own: it reports the previous
    // visibility. A failing call changes nothing.
    sim::internal::Window* window = sim::internal::LookUpWindow(handle);
    return window && (window->style & WS_VISIBLE) ? TRUE : FALSE;
  }
  return sim::internal::ShowWindowInternal(handle, command);
}

BOOL IsWindowVisible(HWND handle) {
  sim::RecordCall("IsWindowVisible", sim::HandleName(handle));
  if (sim::ShouldFail("IsWindowVisible")) return FALSE;
  return sim::internal::IsVisible(handle) ? TRUE : FALSE;
}
