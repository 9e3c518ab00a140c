// The call log, the failure knobs and the reset of the Win32 stand-in.

#include "sim/call_log.h"

#include <map>

namespace sim {
namespace {

struct Failure {
  int skip;   // calls still to succeed before the failures begin
  int times;  // failures still to come; -1: until cleared
};

struct CallLogState {
  std::vector<CallRecord> calls;
  std::map<std::string, Failure> failures;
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

void SetFailure(const std::string& function, int times, int skip) {
  if (times == 0) {
    State().failures.erase(function);
  } else {
    State().failures[function] = {skip < 0 ? 0 : skip, times};
  }
}

bool ShouldFail(const std::string& function) {
  auto& failures = State().failures;
  auto found = failures.find(function);
  if (found == failures.end()) return false;
  Failure& failure = found->second;
  if (failure.skip > 0) {
    --failure.skip;
    return false;
  }
  if (failure.times > 0 && --failure.times == 0) failures.erase(found);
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
