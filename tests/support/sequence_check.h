#ifndef QUENLO_TESTS_SUPPORT_SEQUENCE_CHECK_H_
#define QUENLO_TESTS_SUPPORT_SEQUENCE_CHECK_H_

// Whole-sequence checks in the style of Wine's message tests: an expected
// sequence is a named constant table, compared entry by entry with what was
// recorded; optional entries may be missing; on a mismatch both sequences
// are printed side by side, with message names, and the failure points at
// the file and line of the check. Builds in both builds (plain Win32 types).

#include <windows.h>

#include <string>
#include <vector>

namespace sim_test {

// Flags of a recorded message, and of an expected one.
enum MessageFlags : unsigned {
  kSent = 1u << 0,
  kPosted = 1u << 1,
  kDefWindowProc = 1u << 2,  // arrived while DefWindowProcW ran
  kWParam = 1u << 3,         // expected: compare the wParam
  kLParam = 1u << 4,         // expected: compare the lParam
  kOptional = 1u << 5,       // expected: may be missing
  kAnyArguments = 1u << 6,   // expected call: arguments not compared
};

// One message as it reached a window procedure. For WM_WINDOWPOSCHANGING
// and WM_WINDOWPOSCHANGED the wparam holds the WINDOWPOS flags (as in
// Wine's tests).
struct Message {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  unsigned flags;  // kSent or kPosted, and kDefWindowProc
};

struct ExpectedMessage {
  UINT message;
  unsigned flags;  // kSent/kPosted/kDefWindowProc as recorded, plus checks
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  HWND window = nullptr;  // the window it must reach; null: any
};

struct Call {
  std::string function;
  std::string arguments;
};

struct ExpectedCall {
  std::string function;
  std::string arguments;
  unsigned flags = 0;  // kOptional, kAnyArguments
};

// "WM_SIZE", or the number in hex.
std::string MessageName(UINT message);

// Compares whole sequences; reports a failure at `file`:`line` naming
// `what`. True when they match.
bool CheckMessages(const std::vector<ExpectedMessage>& expected,
                   const std::vector<Message>& actual, const std::string& what,
                   const char* file, int line);
bool CheckCalls(const std::vector<ExpectedCall>& expected,
                const std::vector<Call>& actual, const std::string& what,
                const char* file, int line);

// Lets a constant table (a C array) stand for an expected sequence.
template <typename Entry, size_t N>
std::vector<Entry> Sequence(const Entry (&entries)[N]) {
  return std::vector<Entry>(entries, entries + N);
}
template <typename Entry>
const std::vector<Entry>& Sequence(const std::vector<Entry>& entries) {
  return entries;
}

}  // namespace sim_test

// Checks recorded messages (a std::vector<sim_test::Message>) against an
// expected table.
#define EXPECT_MESSAGE_SEQUENCE(actual, expected)                     \
  ::sim_test::CheckMessages(::sim_test::Sequence(expected), (actual), \
                            #expected, __FILE__, __LINE__)

#endif  // QUENLO_TESTS_SUPPORT_SEQUENCE_CHECK_H_
