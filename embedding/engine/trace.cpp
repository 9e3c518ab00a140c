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

// Where the trace goes while any hold lasts. Plugins may use the messenger
// from their own threads, hence the mutex.
struct TraceState {
  std::mutex mutex;
  int holds = 0;
  std::wstring path;     // as read at the latest hold; "" when off
  FILE* file = nullptr;  // open while holds > 0 and path names a file
};

// Never destroyed: lines may still come while the process ends.
TraceState& State() {
  static TraceState* const state = new TraceState();
  return *state;
}

void AppendLine(FILE* file, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
}

}  // namespace

TraceHold TraceHold::Begin() {
  TraceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::wstring path = TracePath();
  if (path != state.path || (!state.file && !path.empty())) {
    if (state.file) std::fclose(state.file);
    state.file = path.empty() ? nullptr : _wfopen(path.c_str(), L"ab");
    state.path = path;
  }
  state.holds++;
  TraceHold hold;
  hold.held_ = true;
  return hold;
}

TraceHold::~TraceHold() { End(); }

TraceHold::TraceHold(TraceHold&& other) noexcept : held_(other.held_) {
  other.held_ = false;
}

TraceHold& TraceHold::operator=(TraceHold&& other) noexcept {
  if (this != &other) {
    End();
    held_ = other.held_;
    other.held_ = false;
  }
  return *this;
}

void TraceHold::End() {
  if (!held_) return;
  held_ = false;
  TraceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (--state.holds > 0) return;
  if (state.file) std::fclose(state.file);
  state.file = nullptr;
  state.path.clear();
}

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
  std::string line = json_ + "}\n";
  TraceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.holds > 0) {
    if (state.file) AppendLine(state.file, line);
    return;
  }
  std::wstring path = TracePath();
  if (path.empty()) return;
  FILE* file = _wfopen(path.c_str(), L"ab");
  if (!file) return;
  AppendLine(file, line);
  std::fclose(file);
}

}  // namespace standin
