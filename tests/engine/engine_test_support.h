#ifndef QUENLO_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_
#define QUENLO_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_

// Helpers for the tests of the stand-in flutter_windows.dll under Wine.

#include <flutter_windows.h>

#include <functional>
#include <string>
#include <vector>

namespace engine_test {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

// The pieces of a bundle folder to make.
struct BundlePieces {
  bool assets = true;
  bool icu_data = true;
  bool aot_library = true;
  bool empty_aot_library = false;
};

// Makes `folder` (and its parents) with the chosen pieces: flutter_assets/
// with AssetManifest.json, icudtl.dat and app.so.
void MakeBundle(const std::wstring& folder, const BundlePieces& pieces = {});

// Creates a folder and its parents; removes one with all it holds.
void MakeFolders(const std::wstring& folder);
void RemoveTree(const std::wstring& folder);
void WriteFile(const std::wstring& path, const std::string& content);

// The folder of the running test program.
std::wstring ExecutableFolder();

// An engine for `folder`\flutter_assets etc. with `arguments`.
FlutterDesktopEngineRef CreateEngine(
    const std::wstring& folder, const std::vector<std::string>& arguments = {});

// What `action` wrote to standard error (file descriptor 2, which the
// DLL's C runtime shares with this program).
std::string CaptureStderr(const std::function<void()>& action);

// Handles every message waiting for this thread.
void PumpMessages();

// Points the engine's trace at a fresh file for the object's life.
class TraceFile {
 public:
  TraceFile();
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // The lines written so far.
  std::vector<std::string> Lines() const;
  const std::wstring& path() const { return path_; }

 private:
  TempFolder folder_;
  std::wstring path_;
};

// The lines whose "event" is `event`.
std::vector<std::string> EventLines(const std::vector<std::string>& lines,
                                    const std::string& event);

// The number after "key": in a trace line, or -1.
long long NumberField(const std::string& line, const std::string& key);

std::string ToUtf8(const std::wstring& text);

}  // namespace engine_test

#endif  // QUENLO_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_
