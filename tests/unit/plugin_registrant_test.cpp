// RegisterPluginSet against a recording registry: seventeen lookups, each
// followed by its plugin's registration with the handle just looked up, and
// what a throw at any row leaves behind.

#include "plugin_registrant.h"

#include <flutter/flutter_engine.h>
#include <flutter/plugin_registry.h>
#include <gtest/gtest.h>
#include <sim/call_log.h>
#include <sim/names.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_bundle.h"
#include "expected_plugins.h"
#include "flutter_windows_fake.h"
#include "sim_checks.h"

namespace {

constexpr int kPluginCount = 17;

// A registry that records each lookup and answers a handle of its own per
// call, named "handle<n>:<name>" in the records.
class RecordingRegistry : public flutter::PluginRegistry {
 public:
  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) override {
    sim::RecordCall("GetRegistrarForPlugin", "\"" + plugin_name + "\"");
    if (++lookups_ == throw_at_lookup_) {
      throw std::runtime_error("lookup of " + plugin_name);
    }
    tokens_.push_back(std::make_unique<char>());
    auto handle = reinterpret_cast<FlutterDesktopPluginRegistrarRef>(
        tokens_.back().get());
    sim::NameHandle(handle,
                    "handle" + std::to_string(lookups_) + ":" + plugin_name);
    return handle;
  }

  void ThrowAtLookup(int call_number) { throw_at_lookup_ = call_number; }

 private:
  int lookups_ = 0;
  int throw_at_lookup_ = 0;
  std::vector<std::unique_ptr<char>> tokens_;
};

// What registering row `row` (from 1) records: its lookup, then its stand-in
// plugin asking for the registrar's messenger and setting its handler.
std::vector<sim_test::ExpectedCall> RowCalls(int row) {
  std::string name = kPluginNames[row - 1];
  std::string handle = "handle" + std::to_string(row) + ":" + name;
  return {
      {"GetRegistrarForPlugin", "\"" + name + "\""},
      {"FlutterDesktopPluginRegistrarGetMessenger", handle},
      {"FlutterDesktopMessengerSetCallback",
       "messenger1, \"" + name + "\", callback"},
  };
}

std::vector<std::string> NamesUpTo(int rows) {
  return std::vector<std::string>(kPluginNames, kPluginNames + rows);
}

class RegisterPluginSetTest : public ::testing::Test {
 protected:
  RecordingRegistry registry_;
};

TEST_F(RegisterPluginSetTest, LooksUpAndRegistersEachRowInTableOrder) {
  RegisterPluginSet(&registry_);

  std::vector<sim_test::ExpectedCall> expected;
  for (int row = 1; row <= kPluginCount; row++) {
    for (const sim_test::ExpectedCall& call : RowCalls(row))
      expected.push_back(call);
  }
  // The names (the shortest and the longest among them) reach the registry
  // whole, and each registration gets the handle of the lookup before it.
  EXPECT_CALLS(expected);
  EXPECT_EQ(fake::HandlerChannels(), NamesUpTo(kPluginCount));
}

TEST_F(RegisterPluginSetTest, NullRegistrarFromTheEngineReachesItsPlugin) {
  const std::string kWithoutRegistrar = "FlutterTtsPlugin";
  fake::SetRegistrarHandle(kWithoutRegistrar, nullptr);
  flutter::FlutterEngine engine(EngineBundle(L"data"));
  sim::ClearCalls();

  RegisterPluginSet(&engine);

  // Handed on untested: that plugin asks the null handle for its messenger,
  // and the rows after it are registered as usual.
  std::vector<sim_test::ExpectedCall> expected;
  for (const std::string name : kPluginNames) {
    expected.push_back({"FlutterDesktopEngineGetPluginRegistrar",
                        "engine1, \"" + name + "\""});
    expected.push_back(
        {"FlutterDesktopPluginRegistrarGetMessenger",
         name == kWithoutRegistrar ? "null" : "registrar:" + name});
  }
  EXPECT_CALLS_OF(({"FlutterDesktopEngineGetPluginRegistrar",
                    "FlutterDesktopPluginRegistrarGetMessenger"}),
                  expected);
}

// Where a row's throw comes from.
enum class ThrowFrom { kLookup, kRegistration };

struct ThrowCase {
  int row;
  ThrowFrom from;
};

const ThrowCase kThrowCases[] = {
    {1, ThrowFrom::kLookup},  {1, ThrowFrom::kRegistration},
    {9, ThrowFrom::kLookup},  {9, ThrowFrom::kRegistration},
    {17, ThrowFrom::kLookup}, {17, ThrowFrom::kRegistration},
};

TEST_F(RegisterPluginSetTest, ThrowAtARowKeepsEarlierRowsAndStopsThere) {
  for (const ThrowCase& test_case : kThrowCases) {
    bool at_lookup = test_case.from == ThrowFrom::kLookup;
    SCOPED_TRACE("row " + std::to_string(test_case.row) +
                 (at_lookup ? ", lookup" : ", registration"));
    sim::Reset();
    RecordingRegistry registry;
    if (at_lookup) {
      registry.ThrowAtLookup(test_case.row);
    } else {
      fake::ThrowAtRegistrarGetMessenger(test_case.row);
    }

    bool reached_caller = false;
    try {
      RegisterPluginSet(&registry);
    } catch (const std::exception&) {
      reached_caller = true;
    }

    EXPECT_TRUE(reached_caller);
    std::vector<sim_test::ExpectedCall> expected;
    for (int row = 1; row < test_case.row; row++) {
      for (const sim_test::ExpectedCall& call : RowCalls(row)) {
        expected.push_back(call);
      }
    }
    // The throwing row gets as far as its throw, and nothing follows.
    std::vector<sim_test::ExpectedCall> last_row = RowCalls(test_case.row);
    expected.insert(expected.end(), last_row.begin(),
                    last_row.begin() + (at_lookup ? 1 : 2));
    EXPECT_CALLS(expected);
    EXPECT_EQ(fake::HandlerChannels(), NamesUpTo(test_case.row - 1));
  }
}

TEST_F(RegisterPluginSetTest, EachStandInPluginAnswersOnItsOwnChannel) {
  RegisterPluginSet(&registry_);

  for (const char* name : kPluginNames) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> response = {0xFF};  // replaced by the answer
    EXPECT_TRUE(fake::SendOnChannel(name, {1, 2, 3}, &response));
    EXPECT_TRUE(response.empty()) << "answered with an empty response";
  }
}

}  // namespace
