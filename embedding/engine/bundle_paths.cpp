/*
 * Turns the assets, ICU data and compiled library paths given to engine creation into absolute
 * paths and checks them on disk. Any path that is not fully qualified is joined to the running
 * executable's folder, and GetFullPathNameW collapses "." and "..". ResolveBundle runs all three
 * through ResolvePiece before it checks any file, so a bad path is reported ahead of a missing
 * file, and the first failure decides the single error line.
 */
#include "bundle_paths.h"

#include <windows.h>

#include "text.h"

namespace standin {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool HasDrive(const std::wstring& path) {
  // Only an ASCII letter followed by a colon counts, so "c:x" has a drive and "1:x" does not.
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') ||
          (path[0] >= L'a' && path[0] <= L'z'));
}

// "C:\..." or a UNC/device path "\\...".
bool IsFullyQualified(const std::wstring& path) {
  // "C:\data" qualifies but "C:data" does not; a single leading separator ("\data") is not
  // qualified either and is later taken to mean the executable's folder.
  if (HasDrive(path)) return path.size() >= 3 && IsSeparator(path[2]);
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// Collapses "." and ".." of an absolute path (which GetFullPathNameW does
// without consulting the current directory).
std::wstring FullPath(const std::wstring& path) {
  // Asked with no buffer, the call answers the size needed including the terminating null; on
  // failure the input is kept as it is.
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  // On success the second call answers the length without the null, e.g. 12 needed, 11 written, so
  // the string is cut to 11; a value not smaller than the buffer means the text did not fit.
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  return full;
}

// Resolves one piece; `what` names it in the error.
bool ResolvePiece(const wchar_t* path, const char* what, std::wstring* resolved,
                  std::string* error) {
  // Refused here because ResolveBundlePath would turn "" into the executable's folder itself.
  if (path == nullptr || path[0] == L'\0') {
    *error = std::string("no path given for the ") + what;
    return false;
  }
  std::string resolve_error;
  *resolved = ResolveBundlePath(path, &resolve_error);
  // The error reads, for example, "the assets folder path names a drive but no folder on it:
  // C:data".
  if (resolved->empty()) {
    *error = std::string("the ") + what + " path " + resolve_error + ": " +
             ToUtf8(path);
    return false;
  }
  return true;
}

}  // namespace

std::wstring ExecutableFolder() {
  // Starts at MAX_PATH characters and doubles (260, 520, 1040...) while the name fills the whole
  // buffer.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(),
                                      static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    // NOTE: a truncated name fills the whole buffer (and XP doesn't even
    // report ERROR_INSUFFICIENT_BUFFER), so grow until it fits.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t last_separator = path.find_last_of(L"\\/");
  // With no separator there is no folder to give, so the answer is empty, which callers treat as
  // unknown.
  if (last_separator == std::wstring::npos) return std::wstring();
  return path.substr(0, last_separator);
}

std::wstring ResolveBundlePath(const std::wstring& path, std::string* error) {
  if (IsFullyQualified(path)) return FullPath(path);
  if (HasDrive(path)) {
    *error = "names a drive but no folder on it";
    return std::wstring();
  }
  std::wstring folder = ExecutableFolder();
  if (folder.empty()) {
    *error = "can't be resolved: the executable's folder is unknown";
    return std::wstring();
  }
  // A leading separator ("\flutter_assets" from an empty folder) means the
  // executable's folder too, not the root of the current drive.
  size_t start = 0;
  while (start < path.size() && IsSeparator(path[start])) start++;
  // Example: folder "C:\app" and "data\..\flutter_assets" give "C:\app\flutter_assets".
  return FullPath(folder + L"\\" + path.substr(start));
}

bool ResolveBundle(const wchar_t* assets_path, const wchar_t* icu_data_path,
                   const wchar_t* aot_library_path, BundlePaths* paths,
                   std::string* error) {
  if (!ResolvePiece(assets_path, "assets folder", &paths->assets_path, error) ||
      !ResolvePiece(icu_data_path, "ICU data file", &paths->icu_data_path,
                    error) ||
      !ResolvePiece(aot_library_path, "compiled Dart library",
                    &paths->aot_library_path, error)) {
    return false;
  }

  // One attribute record is reused for all three checks.
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (!GetFileAttributesExW(paths->assets_path.c_str(), GetFileExInfoStandard,
                            &attributes) ||
      !(attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error = "assets folder not found: " + ToUtf8(paths->assets_path);
    return false;
  }
  if (!GetFileAttributesExW(paths->icu_data_path.c_str(), GetFileExInfoStandard,
                            &attributes) ||
      (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error = "ICU data file not found: " + ToUtf8(paths->icu_data_path);
    return false;
  }
  if (!GetFileAttributesExW(paths->aot_library_path.c_str(),
                            GetFileExInfoStandard, &attributes) ||
      (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error =
        "compiled Dart library not found: " + ToUtf8(paths->aot_library_path);
    return false;
  }
  // Only the library's size is tested, and the record still holds the library because its check
  // was the last successful call; both halves of the 64-bit size being zero means zero bytes.
  if (attributes.nFileSizeHigh == 0 && attributes.nFileSizeLow == 0) {
    *error =
        "compiled Dart library is empty: " + ToUtf8(paths->aot_library_path);
    return false;
  }
  return true;
}

}  // namespace standin
