#ifndef QUENLO_ENGINE_BUNDLE_PATHS_H_
#define QUENLO_ENGINE_BUNDLE_PATHS_H_

#include <string>

namespace standin {

// The folder of the running executable, without a trailing separator.
std::wstring ExecutableFolder();

// `path` made absolute: a fully qualified path ("C:\..." or "\\server\...")
// is used as given, anything else is joined to the executable's folder
// (never the current directory, so that a bundle can't be planted there).
// A path that names a drive without a separator ("C:data") depends on that
// drive's current directory and is refused. "" and an error on failure.
std::wstring ResolveBundlePath(const std::wstring& path, std::string* error);

// The three bundle pieces, resolved and checked.
struct BundlePaths {
  std::wstring assets_path;
  std::wstring icu_data_path;
  std::wstring aot_library_path;
};

// Resolves and checks the three paths: the assets folder must be a folder,
// the ICU data a file, the compiled library a non-empty file. On failure
// answers false with one line for the user in `error`.
bool ResolveBundle(const wchar_t* assets_path, const wchar_t* icu_data_path,
                   const wchar_t* aot_library_path, BundlePaths* paths,
                   std::string* error);

}  // namespace standin

#endif  // QUENLO_ENGINE_BUNDLE_PATHS_H_
