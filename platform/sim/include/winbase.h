#ifndef QUENLO_SIM_WINBASE_H_
#define QUENLO_SIM_WINBASE_H_

// Kernel services of the Win32 stand-in: errors, modules, the console,
// local memory, the command line and text conversion.

#include "windef.h"
#include "winerror.h"

#ifdef __cplusplus
extern "C" {
#endif

DWORD GetLastError(void);
void SetLastError(DWORD error);

// Modules: the executable itself and a simulated "User32.dll".
HMODULE GetModuleHandleW(LPCWSTR module_name);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size);
HMODULE LoadLibraryA(LPCSTR file_name);
HMODULE LoadLibraryW(LPCWSTR file_name);
FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name);
BOOL FreeLibrary(HMODULE module);

// Console.
#define ATTACH_PARENT_PROCESS ((DWORD)-1)
BOOL AttachConsole(DWORD process_id);
BOOL AllocConsole(void);
BOOL IsDebuggerPresent(void);

// Local memory (what CommandLineToArgvW hands out).
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HLOCAL LocalAlloc(UINT flags, size_t bytes);
HLOCAL LocalFree(HLOCAL memory);

LPWSTR GetCommandLineW(void);

// Text conversion: CP_UTF8 only.
#define CP_ACP 0
#define CP_UTF8 65001
#define WC_ERR_INVALID_CHARS 0x00000080
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide_string,
                        int wide_length, LPSTR multi_byte_string,
                        int multi_byte_size, LPCCH default_char,
                        LPBOOL used_default_char);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // QUENLO_SIM_WINBASE_H_
