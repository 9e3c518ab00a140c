// quenlo_probe: acts on a running Quenlo from outside, for the end-to-end
// tests and the run command. Every command prints one JSON object per line.
//
//   show [--timeout-ms N] [--trace FILE]   wait until the window is shown
//   state                                  the window as it is now
//   dpi-changed DPI LEFT TOP RIGHT BOTTOM [--rect-in both|receiver|sender]
//   send font-change|colorization-change   send the message, then the state
//   close                                  post WM_CLOSE
//   quit CODE                              post WM_QUIT to the window's thread
//   terminate                              end every process owning a window
//   launch [--show N] [--command-line-hex HEX] [--report FILE] PROGRAM
//                                          start PROGRAM, wait, pass its exit;
//                                          the lines "launched" and
//                                          "exit_code" go to FILE if given
//   startup-info                           this process's show command and
//                                          command line (checks `launch`)

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kWindowClass[] = L"FLUTTER_RUNNER_WIN32_WINDOW";
constexpr wchar_t kWindowTitle[] = L"Quenlo";
constexpr DWORD kDefaultTimeoutMs = 20000;
constexpr UINT kSendTimeoutMs = 10000;
// How long Quenlo's thread runs between two looks while it is watched.
constexpr int kStepMicroseconds = 200;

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

// Quotes UTF-16 text as a JSON string.
std::string JsonString(const std::wstring& text) {
  std::string out = "\"";
  for (char c : Utf8(text)) {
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

std::string JsonRect(const RECT& rect) {
  char text[80];
  std::snprintf(text, sizeof(text), "[%ld, %ld, %ld, %ld]", rect.left, rect.top,
                rect.right, rect.bottom);
  return text;
}

std::string JsonBool(bool value) { return value ? "true" : "false"; }

std::wstring ClassName(HWND window) {
  wchar_t name[256] = L"";
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring Title(HWND window) {
  wchar_t title[256] = L"";
  GetWindowTextW(window, title, 256);
  return title;
}

// Prints one JSON line and makes sure it leaves the process at once.
void Emit(const std::string& json, FILE* stream = stdout) {
  std::fputs(json.c_str(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

// Reports an error; `fields` adds JSON fields (", \"name\": value...").
int Fail(const std::string& message, const std::string& fields = "") {
  Emit("{\"error\": " +
       JsonString(std::wstring(message.begin(), message.end())) + fields + "}");
  return 2;
}

HWND FindQuenlo() { return FindWindowW(kWindowClass, kWindowTitle); }

// EnumWindows callback: appends `window` as JSON to the list at `list`.
BOOL CALLBACK AddTopLevelWindow(HWND window, LPARAM list) {
  auto& windows = *reinterpret_cast<std::string*>(list);
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  if (windows.size() > 1) windows += ", ";
  windows += "{\"class\": " + JsonString(ClassName(window)) +
             ", \"title\": " + JsonString(Title(window)) +
             ", \"process_id\": " + std::to_string(process_id) + "}";
  return TRUE;
}

// This thread's desktop and the top-level windows on it, as JSON fields:
// where Quenlo's window was not found, they show what this probe saw.
std::string DescribeDesktop() {
  wchar_t name[128] = L"";
  GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME,
                            name, sizeof(name), nullptr);
  std::string windows = "[";
  EnumWindows(AddTopLevelWindow, reinterpret_cast<LPARAM>(&windows));
  return ", \"desktop\": " + JsonString(name) +
         ", \"top_level_windows\": " + windows + "]";
}

// Size in bytes of `path` as it stands, or -1.
long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return -1;
  }
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The child windows of `parent`, in z-order.
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// Describes the window, its children and the focus of its thread as JSON.
std::string DescribeWindow(HWND window) {
  DWORD process_id = 0;
  DWORD thread_id = GetWindowThreadProcessId(window, &process_id);
  RECT window_rect{}, client_rect{};
  GetWindowRect(window, &window_rect);
  GetClientRect(window, &client_rect);
  // NOTE: GetFocus answers only for the caller's own thread; the window's
  // thread is asked through GetGUIThreadInfo.
  GUITHREADINFO thread_info{};
  thread_info.cbSize = sizeof(thread_info);
  HWND focus = GetGUIThreadInfo(thread_id, &thread_info) ? thread_info.hwndFocus
                                                         : nullptr;

  std::string children = "[";
  for (HWND child : Children(window)) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    if (children.size() > 1) children += ", ";
    children += "{\"class\": " + JsonString(ClassName(child)) +
                ", \"rect\": " + JsonRect(rect) + ", \"style\": " +
                std::to_string(GetWindowLongW(child, GWL_STYLE) & 0xFFFFFFFFu) +
                ", \"visible\": " + JsonBool(IsWindowVisible(child)) +
                ", \"focused\": " + JsonBool(focus == child) + "}";
  }
  children += "]";

  return "{\"class\": " + JsonString(ClassName(window)) +
         ", \"title\": " + JsonString(Title(window)) +
         ", \"process_id\": " + std::to_string(process_id) +
         ", \"thread_id\": " + std::to_string(thread_id) + ", \"style\": " +
         std::to_string(GetWindowLongW(window, GWL_STYLE) & 0xFFFFFFFFu) +
         ", \"ex_style\": " +
         std::to_string(GetWindowLongW(window, GWL_EXSTYLE) & 0xFFFFFFFFu) +
         ", \"visible\": " + JsonBool(IsWindowVisible(window)) +
         ", \"iconic\": " + JsonBool(IsIconic(window)) +
         ", \"zoomed\": " + JsonBool(IsZoomed(window)) +
         ", \"window_rect\": " + JsonRect(window_rect) +
         ", \"client_rect\": " + JsonRect(client_rect) +
         ", \"children\": " + children + "}";
}

// Lets `thread` run for about `microseconds`, then stops it again.
void RunBriefly(HANDLE thread, int microseconds) {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  ResumeThread(thread);
  do {
    QueryPerformanceCounter(&now);
  } while ((now.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart <
           microseconds);
  SuspendThread(thread);
  // NOTE: SuspendThread returns before the thread has stopped; asking for
  // its context waits until it has.
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  GetThreadContext(thread, &context);
}

// Waits for the window to exist and be visible. Prints {"watching": true}
// first, so that a caller can start Quenlo only once it is watched.
//
// From the moment the window is found (it exists hidden while
// CreateWindowExW runs), the window's thread is frozen for every look and
// let run in steps of a fraction of a millisecond, so that each look at its
// visibility and the trace's size sees one moment of Quenlo. The report
// gives the trace's size at the first look that found the window visible.
// NOTE: Wine 8 raises no EVENT_OBJECT_SHOW, and everything from the end of
// CreateWindowExW to the first frame takes about a millisecond: polling
// alone could not tell the order of showing and the trace's events.
int Show(DWORD timeout_ms, const std::wstring& trace) {
  Emit("{\"watching\": true}");
  const DWORD start = GetTickCount();
  // By class alone: the title comes only with WM_NCCREATE.
  HWND window = nullptr;
  while (!(window = FindWindowW(kWindowClass, nullptr))) {
    if (GetTickCount() - start >= timeout_ms) {
      return Fail("window not found", DescribeDesktop());
    }
    Sleep(1);
  }
  const bool seen_hidden = !IsWindowVisible(window);
  HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE,
                             GetWindowThreadProcessId(window, nullptr));
  if (!thread) return Fail("cannot open the window's thread");

  SuspendThread(thread);
  long long trace_bytes = -1;
  bool visible = false;
  while (GetTickCount() - start < timeout_ms && IsWindow(window)) {
    if (IsWindowVisible(window)) {
      visible = true;
      trace_bytes = trace.empty() ? -1 : FileSize(trace);
      break;
    }
    RunBriefly(thread, kStepMicroseconds);
  }
  ResumeThread(thread);
  CloseHandle(thread);
  if (!visible) return Fail("window never became visible");
  Emit("{\"seen_hidden\": " + JsonBool(seen_hidden) +
       ", \"trace_bytes_when_visible\": " + std::to_string(trace_bytes) +
       ", \"window\": " + DescribeWindow(window) + "}");
  return 0;
}

// Finds the window or reports that there is none.
HWND RequireQuenlo() {
  HWND window = FindQuenlo();
  if (!window) Fail("window not found", DescribeDesktop());
  return window;
}

int State() {
  HWND window = RequireQuenlo();
  if (!window) return 2;
  Emit("{\"window\": " + DescribeWindow(window) + "}");
  return 0;
}

// Sends `message` and prints its answer and the window's state after it.
int SendAndDescribe(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                    const std::string& extra) {
  DWORD_PTR result = 0;
  LRESULT sent = SendMessageTimeoutW(window, message, wparam, lparam,
                                     SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
  if (!sent) return Fail("message not delivered");
  Emit("{\"result\": " + std::to_string(static_cast<long long>(result)) +
       extra + ", \"window\": " + DescribeWindow(window) + "}");
  return 0;
}

// Sends WM_DPICHANGED with a suggested rectangle. Its lparam points to a
// RECT in the receiver's address space, so the RECT is written into the
// receiver; `rect_in` also (or only) places it at the same address here.
// NOTE: this covers Windows, where the pointer is passed through as it is,
// and a system that marshals the RECT from the sender's memory.
int DpiChanged(UINT dpi, const RECT& suggested, const std::string& rect_in) {
  HWND window = RequireQuenlo();
  if (!window) return 2;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                  FALSE, process_id);
  if (!process) return Fail("cannot open the window's process");
  void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT),
                                MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return Fail("cannot allocate in the window's process");

  RECT empty{};
  const RECT& in_receiver = rect_in == "sender" ? empty : suggested;
  WriteProcessMemory(process, remote, &in_receiver, sizeof(RECT), nullptr);
  void* local = VirtualAlloc(remote, sizeof(RECT), MEM_RESERVE | MEM_COMMIT,
                             PAGE_READWRITE);
  if (local == remote) {
    *static_cast<RECT*>(local) = rect_in == "receiver" ? empty : suggested;
  }

  int code = SendAndDescribe(
      window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
      reinterpret_cast<LPARAM>(remote),
      ", \"rect_in\": \"" + rect_in +
          "\", \"same_address_here\": " + JsonBool(local == remote));
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  if (local) VirtualFree(local, 0, MEM_RELEASE);
  CloseHandle(process);
  return code;
}

int Send(const std::wstring& what) {
  UINT message;
  if (what == L"font-change") {
    message = WM_FONTCHANGE;
  } else if (what == L"colorization-change") {
    message = WM_DWMCOLORIZATIONCOLORCHANGED;
  } else {
    return Fail("unknown message");
  }
  HWND window = RequireQuenlo();
  if (!window) return 2;
  return SendAndDescribe(window, message, 0, 0, "");
}

int Close() {
  HWND window = RequireQuenlo();
  if (!window) return 2;
  if (!PostMessageW(window, WM_CLOSE, 0, 0)) return Fail("post failed");
  Emit("{\"posted\": \"WM_CLOSE\"}");
  return 0;
}

int Quit(int code) {
  HWND window = RequireQuenlo();
  if (!window) return 2;
  DWORD thread_id = GetWindowThreadProcessId(window, nullptr);
  if (!PostThreadMessageW(thread_id, WM_QUIT, static_cast<WPARAM>(code), 0)) {
    return Fail("post failed");
  }
  Emit("{\"posted\": \"WM_QUIT\", \"code\": " + std::to_string(code) + "}");
  return 0;
}

// Ends the processes of all windows left over, e.g. after a failed test.
int Terminate() {
  int count = 0;
  for (HWND window; (window = FindQuenlo()) != nullptr && count < 16;) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    HANDLE process =
        OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process_id);
    if (!process) return Fail("cannot open the window's process");
    TerminateProcess(process, 99);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
    ++count;
  }
  Emit("{\"terminated\": " + std::to_string(count) + "}");
  return 0;
}

// Decodes hex digits into UTF-8 bytes and those into UTF-16.
// NOTE: hex keeps the command line clear of every shell's and Wine's own
// quoting and of the Unix locale, so the child gets exactly these characters.
bool DecodeHexUtf8(const std::wstring& hex, std::wstring* text) {
  if (hex.size() % 2) return false;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    wchar_t pair[3] = {hex[i], hex[i + 1], 0};
    wchar_t* end = nullptr;
    bytes += static_cast<char>(std::wcstoul(pair, &end, 16));
    if (*end) return false;
  }
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                 static_cast<int>(bytes.size()), nullptr, 0);
  if (size == 0 && !bytes.empty()) return false;
  text->assign(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                      text->data(), size);
  return true;
}

// Starts `program` with an exact command line and show command, sharing
// this process's standard streams, and exits with its exit code; says on
// `report` when it has started it and how it ended.
int Launch(const std::wstring& program, std::wstring command_line, int show,
           FILE* report) {
  if (command_line.empty()) command_line = L"\"" + program + L"\"";
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT,
                         HANDLE_FLAG_INHERIT);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  if (show >= 0) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
  }

  // The child dies with this launcher, so a killed test leaves nothing.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) {
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                            sizeof(limits));
  }

  PROCESS_INFORMATION process{};
  std::vector<wchar_t> buffer(command_line.begin(), command_line.end());
  buffer.push_back(L'\0');
  if (!CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    return Fail("CreateProcessW failed: " + std::to_string(GetLastError()));
  }
  if (job) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  Emit("{\"launched\": " + std::to_string(process.dwProcessId) + "}", report);

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  Emit("{\"exit_code\": " + std::to_string(exit_code) + "}", report);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(exit_code);
}

int StartupInfo() {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  Emit("{\"flags\": " + std::to_string(startup.dwFlags) +
       ", \"show_window\": " + std::to_string(startup.wShowWindow) +
       ", \"command_line\": " + JsonString(GetCommandLineW()) + "}");
  return 0;
}

// The value after option `name` in args[from...], or `fallback`.
std::wstring Option(const std::vector<std::wstring>& args, size_t from,
                    const std::wstring& name, const std::wstring& fallback) {
  for (size_t i = from; i + 1 < args.size(); ++i) {
    if (args[i] == name) return args[i + 1];
  }
  return fallback;
}

int Usage() {
  std::fputs(
      "usage: quenlo_probe show|state|dpi-changed|send|close|quit|terminate|"
      "launch|startup-info ...\n",
      stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // NOTE: a DPI-unaware caller is shown rectangles scaled to 96 DPI; Quenlo
  // is DPI-aware, and its rectangles are wanted in physical pixels.
  SetProcessDPIAware();
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::wstring& command = args[0];

  if (command == L"show") {
    DWORD timeout = std::wcstoul(
        Option(args, 1, L"--timeout-ms", std::to_wstring(kDefaultTimeoutMs))
            .c_str(),
        nullptr, 10);
    return Show(timeout, Option(args, 1, L"--trace", L""));
  }
  if (command == L"state") return State();
  if (command == L"dpi-changed" && args.size() >= 6) {
    RECT suggested = {std::wcstol(args[2].c_str(), nullptr, 10),
                      std::wcstol(args[3].c_str(), nullptr, 10),
                      std::wcstol(args[4].c_str(), nullptr, 10),
                      std::wcstol(args[5].c_str(), nullptr, 10)};
    std::wstring rect_in = Option(args, 6, L"--rect-in", L"both");
    return DpiChanged(std::wcstoul(args[1].c_str(), nullptr, 10), suggested,
                      Utf8(rect_in));
  }
  if (command == L"send" && args.size() == 2) return Send(args[1]);
  if (command == L"close") return Close();
  if (command == L"quit" && args.size() == 2) {
    return Quit(std::wcstol(args[1].c_str(), nullptr, 10));
  }
  if (command == L"terminate") return Terminate();
  if (command == L"launch" && args.size() >= 2) {
    std::wstring command_line;
    if (!DecodeHexUtf8(Option(args, 1, L"--command-line-hex", L""),
                       &command_line)) {
      return Fail("bad --command-line-hex");
    }
    int show =
        std::wcstol(Option(args, 1, L"--show", L"-1").c_str(), nullptr, 10);
    std::wstring report_path = Option(args, 1, L"--report", L"");
    FILE* report = stdout;
    if (!report_path.empty() &&
        !(report = _wfopen(report_path.c_str(), L"wb"))) {
      return Fail("cannot write --report " + Utf8(report_path));
    }
    return Launch(args.back(), command_line, show, report);
  }
  if (command == L"startup-info") return StartupInfo();
  return Usage();
}
