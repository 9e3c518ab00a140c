#!/usr/bin/python3
"""The bundle checks catch faults: each case breaks one thing in a copy of
Quenlo.exe and expects the check to name it.

    checks_find_faults_test.py BUNDLE_DIR
"""

import os
import shutil
import struct
import sys
import tempfile
import unittest

import pefile

import bundle_checks
import expected

BUNDLE_DIR = None


def _resource_language_entry(pe, resource_type, resource_id):
    """The language directory entry of a resource."""
    for type_entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for id_entry in type_entry.directory.entries:
            if (type_entry.id, id_entry.id) == (resource_type, resource_id):
                return id_entry, id_entry.directory.entries[0]
    raise LookupError("no resource {} {}".format(resource_type, resource_id))


def _resource_offset(pe, resource_type, resource_id):
    """File offset of a resource's data."""
    _, language = _resource_language_entry(pe, resource_type, resource_id)
    return pe.get_offset_from_rva(language.data.struct.OffsetToData)


def replace_in_resource(resource_type, resource_id, old, new):
    """Replaces the first `old` in a resource's data by `new` (same length)."""
    def mutate(data, pe):
        start = _resource_offset(pe, resource_type, resource_id)
        _, language = _resource_language_entry(pe, resource_type, resource_id)
        found = data.find(old, start, start + language.data.struct.Size)
        assert found >= 0 and len(old) == len(new), (old, new)
        data[found:found + len(old)] = new
    return mutate


def text(value):
    """A version-block string as stored: UTF-16, little-endian."""
    return value.encode("utf-16-le")


def write_at_resource(resource_type, resource_id, offset, new):
    """Overwrites bytes at an offset within a resource's data."""
    def mutate(data, pe):
        start = _resource_offset(pe, resource_type, resource_id) + offset
        data[start:start + len(new)] = new
    return mutate


def resource_entry_number(resource_type, resource_id, level, number):
    """Renumbers a resource's id or language entry (level "id"/"language")."""
    def mutate(data, pe):
        entries = _resource_language_entry(pe, resource_type, resource_id)
        entry = entries[0 if level == "id" else 1]
        struct.pack_into("<I", data, entry.struct.get_file_offset(), number)
    return mutate


def rename_export(name, new_name):
    """Renames one of Quenlo.exe's exports in place."""
    def mutate(data, pe):
        symbol = next(s for s in pe.DIRECTORY_ENTRY_EXPORT.symbols
                      if s.name == name)
        data[symbol.name_offset:symbol.name_offset + len(new_name)] = new_name
    return mutate


def import_by_ordinal(dll, function):
    """Turns a by-name import into an import of ordinal 7."""
    def mutate(data, pe):
        entry = next(e for e in pe.DIRECTORY_ENTRY_IMPORT if e.dll == dll)
        imp = next(i for i in entry.imports if i.name == function)
        struct.pack_into("<Q", data, imp.ordinal_offset, 1 << 63 | 7)
    return mutate


def rename_import_dll(dll, new_dll):
    """Renames an imported DLL in place (new name no longer than the old)."""
    def mutate(data, pe):
        entry = next(e for e in pe.DIRECTORY_ENTRY_IMPORT if e.dll == dll)
        start = pe.get_offset_from_rva(entry.struct.Name)
        data[start:start + len(new_dll) + 1] = new_dll + b"\0"
    return mutate


def clear_dll_characteristic(bit):
    """Clears one DllCharacteristics bit of the optional header."""
    def mutate(data, pe):
        offset = pe.OPTIONAL_HEADER.get_field_absolute_offset(
            "DllCharacteristics")
        value = pe.OPTIONAL_HEADER.DllCharacteristics & ~bit
        struct.pack_into("<H", data, offset, value)
    return mutate


def make_text_section_writable(data, pe):
    """Marks the code section writable as well as executable."""
    section = next(s for s in pe.sections if s.Name.rstrip(b"\0") == b".text")
    offset = section.get_field_absolute_offset("Characteristics")
    struct.pack_into("<I", data, offset, section.Characteristics |
                     pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"])


# Node header (6 bytes) and "VS_VERSION_INFO" with its null (32 bytes),
# padded to 40; then the eighth field of the fixed file info.
VERSION_FLAGS_OFFSET = 40 + 7 * 4
FIRST_PLUGIN_DLL = sorted(expected.PLUGIN_DLLS)[0]
FIREBASE_CORE_EXPORT = next(name for name in expected.EXECUTABLE_EXPORTS
                            if "FirebaseCore" in name)
# The version text with its last digit changed: as long, and another build.
OTHER_VERSION_TEXT = expected.VERSION_TEXT[:-1] + (
    "1" if expected.VERSION_TEXT[-1] == "0" else "0")

# (check, what breaks, mutation, text the check must report)
CASES = [
    ("resources", "manifest in German",
     resource_entry_number(expected.RT_MANIFEST, 1, "language", 1031),
     "resource type 24 id 1 language: expected 1033, got 1031"),
    ("resources", "icon group renumbered",
     resource_entry_number(expected.RT_GROUP_ICON, 101, "id", 102),
     "resources (type, id)"),
    ("icon", "24 bits per pixel",
     write_at_resource(expected.RT_GROUP_ICON, 101, 12, b"\x18\x00"),
     "'bits per pixel': 24"),
    ("icon", "group size zero",
     write_at_resource(expected.RT_GROUP_ICON, 101, 14, b"\x00\x00\x00\x00"),
     "icon group entry size (= icon image length)"),
    ("icon", "interlaced image",
     write_at_resource(expected.RT_ICON, 1, 8 + 8 + 12, b"\x01"),
     "icon image chunks with a bad CRC: expected [], got ['IHDR']"),
    ("version", "file version text",
     replace_in_resource(expected.RT_VERSION, 1, text(expected.VERSION_TEXT),
                         text(OTHER_VERSION_TEXT)),
     "FileVersion text against the fixed file version"),
    ("version", "table key not the translation",
     replace_in_resource(expected.RT_VERSION, 1, text("040904e4"),
                         text("040904b0")),
     "string table key spelling the Translation pair"),
    ("version", "null inside a value",
     replace_in_resource(expected.RT_VERSION, 1, text("Quenlo.exe\0"),
                         text("Quenlo.ex\0\0")),
     "string OriginalFilename inner nulls: expected 0, got 1"),
    ("version", "debug flag",
     write_at_resource(expected.RT_VERSION, 1, VERSION_FLAGS_OFFSET, b"\x01"),
     "fixed file info flags: expected '0x0', got '0x1'"),
    ("manifest", "execution level",
     replace_in_resource(expected.RT_MANIFEST, 1, b"asInvoker", b"asInvokex"),
     "/requestedExecutionLevel attributes"),
    ("manifest", "line feed only",
     replace_in_resource(expected.RT_MANIFEST, 1, b"?>\r\n<", b"?>\n\n<"),
     "manifest start"),
    ("manifest", "DPI awareness",
     replace_in_resource(expected.RT_MANIFEST, 1, b"PerMonitorV2",
                         b"PerMonitorV1"),
     "/dpiAwareness text: expected 'PerMonitorV2', got 'PerMonitorV1'"),
    ("exports", "renamed export",
     rename_export(b"CloudFirestorePluginCApiRegisterWithRegistrar",
                   b"CloudFirestorePluginCApiRegisterWithRegistrax"),
     "Quenlo.exe exports"),
    ("exports", "Firebase core exported as returning int",
     rename_export(FIREBASE_CORE_EXPORT.encode(),
                   FIREBASE_CORE_EXPORT.replace("@@YAX", "@@YAH").encode()),
     "Quenlo.exe exports"),
    ("imports", "import by ordinal",
     import_by_ordinal(FIRST_PLUGIN_DLL.encode(),
                       expected.PLUGIN_DLLS[FIRST_PLUGIN_DLL].encode()),
     "imports from {}: expected [('{}', None)], got [(None, 7)]".format(
         FIRST_PLUGIN_DLL, expected.PLUGIN_DLLS[FIRST_PLUGIN_DLL])),
    ("safe_form", "no NX",
     clear_dll_characteristic(expected.DLL_CHARACTERISTICS["NX_COMPAT"]),
     "Quenlo.exe missing DllCharacteristics: expected [], got ['NX_COMPAT']"),
    ("safe_form", "writable code", make_text_section_writable,
     "Quenlo.exe writable and executable sections: expected [], got "
     "['.text']"),
    ("safe_form", "compiler runtime import",
     rename_import_dll(FIRST_PLUGIN_DLL.encode(), b"libwinpthread-1.dll"),
     "Quenlo.exe compiler runtime imports: expected [], got "
     "['libwinpthread-1.dll']"),
]


class ChecksFindFaultsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        with open(os.path.join(BUNDLE_DIR, expected.EXECUTABLE), "rb") as exe:
            cls.original = exe.read()
        cls.pe = bundle_checks.load_pe(data=cls.original)

    def setUp(self):
        # A bundle whose Quenlo.exe is a copy; the DLLs are the real ones.
        self.folder = tempfile.mkdtemp(prefix="quenlo-bundle-")
        self.addCleanup(shutil.rmtree, self.folder)
        for name in os.listdir(BUNDLE_DIR):
            if name != expected.EXECUTABLE:
                os.symlink(os.path.join(BUNDLE_DIR, name),
                           os.path.join(self.folder, name))

    def failures_with(self, data, check):
        with open(os.path.join(self.folder, expected.EXECUTABLE), "wb") as exe:
            exe.write(data)
        return bundle_checks.run_check(check, bundle_checks.Bundle(self.folder))

    def test_each_fault_is_reported(self):
        originals = {}
        for check, fault, mutate, report in CASES:
            with self.subTest(check=check, fault=fault):
                if check not in originals:
                    originals[check] = "\n".join(
                        self.failures_with(self.original, check))
                original = originals[check]
                self.assertNotIn(report, original, "reported without the fault")
                data = bytearray(self.original)
                mutate(data, self.pe)
                self.assertNotEqual(self.original, bytes(data))
                failures = "\n".join(self.failures_with(bytes(data), check))
                self.assertIn(report, failures)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: checks_find_faults_test.py BUNDLE_DIR")
    BUNDLE_DIR = sys.argv[1]
    unittest.main(argv=sys.argv[:1])
