#ifndef QUENLO_ENGINE_VIEW_H_
#define QUENLO_ENGINE_VIEW_H_

#include <flutter_windows.h>

#include <memory>
#include <string>

// The view: a child window of its own class in which the engine "draws".
struct FlutterDesktopView {
  FlutterDesktopEngineRef engine = nullptr;
  HWND window = nullptr;  // null once the window has been destroyed
  // The name the view draws, and the top-level window it was read from:
  // read again only when the view is in another top-level window.
  std::wstring app_name;
  HWND app_name_root = nullptr;
};

// A view controller: owns its view and the engine it took over.
struct FlutterDesktopViewController {
  FlutterDesktopEngineRef engine = nullptr;
  std::unique_ptr<FlutterDesktopView> view;
};

namespace standin {

// The message, posted to the view, whose handling is one frame.
constexpr UINT kFrameMessage = WM_APP + 0x50;

// Asks the view for a frame. Posted rather than painted: a hidden window
// gets no WM_PAINT, and frames must come whether the view is shown or not.
void RequestFrame(FlutterDesktopView* view);

}  // namespace standin

#endif  // QUENLO_ENGINE_VIEW_H_
