// The embedding's C interface as the host's window uses it, doing nothing
// that costs: the engine of the message benchmarks. The view controller
// leaves every top-level message to the host, as the stand-in engine does;
// the view's window is a null-platform window of its own class.

#include <flutter_windows.h>

struct FlutterDesktopMessenger {};
struct FlutterDesktopPluginRegistrar {};
struct FlutterDesktopView {
  HWND window;
};
struct FlutterDesktopEngine {
  FlutterDesktopVoidCallback next_frame_callback;
  void* next_frame_user_data;
};
struct FlutterDesktopViewController {
  FlutterDesktopEngine* engine;
  FlutterDesktopView view;
};

namespace {

constexpr wchar_t kViewClass[] = L"NullFlutterView";

FlutterDesktopMessenger messenger;
FlutterDesktopPluginRegistrar registrar;

}  // namespace

FlutterDesktopEngineRef FlutterDesktopEngineCreate(
    const FlutterDesktopEngineProperties* /*properties*/) {
  return new FlutterDesktopEngine{nullptr, nullptr};
}

bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine) {
  delete engine;
  return true;
}

FlutterDesktopMessengerRef FlutterDesktopEngineGetMessenger(
    FlutterDesktopEngineRef /*engine*/) {
  return &messenger;
}

FlutterDesktopPluginRegistrarRef FlutterDesktopEngineGetPluginRegistrar(
    FlutterDesktopEngineRef /*engine*/, const char* /*plugin_name*/) {
  return &registrar;
}

void FlutterDesktopEngineReloadSystemFonts(FlutterDesktopEngineRef /*engine*/) {
}

void FlutterDesktopEngineSetNextFrameCallback(
    FlutterDesktopEngineRef engine, FlutterDesktopVoidCallback callback,
    void* user_data) {
  engine->next_frame_callback = callback;
  engine->next_frame_user_data = user_data;
}

FlutterDesktopViewControllerRef FlutterDesktopViewControllerCreate(
    int width, int height, FlutterDesktopEngineRef engine) {
  WNDCLASSW view_class = {};
  view_class.lpfnWndProc = DefWindowProcW;
  view_class.lpszClassName = kViewClass;
  RegisterClassW(&view_class);
  HWND window =
      CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width,
                      height, HWND_MESSAGE, nullptr, nullptr, nullptr);
  return new FlutterDesktopViewController{engine, {window}};
}

void FlutterDesktopViewControllerDestroy(
    FlutterDesktopViewControllerRef controller) {
  DestroyWindow(controller->view.window);
  UnregisterClassW(kViewClass, nullptr);
  delete controller->engine;
  delete controller;
}

FlutterDesktopViewRef FlutterDesktopViewControllerGetView(
    FlutterDesktopViewControllerRef controller) {
  return &controller->view;
}

void FlutterDesktopViewControllerForceRedraw(
    FlutterDesktopViewControllerRef /*controller*/) {}

bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef /*controller*/, HWND /*hwnd*/,
    UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/,
    LRESULT* /*result*/) {
  return false;
}

HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view) {
  return view->window;
}

UINT FlutterDesktopGetDpiForMonitor(HMONITOR /*monitor*/) { return 96; }

FlutterDesktopMessengerRef FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef /*registrar*/) {
  return &messenger;
}

void FlutterDesktopMessengerSetCallback(
    FlutterDesktopMessengerRef /*messenger*/, const char* /*channel*/,
    FlutterDesktopMessageCallback /*callback*/, void* /*user_data*/) {}

void FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef /*messenger*/,
    const FlutterDesktopMessageResponseHandle* /*handle*/,
    const uint8_t* /*data*/, size_t /*data_length*/) {}
