#ifndef QUENLO_TESTS_SUPPORT_EXPECTED_PLUGINS_H_
#define QUENLO_TESTS_SUPPORT_EXPECTED_PLUGINS_H_

// The application's plugins as the tests expect them registered: these
// names, in this order (ascending byte order), each the prefix of its
// registration function.
inline constexpr const char* kPluginNames[] = {
    "AppLinksPluginCApi",
    "CloudFirestorePluginCApi",
    "ConnectivityPlusWindowsPlugin",
    "DesktopWebviewWindowPlugin",
    "FileSelectorWindows",
    "FirebaseAuthPluginCApi",
    "FirebaseCorePluginCApi",
    "FirebaseStoragePluginCApi",
    "FlutterInappwebviewWindowsPluginCApi",  // the longest, 36 characters
    "FlutterSecureStorageWindowsPlugin",
    "FlutterTtsPlugin",
    "PrintingPlugin",  // the shortest, 14 characters
    "RecordWindowsPluginCApi",
    "SharePlusWindowsPluginCApi",
    "SyncfusionPdfviewerWindowsPlugin",
    "UrlLauncherWindows",
    "WindowToFrontPlugin",
};

#endif  // QUENLO_TESTS_SUPPORT_EXPECTED_PLUGINS_H_
