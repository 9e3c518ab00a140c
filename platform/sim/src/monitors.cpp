// Monitors, each with a rectangle and a DPI.

#include <vector>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/display.h"
#include "sim/names.h"

namespace sim {
namespace {

// The rectangle's right and bottom edges lie outside the monitor, as DistanceSquared treats them.
struct Monitor {
  RECT rect;
  UINT dpi;
};

struct MonitorState {
  // The list starts with one monitor and only grows, so index 0, the primary, always exists.
  std::vector<Monitor> monitors = {{{0, 0, 1920, 1080}, 96}};
};

// The reset hook restores the single default monitor, dropping any that AddMonitor added.
MonitorState& State() {
  static auto* const state = new MonitorState();
  static const bool registered =
      (AddResetHook([] { State() = MonitorState(); }), true);
  (void)registered;
  return *state;
}

// Monitor handles are 0x20000 + 4 * number, named "monitor<number>".
constexpr uintptr_t kMonitorBase = 0x20000;

HMONITOR HandleOf(size_t index) {
  // Index 0 gives 0x20004, named "monitor1"; index 1 gives 0x20008.
  HMONITOR monitor = reinterpret_cast<HMONITOR>(kMonitorBase + 4 * (index + 1));
  NameHandle(monitor, "monitor" + std::to_string(index + 1));
  return monitor;
}

Monitor* Find(HMONITOR handle) {
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  // Values at or below the base, and values not four apart from it, are rejected. 0x20000 and
  // 0x20006 both give null.
  if (value <= kMonitorBase || (value - kMonitorBase) % 4 != 0) return nullptr;
  // 0x20008 gives (8 / 4) - 1 = 1. An index past the list's end gives null.
  size_t index = (value - kMonitorBase) / 4 - 1;
  auto& monitors = State().monitors;
  return index < monitors.size() ? &monitors[index] : nullptr;
}

// Squared distance from a point to a rectangle (0 inside it).
int64_t DistanceSquared(const RECT& rect, LONG x, LONG y) {
  // For {0, 0, 1920, 1080}, x = 1920 is one step past the right edge, so dx = 1. x = -3 gives dx =
  // 3.
  int64_t dx = x < rect.left ? rect.left - x
                             : (x >= rect.right ? x - rect.right + 1 : 0);
  int64_t dy = y < rect.top ? rect.top - y
                            : (y >= rect.bottom ? y - rect.bottom + 1 : 0);
  return dx * dx + dy * dy;
}

// The monitor containing (x, y), else as `flags` says.
HMONITOR ForPoint(LONG x, LONG y, DWORD flags) {
  const auto& monitors = State().monitors;
  size_t nearest = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    // The first monitor that contains the point wins, even if later ones overlap it.
    if (DistanceSquared(monitors[i].rect, x, y) == 0) return HandleOf(i);
    // The strict `<` keeps the earlier monitor when two are equally near.
    if (DistanceSquared(monitors[i].rect, x, y) <
        DistanceSquared(monitors[nearest].rect, x, y)) {
      nearest = i;
    }
  }
  // Flags are compared whole. Any value other than these two, MONITOR_DEFAULTTONULL among them,
  // gives null for a point outside every monitor.
  if (flags == MONITOR_DEFAULTTONEAREST) return HandleOf(nearest);
  if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(0);
  return nullptr;
}

}  // namespace

HMONITOR PrimaryMonitor() { return HandleOf(0); }

// Indices are never removed except by a reset, so the returned handle stays valid until then.
HMONITOR AddMonitor(const RECT& rect, UINT dpi) {
  State().monitors.push_back({rect, dpi});
  return HandleOf(State().monitors.size() - 1);
}

void SetMonitorDpi(HMONITOR monitor, UINT dpi) {
  // An unknown handle is ignored without an error.
  if (Monitor* found = Find(monitor)) found->dpi = dpi;
}

UINT MonitorDpi(HMONITOR monitor) {
  Monitor* found = Find(monitor);
  // 0 means the handle is unknown.
  return found ? found->dpi : 0;
}

namespace internal {

RECT PrimaryMonitorRect() { return State().monitors.front().rect; }

}  // namespace internal
}  // namespace sim

using sim::internal::Dec;
using sim::internal::Join;

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  sim::RecordCall("MonitorFromPoint",
                  Join({Dec(point.x), Dec(point.y), sim::Hex(flags)}));
  // Failure returns null without setting an error.
  if (sim::ShouldFail("MonitorFromPoint")) return nullptr;
  return sim::ForPoint(point.x, point.y, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
  sim::RecordCall("MonitorFromWindow",
                  Join({sim::HandleName(window), sim::Hex(flags)}));
  if (sim::ShouldFail("MonitorFromWindow")) return nullptr;
  sim::internal::Window* found = sim::internal::LookUpWindowOrFail(window);
  if (!found) return nullptr;
  // NOTE: Windows takes the monitor that the window overlaps most; the sim
  // takes the one under the window's centre.
  POINT origin = sim::internal::ParentClientOrigin(*found);
  // The window's rectangle is relative to its parent's client origin. Rect {100, 100, 300, 200} at
  // origin (0, 0) gives the point (200, 150).
  LONG x = origin.x + (found->rect.left + found->rect.right) / 2;
  LONG y = origin.y + (found->rect.top + found->rect.bottom) / 2;
  return sim::ForPoint(x, y, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  sim::RecordCall("GetMonitorInfoW", Join({sim::HandleName(monitor),
                                           sim::internal::OutText(info)}));
  sim::Monitor* found = sim::Find(monitor);
  if (sim::ShouldFail("GetMonitorInfoW") || !found || !info ||
      info->cbSize < sizeof(MONITORINFO)) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = found->rect;
  // The work area is the whole monitor, with no part reserved.
  info->rcWork = found->rect;
  // The primary is recognised by address, which works because it is always the vector's first
  // element.
  info->dwFlags =
      found == &sim::State().monitors.front() ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}
