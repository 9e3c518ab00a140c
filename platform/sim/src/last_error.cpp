// The thread's last-error value.

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"

namespace sim::internal {
namespace {

// The hook is registered on first use, so Reset sets the value back to 0.
DWORD& LastError() {
  static DWORD last_error = 0;
  static const bool registered = (AddResetHook([] { LastError() = 0; }), true);
  (void)registered;
  return last_error;
}

}  // namespace

// Unlike SetLastError, this leaves no call record.
void SetError(DWORD error) { LastError() = error; }

}  // namespace sim::internal

// Recording the call leaves the value unchanged.
DWORD GetLastError(void) {
  sim::RecordCall("GetLastError");
  return sim::internal::LastError();
}

void SetLastError(DWORD error) {
  sim::RecordCall("SetLastError", sim::internal::Dec(error));
  sim::internal::LastError() = error;
}
