#ifndef QUENLO_SIM_DISPLAY_H_
#define QUENLO_SIM_DISPLAY_H_

// The monitors of the Win32 stand-in. After Reset() there is one, the
// primary "monitor1": (0, 0)-(1920, 1080) at 96 DPI.

#include <windows.h>

namespace sim {

HMONITOR PrimaryMonitor();

// Adds a monitor ("monitor2", ...); MonitorFromPoint picks the one that
// contains a point, else the nearest.
HMONITOR AddMonitor(const RECT& rect, UINT dpi);

void SetMonitorDpi(HMONITOR monitor, UINT dpi);

// The monitor's DPI, 0 for a handle that is no monitor. The embedding fake
// answers FlutterDesktopGetDpiForMonitor with it.
UINT MonitorDpi(HMONITOR monitor);

}  // namespace sim

#endif  // QUENLO_SIM_DISPLAY_H_
