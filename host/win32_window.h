#ifndef QUENLO_HOST_WIN32_WINDOW_H_
#define QUENLO_HOST_WIN32_WINDOW_H_

#include <windows.h>

#include <cstdint>
#include <string>

// Counts live window objects (not native windows): the window class is
// unregistered when the last one is destroyed.
extern int32_t live_window_count;

// Remembers whether this process has registered the window class. Made on
// first use and never destroyed. The flag records what the host last did,
// not what Windows answered.
class WindowClassKeeper {
 public:
  static WindowClassKeeper& Get();

  bool registered() const { return registered_; }

  // Registers the class unless the flag says it already is.
  void RegisterIfNeeded();

  // Attempts the unregistration whatever the flag says.
  void Unregister();

 private:
  WindowClassKeeper() = default;

  bool registered_ = false;
};

// Sets the frame of `window` dark or light after the user's app theme
// ("AppsUseLightTheme"); changes nothing when that value can't be read.
void ApplySystemTheme(HWND window);

// A top-level window, owned by this object, whose messages go to the
// object's HandleWindowMessage. Derived windows fill it through OnCreate and
// release what they put in it through OnTeardown.
class Win32Window {
 public:
  // A window point or size, in logical pixels (one pixel at 96 DPI).
  struct Point {
    Point(int32_t x, int32_t y) : x(x), y(y) {}
    int32_t x;
    int32_t y;
  };
  struct Size {
    Size(int32_t width, int32_t height) : width(width), height(height) {}
    int32_t width;
    int32_t height;
  };

  Win32Window();
  virtual ~Win32Window();

  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window hidden, with `origin` and `size` scaled for the
  // monitor nearest to the unscaled origin, after destroying any window
  // this object already has. True when the window exists and OnCreate
  // answered true.
  bool CreateNativeWindow(const std::wstring& title, const Point& origin,
                          const Size& size);

  // When true, destroying the window posts the quit message.
  void SetQuitWhenClosed(bool quit_when_closed);

  // Shows the window normally; true when it was visible before.
  bool ShowNormal();

  HWND window_handle() const { return window_handle_; }
  HWND child_window_handle() const { return child_window_handle_; }

  // The procedure of the window class: binds each new window to its object
  // at WM_NCCREATE and forwards every later message to it.
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message,
                                          WPARAM wparam,
                                          LPARAM lparam) noexcept;

 protected:
  // Handles the messages of the bound window; see the .cpp for the five
  // that the base answers itself.
  virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam,
                                      LPARAM lparam) noexcept;

  // Last step of CreateNativeWindow, whose answer it becomes.
  virtual bool OnCreate();

  // First step of every DestroyNativeWindow: may run with nothing to
  // release, and twice in a row.
  virtual void OnTeardown();

  // Runs the teardown, destroys the window if there is one, and unregisters
  // the class when no window object is left.
  void DestroyNativeWindow();

  // The client area, in pixels.
  RECT ClientRect();

  // Makes `child` a child filling the client area and gives it the focus.
  void HostChildView(HWND child);

 private:
  bool quit_on_close_ = false;
  HWND window_handle_ = nullptr;
  HWND child_window_handle_ = nullptr;
};

#endif  // QUENLO_HOST_WIN32_WINDOW_H_
