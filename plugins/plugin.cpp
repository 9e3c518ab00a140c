// A stand-in plugin, compiled once per plugin with QUENLO_PLUGIN_NAME set to
// the plugin's name (for example PrintingPlugin). Its registration function,
// the name followed by "RegisterWithRegistrar", takes the registrar's
// messenger and sets a handler on the channel named after the plugin; the
// handler answers every message with an empty response. The function's
// linkage (C, or C++ for Firebase core) comes from its declaration in
// plugin_registration_functions.h.

#include <plugin_registration_functions.h>

#ifndef QUENLO_PLUGIN_NAME
#error "QUENLO_PLUGIN_NAME must name the plugin this file is built for"
#endif

#define QUENLO_STRINGIFY_(text) #text
#define QUENLO_STRINGIFY(text) QUENLO_STRINGIFY_(text)
#define QUENLO_CONCAT_(first, second) first##second
#define QUENLO_CONCAT(first, second) QUENLO_CONCAT_(first, second)

namespace {

constexpr char kChannel[] = QUENLO_STRINGIFY(QUENLO_PLUGIN_NAME);

// Answers a message on the plugin's channel with an empty response.
void HandleChannelMessage(FlutterDesktopMessengerRef messenger,
                          const FlutterDesktopMessage* message,
                          void* /*user_data*/) {
  FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                      nullptr, 0);
}

}  // namespace

void QUENLO_CONCAT(QUENLO_PLUGIN_NAME, RegisterWithRegistrar)(
    FlutterDesktopPluginRegistrarRef registrar) {
  FlutterDesktopMessengerRef messenger =
      FlutterDesktopPluginRegistrarGetMessenger(registrar);
  FlutterDesktopMessengerSetCallback(messenger, kChannel, &HandleChannelMessage,
                                     nullptr);
}
