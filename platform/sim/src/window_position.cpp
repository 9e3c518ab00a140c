// Window rectangles, the frame model, and moving, sizing and reparenting
// windows with the messages of SetWindowPos (flags as Wine 8 reports them).

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"

namespace sim::internal {
namespace {

// These five bits together mean nothing moved, resized or reordered. PlaceWindow sends
// WM_WINDOWPOSCHANGED unless, among kStatusFlags, the final flags hold exactly these bits, so it
// is skipped only when there is also no show, hide or frame change.
constexpr UINT kNoPositionChange =
    SWP_NOSIZE | SWP_NOMOVE | kNoClientSize | kNoClientMove | SWP_NOZORDER;
constexpr UINT kStatusFlags =
    kNoPositionChange | SWP_FRAMECHANGED | SWP_HIDEWINDOW | SWP_SHOWWINDOW;

// Frame of an overlapped window at 96 DPI, as Wine draws it.
constexpr LONG kBorder = 4;
constexpr LONG kThinBorder = 3;
constexpr LONG kCaption = 19;

// Compares only the top-left corners; SameSize compares widths and heights, so a rectangle can
// move without resizing or the other way round.
bool SameOrigin(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top;
}

bool SameSize(const RECT& a, const RECT& b) {
  return a.right - a.left == b.right - b.left &&
         a.bottom - a.top == b.bottom - b.top;
}

}  // namespace

// Gives the frame thickness as left, top, right and bottom insets from the window rectangle to its
// client area.
RECT FrameInsets(const Window& window) {
  // Children, popups and message-only windows have no frame here.
  if (window.message_only || (window.style & (WS_CHILD | WS_POPUP))) {
    return {0, 0, 0, 0};
  }
  LONG border = (window.style & WS_THICKFRAME) ? kBorder : kThinBorder;
  // WS_CAPTION is two style bits, so only both together give a caption. For example, thick frame
  // plus caption gives {4, 23, 4, 4}, a thin frame with no caption gives {3, 3, 3, 3}, and a child
  // gives all zeros.
  LONG caption = (window.style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
  return {border, border + caption, border, border};
}

// The result is in the same coordinates as window.rect, the parent's client area.
RECT ClientRectInParent(const Window& window) {
  RECT insets = FrameInsets(window);
  RECT client = {window.rect.left + insets.left, window.rect.top + insets.top,
                 window.rect.right - insets.right,
                 window.rect.bottom - insets.bottom};
  // A window smaller than its frame gets an empty client rectangle rather than an inverted one.
  // For example, rect {0, 0, 100, 20} with insets {4, 23, 4, 4} gives top 23 and bottom 16, and
  // bottom is raised to 23.
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

// Adds each ancestor's client offset up the parent chain; a top-level window's rect is therefore
// in screen coordinates. For example, a thick-framed captioned parent at {10, 20, ...} puts its
// children's origin at (14, 43).
POINT ParentClientOrigin(const Window& window) {
  Window* parent = LookUpWindow(window.parent);
  if (!parent) return {0, 0};
  POINT origin = ParentClientOrigin(*parent);
  RECT client = ClientRectInParent(*parent);
  return {origin.x + client.left, origin.y + client.top};
}

// Carries out SetWindowPos, MoveWindow and the internal moves. The window may vanish in any
// handler, so it is looked up again after every Send and never used through a stale pointer.
BOOL PlaceWindow(HWND handle, HWND insert_after, int x, int y, int width,
                 int height, UINT flags) {
  Window* window = LookUpWindowOrFail(handle);
  if (!window) return FALSE;
  // Negative sizes are clamped to 0 before the handler or the rectangle arithmetic sees them.
  WINDOWPOS position = {handle, insert_after,          x,
                        y,      width < 0 ? 0 : width, height < 0 ? 0 : height,
                        flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The handler receives position by pointer and may change coordinates, size or flags;
    // everything below reads position rather than the arguments.
    Send(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    if (!(window = LookUpWindow(handle))) return FALSE;
  }
  // The handler of WM_WINDOWPOSCHANGING may have changed the position.
  const RECT old_rect = window->rect;
  const RECT old_client = ClientRectInParent(*window);
  RECT new_rect = old_rect;
  // A move without a size keeps the old width and height.
  if (!(position.flags & SWP_NOMOVE)) {
    new_rect = {position.x, position.y,
                position.x + (old_rect.right - old_rect.left),
                position.y + (old_rect.bottom - old_rect.top)};
  }
  if (!(position.flags & SWP_NOSIZE)) {
    new_rect.right = new_rect.left + position.cx;
    new_rect.bottom = new_rect.top + position.cy;
  }
  UINT final_flags = position.flags;
  // Flags are corrected to what really happens. For example, a move to the current origin gains
  // SWP_NOMOVE.
  if (SameOrigin(new_rect, old_rect)) final_flags |= SWP_NOMOVE;
  if (SameSize(new_rect, old_rect)) final_flags |= SWP_NOSIZE;
  // NOTE: the sim keeps no z-order, so the z-order never changes.
  final_flags |= SWP_NOZORDER;
  bool was_visible = (window->style & WS_VISIBLE) != 0;
  // A show request on a visible window, or a hide request on a hidden one, is dropped, so it
  // neither reaches the messages nor changes the style.
  if (was_visible) final_flags &= ~SWP_SHOWWINDOW;
  if (!was_visible) final_flags &= ~SWP_HIDEWINDOW;
  // Nothing to redraw where nothing shows: the window or a parent hidden.
  if (!IsVisible(handle) && !(final_flags & SWP_SHOWWINDOW)) {
    final_flags |= SWP_NOREDRAW;
  }

  // WM_NCCALCSIZE is sent only for a size or frame change, with the new rect, the old rect and the
  // old client rect. Its answer is ignored, because the client area comes from FrameInsets.
  if (!(final_flags & SWP_NOSIZE) || (final_flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS calc = {{new_rect, old_rect, old_client}, &position};
    Send(handle, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&calc));
    if (!(window = LookUpWindow(handle))) return FALSE;
  }
  // The rectangle and visibility are committed only after the last handler that may refuse by
  // destroying the window.
  window->rect = new_rect;
  if (final_flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
  if (final_flags & SWP_HIDEWINDOW) window->style &= ~WS_VISIBLE;
  RECT new_client = ClientRectInParent(*window);
  // The client flags are computed after the commit, because a frame change can move the client
  // area even when the window rectangle stays put.
  if (SameOrigin(new_client, old_client)) final_flags |= kNoClientMove;
  if (SameSize(new_client, old_client)) final_flags |= kNoClientSize;

  // Hiding never activates. A child gets WM_CHILDACTIVATE, and a top-level window that is not
  // message-only becomes the active one.
  if (!(final_flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW))) {
    if ((window->style & (WS_CHILD | WS_POPUP)) == WS_CHILD) {
      Send(handle, WM_CHILDACTIVATE);
    } else if (!window->parent && !window->message_only) {
      SetActive(handle, /*fix_focus=*/true);
    }
    // The window is already placed, so its loss during activation still counts as success.
    if (!(window = LookUpWindow(handle))) return TRUE;
  }
  if ((final_flags & kStatusFlags) != kNoPositionChange) {
    position.flags = final_flags;
    // WM_WINDOWPOSCHANGED reports the stored rectangle in parent-client coordinates, not the
    // requested values.
    position.x = window->rect.left;
    position.y = window->rect.top;
    position.cx = window->rect.right - window->rect.left;
    position.cy = window->rect.bottom - window->rect.top;
    Send(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  }
  return TRUE;
}

}  // namespace sim::internal

using sim::internal::Dec;
using sim::internal::Join;
using sim::internal::LookUpWindow;
using sim::internal::LookUpWindowOrFail;
using sim::internal::Window;

BOOL GetWindowRect(HWND handle, LPRECT rect) {
  sim::RecordCall("GetWindowRect", Join({sim::HandleName(handle),
                                         sim::internal::OutText(rect)}));
  if (sim::ShouldFail("GetWindowRect")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Window* window = LookUpWindowOrFail(handle);
  if (!window) return FALSE;
  // The handle is checked first, so an invalid handle reports ERROR_INVALID_WINDOW_HANDLE even
  // when rect is null.
  if (!rect) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINT origin = sim::internal::ParentClientOrigin(*window);
  *rect = {window->rect.left + origin.x, window->rect.top + origin.y,
           window->rect.right + origin.x, window->rect.bottom + origin.y};
  return TRUE;
}

// The screen position of the window's client origin.
static bool ClientOriginOnScreen(HWND handle, POINT* origin) {
  Window* window = LookUpWindowOrFail(handle);
  if (!window) return false;
  POINT parent_origin = sim::internal::ParentClientOrigin(*window);
  RECT client = sim::internal::ClientRectInParent(*window);
  *origin = {parent_origin.x + client.left, parent_origin.y + client.top};
  return true;
}

BOOL ClientToScreen(HWND handle, LPPOINT point) {
  sim::RecordCall("ClientToScreen", Join({sim::HandleName(handle),
                                          sim::internal::OutText(point)}));
  POINT origin;
  // A forced failure or a null point gives FALSE here without setting an error. For example, a
  // client origin at (14, 43) turns point (5, 5) into (19, 48).
  if (sim::ShouldFail("ClientToScreen") || !point ||
      !ClientOriginOnScreen(handle, &origin))
    return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND handle, LPPOINT point) {
  sim::RecordCall("ScreenToClient", Join({sim::HandleName(handle),
                                          sim::internal::OutText(point)}));
  POINT origin;
  // This is the inverse of ClientToScreen: with the client origin at (14, 43), point (19, 48)
  // becomes (5, 5).
  if (sim::ShouldFail("ScreenToClient") || !point ||
      !ClientOriginOnScreen(handle, &origin))
    return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
  sim::RecordCall("GetClientRect", Join({sim::HandleName(handle),
                                         sim::internal::OutText(rect)}));
  if (sim::ShouldFail("GetClientRect")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Window* window = LookUpWindowOrFail(handle);
  if (!window) return FALSE;
  if (!rect) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The client rectangle always starts at (0, 0); only its size comes from the frame model.
  RECT client = sim::internal::ClientRectInParent(*window);
  *rect = {0, 0, client.right - client.left, client.bottom - client.top};
  return TRUE;
}

BOOL SetWindowPos(HWND handle, HWND insert_after, int x, int y, int width,
                  int height, UINT flags) {
  sim::RecordCall(
      "SetWindowPos",
      Join({sim::HandleName(handle), sim::HandleName(insert_after), Dec(x),
            Dec(y), Dec(width), Dec(height), sim::Hex(flags)}));
  if (sim::ShouldFail("SetWindowPos")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return sim::internal::PlaceWindow(handle, insert_after, x, y, width, height,
                                    flags);
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height,
                BOOL repaint) {
  sim::RecordCall("MoveWindow", Join({sim::HandleName(handle), Dec(x), Dec(y),
                                      Dec(width), Dec(height), Dec(repaint)}));
  if (sim::ShouldFail("MoveWindow")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // MoveWindow never activates or reorders; with repaint FALSE, no redraw is done.
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
  return sim::internal::PlaceWindow(handle, nullptr, x, y, width, height,
                                    flags);
}

HWND SetParent(HWND child, HWND new_parent) {
  sim::RecordCall("SetParent",
                  Join({sim::HandleName(child), sim::HandleName(new_parent)}));
  if (sim::ShouldFail("SetParent")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  Window* window = LookUpWindowOrFail(child);
  if (!window) return nullptr;
  bool message_only = new_parent == HWND_MESSAGE;
  // HWND_MESSAGE turns the window into a message-only window with no parent.
  if (message_only) new_parent = nullptr;
  if (new_parent && !LookUpWindowOrFail(new_parent)) return nullptr;
  // This refuses to make a window its own parent, or the child of one of its descendants, which
  // would make the parent chain circular.
  if (new_parent == child ||
      (new_parent && sim::internal::IsDescendant(child, new_parent))) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND previous = window->parent;
  if (!previous) {
    // NOTE: the previous parent of a top-level window is the desktop (for a
    // message-only one, the message root), which the sim only names.
    previous =
        window->message_only ? HWND_MESSAGE : sim::internal::DesktopHandle();
  }
  // As Windows (Wine 8) does it: hide the window; move it under the new
  // parent keeping its place on the screen; put it at the position it had in
  // its old parent's client area (which it hears of as a move); show it
  // again.
  BOOL was_visible = sim::internal::ShowWindowInternal(child, SW_HIDE);
  // Hiding may run handlers that destroy the window.
  if (!(window = LookUpWindow(child))) return nullptr;
  const RECT old_rect = window->rect;
  POINT old_origin = sim::internal::ParentClientOrigin(*window);
  window->parent = new_parent;
  window->message_only = message_only;
  POINT new_origin = sim::internal::ParentClientOrigin(*window);
  LONG dx = old_origin.x - new_origin.x;
  // The shift keeps the screen position. For example, leaving a parent whose client origin is (14,
  // 43) for the desktop, at origin (0, 0), gives dx = 14 and dy = 43, so left 10 becomes 24.
  LONG dy = old_origin.y - new_origin.y;
  window->rect = {old_rect.left + dx, old_rect.top + dy, old_rect.right + dx,
                  old_rect.bottom + dy};
  // This puts the window back at its old parent-relative coordinates under the new parent. A
  // nonzero shift therefore counts as a move and is reported; a zero shift is flagged SWP_NOMOVE.
  sim::internal::PlaceWindow(child, HWND_TOP, old_rect.left, old_rect.top, 0, 0,
                             SWP_NOSIZE);
  // The window is shown again only if it was visible before and still exists.
  if (was_visible && LookUpWindow(child)) {
    sim::internal::ShowWindowInternal(child, SW_SHOW);
  }
  return previous;
}
