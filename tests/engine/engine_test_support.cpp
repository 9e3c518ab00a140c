/*
 * Builds the scratch material that the engine tests run against: temporary folders made fresh for
 * each object and removed with all they hold, bundle folders with chosen pieces, and an engine
 * created from such a folder. TraceFile owns a TempFolder and, for its lifetime, points the
 * QUENLO_ENGINE_TRACE environment variable at a trace.jsonl inside it. Lines, EventLines and
 * NumberField then read that file back by line, by event prefix and by numeric key. CaptureStderr
 * points descriptor 2 at a temporary file around an action, and PumpMessages drains the calling
 * thread's queue so that work posted to the message loop runs.
 */
#include "engine_test_support.h"

#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine_test {

namespace {

// Shared by every TempFolder in the process; the atomic post-increment gives each object its own
// suffix even when two are built on different threads at once.
std::atomic<int> folder_count{0};

}  // namespace

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // Combines the process id and the counter, e.g. <temp>quenlo-engine-test-1234-0 and then -1, so
  // side-by-side test processes and several folders in one process do not collide; GetTempPathW's
  // result already ends in a backslash.
  path_ = std::wstring(temp) + L"quenlo-engine-test-" +
          std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(folder_count++);
  // Clears anything left under the same name before creating the folder empty.
  RemoveTree(path_);
  MakeFolders(path_);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

void MakeFolders(const std::wstring& folder) {
  // Also creates every missing parent; failure, including when the folder already exists, is not
  // reported.
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  // If the folder is missing or unreadable the loop is skipped and only the final RemoveDirectoryW
  // is tried.
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      // Skipping the self and parent entries keeps the recursion from climbing out of the tree.
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Recurses first so that the subfolder is empty when its own RemoveDirectoryW runs.
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // This succeeds only on an empty folder, hence it comes after the loop.
  RemoveDirectoryW(folder.c_str());
}

void WriteFile(const std::wstring& path, const std::string& content) {
  // Binary mode writes the bytes as given, with no newline translation; an existing file is
  // truncated, and a path that cannot be opened is skipped without notice.
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return;
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

// The files hold short fixed text, enough for each to exist; empty_aot_library matters only when
// aot_library is set, and then app.so has zero bytes.
void MakeBundle(const std::wstring& folder, const BundlePieces& pieces) {
  MakeFolders(folder);
  if (pieces.assets) {
    MakeFolders(folder + L"\\flutter_assets");
    WriteFile(folder + L"\\flutter_assets\\AssetManifest.json", "{}\n");
  }
  if (pieces.icu_data) WriteFile(folder + L"\\icudtl.dat", "icu\n");
  if (pieces.aot_library) {
    WriteFile(folder + L"\\app.so", pieces.empty_aot_library ? "" : "app\n");
  }
}

std::wstring ExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  // Cuts at the last backslash or slash, e.g. C:\t\run.exe gives C:\t.
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

FlutterDesktopEngineRef CreateEngine(
    const std::wstring& folder, const std::vector<std::string>& arguments) {
  std::wstring assets = folder + L"\\flutter_assets";
  std::wstring icu_data = folder + L"\\icudtl.dat";
  std::wstring aot_library = folder + L"\\app.so";
  // argv points into the strings of `arguments`, and the properties point into the local wstrings,
  // so all of them stay valid only until this function returns.
  std::vector<const char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  FlutterDesktopEngineProperties properties = {};
  properties.assets_path = assets.c_str();
  properties.icu_data_path = icu_data.c_str();
  properties.aot_library_path = aot_library.c_str();
  properties.dart_entrypoint = "";
  properties.dart_entrypoint_argc = static_cast<int>(argv.size());
  // With no arguments, argc is 0 and argv is null rather than the data of an empty vector.
  properties.dart_entrypoint_argv = argv.empty() ? nullptr : argv.data();
  return FlutterDesktopEngineCreate(&properties);
}

std::string CaptureStderr(const std::function<void()>& action) {
  TempFolder folder;
  std::wstring path = folder.path() + L"\\stderr.txt";
  // Flushes first so that text written before the action does not land in the capture file.
  std::fflush(stderr);
  // Keeps a copy of the original descriptor 2 so it can be put back afterwards.
  int saved = _dup(2);
  int file = _wopen(path.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
  _dup2(file, 2);
  // Descriptor 2 now holds the file open, so the separate descriptor is no longer needed.
  _close(file);
  action();
  // Flushes again before restoring, so that stdio output from the action reaches the file and not
  // the restored stream.
  std::fflush(stderr);
  _dup2(saved, 2);
  _close(saved);
  // Read after the restore, while `folder` still exists; the file goes with `folder` at return.
  std::ifstream input(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << input.rdbuf();
  return text.str();
}

void PumpMessages() {
  MSG message;
  // A null window with a 0, 0 filter takes every message for this thread, including thread
  // messages, until the queue is empty; messages posted while handling are taken too.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// folder_ is declared before path_ and so is constructed first, which lets path_ be built from it.
TraceFile::TraceFile() : path_(folder_.path() + L"\\trace.jsonl") {
  // Set in this process's environment, so only code that reads the variable after this point sees
  // the path.
  SetEnvironmentVariableW(L"QUENLO_ENGINE_TRACE", path_.c_str());
}

TraceFile::~TraceFile() {
  // A null value removes the variable.
  SetEnvironmentVariableW(L"QUENLO_ENGINE_TRACE", nullptr);
}

std::vector<std::string> TraceFile::Lines() const {
  std::vector<std::string> lines;
  // A missing file gives an empty vector.
  std::ifstream input(path_.c_str(), std::ios::binary);
  std::string line;
  while (std::getline(input, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> EventLines(const std::vector<std::string>& lines,
                                    const std::string& event) {
  std::vector<std::string> found;
  // An exact prefix match, so the event must be the line's first field with no spaces, e.g. frame
  // matches {"event":"frame","number":1} but not {"number":1,"event":"frame"}; the closing quote
  // stops frame from matching frame_x.
  std::string prefix = "{\"event\":\"" + event + "\"";
  for (const std::string& line : lines) {
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  }
  return found;
}

long long NumberField(const std::string& line, const std::string& key) {
  std::string marker = "\"" + key + "\":";
  // Takes the first occurrence anywhere in the line, so the same key in an earlier nested object
  // matches first.
  size_t at = line.find(marker);
  if (at == std::string::npos) return -1;
  // atoll reads the leading digits after the colon, e.g. "number":12} gives 12; a value that is
  // not a number gives 0.
  return std::atoll(line.c_str() + at + marker.size());
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  // With -1 as the source length, the count includes the terminating null, e.g. L"ab" gives 3. The
  // string is therefore sized length - 1, and the second call writes that null into the string's
  // own terminator slot.
  int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0,
                                   nullptr, nullptr);
  std::string utf8(length - 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace engine_test
