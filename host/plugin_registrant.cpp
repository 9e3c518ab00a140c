/*
 * Registers the application's plugins with a plugin registry by walking one fixed table of name
 * and function pairs. For each row, in table order, it asks the registry for the registrar of that
 * name and hands it to the row's registration function, so plugins register in the table's order.
 */
#include "plugin_registrant.h"

#include <plugin_registration_functions.h>

#include <string>

namespace {

// One plugin: the name its registrar is asked for under, and the C function that registers the
// plugin with that registrar.
struct PluginRow {
  const char* name;
  void (*register_with_registrar)(FlutterDesktopPluginRegistrarRef registrar);
};

// Ascending byte order of the names; every function is the name followed by
// "RegisterWithRegistrar".
constexpr PluginRow kPlugins[] = {
    {"AppLinksPluginCApi", AppLinksPluginCApiRegisterWithRegistrar},
    {"CloudFirestorePluginCApi", CloudFirestorePluginCApiRegisterWithRegistrar},
    {"ConnectivityPlusWindowsPlugin",
     ConnectivityPlusWindowsPluginRegisterWithRegistrar},
    {"DesktopWebviewWindowPlugin",
     DesktopWebviewWindowPluginRegisterWithRegistrar},
    {"FileSelectorWindows", FileSelectorWindowsRegisterWithRegistrar},
    {"FirebaseAuthPluginCApi", FirebaseAuthPluginCApiRegisterWithRegistrar},
    {"FirebaseCorePluginCApi", FirebaseCorePluginCApiRegisterWithRegistrar},
    {"FirebaseStoragePluginCApi",
     FirebaseStoragePluginCApiRegisterWithRegistrar},
    {"FlutterInappwebviewWindowsPluginCApi",
     FlutterInappwebviewWindowsPluginCApiRegisterWithRegistrar},
    {"FlutterSecureStorageWindowsPlugin",
     FlutterSecureStorageWindowsPluginRegisterWithRegistrar},
    {"FlutterTtsPlugin", FlutterTtsPluginRegisterWithRegistrar},
    {"PrintingPlugin", PrintingPluginRegisterWithRegistrar},
    {"RecordWindowsPluginCApi", RecordWindowsPluginCApiRegisterWithRegistrar},
    {"SharePlusWindowsPluginCApi",
     SharePlusWindowsPluginCApiRegisterWithRegistrar},
    {"SyncfusionPdfviewerWindowsPlugin",
     SyncfusionPdfviewerWindowsPluginRegisterWithRegistrar},
    {"UrlLauncherWindows", UrlLauncherWindowsRegisterWithRegistrar},
    {"WindowToFrontPlugin", WindowToFrontPluginRegisterWithRegistrar},
};

}  // namespace

// `registry` must be non-null: it is dereferenced once per row without a check.
void RegisterPluginSet(flutter::PluginRegistry* registry) {
  // One lookup, then its registration, row by row; nothing is tested.
  for (const PluginRow& plugin : kPlugins) {
    // The registrar is looked up just before each call, so each plugin is fully registered before
    // the next row's lookup runs.
    plugin.register_with_registrar(
        registry->GetRegistrarForPlugin(std::string(plugin.name)));
  }
}
