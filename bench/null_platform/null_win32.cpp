// The Win32 calls that the host's window makes, answered with as little work
// as a call can do: the platform of the message benchmarks, so that what
// they count is the host's own code and not the sim's call log. A window is
// a record holding its procedure and its user-data slot; nothing is logged
// and nothing fails.

#include <dwmapi.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

struct NullWindow {
  WNDPROC procedure;
  LONG_PTR user_data;
};

struct NullClass {
  std::wstring name;
  WNDPROC procedure;
};

// Registered classes, by name.
std::vector<NullClass>& Classes() {
  static auto* const classes = new std::vector<NullClass>();
  return *classes;
}

NullWindow* Record(HWND window) {
  return reinterpret_cast<NullWindow*>(window);
}

// Distinct addresses that stand in for the handles that nothing looks into.
int module_tag, monitor_tag, icon_tag, cursor_tag;

// The client area that every window reports: 1280 x 720 less a frame.
constexpr RECT kClientRect = {0, 0, 1264, 681};

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR /*module_name*/) {
  return reinterpret_cast<HMODULE>(&module_tag);
}

// No user32 to load: window creation skips non-client DPI scaling.
HMODULE LoadLibraryA(LPCSTR /*file_name*/) { return nullptr; }

FARPROC GetProcAddress(HMODULE /*module*/, LPCSTR /*proc_name*/) {
  return nullptr;
}

BOOL FreeLibrary(HMODULE /*module*/) { return TRUE; }

HICON LoadIconW(HINSTANCE /*instance*/, LPCWSTR /*icon_name*/) {
  return reinterpret_cast<HICON>(&icon_tag);
}

HCURSOR LoadCursorW(HINSTANCE /*instance*/, LPCWSTR /*cursor_name*/) {
  return reinterpret_cast<HCURSOR>(&cursor_tag);
}

ATOM RegisterClassW(const WNDCLASSW* window_class) {
  Classes().push_back({window_class->lpszClassName, window_class->lpfnWndProc});
  return static_cast<ATOM>(Classes().size());
}

BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE /*instance*/) {
  auto& classes = Classes();
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (it->name == class_name) {
      classes.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

HMONITOR MonitorFromPoint(POINT /*point*/, DWORD /*flags*/) {
  return reinterpret_cast<HMONITOR>(&monitor_tag);
}

// Makes the window record and sends WM_NCCREATE and WM_CREATE, as Windows
// does, so that the class procedure can bind the window.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name,
                     DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  WNDPROC procedure = nullptr;
  for (const NullClass& window_class : Classes()) {
    if (window_class.name == class_name) procedure = window_class.procedure;
  }
  if (!procedure) return nullptr;
  HWND window = reinterpret_cast<HWND>(new NullWindow{procedure, 0});
  CREATESTRUCTW create = {param,       instance,   menu,
                          parent,      height,     width,
                          y,           x,          static_cast<LONG>(style),
                          window_name, class_name, ex_style};
  LPARAM create_address = reinterpret_cast<LPARAM>(&create);
  if (!procedure(window, WM_NCCREATE, 0, create_address) ||
      procedure(window, WM_CREATE, 0, create_address) == -1) {
    delete Record(window);
    return nullptr;
  }
  return window;
}

BOOL DestroyWindow(HWND window) {
  NullWindow* record = Record(window);
  record->procedure(window, WM_DESTROY, 0, 0);
  record->procedure(window, WM_NCDESTROY, 0, 0);
  delete record;
  return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  return index == GWLP_USERDATA ? Record(window)->user_data : 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  if (index != GWLP_USERDATA) return 0;
  LONG_PTR previous = Record(window)->user_data;
  Record(window)->user_data = value;
  return previous;
}

LRESULT DefWindowProcW(HWND /*window*/, UINT message, WPARAM /*wparam*/,
                       LPARAM /*lparam*/) {
  // WM_NCCREATE must be answered TRUE for the creation to go on.
  return message == WM_NCCREATE ? TRUE : 0;
}

BOOL GetClientRect(HWND /*window*/, LPRECT rect) {
  *rect = kClientRect;
  return TRUE;
}

HWND SetParent(HWND /*child*/, HWND /*new_parent*/) { return nullptr; }

BOOL MoveWindow(HWND /*window*/, int /*x*/, int /*y*/, int /*width*/,
                int /*height*/, BOOL /*repaint*/) {
  return TRUE;
}

BOOL SetWindowPos(HWND /*window*/, HWND /*insert_after*/, int /*x*/, int /*y*/,
                  int /*width*/, int /*height*/, UINT /*flags*/) {
  return TRUE;
}

HWND SetFocus(HWND /*window*/) { return nullptr; }

BOOL ShowWindow(HWND /*window*/, int /*command*/) { return FALSE; }

void PostQuitMessage(int /*exit_code*/) {}

// No theme value: the frame is left as it is.
LSTATUS RegGetValueW(HKEY /*key*/, LPCWSTR /*sub_key*/, LPCWSTR /*value_name*/,
                     DWORD /*flags*/, LPDWORD /*type*/, PVOID /*data*/,
                     LPDWORD /*data_size*/) {
  return ERROR_FILE_NOT_FOUND;
}

HRESULT DwmSetWindowAttribute(HWND /*window*/, DWORD /*attribute*/,
                              LPCVOID /*value*/, DWORD /*value_size*/) {
  return S_OK;
}
