#include "command_line.h"

// NOTE: shellapi.h needs the types of windows.h declared first, an order
// that sorting the includes would undo.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cwchar>
#include <memory>

namespace {

struct LocalFreeDeleter {
  void operator()(wchar_t** argv) const { LocalFree(argv); }
};

}  // namespace

std::vector<std::string> CollectCommandLineArguments() {
  int argc = 0;
  std::unique_ptr<wchar_t*[], LocalFreeDeleter> argv(
      CommandLineToArgvW(GetCommandLineW(), &argc));
  if (!argv) return std::vector<std::string>();

  std::vector<std::string> arguments;
  // Element 0 is the program name.
  for (int i = 1; i < argc; i++) arguments.push_back(WideToUtf8(argv[i]));
  return arguments;
}

std::string WideToUtf8(const wchar_t* utf16_string) {
  if (utf16_string == nullptr) return std::string();
  // Length -1: measured with its terminator, which the answer counts.
  int target_length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS,
                                          utf16_string, -1, nullptr, 0,
                                          nullptr, nullptr);
  if (target_length == 0) return std::string();
  int text_length = target_length - 1;
  if (text_length == 0) return std::string();

  std::string utf8_string(text_length, '\0');
  // The explicit length leaves the terminator out: exactly the text bytes.
  int converted = WideCharToMultiByte(
      CP_UTF8, WC_ERR_INVALID_CHARS, utf16_string,
      static_cast<int>(wcslen(utf16_string)), utf8_string.data(), text_length,
      nullptr, nullptr);
  if (converted == 0) return std::string();
  return utf8_string;
}
