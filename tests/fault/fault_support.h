#ifndef QUENLO_TESTS_FAULT_FAULT_SUPPORT_H_
#define QUENLO_TESTS_FAULT_FAULT_SUPPORT_H_

// What the fault tests share: the whole process entry run against the sim
// and the embedding fake, and the theme value's place in the registry.

#include <windows.h>

#include <functional>

namespace fault {

constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kThemeValue[] = L"AppsUseLightTheme";

// The process's one top-level window: the oldest live window, or null.
HWND TopLevelWindow();

// Runs wWinMain. Whenever its message loop finds the queue empty, a waiting
// first frame is produced and then `when_idle` runs (by default the user
// closes the window). A loop that would still wait throws sim::WouldBlock;
// one that goes idle too often fails the test (sim_test::SetBoundedIdleHook).
int RunEntry(std::function<void()> when_idle = [] {
  PostMessageW(TopLevelWindow(), WM_CLOSE, 0, 0);
});

}  // namespace fault

#endif  // QUENLO_TESTS_FAULT_FAULT_SUPPORT_H_
