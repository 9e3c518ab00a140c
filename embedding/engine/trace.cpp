#include "trace.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "text.h"

namespace standin {

namespace {

constexpr wchar_t kTraceVariable[] = L"QUENLO_ENGINE_TRACE";

// The trace file named by the environment, or "" when tracing is off.
// NOTE: read from the Win32 environment, not the C runtime's copy, so that
// a process that sets it with SetEnvironmentVariableW is heard too.
std::wstring TracePath() {
  DWORD length = GetEnvironmentVariableW(kTraceVariable, nullptr, 0);
  if (length <= 1) return std::wstring();
  std::wstring path(length, L'\0');
  length = GetEnvironmentVariableW(kTraceVariable, path.data(), length);
  path.resize(length);
  return path;
}

// Plugins may use the messenger from their own threads.
std::mutex& TraceMutex() {
  static std::mutex* const mutex = new std::mutex();
  return *mutex;
}

}  // namespace

bool TraceEnabled() { return !TracePath().empty(); }

TraceLine::TraceLine(const char* event) {
  json_ = "{\"event\":" + JsonString(event);
}

void TraceLine::AddKey(const char* key) {
  json_ += ',';
  json_ += JsonString(key);
  json_ += ':';
}

TraceLine& TraceLine::Add(const char* key, const std::string& utf8_text) {
  AddKey(key);
  json_ += JsonString(utf8_text);
  return *this;
}

TraceLine& TraceLine::Add(const char* key, const char* utf8_text) {
  AddKey(key);
  json_ += utf8_text ? JsonString(utf8_text) : std::string("null");
  return *this;
}

TraceLine& TraceLine::Add(const char* key, const std::wstring& text) {
  return Add(key, ToUtf8(text));
}

TraceLine& TraceLine::Add(const char* key, int64_t number) {
  AddKey(key);
  json_ += std::to_string(number);
  return *this;
}

TraceLine& TraceLine::AddBool(const char* key, bool value) {
  AddKey(key);
  json_ += value ? "true" : "false";
  return *this;
}

TraceLine& TraceLine::Add(const char* key,
                          const std::vector<std::string>& utf8_list) {
  AddKey(key);
  json_ += '[';
  for (size_t i = 0; i < utf8_list.size(); i++) {
    if (i > 0) json_ += ',';
    json_ += JsonString(utf8_list[i]);
  }
  json_ += ']';
  return *this;
}

void TraceLine::Write() {
  std::wstring path = TracePath();
  if (path.empty()) return;
  std::string line = json_ + "}\n";
  std::lock_guard<std::mutex> lock(TraceMutex());
  FILE* file = _wfopen(path.c_str(), L"ab");
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

}  // namespace standin
