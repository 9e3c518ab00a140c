// Fuzzes CollectCommandLineArguments over the sim's CommandLineToArgvW:
// one argument for each element after the program name, each strict UTF-8,
// the text of its element when that is well-formed UTF-16 and "" when not,
// and the split command line always released.

#include <sim/sim.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// NOTE: shellapi.h needs the types of windows.h declared first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "command_line.h"
#include "fuzz_check.h"
#include "utf_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::Reset();
  sim::SetCommandLine(fuzz::UnitsFromBytes(data, size));

  const std::vector<std::string> arguments = CollectCommandLineArguments();
  FUZZ_CHECK(sim::LiveLocalAllocations() == 0);

  // The same split, element by element, as the reference.
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  FUZZ_CHECK(split != nullptr && count >= 1);
  FUZZ_CHECK(arguments.size() == static_cast<size_t>(count - 1));
  for (int i = 1; i < count; ++i) {
    std::u16string element;
    for (const wchar_t* unit = split[i]; *unit; ++unit) {
      element.push_back(static_cast<char16_t>(*unit));
    }
    const std::string& argument = arguments[i - 1];
    const std::optional<std::u16string> decoded = fuzz::DecodeUtf8(argument);
    FUZZ_CHECK(decoded.has_value());
    if (fuzz::IsWellFormedUtf16(element)) {
      FUZZ_CHECK(*decoded == element);
    } else {
      FUZZ_CHECK(argument.empty());
    }
  }
  LocalFree(split);
  return 0;
}
