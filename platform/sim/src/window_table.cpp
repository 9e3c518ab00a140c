// The table of windows: handles, lookups, the parent chain, the per-window
// slots (GetWindowLongPtrW and friends) and the window's text.

#include <memory>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"
#include "sim/window_state.h"

namespace sim {
namespace {

using internal::Window;

// Owns every window record, keyed by id. next_id only grows, so an id and its handle are not
// reused until a reset.
struct WindowTable {
  std::map<int, std::unique_ptr<Window>> windows;  // by id
  int next_id = 1;
};

WindowTable& Table() {
  // The table is allocated once and never destroyed. The reset hook, registered on the first call,
  // empties it in place and restarts ids at 1, which frees every Window record.
  static auto* const table = new WindowTable();
  static const bool registered =
      (AddResetHook([] { Table() = WindowTable(); }), true);
  (void)registered;
  return *table;
}

// Window handles are small numbers, as on Windows: 0x10000 + 4 * id.
constexpr uintptr_t kHandleBase = 0x10000;
// The desktop shares the base value, which IdOf maps to 0, so the desktop is never found as a
// window record.
constexpr uintptr_t kDesktopHandle = kHandleBase;

int IdOf(HWND handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  // Values at or below the base, or not on a multiple-of-4 step, have no id. For example, 0x10008
  // gives id 2, while 0x10006 gives 0.
  if (value <= kHandleBase || (value - kHandleBase) % 4 != 0) return 0;
  uintptr_t id = (value - kHandleBase) / 4;
  // Ids above 0x100000 also give 0, and 0 is never a table id.
  return id > 0x100000 ? 0 : static_cast<int>(id);
}

}  // namespace

// Handles come out in id order, the order of creation.
std::vector<HWND> LiveWindows() {
  std::vector<HWND> handles;
  for (const auto& [id, window] : Table().windows) {
    handles.push_back(window->handle);
  }
  return handles;
}

// An unknown handle gives 0, the same as a window with no user data.
LONG_PTR WindowUserData(HWND handle) {
  Window* window = internal::LookUpWindow(handle);
  return window ? window->user_data : 0;
}

bool NonClientDpiScalingEnabled(HWND handle) {
  Window* window = internal::LookUpWindow(handle);
  return window && window->nonclient_dpi_scaling;
}

namespace internal {

// Makes a new window record, named "hwnd<id>" in the logs.
Window* AddWindow() {
  WindowTable& table = Table();
  auto window = std::make_unique<Window>();
  // Id 1 gets handle 0x10004 and id 2 gets 0x10008.
  window->id = table.next_id++;
  window->handle = reinterpret_cast<HWND>(
      kHandleBase + 4 * static_cast<uintptr_t>(window->id));
  NameHandle(window->handle, "hwnd" + std::to_string(window->id));
  Window* added = window.get();
  // The table owns the record; the returned pointer stays valid until RemoveWindow or a reset.
  table.windows[added->id] = std::move(window);
  return added;
}

HWND DesktopHandle() {
  HWND desktop = reinterpret_cast<HWND>(kDesktopHandle);
  // The name is set again on every call, so the logs call this handle "desktop".
  NameHandle(desktop, "desktop");
  return desktop;
}

// An invalid handle maps to id 0, so erasing it does nothing.
void RemoveWindow(HWND handle) { Table().windows.erase(IdOf(handle)); }

Window* LookUpWindow(HWND handle) {
  int id = IdOf(handle);
  if (id == 0) return nullptr;
  auto found = Table().windows.find(id);
  return found == Table().windows.end() ? nullptr : found->second.get();
}

Window* LookUpWindowOrFail(HWND handle) {
  Window* window = LookUpWindow(handle);
  // Only the failing lookup sets ERROR_INVALID_WINDOW_HANDLE; a successful one leaves the last
  // error as it was.
  if (!window) SetError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

std::map<int, Window*> AllWindows() {
  std::map<int, Window*> windows;
  // This is a copy of the map. The Window pointers in it are still owned by the table.
  for (const auto& [id, window] : Table().windows) windows[id] = window.get();
  return windows;
}

// Returns a copy, so callers such as FreeWindow can remove windows while walking the list.
std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  for (const auto& [id, window] : Table().windows) {
    // With a null parent this lists top-level windows, but leaves out message-only ones, which
    // also have no parent.
    if (window->parent == parent &&
        !(parent == nullptr && window->message_only)) {
      children.push_back(window->handle);
    }
  }
  return children;
}

// Returns the topmost ancestor, or the handle itself if it is not a known window.
HWND RootOf(HWND handle) {
  Window* window = LookUpWindow(handle);
  while (window && window->parent) {
    handle = window->parent;
    window = LookUpWindow(handle);
  }
  return handle;
}

// This is true only for a strict descendant; a window is never its own descendant.
bool IsDescendant(HWND ancestor, HWND descendant) {
  Window* window = LookUpWindow(descendant);
  while (window && window->parent) {
    if (window->parent == ancestor) return true;
    window = LookUpWindow(window->parent);
  }
  return false;
}

}  // namespace internal
}  // namespace sim

using sim::internal::Join;
using sim::internal::LookUpWindow;
using sim::internal::LookUpWindowOrFail;
using sim::internal::Window;

HWND GetDesktopWindow(void) {
  sim::RecordCall("GetDesktopWindow");
  return sim::internal::DesktopHandle();
}

BOOL IsWindow(HWND handle) {
  sim::RecordCall("IsWindow", sim::HandleName(handle));
  if (sim::ShouldFail("IsWindow")) return FALSE;
  return LookUpWindow(handle) != nullptr;
}

HWND GetParent(HWND handle) {
  sim::RecordCall("GetParent", sim::HandleName(handle));
  if (sim::ShouldFail("GetParent")) return nullptr;
  // An invalid handle sets ERROR_INVALID_WINDOW_HANDLE and gives null.
  Window* window = LookUpWindowOrFail(handle);
  // NOTE: owners aren't simulated, so a top-level window has no parent.
  return window && (window->style & WS_CHILD) ? window->parent : nullptr;
}

LONG_PTR GetWindowLongPtrW(HWND handle, int index) {
  sim::RecordCall("GetWindowLongPtrW",
                  Join({sim::HandleName(handle), sim::internal::Dec(index)}));
  if (sim::ShouldFail("GetWindowLongPtrW")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return 0;
  }
  Window* window = LookUpWindowOrFail(handle);
  if (!window) return 0;
  switch (index) {
    case GWLP_USERDATA:
      return window->user_data;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(window->ex_style);
    // The child id is kept in the menu field, so GWLP_ID returns it.
    case GWLP_ID:
      return reinterpret_cast<LONG_PTR>(window->menu);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(window->parent);
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(window->procedure);
  }
  sim::internal::SetError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
  // User data and procedures are logged by handle name, and other values in hex.
  std::string value_text =
      index == GWLP_USERDATA || index == GWLP_WNDPROC
          ? sim::HandleName(reinterpret_cast<const void*>(value))
          : sim::Hex(static_cast<uint64_t>(value));
  sim::RecordCall(
      "SetWindowLongPtrW",
      Join({sim::HandleName(handle), sim::internal::Dec(index), value_text}));
  if (sim::ShouldFail("SetWindowLongPtrW")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return 0;
  }
  Window* window = LookUpWindowOrFail(handle);
  if (!window) return 0;
  // Each supported slot returns its old value; an unknown index gives 0 with ERROR_INVALID_INDEX.
  LONG_PTR previous = 0;
  switch (index) {
    case GWLP_USERDATA:
      previous = window->user_data;
      window->user_data = value;
      return previous;
    case GWLP_ID:
      previous = reinterpret_cast<LONG_PTR>(window->menu);
      window->menu = reinterpret_cast<HMENU>(value);
      return previous;
    case GWLP_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(window->procedure);
      window->procedure = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWL_STYLE:
    case GWL_EXSTYLE:
    case GWLP_HINSTANCE:
    case GWLP_HWNDPARENT:
      // NOTE: style and ownership changes (and their messages) aren't
      // simulated; the call fails rather than pretend.
      sim::internal::SetError(ERROR_CALL_NOT_IMPLEMENTED);
      return 0;
  }
  sim::internal::SetError(ERROR_INVALID_INDEX);
  return 0;
}

int GetWindowTextW(HWND handle, LPWSTR text, int size) {
  sim::RecordCall("GetWindowTextW",
                  Join({sim::HandleName(handle), sim::internal::OutText(text),
                        sim::internal::Dec(size)}));
  // With no buffer or no room, the call answers 0 and sets no error; otherwise the buffer starts
  // empty, so every later failure still leaves a valid empty string.
  if (!text || size <= 0) return 0;
  text[0] = L'\0';
  if (sim::ShouldFail("GetWindowTextW")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // The result is whatever the window procedure answers to WM_GETTEXT.
  if (!LookUpWindowOrFail(handle)) return 0;
  // The window answers for itself, as it does on Windows.
  return static_cast<int>(sim::internal::Send(handle, WM_GETTEXT,
                                              static_cast<WPARAM>(size),
                                              reinterpret_cast<LPARAM>(text)));
}
