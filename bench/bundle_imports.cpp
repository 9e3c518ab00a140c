// Linked into bare_window_with_imports: refers to (never calls) the host
// functions that make Quenlo.exe import what it imports, so that the
// loader maps and initialises the same DLLs (flutter_windows.dll, the
// thirteen plugin DLLs, ole32, shell32, dwmapi, advapi32) before wWinMain
// runs. The start-up benchmark uses it to tell the cost of loading the
// bundle from the cost of what the host and the engine then do.

#include <windows.h>
// NOTE: objbase.h needs windows.h's types first.
#include <objbase.h>

#include "command_line.h"
#include "plugin_registrant.h"
#include "win32_window.h"

// Read by nothing; its relocations are what keep the imports.
extern "C" void* const bench_bundle_imports[] = {
    reinterpret_cast<void*>(&RegisterPluginSet),
    reinterpret_cast<void*>(&ApplySystemTheme),
    reinterpret_cast<void*>(&CollectCommandLineArguments),
    reinterpret_cast<void*>(&CoInitializeEx),
    reinterpret_cast<void*>(&CoUninitialize),
};
