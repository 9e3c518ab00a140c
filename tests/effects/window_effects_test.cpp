// What the window base does to windows, seen only through the platform's
// answers: one source, run natively (the sim and the embedding fake) and
// under Wine (Windows' implementation and the stand-in flutter_windows.dll),
// at the DPI given by --expect-dpi (QUENLO_WINE_DPI sets it under Wine).

#include <flutter_windows.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "effects_platform.h"
#include "win32_window.h"

namespace {

constexpr wchar_t kClassName[] = L"FLUTTER_RUNNER_WIN32_WINDOW";

// Gives the tests the protected operations.
class TestWindow : public Win32Window {
 public:
  using Win32Window::ClientRect;
  using Win32Window::HostChildView;

  bool Create() {
    return CreateNativeWindow(L"Quenlo", Point(10, 10), Size(1280, 720));
  }
};

struct ScaledWindow {
  unsigned dpi;
  RECT rect;  // origin (10, 10) and 1280 x 720 at that DPI
};

const ScaledWindow kScaledWindows[] = {
    {96, {10, 10, 1290, 730}},
    {120, {12, 12, 12 + 1600, 12 + 900}},
    {144, {15, 15, 15 + 1920, 15 + 1080}},
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom;
}

RECT WindowRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

bool ClassRegistered() {
  WNDCLASSW found = {};
  return GetClassInfoW(GetModuleHandleW(nullptr), kClassName, &found) != 0;
}

// The child's window rectangle is the parent's client area, on screen.
void ExpectChildFillsClientArea(HWND parent, HWND child) {
  RECT client = {};
  GetClientRect(parent, &client);
  POINT origin = {0, 0};
  ClientToScreen(parent, &origin);
  EXPECT_TRUE(SameRect(
      WindowRect(child),
      {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom}));
}

// A child like the Flutter view: visible, parked under the message-only
// parent until it is hosted.
HWND MakeChild() {
  return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                         HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

TEST(WindowEffects, WindowHasTheScaledRectangle) {
  const ScaledWindow* expected = nullptr;
  for (const ScaledWindow& scaled : kScaledWindows) {
    if (scaled.dpi == sim_test::ExpectedDpi()) expected = &scaled;
  }
  ASSERT_NE(expected, nullptr) << "no expectation for this DPI";
  // A run whose monitor has another DPI (a Wine prefix set up wrongly)
  // would compare the window with the wrong rectangle.
  ASSERT_EQ(FlutterDesktopGetDpiForMonitor(
                MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST)),
            sim_test::ExpectedDpi())
      << "the monitor is not at the DPI this run expects";
  TestWindow window;

  ASSERT_TRUE(window.Create());

  EXPECT_TRUE(SameRect(WindowRect(window.window_handle()), expected->rect));
  EXPECT_FALSE(IsWindowVisible(window.window_handle()));
}

TEST(WindowEffects, DpiChangeMovesToTheSuggestedRectangleAndTheChildFollows) {
  TestWindow window;
  ASSERT_TRUE(window.Create());
  HWND child = MakeChild();
  window.HostChildView(child);
  RECT suggested = {100, 50, 2020, 1130};

  SendMessageW(window.window_handle(), WM_DPICHANGED, MAKEWPARAM(192, 192),
               reinterpret_cast<LPARAM>(&suggested));

  EXPECT_TRUE(SameRect(WindowRect(window.window_handle()), suggested));
  ExpectChildFillsClientArea(window.window_handle(), child);
}

TEST(WindowEffects, HostedChildKeepsFillingTheClientArea) {
  TestWindow window;
  ASSERT_TRUE(window.Create());
  HWND child = MakeChild();

  window.HostChildView(child);
  EXPECT_EQ(GetParent(child), window.window_handle());
  EXPECT_EQ(GetFocus(), child);
  ExpectChildFillsClientArea(window.window_handle(), child);

  SetWindowPos(window.window_handle(), nullptr, 0, 0, 800, 600,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectChildFillsClientArea(window.window_handle(), child);

  MoveWindow(window.window_handle(), 50, 60, 1000, 700, TRUE);
  ExpectChildFillsClientArea(window.window_handle(), child);

  // Shown, still filled and focused.
  EXPECT_FALSE(window.ShowNormal());
  EXPECT_TRUE(window.ShowNormal());
  EXPECT_TRUE(IsWindowVisible(child));
  ExpectChildFillsClientArea(window.window_handle(), child);
  EXPECT_EQ(GetFocus(), child);
}

TEST(WindowEffects, ClassIsRegisteredWhileAWindowObjectLives) {
  EXPECT_FALSE(ClassRegistered());
  auto first = std::make_unique<TestWindow>();
  auto second = std::make_unique<TestWindow>();
  ASSERT_TRUE(first->Create());
  ASSERT_TRUE(second->Create());
  EXPECT_TRUE(ClassRegistered());

  // A user's close destroys the window, not the object: the class stays.
  SendMessageW(first->window_handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(first->window_handle(), nullptr);
  EXPECT_TRUE(ClassRegistered());

  first.reset();
  EXPECT_TRUE(ClassRegistered());
  second.reset();
  EXPECT_FALSE(ClassRegistered());
}

}  // namespace
