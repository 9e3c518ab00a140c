#ifndef FLUTTER_FLUTTER_VIEW_CONTROLLER_H_
#define FLUTTER_FLUTTER_VIEW_CONTROLLER_H_

#include <flutter_windows.h>

#include <memory>
#include <optional>

#include "engine_bundle.h"
#include "flutter_engine.h"
#include "flutter_view.h"

namespace flutter {

// An engine with a view of the given size. When the start fails, the reason
// has been written to standard error and:
//   - the engine can't be created: engine() and view() are null;
//   - the view controller can't be created: engine() and view() are null
//     (the embedding has ended the engine it took over);
//   - the view controller gives no view: engine() is set, view() is null.
// Callers treat either being null as a failed start.
class FlutterViewController {
 public:
  FlutterViewController(int width, int height, const EngineBundle& bundle);
  // Ends the view and the engine; a next-frame callback not yet run is
  // dropped unrun.
  virtual ~FlutterViewController();

  FlutterViewController(const FlutterViewController&) = delete;
  FlutterViewController& operator=(const FlutterViewController&) = delete;

  FlutterEngine* engine() const { return engine_.get(); }
  FlutterView* view() const { return view_.get(); }

  // Asks the view to draw again.
  void ForceRedraw();

  // Offers a message of the top-level window to the engine; the result when
  // the engine handled it.
  std::optional<LRESULT> HandleTopLevelWindowProc(HWND hwnd, UINT message,
                                                  WPARAM wparam, LPARAM lparam);

 private:
  std::unique_ptr<FlutterEngine> engine_;
  std::unique_ptr<FlutterView> view_;
  FlutterDesktopViewControllerRef controller_ = nullptr;
};

}  // namespace flutter

#endif  // FLUTTER_FLUTTER_VIEW_CONTROLLER_H_
