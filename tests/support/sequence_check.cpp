// The sequence walk and its side-by-side report.

#include "sequence_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

namespace sim_test {
namespace {

// 24 bytes hold "0x", 16 hex digits and the NUL.
std::string HexText(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof(buffer), "0x%llx",
                static_cast<unsigned long long>(value));
  return buffer;
}

std::string FlagText(unsigned flags) {
  std::string text = (flags & kPosted) ? "posted" : "sent";
  if (flags & kDefWindowProc) text += "|defwinproc";
  return text;
}

// Windows read "w1", "w2", ... in the order they first appear in a report.
class WindowNames {
 public:
  // A window keeps the number it got on first sight for the object's lifetime. Null gives "", so
  // unbound entries get no prefix, and the trailing space separates the name from the message
  // name.
  std::string Name(HWND window) {
    if (!window) return "";
    for (size_t i = 0; i < seen_.size(); ++i) {
      if (seen_[i] == window) return "w" + std::to_string(i + 1) + " ";
    }
    seen_.push_back(window);
    return "w" + std::to_string(seen_.size()) + " ";
  }

 private:
  std::vector<HWND> seen_;
};

// wParam and lParam are shown only when the entry checks them (kWParam, kLParam).
std::string ExpectedText(const ExpectedMessage& entry, WindowNames& names) {
  std::string text = names.Name(entry.window) + MessageName(entry.message) +
                     " " + FlagText(entry.flags);
  if (entry.flags & kWParam) text += " w=" + HexText(entry.wparam);
  if (entry.flags & kLParam) {
    text += " l=" + HexText(static_cast<uint64_t>(entry.lparam));
  }
  if (entry.flags & kOptional) text += " (optional)";
  return text;
}

std::string ActualText(const Message& message, WindowNames& names) {
  return names.Name(message.window) + MessageName(message.message) + " " +
         FlagText(message.flags) + " w=" + HexText(message.wparam) +
         " l=" + HexText(static_cast<uint64_t>(message.lparam));
}

// Only the delivery bits must be equal. Check flags on the expected side are ignored. Example:
// {WM_SIZE, kSent|kOptional} matches a record with kSent, but not one with kSent|kDefWindowProc.
bool Matches(const ExpectedMessage& expected, const Message& actual) {
  constexpr unsigned kRecorded = kSent | kPosted | kDefWindowProc;
  return expected.message == actual.message &&
         (!expected.window || expected.window == actual.window) &&
         (expected.flags & kRecorded) == (actual.flags & kRecorded) &&
         (!(expected.flags & kWParam) || expected.wparam == actual.wparam) &&
         (!(expected.flags & kLParam) || expected.lparam == actual.lparam);
}

std::string CallText(const std::string& function,
                     const std::string& arguments) {
  return function + "(" + arguments + ")";
}

// The walk over two sequences, seen through their entries' texts.
struct SequenceView {
  // Closures indexed by position let Check walk message and call sequences alike without knowing
  // their entry types.
  size_t expected_size;
  size_t actual_size;
  std::function<bool(size_t, size_t)> matches;
  std::function<bool(size_t)> optional;
  std::function<std::string(size_t)> expected_text;
  std::function<std::string(size_t)> actual_text;
};

struct Row {
  // '>' marks the single first difference; every other row has ' '.
  char marker;
  std::string expected;
  std::string actual;
};

// A greedy walk that never backtracks. A match advances both sides; an optional expected entry
// that doesn't match is skipped without using up an actual one. Example: expected [A optional, A]
// against actual [A] uses the actual A for the optional entry and then reports the second A as
// missing.
bool Check(const SequenceView& view, const std::string& what, const char* file,
           int line) {
  std::vector<Row> rows;
  size_t e = 0;
  size_t a = 0;
  bool failed = false;
  while (e < view.expected_size && a < view.actual_size) {
    if (view.matches(e, a)) {
      rows.push_back({' ', view.expected_text(e++), view.actual_text(a++)});
    } else if (view.optional(e)) {
      rows.push_back({' ', view.expected_text(e++), ""});
    } else {
      rows.push_back({'>', view.expected_text(e++), view.actual_text(a++)});
      failed = true;
      break;
    }
  }
  if (!failed) {
    // Once the actual side ends, trailing optional entries are listed as skipped. The first
    // required entry left is then marked missing; if the expected side is done instead, the first
    // extra actual entry is marked against "(end)".
    while (e < view.expected_size && view.optional(e)) {
      rows.push_back({' ', view.expected_text(e++), ""});
    }
    if (e < view.expected_size) {
      rows.push_back({'>', view.expected_text(e++), "(missing)"});
      failed = true;
    } else if (a < view.actual_size) {
      rows.push_back({'>', "(end)", view.actual_text(a++)});
      failed = true;
    }
  }
  // A match produces no report.
  if (!failed) return true;
  // The rest of both, side by side, after the first difference.
  while (e < view.expected_size || a < view.actual_size) {
    rows.push_back({' ', e < view.expected_size ? view.expected_text(e++) : "",
                    a < view.actual_size ? view.actual_text(a++) : ""});
  }
  // The width is at least 8, so the "expected" header fits and width - 8 cannot wrap around.
  size_t width = std::string("expected").size();
  for (const Row& row : rows) width = std::max(width, row.expected.size());
  std::ostringstream report;
  report << "Sequence differs from " << what
         << " (first difference marked >):\n";
  report << "   " << std::string("expected").append(width - 8, ' ')
         << "   actual\n";
  for (const Row& row : rows) {
    report << ' ' << row.marker << ' ' << row.expected
           << std::string(width - row.expected.size(), ' ') << "   "
           << row.actual << '\n';
  }
  // The failure points at the file and line passed through the macros, not at this function.
  ADD_FAILURE_AT(file, line) << report.str();
  return false;
}

}  // namespace

bool CheckMessages(const std::vector<ExpectedMessage>& expected,
                   const std::vector<Message>& actual, const std::string& what,
                   const char* file, int line) {
  // Named from the actual sequence first, so that both sides agree.
  WindowNames names;
  // Windows are numbered in the order they first appear in the actual sequence. Expected windows
  // never seen there get later numbers. Without this pass, the expected text built first in each
  // row would take the numbers.
  for (const Message& message : actual) names.Name(message.window);
  SequenceView view{
      expected.size(),
      actual.size(),
      [&](size_t e, size_t a) { return Matches(expected[e], actual[a]); },
      [&](size_t e) { return (expected[e].flags & kOptional) != 0; },
      [&](size_t e) { return ExpectedText(expected[e], names); },
      [&](size_t a) { return ActualText(actual[a], names); }};
  return Check(view, what, file, line);
}

bool CheckCalls(const std::vector<ExpectedCall>& expected,
                const std::vector<Call>& actual, const std::string& what,
                const char* file, int line) {
  SequenceView view{
      expected.size(),
      actual.size(),
      [&](size_t e, size_t a) {
        // The function names must always be equal. The argument strings must match exactly unless
        // the entry has kAnyArguments.
        return expected[e].function == actual[a].function &&
               ((expected[e].flags & kAnyArguments) ||
                expected[e].arguments == actual[a].arguments);
      },
      [&](size_t e) { return (expected[e].flags & kOptional) != 0; },
      [&](size_t e) {
        // Arguments that aren't compared are shown as "...".
        std::string text =
            CallText(expected[e].function, (expected[e].flags & kAnyArguments)
                                               ? "..."
                                               : expected[e].arguments);
        return (expected[e].flags & kOptional) ? text + " (optional)" : text;
      },
      [&](size_t a) {
        return CallText(actual[a].function, actual[a].arguments);
      }};
  return Check(view, what, file, line);
}

}  // namespace sim_test
