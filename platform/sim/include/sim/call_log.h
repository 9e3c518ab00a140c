#ifndef QUENLO_SIM_CALL_LOG_H_
#define QUENLO_SIM_CALL_LOG_H_

// The call log of the Win32 stand-in: every simulated platform call (and
// every call of the recording embedding fake) appends one record, in order,
// so that tests can compare whole call sequences.

#include <string>
#include <vector>

namespace sim {

struct CallRecord {
  std::string function;   // e.g. "SetWindowPos"
  std::string arguments;  // e.g. "hwnd1, null, 100, 50, 1920, 1080, 0x14"
  bool operator==(const CallRecord& other) const {
    return function == other.function && arguments == other.arguments;
  }
};

// Appends one record.
void RecordCall(std::string function, std::string arguments = "");

// The records since the last ClearCalls or Reset, oldest first.
const std::vector<CallRecord>& Calls();
void ClearCalls();

// Makes `function` answer its failure value for `times` calls (-1: until
// cleared), after letting its next `skip` calls succeed: SetFailure(f, 1, 1)
// fails only the second call from now. `times` 0 clears. Each failing call
// is still recorded.
void SetFailure(const std::string& function, int times = -1, int skip = 0);

// True when the current call of `function` must fail; consumes one failure.
bool ShouldFail(const std::string& function);

// Back to a freshly started process: log, failures and all simulated state
// (windows, classes, queue, registry, monitors, console) cleared.
void Reset();

// Functions run by Reset(), registered by the parts of the sim and by fakes
// that keep state of their own.
void AddResetHook(void (*hook)());

}  // namespace sim

#endif  // QUENLO_SIM_CALL_LOG_H_
