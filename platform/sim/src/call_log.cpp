// The call log, the failure knobs and the reset of the Win32 stand-in.

#include "sim/call_log.h"

#include <map>

namespace sim {
namespace {

struct CallLogState {
  std::vector<CallRecord> calls;
  // Remaining failures per function; -1 fails until cleared.
  std::map<std::string, int> failures;
  std::vector<void (*)()> reset_hooks;
};

CallLogState& State() {
  static CallLogState* const state = new CallLogState();
  return *state;
}

}  // namespace

void RecordCall(std::string function, std::string arguments) {
  State().calls.push_back({std::move(function), std::move(arguments)});
}

const std::vector<CallRecord>& Calls() { return State().calls; }

void ClearCalls() { State().calls.clear(); }

void SetFailure(const std::string& function, int times) {
  if (times == 0) {
    State().failures.erase(function);
  } else {
    State().failures[function] = times;
  }
}

bool ShouldFail(const std::string& function) {
  auto& failures = State().failures;
  auto found = failures.find(function);
  if (found == failures.end()) return false;
  if (found->second > 0 && --found->second == 0) failures.erase(found);
  return true;
}

void Reset() {
  CallLogState& state = State();
  state.calls.clear();
  state.failures.clear();
  // Copied: a hook may register further hooks.
  std::vector<void (*)()> hooks = state.reset_hooks;
  for (void (*hook)() : hooks) hook();
}

void AddResetHook(void (*hook)()) {
  for (void (*known)() : State().reset_hooks) {
    if (known == hook) return;
  }
  State().reset_hooks.push_back(hook);
}

}  // namespace sim
