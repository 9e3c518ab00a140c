// Fuzzes the strict UTF-16 to UTF-8 conversion: every answer is strict
// UTF-8; well-formed input comes back unchanged when decoded again;
// ill-formed input gives "".

#include <sim/sim.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "command_line.h"
#include "fuzz_check.h"
#include "utf_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string units = fuzz::UnitsFromBytes(data, size);
  const std::wstring wide = sim::Utf16(units);  // one code unit an element

  const std::string utf8 = WideToUtf8(wide.c_str());

  const std::optional<std::u16string> decoded = fuzz::DecodeUtf8(utf8);
  FUZZ_CHECK(decoded.has_value());
  if (fuzz::IsWellFormedUtf16(units)) {
    FUZZ_CHECK(*decoded == units);
  } else {
    FUZZ_CHECK(utf8.empty());
  }
  // Each conversion is logged; keep the log from growing run after run.
  sim::ClearCalls();
  return 0;
}
