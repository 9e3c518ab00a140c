#include "debug_console.h"

#include <flutter_windows.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

namespace {

// Makes `target` a duplicate of standard output's descriptor.
// NOTE: a failed freopen_s leaves its stream closed, without a descriptor;
// the C runtime treats _dup2 of -1 as an invalid parameter, which ends the
// process by default, so there is nothing to duplicate then.
void DuplicateStdoutDescriptor(int target) {
  int source = _fileno(stdout);
  if (source >= 0) _dup2(source, target);
}

}  // namespace

void OpenDebugConsole() {
  if (!AllocConsole()) return;

  FILE* unused;
  if (freopen_s(&unused, "CONOUT$", "w", stdout)) {
    DuplicateStdoutDescriptor(1);
  }
  // NOTE: the fallback duplicates standard output's descriptor, which
  // reaches the console when standard output could be reopened on it.
  if (freopen_s(&unused, "CONOUT$", "w", stderr)) {
    DuplicateStdoutDescriptor(2);
  }
  std::ios::sync_with_stdio(true);
  FlutterDesktopResyncOutputStreams();
}
