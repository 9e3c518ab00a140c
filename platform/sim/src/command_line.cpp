// The process's command line, CommandLineToArgvW's splitting, and the
// local memory that it hands out.

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"
#include "sim/process.h"

namespace sim {
namespace {

struct CommandLineState {
  std::wstring command_line = L"Quenlo.exe";
  std::set<void*> local_blocks;
  int argv_blocks = 0;
};

CommandLineState& State() {
  static auto* const state = new CommandLineState();
  static const bool registered = (AddResetHook([] {
                                    // Blocks still live are leaked, not freed:
                                    // their owner may still read them.
                                    State() = CommandLineState();
                                  }),
                                  true);
  (void)registered;
  return *state;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Splits a command line as CommandLineToArgvW does: the program name ends
// at the first blank, or at the closing quote when it starts with one (no
// escapes there); in the arguments, 2n backslashes before a quote give n
// backslashes and the quote opens or closes a quoted part, 2n+1 give n
// backslashes and a literal quote, and backslashes before anything else
// stay as they are. Inside a quoted part, "" gives a literal quote and ends
// the quoted part (three quotes in a row make one literal quote).
std::vector<std::wstring> Split(const wchar_t* text) {
  std::vector<std::wstring> arguments;
  std::wstring current;
  const wchar_t* s = text;
  if (*s == L'"') {
    ++s;
    while (*s && *s != L'"') current += *s++;
    if (*s == L'"') ++s;
  } else {
    while (*s && !IsBlank(*s)) current += *s++;
  }
  arguments.push_back(current);
  current.clear();
  while (IsBlank(*s)) ++s;
  if (!*s) return arguments;

  int quotes = 0;  // 1 inside a quoted part
  size_t backslashes = 0;
  while (*s) {
    if (IsBlank(*s) && quotes == 0) {
      arguments.push_back(current);
      current.clear();
      while (IsBlank(*s)) ++s;
      backslashes = 0;
      if (!*s) return arguments;
    } else if (*s == L'\\') {
      current += *s++;
      ++backslashes;
    } else if (*s == L'"') {
      if (backslashes % 2 == 0) {
        current.resize(current.size() - backslashes / 2);
        ++quotes;
      } else {
        current.resize(current.size() - backslashes / 2 - 1);
        current += L'"';
      }
      ++s;
      backslashes = 0;
      while (*s == L'"') {
        if (++quotes == 3) {
          current += L'"';
          quotes = 0;
        }
        ++s;
      }
      if (quotes == 2) quotes = 0;
    } else {
      current += *s++;
      backslashes = 0;
    }
  }
  arguments.push_back(current);
  return arguments;
}

void* Allocate(size_t bytes) {
  void* block = std::calloc(1, bytes ? bytes : 1);
  if (block) State().local_blocks.insert(block);
  return block;
}

}  // namespace

void SetCommandLine(const std::wstring& command_line) {
  State().command_line = command_line;
}

void SetCommandLine(const std::u16string& command_line) {
  State().command_line = Utf16(command_line);
}

int LiveLocalAllocations() {
  return static_cast<int>(State().local_blocks.size());
}

}  // namespace sim

LPWSTR GetCommandLineW(void) {
  sim::RecordCall("GetCommandLineW");
  return sim::State().command_line.data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR command_line, int* argument_count) {
  sim::RecordCall(
      "CommandLineToArgvW",
      sim::internal::Join({sim::QuotedText(command_line),
                           sim::internal::OutText(argument_count)}));
  if (sim::ShouldFail("CommandLineToArgvW")) {
    sim::internal::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!argument_count) {
    sim::internal::SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::wstring> arguments;
  if (!command_line || !*command_line) {
    // An empty command line gives the executable's path alone.
    arguments.push_back(sim::internal::ExecutablePath());
  } else {
    arguments = sim::Split(command_line);
  }
  // One block: the pointer array (null-terminated), then the strings.
  size_t pointer_bytes = (arguments.size() + 1) * sizeof(wchar_t*);
  size_t text_units = 0;
  for (const std::wstring& argument : arguments) {
    text_units += argument.size() + 1;
  }
  auto* block = static_cast<uint8_t*>(
      sim::Allocate(pointer_bytes + text_units * sizeof(wchar_t)));
  if (!block) {
    sim::internal::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto** argv = reinterpret_cast<wchar_t**>(block);
  auto* text = reinterpret_cast<wchar_t*>(block + pointer_bytes);
  for (size_t i = 0; i < arguments.size(); ++i) {
    argv[i] = text;
    std::memcpy(text, arguments[i].c_str(),
                (arguments[i].size() + 1) * sizeof(wchar_t));
    text += arguments[i].size() + 1;
  }
  argv[arguments.size()] = nullptr;
  *argument_count = static_cast<int>(arguments.size());
  sim::NameHandle(argv, "argv" + std::to_string(++sim::State().argv_blocks));
  return argv;
}

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
  sim::RecordCall(
      "LocalAlloc",
      sim::internal::Join(
          {sim::Hex(flags), sim::internal::Dec(static_cast<int64_t>(bytes))}));
  if (sim::ShouldFail("LocalAlloc")) {
    sim::internal::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* block = sim::Allocate(bytes);
  if (!block) sim::internal::SetError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

HLOCAL LocalFree(HLOCAL memory) {
  sim::RecordCall("LocalFree", sim::HandleName(memory));
  if (!memory) return nullptr;
  if (sim::ShouldFail("LocalFree")) {
    sim::internal::SetError(ERROR_INVALID_HANDLE);
    return memory;
  }
  auto& blocks = sim::State().local_blocks;
  auto found = blocks.find(memory);
  if (found == blocks.end()) {
    sim::internal::SetError(ERROR_INVALID_HANDLE);
    return memory;
  }
  blocks.erase(found);
  std::free(memory);
  return nullptr;
}
