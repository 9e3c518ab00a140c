#ifndef QUENLO_SIM_SHELLAPI_H_
#define QUENLO_SIM_SHELLAPI_H_

// Command-line splitting of the Win32 stand-in.

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

// Splits `command_line` by the Windows rules; the array is one LocalAlloc
// block, released with LocalFree. Null on failure.
LPWSTR* CommandLineToArgvW(LPCWSTR command_line, int* argument_count);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // QUENLO_SIM_SHELLAPI_H_
