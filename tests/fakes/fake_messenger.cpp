// The fake's messenger and texture functions. Messages are handed to the
// channel's handler at once, on the caller's thread.

#include <sim/call_log.h>
#include <sim/names.h>

#include <cinttypes>
#include <cstdio>

#include "fake_state.h"

namespace {

using fake::GetState;
using sim::HandleName;
using sim::QuotedText;

// A live messenger's handler for `channel`, or null.
const fake::Handler* FindHandler(FlutterDesktopMessengerRef messenger,
                                 const std::string& channel) {
  // Handlers are keyed by messenger and channel, so one channel name on two messengers has two
  // entries.
  const auto& handlers = GetState().handlers;
  auto found = handlers.find({messenger, channel});
  return found == handlers.end() ? nullptr : &found->second;
}

// Hands a message to `handler` with a fresh response handle.
void Deliver(FlutterDesktopMessengerRef messenger, const fake::Handler& handler,
             const std::string& channel, const uint8_t* data, size_t size,
             FlutterDesktopBinaryReply reply, void* user_data) {
  fake::State& s = GetState();
  // Each delivery gets a new response handle, owned by the state and kept after the handler
  // returns, so a response can come later.
  auto response = std::make_unique<FlutterDesktopMessageResponseHandle>();
  response->channel = channel;
  response->reply = reply;
  response->user_data = user_data;
  // Named by position, e.g. the fourth delivery's handle is response4.
  sim::NameHandle(response.get(),
                  "response" + std::to_string(s.responses.size() + 1));
  s.responses.push_back(std::move(response));
  FlutterDesktopMessage message = {};
  message.struct_size = sizeof(message);
  // Points into the stored handle rather than the caller's buffer, so the channel text lives as
  // long as the handle.
  message.channel = s.responses.back()->channel.c_str();
  message.message = data;
  message.message_size = size;
  message.response_handle = s.responses.back().get();
  // Runs synchronously, so the handler may respond before Deliver returns.
  handler.callback(messenger, &message, handler.user_data);
}

// Collects a response into the vector behind `user_data`.
void CollectResponse(const uint8_t* data, size_t size, void* user_data) {
  auto* response = static_cast<std::vector<uint8_t>*>(user_data);
  // Null user_data means no response is wanted; otherwise the bytes replace what the vector held.
  if (response) response->assign(data, data + size);
}

}  // namespace

namespace fake {

bool SendOnChannel(const std::string& channel,
                   const std::vector<uint8_t>& message,
                   std::vector<uint8_t>* response) {
  // Delivers only to the first handler found for the channel, whatever its messenger, and returns
  // false when none matches.
  for (const auto& [key, handler] : GetState().handlers) {
    if (key.second != channel) continue;
    // Copied: the handler may change the table.
    Handler target = handler;
    // CollectResponse puts any reply into `response`, which may be null.
    Deliver(key.first, target, channel, message.data(), message.size(),
            &CollectResponse, response);
    // Returns at once, so the loop never goes on over a table the handler may have changed.
    return true;
  }
  return false;
}

}  // namespace fake

bool FlutterDesktopMessengerSend(FlutterDesktopMessengerRef messenger,
                                 const char* channel, const uint8_t* message,
                                 size_t message_size) {
  sim::RecordCall("FlutterDesktopMessengerSend",
                  HandleName(messenger) + ", " + QuotedText(channel) + ", " +
                      std::to_string(message_size));
  // A null messenger or channel, or a messenger marked not available, fails before any lookup.
  if (!messenger || !channel || !messenger->available) return false;
  const fake::Handler* handler = FindHandler(messenger, channel);
  if (!handler) return false;
  // Copied for the same reason as in SendOnChannel.
  fake::Handler target = *handler;
  // With no reply function, a response sent to this handle is only marked answered.
  Deliver(messenger, target, channel, message, message_size, nullptr, nullptr);
  return true;
}

bool FlutterDesktopMessengerSendWithReply(FlutterDesktopMessengerRef messenger,
                                          const char* channel,
                                          const uint8_t* message,
                                          size_t message_size,
                                          FlutterDesktopBinaryReply reply,
                                          void* user_data) {
  sim::RecordCall("FlutterDesktopMessengerSendWithReply",
                  HandleName(messenger) + ", " + QuotedText(channel) + ", " +
                      std::to_string(message_size) + ", " +
                      fake::CallbackText(reinterpret_cast<void*>(reply)));
  if (!messenger || !channel || !messenger->available) return false;
  const fake::Handler* handler = FindHandler(messenger, channel);
  if (!handler) return false;
  fake::Handler target = *handler;
  Deliver(messenger, target, channel, message, message_size, reply, user_data);
  return true;
}

void FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef messenger,
    const FlutterDesktopMessageResponseHandle* handle, const uint8_t* data,
    size_t data_length) {
  sim::RecordCall("FlutterDesktopMessengerSendResponse",
                  HandleName(messenger) + ", " + HandleName(handle) + ", " +
                      std::to_string(data_length));
  // The handle is looked up among the fake's own; an unknown handle does nothing.
  if (!handle) return;
  for (const auto& response : GetState().responses) {
    // An answered handle is skipped, so a second response to it does nothing.
    if (response.get() != handle || response->answered) continue;
    // Marked before the reply runs, so a reply that responds again to the same handle is ignored.
    response->answered = true;
    if (response->reply) {
      response->reply(data, data_length, response->user_data);
    }
    return;
  }
}

void FlutterDesktopMessengerSetCallback(FlutterDesktopMessengerRef messenger,
                                        const char* channel,
                                        FlutterDesktopMessageCallback callback,
                                        void* user_data) {
  sim::RecordCall("FlutterDesktopMessengerSetCallback",
                  HandleName(messenger) + ", " + QuotedText(channel) + ", " +
                      fake::CallbackText(reinterpret_cast<void*>(callback)));
  if (!messenger || !channel || !messenger->available) return;
  auto& handlers = GetState().handlers;
  // A null callback removes the channel's handler; any other replaces an earlier one.
  if (callback) {
    handlers[{messenger, channel}] = {callback, user_data};
  } else {
    handlers.erase({messenger, channel});
  }
}

FlutterDesktopMessengerRef FlutterDesktopMessengerAddRef(
    FlutterDesktopMessengerRef messenger) {
  sim::RecordCall("FlutterDesktopMessengerAddRef", HandleName(messenger));
  // Only counts; nothing is freed when the count reaches zero.
  if (messenger) messenger->references++;
  return messenger;
}

void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger) {
  sim::RecordCall("FlutterDesktopMessengerRelease", HandleName(messenger));
  if (messenger) messenger->references--;
}

FlutterDesktopMessengerRef FlutterDesktopMessengerLock(
    FlutterDesktopMessengerRef messenger) {
  sim::RecordCall("FlutterDesktopMessengerLock", HandleName(messenger));
  // Lock depth is only counted, and no thread is blocked.
  if (messenger) messenger->locks++;
  return messenger;
}

void FlutterDesktopMessengerUnlock(FlutterDesktopMessengerRef messenger) {
  sim::RecordCall("FlutterDesktopMessengerUnlock", HandleName(messenger));
  if (messenger) messenger->locks--;
}

bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger) {
  sim::RecordCall("FlutterDesktopMessengerIsAvailable", HandleName(messenger));
  return messenger && messenger->available;
}

int64_t FlutterDesktopTextureRegistrarRegisterExternalTexture(
    FlutterDesktopTextureRegistrarRef registrar,
    const FlutterDesktopTextureInfo* info) {
  sim::RecordCall("FlutterDesktopTextureRegistrarRegisterExternalTexture",
                  HandleName(registrar));
  // Returns -1 for a null registrar, null info or null texture callback.
  if (!registrar || !info || !info->callback) return -1;
  // Ids come from the registrar's own counter, so they are unique within one registrar only.
  int64_t id = registrar->next_id++;
  registrar->textures[id] = *info;
  return id;
}

void FlutterDesktopTextureRegistrarUnregisterExternalTexture(
    FlutterDesktopTextureRegistrarRef registrar, int64_t texture_id,
    FlutterDesktopTextureCallback callback, void* user_data) {
  sim::RecordCall("FlutterDesktopTextureRegistrarUnregisterExternalTexture",
                  HandleName(registrar) + ", " + std::to_string(texture_id));
  // The callback runs even when the id was never registered or the registrar is null.
  if (registrar) registrar->textures.erase(texture_id);
  if (callback) callback(user_data);
}

bool FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
    FlutterDesktopTextureRegistrarRef registrar, int64_t texture_id) {
  sim::RecordCall(
      "FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable",
      HandleName(registrar) + ", " + std::to_string(texture_id));
  // True only for an id still registered on this registrar.
  return registrar && registrar->textures.count(texture_id) != 0;
}
