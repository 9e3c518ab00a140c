#ifndef QUENLO_TESTS_SUPPORT_BOUNDED_IDLE_HOOK_H_
#define QUENLO_TESTS_SUPPORT_BOUNDED_IDLE_HOOK_H_

// The sim's idle hook for tests that run a whole message loop, bounded so
// that a loop that never ends fails within a moment instead of spinning
// until CTest's timeout (native builds only).

#include <functional>

namespace sim_test {

// How often the loop may go idle before the test gives up on it. A run of
// the host needs two or three.
constexpr int kMaxIdleRounds = 100;

// Runs `when_idle` whenever GetMessageW finds the queue empty, at most
// kMaxIdleRounds times. Past that the test fails, saying why a loop may
// never end, and one quit message is posted to end it; after that the
// queue stays empty, and a loop that ignores the quit message ends with
// sim::WouldBlock.
void SetBoundedIdleHook(std::function<void()> when_idle);

}  // namespace sim_test

#endif  // QUENLO_TESTS_SUPPORT_BOUNDED_IDLE_HOOK_H_
