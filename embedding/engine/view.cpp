// The view controller and its view: a child window of its own class that
// paints itself and produces the engine's frames.

#include "view.h"

#include <cstdio>
#include <string>

#include "engine.h"
#include "trace.h"

namespace standin {

namespace {

constexpr wchar_t kViewWindowClass[] = L"QuenloFlutterView";
constexpr COLORREF kBackground = RGB(0x13, 0x2a, 0x4a);
constexpr COLORREF kTextColor = RGB(0xf4, 0xf6, 0xfa);

// The application's name: the title of the view's top-level window `root`,
// or the executable's name while the view is not hosted yet.
std::wstring AppName(HWND view, HWND root) {
  if (root && root != view) {
    wchar_t title[256] = {};
    if (GetWindowTextW(root, title, 256) > 0) return title;
  }
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = path;
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name = name.substr(slash + 1);
  size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return name;
}

// The name to draw in the view's `window`. The title is read (a WM_GETTEXT to
// the host's window) when the view first paints in a top-level window, not
// on every repaint.
const std::wstring& ViewAppName(HWND window, FlutterDesktopView* view) {
  HWND root = GetAncestor(window, GA_ROOT);
  if (view->app_name.empty() || root != view->app_name_root) {
    view->app_name = AppName(window, root);
    view->app_name_root = root;
  }
  return view->app_name;
}

// A plain fill with the application's name in the middle.
void Paint(HWND window, FlutterDesktopView* view) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH background = CreateSolidBrush(kBackground);
  FillRect(dc, &client, background);
  DeleteObject(background);
  const std::wstring& name = ViewAppName(window, view);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kTextColor);
  DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &client,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EndPaint(window, &paint);
}

LRESULT CALLBACK ViewWindowProcedure(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(window, message, wparam, lparam);
  }
  auto* view = reinterpret_cast<FlutterDesktopView*>(
      GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kFrameMessage:
      if (view) ProduceFrame(view->engine);
      return 0;
    case WM_PAINT:
      if (!view) break;  // not bound: the default procedure validates it
      Paint(window, view);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills every pixel
    case WM_SIZE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_NCDESTROY:
      // Destroyed with its parent or by the view controller: either way the
      // view must not name it any more.
      if (view) view->window = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Registers the view's window class once per process.
bool RegisterViewClass() {
  WNDCLASSW window_class = {};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = ViewWindowProcedure;
  window_class.hInstance = EngineModule();
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kViewWindowClass;
  return RegisterClassW(&window_class) != 0 ||
         GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Ends a view controller whose creation failed, with one line on standard
// error; the engine it took over ends with it.
FlutterDesktopViewControllerRef FailCreate(FlutterDesktopEngineRef engine,
                                           const char* reason) {
  std::fprintf(stderr, "Failed to create the Flutter view: %s\n", reason);
  std::fflush(stderr);
  TraceLine("view_controller_create_failed")
      .Add("engine", engine->id)
      .Add("reason", reason)
      .Write();
  EndEngine(engine);
  return nullptr;
}

}  // namespace

void RequestFrame(FlutterDesktopView* view) {
  if (view && view->window) PostMessageW(view->window, kFrameMessage, 0, 0);
}

}  // namespace standin

FlutterDesktopViewControllerRef FlutterDesktopViewControllerCreate(
    int width, int height, FlutterDesktopEngineRef engine) {
  if (!engine) return nullptr;
  if (engine->controller) {
    // Not ours to take or end: it belongs to another view controller.
    std::fprintf(stderr,
                 "Failed to create the Flutter view: the engine already has "
                 "a view controller.\n");
    std::fflush(stderr);
    return nullptr;
  }
  if (!standin::RegisterViewClass()) {
    return standin::FailCreate(engine, "its window class can't be registered");
  }

  auto controller = std::make_unique<FlutterDesktopViewController>();
  controller->engine = engine;
  controller->view = std::make_unique<FlutterDesktopView>();
  controller->view->engine = engine;
  // NOTE: a child window needs a parent from the start; the message-only
  // window stands in until the host reparents the view with SetParent.
  controller->view->window = CreateWindowExW(
      0, standin::kViewWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0,
      width > 0 ? width : 0, height > 0 ? height : 0, HWND_MESSAGE, nullptr,
      standin::EngineModule(), controller->view.get());
  if (!controller->view->window) {
    return standin::FailCreate(engine, "its window can't be created");
  }
  engine->controller = controller.get();
  standin::TraceLine("view_controller_create")
      .Add("engine", engine->id)
      .Add("width", width)
      .Add("height", height)
      .Write();
  // The first frame comes once the view exists, shown or not.
  standin::RequestFrame(controller->view.get());
  return controller.release();
}

void FlutterDesktopViewControllerDestroy(
    FlutterDesktopViewControllerRef controller) {
  if (!controller) return;
  standin::TraceLine("view_controller_destroy")
      .Add("engine", controller->engine->id)
      .Write();
  if (controller->view->window) DestroyWindow(controller->view->window);
  controller->engine->controller = nullptr;
  standin::EndEngine(controller->engine);
  delete controller;
}

FlutterDesktopViewRef FlutterDesktopViewControllerGetView(
    FlutterDesktopViewControllerRef controller) {
  return controller ? controller->view.get() : nullptr;
}

void FlutterDesktopViewControllerForceRedraw(
    FlutterDesktopViewControllerRef controller) {
  if (!controller || !controller->view->window) return;
  InvalidateRect(controller->view->window, nullptr, FALSE);
  standin::RequestFrame(controller->view.get());
}

bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef /*controller*/, HWND /*hwnd*/,
    UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/,
    LRESULT* /*result*/) {
  // The stand-in leaves every top-level message to the host.
  return false;
}

HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view) {
  return view ? view->window : nullptr;
}
