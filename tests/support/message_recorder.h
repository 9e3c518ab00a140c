#ifndef QUENLO_TESTS_SUPPORT_MESSAGE_RECORDER_H_
#define QUENLO_TESTS_SUPPORT_MESSAGE_RECORDER_H_

// A window procedure that records what reaches it, for tests that run in
// both builds (natively against the sim, under Wine against Windows'
// implementation). Only the messages that the sim simulates are kept, so
// that one expected table holds for both.

#include <windows.h>

#include <vector>

#include "sequence_check.h"

namespace sim_test {

// Records the message, then answers with DefWindowProcW; messages sent
// while that call runs are marked kDefWindowProc.
LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam);

// Makes RecordingProcedure answer `message` with `answer` itself (after
// recording it) instead of passing it on; 0 for `message` ends that.
void AnswerMessage(UINT message, LRESULT answer);

// Registers a class whose procedure is RecordingProcedure (once per
// process; false when the platform refused).
bool RegisterRecordingClass(const wchar_t* class_name);

// The recorded messages of `window` (all windows when null), oldest first.
std::vector<Message> RecordedMessages(HWND window = nullptr);
void ClearRecordedMessages();

// DispatchMessageW, marking what reaches a recording procedure directly
// from the dispatch as kPosted.
LRESULT Dispatch(const MSG& message);

// Dispatches every posted message waiting in the queue.
void DispatchPostedMessages();

// The messages the sim sends of its own accord (plus WM_USER and above).
bool IsSimulatedMessage(UINT message);

}  // namespace sim_test

#endif  // QUENLO_TESTS_SUPPORT_MESSAGE_RECORDER_H_
