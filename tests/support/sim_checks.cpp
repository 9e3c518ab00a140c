// The sim's logs as sequences for the checks.

#include "sim_checks.h"

namespace sim_test {

// Copies each record's function and arguments in log order. The sim's log is not cleared.
std::vector<Call> LoggedCalls() {
  std::vector<Call> calls;
  for (const sim::CallRecord& record : sim::Calls()) {
    calls.push_back({record.function, record.arguments});
  }
  return calls;
}

std::vector<Call> LoggedCallsOf(const std::set<std::string>& functions) {
  std::vector<Call> calls;
  for (const sim::CallRecord& record : sim::Calls()) {
    // Calls to functions not in the set are dropped; the calls kept stay in log order.
    if (functions.count(record.function)) {
      calls.push_back({record.function, record.arguments});
    }
  }
  return calls;
}

std::vector<Message> LoggedMessages(HWND window) {
  // Flags are copied bit for bit below, so the build fails if the sim's values ever differ from
  // the check flags.
  static_assert(
      static_cast<unsigned>(sim::kSent) == kSent &&
          static_cast<unsigned>(sim::kPosted) == kPosted &&
          static_cast<unsigned>(sim::kDefWindowProc) == kDefWindowProc,
      "the sim and the checks read message flags alike");
  std::vector<Message> messages;
  for (const sim::MessageRecord& record : sim::Messages()) {
    // A null window keeps the messages of every window.
    if (!window || record.window == window) {
      messages.push_back({record.window, record.message, record.wparam,
                          record.lparam, record.flags});
    }
  }
  return messages;
}

}  // namespace sim_test
