// The fake's view controller and view functions. The view's native window
// is a real sim window, so that the host can parent, move and focus it.

#include <sim/call_log.h>
#include <sim/message_log.h>
#include <sim/names.h>

#include "fake_state.h"

namespace {

using fake::GetState;
using sim::HandleName;

// The class name under which ViewWindow's window is registered and created.
constexpr wchar_t kViewClass[] = L"FakeFlutterView";

// A child window of the sim for the view, parked under the message-only
// parent until the host reparents it; null when the sim refuses.
HWND CreateViewWindow(int width, int height) {
  WNDCLASSW view_class = {};
  view_class.lpfnWndProc = DefWindowProcW;
  view_class.hInstance = GetModuleHandleW(nullptr);
  view_class.lpszClassName = kViewClass;
  // Registered again after every sim reset; "already exists" is fine.
  RegisterClassW(&view_class);
  // A null result is stored as the view's window unchecked; Destroy and FlutterDesktopViewGetHWND
  // both accept null.
  return CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width,
                         height, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

FlutterDesktopViewControllerRef FlutterDesktopViewControllerCreate(
    int width, int height, FlutterDesktopEngineRef engine) {
  fake::State& s = GetState();
  sim::RecordCall("FlutterDesktopViewControllerCreate",
                  std::to_string(width) + ", " + std::to_string(height) + ", " +
                      HandleName(engine));
  // A null or ended engine, or one already holding a controller, gets null without being ended,
  // unlike the failure knob below.
  if (!engine || engine->ended || engine->controller) return nullptr;
  if (s.fail_view_controller_create) {
    // Like the real one: the engine was handed over, and ends here.
    fake::EndEngine(engine);
    return nullptr;
  }

  auto controller = std::make_unique<FlutterDesktopViewController>();
  // Numbered by count since the reset: the first controller after a reset is "controller1" with
  // "view1".
  controller->name = "controller" + std::to_string(s.controllers.size() + 1);
  controller->engine = engine;
  auto view = std::make_unique<FlutterDesktopView>();
  view->name = "view" + std::to_string(s.views.size() + 1);
  view->window = CreateViewWindow(width, height);
  controller->view = view.get();
  sim::NameHandle(view.get(), view->name);
  s.views.push_back(std::move(view));
  // Linking the engine here makes a second Create on the same engine answer null.
  engine->controller = controller.get();
  sim::NameHandle(controller.get(), controller->name);
  s.controllers.push_back(std::move(controller));
  s.view_controllers_created++;
  // The controller and its view stay owned by State; the caller only gets the raw handle.
  return s.controllers.back().get();
}

void FlutterDesktopViewControllerDestroy(
    FlutterDesktopViewControllerRef controller) {
  fake::State& s = GetState();
  sim::RecordCall("FlutterDesktopViewControllerDestroy",
                  HandleName(controller));
  if (!controller) return;
  // A repeat call only counts a double destroy; the controller is never freed, so reading its flag
  // here is valid.
  if (controller->destroyed) {
    s.double_destroys++;
    return;
  }
  controller->destroyed = true;
  s.view_controllers_destroyed++;
  // The window may already be gone, since the sim forgets view windows at its reset.
  if (controller->view->window && IsWindow(controller->view->window)) {
    DestroyWindow(controller->view->window);
  }
  controller->view->window = nullptr;
  // Destroying the controller also ends its engine, so LiveEngines drops by one.
  fake::EndEngine(controller->engine);
}

FlutterDesktopViewRef FlutterDesktopViewControllerGetView(
    FlutterDesktopViewControllerRef controller) {
  sim::RecordCall("FlutterDesktopViewControllerGetView",
                  HandleName(controller));
  // Null for a destroyed controller or when OmitView is on; the call is recorded either way.
  if (!controller || controller->destroyed || GetState().omit_view) {
    return nullptr;
  }
  return controller->view;
}

void FlutterDesktopViewControllerForceRedraw(
    FlutterDesktopViewControllerRef controller) {
  sim::RecordCall("FlutterDesktopViewControllerForceRedraw",
                  HandleName(controller));
  if (controller && !controller->destroyed) GetState().forced_redraws++;
}

bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef controller, HWND hwnd, UINT message,
    WPARAM wparam, LPARAM lparam, LRESULT* result) {
  sim::RecordCall("FlutterDesktopViewControllerHandleTopLevelWindowProc",
                  HandleName(controller) + ", " + HandleName(hwnd) + ", " +
                      sim::MessageName(message) + ", " + sim::Hex(wparam) +
                      ", " + sim::Hex(static_cast<uint64_t>(lparam)));
  const auto& handled = GetState().handled_messages;
  auto found = handled.find(message);
  // Handled only for a non-null controller and a message set through HandleTopLevelMessage; a null
  // result pointer still answers true without writing.
  if (!controller || found == handled.end()) return false;
  if (result) *result = found->second;
  return true;
}

HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view) {
  sim::RecordCall("FlutterDesktopViewGetHWND", HandleName(view));
  return view ? view->window : nullptr;
}
