#ifndef QUENLO_HOST_ENGINE_BUNDLE_H_
#define QUENLO_HOST_ENGINE_BUNDLE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Where the application's compiled Dart code and data lie, and what the Dart
// entry point is started with. A plain value: it checks nothing.
class EngineBundle {
 public:
  // The three paths are `folder` followed by "\flutter_assets",
  // "\icudtl.dat" and "\app.so", kept exactly as built (never resolved).
  explicit EngineBundle(const std::wstring& folder);

  // Deep, member-wise copy in field order.
  EngineBundle(const EngineBundle&) = default;
  EngineBundle& operator=(const EngineBundle&) = default;

  // Takes over `arguments` (UTF-8, in command-line order) without copying a
  // string; `arguments` is left empty.
  void set_dart_entrypoint_arguments(std::vector<std::string>&& arguments);

  const std::wstring& assets_path() const { return assets_path_; }
  const std::wstring& icu_data_path() const { return icu_data_path_; }
  const std::wstring& aot_library_path() const { return aot_library_path_; }
  const std::string& dart_entrypoint() const { return dart_entrypoint_; }
  const std::vector<std::string>& dart_entrypoint_arguments() const {
    return dart_entrypoint_arguments_;
  }
  int32_t first_engine_option() const { return first_engine_option_; }
  int32_t second_engine_option() const { return second_engine_option_; }

 private:
  // Destroyed in reverse: arguments, entry point, then the paths last first.
  std::wstring assets_path_;
  std::wstring icu_data_path_;
  std::wstring aot_library_path_;
  std::string dart_entrypoint_;  // never set: the engine gets an empty name
  std::vector<std::string> dart_entrypoint_arguments_;
  int32_t first_engine_option_ = 0;
  int32_t second_engine_option_ = 0;
};

#endif  // QUENLO_HOST_ENGINE_BUNDLE_H_
