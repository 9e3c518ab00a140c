// The recording window procedure.

#include "message_recorder.h"

namespace sim_test {
namespace {

// Allocated once and never deleted, so the log outlives the destruction of static objects.
std::vector<Message>& Recorded() {
  static auto* const recorded = new std::vector<Message>();
  return *recorded;
}

// Raised only around DefWindowProcW, so a nonzero value means a message was sent from inside that
// call rather than delivered by the dispatch.
int procedure_depth = 0;
UINT answered_message = 0;
LRESULT answer = 0;
int default_procedure_depth = 0;
// Set only while Dispatch runs. Together with procedure_depth 0 it marks a message as kPosted.
bool dispatching = false;

// Below WM_USER, only these messages are logged. Others still reach DefWindowProcW but leave no
// record.
constexpr UINT kSimulatedMessages[] = {
    WM_CREATE,
    WM_DESTROY,
    WM_MOVE,
    WM_SIZE,
    WM_ACTIVATE,
    WM_SETFOCUS,
    WM_KILLFOCUS,
    WM_CLOSE,
    WM_SHOWWINDOW,
    WM_ACTIVATEAPP,
    WM_CHILDACTIVATE,
    WM_GETMINMAXINFO,
    WM_WINDOWPOSCHANGING,
    WM_WINDOWPOSCHANGED,
    WM_NCCREATE,
    WM_NCDESTROY,
    WM_NCCALCSIZE,
    WM_NCACTIVATE,
    WM_PARENTNOTIFY,
    // Only posted by the tests, and by TranslateMessage.
    WM_KEYDOWN,
    WM_KEYUP,
    WM_CHAR,
    WM_SYSKEYDOWN,
    WM_SYSKEYUP,
    WM_SYSCHAR,
};

// Messages whose lParam is the address of a record: logged as 0.
bool CarriesRecordAddress(UINT message) {
  switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_NCCALCSIZE:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
      return true;
  }
  return false;
}

}  // namespace

bool IsSimulatedMessage(UINT message) {
  // Every message from WM_USER up is recorded, so a test's own messages always appear.
  if (message >= WM_USER) return true;
  for (UINT simulated : kSimulatedMessages) {
    if (simulated == message) return true;
  }
  return false;
}

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
  if (IsSimulatedMessage(message)) {
    // Example: a dispatched WM_CLOSE arrives at depth 0 and gets kPosted. The WM_DESTROY that
    // DefWindowProcW then sends arrives at depth 1 and gets kSent|kDefWindowProc.
    unsigned flags = dispatching && procedure_depth == 0 ? kPosted : kSent;
    if (default_procedure_depth > 0) flags |= kDefWindowProc;
    Message record = {window, message, wparam, lparam, flags};
    // A null lParam keeps the real wParam. Otherwise the WINDOWPOS flags replace it, because the
    // structure's address tells nothing.
    if ((message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) &&
        lparam) {
      record.wparam = reinterpret_cast<const WINDOWPOS*>(lparam)->flags;
    }
    // Record addresses differ between runs and builds, so zeroing them lets one table hold for
    // both.
    if (CarriesRecordAddress(message)) record.lparam = 0;
    Recorded().push_back(record);
  }
  // The answer comes after recording, so an answered message still appears in the log.
  if (answered_message && message == answered_message) return answer;
  ++procedure_depth;
  ++default_procedure_depth;
  LRESULT result = DefWindowProcW(window, message, wparam, lparam);
  --default_procedure_depth;
  --procedure_depth;
  return result;
}

void AnswerMessage(UINT message, LRESULT result) {
  answered_message = message;
  answer = result;
}

bool RegisterRecordingClass(const wchar_t* class_name) {
  // Zero-initialised, so every field not set below is zero.
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = RecordingProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name;
  return RegisterClassW(&window_class) != 0;
}

std::vector<Message> RecordedMessages(HWND window) {
  std::vector<Message> messages;
  for (const Message& message : Recorded()) {
    if (!window || message.window == window) messages.push_back(message);
  }
  return messages;
}

void ClearRecordedMessages() { Recorded().clear(); }

LRESULT Dispatch(const MSG& message) {
  dispatching = true;
  LRESULT result = DispatchMessageW(&message);
  dispatching = false;
  return result;
}

// Loops until PeekMessageW finds the queue empty, so messages posted during a dispatch are handled
// too.
void DispatchPostedMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) Dispatch(message);
}

}  // namespace sim_test
