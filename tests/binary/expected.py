"""What the Windows bundle's binaries must hold: one table for every check."""

import os
import sys
from collections import namedtuple

# --- Resources -------------------------------------------------------------

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
LANGUAGE_EN_US = 0x0409  # 1033

# (type, id) of every resource; each exactly once, in LANGUAGE_EN_US.
RESOURCES = [(RT_ICON, 1), (RT_GROUP_ICON, 101), (RT_VERSION, 1),
             (RT_MANIFEST, 1)]

ICON_GROUP_ID = 101
ICON_GROUP_HEADER = {"reserved": 0, "type": 1, "count": 1}
ICON_GROUP_ENTRY = {"width": 16, "height": 16, "colour count": 0,
                    "reserved": 0, "planes": 1, "bits per pixel": 32,
                    "image id": 1}

PNG_CHUNKS = ["IHDR", "IDAT", "IEND"]
PNG_HEADER = {"width": 16, "height": 16, "bit depth": 8, "colour type": 6,
              "compression": 0, "filter": 0, "interlace": 0}

# --- Version block ---------------------------------------------------------



def _project_version():
    """The project's four-part version, which CMake passes in QUENLO_VERSION."""
    text = os.environ.get("QUENLO_VERSION", "")
    parts = text.split(".")
    if len(parts) != 4 or not all(part.isdigit() for part in parts):
        sys.exit("QUENLO_VERSION must hold the project's version as four "
                 "numbers (got {!r}); ctest sets it".format(text))
    return tuple(int(part) for part in parts)


VERSION = _project_version()
VERSION_TEXT = "{}.{}.{}+{}".format(*VERSION)
TRANSLATION = (0x0409, 0x04E4)  # US English, code page 1252
STRING_TABLE_KEY = "{:04x}{:04x}".format(*TRANSLATION)
ORGANISATION = "com.quenlo"

VERSION_KEY = "VS_VERSION_INFO"
VERSION_CHILDREN = ["StringFileInfo", "VarFileInfo"]

# VS_FIXEDFILEINFO's thirteen fields, in order.
FIXED_FILE_INFO = [
    ("signature", 0xFEEF04BD),
    ("structure version", 0x00010000),
    ("file version MS", VERSION[0] << 16 | VERSION[1]),
    ("file version LS", VERSION[2] << 16 | VERSION[3]),
    ("product version MS", VERSION[0] << 16 | VERSION[1]),
    ("product version LS", VERSION[2] << 16 | VERSION[3]),
    ("flags mask", 0x3F),
    ("flags", 0),
    ("operating system", 0x4),  # VOS__WINDOWS32
    ("file type", 0x1),  # VFT_APP
    ("file subtype", 0),
    ("file date MS", 0),
    ("file date LS", 0),
]

# The string table, in order.
VERSION_STRINGS = [
    ("CompanyName", ORGANISATION),
    ("FileDescription", "Quenlo"),
    ("FileVersion", VERSION_TEXT),
    ("InternalName", "Quenlo"),
    ("LegalCopyright",
     "Copyright (C) 2026 {}. All rights reserved.".format(ORGANISATION)),
    ("OriginalFilename", "Quenlo.exe"),
    ("ProductName", "Quenlo"),
    ("ProductVersion", VERSION_TEXT),
]

# --- Manifest --------------------------------------------------------------

MANIFEST_PREFIX = (b"\xef\xbb\xbf" +
                   b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' +
                   b"\r\n")

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
WINDOWS_SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
COMPATIBILITY_V1 = "urn:schemas-microsoft-com:compatibility.v1"
WINDOWS_10_ID = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"

# An element as written: qualified name, namespace, attributes (namespace
# declarations included), text, children.
Element = namedtuple("Element", "name namespace attributes text children")


def element(name, namespace, attributes=None, text=None, children=()):
    """Shorthand for an expected manifest element."""
    return Element(name, namespace, attributes or {}, text, list(children))


MANIFEST_ROOT = element(
    "assembly", ASM_V1, {"xmlns": ASM_V1, "manifestVersion": "1.0"},
    children=[
        element("trustInfo", ASM_V3, {"xmlns": ASM_V3}, children=[
            element("security", ASM_V3, children=[
                element("requestedPrivileges", ASM_V3, children=[
                    element("requestedExecutionLevel", ASM_V3,
                            {"level": "asInvoker", "uiAccess": "false"}),
                ]),
            ]),
        ]),
        element("application", ASM_V3, {"xmlns": ASM_V3}, children=[
            element("windowsSettings", ASM_V3, children=[
                element("dpiAwareness", WINDOWS_SETTINGS_2016,
                        {"xmlns": WINDOWS_SETTINGS_2016},
                        text="PerMonitorV2"),
            ]),
        ]),
        element("ms_compatibility:compatibility", COMPATIBILITY_V1,
                {"xmlns:ms_compatibility": COMPATIBILITY_V1,
                 "xmlns": COMPATIBILITY_V1},
                children=[
                    element("ms_compatibility:application", COMPATIBILITY_V1,
                            children=[
                                element("ms_compatibility:supportedOS",
                                        COMPATIBILITY_V1,
                                        {"Id": WINDOWS_10_ID}),
                            ]),
                ]),
    ])

# --- Imports and exports ---------------------------------------------------

EXECUTABLE = "Quenlo.exe"
ENGINE_DLL = "flutter_windows.dll"

# Each plugin DLL and the one registration function it exports and the
# executable imports from it.
PLUGIN_DLLS = {
    "app_links_plugin.dll": "AppLinksPluginCApiRegisterWithRegistrar",
    "connectivity_plus_plugin.dll":
        "ConnectivityPlusWindowsPluginRegisterWithRegistrar",
    "desktop_webview_window_plugin.dll":
        "DesktopWebviewWindowPluginRegisterWithRegistrar",
    "file_selector_windows_plugin.dll":
        "FileSelectorWindowsRegisterWithRegistrar",
    "flutter_inappwebview_windows_plugin.dll":
        "FlutterInappwebviewWindowsPluginCApiRegisterWithRegistrar",
    "flutter_secure_storage_windows_plugin.dll":
        "FlutterSecureStorageWindowsPluginRegisterWithRegistrar",
    "flutter_tts_plugin.dll": "FlutterTtsPluginRegisterWithRegistrar",
    "printing_plugin.dll": "PrintingPluginRegisterWithRegistrar",
    "record_windows_plugin.dll": "RecordWindowsPluginCApiRegisterWithRegistrar",
    "share_plus_plugin.dll": "SharePlusWindowsPluginCApiRegisterWithRegistrar",
    "syncfusion_pdfviewer_windows_plugin.dll":
        "SyncfusionPdfviewerWindowsPluginRegisterWithRegistrar",
    "url_launcher_windows_plugin.dll":
        "UrlLauncherWindowsRegisterWithRegistrar",
    "window_to_front_plugin.dll": "WindowToFrontPluginRegisterWithRegistrar",
}

REGISTRAR_TYPE = "FlutterDesktopPluginRegistrar"


def windows_cpp_name(function, pointee):
    """The Windows C++ name of `void function(pointee*)` at global scope, on
    x64 and with `pointee` a struct: Y a global function, A __cdecl, X
    returning void, PEAU a 64-bit pointer to a struct, @Z the end."""
    return "?{}@@YAXPEAU{}@@@Z".format(function, pointee)


EXECUTABLE_EXPORTS = sorted([
    "CloudFirestorePluginCApiRegisterWithRegistrar",
    "FirebaseAuthPluginCApiRegisterWithRegistrar",
    "FirebaseStoragePluginCApiRegisterWithRegistrar",
    windows_cpp_name("FirebaseCorePluginCApiRegisterWithRegistrar",
                     REGISTRAR_TYPE),
])

# --- Safe form of every PE -------------------------------------------------

BUNDLE_PES = [EXECUTABLE, ENGINE_DLL] + sorted(PLUGIN_DLLS)

MACHINE_AMD64 = 0x8664
OPTIONAL_HEADER_PE32_PLUS = 0x20B
# Required DllCharacteristics bits.
DLL_CHARACTERISTICS = {"HIGH_ENTROPY_VA": 0x0020, "DYNAMIC_BASE": 0x0040,
                       "NX_COMPAT": 0x0100}
COMPILER_RUNTIME_DLLS = ["libgcc_s_seh-1.dll", "libstdc++-6.dll",
                         "libwinpthread-1.dll"]
