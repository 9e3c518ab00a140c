// Long storms of the messages the host handles, sent to a live Flutter
// window in a fixed pseudo-random order with hostile parameters: the final
// state is the one the last messages ask for, every unhandled font change
// reloads the fonts once, and the work per message stays bounded. Messages
// that reach the window after its WM_DESTROY are answered safely.

#include <flutter_windows_fake.h>
#include <gtest/gtest.h>
#include <sim/sim.h>
#include <sim_checks.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fault_support.h"
#include "flutter_window.h"
#include "win32_window.h"

namespace {

constexpr DWORD kDarkModeAttribute = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr int kStormMessages = 100000;
// The logs are cleared after every chunk, so that a storm doesn't keep
// millions of records.
constexpr int kChunk = 1000;
// No message may make more platform calls than this: more would mean a
// feedback loop (a size change causing size changes, and so on).
constexpr size_t kMaxCallsPerMessage = 60;

struct StormCase {
  const char* name;
  // Messages the view controller answers itself.
  std::vector<UINT> handled_by_view_controller;
};

// Test names and failure reports show the case by its name.
void PrintTo(const StormCase& value, std::ostream* out) { *out << value.name; }

const StormCase kStorms[] = {
    {"nothing_handled_by_the_view_controller", {}},
    {"view_controller_handles_dpi_and_font_changes",
     {WM_DPICHANGED, WM_FONTCHANGE}},
};

// What the storm asked for last, to compare with the final state.
struct Expected {
  RECT window_rect = {};  // from the last WM_DPICHANGED applied, if any
  int font_reloads = 0;
  std::optional<DWORD> dark_flag;  // from the last readable theme value
};

class MessageStormTest : public ::testing::TestWithParam<StormCase> {
 protected:
  void TearDown() override { EXPECT_EQ(live_window_count, 0); }

  static bool HandledByViewController(UINT message) {
    for (UINT handled : GetParam().handled_by_view_controller) {
      if (handled == message) return true;
    }
    return false;
  }
};

TEST_P(MessageStormTest, EndsInTheStateTheLastMessagesAskFor) {
  for (UINT message : GetParam().handled_by_view_controller) {
    fake::HandleTopLevelMessage(message, 0);
  }
  FlutterWindow window(EngineBundle(L"data"));
  ASSERT_TRUE(window.CreateNativeWindow(L"Quenlo", Win32Window::Point(10, 10),
                                        Win32Window::Size(1280, 720)));
  ASSERT_TRUE(fake::RunNextFrame());
  HWND top_level = window.window_handle();
  HWND view = fake::ViewWindow();

  Expected expected;
  GetWindowRect(top_level, &expected.window_rect);

  // minstd_rand's sequence is fixed by the standard: the same storm on
  // every machine.
  std::minstd_rand random(20240611);
  auto pick = [&random](uint32_t count) {
    return static_cast<uint32_t>(random() % count);
  };
  std::optional<DWORD> readable_theme;  // none: missing or not a DWORD
  size_t most_calls_for_a_message = 0;
  for (int sent = 0; sent < kStormMessages; ++sent) {
    const size_t calls_before = sim::Calls().size();
    switch (pick(5)) {
      case 0: {
        // Suggested rectangles anywhere, inverted ones included (Windows
        // takes a negative size as 0).
        RECT suggested;
        suggested.left = static_cast<LONG>(pick(6000)) - 2000;
        suggested.top = static_cast<LONG>(pick(6000)) - 2000;
        suggested.right = suggested.left + static_cast<LONG>(pick(8100)) - 100;
        suggested.bottom = suggested.top + static_cast<LONG>(pick(8100)) - 100;
        const WPARAM dpi = 96 + 24 * pick(17);
        EXPECT_EQ(SendMessageW(top_level, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                               reinterpret_cast<LPARAM>(&suggested)),
                  0);
        if (!HandledByViewController(WM_DPICHANGED)) {
          expected.window_rect = {suggested.left, suggested.top,
                                  std::max(suggested.right, suggested.left),
                                  std::max(suggested.bottom, suggested.top)};
        }
        break;
      }
      case 1: {
        // The kind and the size in the message are never used.
        const WPARAM kinds[] = {SIZE_RESTORED, SIZE_MINIMIZED, SIZE_MAXIMIZED,
                                0xFFFFFFFF};
        EXPECT_EQ(SendMessageW(top_level, WM_SIZE, kinds[pick(4)],
                               static_cast<LPARAM>(random())),
                  0);
        break;
      }
      case 2: {
        const WPARAM states[] = {WA_INACTIVE, WA_ACTIVE, WA_CLICKACTIVE,
                                 MAKEWPARAM(WA_ACTIVE, 1)};
        EXPECT_EQ(SendMessageW(top_level, WM_ACTIVATE, states[pick(4)], 0), 0);
        break;
      }
      case 3:
        // Unhandled, it ends in the default window procedure (answer 0).
        EXPECT_EQ(SendMessageW(top_level, WM_FONTCHANGE, 0, 0), 0);
        if (!HandledByViewController(WM_FONTCHANGE)) ++expected.font_reloads;
        break;
      case 4:
        // The theme value turns dark, light, unreadable, or stays.
        switch (pick(4)) {
          case 0:
            sim::SetRegistryDword(HKEY_CURRENT_USER, fault::kThemeKey,
                                  fault::kThemeValue, 0);
            readable_theme = 0;
            break;
          case 1: {
            const DWORD light = static_cast<DWORD>(random()) | 1;
            sim::SetRegistryDword(HKEY_CURRENT_USER, fault::kThemeKey,
                                  fault::kThemeValue, light);
            readable_theme = light;
            break;
          }
          case 2:
            sim::SetRegistryString(HKEY_CURRENT_USER, fault::kThemeKey,
                                   fault::kThemeValue, L"0");
            readable_theme.reset();
            break;
        }
        EXPECT_EQ(SendMessageW(top_level, WM_DWMCOLORIZATIONCOLORCHANGED,
                               static_cast<WPARAM>(random()), pick(2)),
                  0);
        if (readable_theme) expected.dark_flag = *readable_theme == 0 ? 1 : 0;
        break;
    }
    most_calls_for_a_message =
        std::max(most_calls_for_a_message, sim::Calls().size() - calls_before);
    if ((sent + 1) % kChunk == 0) {
      sim::ClearCalls();
      sim::ClearMessages();
    }
  }
  EXPECT_LE(most_calls_for_a_message, kMaxCallsPerMessage);

  RECT rect = {};
  GetWindowRect(top_level, &rect);
  EXPECT_EQ(rect.left, expected.window_rect.left);
  EXPECT_EQ(rect.top, expected.window_rect.top);
  EXPECT_EQ(rect.right, expected.window_rect.right);
  EXPECT_EQ(rect.bottom, expected.window_rect.bottom);

  // The view still fills the client area and has the focus.
  RECT client = {};
  GetClientRect(top_level, &client);
  RECT view_rect = {};
  GetWindowRect(view, &view_rect);
  POINT view_origin = {view_rect.left, view_rect.top};
  ScreenToClient(top_level, &view_origin);
  EXPECT_EQ(view_origin.x, 0);
  EXPECT_EQ(view_origin.y, 0);
  EXPECT_EQ(view_rect.right - view_rect.left, client.right);
  EXPECT_EQ(view_rect.bottom - view_rect.top, client.bottom);
  EXPECT_EQ(GetFocus(), view);

  EXPECT_EQ(fake::FontReloads(), expected.font_reloads);
  EXPECT_EQ(sim::DwmAttribute(top_level, kDarkModeAttribute),
            expected.dark_flag);
  EXPECT_EQ(sim::LiveWindows().size(), 2u);  // the window and its view
}

INSTANTIATE_TEST_SUITE_P(Table, MessageStormTest, ::testing::ValuesIn(kStorms),
                         [](const auto& info) { return info.param.name; });

// A Flutter window that sends `after_destroy` to itself once its own
// WM_DESTROY handling is done, while the native window still exists.
class SelfSendingWindow : public FlutterWindow {
 public:
  struct Sent {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };

  SelfSendingWindow(const EngineBundle& bundle, std::vector<Sent> after_destroy)
      : FlutterWindow(bundle), after_destroy_(std::move(after_destroy)) {}

  const std::vector<LRESULT>& answers() const { return answers_; }

 protected:
  LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam,
                              LPARAM lparam) noexcept override {
    LRESULT result =
        FlutterWindow::HandleWindowMessage(window, message, wparam, lparam);
    if (message == WM_DESTROY) {
      for (const Sent& sent : after_destroy_) {
        answers_.push_back(
            SendMessageW(window, sent.message, sent.wparam, sent.lparam));
      }
    }
    return result;
  }

 private:
  std::vector<Sent> after_destroy_;
  std::vector<LRESULT> answers_;
};

TEST(MessagesAfterDestroy, ReachTheBaseHandlerAndChangeNothingHeld) {
  RECT suggested = {100, 50, 2020, 1130};
  const std::vector<SelfSendingWindow::Sent> kAfterDestroy = {
      {WM_DPICHANGED, MAKEWPARAM(144, 144),
       reinterpret_cast<LPARAM>(&suggested)},
      {WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)},
      {WM_ACTIVATE, WA_ACTIVE, 0},
      {WM_FONTCHANGE, 0, 0},
      {WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0},
  };
  sim::SetRegistryDword(HKEY_CURRENT_USER, fault::kThemeKey, fault::kThemeValue,
                        0);
  {
    SelfSendingWindow window(EngineBundle(L"data"), kAfterDestroy);
    ASSERT_TRUE(window.CreateNativeWindow(L"Quenlo", Win32Window::Point(10, 10),
                                          Win32Window::Size(1280, 720)));
    window.SetQuitWhenClosed(true);
    HWND top_level = window.window_handle();
    sim::ClearCalls();

    EXPECT_TRUE(DestroyWindow(top_level));

    // Each answered 0 (the font change by the default window procedure);
    // the view controller was gone, so no fonts were reloaded.
    EXPECT_EQ(window.answers(), std::vector<LRESULT>(kAfterDestroy.size(), 0));
    EXPECT_EQ(fake::FontReloads(), 0);
    // The base handled them on the window itself: the DPI change moved it
    // and the colorization change re-read the theme.
    const std::string name = sim::HandleName(top_level);
    const sim_test::ExpectedCall kBaseEffects[] = {
        {"SetWindowPos", name + ", null, 100, 50, 1920, 1080, 0x14"},
        {"DwmSetWindowAttribute", name + ", 20, 1, 4"},
    };
    EXPECT_CALLS_OF(({"SetWindowPos", "DwmSetWindowAttribute",
                      "FlutterDesktopEngineReloadSystemFonts"}),
                    kBaseEffects);
    EXPECT_EQ(window.window_handle(), nullptr);
    EXPECT_TRUE(sim::QuitPosted());
    EXPECT_TRUE(sim::LiveWindows().empty());
  }
  EXPECT_EQ(fake::LiveEngines(), 0);
  EXPECT_EQ(fake::DoubleDestroys(), 0);
  EXPECT_EQ(live_window_count, 0);
}

}  // namespace
