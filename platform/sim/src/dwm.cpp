// The Desktop Window Manager's window attributes, kept per window.

#include <dwmapi.h>

#include <cstring>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"
#include "sim/window_state.h"

namespace sim {

// Answers nullopt both for a window that is gone and for an attribute never stored; only the
// 4-byte values that DwmSetWindowAttribute keeps ever appear here.
std::optional<DWORD> DwmAttribute(HWND window, DWORD attribute) {
  internal::Window* found = internal::LookUpWindow(window);
  if (!found) return std::nullopt;
  auto value = found->dwm_attributes.find(attribute);
  if (value == found->dwm_attributes.end()) return std::nullopt;
  return value->second;
}

}  // namespace sim

HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value,
                              DWORD value_size) {
  // The value is read before the call is recorded so that the record shows it; other sizes are
  // logged as "buffer", a missing pointer as "null".
  DWORD four_bytes = 0;
  if (value && value_size == sizeof(four_bytes)) {
    std::memcpy(&four_bytes, value, sizeof(four_bytes));
  }
  sim::RecordCall("DwmSetWindowAttribute",
                  sim::internal::Join({sim::HandleName(window),
                                       sim::internal::Dec(attribute),
                                       value && value_size == sizeof(four_bytes)
                                           ? sim::internal::Dec(four_bytes)
                                           : (value ? "buffer" : "null"),
                                       sim::internal::Dec(value_size)}));
  // The failure knob comes before the window lookup, so a failing call answers E_FAIL even for a
  // bad handle and stores nothing.
  if (sim::ShouldFail("DwmSetWindowAttribute")) return E_FAIL;
  sim::internal::Window* found = sim::internal::LookUpWindow(window);
  if (!found) return E_HANDLE;
  if (!value) return E_INVALIDARG;
  // NOTE: only 4-byte attributes (all the host uses) are kept.
  if (value_size == sizeof(four_bytes)) {
    found->dwm_attributes[attribute] = four_bytes;
  }
  return S_OK;
}
