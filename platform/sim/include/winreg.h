/*
 * Declares the registry calls that read, write and delete values under the predefined roots, with
 * the value-type codes and the RRF_RT_ filter bits that RegGetValueW takes.
 */
#ifndef QUENLO_SIM_WINREG_H_
#define QUENLO_SIM_WINREG_H_

// The registry of the Win32 stand-in.

#include "windef.h"

// Cast through LONG so the root is sign-extended to the full pointer width, giving distinct values
// that no allocated handle takes.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define RRF_RT_REG_NONE 0x00000001
#define RRF_RT_REG_SZ 0x00000002
#define RRF_RT_REG_EXPAND_SZ 0x00000004
#define RRF_RT_REG_BINARY 0x00000008
#define RRF_RT_REG_DWORD 0x00000010
#define RRF_RT_REG_MULTI_SZ 0x00000020
#define RRF_RT_REG_QWORD 0x00000040
// RRF_RT_DWORD and RRF_RT_QWORD also accept REG_BINARY; RRF_RT_ANY sets all 16 low bits.
#define RRF_RT_DWORD (RRF_RT_REG_BINARY | RRF_RT_REG_DWORD)
#define RRF_RT_QWORD (RRF_RT_REG_BINARY | RRF_RT_REG_QWORD)
#define RRF_RT_ANY 0x0000ffff

#ifdef __cplusplus
extern "C" {
#endif

// `flags` is a mask of RRF_RT_ bits naming the value types the caller accepts.
LSTATUS RegGetValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value_name, DWORD flags,
                     LPDWORD type, PVOID data, LPDWORD data_size);
LSTATUS RegSetKeyValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value_name,
                        DWORD type, LPCVOID data, DWORD data_size);
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR sub_key);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // QUENLO_SIM_WINREG_H_
