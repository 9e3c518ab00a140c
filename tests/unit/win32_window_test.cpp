// The window base over the sim: the class registered once and unregistered
// with the last window object, creation scaled for the monitor's DPI, the
// binding at WM_NCCREATE, and the five messages the base answers itself.

#include "win32_window.h"

#include <dwmapi.h>
#include <gtest/gtest.h>
#include <sim/sim.h>
#include <sim_checks.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using sim_test::ExpectedCall;

constexpr char kClassName[] = "\"FLUTTER_RUNNER_WIN32_WINDOW\"";
constexpr char kRegisterClassArguments[] =
    "0x3, WindowProcedure, 0, 0, exe_module, icon101, cursor32512, null, "
    "null, \"FLUTTER_RUNNER_WIN32_WINDOW\"";
constexpr char kThemeReadArguments[] =
    "HKEY_CURRENT_USER, "
    "\"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\", "
    "\"AppsUseLightTheme\", 0x10, null, out, 4";
constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kThemeValue[] = L"AppsUseLightTheme";

// The client area of a 1280 x 720 window in the sim's frame.
constexpr LONG kClientWidth = 1272;
constexpr LONG kClientHeight = 693;

// A window base that writes its hooks into the call log, so that their
// order among the platform calls shows, and keeps the messages that reach
// its handler with the window handle it had then.
class RecordingWindow : public Win32Window {
 public:
  struct Received {
    UINT message;
    HWND handle_then;
  };

  explicit RecordingWindow(const std::string& name = "window") {
    sim::NameHandle(static_cast<Win32Window*>(this), name);
  }

  using Win32Window::ClientRect;
  using Win32Window::DestroyNativeWindow;
  using Win32Window::HostChildView;

  bool Create(int32_t x = 10, int32_t y = 10, int32_t width = 1280,
              int32_t height = 720) {
    return CreateNativeWindow(L"Quenlo", Point(x, y), Size(width, height));
  }

  void set_on_create_result(bool result) { on_create_result_ = result; }
  const std::vector<Received>& received() const { return received_; }

 protected:
  LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam,
                              LPARAM lparam) noexcept override {
    received_.push_back({message, window_handle()});
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
  }

  bool OnCreate() override {
    sim::RecordCall("OnCreate", sim::HandleName(window_handle()));
    return on_create_result_;
  }

  void OnTeardown() override {
    sim::RecordCall("OnTeardown", sim::HandleName(window_handle()));
  }

 private:
  bool on_create_result_ = true;
  std::vector<Received> received_;
};

// Every test starts on a fresh sim (the test main resets it) and must leave
// the process-wide state as it found it: no window object, no class.
class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::NameHandle(
        reinterpret_cast<const void*>(&Win32Window::WindowProcedure),
        "WindowProcedure");
  }

  void TearDown() override {
    EXPECT_EQ(live_window_count, 0);
    EXPECT_FALSE(WindowClassKeeper::Get().registered());
  }

  // A child like the Flutter view: a visible WS_CHILD under the
  // message-only parent until it is hosted.
  static HWND MakeChild() {
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10,
                           10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }

  static void SetTheme(DWORD value) {
    sim::SetRegistryDword(HKEY_CURRENT_USER, kThemeKey, kThemeValue, value);
  }

  static RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
  }
};

// Some message of the default window procedure's calls starts with
// `arguments` (e.g. "hwnd1, WM_SIZE").
bool DefaultProcedureSaw(const std::string& arguments) {
  for (const sim_test::Call& call :
       sim_test::LoggedCallsOf({"DefWindowProcW"})) {
    if (call.arguments.compare(0, arguments.size(), arguments) == 0)
      return true;
  }
  return false;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom;
}

// --- Creation ---------------------------------------------------------------

TEST_F(Win32WindowTest, CreationCallsThePlatformInThisOrder) {
  RecordingWindow window;
  const ExpectedCall kCreation[] = {
      {"OnTeardown", "null"},
      {"LoadCursorW", "null, #32512"},
      {"GetModuleHandleW", "null"},
      {"LoadIconW", "exe_module, #101"},
      {"RegisterClassW", kRegisterClassArguments},
      {"MonitorFromPoint", "10, 10, 0x2"},
      {"FlutterDesktopGetDpiForMonitor", "monitor1"},
      {"GetModuleHandleW", "null"},
      {"CreateWindowExW",
       "0x0, \"FLUTTER_RUNNER_WIN32_WINDOW\", \"Quenlo\", 0xcf0000, 10, 10, "
       "1280, 720, null, null, exe_module, window"},
      // WM_GETMINMAXINFO comes before the binding: the default procedure.
      {"GetWindowLongPtrW", "hwnd1, -21"},
      {"DefWindowProcW", "hwnd1, WM_GETMINMAXINFO, 0x0, record"},
      // WM_NCCREATE binds the object and turns on non-client scaling.
      {"SetWindowLongPtrW", "hwnd1, -21, window"},
      {"LoadLibraryA", "\"User32.dll\""},
      {"GetProcAddress", "user32_module, \"EnableNonClientDpiScaling\""},
      {"EnableNonClientDpiScaling", "hwnd1"},
      {"FreeLibrary", "user32_module"},
      {"DefWindowProcW", "hwnd1, WM_NCCREATE, 0x0, record"},
      {"GetWindowLongPtrW", "hwnd1, -21"},
      {"DefWindowProcW", "hwnd1, WM_NCCALCSIZE, 0x0, record"},
      {"GetWindowLongPtrW", "hwnd1, -21"},
      {"DefWindowProcW", "hwnd1, WM_CREATE, 0x0, record"},
      // The theme (no value in the registry: nothing applied).
      {"RegGetValueW", kThemeReadArguments},
      {"OnCreate", "hwnd1"},
  };

  sim::ClearCalls();
  EXPECT_TRUE(window.Create());

  EXPECT_CALLS(kCreation);
  EXPECT_TRUE(WindowClassKeeper::Get().registered());
  EXPECT_EQ(window.window_handle(), sim::LiveWindows().at(0));
}

TEST_F(Win32WindowTest, TheBaseOnCreateLeavesAnEmptyHiddenWindow) {
  Win32Window window;
  EXPECT_TRUE(window.CreateNativeWindow(L"Quenlo", Win32Window::Point(10, 10),
                                        Win32Window::Size(1280, 720)));
  EXPECT_FALSE(IsWindowVisible(window.window_handle()));
  EXPECT_EQ(window.child_window_handle(), nullptr);
}

TEST_F(Win32WindowTest, CreationAnswersWhatOnCreateAnswers) {
  for (bool on_create_result : {true, false}) {
    SCOPED_TRACE(on_create_result ? "OnCreate true" : "OnCreate false");
    sim::Reset();
    auto window = std::make_unique<RecordingWindow>();
    window->set_on_create_result(on_create_result);

    EXPECT_EQ(window->Create(), on_create_result);

    // Either way the hidden window stays with the object...
    HWND handle = window->window_handle();
    EXPECT_EQ(sim::LiveWindows(), std::vector<HWND>{handle});
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_EQ(
        sim::WindowUserData(handle),
        reinterpret_cast<LONG_PTR>(static_cast<Win32Window*>(window.get())));
    // ...until the object goes.
    window.reset();
    EXPECT_TRUE(sim::LiveWindows().empty());
  }
}

// Origin and size scaled by DPI / 96 in one double multiplication each,
// truncated toward zero; the monitor is the one at the unscaled origin.
struct ScalingCase {
  const char* name;
  UINT primary_dpi;
  UINT second_dpi;  // of a monitor right of the primary: (1920, 0)-(3840, 1080)
  Win32Window::Point origin;
  const char* monitor;
  RECT expected;  // x, y, x + width, y + height
};

const ScalingCase kScalingCases[] = {
    {"96 passes unchanged", 96, 96, {10, 10}, "monitor1", {10, 10, 1290, 730}},
    {"104 truncates 116.99999999999999",
     104,
     96,
     {108, 10},
     "monitor1",
     {116, 10, 116 + 1386, 10 + 780}},
    {"120 truncates 12.5",
     120,
     96,
     {10, 10},
     "monitor1",
     {12, 12, 12 + 1600, 12 + 900}},
    {"120 truncates -12.5 toward zero",
     120,
     96,
     {-10, 10},
     "monitor1",
     {-12, 12, -12 + 1600, 12 + 900}},
    {"144", 144, 96, {10, 10}, "monitor1", {15, 15, 15 + 1920, 15 + 1080}},
    {"168", 168, 96, {10, 10}, "monitor1", {17, 17, 17 + 2240, 17 + 1260}},
    {"192", 192, 96, {10, 10}, "monitor1", {20, 20, 20 + 2560, 20 + 1440}},
    {"the origin's monitor, though the window reaches the next",
     96,
     192,
     {1900, 10},
     "monitor1",
     {1900, 10, 1900 + 1280, 10 + 720}},
    {"the second monitor's DPI for an origin on it",
     96,
     192,
     {2000, 10},
     "monitor2",
     {4000, 20, 4000 + 2560, 20 + 1440}},
};

TEST_F(Win32WindowTest, CreationScalesOriginAndSizeForTheOriginsMonitor) {
  for (const ScalingCase& test : kScalingCases) {
    SCOPED_TRACE(test.name);
    sim::Reset();
    sim::SetMonitorDpi(sim::PrimaryMonitor(), test.primary_dpi);
    sim::AddMonitor({1920, 0, 3840, 1080}, test.second_dpi);
    const RECT& e = test.expected;
    const std::vector<ExpectedCall> expected = {
        {"MonitorFromPoint", std::to_string(test.origin.x) + ", " +
                                 std::to_string(test.origin.y) + ", 0x2"},
        {"FlutterDesktopGetDpiForMonitor", test.monitor},
        {"CreateWindowExW",
         "0x0, \"FLUTTER_RUNNER_WIN32_WINDOW\", \"Quenlo\", 0xcf0000, " +
             std::to_string(e.left) + ", " + std::to_string(e.top) + ", " +
             std::to_string(e.right - e.left) + ", " +
             std::to_string(e.bottom - e.top) +
             ", null, null, exe_module, window"},
    };
    RecordingWindow window;

    EXPECT_TRUE(window.Create(test.origin.x, test.origin.y));

    EXPECT_CALLS_OF(({"MonitorFromPoint", "FlutterDesktopGetDpiForMonitor",
                      "CreateWindowExW"}),
                    expected);
    EXPECT_TRUE(SameRect(WindowRect(window.window_handle()), e));
  }
}

// --- The class and the window objects
// -----------------------------------------

TEST_F(Win32WindowTest, ClassIsRegisteredOnceAndUnregisteredWithTheLastObject) {
  const ExpectedCall kRegistration[] = {
      {"RegisterClassW", kRegisterClassArguments},
  };
  const ExpectedCall kFirstObjectDestroyed[] = {
      {"DestroyWindow", "hwnd1"},
  };
  // WM_DESTROY tries the unregistration while the window still exists
  // (Windows refuses it then); the destructor tries again afterwards.
  const ExpectedCall kLastObjectDestroyed[] = {
      {"DestroyWindow", "hwnd2"},
      {"UnregisterClassW", std::string(kClassName) + ", null"},
      {"UnregisterClassW", std::string(kClassName) + ", null"},
  };
  const std::set<std::string> kClassCalls = {
      "RegisterClassW", "UnregisterClassW", "DestroyWindow"};
  auto first = std::make_unique<RecordingWindow>("first");
  auto second = std::make_unique<RecordingWindow>("second");
  EXPECT_EQ(live_window_count, 2);
  EXPECT_FALSE(WindowClassKeeper::Get().registered());

  sim::ClearCalls();
  EXPECT_TRUE(first->Create());
  EXPECT_TRUE(second->Create());
  EXPECT_CALLS_OF((kClassCalls), kRegistration);

  sim::ClearCalls();
  first.reset();
  EXPECT_CALLS_OF((kClassCalls), kFirstObjectDestroyed);
  EXPECT_EQ(live_window_count, 1);
  EXPECT_TRUE(WindowClassKeeper::Get().registered());
  EXPECT_TRUE(sim::IsClassRegistered(L"FLUTTER_RUNNER_WIN32_WINDOW"));

  sim::ClearCalls();
  second.reset();
  EXPECT_CALLS_OF((kClassCalls), kLastObjectDestroyed);
  EXPECT_FALSE(WindowClassKeeper::Get().registered());
  EXPECT_FALSE(sim::IsClassRegistered(L"FLUTTER_RUNNER_WIN32_WINDOW"));

  // A later creation registers the class again.
  RecordingWindow third("third");
  sim::ClearCalls();
  EXPECT_TRUE(third.Create());
  EXPECT_CALLS_OF((kClassCalls), kRegistration);
}

TEST_F(Win32WindowTest, ObjectWithoutWindowDestroysNothingAndUnregistersLast) {
  const ExpectedCall kUnregistration[] = {
      {"UnregisterClassW", std::string(kClassName) + ", null"},
  };
  auto other = std::make_unique<RecordingWindow>("other");
  auto windowless = std::make_unique<RecordingWindow>("windowless");

  // Another object still lives: nothing at all happens.
  sim::ClearCalls();
  windowless.reset();
  EXPECT_CALLS(std::vector<ExpectedCall>());
  EXPECT_EQ(live_window_count, 1);

  // The last object, windowless too: no DestroyWindow, but the class is
  // unregistered (whether or not it was ever registered).
  sim::ClearCalls();
  other.reset();
  EXPECT_CALLS(kUnregistration);
  EXPECT_FALSE(WindowClassKeeper::Get().registered());
}

// A failed registration shows up as a failed creation, and a failed
// creation as false: no theme, no OnCreate, and the flag stays set.
TEST_F(Win32WindowTest, FailedCreationAnswersFalseWithoutThemeOrOnCreate) {
  const ExpectedCall kCreationOnly[] = {
      {"CreateWindowExW", "", sim_test::kAnyArguments},
  };
  for (const char* failing : {"CreateWindowExW", "RegisterClassW"}) {
    SCOPED_TRACE(failing);
    sim::Reset();
    RecordingWindow window;
    sim::SetFailure(failing, 1);
    sim::ClearCalls();

    EXPECT_FALSE(window.Create());

    EXPECT_CALLS_OF(({"CreateWindowExW", "RegGetValueW",
                      "DwmSetWindowAttribute", "OnCreate"}),
                    kCreationOnly);
    EXPECT_EQ(window.window_handle(), nullptr);
    EXPECT_TRUE(sim::LiveWindows().empty());
    EXPECT_TRUE(WindowClassKeeper::Get().registered());
  }
}

TEST_F(Win32WindowTest, CreatingAgainDestroysTheOldWindowFirst) {
  const ExpectedCall kRecreation[] = {
      {"OnTeardown", "hwnd1"},
      {"DestroyWindow", "hwnd1"},
      // WM_DESTROY of the old window: teardown again, and the quit message.
      {"OnTeardown", "null"},
      {"PostQuitMessage", "0"},
      {"CreateWindowExW", "", sim_test::kAnyArguments},
      {"OnCreate", "hwnd2"},
  };
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  window.SetQuitWhenClosed(true);

  sim::ClearCalls();
  EXPECT_TRUE(window.Create());

  EXPECT_CALLS_OF(
      ({"OnTeardown", "DestroyWindow", "PostQuitMessage", "RegisterClassW",
        "UnregisterClassW", "CreateWindowExW", "OnCreate"}),
      kRecreation);
  EXPECT_EQ(sim::LiveWindows(), std::vector<HWND>{window.window_handle()});
}

// --- Binding at WM_NCCREATE
// -------------------------------------------------------

struct BindingCase {
  const char* name;
  bool user32_available;
  bool function_available;
  std::vector<ExpectedCall> expected;
};

TEST_F(Win32WindowTest, NcCreateBindsTheObjectWithOrWithoutNonClientScaling) {
  const BindingCase kCases[] = {
      {"both found",
       true,
       true,
       {{"SetWindowLongPtrW", "hwnd1, -21, window"},
        {"LoadLibraryA", "\"User32.dll\""},
        {"GetProcAddress", "user32_module, \"EnableNonClientDpiScaling\""},
        {"EnableNonClientDpiScaling", "hwnd1"},
        {"FreeLibrary", "user32_module"},
        {"DefWindowProcW", "hwnd1, WM_NCCREATE, 0x0, record"}}},
      {"no EnableNonClientDpiScaling",
       true,
       false,
       {{"SetWindowLongPtrW", "hwnd1, -21, window"},
        {"LoadLibraryA", "\"User32.dll\""},
        {"GetProcAddress", "user32_module, \"EnableNonClientDpiScaling\""},
        {"FreeLibrary", "user32_module"},
        {"DefWindowProcW", "hwnd1, WM_NCCREATE, 0x0, record"}}},
      {"no User32.dll",
       false,
       false,
       {{"SetWindowLongPtrW", "hwnd1, -21, window"},
        {"LoadLibraryA", "\"User32.dll\""},
        {"DefWindowProcW", "hwnd1, WM_NCCREATE, 0x0, record"}}},
  };
  for (const BindingCase& test : kCases) {
    SCOPED_TRACE(test.name);
    sim::Reset();
    sim::SetUser32Available(test.user32_available);
    sim::SetNonClientDpiScalingAvailable(test.function_available);
    RecordingWindow window;
    sim::ClearCalls();

    ASSERT_TRUE(window.Create());

    std::vector<sim_test::Call> nc_create;
    bool inside = false;
    for (const sim_test::Call& call : sim_test::LoggedCalls()) {
      inside = inside || call.function == "SetWindowLongPtrW";
      if (inside) nc_create.push_back(call);
      if (call.arguments.find("WM_NCCREATE") != std::string::npos) break;
    }
    sim_test::CheckCalls(test.expected, nc_create, test.name, __FILE__,
                         __LINE__);
    HWND handle = sim::LiveWindows().at(0);
    EXPECT_EQ(window.window_handle(), handle);
    EXPECT_EQ(sim::WindowUserData(handle),
              reinterpret_cast<LONG_PTR>(static_cast<Win32Window*>(&window)));
    EXPECT_EQ(sim::NonClientDpiScalingEnabled(handle), test.function_available);
    EXPECT_EQ(sim::User32References(), 0);
  }
}

TEST_F(Win32WindowTest, HandleIsSetBeforeCreateWindowReturns) {
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  HWND handle = window.window_handle();

  // WM_GETMINMAXINFO (before the binding) and WM_NCCREATE never reach the
  // handler; WM_NCCALCSIZE and WM_CREATE find the handle set.
  ASSERT_EQ(window.received().size(), 2u);
  EXPECT_EQ(window.received()[0].message, static_cast<UINT>(WM_NCCALCSIZE));
  EXPECT_EQ(window.received()[0].handle_then, handle);
  EXPECT_EQ(window.received()[1].message, static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(window.received()[1].handle_then, handle);
}

// --- WM_DESTROY
// ---------------------------------------------------------------------

struct DestroyCase {
  const char* name;
  std::vector<bool> quit_settings;  // SetQuitWhenClosed calls, in order
  bool destroy_object;  // the object destroys the window; else a user's close
  std::vector<ExpectedCall> expected;
};

TEST_F(Win32WindowTest, DestroyTearsDownUnregistersWhereAllowedThenQuits) {
  const std::string unregister = std::string(kClassName) + ", null";
  const DestroyCase kCases[] = {
      {"close, quit off", {}, false, {{"OnTeardown", "null"}}},
      {"close, quit on",
       {true},
       false,
       {{"OnTeardown", "null"}, {"PostQuitMessage", "0"}}},
      {"close, quit on then off",
       {true, false},
       false,
       {{"OnTeardown", "null"}}},
      // The last object: its destruction destroys the window, whose
      // WM_DESTROY (the base's hooks only by then) tries the unregistration
      // before the quit message; the destructor tries it again afterwards.
      {"object destroyed, quit on",
       {true},
       true,
       {{"DestroyWindow", "hwnd1"},
        {"UnregisterClassW", unregister},
        {"PostQuitMessage", "0"},
        {"UnregisterClassW", unregister}}},
  };
  for (const DestroyCase& test : kCases) {
    SCOPED_TRACE(test.name);
    sim::Reset();
    auto window = std::make_unique<RecordingWindow>();
    ASSERT_TRUE(window->Create());
    HWND handle = window->window_handle();
    for (bool quit : test.quit_settings) window->SetQuitWhenClosed(quit);
    sim::ClearCalls();

    if (test.destroy_object) {
      window.reset();
    } else {
      EXPECT_EQ(SendMessageW(handle, WM_CLOSE, 0, 0), 0);
    }

    sim_test::CheckCalls(
        test.expected,
        sim_test::LoggedCallsOf({"OnTeardown", "DestroyWindow",
                                 "UnregisterClassW", "PostQuitMessage"}),
        test.name, __FILE__, __LINE__);
    EXPECT_FALSE(DefaultProcedureSaw("hwnd1, WM_DESTROY"));
    EXPECT_TRUE(sim::LiveWindows().empty());
    if (window) {
      // A user's close leaves the object, and with it the class.
      EXPECT_EQ(window->window_handle(), nullptr);
      EXPECT_TRUE(WindowClassKeeper::Get().registered());
      EXPECT_TRUE(sim::IsClassRegistered(L"FLUTTER_RUNNER_WIN32_WINDOW"));
      window.reset();
    }
    EXPECT_FALSE(sim::IsClassRegistered(L"FLUTTER_RUNNER_WIN32_WINDOW"));
  }
}

TEST_F(Win32WindowTest, MessagesAfterDestroyStillReachTheObject) {
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  HWND handle = window.window_handle();
  HWND child = MakeChild();
  window.HostChildView(child);

  SendMessageW(handle, WM_CLOSE, 0, 0);

  // The child went with the window; its handle is remembered as it was.
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(window.child_window_handle(), child);

  // WM_DESTROY, then WM_NCDESTROY: the slot still names the object.
  const std::vector<RecordingWindow::Received>& received = window.received();
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[received.size() - 2].message,
            static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(received.back().message, static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(received.back().handle_then, nullptr);
}

TEST_F(Win32WindowTest, FailedDestroyWindowStillForgetsTheWindow) {
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  HWND handle = window.window_handle();
  sim::SetFailure("DestroyWindow", 1);

  window.DestroyNativeWindow();

  EXPECT_EQ(window.window_handle(), nullptr);
  // The refused window is still there; the test destroys it itself.
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_TRUE(DestroyWindow(handle));
}

// --- WM_DPICHANGED, WM_SIZE, WM_ACTIVATE
// ---------------------------------------------

TEST_F(Win32WindowTest, DpiChangeMovesTheWindowToTheSuggestedRectangle) {
  const ExpectedCall kMove[] = {
      {"SetWindowPos", "hwnd1, null, 100, 50, 1920, 1080, 0x14"},
  };
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  HWND handle = window.window_handle();
  RECT suggested = {100, 50, 2020, 1130};
  sim::ClearCalls();

  EXPECT_EQ(SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(192, 192),
                         reinterpret_cast<LPARAM>(&suggested)),
            0);

  EXPECT_CALLS_OF(({"SetWindowPos", "MoveWindow"}), kMove);
  EXPECT_TRUE(SameRect(WindowRect(handle), suggested));
  EXPECT_FALSE(DefaultProcedureSaw("hwnd1, WM_DPICHANGED"));
}

TEST_F(Win32WindowTest, DpiChangeWithoutRectangleMovesNothing) {
  // Any process can send the message; without a rectangle it is answered
  // and changes nothing.
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  HWND handle = window.window_handle();
  RECT before = WindowRect(handle);
  sim::ClearCalls();

  EXPECT_EQ(SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), 0), 0);

  EXPECT_TRUE(sim_test::LoggedCallsOf({"SetWindowPos"}).empty());
  EXPECT_TRUE(SameRect(WindowRect(handle), before));
}

TEST_F(Win32WindowTest,
       SizeMovesTheChildToTheClientAreaWhateverTheMessageSays) {
  const std::string move_child = "hwnd2, 0, 0, " +
                                 std::to_string(kClientWidth) + ", " +
                                 std::to_string(kClientHeight) + ", 1";
  const ExpectedCall kWithChild[] = {
      {"GetClientRect", "hwnd1, out"},
      {"MoveWindow", move_child},
  };
  const ExpectedCall kWithoutChild[] = {
      {"GetClientRect", "hwnd1, out"},
  };
  const WPARAM kKinds[] = {SIZE_RESTORED, SIZE_MINIMIZED, SIZE_MAXIMIZED};
  for (bool with_child : {true, false}) {
    for (WPARAM kind : kKinds) {
      SCOPED_TRACE(std::string(with_child ? "child, " : "no child, ") +
                   "size kind " + std::to_string(kind));
      sim::Reset();
      RecordingWindow window;
      ASSERT_TRUE(window.Create());
      HWND child = with_child ? MakeChild() : nullptr;
      if (child) window.HostChildView(child);
      if (child) MoveWindow(child, 1, 2, 3, 4, TRUE);
      sim::ClearCalls();

      // The size in the message (here 0 x 0, as for a minimised window) is
      // never used.
      EXPECT_EQ(SendMessageW(window.window_handle(), WM_SIZE, kind, 0), 0);

      if (with_child) {
        EXPECT_CALLS_OF(({"GetClientRect", "MoveWindow"}), kWithChild);
        EXPECT_TRUE(SameRect(WindowRect(child),
                             {14, 33, 14 + kClientWidth, 33 + kClientHeight}));
      } else {
        EXPECT_CALLS_OF(({"GetClientRect", "MoveWindow"}), kWithoutChild);
      }
      EXPECT_FALSE(DefaultProcedureSaw("hwnd1, WM_SIZE"));
    }
  }
}

TEST_F(Win32WindowTest, EveryActivationStateFocusesTheChild) {
  const ExpectedCall kFocusChild[] = {{"SetFocus", "hwnd2"}};
  for (WPARAM state : {WA_ACTIVE, WA_CLICKACTIVE, WA_INACTIVE}) {
    for (bool with_child : {true, false}) {
      SCOPED_TRACE(std::string(with_child ? "child, " : "no child, ") +
                   "state " + std::to_string(state));
      sim::Reset();
      RecordingWindow window;
      ASSERT_TRUE(window.Create());
      if (with_child) window.HostChildView(MakeChild());
      sim::ClearCalls();

      EXPECT_EQ(SendMessageW(window.window_handle(), WM_ACTIVATE, state, 0), 0);

      // No default procedure either way: the message ends in the base.
      if (with_child) {
        EXPECT_CALLS_OF(({"SetFocus"}), kFocusChild);
      } else {
        EXPECT_CALLS_OF(({"SetFocus"}), std::vector<ExpectedCall>());
      }
      EXPECT_FALSE(DefaultProcedureSaw("hwnd1, WM_ACTIVATE"));
    }
  }
}

// --- Theme
// --------------------------------------------------------------------------

// Every shape the registry can hold the value in: only a 4-byte REG_DWORD
// sets the frame (0 dark, anything else light); any other type, size or an
// absent value or key leaves the frame as it was.
struct ThemeCase {
  const char* name;
  void (*store)();                 // puts the value (or not) in the registry
  std::optional<DWORD> dark_flag;  // none: the frame is left alone
};

// Test names and failure reports show the case by its name.
void PrintTo(const ThemeCase& value, std::ostream* out) { *out << value.name; }

void StoreTheme(DWORD type, std::vector<uint8_t> data) {
  sim::SetRegistryValue(HKEY_CURRENT_USER, kThemeKey, kThemeValue, type,
                        std::move(data));
}

void StoreThemeDword(DWORD value) {
  sim::SetRegistryDword(HKEY_CURRENT_USER, kThemeKey, kThemeValue, value);
}

constexpr DWORD kRegDwordBigEndian = 5;  // REG_DWORD_BIG_ENDIAN

const ThemeCase kThemeCases[] = {
    {"dword_0", [] { StoreThemeDword(0); }, 1},
    {"dword_1", [] { StoreThemeDword(1); }, 0},
    {"dword_2", [] { StoreThemeDword(2); }, 0},
    {"dword_max", [] { StoreThemeDword(0xFFFFFFFF); }, 0},
    {"value_missing",
     [] { sim::CreateRegistryKey(HKEY_CURRENT_USER, kThemeKey); },
     std::nullopt},
    {"value_missing_beside_another",
     [] {
       sim::SetRegistryDword(HKEY_CURRENT_USER, kThemeKey,
                             L"SystemUsesLightTheme", 0);
     },
     std::nullopt},
    {"key_missing", [] {}, std::nullopt},
    {"string_0",
     [] {
       sim::SetRegistryString(HKEY_CURRENT_USER, kThemeKey, kThemeValue, L"0");
     },
     std::nullopt},
    {"binary_4_bytes_0",
     [] {
       StoreTheme(REG_BINARY, {0, 0, 0, 0});
     },
     std::nullopt},
    {"qword_0", [] { StoreTheme(REG_QWORD, std::vector<uint8_t>(8, 0)); },
     std::nullopt},
    {"big_endian_dword_0",
     [] {
       StoreTheme(kRegDwordBigEndian, {0, 0, 0, 0});
     },
     std::nullopt},
    {"dword_of_2_bytes",
     [] {
       StoreTheme(REG_DWORD, {0, 0});
     },
     std::nullopt},
    {"dword_of_8_bytes",
     [] { StoreTheme(REG_DWORD, std::vector<uint8_t>(8, 0)); }, std::nullopt},
    {"dword_without_data", [] { StoreTheme(REG_DWORD, {}); }, std::nullopt},
};

class ThemeTest : public Win32WindowTest,
                  public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeTest, FollowsAppsUseLightThemeOnCreationAndColorization) {
  std::vector<ExpectedCall> expected = {{"RegGetValueW", kThemeReadArguments}};
  if (GetParam().dark_flag) {
    expected.push_back(
        {"DwmSetWindowAttribute",
         "hwnd1, 20, " + std::to_string(*GetParam().dark_flag) + ", 4"});
  }
  GetParam().store();
  RecordingWindow window;

  // At creation...
  sim::ClearCalls();
  ASSERT_TRUE(window.Create());
  EXPECT_CALLS_OF(({"RegGetValueW", "DwmSetWindowAttribute"}), expected);

  // ...and again, read afresh, on every colorization change.
  sim::ClearCalls();
  EXPECT_EQ(SendMessageW(window.window_handle(), WM_DWMCOLORIZATIONCOLORCHANGED,
                         0x80FF0000, 1),
            0);
  EXPECT_CALLS_OF(({"RegGetValueW", "DwmSetWindowAttribute"}), expected);
  EXPECT_FALSE(DefaultProcedureSaw("hwnd1, WM_DWMCOLORIZATIONCOLORCHANGED"));
}

// ApplySystemTheme needs no window object: it acts on any window it is given.
TEST_P(ThemeTest, ApplySystemThemeSetsTheFrameOfAnyWindow) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0,
                                100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  GetParam().store();
  sim::ClearCalls();

  ApplySystemTheme(window);

  EXPECT_EQ(sim::DwmAttribute(window, 20), GetParam().dark_flag);
  EXPECT_EQ(sim_test::LoggedCallsOf({"DwmSetWindowAttribute"}).size(),
            GetParam().dark_flag ? 1u : 0u);
  DestroyWindow(window);
}

TEST_P(ThemeTest, AValueThatCantBeReadKeepsTheFrameItHad) {
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  HWND handle = window.window_handle();
  // A dark frame from before.
  BOOL dark = TRUE;
  DwmSetWindowAttribute(handle, 20, &dark, sizeof(dark));
  GetParam().store();

  SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

  EXPECT_EQ(sim::DwmAttribute(handle, 20), GetParam().dark_flag.value_or(1));
}

INSTANTIATE_TEST_SUITE_P(Table, ThemeTest, ::testing::ValuesIn(kThemeCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(Win32WindowTest, LightThemeMakesADarkFrameLightAgain) {
  SetTheme(0);
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  HWND handle = window.window_handle();
  EXPECT_EQ(sim::DwmAttribute(handle, 20), std::optional<DWORD>(1));

  SetTheme(1);
  SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

  EXPECT_EQ(sim::DwmAttribute(handle, 20), std::optional<DWORD>(0));
}

// --- ShowNormal, HostChildView
// --------------------------------------------------------

TEST_F(Win32WindowTest, ShowNormalAnswersWhetherTheWindowWasVisible) {
  const ExpectedCall kShows[] = {
      {"ShowWindow", "hwnd1, 1"},
      {"ShowWindow", "hwnd1, 1"},
  };
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  sim::ClearCalls();

  EXPECT_FALSE(window.ShowNormal());
  EXPECT_TRUE(IsWindowVisible(window.window_handle()));
  EXPECT_TRUE(window.ShowNormal());

  EXPECT_CALLS_OF(({"ShowWindow"}), kShows);
}

TEST_F(Win32WindowTest, HostingASecondChildLeavesTheFirstParentedButUnmanaged) {
  const std::string client =
      std::to_string(kClientWidth) + ", " + std::to_string(kClientHeight);
  const ExpectedCall kHosting[] = {
      {"SetParent", "hwnd2, hwnd1"},
      {"GetClientRect", "hwnd1, out"},
      {"MoveWindow", "hwnd2, 0, 0, " + client + ", 1"},
      // Focusing the child activates the hidden window first, whose
      // WM_ACTIVATE focuses the child from within.
      {"SetFocus", "hwnd2"},
      {"SetFocus", "hwnd2"},
      {"SetParent", "hwnd3, hwnd1"},
      {"GetClientRect", "hwnd1, out"},
      {"MoveWindow", "hwnd3, 0, 0, " + client + ", 1"},
      {"SetFocus", "hwnd3"},
  };
  const ExpectedCall kOnlyTheSecondFollows[] = {
      {"MoveWindow", "hwnd3, 0, 0, 792, 573, 1"},
      {"SetFocus", "hwnd3"},
  };
  const std::set<std::string> kChildCalls = {"SetParent", "GetClientRect",
                                             "MoveWindow", "SetFocus"};
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  HWND first = MakeChild();
  HWND second = MakeChild();
  sim::ClearCalls();

  window.HostChildView(first);
  window.HostChildView(second);
  EXPECT_CALLS_OF((kChildCalls), kHosting);
  EXPECT_EQ(window.child_window_handle(), second);
  EXPECT_EQ(GetFocus(), second);

  const RECT first_rect = WindowRect(first);
  sim::ClearCalls();
  MoveWindow(window.window_handle(), 100, 50, 800, 600, TRUE);
  SendMessageW(window.window_handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_CALLS_OF(
      ({"MoveWindow", "SetFocus"}),
      (std::vector<ExpectedCall>{{"MoveWindow", "hwnd1, 100, 50, 800, 600, 1"},
                                 kOnlyTheSecondFollows[0],
                                 kOnlyTheSecondFollows[1]}));
  EXPECT_EQ(GetParent(first), window.window_handle());
  EXPECT_FALSE(SameRect(WindowRect(first), WindowRect(second)));
  EXPECT_EQ(WindowRect(first).right - WindowRect(first).left,
            first_rect.right - first_rect.left);
}

}  // namespace
