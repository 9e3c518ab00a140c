/*
 * Declares the window-manager subset the host calls: message, style, position and show constants,
 * the records that travel in message parameters, and the class, window, focus, queue, resource and
 * monitor functions. The constants keep the SDK's values, so code that packs or masks them behaves
 * as on Windows. Focus and activation go through activation.cpp's shared state, which SetFocus and
 * GetActiveWindow read and change.
 */
#ifndef QUENLO_SIM_WINUSER_H_
#define QUENLO_SIM_WINUSER_H_

// The window manager of the Win32 stand-in: classes, windows, their
// messages, the thread's message queue, resources and monitors.

#include "windef.h"

// Every class registers one; DefWindowProcW has the same signature and can be passed on to.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// --- Messages -------------------------------------------------------------

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_GETICON 0x007F
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
// The bounds of a GetMessageW or PeekMessageW filter range covering keyboard messages, 0x0100 to
// 0x0109.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_PARENTNOTIFY 0x0210
#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
#define WM_DPICHANGED 0x02E0
#define WM_QUERYNEWPALETTE 0x030F
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320
// The first numbers free for private messages of a window class (WM_USER) or an application
// (WM_APP).
#define WM_USER 0x0400
#define WM_APP 0x8000

// The low word of WM_ACTIVATE's wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE's wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Virtual keys (letters and digits are their ASCII capitals and digits).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25

// --- Styles ---------------------------------------------------------------

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// WS_CAPTION is WS_BORDER | WS_DLGFRAME, so a window has a caption only when (style & WS_CAPTION)
// == WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Evaluates to 0x00CF0000.
#define WS_OVERLAPPEDWINDOW                                                   \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | \
   WS_MAXIMIZEBOX)
#define WS_EX_NOPARENTNOTIFY 0x00000004L

// INT_MIN, CreateWindowExW's marker for a position or size left to the system.
#define CW_USEDEFAULT ((int)0x80000000)

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_GLOBALCLASS 0x4000

// Negative indexes for GetWindowLongPtrW and SetWindowLongPtrW; sim::WindowUserData reads the
// GWLP_USERDATA slot without a recorded call.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

// These overlap the GWLP_ numbers (-12 is also GWLP_ID, -16 also GWL_STYLE), so passing one to the
// window function reads a different field.
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)

// --- Positions and showing ------------------------------------------------

#define SWP_NOSIZE 0x0001
// Bits that combine; the call log writes them in hex, e.g. SWP_NOZORDER | SWP_NOACTIVATE as 0x14.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// HWND_TOP and HWND_DESKTOP are both null; the others are small pseudo-handles for SetWindowPos's
// insert_after, and HWND_MESSAGE is the parent value for a message-only window.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_MESSAGE ((HWND)-3)
#define HWND_DESKTOP ((HWND)0)

// Several commands are aliases: SW_NORMAL is SW_SHOWNORMAL, SW_MAXIMIZE is SW_SHOWMAXIMIZED.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// PeekMessageW's last argument; with PM_NOREMOVE the message stays queued.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// --- Resources and monitors -------------------------------------------------

#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
// A pointer whose value fits in 16 bits is a resource id, not a string: MAKEINTRESOURCEW(101)
// reads "#101" in the logs.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
// IDC_ARROW and IDI_APPLICATION share 32512; only the function they are passed to tells them apart
// (the sim names the cursor "cursor32512").
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)

// What MonitorFromPoint and MonitorFromWindow answer outside every monitor: null, the primary, or
// the nearest.
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001

// --- Records ----------------------------------------------------------------

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // The SDK's field order, the reverse of CreateWindowExW's x, y, width, height arguments.
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

// flags holds SWP_ bits, which the message log records for WM_WINDOWPOSCHANGING and
// WM_WINDOWPOSCHANGED.
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *PWINDOWPOS, *LPWINDOWPOS;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

// As in the SDK, the caller sets cbSize to sizeof(MONITORINFO) before GetMonitorInfoW.
typedef struct tagMONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

#ifdef __cplusplus
extern "C" {
#endif

// --- Classes and windows ----------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* window_class);
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name,
                   LPWNDCLASSW window_class);
ULONG_PTR GetClassLongPtrW(HWND window, int index);

// `param` reaches the window procedure as CREATESTRUCTW's lpCreateParams during creation.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name,
                     DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
HWND GetParent(HWND window);
HWND SetParent(HWND child, HWND new_parent);
HWND GetDesktopWindow(void);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
// Answers the slot's previous value.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
int GetWindowTextW(HWND window, LPWSTR text, int size);

BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL GetClientRect(HWND window, LPRECT rect);
// Example as the call log records it: SetWindowPos(hwnd1, null, 100, 50, 1920, 1080, 0x14).
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width,
                  int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND window, int command);

// Activates the window's top-level window first (WM_NCACTIVATE and WM_ACTIVATE, plus
// WM_ACTIVATEAPP when nothing was active), then sends WM_KILLFOCUS to the old focus and
// WM_SETFOCUS to the new one; answers the previous focus, or null with ERROR_ACCESS_DENIED under a
// message-only top level or a failure set with sim::SetFailure.
HWND SetFocus(HWND window);
HWND GetFocus(void);
// The active top-level window kept by the focus state, null when none.
HWND GetActiveWindow(void);

// sim::NonClientDpiScalingEnabled tells afterwards whether it was called for a window.
BOOL EnableNonClientDpiScaling(HWND window);

// --- Messages ---------------------------------------------------------------

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Queues the message; DispatchMessageW delivers it later, logged as kPosted.
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Leaves a pending quit message with its code, visible through sim::QuitPosted and
// sim::QuitExitCode.
void PostQuitMessage(int exit_code);
// On an empty queue it runs the idle hook once and throws sim::WouldBlock if nothing arrived,
// instead of waiting.
BOOL GetMessageW(LPMSG message, HWND window, UINT filter_min, UINT filter_max);
BOOL PeekMessageW(LPMSG message, HWND window, UINT filter_min, UINT filter_max,
                  UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);

// --- Resources and monitors -------------------------------------------------

HICON LoadIconW(HINSTANCE instance, LPCWSTR icon_name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR cursor_name);

HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // QUENLO_SIM_WINUSER_H_
