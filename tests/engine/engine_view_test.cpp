// The view controller's view and the frames it produces: the next-frame
// callback runs once, on the main thread, after a frame, shown or not.

#include <flutter_windows.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace {

using engine_test::EventLines;
using engine_test::PumpMessages;
using engine_test::TempFolder;
using engine_test::TraceFile;

// Counts the callback's runs and notes the thread of the last one.
struct CallbackRecord {
  int runs = 0;
  DWORD thread = 0;
};

void RecordRun(void* user_data) {
  auto* record = static_cast<CallbackRecord*>(user_data);
  record->runs++;
  record->thread = GetCurrentThreadId();
}

// An engine with a view controller on a complete bundle.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_test::MakeBundle(folder_.path());
    engine_ = engine_test::CreateEngine(folder_.path());
    ASSERT_NE(engine_, nullptr);
    controller_ = FlutterDesktopViewControllerCreate(320, 240, engine_);
    ASSERT_NE(controller_, nullptr);
  }
  void TearDown() override {
    if (controller_) FlutterDesktopViewControllerDestroy(controller_);
    PumpMessages();
  }

  HWND ViewWindow() {
    return FlutterDesktopViewGetHWND(
        FlutterDesktopViewControllerGetView(controller_));
  }

  TraceFile trace_;
  TempFolder folder_;
  FlutterDesktopEngineRef engine_ = nullptr;
  FlutterDesktopViewControllerRef controller_ = nullptr;
};

TEST_F(ViewTest, ViewIsAChildWindowOfItsOwnClass) {
  HWND view = ViewWindow();
  ASSERT_NE(view, nullptr);
  wchar_t class_name[64] = {};
  GetClassNameW(view, class_name, 64);
  EXPECT_STREQ(class_name, L"QuenloFlutterView");
  EXPECT_TRUE(GetWindowLongPtrW(view, GWL_STYLE) & WS_CHILD);
  RECT client;
  GetClientRect(view, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
}

TEST_F(ViewTest, CallbackRunsOnceAfterAForcedRedrawOfAHiddenView) {
  ASSERT_FALSE(IsWindowVisible(ViewWindow()));
  PumpMessages();  // the frame that follows the view's creation
  CallbackRecord record;
  FlutterDesktopEngineSetNextFrameCallback(engine_, &RecordRun, &record);

  PumpMessages();
  EXPECT_EQ(record.runs, 0) << "no frame was asked for";

  FlutterDesktopViewControllerForceRedraw(controller_);
  EXPECT_EQ(record.runs, 0) << "the frame comes from the message loop";
  PumpMessages();
  EXPECT_EQ(record.runs, 1);
  EXPECT_EQ(record.thread, GetCurrentThreadId());

  FlutterDesktopViewControllerForceRedraw(controller_);
  PumpMessages();
  EXPECT_EQ(record.runs, 1) << "one-shot";
}

TEST_F(ViewTest, FirstFrameFollowsTheViewsCreation) {
  CallbackRecord record;
  FlutterDesktopEngineSetNextFrameCallback(engine_, &RecordRun, &record);

  PumpMessages();

  EXPECT_EQ(record.runs, 1);
  std::vector<std::string> lines = trace_.Lines();
  std::vector<std::string> frames = EventLines(lines, "frame");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(engine_test::NumberField(frames[0], "number"), 1);
  EXPECT_EQ(EventLines(lines, "next_frame_callback_run").size(), 1u);
}

TEST_F(ViewTest, LaterCallbackReplacesAnEarlierOne) {
  CallbackRecord first;
  CallbackRecord second;
  FlutterDesktopEngineSetNextFrameCallback(engine_, &RecordRun, &first);
  FlutterDesktopEngineSetNextFrameCallback(engine_, &RecordRun, &second);

  FlutterDesktopViewControllerForceRedraw(controller_);
  PumpMessages();

  EXPECT_EQ(first.runs, 0);
  EXPECT_EQ(second.runs, 1);
}

TEST_F(ViewTest, DestroyDropsAnUnrunCallback) {
  CallbackRecord record;
  FlutterDesktopEngineSetNextFrameCallback(engine_, &RecordRun, &record);
  FlutterDesktopViewControllerForceRedraw(controller_);
  HWND view = ViewWindow();

  FlutterDesktopViewControllerDestroy(controller_);
  controller_ = nullptr;
  PumpMessages();

  EXPECT_EQ(record.runs, 0);
  EXPECT_FALSE(IsWindow(view));
  std::vector<std::string> lines = trace_.Lines();
  EXPECT_EQ(EventLines(lines, "next_frame_callback_dropped").size(), 1u);
  EXPECT_EQ(EventLines(lines, "engine_destroy").size(), 1u);
}

TEST_F(ViewTest, ViewHostedInAWindowFollowsItAndSurvivesItsParentsEnd) {
  HWND parent =
      CreateWindowExW(0, L"STATIC", L"Quenlo", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                      300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HWND view = ViewWindow();
  SetParent(view, parent);
  EXPECT_EQ(GetParent(view), parent);

  // Destroying the parent takes the child with it; the view controller
  // must cope with its window being gone.
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(view));
  EXPECT_EQ(ViewWindow(), nullptr);
  FlutterDesktopViewControllerForceRedraw(controller_);
  PumpMessages();
}

// The WM_GETTEXT messages that each subclassed window has been sent.
std::map<HWND, int> text_requests;
WNDPROC static_procedure = nullptr;

LRESULT CALLBACK CountTextRequests(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) {
  if (message == WM_GETTEXT) text_requests[window]++;
  return CallWindowProcW(static_procedure, window, message, wparam, lparam);
}

// A shown top-level window titled `title` that counts its WM_GETTEXTs.
HWND CreateCountingWindow(const wchar_t* title) {
  HWND window =
      CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                      0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  static_procedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountTextRequests)));
  return window;
}

void Repaint(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

// Hosts the view in `parent` and paints it three times: the first paint asks
// `parent` for its title once, the others not again. Wine itself may ask
// during SetParent, so only the paints' requests count.
void ExpectOneTitleRequestOverRepaints(HWND view, HWND parent) {
  SetParent(view, parent);
  int before = text_requests[parent];
  Repaint(view);
  EXPECT_EQ(text_requests[parent] - before, 1) << "the first paint";
  Repaint(view);
  Repaint(view);
  EXPECT_EQ(text_requests[parent] - before, 1) << "later paints";
}

TEST_F(ViewTest, RepaintsReadTheTitleOncePerTopLevelWindow) {
  text_requests.clear();
  HWND first = CreateCountingWindow(L"First");
  HWND second = CreateCountingWindow(L"Second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  HWND view = ViewWindow();

  {
    SCOPED_TRACE("first window");
    ExpectOneTitleRequestOverRepaints(view, first);
  }
  {
    SCOPED_TRACE("moved to a second window");
    ExpectOneTitleRequestOverRepaints(view, second);
  }

  SetParent(view, HWND_MESSAGE);
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(ViewControllerTest, FailureWithoutAnEngineIsNull) {
  EXPECT_EQ(FlutterDesktopViewControllerCreate(10, 10, nullptr), nullptr);
}

TEST(EngineTest, EngineOfAViewControllerIsNotDestroyedOnItsOwn) {
  TempFolder folder;
  engine_test::MakeBundle(folder.path());
  FlutterDesktopEngineRef engine = engine_test::CreateEngine(folder.path());
  ASSERT_NE(engine, nullptr);
  FlutterDesktopViewControllerRef controller =
      FlutterDesktopViewControllerCreate(10, 10, engine);
  ASSERT_NE(controller, nullptr);

  std::string stderr_text = engine_test::CaptureStderr(
      [&] { EXPECT_FALSE(FlutterDesktopEngineDestroy(engine)); });

  EXPECT_NE(stderr_text.find("belongs to a view controller"),
            std::string::npos);

  // Nor by a second view controller, which is refused without taking it.
  stderr_text = engine_test::CaptureStderr([&] {
    EXPECT_EQ(FlutterDesktopViewControllerCreate(10, 10, engine), nullptr);
  });
  EXPECT_NE(stderr_text.find("already has a view controller"),
            std::string::npos);
  EXPECT_NE(FlutterDesktopEngineGetMessenger(engine), nullptr);
  CallbackRecord record;
  FlutterDesktopEngineSetNextFrameCallback(engine, &RecordRun, &record);
  FlutterDesktopViewControllerForceRedraw(controller);
  PumpMessages();
  EXPECT_EQ(record.runs, 1) << "the first controller's view still draws";
  FlutterDesktopViewControllerDestroy(controller);
}

TEST(DisplayTest, DpiOfTheMonitorIsTheSystemsDpi) {
  // NOTE: Wine has one DPI for every monitor (LogPixels); a DPI-aware
  // process sees it unscaled.
  SetProcessDPIAware();
  HDC screen = GetDC(nullptr);
  UINT system_dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  HMONITOR monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONEAREST);

  EXPECT_EQ(FlutterDesktopGetDpiForMonitor(monitor), system_dpi);
  EXPECT_EQ(FlutterDesktopGetDpiForMonitor(nullptr), system_dpi)
      << "falls back to the device caps";
}

}  // namespace
