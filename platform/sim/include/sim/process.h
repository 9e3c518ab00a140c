#ifndef QUENLO_SIM_PROCESS_H_
#define QUENLO_SIM_PROCESS_H_

// Knobs for the process-level parts of the Win32 stand-in: command line,
// console, COM, modules and local memory. Reset() restores the defaults
// given below.
//
// Calls that fail only through sim::SetFailure(name): "AllocConsole",
// "freopen_s" (either stream), "freopen_s:stdout", "freopen_s:stderr",
// "_dup2", "CommandLineToArgvW", "LoadLibraryA", and every other function by
// its own name.
//
// std::ios_base::sync_with_stdio is recorded too, as "sync_with_stdio".

#include <windows.h>

#include <string>

namespace sim {

// GetCommandLineW's text; default L"Quenlo.exe".
void SetCommandLine(const std::wstring& command_line);
void SetCommandLine(const std::u16string& command_line);

// GetModuleFileNameW's path of the executable; default
// L"C:\\Quenlo\\Quenlo.exe".
void SetExecutablePath(const std::wstring& path);

// LocalAlloc blocks (CommandLineToArgvW's included) not yet LocalFree'd.
int LiveLocalAllocations();

// AttachConsole(ATTACH_PARENT_PROCESS) answers TRUE; default false (a GUI
// process started without a console).
void SetParentConsole(bool present);
// IsDebuggerPresent answers TRUE; default false.
void SetDebuggerPresent(bool present);

// CoInitializeEx's answer; default S_OK.
void SetCoInitializeResult(HRESULT result);

// LoadLibraryA("User32.dll") finds the module; default true.
void SetUser32Available(bool available);
// GetProcAddress(user32, "EnableNonClientDpiScaling") finds it; default true.
void SetNonClientDpiScalingAvailable(bool available);
// LoadLibrary references to "User32.dll" not yet released by FreeLibrary.
int User32References();

}  // namespace sim

#endif  // QUENLO_SIM_PROCESS_H_
