#ifndef QUENLO_SIM_DWMAPI_H_
#define QUENLO_SIM_DWMAPI_H_

// The Desktop Window Manager of the Win32 stand-in: window attributes are
// kept per window (see sim/window_state.h).

#include "windows.h"

#define DWMWA_USE_IMMERSIVE_DARK_MODE 20

#ifdef __cplusplus
extern "C" {
#endif

HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value,
                              DWORD value_size);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // QUENLO_SIM_DWMAPI_H_
