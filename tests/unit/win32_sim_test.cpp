// The Win32 stand-in's own promises to tests: failures on request, a reset
// to a fresh process, a message log that reads like a recording window
// procedure's, a queue that never waits forever, streams that are never
// really reopened, and memory that is accounted for. (What it claims about
// Windows itself is checked against Wine by the effects tests.)

#include <dwmapi.h>
#include <gtest/gtest.h>
#include <io.h>
#include <message_recorder.h>
#include <shellapi.h>
#include <sim/sim.h>
#include <sim_checks.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>

namespace {

using sim_test::ExpectedCall;
using sim_test::ExpectedMessage;
using sim_test::kDefWindowProc;
using sim_test::kSent;
using sim_test::kWParam;

// Makes a 640 x 480 overlapped STATIC window with no parent, owner or instance; after a reset the
// first one made is named hwnd1.
HWND MakeTopLevel() {
  return CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 10, 10, 640,
                         480, nullptr, nullptr, nullptr, nullptr);
}

TEST(Win32SimTest, FailuresCountDownOrLastUntilCleared) {
  HWND window = MakeTopLevel();
  ASSERT_TRUE(IsWindow(window));

  // A count fails exactly that many following calls: two refusals here, then the third call
  // succeeds again.
  sim::SetFailure("IsWindow", 2);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindow(window));

  // Without a count every call fails until a count of 0 clears the failure.
  sim::SetFailure("IsWindow");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(IsWindow(window));
  sim::SetFailure("IsWindow", 0);
  EXPECT_TRUE(IsWindow(window));

  // Only the third call from now fails.
  sim::SetFailure("IsWindow", 1, 2);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindow(window));

  // Failing calls are recorded like the others.
  const ExpectedCall kRecorded[] = {{"IsWindow", "hwnd1"}};
  // The log is cleared just before the failing call, so the one recorded entry is that call, named
  // by its handle like any successful call.
  sim::ClearCalls();
  sim::SetFailure("IsWindow", 1);
  IsWindow(window);
  EXPECT_CALLS(kRecorded);
}

TEST(Win32SimTest, ResetStartsAFreshProcess) {
  HWND window = MakeTopLevel();
  sim::SetFailure("IsWindow");
  sim::SetMonitorDpi(sim::PrimaryMonitor(), 144);
  sim::SetRegistryDword(HKEY_CURRENT_USER, L"Key", L"Value", 1);
  sim::SetDebuggerPresent(true);
  PostQuitMessage(3);

  // One reset drops the failure, the DPI override, the registry value, the debugger flag, the
  // posted quit, the call and message logs, and the live window.
  sim::Reset();

  EXPECT_TRUE(sim::Calls().empty());
  EXPECT_TRUE(sim::Messages().empty());
  EXPECT_TRUE(sim::LiveWindows().empty());
  EXPECT_FALSE(sim::QuitPosted());
  EXPECT_EQ(sim::MonitorDpi(sim::PrimaryMonitor()), 96u);
  EXPECT_FALSE(IsDebuggerPresent());
  DWORD value = 0;
  DWORD size = sizeof(value);
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Key", L"Value", RRF_RT_REG_DWORD,
                         nullptr, &value, &size),
            ERROR_FILE_NOT_FOUND);
  // Handles are named afresh: the next window is hwnd1 again.
  HWND again = MakeTopLevel();
  EXPECT_EQ(sim::HandleName(again), "hwnd1");
  // The reset also reuses handle values: the window made afterwards has the same HWND as the one
  // made before the reset.
  EXPECT_EQ(again, window);
}

// The sim's own message log must read like what a recording window
// procedure sees (the latter is checked against Wine).
TEST(Win32SimTest, MessageLogAgreesWithARecordingProcedure) {
  ASSERT_TRUE(sim_test::RegisterRecordingClass(L"RECORDED"));
  // The recorded messages are cleared before creation, so both logs cover the same stretch of
  // calls.
  sim_test::ClearRecordedMessages();
  HWND window =
      CreateWindowExW(0, L"RECORDED", L"", WS_OVERLAPPEDWINDOW, 10, 10, 640,
                      480, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  PostMessageW(window, WM_USER, 1, 2);
  sim_test::DispatchPostedMessages();
  SendMessageW(window, WM_CLOSE, 0, 0);

  std::vector<sim_test::Message> logged;
  for (const sim_test::Message& message : sim_test::LoggedMessages(window)) {
    // Only messages the sim reports as simulated are kept from its log.
    if (sim_test::IsSimulatedMessage(message.message))
      logged.push_back(message);
  }
  std::vector<ExpectedMessage> recorded;
  for (const sim_test::Message& message : sim_test::RecordedMessages(window)) {
    // Each recorded message is turned into an expectation that also checks wParam and lParam, on
    // top of whatever its own flags require.
    recorded.push_back({message.message,
                        message.flags | kWParam | sim_test::kLParam,
                        message.wparam, message.lparam, message.window});
  }
  EXPECT_MESSAGE_SEQUENCE(logged, recorded);
  // Requiring more than 20 messages keeps two almost empty logs from passing by matching each
  // other.
  EXPECT_GT(recorded.size(), 20u);
}

TEST(Win32SimTest, MessageLogMarksWhatTheDefaultProcedureSent) {
  HWND window = MakeTopLevel();
  sim::ClearMessages();

  MoveWindow(window, 20, 30, 640, 480, TRUE);

  // kDefWindowProc marks the messages the default procedure sent during the move, here
  // WM_GETMINMAXINFO and WM_MOVE.
  const ExpectedMessage kMove[] = {
      {WM_WINDOWPOSCHANGING, kSent | kWParam, SWP_NOZORDER | SWP_NOACTIVATE},
      {WM_GETMINMAXINFO, kSent | kDefWindowProc},
      {WM_WINDOWPOSCHANGED, kSent},
      {WM_MOVE, kSent | kDefWindowProc},
  };
  EXPECT_MESSAGES(window, kMove);
}

TEST(Win32SimTest, GetMessageRunsTheIdleHookInsteadOfWaitingForever) {
  MSG message;
  // With an empty queue and no idle hook, GetMessageW throws WouldBlock rather than hanging the
  // test.
  EXPECT_THROW(GetMessageW(&message, nullptr, 0, 0), sim::WouldBlock);

  int idle_runs = 0;
  sim::SetIdleHook([&] {
    ++idle_runs;
    PostQuitMessage(5);
  });
  // The hook runs once on the empty queue and posts the quit, so GetMessageW returns FALSE with
  // the exit code 5 in wParam.
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 5u);
  EXPECT_EQ(idle_runs, 1);
}

TEST(Win32SimTest, StreamCallsOnlyRecordAndFailByStream) {
  const ExpectedCall kConsole[] = {
      {"freopen_s", "out, \"CONOUT$\", \"w\", stdout"},
      {"freopen_s", "out, \"CONOUT$\", \"w\", stderr"},
      {"_fileno", "stdout"},
      {"_dup2", "1, 2"},
  };
  // The ":stderr" suffix narrows the failure to reopening stderr, so the stdout call still
  // succeeds.
  sim::SetFailure("freopen_s:stderr", 1);
  FILE* reopened = nullptr;

  EXPECT_EQ(freopen_s(&reopened, "CONOUT$", "w", stdout), 0);
  EXPECT_EQ(reopened, stdout);
  // A failed reopen sets the out parameter to null.
  EXPECT_NE(freopen_s(&reopened, "CONOUT$", "w", stderr), 0);
  EXPECT_EQ(reopened, nullptr);
  EXPECT_EQ(_dup2(_fileno(stdout), 2), 0);

  EXPECT_CALLS(kConsole);
  // The test process's streams are untouched.
  EXPECT_EQ(fileno(stdout), 1);
  EXPECT_EQ(fileno(stderr), 2);
  EXPECT_EQ(isatty(1), isatty(STDOUT_FILENO));
}

TEST(Win32SimTest, ConsoleKnobs) {
  // AttachConsole fails until the sim is told there is a parent console.
  EXPECT_FALSE(AttachConsole(ATTACH_PARENT_PROCESS));
  sim::SetParentConsole(true);
  EXPECT_TRUE(AttachConsole(ATTACH_PARENT_PROCESS));
  // A process has one console at most.
  EXPECT_FALSE(AllocConsole());

  // Reset drops the attached console, so AllocConsole succeeds once and then fails.
  sim::Reset();
  EXPECT_TRUE(AllocConsole());
  EXPECT_FALSE(AllocConsole());
}

TEST(Win32SimTest, SplitCommandLinesAreCountedUntilFreed) {
  // The last argument lies outside the Basic Multilingual Plane, so in UTF-16 it is a surrogate
  // pair that the split must keep whole.
  sim::SetCommandLine(u"Quenlo.exe \u00e9 \U0001F600");
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  ASSERT_NE(arguments, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::wstring(arguments[2]), sim::Utf16(u"\U0001F600"));
  // The argument array counts as one live local allocation until LocalFree releases it.
  EXPECT_EQ(sim::LiveLocalAllocations(), 1);

  EXPECT_EQ(LocalFree(arguments), nullptr);
  EXPECT_EQ(sim::LiveLocalAllocations(), 0);
  // Freeing it again is refused.
  EXPECT_EQ(LocalFree(arguments), arguments);

  // A failed split returns null and leaves no allocation behind.
  sim::SetFailure("CommandLineToArgvW", 1);
  EXPECT_EQ(CommandLineToArgvW(GetCommandLineW(), &count), nullptr);
  EXPECT_EQ(sim::LiveLocalAllocations(), 0);
}

TEST(Win32SimTest, DwmAttributesAreKeptPerLiveWindow) {
  HWND window = MakeTopLevel();
  BOOL dark = TRUE;
  EXPECT_EQ(DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark,
                                  sizeof(dark)),
            S_OK);
  EXPECT_EQ(sim::DwmAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE),
            std::optional<DWORD>(1));
  // An attribute that was never set reads as no value, not as zero.
  EXPECT_EQ(sim::DwmAttribute(window, 2), std::nullopt);

  // Once the window is destroyed, setting an attribute on it returns E_HANDLE.
  DestroyWindow(window);
  EXPECT_EQ(DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark,
                                  sizeof(dark)),
            E_HANDLE);
}

TEST(Win32SimTest, UnsimulatedSlotsAreRefusedRatherThanFaked) {
  HWND window = MakeTopLevel();
  // GWL_STYLE is not simulated, so the call returns 0 and sets ERROR_CALL_NOT_IMPLEMENTED;
  // GWLP_USERDATA is stored and read back.
  EXPECT_EQ(SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 42), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 42);
}

}  // namespace
