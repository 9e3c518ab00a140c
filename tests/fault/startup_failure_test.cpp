// Every platform and embedding failure the start-up can meet, through the
// whole entry point: the exit code (1 when the window, the engine or the
// view can't be made, 0 otherwise), what reached the engine, and that
// nothing is left behind: no window, class, engine, local memory or module
// reference, and no message loop left waiting.

#include <flutter_windows_fake.h>
#include <gtest/gtest.h>
#include <sim/sim.h>
#include <sim_checks.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fault_support.h"
#include "win32_window.h"

namespace {

struct StartupFailure {
  const char* name;
  std::function<void()> arrange;
  int exit_code;
  // What FlutterDesktopEngineCreate was given; none when it wasn't called.
  std::optional<std::vector<std::string>> engine_arguments;
  // The calls told to fail, each of which the start must have made: a
  // failure that is never reached tests nothing.
  std::vector<std::string> failing_calls = {};
};

// Test names and failure reports show the case by its name.
void PrintTo(const StartupFailure& value, std::ostream* out) {
  *out << value.name;
}

const std::vector<std::string> kArguments = {"first", "second"};

// A GUI process without a parent console, under a debugger: the path
// that opens a console.
void UnderDebugger() { sim::SetDebuggerPresent(true); }

const StartupFailure kFailures[] = {
    {"register_class",
     [] { sim::SetFailure("RegisterClassW"); },
     1,
     std::nullopt,
     {"RegisterClassW"}},
    {"create_window",
     [] { sim::SetFailure("CreateWindowExW"); },
     1,
     std::nullopt,
     {"CreateWindowExW"}},
    {"engine", [] { fake::FailEngineCreate(); }, 1, kArguments},
    {"view_controller", [] { fake::FailViewControllerCreate(); }, 1,
     kArguments},
    {"view", [] { fake::OmitView(); }, 1, kArguments},
    {"alloc_console",
     [] {
       UnderDebugger();
       sim::SetFailure("AllocConsole");
     },
     0,
     kArguments,
     {"AllocConsole"}},
    {"freopen_s",
     [] {
       UnderDebugger();
       sim::SetFailure("freopen_s");
     },
     0,
     kArguments,
     {"freopen_s"}},
    // Standard output reopens, so standard error's fallback duplicates its
    // descriptor, and that fails too.
    {"freopen_s_and_its_fallback",
     [] {
       UnderDebugger();
       sim::SetFailure("freopen_s:stderr");
       sim::SetFailure("_dup2");
     },
     0,
     kArguments,
     {"freopen_s", "_dup2"}},
    {"co_initialize",
     [] { sim::SetFailure("CoInitializeEx"); },
     0,
     kArguments,
     {"CoInitializeEx"}},
    {"command_line_to_argv",
     [] { sim::SetFailure("CommandLineToArgvW"); },
     0,
     std::vector<std::string>{},
     {"CommandLineToArgvW"}},
    {"wide_char_to_multi_byte",
     [] { sim::SetFailure("WideCharToMultiByte"); },
     0,
     std::vector<std::string>{"", ""},
     {"WideCharToMultiByte"}},
    {"user32_not_loadable",
     [] { sim::SetUser32Available(false); },
     0,
     kArguments,
     {"LoadLibraryA"}},
    {"theme_unreadable",
     [] { sim::SetFailure("RegGetValueW"); },
     0,
     kArguments,
     {"RegGetValueW"}},
};

class StartupFailureTest : public ::testing::TestWithParam<StartupFailure> {};

TEST_P(StartupFailureTest, ExitsWithItsCodeAndLeavesNothingBehind) {
  const StartupFailure& failure = GetParam();
  sim::SetCommandLine(u"Quenlo.exe first second");
  failure.arrange();

  int exit_code = -1;
  // sim::WouldBlock here would be a loop waiting forever.
  ASSERT_NO_THROW(exit_code = fault::RunEntry());
  EXPECT_EQ(exit_code, failure.exit_code);
  for (const std::string& function : failure.failing_calls) {
    EXPECT_FALSE(sim_test::LoggedCallsOf({function}).empty())
        << function << " was never called";
  }

  if (failure.engine_arguments) {
    ASSERT_EQ(fake::EngineCreations().size(), 1u);
    EXPECT_EQ(fake::EngineCreations().front().dart_entrypoint_argv,
              *failure.engine_arguments);
  } else {
    EXPECT_TRUE(fake::EngineCreations().empty());
  }

  // A failed start never reaches the loop, shows nothing, closes no COM and
  // posts no quit message; a run that started was shown by its first frame
  // and ended by the close.
  const size_t loop_calls = sim_test::LoggedCallsOf({"GetMessageW"}).size();
  if (failure.exit_code == 1) {
    std::vector<sim_test::Call> after_failure = sim_test::LoggedCallsOf(
        {"GetMessageW", "CoUninitialize", "PostQuitMessage", "ShowWindow"});
    EXPECT_TRUE(after_failure.empty())
        << after_failure.front().function << " was called";
  } else {
    EXPECT_GT(loop_calls, 0u);
    EXPECT_EQ(sim_test::LoggedCallsOf({"CoUninitialize"}).size(), 1u);
  }

  EXPECT_TRUE(sim::LiveWindows().empty());
  EXPECT_EQ(live_window_count, 0);
  EXPECT_FALSE(WindowClassKeeper::Get().registered());
  EXPECT_FALSE(sim::IsClassRegistered(L"FLUTTER_RUNNER_WIN32_WINDOW"));
  EXPECT_EQ(fake::LiveEngines(), 0);
  EXPECT_EQ(fake::ViewControllersCreated(), fake::ViewControllersDestroyed());
  EXPECT_EQ(fake::DoubleDestroys(), 0);
  EXPECT_FALSE(fake::HasNextFrameCallback());
  EXPECT_EQ(sim::LiveLocalAllocations(), 0);
  EXPECT_EQ(sim::User32References(), 0);
  EXPECT_TRUE(sim::QueuedMessages().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, StartupFailureTest,
                         ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return info.param.name; });

}  // namespace
