// The bounded idle hook.

#include "bounded_idle_hook.h"

#include <gtest/gtest.h>
#include <sim/window_state.h>
#include <windows.h>

#include <memory>

namespace sim_test {

void SetBoundedIdleHook(std::function<void()> when_idle) {
  // Shared: the sim runs a copy of the hook.
  auto rounds = std::make_shared<int>(0);
  sim::SetIdleHook([when_idle, rounds] {
    ++*rounds;
    if (*rounds <= kMaxIdleRounds) {
      when_idle();
    } else if (*rounds == kMaxIdleRounds + 1) {
      ADD_FAILURE() << "The message loop went idle " << kMaxIdleRounds
                    << " times without ending: it doesn't dispatch the "
                       "messages it gets, or the window's destruction "
                       "posts no quit message. A quit message ends it now.";
      PostQuitMessage(0);
    }
  });
}

}  // namespace sim_test
