// Creating and destroying windows, with the messages Windows sends on the
// way (orders as measured under Wine 8).

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"

namespace sim::internal {
namespace {

constexpr WPARAM kNoWParam = 0;

// Tells the parent of a child window that it was created or destroyed.
void SendParentNotify(HWND handle, UINT event) {
  Window* window = LookUpWindow(handle);
  if (!window || (window->style & (WS_CHILD | WS_POPUP)) != WS_CHILD ||
      (window->ex_style & WS_EX_NOPARENTNOTIFY) || !window->parent) {
    return;
  }
  WPARAM id = reinterpret_cast<WPARAM>(window->menu) & 0xffff;
  Send(window->parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id),
       reinterpret_cast<LPARAM>(handle));
}

// WM_DESTROY to the window, then to its children, top down.
void SendDestroyMessages(HWND handle) {
  if (handle == ActiveWindow()) ActivateOtherWindow(handle);
  Window* window = LookUpWindow(handle);
  if (!window) return;
  window->destroying = true;
  Send(handle, WM_DESTROY);
  if (!LookUpWindow(handle)) return;
  for (HWND child : ChildrenOf(handle)) {
    if (LookUpWindow(child)) SendDestroyMessages(child);
  }
}

// Frees the children, then the window itself after its WM_NCDESTROY.
void FreeWindow(HWND handle) {
  for (HWND child : ChildrenOf(handle)) {
    if (LookUpWindow(child)) FreeWindow(child);
  }
  if (!LookUpWindow(handle)) return;
  Send(handle, WM_NCDESTROY);
  ForgetWindow(handle);
  DropQueuedMessages(handle);
  RemoveWindow(handle);
}

// Undoes a creation that a handler refused; Windows sends WM_NCDESTROY only.
// NOTE: the error is Wine's (Windows documents none).
HWND FailCreation(HWND handle) {
  if (LookUpWindow(handle)) {
    Send(handle, WM_NCDESTROY);
    ForgetWindow(handle);
    RemoveWindow(handle);
  }
  SetError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

}  // namespace

// The client area's size and origin, as WM_SIZE and WM_MOVE carry them.
void SendFirstSizeAndMove(HWND handle) {
  Window* window = LookUpWindow(handle);
  if (!window) return;
  RECT client = ClientRectInParent(*window);
  Send(handle, WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(client.right - client.left, client.bottom - client.top));
  if (!(window = LookUpWindow(handle))) return;
  client = ClientRectInParent(*window);
  Send(handle, WM_MOVE, kNoWParam, MAKELPARAM(client.left, client.top));
}

// NOTE: a call re-entered from the window's own destruction messages
// starts the destruction over, as in Wine: the parent hears of it again and
// the window gets WM_DESTROY again. A call that then finds its window gone
// answers TRUE with ERROR_INVALID_WINDOW_HANDLE, from its checks that the
// window still exists.
BOOL DestroyWindowInternal(HWND handle) {
  Window* window = LookUpWindowOrFail(handle);
  if (!window) return FALSE;
  window->destroying = true;  // no longer a window to activate
  bool is_child = (window->style & WS_CHILD) != 0;
  if (is_child) SendParentNotify(handle, WM_DESTROY);
  if (!(window = LookUpWindowOrFail(handle))) return TRUE;
  if (window->style & WS_VISIBLE) {
    // Only child windows get WM_SHOWWINDOW here.
    if (is_child) {
      ShowWindowInternal(handle, SW_HIDE);
    } else {
      PlaceWindow(handle, nullptr, 0, 0, 0, 0,
                  SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE |
                      SWP_HIDEWINDOW);
    }
  }
  if (!LookUpWindowOrFail(handle)) return TRUE;
  SendDestroyMessages(handle);
  if (!LookUpWindowOrFail(handle)) return TRUE;
  FreeWindow(handle);
  return TRUE;
}

}  // namespace sim::internal

using sim::internal::LookUpWindow;
using sim::internal::Send;
using sim::internal::Window;

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name,
                     DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  using sim::internal::Dec;
  sim::RecordCall(
      "CreateWindowExW",
      sim::internal::Join({sim::Hex(ex_style), sim::QuotedText(class_name),
                           sim::QuotedText(window_name), sim::Hex(style),
                           Dec(x), Dec(y), Dec(width), Dec(height),
                           sim::HandleName(parent), sim::HandleName(menu),
                           sim::HandleName(instance), sim::HandleName(param)}));
  if (sim::ShouldFail("CreateWindowExW")) {
    sim::internal::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!class_name || IS_INTRESOURCE(class_name)) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const sim::internal::WindowClass* window_class =
      sim::internal::FindClassForCreation(class_name, instance);
  if (!window_class) {
    // NOTE: Wine answers ERROR_CLASS_DOES_NOT_EXIST where Windows documents
    // ERROR_CANNOT_FIND_WND_CLASS; the sim follows Wine.
    sim::internal::SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  bool message_only = parent == HWND_MESSAGE;
  if (message_only) {
    parent = nullptr;
  } else if (parent && !sim::internal::LookUpWindowOrFail(parent)) {
    return nullptr;
  }
  if ((style & WS_CHILD) && !parent && !message_only) {
    sim::internal::SetError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }

  Window* window = sim::internal::AddWindow();
  HWND handle = window->handle;
  window->class_name = window_class->name;
  window->class_atom = window_class->atom;
  window->procedure = window_class->procedure;
  window->instance = instance;
  window->ex_style = ex_style;
  window->message_only = message_only;
  // NOTE: owners aren't simulated: a top-level window given a parent is
  // only a top-level window.
  window->parent = (style & WS_CHILD) ? parent : nullptr;
  window->menu = menu;
  window->style = style & ~WS_VISIBLE;
  bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  if (overlapped) {
    // Windows gives every overlapped window a caption, and its first
    // WM_SIZE/WM_MOVE when it is first shown.
    window->style |= WS_CLIPSIBLINGS | WS_CAPTION;
    window->needs_size = true;
  }
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    // NOTE: Windows picks a cascading default; the sim takes 3/4 of the
    // primary monitor.
    RECT primary = sim::internal::PrimaryMonitorRect();
    width = (primary.right - primary.left) * 3 / 4;
    height = (primary.bottom - primary.top) * 3 / 4;
  }
  width = width < 0 ? 0 : width;
  height = height < 0 ? 0 : height;
  window->rect = {x, y, x + width, y + height};

  CREATESTRUCTW create = {param,
                          instance,
                          menu,
                          message_only ? HWND_MESSAGE : parent,
                          height,
                          width,
                          y,
                          x,
                          static_cast<LONG>(style),
                          window_name,
                          class_name,
                          ex_style};
  // NOTE: the sim doesn't clamp to the tracking sizes that the answer gives.
  if ((style & WS_THICKFRAME) || overlapped) {
    MINMAXINFO limits = {};
    limits.ptMinTrackSize = {112, 27};
    limits.ptMaxTrackSize = {0x7fff, 0x7fff};
    Send(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (!LookUpWindow(handle)) return sim::internal::FailCreation(handle);
  }
  if (!Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    return sim::internal::FailCreation(handle);
  }
  if (!(window = LookUpWindow(handle))) {
    return sim::internal::FailCreation(handle);
  }
  // NOTE: the client area comes from the sim's frame model; what the
  // window answers to WM_NCCALCSIZE is not used.
  RECT calc_rect = window->rect;
  Send(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc_rect));
  if (!LookUpWindow(handle) ||
      Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1 ||
      !(window = LookUpWindow(handle))) {
    return sim::internal::FailCreation(handle);
  }
  if (!window->needs_size) sim::internal::SendFirstSizeAndMove(handle);
  sim::internal::SendParentNotify(handle, WM_CREATE);
  if (!LookUpWindow(handle)) return nullptr;
  if (style & WS_VISIBLE) sim::internal::ShowWindowInternal(handle, SW_SHOW);
  return LookUpWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND handle) {
  sim::RecordCall("DestroyWindow", sim::HandleName(handle));
  if (sim::ShouldFail("DestroyWindow")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return sim::internal::DestroyWindowInternal(handle);
}
