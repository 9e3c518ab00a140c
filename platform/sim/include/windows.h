#ifndef QUENLO_SIM_WINDOWS_H_
#define QUENLO_SIM_WINDOWS_H_

// The Win32 stand-in's <windows.h>: the subset of the SDK that the host
// uses, as it is with WIN32_LEAN_AND_MEAN (shellapi.h, objbase.h and
// dwmapi.h are included separately).

#include "winbase.h"
#include "windef.h"
#include "winerror.h"
#include "winreg.h"
#include "winuser.h"

#endif  // QUENLO_SIM_WINDOWS_H_
