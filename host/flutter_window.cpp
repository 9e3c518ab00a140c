#include "flutter_window.h"

#include <optional>

#include "plugin_registrant.h"

FlutterWindow::FlutterWindow(const EngineBundle& bundle) : bundle_(bundle) {}

FlutterWindow::~FlutterWindow() {
  // Released here, while this object is still a FlutterWindow; the base
  // destructor that follows only runs the base's hooks.
  view_controller_ = nullptr;
}

bool FlutterWindow::OnCreate() {
  if (!Win32Window::OnCreate()) return false;

  RECT client_rect = ClientRect();
  // unique_ptr assignment stores the new controller before deleting any old
  // one, so messages sent meanwhile never meet a half-destroyed controller.
  view_controller_ = std::make_unique<flutter::FlutterViewController>(
      client_rect.right - client_rect.left,
      client_rect.bottom - client_rect.top, bundle_);
  // The view controller has reported its own failure.
  if (!view_controller_->engine() || !view_controller_->view()) return false;

  RegisterPluginSet(view_controller_->engine());
  HostChildView(view_controller_->view()->GetNativeWindow());

  // Holds only this window's address; the engine drops it with the view
  // controller, so it never outlives the window.
  view_controller_->engine()->SetNextFrameCallback([this]() { ShowNormal(); });

  // Makes sure a frame comes even while the window is hidden.
  view_controller_->ForceRedraw();
  return true;
}

void FlutterWindow::OnTeardown() {
  // Assigning null empties the field before the controller is deleted.
  view_controller_ = nullptr;
  Win32Window::OnTeardown();
}

LRESULT FlutterWindow::HandleWindowMessage(HWND window, UINT message,
                                           WPARAM wparam,
                                           LPARAM lparam) noexcept {
  // The engine sees top-level messages first; what it handles ends there.
  if (view_controller_) {
    std::optional<LRESULT> result = view_controller_->HandleTopLevelWindowProc(
        window, message, wparam, lparam);
    if (result) return *result;
  }

  if (message == WM_FONTCHANGE && view_controller_ &&
      view_controller_->engine()) {
    view_controller_->engine()->ReloadSystemFonts();
  }

  return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}
