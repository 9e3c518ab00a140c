// The console, the C runtime's stream calls, the C++ streams' synchronisation
// with them, and COM initialisation. The stream calls only record: the test
// process's own streams stay as they are.

#include <io.h>
#include <objbase.h>

#include <ios>
#include <set>

#include "internal.h"
#include "sim/call_log.h"
#include "sim/names.h"
#include "sim/process.h"

namespace sim {
namespace {

constexpr errno_t kEinval = 22;

struct ConsoleState {
  bool parent_console = false;
  bool debugger_present = false;
  bool has_console = false;
  // A process starts with the C++ streams synchronised with the C ones.
  bool synced_with_stdio = true;
  HRESULT co_initialize_result = S_OK;
  // Streams that a failed freopen_s has closed: they have no descriptor.
  std::set<FILE*> closed_streams;
};

ConsoleState& State() {
  static auto* const state = new ConsoleState();
  static const bool registered =
      (AddResetHook([] { State() = ConsoleState(); }), true);
  (void)registered;
  return *state;
}

std::string StreamName(FILE* stream) {
  if (stream == stdout) return "stdout";
  if (stream == stderr) return "stderr";
  if (stream == stdin) return "stdin";
  return HandleName(stream);
}

}  // namespace

void SetParentConsole(bool present) { State().parent_console = present; }

void SetDebuggerPresent(bool present) { State().debugger_present = present; }

void SetCoInitializeResult(HRESULT result) {
  State().co_initialize_result = result;
}

}  // namespace sim

BOOL AttachConsole(DWORD process_id) {
  sim::RecordCall("AttachConsole", sim::Hex(process_id));
  sim::ConsoleState& state = sim::State();
  if (sim::ShouldFail("AttachConsole") || state.has_console ||
      process_id != ATTACH_PARENT_PROCESS || !state.parent_console) {
    sim::internal::SetError(state.has_console ? ERROR_ACCESS_DENIED
                                              : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  state.has_console = true;
  return TRUE;
}

BOOL AllocConsole(void) {
  sim::RecordCall("AllocConsole");
  sim::ConsoleState& state = sim::State();
  // A process has at most one console.
  if (sim::ShouldFail("AllocConsole") || state.has_console) {
    sim::internal::SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  state.has_console = true;
  return TRUE;
}

BOOL IsDebuggerPresent(void) {
  sim::RecordCall("IsDebuggerPresent");
  if (sim::ShouldFail("IsDebuggerPresent")) return FALSE;
  return sim::State().debugger_present ? TRUE : FALSE;
}

errno_t freopen_s(FILE** reopened, const char* path, const char* mode,
                  FILE* stream) {
  std::string stream_name = sim::StreamName(stream);
  sim::RecordCall("freopen_s",
                  sim::internal::Join({sim::internal::OutText(reopened),
                                       sim::QuotedText(path),
                                       sim::QuotedText(mode), stream_name}));
  if (sim::ShouldFail("freopen_s") ||
      sim::ShouldFail("freopen_s:" + stream_name) || !reopened || !path ||
      !mode || !stream) {
    if (reopened) *reopened = nullptr;
    // As in the C runtime: the stream is closed before the new open fails.
    if (stream) sim::State().closed_streams.insert(stream);
    return sim::kEinval;
  }
  *reopened = stream;
  return 0;
}

int _fileno(FILE* stream) {
  sim::RecordCall("_fileno", sim::StreamName(stream));
  if (sim::ShouldFail("_fileno") || !stream ||
      sim::State().closed_streams.count(stream)) {
    return -1;
  }
  return fileno(stream);
}

int _dup2(int source_descriptor, int target_descriptor) {
  sim::RecordCall("_dup2",
                  sim::internal::Join({sim::internal::Dec(source_descriptor),
                                       sim::internal::Dec(target_descriptor)}));
  if (sim::ShouldFail("_dup2") || source_descriptor < 0 ||
      target_descriptor < 0) {
    return -1;
  }
  return 0;
}

// NOTE: this definition in the executable takes the place of the C++
// library's own (the dynamic linker lets it interpose), so that the host's
// unchanged std::ios::sync_with_stdio call is recorded in order. It keeps
// the setting for itself and leaves the test process's streams alone:
// libstdc++ can't synchronise them again once they are unsynchronised.
bool std::ios_base::sync_with_stdio(bool sync) {
  sim::RecordCall("sync_with_stdio", sync ? "true" : "false");
  bool previous = sim::State().synced_with_stdio;
  sim::State().synced_with_stdio = sync;
  return previous;
}

HRESULT CoInitializeEx(LPVOID reserved, DWORD co_init) {
  sim::RecordCall(
      "CoInitializeEx",
      sim::internal::Join({sim::HandleName(reserved), sim::Hex(co_init)}));
  if (sim::ShouldFail("CoInitializeEx")) return E_FAIL;
  return sim::State().co_initialize_result;
}

void CoUninitialize(void) { sim::RecordCall("CoUninitialize"); }
