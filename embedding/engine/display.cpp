// What the engine tells about the display, and its output streams.

#include <flutter_windows.h>

#include <cstdio>
#include <iostream>

#include "trace.h"

namespace {

constexpr UINT kDefaultDpi = 96;

// GetDpiForMonitor's MONITOR_DPI_TYPE: the DPI after the user's scaling.
constexpr int kMdtEffectiveDpi = 0;

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// The monitor's effective DPI through shcore, or 0 where it can't tell.
// NOTE: shcore.dll (Windows 8.1 on) is loaded at run time so that the DLL
// still loads where it is missing.
UINT EffectiveDpi(HMONITOR monitor) {
  HMODULE shcore = LoadLibraryW(L"shcore.dll");
  if (!shcore) return 0;
  UINT dpi = 0;
  auto get_dpi = reinterpret_cast<GetDpiForMonitorFn>(
      reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  if (get_dpi && SUCCEEDED(get_dpi(monitor, kMdtEffectiveDpi, &dpi_x, &dpi_y)))
    dpi = dpi_x;
  FreeLibrary(shcore);
  return dpi;
}

// The system DPI from the screen's device context, or 0.
UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 0;
}

}  // namespace

UINT FlutterDesktopGetDpiForMonitor(HMONITOR monitor) {
  UINT dpi = EffectiveDpi(monitor);
  if (dpi == 0) dpi = SystemDpi();
  return dpi != 0 ? dpi : kDefaultDpi;
}

void FlutterDesktopResyncOutputStreams(void) {
  // The C streams are the C runtime's, shared with the host, so a reopened
  // stdout/stderr is already ours; the C++ streams of this DLL may have
  // failed while there was no console and keep that state until cleared.
  std::fflush(stdout);
  std::fflush(stderr);
  std::ios::sync_with_stdio(true);
  std::cout.clear();
  std::cerr.clear();
  std::clog.clear();
  standin::TraceLine("resync_output_streams").Write();
}
