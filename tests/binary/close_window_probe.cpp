// Closes Quenlo's window: waits for it by class and title, then posts
// WM_CLOSE. Exits 1 when no such window turns up.

#include <windows.h>

#include <cstdio>

int main() {
  constexpr int kAttempts = 300;  // 100 ms apart
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    HWND window = FindWindowW(L"FLUTTER_RUNNER_WIN32_WINDOW", L"Quenlo");
    if (window != nullptr) {
      return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    Sleep(100);
  }
  std::fputs("no window of class FLUTTER_RUNNER_WIN32_WINDOW titled Quenlo\n",
             stderr);
  return 1;
}
