#include "flutter_view_controller.h"

#include <iostream>

namespace flutter {

FlutterViewController::FlutterViewController(int width, int height,
                                             const EngineBundle& bundle) {
  engine_ = std::make_unique<FlutterEngine>(bundle);
  if (!engine_->has_engine()) {
    // The embedding has said why on standard error.
    engine_ = nullptr;
    return;
  }

  controller_ = FlutterDesktopViewControllerCreate(width, height,
                                                   engine_->RelinquishEngine());
  if (!controller_) {
    // The embedding took the engine over and has ended it: an engine object
    // left here would name a native engine that no longer exists.
    engine_ = nullptr;
    std::cerr << "Failed to create the Flutter view controller." << std::endl;
    return;
  }

  FlutterDesktopViewRef view = FlutterDesktopViewControllerGetView(controller_);
  if (!view) {
    std::cerr << "The Flutter view controller has no view." << std::endl;
    return;
  }
  view_ = std::make_unique<FlutterView>(view);
}

FlutterViewController::~FlutterViewController() {
  // Ends the view and the native engine; the engine object (and with it any
  // next-frame callback not yet run) goes after that.
  if (controller_) FlutterDesktopViewControllerDestroy(controller_);
  controller_ = nullptr;
  view_ = nullptr;
  engine_ = nullptr;
}

void FlutterViewController::ForceRedraw() {
  if (controller_) FlutterDesktopViewControllerForceRedraw(controller_);
}

std::optional<LRESULT> FlutterViewController::HandleTopLevelWindowProc(
    HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!controller_) return std::nullopt;
  LRESULT result = 0;
  bool handled = FlutterDesktopViewControllerHandleTopLevelWindowProc(
      controller_, hwnd, message, wparam, lparam, &result);
  if (!handled) return std::nullopt;
  return result;
}

}  // namespace flutter
