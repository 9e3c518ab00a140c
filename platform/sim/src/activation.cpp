// Activation and keyboard focus, in the order Windows (Wine 8) sends their
// messages.

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"

namespace sim::internal {
namespace {

struct FocusState {
  HWND active = nullptr;
  HWND focus = nullptr;
};

FocusState& State() {
  static auto* const state = new FocusState();
  static const bool registered =
      (AddResetHook([] { State() = FocusState(); }), true);
  (void)registered;
  return *state;
}

bool CanActivate(HWND handle) {
  Window* window = LookUpWindow(handle);
  return window && !window->destroying && (window->style & WS_VISIBLE) &&
         !(window->style & WS_DISABLED);
}

}  // namespace

HWND ActiveWindow() { return State().active; }

HWND FocusWindow() { return State().focus; }

void SetActive(HWND handle, bool fix_focus) {
  FocusState& state = State();
  HWND previous = state.active;
  if (previous == handle) return;
  if (LookUpWindow(previous)) {
    Send(previous, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(handle));
    Send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0),
         reinterpret_cast<LPARAM>(handle));
  }
  if (handle && !LookUpWindow(handle)) handle = nullptr;
  previous = state.active;
  state.active = handle;
  if (previous == handle) return;
  // The application becomes active or inactive: every top-level window of
  // the thread hears of it, newest (topmost, without a z-order) first.
  if ((previous == nullptr) != (handle == nullptr)) {
    std::vector<HWND> top_levels = ChildrenOf(nullptr);
    for (auto it = top_levels.rbegin(); it != top_levels.rend(); ++it) {
      Send(*it, WM_ACTIVATEAPP, handle ? TRUE : FALSE, 0);
    }
  }
  if (LookUpWindow(handle)) {
    // NOTE: Windows passes whether the window is the foreground window,
    // which under Wine follows the X server's focus; the sim's application
    // is always in the foreground.
    Send(handle, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(previous));
    Send(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0),
         reinterpret_cast<LPARAM>(previous));
  }
  if (fix_focus && state.active == handle) {
    if (!state.focus || !handle || RootOf(state.focus) != handle) {
      SetFocusWindow(handle);
    }
  }
}

void ActivateOtherWindow(HWND leaving) {
  // NOTE: without a z-order, the newest other window that can be activated
  // takes over.
  HWND next = nullptr;
  for (HWND top_level : ChildrenOf(nullptr)) {
    if (top_level != leaving && CanActivate(top_level)) next = top_level;
  }
  SetActive(next, /*fix_focus=*/true);
}

HWND SetFocusWindow(HWND handle) {
  FocusState& state = State();
  HWND previous = state.focus;
  if (previous == handle) return previous;
  state.focus = handle;
  if (LookUpWindow(previous)) {
    Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    // The message may have moved the focus elsewhere.
    if (handle != state.focus) return previous;
  }
  if (LookUpWindow(handle)) {
    Send(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  return previous;
}

HWND SetFocusInternal(HWND handle) {
  if (!handle) return SetFocusWindow(nullptr);
  Window* window = LookUpWindowOrFail(handle);
  if (!window) return nullptr;
  if (handle == State().focus) return handle;
  HWND top = RootOf(handle);
  Window* top_window = LookUpWindow(top);
  if (!top_window || top_window->message_only) {
    // NOTE: a message-only window has nothing to activate; Windows refuses
    // the focus too.
    SetError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (top != State().active) {
    SetActive(top, /*fix_focus=*/false);
    if (!LookUpWindow(handle) || top != State().active) return nullptr;
  }
  return SetFocusWindow(handle);
}

void ForgetWindow(HWND handle) {
  FocusState& state = State();
  if (state.active == handle) state.active = nullptr;
  if (state.focus == handle) state.focus = nullptr;
}

}  // namespace sim::internal

HWND SetFocus(HWND handle) {
  sim::RecordCall("SetFocus", sim::HandleName(handle));
  if (sim::ShouldFail("SetFocus")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return sim::internal::SetFocusInternal(handle);
}

HWND GetFocus(void) {
  sim::RecordCall("GetFocus");
  if (sim::ShouldFail("GetFocus")) return nullptr;
  return sim::internal::FocusWindow();
}

HWND GetActiveWindow(void) {
  sim::RecordCall("GetActiveWindow");
  if (sim::ShouldFail("GetActiveWindow")) return nullptr;
  return sim::internal::ActiveWindow();
}
