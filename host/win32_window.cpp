#include "win32_window.h"

#include <dwmapi.h>
#include <flutter_windows.h>

int32_t live_window_count = 0;

namespace {

constexpr const wchar_t kWindowClassName[] = L"FLUTTER_RUNNER_WIN32_WINDOW";

// The application icon group in the executable's resources.
constexpr int kAppIconId = 101;

constexpr const wchar_t kThemeKeyPath[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kThemeValueName[] = L"AppsUseLightTheme";

// NOTE: Older SDK headers lack DWMWA_USE_IMMERSIVE_DARK_MODE.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

// Scales a logical value: one double multiplication, truncated toward zero.
int32_t Scale(int32_t value, double scale_factor) {
  return static_cast<int32_t>(static_cast<double>(value) * scale_factor);
}

// Turns on non-client (title bar and frame) DPI scaling for `window`.
// NOTE: EnableNonClientDpiScaling exists only from Windows 10 1607 on, so it
// is looked up rather than imported.
void EnableNonClientScaling(HWND window) {
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (!user32) return;
  using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
  auto enable =
      reinterpret_cast<EnableNonClientDpiScalingFn>(reinterpret_cast<void*>(
          GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable) enable(window);
  FreeLibrary(user32);
}

}  // namespace

WindowClassKeeper& WindowClassKeeper::Get() {
  // Never destroyed: the flag must outlive every window object, including
  // ones destroyed during static destruction.
  static WindowClassKeeper* const keeper = new WindowClassKeeper();
  return *keeper;
}

void WindowClassKeeper::RegisterIfNeeded() {
  if (registered_) return;
  WNDCLASSW window_class{};
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClassName;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.cbClsExtra = 0;
  window_class.cbWndExtra = 0;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon =
      LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(kAppIconId));
  window_class.hbrBackground = nullptr;
  window_class.lpszMenuName = nullptr;
  window_class.lpfnWndProc = Win32Window::WindowProcedure;
  RegisterClassW(&window_class);
  // A failed registration shows up as a failed CreateWindowExW.
  registered_ = true;
}

void WindowClassKeeper::Unregister() {
  UnregisterClassW(kWindowClassName, nullptr);
  registered_ = false;
}

void ApplySystemTheme(HWND window) {
  DWORD light_mode = 0;
  DWORD light_mode_size = sizeof(light_mode);
  // RRF_RT_REG_DWORD: a value of any other type is an error, like a missing
  // one, and leaves the frame as it is.
  LSTATUS result =
      RegGetValueW(HKEY_CURRENT_USER, kThemeKeyPath, kThemeValueName,
                   RRF_RT_REG_DWORD, nullptr, &light_mode, &light_mode_size);
  if (result != ERROR_SUCCESS) return;
  // Set explicitly either way, so that a dark frame can turn light again.
  BOOL dark_mode = light_mode == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark_mode,
                        sizeof(dark_mode));
}

Win32Window::Win32Window() { ++live_window_count; }

Win32Window::~Win32Window() {
  // Virtual calls from here on reach the base's own hooks.
  --live_window_count;
  DestroyNativeWindow();
}

bool Win32Window::CreateNativeWindow(const std::wstring& title,
                                     const Point& origin, const Size& size) {
  DestroyNativeWindow();

  WindowClassKeeper::Get().RegisterIfNeeded();

  // NOTE: Windows sends no WM_DPICHANGED for the monitor a window is created
  // on, so creation scales itself, from the monitor of the unscaled origin.
  const POINT target_point = {static_cast<LONG>(origin.x),
                              static_cast<LONG>(origin.y)};
  HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
  const UINT dpi = FlutterDesktopGetDpiForMonitor(monitor);
  const double scale_factor = static_cast<double>(dpi) / 96.0;

  HWND window = CreateWindowExW(
      0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
      Scale(origin.x, scale_factor), Scale(origin.y, scale_factor),
      Scale(size.width, scale_factor), Scale(size.height, scale_factor),
      nullptr, nullptr, GetModuleHandleW(nullptr), this);
  // WindowProcedure has already stored `window` in window_handle_.
  if (!window) return false;

  ApplySystemTheme(window);
  return OnCreate();
}

void Win32Window::DestroyNativeWindow() {
  OnTeardown();
  if (window_handle_) {
    // WM_DESTROY clears window_handle_ and runs these steps once more.
    DestroyWindow(window_handle_);
    window_handle_ = nullptr;
  }
  if (live_window_count == 0) WindowClassKeeper::Get().Unregister();
}

RECT Win32Window::ClientRect() {
  RECT client_rect{};
  GetClientRect(window_handle_, &client_rect);
  return client_rect;
}

void Win32Window::HostChildView(HWND child) {
  child_window_handle_ = child;
  SetParent(child, window_handle_);
  RECT client_rect = ClientRect();
  MoveWindow(child, client_rect.left, client_rect.top,
             client_rect.right - client_rect.left,
             client_rect.bottom - client_rect.top, TRUE);
  SetFocus(child_window_handle_);
}

void Win32Window::SetQuitWhenClosed(bool quit_when_closed) {
  quit_on_close_ = quit_when_closed;
}

bool Win32Window::ShowNormal() {
  return ShowWindow(window_handle_, SW_SHOWNORMAL) != 0;
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnTeardown() {}

// static
LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message,
                                              WPARAM wparam,
                                              LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* create_struct = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(create_struct->lpCreateParams));
    EnableNonClientScaling(window);
    static_cast<Win32Window*>(create_struct->lpCreateParams)->window_handle_ =
        window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // NOTE: Windows sends a few messages (WM_GETMINMAXINFO first) before
  // WM_NCCREATE; the slot still holds 0 then.
  auto* that =
      reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (that) return that->HandleWindowMessage(window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message,
                                         WPARAM wparam,
                                         LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // Cleared first, so that DestroyNativeWindow destroys nothing twice
      // and messages re-entering from here find no window.
      window_handle_ = nullptr;
      DestroyNativeWindow();
      if (quit_on_close_) PostQuitMessage(0);
      return 0;

    case WM_DPICHANGED: {
      // The suggested rectangle is the whole window at the new DPI; the
      // child follows through the WM_SIZE that moving it sends.
      auto* suggested = reinterpret_cast<RECT*>(lparam);
      // NOTE: any process can send this message; one without a rectangle
      // moves nothing.
      if (!suggested) return 0;
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left,
                   suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_SIZE: {
      // The size in the message is not used: a minimised window's child
      // takes whatever client rectangle the window has now.
      RECT client_rect = ClientRect();
      if (child_window_handle_) {
        MoveWindow(child_window_handle_, client_rect.left, client_rect.top,
                   client_rect.right - client_rect.left,
                   client_rect.bottom - client_rect.top, TRUE);
      }
      return 0;
    }

    case WM_ACTIVATE:
      // Deactivation too: the child keeps the focus within the window.
      if (child_window_handle_) SetFocus(child_window_handle_);
      return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplySystemTheme(window);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
