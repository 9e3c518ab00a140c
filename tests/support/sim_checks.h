#ifndef QUENLO_TESTS_SUPPORT_SIM_CHECKS_H_
#define QUENLO_TESTS_SUPPORT_SIM_CHECKS_H_

// Sequence checks against the sim's own logs (native builds only).
//
//   const sim_test::ExpectedCall kClose[] = {
//       {"DestroyWindow", "hwnd1"},
//       {"UnregisterClassW", "\"FLUTTER_RUNNER_WIN32_WINDOW\", null"},
//   };
//   sim::ClearCalls();
//   ... the action ...
//   EXPECT_CALLS_OF(({"DestroyWindow", "UnregisterClassW"}), kClose);
//
// The checks don't clear the logs: clear them before the action.

#include <sim/call_log.h>
#include <sim/message_log.h>

#include <set>
#include <string>
#include <vector>

#include "sequence_check.h"

namespace sim_test {

// The whole call log, or only the calls of `functions`.
std::vector<Call> LoggedCalls();
std::vector<Call> LoggedCallsOf(const std::set<std::string>& functions);

// The sim's message log for `window` (all windows when null).
std::vector<Message> LoggedMessages(HWND window = nullptr);

}  // namespace sim_test

// The whole call log against an expected table.
#define EXPECT_CALLS(expected)                                           \
  ::sim_test::CheckCalls(::sim_test::Sequence(expected),                 \
                         ::sim_test::LoggedCalls(), #expected, __FILE__, \
                         __LINE__)

// The calls of the listed functions (a braced list, in parentheses)
// against an expected table.
#define EXPECT_CALLS_OF(functions, expected)                                 \
  ::sim_test::CheckCalls(                                                    \
      ::sim_test::Sequence(expected),                                        \
      ::sim_test::LoggedCallsOf(std::set<std::string> functions), #expected, \
      __FILE__, __LINE__)

// The messages that reached `window`'s procedure against an expected table.
#define EXPECT_MESSAGES(window, expected)                                  \
  ::sim_test::CheckMessages(::sim_test::Sequence(expected),                \
                            ::sim_test::LoggedMessages(window), #expected, \
                            __FILE__, __LINE__)

#endif  // QUENLO_TESTS_SUPPORT_SIM_CHECKS_H_
