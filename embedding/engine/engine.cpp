// Engine creation and end, registrars by plugin name, font reloads and the
// next-frame callback.

#include "engine.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include "messenger.h"
#include "registrar.h"
#include "text.h"
#include "texture_registrar.h"
#include "trace.h"
#include "view.h"

namespace standin {

namespace {

// One window class for every engine in the process.
constexpr wchar_t kTaskWindowClass[] = L"QuenloFlutterEngineTasks";

// Atomic, so engines created on different threads still get distinct ids 1, 2, 3 and so on.
std::atomic<int> next_engine_id{1};

// Runs work that other threads hand to the engine's thread.
LRESULT CALLBACK TaskWindowProcedure(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  // The message's lparam owns a queued message, which is delivered and then freed.
  if (message == kDeliverMessage) {
    DeliverQueuedMessage(lparam, true);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window on the calling thread; null on failure.
HWND CreateTaskWindow() {
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = TaskWindowProcedure;
  window_class.hInstance = EngineModule();
  window_class.lpszClassName = kTaskWindowClass;
  // An existing class (a second engine) is fine.
  RegisterClassW(&window_class);
  // HWND_MESSAGE makes a message-only window owned by the calling thread, so work posted to it
  // runs in that thread's message loop.
  return CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                         nullptr, EngineModule(), nullptr);
}

// Writes the reason creation failed: one line on standard error, and the
// trace.
void ReportCreateFailure(const std::string& reason) {
  std::fprintf(stderr, "Failed to start the Flutter engine: %s\n",
               reason.c_str());
  std::fflush(stderr);
  TraceLine("engine_create_failed").Add("reason", reason).Write();
}

}  // namespace

HINSTANCE EngineModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&EngineModule), &module);
  return module;
}

void EndEngine(FlutterDesktopEngineRef engine) {
  // Destruction handlers run first, while the messenger still has its engine, so a handler can
  // still use it, for example to remove its channel handlers.
  for (auto& [name, registrar] : engine->registrars) {
    if (registrar->destruction_handler) {
      registrar->destruction_handler(registrar.get());
    }
  }
  // The pending callback is only traced, never run.
  if (engine->next_frame_callback) {
    TraceLine("next_frame_callback_dropped").Add("engine", engine->id).Write();
  }
  // Detaching first nulls the messenger's engine under its lock, so no sender can post after this
  // point and the loop below drains every message still queued; each queued message holds its own
  // messenger reference, released as it is freed.
  DetachMessenger(engine->messenger);
  engine->messenger = nullptr;
  if (engine->task_window) {
    // Messages from other threads still queued are freed unread.
    MSG queued;
    while (PeekMessageW(&queued, engine->task_window, kDeliverMessage,
                        kDeliverMessage, PM_REMOVE)) {
      DeliverQueuedMessage(queued.lParam, false);
    }
    DestroyWindow(engine->task_window);
  }
  TraceLine("engine_destroy").Add("engine", engine->id).Write();
  // Members end in reverse order, so trace_hold, declared first, goes last.
  delete engine;
}

void ProduceFrame(FlutterDesktopEngineRef engine) {
  // Example: the first frame makes frame_count 1 and traces it as number 1.
  engine->frame_count++;
  TraceLine("frame")
      .Add("engine", engine->id)
      .Add("number", engine->frame_count)
      .Write();
  // Copied before clearing so that the callback can install a new one without it being wiped.
  FlutterDesktopVoidCallback callback = engine->next_frame_callback;
  void* user_data = engine->next_frame_user_data;
  if (!callback) return;
  // Cleared before it runs: one-shot, and a callback that sets a new one
  // keeps it for the next frame.
  engine->next_frame_callback = nullptr;
  engine->next_frame_user_data = nullptr;
  TraceLine("next_frame_callback_run")
      .Add("engine", engine->id)
      .Add("frame", engine->frame_count)
      .Write();
  callback(user_data);
}

// Null for a null engine and for an engine no view controller has taken over.
FlutterDesktopViewRef EngineView(FlutterDesktopEngineRef engine) {
  if (!engine || !engine->controller) return nullptr;
  return engine->controller->view.get();
}

}  // namespace standin

FlutterDesktopEngine::FlutterDesktopEngine() = default;
FlutterDesktopEngine::~FlutterDesktopEngine() = default;

FlutterDesktopEngineRef FlutterDesktopEngineCreate(
    const FlutterDesktopEngineProperties* properties) {
  using standin::TraceLine;
  // The trace follows the variable as it is now, failures included.
  standin::TraceHold trace_hold = standin::TraceHold::Begin();
  // Each failure below is reported on standard error and in the trace, and answers null.
  if (!properties) {
    standin::ReportCreateFailure("no engine properties given");
    return nullptr;
  }
  // A negative count, or a positive count without an array, is refused; a count of zero with a
  // null array is accepted.
  if (properties->dart_entrypoint_argc < 0 ||
      (properties->dart_entrypoint_argc > 0 &&
       !properties->dart_entrypoint_argv)) {
    standin::ReportCreateFailure("the entry-point argument list is invalid");
    return nullptr;
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < properties->dart_entrypoint_argc; i++) {
    const char* argument = properties->dart_entrypoint_argv[i];
    // Example: argc 2 with argv[1] null fails with "entry-point argument 1 is null".
    if (!argument) {
      standin::ReportCreateFailure("entry-point argument " + std::to_string(i) +
                                   " is null");
      return nullptr;
    }
    // Copied, so the caller's strings need to last only for this call.
    arguments.push_back(argument);
  }

  standin::BundlePaths paths;
  std::string error;
  if (!standin::ResolveBundle(properties->assets_path,
                              properties->icu_data_path,
                              properties->aot_library_path, &paths, &error)) {
    standin::ReportCreateFailure(error);
    return nullptr;
  }

  // Held by unique_ptr so that a failure below frees it.
  auto engine = std::make_unique<FlutterDesktopEngine>();
  engine->id = standin::next_engine_id++;
  engine->thread_id = GetCurrentThreadId();
  engine->paths = paths;
  engine->arguments = arguments;
  engine->task_window = standin::CreateTaskWindow();
  if (!engine->task_window) {
    standin::ReportCreateFailure("its task window can't be created");
    return nullptr;
  }
  engine->messenger = standin::CreateMessenger(engine.get());
  engine->texture_registrar =
      std::make_unique<FlutterDesktopTextureRegistrar>();
  // Moved in only once creation cannot fail, so the engine keeps the trace as it was at creation;
  // on an earlier failure the hold ends when this function returns.
  engine->trace_hold = std::move(trace_hold);

  TraceLine("engine_create")
      .Add("engine", engine->id)
      .Add("assets_path", properties->assets_path)
      .Add("icu_data_path", properties->icu_data_path)
      .Add("aot_library_path", properties->aot_library_path)
      .Add("resolved_assets_path", paths.assets_path)
      .Add("resolved_icu_data_path", paths.icu_data_path)
      .Add("resolved_aot_library_path", paths.aot_library_path)
      .Add("dart_entrypoint", properties->dart_entrypoint)
      .Add("arguments", arguments)
      .Add("first_engine_option", properties->first_engine_option)
      .Add("second_engine_option", properties->second_engine_option)
      .Write();
  // The caller owns the engine from here until FlutterDesktopEngineDestroy or the view controller
  // that takes it over ends it.
  return engine.release();
}

bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine) {
  // False for a null engine, and below for one that a view controller has taken over; neither is
  // freed.
  if (!engine) return false;
  if (engine->controller) {
    // Its view controller ends it; ending it here would leave that dangling.
    std::fprintf(stderr,
                 "FlutterDesktopEngineDestroy: the engine belongs to a view "
                 "controller; destroy that instead.\n");
    std::fflush(stderr);
    return false;
  }
  standin::EndEngine(engine);
  return true;
}

FlutterDesktopMessengerRef FlutterDesktopEngineGetMessenger(
    FlutterDesktopEngineRef engine) {
  return engine ? engine->messenger : nullptr;
}

FlutterDesktopPluginRegistrarRef FlutterDesktopEngineGetPluginRegistrar(
    FlutterDesktopEngineRef engine, const char* plugin_name) {
  if (!engine || !plugin_name) return nullptr;
  // operator[] inserts an empty slot for a new name, so a name seen for the first time gets a
  // fresh registrar and the same name always answers that same registrar.
  auto& registrar = engine->registrars[plugin_name];
  bool first = !registrar;
  if (first) {
    registrar = std::make_unique<FlutterDesktopPluginRegistrar>();
    registrar->engine = engine;
    registrar->plugin_name = plugin_name;
  }
  standin::TraceLine("registrar_lookup")
      .Add("engine", engine->id)
      .Add("plugin", plugin_name)
      .AddBool("first", first)
      .Write();
  return registrar.get();
}

void FlutterDesktopEngineReloadSystemFonts(FlutterDesktopEngineRef engine) {
  // Only traced; no fonts are touched.
  if (!engine) return;
  standin::TraceLine("reload_system_fonts").Add("engine", engine->id).Write();
}

void FlutterDesktopEngineSetNextFrameCallback(
    FlutterDesktopEngineRef engine, FlutterDesktopVoidCallback callback,
    void* user_data) {
  if (!engine) return;
  // A second call before a frame replaces the first callback and its user data; passing null
  // clears it, so ProduceFrame then runs nothing.
  bool replaced = engine->next_frame_callback != nullptr;
  engine->next_frame_callback = callback;
  engine->next_frame_user_data = user_data;
  standin::TraceLine("next_frame_callback_set")
      .Add("engine", engine->id)
      .AddBool("replaced", replaced)
      .Write();
}
