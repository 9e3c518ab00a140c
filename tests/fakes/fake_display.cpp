// The fake's display functions: the monitor's DPI comes from the sim's
// monitors, and resynchronising the output streams only records.

#include <flutter_windows.h>
#include <sim/call_log.h>
#include <sim/display.h>
#include <sim/names.h>

UINT FlutterDesktopGetDpiForMonitor(HMONITOR monitor) {
  sim::RecordCall("FlutterDesktopGetDpiForMonitor", sim::HandleName(monitor));
  // Like the real one: 96 where the monitor's DPI can't be told.
  UINT dpi = sim::MonitorDpi(monitor);
  return dpi != 0 ? dpi : 96;
}

void FlutterDesktopResyncOutputStreams(void) {
  sim::RecordCall("FlutterDesktopResyncOutputStreams");
}
