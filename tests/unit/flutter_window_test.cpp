// FlutterWindow over the sim and the recording embedding fake: the view
// controller sees every message first, creation starts the Flutter side in
// a fixed order, a failed start leaves the window hidden and plugin-free,
// and the first frame shows the window once.

#include "flutter_window.h"

#include <gtest/gtest.h>
#include <sim/sim.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "expected_plugins.h"
#include "flutter_windows_fake.h"
#include "sim_checks.h"

namespace {

// A FlutterWindow whose hooks a test can run itself.
class TestWindow : public FlutterWindow {
 public:
  using FlutterWindow::FlutterWindow;
  using FlutterWindow::OnCreate;
  using FlutterWindow::OnTeardown;
};

// Index of the first call of `function` from `from` on whose arguments
// start with `arguments`, or -1.
int IndexOf(const std::string& function, const std::string& arguments = "",
            size_t from = 0) {
  const std::vector<sim::CallRecord>& calls = sim::Calls();
  for (size_t i = from; i < calls.size(); i++) {
    if (calls[i].function == function &&
        calls[i].arguments.rfind(arguments, 0) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int CountOf(const std::string& function) {
  const std::vector<sim::CallRecord>& calls = sim::Calls();
  return static_cast<int>(std::count_if(
      calls.begin(), calls.end(),
      [&](const sim::CallRecord& c) { return c.function == function; }));
}

// The default window procedure was asked about `message` for `window`.
bool ReachedDefWindowProc(HWND window, UINT message) {
  std::string start =
      sim::HandleName(window) + ", " + sim::MessageName(message);
  return IndexOf("DefWindowProcW", start) >= 0;
}

class FlutterWindowTest : public ::testing::Test {
 protected:
  static bool Create(FlutterWindow& window) {
    return window.CreateNativeWindow(L"Quenlo", Win32Window::Point(10, 10),
                                     Win32Window::Size(1280, 720));
  }

  EngineBundle bundle_{L"data"};
};

TEST_F(FlutterWindowTest, OnCreateStartsTheFlutterSideInOrder) {
  FlutterWindow window(bundle_);
  ASSERT_TRUE(Create(window));

  HWND top_level = window.window_handle();
  HWND view = fake::ViewWindow();
  RECT client;
  GetClientRect(top_level, &client);
  const std::string width = std::to_string(client.right);
  const std::string height = std::to_string(client.bottom);
  const std::string top_name = sim::HandleName(top_level);
  const std::string view_name = sim::HandleName(view);

  std::vector<sim_test::ExpectedCall> expected = {
      {"FlutterDesktopEngineCreate",
       "\"data\\flutter_assets\", \"data\\icudtl.dat\", \"data\\app.so\", "
       "\"\", 0, null, 0, 0"},
      {"FlutterDesktopViewControllerCreate",
       width + ", " + height + ", engine1"},
      {"FlutterDesktopViewControllerGetView", "controller1"},
  };
  for (const char* name : kPluginNames) {
    expected.push_back({"FlutterDesktopEngineGetPluginRegistrar",
                        std::string("engine1, \"") + name + "\""});
    expected.push_back({"FlutterDesktopPluginRegistrarGetMessenger",
                        std::string("registrar:") + name});
    expected.push_back({"FlutterDesktopMessengerSetCallback",
                        std::string("messenger1, \"") + name + "\", callback"});
  }
  const sim_test::ExpectedCall kHosting[] = {
      {"FlutterDesktopViewGetHWND", "view1"},
      {"SetParent", view_name + ", " + top_name},
      {"MoveWindow", view_name + ", 0, 0, " + width + ", " + height + ", 1"},
      {"SetFocus", view_name},
      // The focus activates the hidden top-level window, whose WM_ACTIVATE
      // focuses the child again.
      {"SetFocus", view_name},
      {"FlutterDesktopEngineSetNextFrameCallback", "engine1, callback"},
      {"FlutterDesktopViewControllerForceRedraw", "controller1"},
  };
  expected.insert(expected.end(), std::begin(kHosting), std::end(kHosting));

  std::set<std::string> functions = {"SetParent", "MoveWindow", "SetFocus"};
  for (const sim_test::ExpectedCall& call : expected) {
    functions.insert(call.function);
  }
  sim_test::CheckCalls(expected, sim_test::LoggedCallsOf(functions),
                       "the start", __FILE__, __LINE__);
  EXPECT_EQ(window.child_window_handle(), view);
  EXPECT_EQ(GetParent(view), top_level);
  EXPECT_FALSE(IsWindowVisible(top_level)) << "shown by the first frame";
}

TEST_F(FlutterWindowTest,
       CreationMessagesReachTheBaseUntilTheControllerIsInstalled) {
  FlutterWindow window(bundle_);
  ASSERT_TRUE(Create(window));

  const std::string top_name = sim::HandleName(window.window_handle());
  int controller_created = IndexOf("FlutterDesktopViewControllerCreate");
  int first_offer =
      IndexOf("FlutterDesktopViewControllerHandleTopLevelWindowProc");
  int create_answered = IndexOf(
      "DefWindowProcW", top_name + ", " + sim::MessageName(WM_CREATE) + ", ");
  int callback_given = IndexOf("FlutterDesktopEngineSetNextFrameCallback");
  ASSERT_GE(controller_created, 0);
  ASSERT_GE(create_answered, 0);
  EXPECT_LT(create_answered, controller_created);
  // Hosting the view activates the window; those messages, sent from
  // within the create hook, already reach the new view controller.
  ASSERT_GE(first_offer, 0) << "no message reached the new view controller";
  EXPECT_GT(first_offer, controller_created)
      << "a message reached a view controller before there was one";
  EXPECT_LT(first_offer, callback_given);
  EXPECT_EQ(sim::Calls()[first_offer].arguments.rfind(
                "controller1, " + top_name + ", ", 0),
            0u);
}

TEST_F(FlutterWindowTest, MessageTheViewControllerHandlesEndsThere) {
  FlutterWindow window(bundle_);
  ASSERT_TRUE(Create(window));
  fake::HandleTopLevelMessage(WM_FONTCHANGE, 7);
  sim::ClearCalls();

  LRESULT result =
      SendMessageW(window.window_handle(), WM_FONTCHANGE, 0x1234, 0x56789);

  EXPECT_EQ(result, 7);
  // Both parameters reach the view controller as they were sent.
  const sim_test::ExpectedCall kOffered[] = {
      {"FlutterDesktopViewControllerHandleTopLevelWindowProc",
       "controller1, " + sim::HandleName(window.window_handle()) +
           ", WM_FONTCHANGE, 0x1234, 0x56789"},
  };
  EXPECT_CALLS_OF(({"FlutterDesktopViewControllerHandleTopLevelWindowProc"}),
                  kOffered);
  EXPECT_EQ(fake::FontReloads(), 0);
  EXPECT_FALSE(ReachedDefWindowProc(window.window_handle(), WM_FONTCHANGE));
}

TEST_F(FlutterWindowTest, UnhandledFontChangeReloadsOnceThenReachesTheBase) {
  FlutterWindow window(bundle_);
  ASSERT_TRUE(Create(window));
  HWND top_level = window.window_handle();
  sim::ClearCalls();

  SendMessageW(top_level, WM_FONTCHANGE, 0x1234, -2);

  // Both parameters reach the view controller and then the base unchanged.
  const std::string message = sim::HandleName(top_level) + ", " +
                              sim::MessageName(WM_FONTCHANGE) +
                              ", 0x1234, 0xfffffffffffffffe";
  int offered = IndexOf("FlutterDesktopViewControllerHandleTopLevelWindowProc",
                        "controller1, " + message);
  int reloaded = IndexOf("FlutterDesktopEngineReloadSystemFonts", "engine1");
  int answered = IndexOf("DefWindowProcW", message);
  EXPECT_EQ(fake::FontReloads(), 1);
  ASSERT_GE(offered, 0);
  EXPECT_LT(offered, reloaded);
  EXPECT_LT(reloaded, answered);
}

TEST_F(FlutterWindowTest, FontChangeAfterTeardownReloadsNothing) {
  TestWindow window(bundle_);
  ASSERT_TRUE(Create(window));
  window.OnTeardown();
  sim::ClearCalls();

  SendMessageW(window.window_handle(), WM_FONTCHANGE, 0, 0);

  EXPECT_EQ(fake::FontReloads(), 0);
  EXPECT_EQ(CountOf("FlutterDesktopViewControllerHandleTopLevelWindowProc"), 0);
  EXPECT_TRUE(ReachedDefWindowProc(window.window_handle(), WM_FONTCHANGE));
}

TEST_F(FlutterWindowTest, EmptyClientAreaGivesAZeroByZeroViewController) {
  FlutterWindow window(bundle_);
  // NOTE: Windows keeps an overlapped window at least as wide as its frame
  // (Wine gives a 0 x 0 request a 104 x 0 client area), so the empty area
  // comes from GetClientRect answering nothing.
  sim::SetFailure("GetClientRect");

  window.CreateNativeWindow(L"Quenlo", Win32Window::Point(10, 10),
                            Win32Window::Size(0, 0));

  int created = IndexOf("FlutterDesktopViewControllerCreate");
  ASSERT_GE(created, 0);
  EXPECT_EQ(sim::Calls()[created].arguments, "0, 0, engine1");
}

// A start that fails, and what the view controller is left with.
struct FailedStartCase {
  const char* name;
  void (*knob)();
  int controllers_destroyed;  // by the window's destructor
  // A font change then: only a view controller with an engine reloads.
  int font_reloads;
};

const FailedStartCase kFailedStarts[] = {
    {"no view", [] { fake::OmitView(); }, 1, 1},
    {"no view controller", [] { fake::FailViewControllerCreate(); }, 0, 0},
    {"no engine", [] { fake::FailEngineCreate(); }, 0, 0},
};

TEST_F(FlutterWindowTest, FailedStartRegistersNothingAndStaysHidden) {
  for (const FailedStartCase& test_case : kFailedStarts) {
    SCOPED_TRACE(test_case.name);
    sim::Reset();
    test_case.knob();
    // The view controller's own failure line is not this test's business.
    std::ostringstream stderr_text;
    std::streambuf* saved_stderr = std::cerr.rdbuf(stderr_text.rdbuf());
    {
      FlutterWindow window(bundle_);
      EXPECT_FALSE(Create(window));

      EXPECT_EQ(CountOf("FlutterDesktopEngineGetPluginRegistrar"), 0);
      EXPECT_TRUE(fake::HandlerChannels().empty());
      EXPECT_EQ(CountOf("SetParent"), 0);
      EXPECT_EQ(CountOf("FlutterDesktopEngineSetNextFrameCallback"), 0);
      EXPECT_EQ(CountOf("FlutterDesktopViewControllerForceRedraw"), 0);
      EXPECT_FALSE(fake::RunNextFrame());
      EXPECT_FALSE(IsWindowVisible(window.window_handle()));
      EXPECT_EQ(fake::ViewControllersDestroyed(), 0) << "kept until the end";

      EXPECT_EQ(SendMessageW(window.window_handle(), WM_FONTCHANGE, 0, 0), 0);
      EXPECT_EQ(fake::FontReloads(), test_case.font_reloads);
      EXPECT_TRUE(ReachedDefWindowProc(window.window_handle(), WM_FONTCHANGE));
    }
    std::cerr.rdbuf(saved_stderr);
    EXPECT_EQ(CountOf("ShowWindow"), 0);
    EXPECT_EQ(fake::ViewControllersDestroyed(),
              test_case.controllers_destroyed);
    EXPECT_EQ(fake::DoubleDestroys(), 0);
    EXPECT_EQ(fake::LiveEngines(), 0);
  }
}

TEST_F(FlutterWindowTest, FirstFrameShowsTheWindowOnce) {
  FlutterWindow window(bundle_);
  ASSERT_TRUE(Create(window));
  ASSERT_FALSE(IsWindowVisible(window.window_handle()));

  EXPECT_TRUE(fake::RunNextFrame());
  EXPECT_TRUE(IsWindowVisible(window.window_handle()));
  EXPECT_FALSE(fake::RunNextFrame()) << "later frames don't call it again";

  const sim_test::ExpectedCall kShown[] = {
      {"ShowWindow", sim::HandleName(window.window_handle()) + ", 1"},
  };
  EXPECT_CALLS_OF(({"ShowWindow"}), kShown);
}

TEST_F(FlutterWindowTest, WindowClosedBeforeTheFirstFrameIsNeverShown) {
  FlutterWindow window(bundle_);
  ASSERT_TRUE(Create(window));

  DestroyWindow(window.window_handle());

  EXPECT_FALSE(fake::RunNextFrame());
  EXPECT_EQ(fake::DroppedNextFrameCallbacks(), 1);
  EXPECT_EQ(CountOf("ShowWindow"), 0);
  EXPECT_EQ(fake::ViewControllersDestroyed(), 1);
}

TEST_F(FlutterWindowTest, SecondCreationReleasesTheFirstViewControllerFirst) {
  FlutterWindow window(bundle_);
  ASSERT_TRUE(Create(window));
  HWND first_window = window.window_handle();

  ASSERT_TRUE(Create(window));

  int first_released =
      IndexOf("FlutterDesktopViewControllerDestroy", "controller1");
  int first_window_destroyed =
      IndexOf("DestroyWindow", sim::HandleName(first_window));
  int second_engine = IndexOf("FlutterDesktopViewControllerCreate");
  // The second view controller's creation is the last one.
  const std::vector<sim::CallRecord>& calls = sim::Calls();
  for (size_t i = 0; i < calls.size(); i++) {
    if (calls[i].function == "FlutterDesktopViewControllerCreate") {
      second_engine = static_cast<int>(i);
    }
  }
  ASSERT_GE(first_released, 0);
  EXPECT_LT(first_released, first_window_destroyed);
  EXPECT_LT(first_window_destroyed, second_engine);
  EXPECT_EQ(calls[second_engine].arguments.substr(
                calls[second_engine].arguments.rfind(", ")),
            ", engine2");
  EXPECT_EQ(fake::ViewControllersDestroyed(), 1);
  EXPECT_EQ(fake::LiveEngines(), 1);
}

TEST_F(FlutterWindowTest, ANewViewControllerIsInstalledBeforeTheOldOneGoes) {
  TestWindow window(bundle_);
  ASSERT_TRUE(Create(window));
  const std::string top_name = sim::HandleName(window.window_handle());
  sim::ClearCalls();

  // The create hook again while the window holds its first view controller
  // (CreateNativeWindow would have torn it down first).
  ASSERT_TRUE(window.OnCreate());

  // The first view's destruction notifies the window; that message finds
  // the second view controller, never the first.
  int second_built = IndexOf("FlutterDesktopViewControllerCreate");
  int first_destroyed =
      IndexOf("FlutterDesktopViewControllerDestroy", "controller1");
  ASSERT_GE(second_built, 0);
  EXPECT_GT(first_destroyed, second_built);
  EXPECT_GE(IndexOf("FlutterDesktopViewControllerHandleTopLevelWindowProc",
                    "controller2, " + top_name + ", WM_PARENTNOTIFY",
                    first_destroyed),
            0)
      << "the first view's destruction didn't reach the second controller";
  EXPECT_LT(IndexOf("FlutterDesktopViewControllerHandleTopLevelWindowProc",
                    "controller1"),
            0);
  EXPECT_EQ(fake::ViewControllersDestroyed(), 1);
  EXPECT_EQ(fake::DoubleDestroys(), 0);
}

TEST_F(FlutterWindowTest, TeardownEmptiesTheFieldBeforeTheControllerGoes) {
  TestWindow window(bundle_);
  ASSERT_TRUE(Create(window));
  HWND top_level = window.window_handle();
  sim::ClearCalls();

  window.OnTeardown();

  // Destroying the focused view notifies the window and gives it the
  // focus; both reach the base, and no view controller sees them.
  ASSERT_EQ(fake::ViewControllersDestroyed(), 1);
  EXPECT_TRUE(ReachedDefWindowProc(top_level, WM_PARENTNOTIFY));
  EXPECT_TRUE(ReachedDefWindowProc(top_level, WM_SETFOCUS));
  EXPECT_EQ(CountOf("FlutterDesktopViewControllerHandleTopLevelWindowProc"), 0);
}

TEST_F(FlutterWindowTest, TeardownTwiceThenDestructionReleasesOnce) {
  {
    TestWindow window(bundle_);
    ASSERT_TRUE(Create(window));

    window.OnTeardown();
    window.OnTeardown();

    EXPECT_EQ(fake::ViewControllersDestroyed(), 1);
  }
  EXPECT_EQ(fake::ViewControllersDestroyed(), 1);
  EXPECT_EQ(fake::DoubleDestroys(), 0);
  EXPECT_EQ(fake::LiveEngines(), 0);
}

TEST_F(FlutterWindowTest, DestructionReleasesTheViewControllerBeforeTheWindow) {
  HWND top_level = nullptr;
  {
    FlutterWindow window(bundle_);
    ASSERT_TRUE(Create(window));
    top_level = window.window_handle();
  }

  int released = IndexOf("FlutterDesktopViewControllerDestroy", "controller1");
  int destroyed = IndexOf("DestroyWindow", sim::HandleName(top_level));
  ASSERT_GE(released, 0);
  EXPECT_LT(released, destroyed);
  EXPECT_EQ(fake::ViewControllersDestroyed(), 1);
  EXPECT_FALSE(IsWindow(top_level));
}

}  // namespace
