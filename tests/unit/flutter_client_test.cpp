// The client classes over the recording fake: what reaches
// FlutterDesktopEngineCreate, which of engine()/view() a failed start
// leaves, the registrar lookup without an engine, and the one-shot
// next-frame callback.

#include <flutter/flutter_engine.h>
#include <flutter/flutter_view_controller.h>
#include <gtest/gtest.h>
#include <sim/call_log.h>
#include <sim/names.h>

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_bundle.h"
#include "flutter_windows_fake.h"
#include "sim_checks.h"

namespace {

// Catches what is written to std::cerr for the object's life.
class CerrCapture {
 public:
  // The initializer reads text_ while saved_ is being set, which works only because text_ is
  // declared before saved_; cerr then writes into text_ until the destructor puts the old buffer
  // back.
  CerrCapture() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
  // Restores the buffer saved at construction so std::cerr never points into the destroyed text_;
  // nested captures must end in the reverse order of their start.
  ~CerrCapture() { std::cerr.rdbuf(saved_); }
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

// The embedding calls in the call log (the sim's own calls left out).
std::vector<sim_test::Call> EmbeddingCalls() {
  std::vector<sim_test::Call> calls;
  for (const sim::CallRecord& call : sim::Calls()) {
    // rfind at position 0 is a prefix test: only functions whose names start with FlutterDesktop
    // are kept, so sim calls such as window functions drop out.
    if (call.function.rfind("FlutterDesktop", 0) == 0) {
      calls.push_back({call.function, call.arguments});
    }
  }
  return calls;
}

// The embedding calls against an expected table.
#define EXPECT_EMBEDDING_CALLS(expected)                                   \
  ::sim_test::CheckCalls(::sim_test::Sequence(expected), EmbeddingCalls(), \
                         #expected, __FILE__, __LINE__)

// The expected paths in these tests, such as "data\\flutter_assets", are built from this bundle
// root "data".
class FlutterClientTest : public ::testing::Test {
 protected:
  EngineBundle bundle_{L"data"};
};

TEST_F(FlutterClientTest,
       EngineGetsTheBundleWithoutArgumentsAsCountZeroAndNull) {
  // Constructing the engine alone is enough for one FlutterDesktopEngineCreate to reach the fake.
  flutter::FlutterEngine engine(bundle_);

  ASSERT_EQ(fake::EngineCreations().size(), 1u);
  const fake::EngineProperties& given = fake::EngineCreations()[0];
  EXPECT_EQ(given.assets_path, L"data\\flutter_assets");
  EXPECT_EQ(given.icu_data_path, L"data\\icudtl.dat");
  EXPECT_EQ(given.aot_library_path, L"data\\app.so");
  // The entry point is passed as an empty string, not as null, while an empty argument list is
  // passed as count 0 and a null array.
  EXPECT_FALSE(given.dart_entrypoint_is_null);
  EXPECT_EQ(given.dart_entrypoint, "");
  EXPECT_EQ(given.dart_entrypoint_argc, 0);
  EXPECT_TRUE(given.dart_entrypoint_argv_is_null);
  EXPECT_EQ(given.first_engine_option, 0);
  EXPECT_EQ(given.second_engine_option, 0);
}

TEST_F(FlutterClientTest, ViewControllerGivesTheArgumentsInOrder) {
  // The list has an empty argument and a non-ASCII byte string; both must reach the engine
  // unchanged and in order.
  bundle_.set_dart_entrypoint_arguments({"--route", "", "\xC3\xBC", "last"});

  flutter::FlutterViewController controller(800, 600, bundle_);

  // Creating a view controller first creates its engine, then the controller at the given size on
  // engine1, then asks that controller once for its view.
  const sim_test::ExpectedCall kStart[] = {
      {"FlutterDesktopEngineCreate",
       "\"data\\flutter_assets\", \"data\\icudtl.dat\", \"data\\app.so\", "
       "\"\", 4, [\"--route\", \"\", \"\xC3\xBC\", \"last\"], 0, 0"},
      {"FlutterDesktopViewControllerCreate", "800, 600, engine1"},
      {"FlutterDesktopViewControllerGetView", "controller1"},
  };
  EXPECT_EMBEDDING_CALLS(kStart);
  const fake::EngineProperties& given = fake::EngineCreations()[0];
  EXPECT_EQ(given.dart_entrypoint_argc, 4);
  EXPECT_FALSE(given.dart_entrypoint_argv_is_null);
  EXPECT_EQ(given.dart_entrypoint_argv,
            std::vector<std::string>({"--route", "", "\xC3\xBC", "last"}));
  ASSERT_NE(controller.engine(), nullptr);
  ASSERT_NE(controller.view(), nullptr);
  EXPECT_EQ(controller.view()->GetNativeWindow(), fake::ViewWindow());
}

// A start that fails at one step, and what the view controller is left
// with.
struct FailedStartCase {
  const char* name;
  // A captureless lambda converts to this function pointer; it sets one failure in the fake before
  // the start.
  void (*knob)();
  // Whether engine() is still non-null after the failed start; only the "no view" case, where the
  // engine came up, keeps one.
  bool has_engine;
  std::string stderr_text;
  std::vector<std::string> calls;  // embedding functions, in order
};

// Each case fails one step later than the one before, so the embedding calls grow; once a view
// controller exists but has no view, it is destroyed again.
const FailedStartCase kFailedStarts[] = {
    {"engine not created",
     [] { fake::FailEngineCreate(); },
     false,
     "",
     {"FlutterDesktopEngineCreate"}},
    {"view controller not created",
     [] { fake::FailViewControllerCreate(); },
     false,
     "Failed to create the Flutter view controller.\n",
     {"FlutterDesktopEngineCreate", "FlutterDesktopViewControllerCreate"}},
    {"no view",
     [] { fake::OmitView(); },
     true,
     "The Flutter view controller has no view.\n",
     {"FlutterDesktopEngineCreate", "FlutterDesktopViewControllerCreate",
      "FlutterDesktopViewControllerGetView",
      "FlutterDesktopViewControllerDestroy"}},
};

TEST_F(FlutterClientTest, FailedStartLeavesNoViewAndEndsEverythingOnce) {
  for (const FailedStartCase& test_case : kFailedStarts) {
    SCOPED_TRACE(test_case.name);
    // All cases run in one test, so the fake's state and call log are reset before each case's
    // knob.
    sim::Reset();
    test_case.knob();
    std::string stderr_text;
    {
      CerrCapture capture;
      flutter::FlutterViewController controller(800, 600, bundle_);
      stderr_text = capture.text();
      EXPECT_EQ(controller.engine() != nullptr, test_case.has_engine);
      EXPECT_EQ(controller.view(), nullptr);
    }
    EXPECT_EQ(stderr_text, test_case.stderr_text);
    std::vector<std::string> functions;
    for (const sim_test::Call& call : EmbeddingCalls()) {
      functions.push_back(call.function);
    }
    EXPECT_EQ(functions, test_case.calls);
    // After destruction no engine may remain and no handle may have been destroyed twice.
    EXPECT_EQ(fake::LiveEngines(), 0);
    EXPECT_EQ(fake::DoubleDestroys(), 0);
  }
}

TEST_F(FlutterClientTest, RegistrarLookupWithoutAnEngineSaysSoAndGivesNull) {
  fake::FailEngineCreate();
  flutter::FlutterEngine engine(bundle_);
  // Drops the failed creation from the log, so the check below sees only what the lookup itself
  // called.
  sim::ClearCalls();

  CerrCapture capture;
  FlutterDesktopPluginRegistrarRef registrar =
      engine.GetRegistrarForPlugin("PrintingPlugin");

  EXPECT_EQ(registrar, nullptr);
  EXPECT_EQ(capture.text(),
            "Cannot get plugin registrar on an engine that isn't running; "
            "call Run first.\n");
  EXPECT_TRUE(EmbeddingCalls().empty()) << "no native engine to ask";
}

TEST_F(FlutterClientTest, RegistrarLookupAsksTheEngineByName) {
  flutter::FlutterEngine engine(bundle_);

  FlutterDesktopPluginRegistrarRef printing =
      engine.GetRegistrarForPlugin("PrintingPlugin");
  FlutterDesktopPluginRegistrarRef again =
      engine.GetRegistrarForPlugin("PrintingPlugin");

  EXPECT_EQ(sim::HandleName(printing), "registrar:PrintingPlugin");
  // A second lookup by the same name gives the same handle, and the last logged call carries the
  // engine and the plugin name.
  EXPECT_EQ(again, printing);
  EXPECT_EQ(sim::Calls().back(),
            (sim::CallRecord{"FlutterDesktopEngineGetPluginRegistrar",
                             "engine1, \"PrintingPlugin\""}))
      << sim::Calls().back().arguments;
}

// The first engine is destroyed at its scope end; the second gives up its handle, so exactly one
// destroy is logged, for engine1.
TEST_F(FlutterClientTest, EngineOfItsOwnIsDestroyedUnlessRelinquished) {
  { flutter::FlutterEngine engine(bundle_); }
  {
    flutter::FlutterEngine engine(bundle_);
    engine.RelinquishEngine();
  }
  const sim_test::ExpectedCall kEngines[] = {
      {"FlutterDesktopEngineCreate", "", sim_test::kAnyArguments},
      {"FlutterDesktopEngineDestroy", "engine1"},
      {"FlutterDesktopEngineCreate", "", sim_test::kAnyArguments},
  };
  EXPECT_EMBEDDING_CALLS(kEngines);
}

class StartedControllerTest : public FlutterClientTest {
 protected:
  // The ASSERTs in SetUp stop each test before its body if the start failed.
  void SetUp() override {
    FlutterClientTest::SetUp();
    controller_ =
        std::make_unique<flutter::FlutterViewController>(800, 600, bundle_);
    ASSERT_NE(controller_->engine(), nullptr);
    ASSERT_NE(controller_->view(), nullptr);
  }

  std::unique_ptr<flutter::FlutterViewController> controller_;
};

TEST_F(StartedControllerTest, NextFrameCallbackRunsOnce) {
  int runs = 0;
  controller_->engine()->SetNextFrameCallback([&runs] { runs++; });

  // RunNextFrame answers true only while a callback is waiting; running it clears it, so the
  // second call finds nothing.
  EXPECT_TRUE(fake::RunNextFrame());
  EXPECT_FALSE(fake::RunNextFrame()) << "nothing left for the next frame";
  EXPECT_EQ(runs, 1);
}

TEST_F(StartedControllerTest, LaterNextFrameCallbackReplacesAnEarlierOne) {
  int first = 0;
  int second = 0;
  controller_->engine()->SetNextFrameCallback([&first] { first++; });
  // Setting a callback again replaces the earlier one, which never runs.
  controller_->engine()->SetNextFrameCallback([&second] { second++; });

  fake::RunNextFrame();

  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(StartedControllerTest, DestructionDropsAnUnrunCallbackAndEndsAllOnce) {
  auto token = std::make_shared<int>(0);
  controller_->engine()->SetNextFrameCallback([token] { ++*token; });
  // Two owners while the callback is held: the test's token and the lambda's copy.
  ASSERT_EQ(token.use_count(), 2);

  // Destroying the controller must release the unrun callback, which drops the count back to 1.
  controller_ = nullptr;

  EXPECT_EQ(token.use_count(), 1) << "the callback was not released";
  EXPECT_EQ(*token, 0);
  EXPECT_FALSE(fake::HasNextFrameCallback());
  EXPECT_EQ(fake::DroppedNextFrameCallbacks(), 1);
  EXPECT_EQ(fake::ViewControllersDestroyed(), 1);
  EXPECT_EQ(fake::LiveEngines(), 0);
  EXPECT_EQ(fake::DoubleDestroys(), 0);
  EXPECT_EQ(fake::ViewWindow(), nullptr);
}

TEST_F(StartedControllerTest,
       TopLevelMessagesAnswerHandledOnlyWhenTheEngineDid) {
  // The fake answers WM_FONTCHANGE with 42 and leaves any other message unhandled, which shows as
  // an empty optional.
  fake::HandleTopLevelMessage(WM_FONTCHANGE, 42);
  HWND window = fake::ViewWindow();
  // Clears the start's calls so only the two offers below are compared.
  sim::ClearCalls();

  std::optional<LRESULT> handled =
      controller_->HandleTopLevelWindowProc(window, WM_FONTCHANGE, 1, 2);
  std::optional<LRESULT> not_handled =
      controller_->HandleTopLevelWindowProc(window, WM_SIZE, 3, 4);

  ASSERT_TRUE(handled.has_value());
  EXPECT_EQ(*handled, 42);
  EXPECT_FALSE(not_handled.has_value());
  // Parameters are logged in hex, so 1 and 2 appear as 0x1 and 0x2 after the controller and window
  // names.
  const std::string offered = "controller1, " + sim::HandleName(window);
  const sim_test::ExpectedCall kOffers[] = {
      {"FlutterDesktopViewControllerHandleTopLevelWindowProc",
       offered + ", WM_FONTCHANGE, 0x1, 0x2"},
      {"FlutterDesktopViewControllerHandleTopLevelWindowProc",
       offered + ", WM_SIZE, 0x3, 0x4"},
  };
  EXPECT_EMBEDDING_CALLS(kOffers);
}

TEST_F(StartedControllerTest, FontReloadAndRedrawReachTheEmbedding) {
  // Only the two calls under test remain logged; the counters below confirm the fake acted on each
  // once.
  sim::ClearCalls();

  controller_->engine()->ReloadSystemFonts();
  controller_->ForceRedraw();

  const sim_test::ExpectedCall kCalls[] = {
      {"FlutterDesktopEngineReloadSystemFonts", "engine1"},
      {"FlutterDesktopViewControllerForceRedraw", "controller1"},
  };
  EXPECT_EMBEDDING_CALLS(kCalls);
  EXPECT_EQ(fake::FontReloads(), 1);
  EXPECT_EQ(fake::ForcedRedraws(), 1);
}

}  // namespace
