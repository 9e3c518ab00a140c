// The process entry over the sim and the embedding fake: the console
// decision, COM, the bundle and its arguments, window creation, the message
// loop and the exit code, in their order.

#include <bounded_idle_hook.h>
#include <flutter_windows_fake.h>
#include <gtest/gtest.h>
#include <sim/sim.h>
#include <sim_checks.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "win32_window.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE prev, wchar_t* command_line,
                      int show_command);

namespace {

using sim_test::ExpectedCall;
using sim_test::ExpectedMessage;
using sim_test::kAnyArguments;
using sim_test::kLParam;
using sim_test::kOptional;
using sim_test::kWParam;

// The process's one top-level window: the oldest live window.
HWND TopLevelWindow() {
  std::vector<HWND> windows = sim::LiveWindows();
  return windows.empty() ? nullptr : windows.front();
}

// What the user and the engine do while the loop waits: the first frame
// arrives, then `then` runs (by default the user closes the window). A loop
// that never ends fails the test after sim_test::kMaxIdleRounds of these.
void WhenIdle(std::function<void()> then = [] {
  PostMessageW(TopLevelWindow(), WM_CLOSE, 0, 0);
}) {
  sim_test::SetBoundedIdleHook([then] {
    if (fake::HasNextFrameCallback()) fake::RunNextFrame();
    then();
  });
}

int RunEntry(int show_command = SW_SHOWNORMAL) {
  wchar_t command_line[] = L"";
  return wWinMain(nullptr, nullptr, command_line, show_command);
}

class EntryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every run ends with no window object and the class unregistered.
    EXPECT_EQ(live_window_count, 0);
    EXPECT_FALSE(WindowClassKeeper::Get().registered());
    EXPECT_FALSE(sim::IsClassRegistered(L"FLUTTER_RUNNER_WIN32_WINDOW"));
  }
};

struct ConsoleDecision {
  const char* name;
  bool parent_console;
  bool debugger;
  std::vector<ExpectedCall> calls;
};

const ExpectedCall kAttach = {"AttachConsole", "0xffffffff"};
const ExpectedCall kAskDebugger = {"IsDebuggerPresent", ""};
const ExpectedCall kComInit = {"CoInitializeEx", "null, 0x2"};

// The debugger is asked only when attaching failed; the console opens
// before COM.
const ConsoleDecision kConsoleDecisions[] = {
    {"attached", true, false, {kAttach, kComInit}},
    {"attached_under_debugger", true, true, {kAttach, kComInit}},
    {"no_parent_console", false, false, {kAttach, kAskDebugger, kComInit}},
    {"no_parent_console_under_debugger",
     false,
     true,
     {kAttach, kAskDebugger, {"AllocConsole", ""}, kComInit}},
};

class ConsoleDecisionTest
    : public EntryTest,
      public ::testing::WithParamInterface<ConsoleDecision> {};

TEST_P(ConsoleDecisionTest, OpensAConsoleOnlyUnderADebuggerWithoutOne) {
  sim::SetParentConsole(GetParam().parent_console);
  sim::SetDebuggerPresent(GetParam().debugger);
  WhenIdle();
  EXPECT_EQ(RunEntry(), 0);
  EXPECT_CALLS_OF(({"AttachConsole", "IsDebuggerPresent", "AllocConsole",
                    "CoInitializeEx"}),
                  GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleDecisionTest,
                         ::testing::ValuesIn(kConsoleDecisions),
                         [](const auto& info) { return info.param.name; });

const std::set<std::string> kLifeCalls = {
    "CoInitializeEx",
    "CreateWindowExW",
    "FlutterDesktopEngineCreate",
    "FlutterDesktopViewControllerCreate",
    "ShowWindow",
    "PostQuitMessage",
    "GetMessageW",
    "CoUninitialize",
    "FlutterDesktopViewControllerDestroy",
    "DestroyWindow",
    "UnregisterClassW",
};

// Its last argument, the window object, has no stable name.
const ExpectedCall kCreateWindow = {"CreateWindowExW", "", kAnyArguments};
const ExpectedCall kUnregister = {"UnregisterClassW",
                                  "\"FLUTTER_RUNNER_WIN32_WINDOW\", null"};
const ExpectedCall kGetMessage = {"GetMessageW", "out, null, 0, 0"};
const ExpectedCall kAnyGetMessage = {"GetMessageW", "out, null, 0, 0",
                                     kOptional};

// The close destroys the window and releases the view controller while
// the loop runs; the class goes with the window object, after COM.
const std::vector<ExpectedCall> kNormalRun = {
    kComInit,
    kCreateWindow,
    {"FlutterDesktopEngineCreate", "", kAnyArguments},
    {"FlutterDesktopViewControllerCreate", "1272, 693, engine1"},
    {"CreateWindowExW", "", kAnyArguments},  // the view
    kGetMessage,
    {"ShowWindow", "hwnd1, 1"},
    kAnyGetMessage,
    // WM_CLOSE: the default procedure destroys the window.
    {"FlutterDesktopViewControllerDestroy", "controller1"},
    {"DestroyWindow", "hwnd2"},  // the view, ended with its controller
    {"PostQuitMessage", "0"},
    kGetMessage,
    {"CoUninitialize", ""},
    kUnregister,
};

TEST_F(EntryTest, NormalCloseEndsTheLoopThenClosesComThenUnregisters) {
  WhenIdle();
  EXPECT_EQ(RunEntry(), 0);
  EXPECT_CALLS_OF((kLifeCalls), kNormalRun);
}

TEST_F(EntryTest, FailedGetMessageDoesNotEndTheLoop) {
  // -1 is no quit message: the loop goes on, and ends on the user's close.
  sim::SetFailure("GetMessageW", 2);
  WhenIdle();
  EXPECT_EQ(RunEntry(), 0);
  std::vector<ExpectedCall> expected = kNormalRun;
  auto loop_start = std::find_if(
      expected.begin(), expected.end(),
      [](const ExpectedCall& call) { return call.function == "GetMessageW"; });
  expected.insert(loop_start, 2, kGetMessage);  // the two that answer -1
  EXPECT_CALLS_OF((kLifeCalls), expected);
}

TEST_F(EntryTest, QuitWhileOpenClosesComBeforeReleasingTheWindow) {
  WhenIdle([] { PostQuitMessage(0); });
  EXPECT_EQ(RunEntry(), 0);
  // The window object still holds its view controller and window after
  // the loop: both go after CoUninitialize, view controller first.
  const ExpectedCall kQuitWhileOpen[] = {
      kComInit,
      kCreateWindow,
      {"FlutterDesktopEngineCreate", "", kAnyArguments},
      {"FlutterDesktopViewControllerCreate", "1272, 693, engine1"},
      {"CreateWindowExW", "", kAnyArguments},  // the view
      // While this GetMessageW waits, the first frame shows the window and
      // something posts the quit message, which it then returns.
      {"GetMessageW", "out, null, 0, 0"},
      {"ShowWindow", "hwnd1, 1"},
      {"PostQuitMessage", "0"},
      {"CoUninitialize", ""},
      {"FlutterDesktopViewControllerDestroy", "controller1"},
      {"DestroyWindow", "hwnd2"},
      {"DestroyWindow", "hwnd1"},
      // WM_DESTROY, the count at 0: an unregistration attempt while the
      // window still exists, then the quit message (the window still quits
      // on close); the second attempt after DestroyWindow returns.
      kUnregister,
      {"PostQuitMessage", "0"},
      kUnregister,
  };
  EXPECT_CALLS_OF((kLifeCalls), kQuitWhileOpen);
}

TEST_F(EntryTest, CreatesTheHiddenWindowAtItsPlace) {
  WhenIdle();
  EXPECT_EQ(RunEntry(), 0);
  std::vector<sim_test::Call> creations =
      sim_test::LoggedCallsOf({"CreateWindowExW"});
  ASSERT_FALSE(creations.empty());
  // Overlapped, without WS_VISIBLE, at (10, 10) 1280 x 720 at 96 DPI.
  EXPECT_EQ(creations.front().arguments.rfind(
                "0x0, \"FLUTTER_RUNNER_WIN32_WINDOW\", \"Quenlo\", 0xcf0000, "
                "10, 10, 1280, 720, null, null, exe_module, ",
                0),
            0u)
      << creations.front().arguments;
}

TEST_F(EntryTest, OpenWindowHasItsTitleAndTheApplicationIcon) {
  std::wstring title;
  std::string class_icon;
  WhenIdle([&] {
    HWND window = TopLevelWindow();
    wchar_t text[32] = L"";
    GetWindowTextW(window, text, 32);
    title = text;
    class_icon = sim::HandleName(
        reinterpret_cast<const void*>(GetClassLongPtrW(window, GCLP_HICON)));
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(RunEntry(), 0);
  EXPECT_EQ(title, L"Quenlo");
  EXPECT_EQ(class_icon, "icon101");  // the executable's icon group 101
}

TEST_F(EntryTest, TypedKeyReachesTheWindowAsItsCharacter) {
  constexpr LPARAM kKeyA = 0x001E0001;  // repeat 1, scan code 0x1E
  HWND window = nullptr;
  int idle_rounds = 0;
  // The user presses A in the open window, then closes it.
  WhenIdle([&] {
    window = TopLevelWindow();
    if (idle_rounds++ == 0) {
      PostMessageW(window, WM_KEYDOWN, 'A', kKeyA);
    } else {
      PostMessageW(window, WM_CLOSE, 0, 0);
    }
  });
  EXPECT_EQ(RunEntry(), 0);

  const unsigned kPostedWith = sim_test::kPosted | kWParam | kLParam;
  const ExpectedMessage kTyped[] = {
      {WM_KEYDOWN, kPostedWith, 'A', kKeyA, window},
      {WM_CHAR, kPostedWith, 'a', kKeyA, window},
  };
  std::vector<sim_test::Message> keyboard;
  for (const sim_test::Message& message : sim_test::LoggedMessages(window)) {
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
      keyboard.push_back(message);
    }
  }
  EXPECT_MESSAGE_SEQUENCE(keyboard, kTyped);
}

TEST_F(EntryTest, QuitCodeIsNotTheExitCode) {
  WhenIdle([] { PostQuitMessage(7); });
  EXPECT_EQ(RunEntry(), 0);
}

// Failed starts (exit code 1, no loop, nothing left behind) are a table of
// their own, with every other start-up failure, in
// tests/fault/startup_failure_test.cpp.

TEST_F(EntryTest, ComFailureChangesNothing) {
  sim::SetCoInitializeResult(RPC_E_CHANGED_MODE);
  WhenIdle();
  EXPECT_EQ(RunEntry(), 0);
  EXPECT_EQ(sim_test::LoggedCallsOf({"CoUninitialize"}).size(), 1u);
}

TEST_F(EntryTest, HandsTheArgumentsAndTheDataFolderToTheEngine) {
  sim::SetCommandLine(u"Quenlo.exe --route \"/home page\" caf\u00E9");
  WhenIdle();
  EXPECT_EQ(RunEntry(), 0);
  ASSERT_EQ(fake::EngineCreations().size(), 1u);
  const fake::EngineProperties& engine = fake::EngineCreations().front();
  EXPECT_EQ(engine.assets_path, L"data\\flutter_assets");
  EXPECT_EQ(engine.icu_data_path, L"data\\icudtl.dat");
  EXPECT_EQ(engine.aot_library_path, L"data\\app.so");
  EXPECT_EQ(engine.dart_entrypoint_argv,
            (std::vector<std::string>{"--route", "/home page", "caf\xC3\xA9"}));
}

TEST_F(EntryTest, NoArgumentsGiveAnEmptyList) {
  sim::SetCommandLine(u"Quenlo.exe");
  WhenIdle();
  EXPECT_EQ(RunEntry(), 0);
  ASSERT_EQ(fake::EngineCreations().size(), 1u);
  EXPECT_EQ(fake::EngineCreations().front().dart_entrypoint_argc, 0);
  EXPECT_TRUE(fake::EngineCreations().front().dart_entrypoint_argv_is_null);
}

TEST_F(EntryTest, ShowCommandIsIgnored) {
  WhenIdle();
  EXPECT_EQ(RunEntry(SW_SHOWMINIMIZED), 0);
  // The first frame shows the window normally.
  const ExpectedCall kShow[] = {{"ShowWindow", "hwnd1, 1"}};
  EXPECT_CALLS_OF(({"ShowWindow"}), kShow);
}

}  // namespace
