// The host's FlutterWindow on the real stand-in engine: all seventeen
// plugins registered in order, the view hosted as the child, and the window
// shown once the first frame has come.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine_bundle.h"
#include "engine_test_support.h"
#include "expected_plugins.h"
#include "flutter_window.h"

namespace {

using engine_test::EventLines;
using engine_test::TraceFile;

// The text of `key` in a trace line (strings only), or "".
std::string TextField(const std::string& line, const std::string& key) {
  std::string marker = "\"" + key + "\":\"";
  size_t start = line.find(marker);
  if (start == std::string::npos) return std::string();
  start += marker.size();
  return line.substr(start, line.find('"', start) - start);
}

TEST(FlutterWindowOnStandInTest, StartsRegistersHostsAndShowsOnFirstFrame) {
  TraceFile trace;
  EngineBundle bundle(L"data");
  bundle.set_dart_entrypoint_arguments({"--route", "\xC3\xBC"});
  FlutterWindow window(bundle);

  ASSERT_TRUE(window.CreateNativeWindow(L"Quenlo", Win32Window::Point(10, 10),
                                        Win32Window::Size(1280, 720)));
  HWND top_level = window.window_handle();
  HWND view = window.child_window_handle();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GetParent(view), top_level);
  EXPECT_FALSE(IsWindowVisible(top_level)) << "shown by the first frame only";

  engine_test::PumpMessages();

  EXPECT_TRUE(IsWindowVisible(top_level));
  EXPECT_TRUE(IsWindowVisible(view));

  // Each registration's handler follows the lookup of its own name.
  std::vector<std::string> lines = trace.Lines();
  std::vector<std::string> registration;
  for (const std::string& line : lines) {
    if (!EventLines({line}, "registrar_lookup").empty()) {
      registration.push_back("lookup " + TextField(line, "plugin"));
    } else if (!EventLines({line}, "set_handler").empty()) {
      registration.push_back("handler " + TextField(line, "channel"));
    }
  }
  std::vector<std::string> expected;
  for (const char* name : kPluginNames) {
    expected.push_back(std::string("lookup ") + name);
    expected.push_back(std::string("handler ") + name);
  }
  EXPECT_EQ(registration, expected);

  std::vector<std::string> created = EventLines(lines, "engine_create");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(TextField(created[0], "assets_path"), "data\\\\flutter_assets");
  EXPECT_NE(created[0].find("\"arguments\":[\"--route\",\"\xC3\xBC\"]"),
            std::string::npos)
      << created[0];
  EXPECT_EQ(EventLines(lines, "next_frame_callback_run").size(), 1u);
}

}  // namespace
