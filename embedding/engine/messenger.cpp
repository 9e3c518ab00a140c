// The channel messenger: routes each message sent on a channel to the
// handler that a plugin set for it, on the engine's thread, and carries the
// handler's response back to the sender's reply.

#include "messenger.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine.h"
#include "trace.h"

namespace standin {

namespace {

// A message sent from another thread, on its way to the engine's thread.
struct QueuedMessage {
  FlutterDesktopMessengerRef messenger;  // holds a reference
  std::string channel;
  std::vector<uint8_t> bytes;
  FlutterDesktopBinaryReply reply;
  void* user_data;
};

// Hands one message to its channel's handler; on the engine's thread only.
// False when the engine has ended or nothing handles the channel.
bool Deliver(FlutterDesktopMessengerRef messenger, const std::string& channel,
             const uint8_t* data, size_t size, FlutterDesktopBinaryReply reply,
             void* user_data) {
  FlutterDesktopMessenger::Handler handler;
  FlutterDesktopMessageResponseHandle* response = nullptr;
  int engine_id = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
    if (!messenger->engine) return false;
    engine_id = messenger->engine->id;
    auto found = messenger->handlers.find(channel);
    if (found != messenger->handlers.end()) {
      handler = found->second;
      response =
          new FlutterDesktopMessageResponseHandle{channel, reply, user_data};
      messenger->pending.insert(response);
    }
  }
  TraceLine("message")
      .Add("engine", engine_id)
      .Add("channel", channel)
      .Add("size", static_cast<int64_t>(size))
      .AddBool("handled", response != nullptr)
      .Write();
  if (!response) return false;

  FlutterDesktopMessage message = {};
  message.struct_size = sizeof(FlutterDesktopMessage);
  message.channel = channel.c_str();
  message.message = data;
  message.message_size = size;
  message.response_handle = response;
  // Called without the lock: the handler may answer, send or set handlers.
  handler.callback(messenger, &message, handler.user_data);
  return true;
}

}  // namespace

FlutterDesktopMessengerRef CreateMessenger(FlutterDesktopEngineRef engine) {
  auto* messenger = new FlutterDesktopMessenger();
  messenger->engine = engine;
  return messenger;
}

void DetachMessenger(FlutterDesktopMessengerRef messenger) {
  if (!messenger) return;
  {
    std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
    messenger->engine = nullptr;
    messenger->handlers.clear();
    // Unanswered messages are dropped; a late answer finds nothing.
    for (const FlutterDesktopMessageResponseHandle* response :
         messenger->pending) {
      delete response;
    }
    messenger->pending.clear();
  }
  FlutterDesktopMessengerRelease(messenger);
}

void DeliverQueuedMessage(LPARAM queued, bool deliver) {
  std::unique_ptr<QueuedMessage> message(
      reinterpret_cast<QueuedMessage*>(queued));
  if (deliver) {
    Deliver(message->messenger, message->channel, message->bytes.data(),
            message->bytes.size(), message->reply, message->user_data);
  }
  FlutterDesktopMessengerRelease(message->messenger);
}

}  // namespace standin

bool FlutterDesktopMessengerSend(FlutterDesktopMessengerRef messenger,
                                 const char* channel, const uint8_t* message,
                                 size_t message_size) {
  return FlutterDesktopMessengerSendWithReply(messenger, channel, message,
                                              message_size, nullptr, nullptr);
}

bool FlutterDesktopMessengerSendWithReply(FlutterDesktopMessengerRef messenger,
                                          const char* channel,
                                          const uint8_t* message,
                                          size_t message_size,
                                          FlutterDesktopBinaryReply reply,
                                          void* user_data) {
  if (!messenger || !channel || (!message && message_size > 0)) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
    if (!messenger->engine) return false;
    if (GetCurrentThreadId() != messenger->engine->thread_id) {
      // Handlers run on the engine's thread only: hand the message over.
      // Posted under the lock, so the engine's end (which takes the lock
      // first) finds it in the queue and frees it.
      auto* queued = new standin::QueuedMessage{
          FlutterDesktopMessengerAddRef(messenger), channel,
          std::vector<uint8_t>(message, message + message_size), reply,
          user_data};
      if (!PostMessageW(messenger->engine->task_window,
                        standin::kDeliverMessage, 0,
                        reinterpret_cast<LPARAM>(queued))) {
        standin::DeliverQueuedMessage(reinterpret_cast<LPARAM>(queued), false);
        return false;
      }
      return true;
    }
  }
  return standin::Deliver(messenger, channel, message, message_size, reply,
                          user_data);
}

void FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef messenger,
    const FlutterDesktopMessageResponseHandle* handle, const uint8_t* data,
    size_t data_length) {
  if (!messenger || !handle) return;
  int engine_id = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
    // Compared by address only: a handle already answered (or dropped with
    // its engine) is never dereferenced.
    auto found = messenger->pending.find(handle);
    if (found == messenger->pending.end()) {
      if (messenger->engine) {
        std::fprintf(stderr,
                     "FlutterDesktopMessengerSendResponse: the message has "
                     "already been answered.\n");
        std::fflush(stderr);
      }
      return;
    }
    messenger->pending.erase(found);
    engine_id = messenger->engine ? messenger->engine->id : 0;
  }
  std::unique_ptr<FlutterDesktopMessageResponseHandle> response(
      const_cast<FlutterDesktopMessageResponseHandle*>(handle));
  standin::TraceLine("response")
      .Add("engine", engine_id)
      .Add("channel", response->channel)
      .Add("size", static_cast<int64_t>(data_length))
      .Write();
  if (response->reply) response->reply(data, data_length, response->user_data);
}

void FlutterDesktopMessengerSetCallback(FlutterDesktopMessengerRef messenger,
                                        const char* channel,
                                        FlutterDesktopMessageCallback callback,
                                        void* user_data) {
  if (!messenger || !channel) return;
  int engine_id = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
    if (!messenger->engine) return;
    engine_id = messenger->engine->id;
    if (callback) {
      messenger->handlers[channel] = {callback, user_data};
    } else {
      messenger->handlers.erase(channel);
    }
  }
  standin::TraceLine(callback ? "set_handler" : "remove_handler")
      .Add("engine", engine_id)
      .Add("channel", channel)
      .Write();
}

FlutterDesktopMessengerRef FlutterDesktopMessengerAddRef(
    FlutterDesktopMessengerRef messenger) {
  if (messenger) messenger->reference_count++;
  return messenger;
}

void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger) {
  if (messenger && --messenger->reference_count == 0) delete messenger;
}

FlutterDesktopMessengerRef FlutterDesktopMessengerLock(
    FlutterDesktopMessengerRef messenger) {
  if (messenger) messenger->mutex.lock();
  return messenger;
}

void FlutterDesktopMessengerUnlock(FlutterDesktopMessengerRef messenger) {
  if (messenger) messenger->mutex.unlock();
}

bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger) {
  if (!messenger) return false;
  std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
  return messenger->engine != nullptr;
}
