#ifndef QUENLO_SIM_MESSAGE_LOG_H_
#define QUENLO_SIM_MESSAGE_LOG_H_

// The message log of the Win32 stand-in: every message delivered to a
// window procedure, in delivery order (nested deliveries included, at the
// point where they begin), in the style of Wine's message tests.

#include <windows.h>

#include <string>
#include <vector>

namespace sim {

enum MessageFlag : unsigned {
  kSent = 1u << 0,    // delivered by SendMessageW or by the system directly
  kPosted = 1u << 1,  // delivered by DispatchMessageW from the queue
  // delivered while a DefWindowProcW call was running (Wine's "defwinproc")
  kDefWindowProc = 1u << 2,
};

struct MessageRecord {
  HWND window;
  UINT message;
  // NOTE: as in Wine's tests, WM_WINDOWPOSCHANGING/CHANGED record the
  // WINDOWPOS flags here; messages whose lParam points at a record
  // (creation, sizes, positions) record 0 as lParam, which is meaningless
  // from run to run.
  WPARAM wparam;
  LPARAM lparam;
  unsigned flags;  // MessageFlag bits
};

const std::vector<MessageRecord>& Messages();
void ClearMessages();

// "WM_SIZE", or the number in hex for a message that the table lacks.
std::string MessageName(UINT message);

}  // namespace sim

#endif  // QUENLO_SIM_MESSAGE_LOG_H_
