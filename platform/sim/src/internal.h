#ifndef QUENLO_SIM_SRC_INTERNAL_H_
#define QUENLO_SIM_SRC_INTERNAL_H_

// Shared inside the Win32 stand-in: the window table and the operations
// that several files use. Single-threaded, like the host's main thread.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace sim::internal {

// NOTE: Windows' own WINDOWPOS flags for what didn't change, undocumented
// but reported in WM_WINDOWPOSCHANGED.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// One window. Positions are in the parent's client coordinates (screen
// coordinates for top-level windows).
struct Window {
  int id = 0;
  HWND handle = nullptr;
  std::wstring class_name;
  ATOM class_atom = 0;  // which registration the window belongs to
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;      // null: a top-level window
  bool message_only = false;  // parented to HWND_MESSAGE
  HMENU menu = nullptr;
  std::wstring title;  // set by DefWindowProcW(WM_NCCREATE)
  RECT rect = {};
  LONG_PTR user_data = 0;
  // NOTE: Windows sends a new overlapped window its first WM_SIZE and
  // WM_MOVE when it is first shown, not at creation.
  bool needs_size = false;
  bool destroying = false;
  bool nonclient_dpi_scaling = false;
  std::map<DWORD, DWORD> dwm_attributes;
};

// The window of `handle`, or null when there is none (any more).
Window* LookUpWindow(HWND handle);
// As LookUpWindow; sets ERROR_INVALID_WINDOW_HANDLE when there is none.
Window* LookUpWindowOrFail(HWND handle);

// The live windows in creation order.
std::map<int, Window*> AllWindows();

// Children of `parent` (null: top-level windows), oldest first.
std::vector<HWND> ChildrenOf(HWND parent);

// Delivers a message to the window's procedure, logging it; 0 when the
// window is gone.
LRESULT Deliver(HWND handle, UINT message, WPARAM wparam, LPARAM lparam,
                unsigned flags);
inline LRESULT Send(HWND handle, UINT message, WPARAM wparam = 0,
                    LPARAM lparam = 0) {
  return Deliver(handle, message, wparam, lparam, 1u /* kSent */);
}

// DefWindowProcW is running (for the message log's kDefWindowProc flag).
void EnterDefaultProcedure();
void LeaveDefaultProcedure();

// The frame of `window`: how far the client area lies inside the window
// rectangle on each side.
RECT FrameInsets(const Window& window);
// The client area in the parent's client coordinates.
RECT ClientRectInParent(const Window& window);
// The screen position of the parent's client origin (0, 0 for top-levels).
POINT ParentClientOrigin(const Window& window);

// Moves, sizes, shows or hides a window with the messages SetWindowPos
// sends; the common core of SetWindowPos, MoveWindow, ShowWindow, SetParent
// and DestroyWindow.
BOOL PlaceWindow(HWND handle, HWND insert_after, int x, int y, int width,
                 int height, UINT flags);

// A new window's first WM_SIZE and WM_MOVE.
void SendFirstSizeAndMove(HWND handle);

// The primary monitor's rectangle.
RECT PrimaryMonitorRect();

// The window and all its ancestors have WS_VISIBLE (a message-only window
// never counts as visible).
bool IsVisible(HWND handle);

// ShowWindow without the call record.
BOOL ShowWindowInternal(HWND handle, int command);

// Activation and focus, as Windows does them.
HWND ActiveWindow();
HWND FocusWindow();
void SetActive(HWND handle, bool fix_focus);
void ActivateOtherWindow(HWND leaving);
HWND SetFocusWindow(HWND handle);
// Forgets a destroyed window as active or focused, without messages.
void ForgetWindow(HWND handle);

// Window classes.
struct WindowClass {
  std::wstring name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  ATOM atom = 0;
  bool system = false;
};
// The class `name` as CreateWindowExW finds it for `instance`.
const WindowClass* FindClassForCreation(const std::wstring& name,
                                        HINSTANCE instance);

// Makes a new window record, named "hwnd<id>" in the logs.
Window* AddWindow();
// The desktop window's handle (no window of the sim's table).
HWND DesktopHandle();
// Drops the window record of a destroyed window.
void RemoveWindow(HWND handle);

// Case-insensitive comparison of ASCII letters, as Windows compares class
// names, module names and registry paths.
bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b);
std::wstring LowerCase(const std::wstring& text);

// The thread's queue forgets the posted messages of a destroyed window.
void DropQueuedMessages(HWND handle);

// The executable's module handle, and the last-error slot, for the sim's own
// use (unrecorded).
HMODULE ExeModule();
std::wstring ExecutablePath();
void SetError(DWORD error);

// The internal forms (unrecorded) of calls that Windows makes itself.
BOOL DestroyWindowInternal(HWND handle);
HWND SetFocusInternal(HWND handle);

// The window at the top of `handle`'s parent chain.
HWND RootOf(HWND handle);
// `descendant` lies (at any depth) inside `ancestor`.
bool IsDescendant(HWND ancestor, HWND descendant);

// Helpers for call records.
// A UTF-16 string of `length` code units, as QuotedText writes it.
std::string QuotedUnits(const wchar_t* text, size_t length);
// A message's parameters: the lParam of a message that carries the address
// of a record reads "record".
std::string ParameterText(UINT message, WPARAM wparam, LPARAM lparam);
bool CarriesRecordAddress(UINT message);
// "out" for a pointer the call fills, "null" for none.
std::string OutText(const void* pointer);
std::string Dec(int64_t value);
std::string Join(std::initializer_list<std::string> parts);
std::string RectText(const RECT& rect);

}  // namespace sim::internal

#endif  // QUENLO_SIM_SRC_INTERNAL_H_
