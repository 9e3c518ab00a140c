// EngineBundle: the paths built from a folder, the move of the argument
// list, and copies that share nothing with their source.

#include "engine_bundle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct FolderCase {
  const char* name;
  std::wstring folder;
  std::wstring assets_path;
  std::wstring icu_data_path;
  std::wstring aot_library_path;
};

const FolderCase kFolderCases[] = {
    {"data", L"data", L"data\\flutter_assets", L"data\\icudtl.dat",
     L"data\\app.so"},
    {"trailing backslash", L"data\\", L"data\\\\flutter_assets",
     L"data\\\\icudtl.dat", L"data\\\\app.so"},
    {"empty", L"", L"\\flutter_assets", L"\\icudtl.dat", L"\\app.so"},
    {"forward slashes", L"C:/Program Files/Quenlo/data",
     L"C:/Program Files/Quenlo/data\\flutter_assets",
     L"C:/Program Files/Quenlo/data\\icudtl.dat",
     L"C:/Program Files/Quenlo/data\\app.so"},
    {"non-existent", L"Q:\\no\\such\\folder",
     L"Q:\\no\\such\\folder\\flutter_assets",
     L"Q:\\no\\such\\folder\\icudtl.dat", L"Q:\\no\\such\\folder\\app.so"},
};

TEST(EngineBundleTest, PathsAreTheFolderAndEachSuffixAsBuilt) {
  for (const FolderCase& test_case : kFolderCases) {
    SCOPED_TRACE(test_case.name);
    EngineBundle bundle(test_case.folder);
    EXPECT_EQ(bundle.assets_path(), test_case.assets_path);
    EXPECT_EQ(bundle.icu_data_path(), test_case.icu_data_path);
    EXPECT_EQ(bundle.aot_library_path(), test_case.aot_library_path);
    EXPECT_EQ(bundle.dart_entrypoint(), "");
    EXPECT_TRUE(bundle.dart_entrypoint_arguments().empty());
    EXPECT_EQ(bundle.first_engine_option(), 0);
    EXPECT_EQ(bundle.second_engine_option(), 0);
  }
}

TEST(EngineBundleTest, ArgumentListIsTakenOverWithoutCopyingAString) {
  // Longer than any small-string buffer, so that each has storage of its
  // own whose address shows whether it moved.
  std::vector<std::string> arguments = {
      "--first-argument-of-the-command-line",
      "second argument with spaces and \xC3\xBC",
      "third-argument-of-the-command-line"};
  std::vector<const char*> storage;
  for (const std::string& argument : arguments) {
    storage.push_back(argument.data());
  }
  EngineBundle bundle(L"data");
  bundle.set_dart_entrypoint_arguments({"an earlier list"});

  bundle.set_dart_entrypoint_arguments(std::move(arguments));

  // NOTE: a moved-from std::vector<std::string> is emptied by libstdc++
  // itself, so this holds with or without the bundle's own clear(); it
  // fails for a bundle that copies or swaps the list without clearing it.
  EXPECT_TRUE(arguments.empty());
  const std::vector<std::string>& taken = bundle.dart_entrypoint_arguments();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0], "--first-argument-of-the-command-line");
  EXPECT_EQ(taken[1], "second argument with spaces and \xC3\xBC");
  EXPECT_EQ(taken[2], "third-argument-of-the-command-line");
  for (size_t i = 0; i < taken.size(); i++) {
    EXPECT_EQ(taken[i].data(), storage[i]) << "argument " << i << " copied";
  }
}

TEST(EngineBundleTest, CopyOutlivesItsSourceAndSharesNothing) {
  auto source = std::make_unique<EngineBundle>(L"C:\\Quenlo\\data");
  source->set_dart_entrypoint_arguments(
      {"--a-long-first-argument-for-the-copy", "second"});

  EngineBundle copy(*source);
  // The source's list is replaced, then the source goes: a copy that shared
  // either with it would change or read freed memory.
  source->set_dart_entrypoint_arguments({"a list given after the copy"});
  source.reset();

  EXPECT_EQ(copy.assets_path(), L"C:\\Quenlo\\data\\flutter_assets");
  EXPECT_EQ(copy.icu_data_path(), L"C:\\Quenlo\\data\\icudtl.dat");
  EXPECT_EQ(copy.aot_library_path(), L"C:\\Quenlo\\data\\app.so");
  EXPECT_EQ(copy.dart_entrypoint(), "");
  EXPECT_EQ(copy.dart_entrypoint_arguments(),
            std::vector<std::string>(
                {"--a-long-first-argument-for-the-copy", "second"}));
  EXPECT_EQ(copy.first_engine_option(), 0);
  EXPECT_EQ(copy.second_engine_option(), 0);
}

}  // namespace
