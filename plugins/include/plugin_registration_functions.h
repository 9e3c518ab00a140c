/*
 * Declares, for the host and for each plugin build, the functions that register plugins with a
 * Flutter desktop registrar. PLUGIN_DLL_API gives each DLL-provided declaration the right
 * attribute on Windows: dllimport for callers, dllexport when PLUGIN_IMPLEMENTATION is defined.
 * The extern "C" block keeps those names undecorated, so each definition and its declaration agree
 * on the exported symbol. Elsewhere the macro expands to nothing.
 */
#ifndef QUENLO_PLUGIN_REGISTRATION_FUNCTIONS_H_
#define QUENLO_PLUGIN_REGISTRATION_FUNCTIONS_H_

// The registration functions of the application's plugins. Thirteen come
// from plugin DLLs; the four Firebase plugins are linked into the executable,
// whose export list (host/quenlo_exports.def) exports them.

#include <flutter_plugin_registrar.h>

#if defined(_WIN32)
// Default for code that only calls these functions: each call resolves through the plugin DLL's
// import table.
#define PLUGIN_DLL_API __declspec(dllimport)
#else
#define PLUGIN_DLL_API
#endif

#if defined(PLUGIN_IMPLEMENTATION) && defined(_WIN32)
#undef PLUGIN_DLL_API
// A plugin's own source defines PLUGIN_IMPLEMENTATION before including this header, so its
// definition of the matching function is exported from its DLL.
#define PLUGIN_DLL_API __declspec(dllexport)
#endif

extern "C" {

PLUGIN_DLL_API void AppLinksPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void ConnectivityPlusWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void DesktopWebviewWindowPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void FileSelectorWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void FlutterInappwebviewWindowsPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void FlutterSecureStorageWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void FlutterTtsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void PrintingPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void RecordWindowsPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void SharePlusWindowsPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void SyncfusionPdfviewerWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void UrlLauncherWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
PLUGIN_DLL_API void WindowToFrontPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

// These carry no PLUGIN_DLL_API, even under PLUGIN_IMPLEMENTATION: they are neither imported nor
// marked dllexport, so any export must come from outside this header.
void CloudFirestorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
void FirebaseAuthPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
void FirebaseStoragePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

}  // extern "C"

// Firebase core's registration function has C++ linkage: it is exported
// under a name decorated with its type.
void FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#endif  // QUENLO_PLUGIN_REGISTRATION_FUNCTIONS_H_
