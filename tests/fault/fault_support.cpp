/*
 * Runs the real process entry under the sim. An idle hook produces any pending first frame before
 * each idle action. The hook is cleared once the entry returns.
 */
#include "fault_support.h"

#include <bounded_idle_hook.h>
#include <flutter_windows_fake.h>
#include <sim/sim.h>

#include <vector>

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE prev, wchar_t* command_line,
                      int show_command);

namespace fault {

HWND TopLevelWindow() {
  std::vector<HWND> windows = sim::LiveWindows();
  return windows.empty() ? nullptr : windows.front();
}

int RunEntry(std::function<void()> when_idle) {
  sim_test::SetBoundedIdleHook([when_idle] {
    if (fake::HasNextFrameCallback()) fake::RunNextFrame();
    when_idle();
  });
  // The entry reads the process's command line, not this parameter.
  wchar_t command_line[] = L"";
  int exit_code = wWinMain(nullptr, nullptr, command_line, SW_SHOWNORMAL);
  // Cleared after the entry returns, so later message loops don't run this captured idle action.
  sim::SetIdleHook(nullptr);
  return exit_code;
}

}  // namespace fault
