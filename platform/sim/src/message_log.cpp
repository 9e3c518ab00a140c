// Delivery of messages to window procedures, and the log of them.

#include "sim/message_log.h"

#include "internal.h"
#include "sim/call_log.h"

namespace sim {
namespace {

// default_procedure_depth counts nested DefWindowProcW runs; while it is above 0, delivered
// messages get kDefWindowProc.
struct MessageLogState {
  std::vector<MessageRecord> messages;
  int default_procedure_depth = 0;
};

MessageLogState& State() {
  static auto* const state = new MessageLogState();
  // The hook replaces the whole state, emptying the log and zeroing the depth.
  static const bool registered =
      (AddResetHook([] { State() = MessageLogState(); }), true);
  (void)registered;
  return *state;
}

}  // namespace

const std::vector<MessageRecord>& Messages() { return State().messages; }

void ClearMessages() { State().messages.clear(); }

namespace internal {

// These messages carry an address in lParam; Deliver logs them with lParam 0 so that records
// compare equal wherever the memory lies.
bool CarriesRecordAddress(UINT message) {
  switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_NCCALCSIZE:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_DPICHANGED:
    case WM_GETTEXT:  // the buffer to fill
      return true;
  }
  return false;
}

LRESULT Deliver(HWND handle, UINT message, WPARAM wparam, LPARAM lparam,
                unsigned flags) {
  Window* window = LookUpWindow(handle);
  // A gone window gets no record, and the answer is 0.
  if (!window) return 0;
  MessageLogState& state = State();
  if (state.default_procedure_depth > 0) flags |= kDefWindowProc;
  MessageRecord record = {handle, message, wparam, lparam, flags};
  if ((message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) &&
      lparam) {
    // Only the logged wParam becomes the WINDOWPOS flags, so a check can see SWP_NOSIZE; the
    // procedure still gets the original wparam.
    record.wparam = reinterpret_cast<const WINDOWPOS*>(lparam)->flags;
  }
  if (CarriesRecordAddress(message)) record.lparam = 0;
  state.messages.push_back(record);
  // The procedure may destroy the window: nothing of it is used afterwards.
  WNDPROC procedure = window->procedure;
  return procedure(handle, message, wparam, lparam);
}

// DefaultProcedureScope pairs this with LeaveDefaultProcedure, so the depth drops again even when
// DefWindowProcW throws.
void EnterDefaultProcedure() { ++State().default_procedure_depth; }

void LeaveDefaultProcedure() { --State().default_procedure_depth; }

}  // namespace internal
}  // namespace sim
