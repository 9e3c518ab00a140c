// The thread's message queue: posted messages, the quit message, the
// message loop's calls (with the translation of keys into characters), and
// sent messages.

#include <deque>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/message_log.h"
#include "sim/names.h"
#include "sim/window_state.h"

namespace sim {
namespace {

struct QueueState {
  std::deque<MSG> queue;
  bool quit_posted = false;
  int quit_exit_code = 0;
  std::function<void()> idle_hook;
};

QueueState& State() {
  static auto* const state = new QueueState();
  static const bool registered =
      (AddResetHook([] { State() = QueueState(); }), true);
  (void)registered;
  return *state;
}

bool InRange(UINT message, UINT filter_min, UINT filter_max) {
  return (filter_min == 0 && filter_max == 0) ||
         (message >= filter_min && message <= filter_max);
}

// The window filter takes the window's own messages and its children's.
bool ForWindow(HWND target, HWND filter) {
  return !filter || target == filter || internal::IsDescendant(filter, target);
}

// Takes (or with `remove` false, copies) the next message that passes the
// filters: posted messages first, then the quit message.
bool NextMessage(MSG* message, HWND window, UINT filter_min, UINT filter_max,
                 bool remove) {
  QueueState& state = State();
  for (auto it = state.queue.begin(); it != state.queue.end(); ++it) {
    if (ForWindow(it->hwnd, window) &&
        InRange(it->message, filter_min, filter_max)) {
      *message = *it;
      if (remove) state.queue.erase(it);
      return true;
    }
  }
  if (state.quit_posted && InRange(WM_QUIT, filter_min, filter_max)) {
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state.quit_exit_code),
                   0,       0,       {0, 0}};
    if (remove) state.quit_posted = false;
    return true;
  }
  return false;
}

// The character that a key gives when pressed alone.
// NOTE: the keyboard is a minimal US one with no modifier or lock key down:
// letters give lowercase, digits, space, Enter, Backspace, Tab and Escape
// their characters, every other key none. Shift, Caps Lock, Ctrl, Alt, dead
// keys, the numeric keypad, punctuation and other layouts aren't simulated.
wchar_t CharacterOfKey(WPARAM key) {
  if (key >= 'A' && key <= 'Z') return static_cast<wchar_t>(key - 'A' + 'a');
  if (key >= '0' && key <= '9') return static_cast<wchar_t>(key);
  switch (key) {
    case VK_SPACE:
      return L' ';
    case VK_RETURN:
      return L'\r';
    case VK_BACK:
      return L'\b';
    case VK_TAB:
      return L'\t';
    case VK_ESCAPE:
      return 0x1B;
  }
  return 0;
}

std::string MessageText(HWND window, UINT message, WPARAM wparam,
                        LPARAM lparam) {
  return internal::Join({HandleName(window), MessageName(message),
                         internal::ParameterText(message, wparam, lparam)});
}

}  // namespace

std::vector<MSG> QueuedMessages() {
  return std::vector<MSG>(State().queue.begin(), State().queue.end());
}

bool QuitPosted() { return State().quit_posted; }

int QuitExitCode() { return State().quit_exit_code; }

void SetIdleHook(std::function<void()> hook) {
  State().idle_hook = std::move(hook);
}

namespace internal {

void DropQueuedMessages(HWND handle) {
  auto& queue = State().queue;
  for (auto it = queue.begin(); it != queue.end();) {
    it = it->hwnd == handle ? queue.erase(it) : it + 1;
  }
}

}  // namespace internal
}  // namespace sim

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  sim::RecordCall("PostMessageW",
                  sim::MessageText(window, message, wparam, lparam));
  if (sim::ShouldFail("PostMessageW")) {
    sim::internal::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (window && !sim::internal::LookUpWindowOrFail(window)) return FALSE;
  sim::State().queue.push_back(MSG{window, message, wparam, lparam, 0, {0, 0}});
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  sim::RecordCall("PostQuitMessage", sim::internal::Dec(exit_code));
  // A failing call (it has no answer) posts nothing.
  if (sim::ShouldFail("PostQuitMessage")) return;
  sim::State().quit_posted = true;
  sim::State().quit_exit_code = exit_code;
}

BOOL GetMessageW(LPMSG message, HWND window, UINT filter_min, UINT filter_max) {
  sim::RecordCall(
      "GetMessageW",
      sim::internal::Join(
          {sim::internal::OutText(message), sim::HandleName(window),
           sim::internal::Dec(filter_min), sim::internal::Dec(filter_max)}));
  if (sim::ShouldFail("GetMessageW") || !message) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (window && !sim::internal::LookUpWindowOrFail(window)) return -1;
  if (!sim::NextMessage(message, window, filter_min, filter_max, true)) {
    // Windows would wait; in a single thread nothing could ever arrive,
    // unless the test's idle hook makes something happen.
    std::function<void()> hook = sim::State().idle_hook;
    if (hook) hook();
    if (!sim::NextMessage(message, window, filter_min, filter_max, true)) {
      throw sim::WouldBlock();
    }
  }
  return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT filter_min, UINT filter_max,
                  UINT remove) {
  sim::RecordCall("PeekMessageW",
                  sim::internal::Join(
                      {sim::internal::OutText(message), sim::HandleName(window),
                       sim::internal::Dec(filter_min),
                       sim::internal::Dec(filter_max), sim::Hex(remove)}));
  if (sim::ShouldFail("PeekMessageW") || !message) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return sim::NextMessage(message, window, filter_min, filter_max,
                          (remove & PM_REMOVE) != 0);
}

BOOL TranslateMessage(const MSG* message) {
  sim::RecordCall("TranslateMessage",
                  message ? sim::MessageText(message->hwnd, message->message,
                                             message->wParam, message->lParam)
                          : "null");
  if (sim::ShouldFail("TranslateMessage") || !message ||
      message->message < WM_KEYFIRST || message->message > WM_KEYLAST) {
    return FALSE;
  }
  // Every keyboard message counts as translated, whether or not it gives a
  // character (as in Wine).
  if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) {
    return TRUE;
  }
  wchar_t character = sim::CharacterOfKey(message->wParam);
  if (character) {
    // Posted, so the next GetMessageW after the ones queued already gets it.
    UINT character_message =
        message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    sim::State().queue.push_back(MSG{message->hwnd,
                                     character_message,
                                     static_cast<WPARAM>(character),
                                     message->lParam,
                                     0,
                                     {0, 0}});
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* message) {
  sim::RecordCall("DispatchMessageW",
                  message ? sim::MessageText(message->hwnd, message->message,
                                             message->wParam, message->lParam)
                          : "null");
  if (sim::ShouldFail("DispatchMessageW") || !message || !message->hwnd) {
    return 0;
  }
  if (!sim::internal::LookUpWindowOrFail(message->hwnd)) return 0;
  return sim::internal::Deliver(message->hwnd, message->message,
                                message->wParam, message->lParam, sim::kPosted);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  sim::RecordCall("SendMessageW",
                  sim::MessageText(window, message, wparam, lparam));
  if (sim::ShouldFail("SendMessageW")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return 0;
  }
  if (!sim::internal::LookUpWindowOrFail(window)) return 0;
  return sim::internal::Deliver(window, message, wparam, lparam, sim::kSent);
}
