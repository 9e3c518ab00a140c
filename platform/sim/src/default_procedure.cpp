// The default window procedure: the few things Windows does by default that
// matter to the sim's windows, their text included. Every other message is
// answered with 0.

#include <algorithm>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/message_log.h"
#include "sim/names.h"

namespace sim::internal {
namespace {

// Marks the messages sent while the default procedure runs.
class DefaultProcedureScope {
 public:
  DefaultProcedureScope() { EnterDefaultProcedure(); }
  ~DefaultProcedureScope() { LeaveDefaultProcedure(); }
  DefaultProcedureScope(const DefaultProcedureScope&) = delete;
  DefaultProcedureScope& operator=(const DefaultProcedureScope&) = delete;
};

// A size change asks for the window's tracking limits first, for windows
// with a sizing border and overlapped ones.
void HandlePositionChanging(HWND handle, const WINDOWPOS& position) {
  Window* window = LookUpWindow(handle);
  if (!window || (position.flags & SWP_NOSIZE)) return;
  if ((window->style & WS_THICKFRAME) ||
      !(window->style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO limits = {};
    limits.ptMinTrackSize = {112, 27};
    limits.ptMaxTrackSize = {0x7fff, 0x7fff};
    Send(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  }
}

// The move and size that a position change made, as WM_MOVE and WM_SIZE.
void HandlePositionChanged(HWND handle, const WINDOWPOS& position) {
  Window* window = LookUpWindow(handle);
  if (!window) return;
  if (!(position.flags & kNoClientMove)) {
    RECT client = ClientRectInParent(*window);
    Send(handle, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  }
  if (!(window = LookUpWindow(handle))) return;
  if (!(position.flags & kNoClientSize)) {
    RECT client = ClientRectInParent(*window);
    Send(handle, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(client.right - client.left, client.bottom - client.top));
  }
}

// Windows sets a window's text here, not in CreateWindowExW: a procedure
// that answers WM_NCCREATE itself leaves the window without text.
void TakeCreationText(HWND handle, const CREATESTRUCTW* create) {
  Window* window = LookUpWindow(handle);
  if (!window || !create || !create->lpszName ||
      IS_INTRESOURCE(create->lpszName)) {
    return;
  }
  window->title = create->lpszName;
}

// Copies the window's text, cut to fit and terminated; answers the number
// of characters copied.
LRESULT CopyText(HWND handle, WPARAM size, wchar_t* buffer) {
  Window* window = LookUpWindow(handle);
  if (!window || !buffer || size == 0) return 0;
  size_t copied = std::min<size_t>(window->title.size(), size - 1);
  window->title.copy(buffer, copied);
  buffer[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

}  // namespace
}  // namespace sim::internal

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wparam,
                       LPARAM lparam) {
  sim::RecordCall("DefWindowProcW",
                  sim::internal::Join(
                      {sim::HandleName(handle), sim::MessageName(message),
                       sim::internal::ParameterText(message, wparam, lparam)}));
  if (!sim::internal::LookUpWindow(handle)) return 0;
  sim::internal::DefaultProcedureScope scope;
  switch (message) {
    case WM_NCCREATE:
      sim::internal::TakeCreationText(
          handle, reinterpret_cast<const CREATESTRUCTW*>(lparam));
      return TRUE;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_GETTEXT:
      return sim::internal::CopyText(handle, wparam,
                                     reinterpret_cast<wchar_t*>(lparam));
    case WM_CLOSE:
      sim::internal::DestroyWindowInternal(handle);
      return 0;
    case WM_WINDOWPOSCHANGING:
      if (!lparam) return 0;
      sim::internal::HandlePositionChanging(
          handle, *reinterpret_cast<const WINDOWPOS*>(lparam));
      return 0;
    case WM_WINDOWPOSCHANGED:
      if (!lparam) return 0;
      sim::internal::HandlePositionChanged(
          handle, *reinterpret_cast<const WINDOWPOS*>(lparam));
      return 0;
    case WM_ACTIVATE:
      // An activated window takes the focus itself.
      if (LOWORD(wparam) != WA_INACTIVE)
        sim::internal::SetFocusInternal(handle);
      return 0;
  }
  return 0;
}
