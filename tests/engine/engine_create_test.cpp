// Engine creation on a bundle: which folder the paths mean, the line on
// standard error for each missing piece, and the trace of what it was given.

#include <flutter_windows.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine_test_support.h"

namespace {

using engine_test::BundlePieces;
using engine_test::CaptureStderr;
using engine_test::CreateEngine;
using engine_test::EventLines;
using engine_test::ExecutableFolder;
using engine_test::MakeBundle;
using engine_test::NumberField;
using engine_test::TempFolder;
using engine_test::ToUtf8;
using engine_test::TraceFile;

// Every failure line starts with this prefix. Then come the reason, ": ", the full path of the
// missing piece and a single "\n", as the expected strings below put them together.
constexpr char kFailure[] = "Failed to start the Flutter engine: ";

// Makes `folder` the current directory for the object's life.
class CurrentDirectory {
 public:
  // The working directory is saved here and restored in the destructor, so tests that change it
  // leave later tests with the directory they started with.
  explicit CurrentDirectory(const std::wstring& folder) {
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    saved_ = saved;
    SetCurrentDirectoryW(folder.c_str());
  }
  ~CurrentDirectory() { SetCurrentDirectoryW(saved_.c_str()); }

 private:
  std::wstring saved_;
};

// A path as JSON writes it: every backslash doubled.
std::string JsonPath(const std::wstring& path) {
  // Matches the escaping used in the trace file, so paths can be searched for inside trace lines.
  // For example, C:\t\data becomes C:\\t\\data.
  std::string json;
  for (char c : ToUtf8(path)) {
    json += c;
    if (c == '\\') json += '\\';
  }
  return json;
}

// Creation on `folder`, answering the engine and what went to stderr
// (line ends as "\n").
std::string CreateCapturingStderr(const std::wstring& folder,
                                  FlutterDesktopEngineRef* engine) {
  // Dropping every '\r' turns CRLF line ends into "\n". For example, "x\r\n" becomes "x\n", so the
  // expected strings can end in a plain "\n".
  std::string text = CaptureStderr([&] { *engine = CreateEngine(folder); });
  std::string lines;
  for (char c : text) {
    if (c != '\r') lines += c;
  }
  return lines;
}

// One bundle with a single defect, the reason text the line must give, and the suffix that the
// named path adds to the bundle folder.
struct MissingPieceCase {
  const char* name;
  BundlePieces pieces;
  const char* reason;    // what the line says is wrong
  const wchar_t* piece;  // the path it names, after the bundle folder
};

// In these cases, the first three flags of BundlePieces choose whether the assets folder, the ICU
// data and the compiled library exist. The fourth flag leaves the library present but empty.
const MissingPieceCase kMissingPieces[] = {
    {"no assets folder",
     {false, true, true, false},
     "assets folder not found",
     L"\\flutter_assets"},
    {"no ICU data",
     {true, false, true, false},
     "ICU data file not found",
     L"\\icudtl.dat"},
    {"no compiled library",
     {true, true, false, false},
     "compiled Dart library not found",
     L"\\app.so"},
    {"empty compiled library",
     {true, true, true, true},
     "compiled Dart library is empty",
     L"\\app.so"},
};

// Each case gets its own TempFolder, so no bundle from an earlier case is left for a later one to
// find. SCOPED_TRACE adds the case name to any failure message.
TEST(EngineCreateTest, FailsWithOneLineNamingEachMissingPiece) {
  for (const MissingPieceCase& test_case : kMissingPieces) {
    SCOPED_TRACE(test_case.name);
    TempFolder folder;
    // The bundle is a "data" subfolder that MakeBundle creates, not the temporary folder itself.
    std::wstring bundle = folder.path() + L"\\data";
    MakeBundle(bundle, test_case.pieces);

    FlutterDesktopEngineRef engine = nullptr;
    std::string stderr_text = CreateCapturingStderr(bundle, &engine);

    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(stderr_text, std::string(kFailure) + test_case.reason + ": " +
                               ToUtf8(bundle + test_case.piece) + "\n");
  }
}

// A plain file sitting where the assets folder should be counts as a missing folder. The line is
// the same as in the "no assets folder" case.
TEST(EngineCreateTest, AssetsPathNamingAFileIsMissing) {
  TempFolder folder;
  std::wstring bundle = folder.path() + L"\\data";
  MakeBundle(bundle, {false, true, true, false});
  engine_test::WriteFile(bundle + L"\\flutter_assets", "not a folder");

  FlutterDesktopEngineRef engine = nullptr;
  std::string stderr_text = CreateCapturingStderr(bundle, &engine);

  EXPECT_EQ(engine, nullptr);
  EXPECT_EQ(stderr_text, std::string(kFailure) + "assets folder not found: " +
                             ToUtf8(bundle + L"\\flutter_assets") + "\n");
}

// A bundle with every piece creates an engine and writes nothing at all to stderr. Destroying that
// engine reports success.
TEST(EngineCreateTest, CompleteBundleStartsSilently) {
  TempFolder folder;
  MakeBundle(folder.path() + L"\\data");

  FlutterDesktopEngineRef engine = nullptr;
  std::string stderr_text =
      CreateCapturingStderr(folder.path() + L"\\data", &engine);

  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(stderr_text, "");
  EXPECT_TRUE(FlutterDesktopEngineDestroy(engine));
}

// A relative bundle beside the executable, removed afterwards.
class RelativeBundleTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps parallel runs from sharing a bundle in the
  // executable's folder. The destructor removes the bundle even when an assertion ends the test
  // early.
  RelativeBundleTest()
      : name_(L"relative-bundle-" + std::to_wstring(GetCurrentProcessId())),
        beside_executable_(ExecutableFolder() + L"\\" + name_) {}
  ~RelativeBundleTest() override {
    engine_test::RemoveTree(beside_executable_);
  }

  std::wstring name_;
  std::wstring beside_executable_;
  TempFolder elsewhere_;
};

// The bundle exists only beside the executable, and the current directory points elsewhere. So the
// engine can only succeed by resolving the relative name against the executable's folder. The
// trace line's resolved path confirms which folder was used.
TEST_F(RelativeBundleTest, ResolvesAgainstTheExecutablesFolder) {
  MakeBundle(beside_executable_);
  CurrentDirectory current(elsewhere_.path());
  TraceFile trace;

  FlutterDesktopEngineRef engine = CreateEngine(name_);

  ASSERT_NE(engine, nullptr);
  FlutterDesktopEngineDestroy(engine);
  std::vector<std::string> created = EventLines(trace.Lines(), "engine_create");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_NE(created[0].find("\"resolved_assets_path\":\"" +
                            JsonPath(beside_executable_ + L"\\flutter_assets") +
                            "\""),
            std::string::npos)
      << created[0];
}

// Here a bundle of the same name exists only in the current directory. The failure line names the
// path beside the executable, which shows that the current directory is not consulted.
TEST_F(RelativeBundleTest, IgnoresABundleInTheCurrentDirectory) {
  MakeBundle(elsewhere_.path() + L"\\" + name_);
  CurrentDirectory current(elsewhere_.path());

  FlutterDesktopEngineRef engine = nullptr;
  std::string stderr_text = CreateCapturingStderr(name_, &engine);

  EXPECT_EQ(engine, nullptr);
  EXPECT_EQ(stderr_text, std::string(kFailure) + "assets folder not found: " +
                             ToUtf8(beside_executable_ + L"\\flutter_assets") +
                             "\n");
}

// An empty folder still resolves against the executable's folder. "C:data" names a drive but no
// folder on it, and creation refuses it with the joined path, unresolved, in the message.
TEST(EngineCreateTest, PathsThatDependOnTheCurrentDriveAreNotUsedAsSuch) {
  struct Case {
    const wchar_t* folder;
    std::string expected;
  };
  const Case cases[] = {
      // An empty folder gives "\flutter_assets": the executable's folder.
      {L"", std::string(kFailure) + "assets folder not found: " +
                ToUtf8(ExecutableFolder() + L"\\flutter_assets") + "\n"},
      {L"C:data", std::string(kFailure) +
                      "the assets folder path names a drive but no folder on "
                      "it: C:data\\flutter_assets\n"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(ToUtf8(test_case.folder));
    FlutterDesktopEngineRef engine = nullptr;
    std::string stderr_text = CreateCapturingStderr(test_case.folder, &engine);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(stderr_text, test_case.expected);
  }
}

// A nonzero argument count with a null argument list must be refused. The engine variable starts
// as a non-null value so the null check proves the call wrote its result.
TEST(EngineCreateTest, RefusesAnArgumentCountWithoutArguments) {
  TempFolder folder;
  MakeBundle(folder.path());
  std::wstring assets = folder.path() + L"\\flutter_assets";
  std::wstring icu_data = folder.path() + L"\\icudtl.dat";
  std::wstring aot_library = folder.path() + L"\\app.so";
  FlutterDesktopEngineProperties properties = {};
  properties.assets_path = assets.c_str();
  properties.icu_data_path = icu_data.c_str();
  properties.aot_library_path = aot_library.c_str();
  properties.dart_entrypoint = "";
  properties.dart_entrypoint_argc = 2;
  properties.dart_entrypoint_argv = nullptr;

  // Preset to non-null so the check for nullptr below proves the create call wrote its result.
  FlutterDesktopEngineRef engine = reinterpret_cast<FlutterDesktopEngineRef>(1);
  std::string stderr_text =
      CaptureStderr([&] { engine = FlutterDesktopEngineCreate(&properties); });

  EXPECT_EQ(engine, nullptr);
  EXPECT_NE(stderr_text.find("entry-point argument list is invalid"),
            std::string::npos);
}

TEST(EngineTraceTest, EngineCreateLineHoldsPathsAndEscapedArguments) {
  TempFolder folder;
  std::wstring bundle = folder.path() + L"\\data";
  MakeBundle(bundle);
  TraceFile trace;

  FlutterDesktopEngineRef engine = CreateEngine(
      bundle, {"plain", "quote\"back\\slash", "line\nbreak\ttab",
               "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", "\x01", "bad\xFF"});
  ASSERT_NE(engine, nullptr);
  FlutterDesktopEngineDestroy(engine);

  std::vector<std::string> lines = trace.Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The engine id is read from the first line because it is not known in advance. The destroy line
  // must then carry the same id.
  long long id = NumberField(lines[0], "engine");
  std::string assets = JsonPath(bundle + L"\\flutter_assets");
  std::string icu_data = JsonPath(bundle + L"\\icudtl.dat");
  std::string aot_library = JsonPath(bundle + L"\\app.so");
  EXPECT_EQ(lines[0],
            "{\"event\":\"engine_create\",\"engine\":" + std::to_string(id) +
                ",\"assets_path\":\"" + assets + "\",\"icu_data_path\":\"" +
                icu_data + "\",\"aot_library_path\":\"" + aot_library +
                "\",\"resolved_assets_path\":\"" + assets +
                "\",\"resolved_icu_data_path\":\"" + icu_data +
                "\",\"resolved_aot_library_path\":\"" + aot_library +
                "\",\"dart_entrypoint\":\"\",\"arguments\":[\"plain\","
                "\"quote\\\"back\\\\slash\",\"line\\nbreak\\ttab\","
                "\"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\",\"\\u0001\","
                "\"bad\xEF\xBF\xBD\"],\"first_engine_option\":0,"
                "\"second_engine_option\":0}");
  EXPECT_EQ(lines[1], "{\"event\":\"engine_destroy\",\"engine\":" +
                          std::to_string(id) + "}");
}

// Events go to the file the trace variable named when the engine was created. Creating the second
// TraceFile afterwards does not redirect the first engine, so its reload and destroy lines still
// land in the first file.
TEST(EngineTraceTest, FollowsTheVariableAsItWasWhenTheEngineWasCreated) {
  TempFolder folder;
  MakeBundle(folder.path());
  TraceFile first;
  FlutterDesktopEngineRef engine = CreateEngine(folder.path());
  ASSERT_NE(engine, nullptr);

  TraceFile second;  // the variable now names another file
  FlutterDesktopEngineReloadSystemFonts(engine);
  FlutterDesktopEngineDestroy(engine);

  std::vector<std::string> first_lines = first.Lines();
  ASSERT_EQ(first_lines.size(), 3u);
  EXPECT_EQ(EventLines(first_lines, "engine_create").size(), 1u);
  EXPECT_EQ(EventLines(first_lines, "reload_system_fonts").size(), 1u);
  EXPECT_EQ(EventLines(first_lines, "engine_destroy").size(), 1u);
  EXPECT_TRUE(second.Lines().empty());
  // Closed once its last engine has ended: the file can go.
  EXPECT_TRUE(DeleteFileW(first.path().c_str()));

  // A new engine follows the variable.
  FlutterDesktopEngineRef next = CreateEngine(folder.path());
  // A fresh engine picks up the variable's current value, so its create line appears in the second
  // file.
  ASSERT_NE(next, nullptr);
  FlutterDesktopEngineDestroy(next);
  EXPECT_EQ(EventLines(second.Lines(), "engine_create").size(), 1u);
}

}  // namespace
