#include <objbase.h>
#include <windows.h>

#include <cstdlib>

#include "command_line.h"
#include "debug_console.h"
#include "engine_bundle.h"
#include "flutter_window.h"

// None of the parameters is used: the window takes its module from
// GetModuleHandleW, the arguments come from GetCommandLineW, and the first
// frame shows the window.
int APIENTRY wWinMain(_In_ HINSTANCE /*instance*/, _In_opt_ HINSTANCE /*prev*/,
                      _In_ wchar_t* /*command_line*/,
                      _In_ int /*show_command*/) {
  // A GUI process has no console: use the parent's when it was started from
  // one, or open one when it runs under a debugger.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
    OpenDebugConsole();
  }

  // Plugins may use COM on the main thread. A failure is not fatal.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineBundle bundle(L"data");
  bundle.set_dart_entrypoint_arguments(CollectCommandLineArguments());

  FlutterWindow window(bundle);
  Win32Window::Point origin(10, 10);
  Win32Window::Size size(1280, 720);
  // The window is shown by the first frame, whatever `show_command` says.
  if (!window.CreateNativeWindow(L"Quenlo", origin, size)) {
    return EXIT_FAILURE;
  }
  window.SetQuitWhenClosed(true);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return EXIT_SUCCESS;
}
