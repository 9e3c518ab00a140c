#include "engine_bundle.h"

EngineBundle::EngineBundle(const std::wstring& folder)
    : assets_path_(folder + L"\\flutter_assets"),
      icu_data_path_(folder + L"\\icudtl.dat"),
      aot_library_path_(folder + L"\\app.so") {}

void EngineBundle::set_dart_entrypoint_arguments(
    std::vector<std::string>&& arguments) {
  dart_entrypoint_arguments_ = std::move(arguments);
  // A moved-from vector is only "valid but unspecified"; callers rely on
  // finding it empty.
  arguments.clear();
}
