#ifndef QUENLO_HOST_FLUTTER_WINDOW_H_
#define QUENLO_HOST_FLUTTER_WINDOW_H_

#include <flutter/flutter_view_controller.h>

#include <memory>

#include "engine_bundle.h"
#include "win32_window.h"

// The application window: hosts one Flutter view controller, built from its
// own copy of the bundle each time the native window is created.
class FlutterWindow : public Win32Window {
 public:
  explicit FlutterWindow(const EngineBundle& bundle);
  ~FlutterWindow() override;

 protected:
  LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam,
                              LPARAM lparam) noexcept override;
  bool OnCreate() override;
  void OnTeardown() override;

 private:
  EngineBundle bundle_;
  std::unique_ptr<flutter::FlutterViewController> view_controller_;
};

#endif  // QUENLO_HOST_FLUTTER_WINDOW_H_
