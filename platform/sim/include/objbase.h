#ifndef QUENLO_SIM_OBJBASE_H_
#define QUENLO_SIM_OBJBASE_H_

// COM initialisation of the Win32 stand-in: recorded, answered by a knob.

#include "windows.h"

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

#ifdef __cplusplus
extern "C" {
#endif

HRESULT CoInitializeEx(LPVOID reserved, DWORD co_init);
void CoUninitialize(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // QUENLO_SIM_OBJBASE_H_
