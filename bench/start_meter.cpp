// start_meter: the driver of the start-up benchmark, a Windows program run
// under Wine. It starts each program given, in turn, and times it from
// outside, the way a user sees it: start, window shown, first frame painted
// (the program idle), then a WM_CLOSE posted to the window and the process's
// exit. Nothing in the measured programs knows it is being measured.
//
//   start_meter [--rounds N] [--warmup N] [--timeout-ms N]
//               [--trace NAME=FILE] NAME=PROGRAM [NAME=PROGRAM...]
//
// Each round runs every program once, starting one program further along
// the list each round (A B, B A, A B, ... for two); warm-up rounds run first
// and are reported with "warmup": true. Every run prints one JSON line:
//   {"program": NAME, "round": R, "warmup": false, "shown_ms": ...,
//    "idle_ms": ..., "exit_ms": ..., "close_to_exit_ms": ...,
//    "peak_working_set_kb": ..., "exit_code": 0}
// or, when the run failed, {"program": NAME, "round": R, "error": "..."}.
// --trace sets QUENLO_ENGINE_TRACE=FILE for NAME's runs (FILE is emptied
// before each) and adds "trace_at_shown": the trace's events when the
// window was first seen visible.

#include <windows.h>
// NOTE: psapi.h needs windows.h's types first.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kDefaultTimeoutMs = 30000;
// How often the window is looked for; Wine's Sleep(1) sleeps about 1 ms.
constexpr DWORD kPollIntervalMs = 1;

struct Program {
  std::wstring name;
  std::wstring path;
  std::wstring trace_file;  // empty: no engine trace
};

struct Options {
  int rounds = 1;
  int warmup = 0;
  DWORD timeout_ms = kDefaultTimeoutMs;
  std::vector<Program> programs;
};

// One run's figures, in milliseconds from just before CreateProcessW.
struct RunResult {
  std::string error;  // empty when the run went through
  double shown_ms = 0;
  double idle_ms = 0;
  double close_ms = 0;
  double exit_ms = 0;
  SIZE_T peak_working_set = 0;
  DWORD exit_code = 0;
  std::string trace_at_shown;  // JSON list, when traced
};

// Converts UTF-16 to UTF-8.
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string result(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      result.data(), size, nullptr, nullptr);
  return result;
}

// Quotes UTF-8 text as a JSON string.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Milliseconds on the performance counter (CLOCK_MONOTONIC under Wine).
double NowMs() {
  static const double ticks_per_ms = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticks_per_ms;
}

// The folder part of `path`, or "" when it has none.
std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

struct WindowSearch {
  DWORD process_id;
  HWND found;
};

// EnumWindows callback: stops at a visible top-level window of the process.
BOOL CALLBACK MatchVisibleWindow(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<WindowSearch*>(lparam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process_id || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// The process's visible top-level window, or null.
HWND FindVisibleWindow(DWORD process_id) {
  WindowSearch search{process_id, nullptr};
  EnumWindows(MatchVisibleWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The "event" names of a JSON-lines trace file, as a JSON list.
std::string TraceEvents(const std::wstring& file) {
  std::string list = "[";
  FILE* stream = _wfopen(file.c_str(), L"rb");
  if (stream) {
    char line[4096];
    bool first = true;
    while (std::fgets(line, sizeof(line), stream)) {
      // Lines start {"event":"NAME", ...
      const char* start = std::strstr(line, "\"event\":\"");
      if (!start) continue;
      start += 9;
      const char* end = std::strchr(start, '"');
      if (!end) continue;
      list += first ? "" : ", ";
      list += JsonString(std::string(start, end));
      first = false;
    }
    std::fclose(stream);
  }
  return list + "]";
}

// Starts `program`, waits for its window and first idle moment, closes it
// and waits for its exit.
RunResult MeasureRun(const Program& program, DWORD timeout_ms) {
  RunResult result;
  if (!program.trace_file.empty()) {
    DeleteFileW(program.trace_file.c_str());
    SetEnvironmentVariableW(L"QUENLO_ENGINE_TRACE", program.trace_file.c_str());
  } else {
    SetEnvironmentVariableW(L"QUENLO_ENGINE_TRACE", nullptr);
  }

  std::wstring command_line = L"\"" + program.path + L"\"";
  std::wstring folder = FolderOf(program.path);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};

  const double start = NowMs();
  if (!CreateProcessW(program.path.c_str(), command_line.data(), nullptr,
                      nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup,
                      &process)) {
    result.error = "CreateProcessW failed: " + std::to_string(GetLastError());
    return result;
  }
  CloseHandle(process.hThread);

  // Shown: the first poll that finds a visible top-level window.
  HWND window = nullptr;
  while (!(window = FindVisibleWindow(process.dwProcessId))) {
    if (WaitForSingleObject(process.hProcess, kPollIntervalMs) !=
        WAIT_TIMEOUT) {
      GetExitCodeProcess(process.hProcess, &result.exit_code);
      result.error = "exited with " + std::to_string(result.exit_code) +
                     " before showing a window";
      CloseHandle(process.hProcess);
      return result;
    }
    if (NowMs() - start > timeout_ms) {
      result.error = "no visible window in time";
      TerminateProcess(process.hProcess, 3);
      CloseHandle(process.hProcess);
      return result;
    }
  }
  result.shown_ms = NowMs() - start;
  if (!program.trace_file.empty()) {
    result.trace_at_shown = TraceEvents(program.trace_file);
  }

  // Idle: the messages of the show, the first paint included, handled and
  // the thread waiting for more.
  DWORD idle = WaitForInputIdle(process.hProcess, timeout_ms);
  result.idle_ms = NowMs() - start;
  if (idle != 0) {
    result.error = "never idle after showing its window";
    TerminateProcess(process.hProcess, 3);
    CloseHandle(process.hProcess);
    return result;
  }

  // NOTE: Wine answers for another process from /proc/<pid>/status, which
  // is gone once the process has exited, so the peak is read now.
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof(counters))) {
    result.peak_working_set = counters.PeakWorkingSetSize;
  }

  result.close_ms = NowMs() - start;
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, timeout_ms) != WAIT_OBJECT_0) {
    result.error = "did not exit after WM_CLOSE";
    TerminateProcess(process.hProcess, 3);
    CloseHandle(process.hProcess);
    return result;
  }
  result.exit_ms = NowMs() - start;
  GetExitCodeProcess(process.hProcess, &result.exit_code);
  CloseHandle(process.hProcess);
  if (result.exit_code != 0) {
    result.error =
        "exited with " + std::to_string(result.exit_code) + " after WM_CLOSE";
  }
  return result;
}

// Writes one run as a JSON line.
void Report(const Program& program, int round, bool warmup,
            const RunResult& result) {
  std::string line = "{\"program\": " + JsonString(Utf8(program.name)) +
                     ", \"round\": " + std::to_string(round) +
                     ", \"warmup\": " + (warmup ? "true" : "false");
  if (!result.error.empty()) {
    line += ", \"error\": " + JsonString(result.error);
  } else {
    char figures[400];
    std::snprintf(
        figures, sizeof(figures),
        ", \"shown_ms\": %.3f, \"idle_ms\": %.3f, \"exit_ms\": %.3f"
        ", \"close_to_exit_ms\": %.3f"
        ", \"peak_working_set_kb\": %llu, \"exit_code\": %lu",
        result.shown_ms, result.idle_ms, result.exit_ms,
        result.exit_ms - result.close_ms,
        static_cast<unsigned long long>(result.peak_working_set / 1024),
        static_cast<unsigned long>(result.exit_code));
    line += figures;
    if (!result.trace_at_shown.empty()) {
      line += ", \"trace_at_shown\": " + result.trace_at_shown;
    }
  }
  line += "}\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

int Usage() {
  std::fputs(
      "usage: start_meter [--rounds N] [--warmup N] [--timeout-ms N]\n"
      "                   [--trace NAME=FILE] NAME=PROGRAM "
      "[NAME=PROGRAM...]\n",
      stderr);
  return 2;
}

// Splits "NAME=VALUE"; false when there is no '='.
bool SplitPair(const std::wstring& text, std::wstring* name,
               std::wstring* value) {
  size_t equals = text.find(L'=');
  if (equals == std::wstring::npos || equals == 0) return false;
  *name = text.substr(0, equals);
  *value = text.substr(equals + 1);
  return true;
}

// Reads the command line; false on a malformed one.
bool ParseOptions(int argc, wchar_t** argv, Options* options) {
  std::vector<std::pair<std::wstring, std::wstring>> traces;
  for (int i = 1; i < argc; i++) {
    std::wstring argument = argv[i];
    bool has_value = i + 1 < argc;
    if (argument == L"--rounds" && has_value) {
      options->rounds = _wtoi(argv[++i]);
    } else if (argument == L"--warmup" && has_value) {
      options->warmup = _wtoi(argv[++i]);
    } else if (argument == L"--timeout-ms" && has_value) {
      options->timeout_ms = static_cast<DWORD>(_wtoi(argv[++i]));
    } else if (argument == L"--trace" && has_value) {
      std::wstring name, file;
      if (!SplitPair(argv[++i], &name, &file)) return false;
      traces.emplace_back(name, file);
    } else {
      Program program;
      if (!SplitPair(argument, &program.name, &program.path)) return false;
      options->programs.push_back(program);
    }
  }
  for (const auto& [name, file] : traces) {
    bool found = false;
    for (Program& program : options->programs) {
      if (program.name == name) {
        program.trace_file = file;
        found = true;
      }
    }
    if (!found) return false;
  }
  return !options->programs.empty() && options->rounds >= 0 &&
         options->warmup >= 0 && options->timeout_ms > 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return Usage();
  // NOTE: under Wine the first use of the desktop starts explorer.exe, which
  // must not happen inside a measured run.
  GetDesktopWindow();

  bool failed = false;
  for (int round = 0; round < options.warmup + options.rounds; round++) {
    bool warmup = round < options.warmup;
    // The order rotates (A B C, B C A, C A B, ...) so that no program
    // always runs right after the same other one.
    for (size_t k = 0; k < options.programs.size(); k++) {
      const Program& program =
          options.programs[(k + round) % options.programs.size()];
      RunResult result = MeasureRun(program, options.timeout_ms);
      failed = failed || !result.error.empty();
      Report(program, warmup ? round + 1 : round - options.warmup + 1, warmup,
             result);
    }
  }
  return failed ? 1 : 0;
}
