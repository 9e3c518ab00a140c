// Registrars per plugin name, and the messenger that routes channel
// messages to the handlers plugins set.

#include <flutter_windows.h>
#include <gtest/gtest.h>
#include <plugin_registration_functions.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "engine_test_support.h"

namespace {

using engine_test::EventLines;
using engine_test::PumpMessages;
using engine_test::TempFolder;
using engine_test::TraceFile;
using Bytes = std::vector<uint8_t>;

// What one handler saw.
struct Inbox {
  // Channel names, message bytes and thread ids are kept in delivery order, one entry per message.
  std::vector<std::string> channels;
  std::vector<Bytes> messages;
  std::vector<DWORD> threads;
  Bytes answer;                // sent back as the response
  bool answer_at_once = true;  // or held for a later response
  const FlutterDesktopMessageResponseHandle* held = nullptr;
};

// Records each delivery. It then either answers at once with `answer`, which is empty unless a
// test sets it, or keeps the response handle so a test can answer later.
void Receive(FlutterDesktopMessengerRef messenger,
             const FlutterDesktopMessage* message, void* user_data) {
  auto* inbox = static_cast<Inbox*>(user_data);
  inbox->channels.push_back(message->channel);
  inbox->messages.emplace_back(message->message,
                               message->message + message->message_size);
  inbox->threads.push_back(GetCurrentThreadId());
  if (inbox->answer_at_once) {
    FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                        inbox->answer.data(),
                                        inbox->answer.size());
  } else {
    inbox->held = message->response_handle;
  }
}

// The replies one sender got.
struct Replies {
  std::vector<Bytes> received;
};

// Copies the reply bytes, because the buffer is only read during the call.
void CollectReply(const uint8_t* data, size_t size, void* user_data) {
  static_cast<Replies*>(user_data)->received.emplace_back(data, data + size);
}

// All members are constructed before SetUp, so the engine is created while trace_ is in place.
// That lets trace lines such as registrar_lookup and set_handler be read from it. TearDown
// destroys the engine only if a test has not already ended it and cleared engine_.
class MessengerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_test::MakeBundle(folder_.path());
    engine_ = engine_test::CreateEngine(folder_.path());
    ASSERT_NE(engine_, nullptr);
    messenger_ = FlutterDesktopEngineGetMessenger(engine_);
    ASSERT_NE(messenger_, nullptr);
  }
  void TearDown() override {
    if (engine_) FlutterDesktopEngineDestroy(engine_);
  }

  // Returns the messenger's result. The tests below show it is false when the channel has no
  // handler.
  bool Send(const char* channel, const Bytes& message, Replies* replies) {
    return FlutterDesktopMessengerSendWithReply(messenger_, channel,
                                                message.data(), message.size(),
                                                &CollectReply, replies);
  }

  TraceFile trace_;
  TempFolder folder_;
  FlutterDesktopEngineRef engine_ = nullptr;
  FlutterDesktopMessengerRef messenger_ = nullptr;
};

// Asking twice for the same plugin name gives the same registrar, and a different name gives a
// different one. Each lookup writes a trace line whose "first" field is true only for the first
// lookup of that name.
TEST_F(MessengerTest, OneRegistrarPerPluginName) {
  FlutterDesktopPluginRegistrarRef first =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "PrintingPlugin");
  FlutterDesktopPluginRegistrarRef again =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "PrintingPlugin");
  FlutterDesktopPluginRegistrarRef other =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "UrlLauncherWindows");

  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetMessenger(first), messenger_);
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetView(first), nullptr)
      << "no view controller yet";
  std::vector<std::string> lookups =
      EventLines(trace_.Lines(), "registrar_lookup");
  ASSERT_EQ(lookups.size(), 3u);
  const char* const expected[] = {
      "\"plugin\":\"PrintingPlugin\",\"first\":true}",
      "\"plugin\":\"PrintingPlugin\",\"first\":false}",
      "\"plugin\":\"UrlLauncherWindows\",\"first\":true}"};
  for (size_t i = 0; i < lookups.size(); i++) {
    EXPECT_NE(lookups[i].find(expected[i]), std::string::npos) << lookups[i];
  }
}

// Before a view controller exists, the registrar returns a null view. After the controller is
// created, the registrar gives that controller's view.
TEST_F(MessengerTest, RegistrarGivesTheViewOnceThereIsOne) {
  FlutterDesktopPluginRegistrarRef registrar =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "WindowToFrontPlugin");
  FlutterDesktopViewControllerRef controller =
      FlutterDesktopViewControllerCreate(10, 10, engine_);
  ASSERT_NE(controller, nullptr);

  EXPECT_EQ(FlutterDesktopPluginRegistrarGetView(registrar),
            FlutterDesktopViewControllerGetView(controller));

  FlutterDesktopViewControllerDestroy(controller);
  // Cleared so TearDown does not destroy the engine a second time.
  engine_ = nullptr;  // ended with its view controller
}

// The handler runs on the sending thread before Send returns, so the reply is already collected
// when the checks run. Only the handler for the addressed channel is called.
TEST_F(MessengerTest, RoutesEachMessageToItsChannelsHandlerWithItsReply) {
  Inbox one;
  Inbox two;
  two.answer = {9, 8, 7};
  FlutterDesktopMessengerSetCallback(messenger_, "one", &Receive, &one);
  FlutterDesktopMessengerSetCallback(messenger_, "two", &Receive, &two);
  Replies replies;

  EXPECT_TRUE(Send("two", {1, 2}, &replies));

  EXPECT_TRUE(one.messages.empty());
  ASSERT_EQ(two.messages.size(), 1u);
  EXPECT_EQ(two.channels[0], "two");
  EXPECT_EQ(two.messages[0], Bytes({1, 2}));
  EXPECT_EQ(two.threads[0], GetCurrentThreadId());
  EXPECT_EQ(replies.received, std::vector<Bytes>({{9, 8, 7}}));
}

// Setting a null callback removes the handler. Sends to that channel, or to a channel never set,
// return false and deliver nothing, both with and without a reply.
TEST_F(MessengerTest, ChannelWithoutHandlerTakesNothing) {
  Inbox inbox;
  FlutterDesktopMessengerSetCallback(messenger_, "gone", &Receive, &inbox);
  FlutterDesktopMessengerSetCallback(messenger_, "gone", nullptr, nullptr);
  Replies replies;

  EXPECT_FALSE(Send("gone", {1}, &replies));
  EXPECT_FALSE(Send("never-set", {1}, &replies));
  const uint8_t byte = 1;
  EXPECT_FALSE(FlutterDesktopMessengerSend(messenger_, "never-set", &byte, 1));

  EXPECT_TRUE(inbox.messages.empty());
  EXPECT_TRUE(replies.received.empty());
}

// A held handle can be answered after Send has returned, and the reply arrives then. A second
// answer on the same handle writes an error to stderr and does not reach the reply again.
TEST_F(MessengerTest, LaterResponseReachesTheReplyOnce) {
  Inbox inbox;
  inbox.answer_at_once = false;
  FlutterDesktopMessengerSetCallback(messenger_, "later", &Receive, &inbox);
  Replies replies;
  ASSERT_TRUE(Send("later", {5}, &replies));
  ASSERT_NE(inbox.held, nullptr);
  EXPECT_TRUE(replies.received.empty());

  const uint8_t answer = 6;
  FlutterDesktopMessengerSendResponse(messenger_, inbox.held, &answer, 1);
  std::string stderr_text = engine_test::CaptureStderr([&] {
    FlutterDesktopMessengerSendResponse(messenger_, inbox.held, &answer, 1);
  });

  EXPECT_EQ(replies.received, std::vector<Bytes>({{6}}));
  EXPECT_NE(stderr_text.find("already been answered"), std::string::npos);
}

// A send from another thread succeeds right away, but the handler runs only when the engine's
// thread pumps its messages. The handler then sees the engine's thread id, not the worker's.
TEST_F(MessengerTest, MessageFromAnotherThreadIsHandledOnTheEnginesThread) {
  Inbox inbox;
  FlutterDesktopMessengerSetCallback(messenger_, "worker", &Receive, &inbox);
  bool sent = false;

  std::thread worker([&] {
    const uint8_t byte = 3;
    sent = FlutterDesktopMessengerSend(messenger_, "worker", &byte, 1);
  });
  worker.join();
  EXPECT_TRUE(sent);
  EXPECT_TRUE(inbox.messages.empty()) << "not on the worker's thread";

  PumpMessages();
  ASSERT_EQ(inbox.messages.size(), 1u);
  EXPECT_EQ(inbox.messages[0], Bytes({3}));
  EXPECT_EQ(inbox.threads[0], GetCurrentThreadId());
}

// The extra reference keeps the messenger object usable after its engine is destroyed. Locking it
// still works, but it reports itself unavailable and refuses sends. Release drops the reference
// taken by AddRef.
TEST_F(MessengerTest, MessengerOutlivesItsEngineUnavailable) {
  Inbox inbox;
  FlutterDesktopMessengerSetCallback(messenger_, "kept", &Receive, &inbox);
  FlutterDesktopMessengerRef kept = FlutterDesktopMessengerAddRef(messenger_);
  EXPECT_TRUE(FlutterDesktopMessengerIsAvailable(kept));

  FlutterDesktopEngineDestroy(engine_);
  engine_ = nullptr;

  ASSERT_EQ(FlutterDesktopMessengerLock(kept), kept);
  EXPECT_FALSE(FlutterDesktopMessengerIsAvailable(kept));
  FlutterDesktopMessengerUnlock(kept);
  const uint8_t byte = 1;
  EXPECT_FALSE(FlutterDesktopMessengerSend(kept, "kept", &byte, 1));
  EXPECT_TRUE(inbox.messages.empty());
  FlutterDesktopMessengerRelease(kept);
}

TEST_F(MessengerTest, StandInPluginAnswersOnItsChannelWithAnEmptyResponse) {
  PrintingPluginRegisterWithRegistrar(
      FlutterDesktopEngineGetPluginRegistrar(engine_, "PrintingPlugin"));
  Replies replies;

  EXPECT_TRUE(Send("PrintingPlugin", {1, 2, 3}, &replies));

  EXPECT_EQ(replies.received, std::vector<Bytes>({{}}));
  std::vector<std::string> handlers = EventLines(trace_.Lines(), "set_handler");
  ASSERT_EQ(handlers.size(), 1u);
  EXPECT_NE(handlers[0].find("\"channel\":\"PrintingPlugin\""),
            std::string::npos);
}

// Registering with a callback gives a positive id, and registering without one gives -1.
// Unregistering calls the release callback once, here before the call returns. After that, marking
// a frame available for the id fails.
TEST_F(MessengerTest, TextureTableKeepsRegisteredTextures) {
  FlutterDesktopTextureRegistrarRef textures =
      FlutterDesktopRegistrarGetTextureRegistrar(
          FlutterDesktopEngineGetPluginRegistrar(engine_, "RecordWindows"));
  ASSERT_NE(textures, nullptr);
  FlutterDesktopTextureInfo info = {};
  info.callback = [](size_t, size_t,
                     void*) -> const FlutterDesktopPixelBuffer* {
    return nullptr;
  };
  int64_t id =
      FlutterDesktopTextureRegistrarRegisterExternalTexture(textures, &info);
  FlutterDesktopTextureInfo no_callback = {};
  EXPECT_EQ(FlutterDesktopTextureRegistrarRegisterExternalTexture(textures,
                                                                  &no_callback),
            -1);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
      textures, id));

  int released = 0;
  FlutterDesktopTextureRegistrarUnregisterExternalTexture(
      textures, id, [](void* count) { ++*static_cast<int*>(count); },
      &released);

  EXPECT_EQ(released, 1);
  EXPECT_FALSE(FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
      textures, id));
}

}  // namespace
