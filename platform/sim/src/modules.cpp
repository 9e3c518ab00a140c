// Modules and their resources: the executable and a simulated User32.dll
// that may or may not offer EnableNonClientDpiScaling.

#include <cstring>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"
#include "sim/process.h"

namespace sim {
namespace {

// Module handles look like image bases; resources get small numbers.
constexpr uintptr_t kExeModule = 0x140000000;
constexpr uintptr_t kUser32Module = 0x7ffb0000;
constexpr uintptr_t kExeIconBase = 0x50000;
constexpr uintptr_t kSystemIconBase = 0x60000;
constexpr uintptr_t kCursorBase = 0x70000;

// The icons there are: the executable's one icon group (the application
// icon of its resources), and the system's IDI_APPLICATION to IDI_WINLOGO,
// found without a module or in User32.dll.
constexpr uintptr_t kExeIconId = 101;
constexpr uintptr_t kFirstSystemIcon = 32512;
constexpr uintptr_t kLastSystemIcon = 32517;

constexpr char kEnableNonClientDpiScaling[] = "EnableNonClientDpiScaling";

// Holds the switches that SetUser32Available and SetNonClientDpiScalingAvailable turn, plus a
// count of LoadLibrary references. The reset hook in State() puts all four fields back to these
// defaults.
struct ModuleState {
  // When false, User32 is treated as absent in every lookup of its handle or name:
  // GetModuleHandleW, LoadLibrary, GetModuleFileNameW, GetProcAddress and FreeLibrary fail, and
  // LoadIconW no longer treats its handle as the system's.
  bool user32_available = true;
  // Only GetProcAddress reads this. User32 itself still loads when it is false.
  bool nonclient_dpi_scaling_available = true;
  // Each successful LoadLibrary of User32 raises this and FreeLibrary lowers it, never below zero.
  // GetModuleHandleW leaves it unchanged.
  int user32_references = 0;
  std::wstring executable_path = L"C:\\Quenlo\\Quenlo.exe";
};

// Created on first use and never deleted. The static initialiser of `registered` runs once, so the
// reset hook is added exactly once.
ModuleState& State() {
  static auto* const state = new ModuleState();
  static const bool registered =
      (AddResetHook([] { State() = ModuleState(); }), true);
  (void)registered;
  return *state;
}

HMODULE User32Module() {
  // The value is fixed, so every call yields an equal HMODULE. GetProcAddress, FreeLibrary and
  // LoadIconW rely on this for their `==` tests.
  HMODULE module = reinterpret_cast<HMODULE>(kUser32Module);
  // Named on each call because a reset clears the names map, and the log should still read
  // "user32_module" afterwards.
  NameHandle(module, "user32_module");
  return module;
}

// "User32.dll" as Windows matches it: any case, ".dll" optional.
bool IsUser32(const std::wstring& name) {
  std::wstring lower = internal::LowerCase(name);
  return lower == L"user32.dll" || lower == L"user32";
}

std::wstring Widen(const char* text) {
  std::wstring wide;
  // Each byte becomes one wide unit of the same value, so byte 0xE9 becomes U+00E9. Multi-byte
  // UTF-8 sequences are not decoded.
  for (; *text; ++text) wide += static_cast<unsigned char>(*text);
  return wide;
}

// The file-name part of a path.
std::wstring FileName(const std::wstring& path) {
  // Either separator counts. "C:\dir/app.exe" gives "app.exe", and a path without a separator is
  // returned whole.
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// User32 is the only module that can be loaded. Any other name, the executable's included, fails.
// The reference count rises only on success.
HMODULE LoadModule(const std::wstring& name) {
  if (IsUser32(name) && State().user32_available) {
    ++State().user32_references;
    return User32Module();
  }
  internal::SetError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

}  // namespace

// Replaces the stored path. GetModuleHandleW and GetModuleFileNameW read it on every call, so a
// change takes effect at once.
void SetExecutablePath(const std::wstring& path) {
  State().executable_path = path;
}

void SetUser32Available(bool available) {
  State().user32_available = available;
}

void SetNonClientDpiScalingAvailable(bool available) {
  State().nonclient_dpi_scaling_available = available;
}

int User32References() { return State().user32_references; }

namespace internal {

std::wstring ExecutablePath() { return State().executable_path; }

HMODULE ExeModule() {
  HMODULE module = reinterpret_cast<HMODULE>(kExeModule);
  NameHandle(module, "exe_module");
  return module;
}

}  // namespace internal
}  // namespace sim

using sim::internal::Join;

HMODULE GetModuleHandleW(LPCWSTR module_name) {
  sim::RecordCall("GetModuleHandleW", sim::QuotedText(module_name));
  if (sim::ShouldFail("GetModuleHandleW")) {
    sim::internal::SetError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // A null name means the calling executable, as in Windows.
  if (!module_name) return sim::internal::ExeModule();
  // The whole argument is compared with just the file-name part of the configured path. With
  // "C:\dir\app.exe", "APP.EXE" matches but "C:\dir\app.exe" does not.
  if (sim::internal::SameTextIgnoringCase(
          module_name, sim::FileName(sim::State().executable_path))) {
    return sim::internal::ExeModule();
  }
  // User32.dll is loaded in every GUI process.
  if (sim::IsUser32(module_name) && sim::State().user32_available) {
    return sim::User32Module();
  }
  sim::internal::SetError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size) {
  sim::RecordCall("GetModuleFileNameW", Join({sim::HandleName(module),
                                              sim::internal::OutText(file_name),
                                              sim::internal::Dec(size)}));
  if (sim::ShouldFail("GetModuleFileNameW")) {
    sim::internal::SetError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // The module is resolved before the buffer is checked. An unknown module therefore reports
  // ERROR_MOD_NOT_FOUND even when the buffer is also invalid.
  std::wstring path;
  if (!module || module == sim::internal::ExeModule()) {
    path = sim::State().executable_path;
  } else if (module == sim::User32Module() && sim::State().user32_available) {
    path = L"C:\\windows\\system32\\user32.dll";
  } else {
    sim::internal::SetError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (size == 0 || !file_name) {
    sim::internal::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A path that doesn't fit is cut, terminated, and reported with `size`.
  DWORD copied = static_cast<DWORD>(path.size()) < size
                     ? static_cast<DWORD>(path.size())
                     : size - 1;
  // For a 20-unit path: with size 21, 20 units are copied and 20 is returned. With size 20, only
  // 19 fit beside the terminator, so the result is 20 with ERROR_INSUFFICIENT_BUFFER.
  path.copy(file_name, copied);
  file_name[copied] = L'\0';
  if (copied < path.size()) {
    sim::internal::SetError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return copied;
}

HMODULE LoadLibraryA(LPCSTR file_name) {
  sim::RecordCall("LoadLibraryA", sim::QuotedText(file_name));
  // A null name is rejected here, before Widen would dereference it.
  if (sim::ShouldFail("LoadLibraryA") || !file_name) {
    sim::internal::SetError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return sim::LoadModule(sim::Widen(file_name));
}

HMODULE LoadLibraryW(LPCWSTR file_name) {
  sim::RecordCall("LoadLibraryW", sim::QuotedText(file_name));
  if (sim::ShouldFail("LoadLibraryW") || !file_name) {
    sim::internal::SetError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return sim::LoadModule(file_name);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name) {
  sim::RecordCall("GetProcAddress",
                  Join({sim::HandleName(module),
                        IS_INTRESOURCE(proc_name)
                            ? "#" + sim::internal::Dec(
                                        reinterpret_cast<uintptr_t>(proc_name))
                            : sim::QuotedText(proc_name)}));
  if (sim::ShouldFail("GetProcAddress")) {
    sim::internal::SetError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // Only User32 exports anything. The executable's handle, like any other handle, fails with
  // ERROR_INVALID_HANDLE.
  if (module != sim::User32Module() || !sim::State().user32_available) {
    sim::internal::SetError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Ordinals never resolve. Names are compared case-sensitively by strcmp.
  if (!IS_INTRESOURCE(proc_name) &&
      std::strcmp(proc_name, sim::kEnableNonClientDpiScaling) == 0 &&
      sim::State().nonclient_dpi_scaling_available) {
    // The result points at this file's own EnableNonClientDpiScaling, so a call through it is
    // logged and simulated just like a direct call.
    return reinterpret_cast<FARPROC>(
        reinterpret_cast<void*>(&EnableNonClientDpiScaling));
  }
  sim::internal::SetError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  sim::RecordCall("FreeLibrary", sim::HandleName(module));
  if (sim::ShouldFail("FreeLibrary")) {
    sim::internal::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Freeing the executable always succeeds and leaves the User32 count alone.
  if (module == sim::internal::ExeModule()) return TRUE;
  if (module == sim::User32Module() && sim::State().user32_available) {
    // NOTE: User32.dll stays loaded whatever the count; the sim counts only
    // the references taken with LoadLibrary.
    if (sim::State().user32_references > 0) --sim::State().user32_references;
    return TRUE;
  }
  sim::internal::SetError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL EnableNonClientDpiScaling(HWND window) {
  sim::RecordCall("EnableNonClientDpiScaling", sim::HandleName(window));
  if (sim::ShouldFail("EnableNonClientDpiScaling")) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // An unknown window ends the call with FALSE, and whatever LookUpWindowOrFail records stands as
  // the error.
  sim::internal::Window* found = sim::internal::LookUpWindowOrFail(window);
  if (!found) return FALSE;
  // Setting the flag again leaves it set.
  found->nonclient_dpi_scaling = true;
  return TRUE;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR icon_name) {
  sim::RecordCall("LoadIconW", Join({sim::HandleName(instance),
                                     sim::QuotedText(icon_name)}));
  // A null instance, or the User32 handle while it is available, selects the system icons.
  bool from_system = !instance || (instance == sim::User32Module() &&
                                   sim::State().user32_available);
  // A string name maps to id 0, which lies in neither icon range, so it always fails.
  uintptr_t id = IS_INTRESOURCE(icon_name)
                     ? reinterpret_cast<uintptr_t>(icon_name)
                     : 0;  // no named icon exists
  // The executable's handle finds only id 101. The system sources find only 32512 to 32517. Any
  // other instance finds nothing.
  bool exists =
      (instance == sim::internal::ExeModule() && id == sim::kExeIconId) ||
      (from_system && id >= sim::kFirstSystemIcon &&
       id <= sim::kLastSystemIcon);
  if (sim::ShouldFail("LoadIconW") || !exists) {
    // NOTE: Wine answers this for any icon that a module lacks.
    sim::internal::SetError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  // Icons are shared: every load of one gives the same handle.
  HICON icon = reinterpret_cast<HICON>(
      (from_system ? sim::kSystemIconBase : sim::kExeIconBase) + id);
  // System id 32512 gives handle 0x60000 + 0x7F00 = 0x67F00, named "system_icon32512". The
  // executable's icon gives 0x50065, named "icon101".
  sim::NameHandle(icon,
                  (from_system ? "system_icon" : "icon") + std::to_string(id));
  return icon;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR cursor_name) {
  sim::RecordCall("LoadCursorW", Join({sim::HandleName(instance),
                                       sim::QuotedText(cursor_name)}));
  // Only the system's cursors exist: the executable has none.
  if (sim::ShouldFail("LoadCursorW") || instance ||
      !IS_INTRESOURCE(cursor_name)) {
    sim::internal::SetError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  uintptr_t id = reinterpret_cast<uintptr_t>(cursor_name);
  // Id 32512 gives 0x77F00, named "cursor32512". The same id always yields the same handle.
  HCURSOR cursor = reinterpret_cast<HCURSOR>(sim::kCursorBase + id);
  sim::NameHandle(cursor, "cursor" + std::to_string(id));
  return cursor;
}
