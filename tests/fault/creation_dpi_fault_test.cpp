// Window creation at every DPI from 96 to 480 in steps of 24: the window
// gets the scaled rectangle truncated toward zero, the view controller the
// client area, and the view fills it; under UBSan any overflow in the
// scaling would end the test.

#include <flutter_windows_fake.h>
#include <gtest/gtest.h>
#include <sim/sim.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "flutter_window.h"
#include "win32_window.h"

namespace {

struct Geometry {
  const char* name;
  int32_t x, y, width, height;
};

// Test names and failure reports show the case by its name.
void PrintTo(const Geometry& value, std::ostream* out) { *out << value.name; }

const Geometry kGeometries[] = {
    {"entry_point", 10, 10, 1280, 720},
    {"negative_origin", -10, -7, 333, 217},
};

std::vector<UINT> Dpis() {
  std::vector<UINT> dpis;
  for (UINT dpi = 96; dpi <= 480; dpi += 24) dpis.push_back(dpi);
  return dpis;
}

// value * dpi / 96 truncated toward zero. NOTE: for a multiple of 24 the
// scale factor is a multiple of 1/4, exact in a double, so integer
// arithmetic gives what the double multiplication truncates to.
LONG Scaled(int32_t value, UINT dpi) {
  return static_cast<LONG>(static_cast<int64_t>(value) * dpi / 96);
}

class CreationDpiTest
    : public ::testing::TestWithParam<std::tuple<UINT, Geometry>> {
 protected:
  void TearDown() override { EXPECT_EQ(live_window_count, 0); }
};

TEST_P(CreationDpiTest, GivesTheTruncatedScaledRectangle) {
  const auto& [dpi, geometry] = GetParam();
  sim::SetMonitorDpi(sim::PrimaryMonitor(), dpi);
  FlutterWindow window(EngineBundle(L"data"));
  ASSERT_TRUE(window.CreateNativeWindow(
      L"Quenlo", Win32Window::Point(geometry.x, geometry.y),
      Win32Window::Size(geometry.width, geometry.height)));

  HWND top_level = window.window_handle();
  RECT rect = {};
  GetWindowRect(top_level, &rect);
  EXPECT_EQ(rect.left, Scaled(geometry.x, dpi));
  EXPECT_EQ(rect.top, Scaled(geometry.y, dpi));
  EXPECT_EQ(rect.right - rect.left, Scaled(geometry.width, dpi));
  EXPECT_EQ(rect.bottom - rect.top, Scaled(geometry.height, dpi));

  // The view controller is built for the client area and its view fills
  // it from the client origin.
  RECT client = {};
  GetClientRect(top_level, &client);
  const std::vector<sim::CallRecord>& calls = sim::Calls();
  std::string view_controller_size;
  for (const sim::CallRecord& call : calls) {
    if (call.function == "FlutterDesktopViewControllerCreate") {
      view_controller_size = call.arguments;
    }
  }
  EXPECT_EQ(view_controller_size, std::to_string(client.right) + ", " +
                                      std::to_string(client.bottom) +
                                      ", engine1");
  RECT view = {};
  GetWindowRect(fake::ViewWindow(), &view);
  POINT view_origin = {view.left, view.top};
  ScreenToClient(top_level, &view_origin);
  EXPECT_EQ(view_origin.x, 0);
  EXPECT_EQ(view_origin.y, 0);
  EXPECT_EQ(view.right - view.left, client.right);
  EXPECT_EQ(view.bottom - view.top, client.bottom);
}

INSTANTIATE_TEST_SUITE_P(Table, CreationDpiTest,
                         ::testing::Combine(::testing::ValuesIn(Dpis()),
                                            ::testing::ValuesIn(kGeometries)),
                         [](const auto& info) {
                           return "dpi" +
                                  std::to_string(std::get<0>(info.param)) +
                                  "_" + std::get<1>(info.param).name;
                         });

}  // namespace
