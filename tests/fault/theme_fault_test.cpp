// The app theme value in every shape the registry can hold it: only a
// 4-byte REG_DWORD sets the frame (0 dark, anything else light); every
// other type, size or absence leaves the frame as it was. Checked through
// ApplySystemTheme and through a colorization change on a live window.

#include <dwmapi.h>
#include <flutter_windows_fake.h>
#include <gtest/gtest.h>
#include <sim/sim.h>
#include <sim_checks.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "fault_support.h"
#include "flutter_window.h"
#include "win32_window.h"

namespace {

constexpr DWORD kDarkModeAttribute = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD kRegDwordBigEndian = 5;   // REG_DWORD_BIG_ENDIAN

struct ThemeCase {
  const char* name;
  std::function<void()> store;     // puts the value (or not) in the registry
  std::optional<DWORD> dark_flag;  // none: the frame is left alone
};

// Test names and failure reports show the case by its name.
void PrintTo(const ThemeCase& value, std::ostream* out) { *out << value.name; }

void StoreValue(DWORD type, std::vector<uint8_t> data) {
  sim::SetRegistryValue(HKEY_CURRENT_USER, fault::kThemeKey, fault::kThemeValue,
                        type, data);
}

void StoreDword(DWORD value) {
  sim::SetRegistryDword(HKEY_CURRENT_USER, fault::kThemeKey, fault::kThemeValue,
                        value);
}

const ThemeCase kThemeCases[] = {
    {"dword_0", [] { StoreDword(0); }, 1},
    {"dword_1", [] { StoreDword(1); }, 0},
    {"dword_max", [] { StoreDword(0xFFFFFFFF); }, 0},
    {"string_0",
     [] {
       sim::SetRegistryString(HKEY_CURRENT_USER, fault::kThemeKey,
                              fault::kThemeValue, L"0");
     },
     std::nullopt},
    {"qword_0", [] { StoreValue(REG_QWORD, std::vector<uint8_t>(8, 0)); },
     std::nullopt},
    {"binary_4_bytes_0",
     [] { StoreValue(REG_BINARY, std::vector<uint8_t>(4, 0)); }, std::nullopt},
    {"big_endian_dword_0",
     [] { StoreValue(kRegDwordBigEndian, std::vector<uint8_t>(4, 0)); },
     std::nullopt},
    {"dword_of_2_bytes",
     [] { StoreValue(REG_DWORD, std::vector<uint8_t>(2, 0)); }, std::nullopt},
    {"dword_of_8_bytes",
     [] { StoreValue(REG_DWORD, std::vector<uint8_t>(8, 0)); }, std::nullopt},
    {"dword_without_data", [] { StoreValue(REG_DWORD, {}); }, std::nullopt},
    {"value_missing",
     [] {
       sim::SetRegistryDword(HKEY_CURRENT_USER, fault::kThemeKey,
                             L"SystemUsesLightTheme", 0);
     },
     std::nullopt},
    {"key_missing", [] {}, std::nullopt},
};

class ThemeFaultTest : public ::testing::TestWithParam<ThemeCase> {
 protected:
  void TearDown() override { EXPECT_EQ(live_window_count, 0); }

  // The frame attribute of every DwmSetWindowAttribute call since the
  // log was cleared.
  static std::vector<sim_test::Call> FrameCalls() {
    return sim_test::LoggedCallsOf({"DwmSetWindowAttribute"});
  }
};

TEST_P(ThemeFaultTest, ApplySystemThemeSetsTheFrameOnlyForADword) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0,
                                100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  GetParam().store();
  sim::ClearCalls();

  ApplySystemTheme(window);

  EXPECT_EQ(sim::DwmAttribute(window, kDarkModeAttribute),
            GetParam().dark_flag);
  EXPECT_EQ(FrameCalls().size(), GetParam().dark_flag ? 1u : 0u);
  DestroyWindow(window);
}

TEST_P(ThemeFaultTest, ColorizationChangeRereadsTheValue) {
  FlutterWindow window(EngineBundle(L"data"));
  ASSERT_TRUE(window.CreateNativeWindow(L"Quenlo", Win32Window::Point(10, 10),
                                        Win32Window::Size(1280, 720)));
  HWND handle = window.window_handle();
  // A dark frame from before: a value that can't be read must keep it.
  BOOL dark = TRUE;
  DwmSetWindowAttribute(handle, kDarkModeAttribute, &dark, sizeof(dark));
  GetParam().store();
  sim::ClearCalls();

  EXPECT_EQ(SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0x80FF0000, 1),
            0);

  EXPECT_EQ(sim::DwmAttribute(handle, kDarkModeAttribute),
            GetParam().dark_flag.value_or(1));
  EXPECT_EQ(FrameCalls().size(), GetParam().dark_flag ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ThemeFaultTest,
                         ::testing::ValuesIn(kThemeCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
