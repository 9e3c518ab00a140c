// The console opened for a GUI process running under a debugger.

#include "debug_console.h"

#include <gtest/gtest.h>
#include <sim/sim.h>
#include <sim_checks.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using sim_test::ExpectedCall;

struct ConsoleCase {
  const char* name;
  std::vector<std::string> failing;  // sim calls told to fail
  std::vector<ExpectedCall> calls;
};

const ExpectedCall kAlloc = {"AllocConsole", ""};
const ExpectedCall kReopenOut = {"freopen_s",
                                 "out, \"CONOUT$\", \"w\", stdout"};
const ExpectedCall kReopenErr = {"freopen_s",
                                 "out, \"CONOUT$\", \"w\", stderr"};
const ExpectedCall kStdoutDescriptor = {"_fileno", "stdout"};
// The C++ streams follow the reopened C streams before the embedding
// resynchronises its own.
const ExpectedCall kSync = {"sync_with_stdio", "true"};
const ExpectedCall kResync = {"FlutterDesktopResyncOutputStreams", ""};

const ConsoleCase kConsoleCases[] = {
    {"both_streams_reopen",
     {},
     {kAlloc, kReopenOut, kReopenErr, kSync, kResync}},
    // Nothing else is touched when there is no console.
    {"no_console", {"AllocConsole"}, {kAlloc}},
    // Standard error falls back to standard output's descriptor.
    {"stderr_falls_back_to_stdout_descriptor",
     {"freopen_s:stderr"},
     {kAlloc,
      kReopenOut,
      kReopenErr,
      kStdoutDescriptor,
      {"_dup2", "1, 2"},
      kSync,
      kResync}},
    // A failed reopen leaves standard output closed, without a descriptor
    // to duplicate: nothing is duplicated, and the steps after run anyway.
    {"stdout_closed_by_failed_reopen",
     {"freopen_s:stdout"},
     {kAlloc, kReopenOut, kStdoutDescriptor, kReopenErr, kSync, kResync}},
    {"both_reopens_fail",
     {"freopen_s"},
     {kAlloc, kReopenOut, kStdoutDescriptor, kReopenErr, kStdoutDescriptor,
      kSync, kResync}},
    // A failing duplicate is ignored.
    {"dup_fails",
     {"freopen_s:stderr", "_dup2"},
     {kAlloc,
      kReopenOut,
      kReopenErr,
      kStdoutDescriptor,
      {"_dup2", "1, 2"},
      kSync,
      kResync}},
};

// Test names and failure reports show the case by its name.
void PrintTo(const ConsoleCase& value, std::ostream* out) {
  *out << value.name;
}

class OpenDebugConsoleTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(OpenDebugConsoleTest, ReopensStreamsOnTheNewConsole) {
  for (const std::string& function : GetParam().failing) {
    sim::SetFailure(function);
  }
  OpenDebugConsole();
  EXPECT_CALLS_OF(({"AllocConsole", "freopen_s", "_fileno", "_dup2",
                    "sync_with_stdio", "FlutterDesktopResyncOutputStreams"}),
                  GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Table, OpenDebugConsoleTest,
                         ::testing::ValuesIn(kConsoleCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
