#!/usr/bin/python3
"""Checks the Windows bundle's binaries: resources, imports, exports, safety.

    bundle_checks.py BUNDLE_DIR [CHECK ...]

Runs the named checks (all when none is named) and prints one line per
check, with every mismatch as "field: expected ..., got ...". Exits 1 when
any check fails.
"""

import os
import struct
import sys
from collections import namedtuple
from xml.dom import minidom
from xml.parsers.expat import ExpatError

import pefile

import expected
import png_image
import version_block


class CheckError(Exception):
    """A check cannot go on (a missing file or resource, say)."""


class Report:
    """Collects the mismatches of one check."""

    def __init__(self):
        self.failures = []

    def expect(self, field, wanted, actual):
        """Records a mismatch when actual differs from wanted."""
        if wanted != actual:
            self.failures.append("{}: expected {!r}, got {!r}".format(
                field, wanted, actual))
        return wanted == actual

    def fail(self, message):
        self.failures.append(message)


class Bundle:
    """The bundle folder, with each PE parsed once."""

    def __init__(self, folder):
        self.folder = folder
        self._pes = {}

    def path(self, name):
        return os.path.join(self.folder, name)

    def pe(self, name):
        """The parsed PE named name in the bundle."""
        if name not in self._pes:
            path = self.path(name)
            if not os.path.isfile(path):
                raise CheckError("{} is missing from {}".format(
                    name, self.folder))
            try:
                self._pes[name] = load_pe(path)
            except pefile.PEFormatError as error:
                raise CheckError("{} is not a readable PE: {}".format(
                    name, error))
        return self._pes[name]

    def pe_names(self):
        """Every .exe and .dll in the folder, and every expected one."""
        if not os.path.isdir(self.folder):
            raise CheckError("no bundle folder at {}".format(self.folder))
        found = {name for name in os.listdir(self.folder)
                 if name.lower().endswith((".exe", ".dll"))}
        return sorted(found | set(expected.BUNDLE_PES))

    def each_pe(self, names, report):
        """(name, parsed PE) for each name; a missing one is a failure."""
        for name in names:
            try:
                yield name, self.pe(name)
            except CheckError as error:
                report.fail(str(error))


# --- Reading PE data -------------------------------------------------------

# The directories that the checks read; parsing the others (relocations,
# debug data) only takes time.
PARSED_DIRECTORIES = [
    pefile.DIRECTORY_ENTRY[name] for name in (
        "IMAGE_DIRECTORY_ENTRY_IMPORT", "IMAGE_DIRECTORY_ENTRY_EXPORT",
        "IMAGE_DIRECTORY_ENTRY_RESOURCE", "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT")
]


def load_pe(path=None, data=None):
    """A PE parsed from a file or bytes, with the directories checks read."""
    pe = pefile.PE(path, data=data, fast_load=True)
    pe.parse_data_directories(directories=PARSED_DIRECTORIES)
    return pe


# `names` lists the names found at any level (empty when all are numbers).
ResourceEntry = namedtuple("ResourceEntry", "type id language names rva size")


def resource_entries(pe):
    """Every resource, one entry per language."""
    entries = []
    root = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for type_entry in root.entries if root else []:
        for id_entry in type_entry.directory.entries:
            for language_entry in id_entry.directory.entries:
                names = [str(e.name) for e in (type_entry, id_entry,
                                               language_entry) if e.name]
                entries.append(ResourceEntry(
                    type_entry.id, id_entry.id, language_entry.id, names,
                    language_entry.data.struct.OffsetToData,
                    language_entry.data.struct.Size))
    return entries


def resource_data(pe, resource_type, resource_id):
    """The bytes of the one resource of that type and id."""
    found = [e for e in resource_entries(pe)
             if (e.type, e.id) == (resource_type, resource_id)]
    if len(found) != 1:
        raise CheckError("resource type {} id {}: found {} entries, "
                         "expected 1".format(resource_type, resource_id,
                                             len(found)))
    return pe.get_data(found[0].rva, found[0].size)


def imported_functions(pe, directory="DIRECTORY_ENTRY_IMPORT"):
    """{DLL name: [(function name or None, ordinal)]} of an import table."""
    imports = {}
    for entry in getattr(pe, directory, []):
        imports.setdefault(entry.dll.decode("ascii", "replace"), []).extend(
            (imp.name.decode("ascii", "replace") if imp.name else None,
             imp.ordinal if imp.import_by_ordinal else None)
            for imp in entry.imports)
    return imports


# name and forwarder are None when absent.
ExportedSymbol = namedtuple("ExportedSymbol", "name ordinal forwarder")


def exported_symbols(pe):
    """Every export of a PE."""
    directory = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    return [ExportedSymbol(
        s.name.decode("ascii", "replace") if s.name else None, s.ordinal,
        s.forwarder) for s in (directory.symbols if directory else [])]


# --- Checks ----------------------------------------------------------------


def check_resource_table(bundle, report):
    """Exactly the four numbered resources, each in US English."""
    entries = resource_entries(bundle.pe(expected.EXECUTABLE))
    report.expect("resources (type, id)", sorted(expected.RESOURCES),
                  sorted((e.type, e.id) for e in entries))
    for entry in entries:
        where = "resource type {} id {}".format(entry.type, entry.id)
        report.expect(where + " language", expected.LANGUAGE_EN_US,
                      entry.language)
        report.expect(where + " names", [], entry.names)


def check_icon(bundle, report):
    """Icon group 101 lists one 16 x 16 PNG image of the right size."""
    pe = bundle.pe(expected.EXECUTABLE)
    group = resource_data(pe, expected.RT_GROUP_ICON, expected.ICON_GROUP_ID)
    if len(group) < 6:
        raise CheckError("icon group holds {} bytes".format(len(group)))
    header = dict(zip(("reserved", "type", "count"),
                      struct.unpack_from("<HHH", group)))
    report.expect("icon group header", expected.ICON_GROUP_HEADER, header)
    report.expect("icon group length", 6 + 14 * header["count"], len(group))
    if header["count"] != 1 or len(group) != 20:
        return
    fields = struct.unpack_from("<BBBBHHIH", group, 6)
    entry = dict(zip(("width", "height", "colour count", "reserved", "planes",
                      "bits per pixel"), fields[:6]))
    entry["image id"] = fields[7]
    report.expect("icon group entry", expected.ICON_GROUP_ENTRY, entry)
    image = resource_data(pe, expected.RT_ICON, entry["image id"])
    report.expect("icon group entry size (= icon image length)", len(image),
                  fields[6])

    chunks = png_image.read_chunks(image)
    report.expect("icon image PNG chunks", expected.PNG_CHUNKS,
                  [c.kind for c in chunks])
    report.expect("icon image chunks with a bad CRC", [],
                  [c.kind for c in chunks if not c.crc_ok])
    if chunks and chunks[0].kind == "IHDR":
        header = png_image.read_header(chunks[0])
        report.expect("icon image IHDR", expected.PNG_HEADER, dict(
            zip(expected.PNG_HEADER, header)))
        png_image.decode_rgba(image)  # the pixel data must inflate whole


def _version_text(most, least):
    """A packed version pair as the text form "a.b.c+d"."""
    return "{}.{}.{}+{}".format(most >> 16, most & 0xFFFF, least >> 16,
                                least & 0xFFFF)


def check_version_block(bundle, report):
    """Fixed info, string table and translation, in order and in agreement."""
    data = resource_data(bundle.pe(expected.EXECUTABLE), expected.RT_VERSION, 1)
    root = version_block.parse_node(data)
    report.expect("version block key", expected.VERSION_KEY, root.key)
    report.expect("version block length", len(data), root.length)
    report.expect("fixed file info type", version_block.TYPE_BINARY, root.type)
    report.expect("fixed file info length", 52, len(root.value))
    if len(root.value) == 52:
        fixed = struct.unpack("<13I", root.value)
        for (field, wanted), actual in zip(expected.FIXED_FILE_INFO, fixed):
            report.expect("fixed file info " + field, hex(wanted), hex(actual))
    else:
        fixed = None
    if not report.expect("version block children", expected.VERSION_CHILDREN,
                         [c.key for c in root.children]):
        return
    string_info, var_info = root.children

    report.expect("StringFileInfo tables", [expected.STRING_TABLE_KEY],
                  [t.key for t in string_info.children])
    table = string_info.children[0] if string_info.children else None
    strings = {}
    report.expect("string table keys", [k for k, _ in expected.VERSION_STRINGS],
                  [s.key for s in table.children] if table else [])
    for node in table.children if table else []:
        field = "string " + node.key
        report.expect(field + " type", version_block.TYPE_TEXT, node.type)
        text = node.value.decode("utf-16-le", "replace")
        # The stored length counts characters and the one terminating null.
        report.expect(field + " terminator", "\0", text[-1:])
        report.expect(field + " inner nulls", 0, text[:-1].count("\0"))
        strings[node.key] = text[:-1]
    for key, wanted in expected.VERSION_STRINGS:
        if key in strings:
            report.expect("string " + key, wanted, strings[key])

    report.expect("VarFileInfo values", ["Translation"],
                  [v.key for v in var_info.children])
    translation = None
    if var_info.children:
        node = var_info.children[0]
        report.expect("Translation type", version_block.TYPE_BINARY, node.type)
        report.expect("Translation length", 4, len(node.value))
        if len(node.value) == 4:
            translation = struct.unpack("<HH", node.value)
            report.expect("Translation", [hex(v) for v in expected.TRANSLATION],
                          [hex(v) for v in translation])

    # The parts must agree with each other, not only with the table.
    if table and translation:
        report.expect("string table key spelling the Translation pair",
                      "{:04x}{:04x}".format(*translation), table.key)
    if fixed:
        report.expect("FileVersion text against the fixed file version",
                      _version_text(fixed[2], fixed[3]),
                      strings.get("FileVersion"))
        report.expect("ProductVersion text against the fixed product version",
                      _version_text(fixed[4], fixed[5]),
                      strings.get("ProductVersion"))


def _compare_element(node, wanted, path, report):
    """Compares one manifest element and everything beneath it."""
    path = path + "/" + wanted.name
    report.expect(path + " element", wanted.name, node.tagName)
    report.expect(path + " namespace", wanted.namespace, node.namespaceURI)
    report.expect(path + " attributes", wanted.attributes,
                  {a.name: a.value for a in node.attributes.values()})
    elements, texts = [], []
    for child in node.childNodes:
        if child.nodeType == child.ELEMENT_NODE:
            elements.append(child)
        elif child.nodeType == child.TEXT_NODE:
            texts.append(child.data)
        else:
            report.fail("{}: unexpected {} node {!r}".format(
                path, child.nodeName, child.toxml()))
    report.expect(path + " text", wanted.text, "".join(texts) or None)
    if report.expect(path + " children", [c.name for c in wanted.children],
                     [e.tagName for e in elements]):
        for child, wanted_child in zip(elements, wanted.children):
            _compare_element(child, wanted_child, path, report)


def check_manifest(bundle, report):
    """Signature, declaration, one-line root and exactly the expected tree."""
    data = resource_data(bundle.pe(expected.EXECUTABLE), expected.RT_MANIFEST,
                         1)
    prefix = expected.MANIFEST_PREFIX
    report.expect("manifest start", prefix, data[:len(prefix)])
    report.expect("line breaks after the declaration", 0,
                  data[len(prefix):].count(b"\r") +
                  data[len(prefix):].count(b"\n"))
    try:
        document = minidom.parseString(data)
    except ExpatError as error:
        report.fail("manifest is not well-formed XML: {}".format(error))
        return
    nodes = document.childNodes
    report.expect("manifest top-level nodes", ["assembly"],
                  [n.nodeName for n in nodes])
    if len(nodes) == 1 and nodes[0].nodeType == nodes[0].ELEMENT_NODE:
        _compare_element(nodes[0], expected.MANIFEST_ROOT, "", report)


def check_imports(bundle, report):
    """One by-name import from each plugin DLL, bound at load time."""
    pe = bundle.pe(expected.EXECUTABLE)
    imports = imported_functions(pe)
    for dll, function in sorted(expected.PLUGIN_DLLS.items()):
        report.expect("imports from " + dll, [(function, None)],
                      imports.get(dll))
    delayed = imported_functions(pe, "DIRECTORY_ENTRY_DELAY_IMPORT")
    report.expect("plugin DLLs loaded on demand", [],
                  sorted(set(delayed) & set(expected.PLUGIN_DLLS)))


def check_exports(bundle, report):
    """The executable exports the four linked functions; each DLL its one."""
    owners = [(expected.EXECUTABLE, expected.EXECUTABLE_EXPORTS)]
    owners += [(dll, [function])
               for dll, function in sorted(expected.PLUGIN_DLLS.items())]
    wanted_by_name = dict(owners)
    for name, pe in bundle.each_pe([n for n, _ in owners], report):
        wanted = wanted_by_name[name]
        symbols = exported_symbols(pe)
        report.expect(name + " exports", wanted,
                      sorted(s.name for s in symbols if s.name))
        report.expect(name + " exports by ordinal only", [],
                      [s.ordinal for s in symbols if not s.name])
        report.expect(name + " forwarded exports", [],
                      [s.name for s in symbols if s.forwarder])


def check_safe_form(bundle, report):
    """Every PE: 64-bit, ASLR with high entropy, NX, no W+X, no runtime DLLs."""
    write = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]
    execute = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]
    relocs_stripped = pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"]
    runtime = {name.lower() for name in expected.COMPILER_RUNTIME_DLLS}
    for name, pe in bundle.each_pe(bundle.pe_names(), report):
        report.expect(name + " machine", hex(expected.MACHINE_AMD64),
                      hex(pe.FILE_HEADER.Machine))
        report.expect(name + " optional header", hex(
            expected.OPTIONAL_HEADER_PE32_PLUS), hex(pe.OPTIONAL_HEADER.Magic))
        flags = pe.OPTIONAL_HEADER.DllCharacteristics
        report.expect(name + " missing DllCharacteristics", [], [
            flag for flag, bit in expected.DLL_CHARACTERISTICS.items()
            if not flags & bit])
        # Without relocations the loader cannot move the image after all.
        relocations = pe.OPTIONAL_HEADER.DATA_DIRECTORY[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
        report.expect(name + " relocations stripped", False,
                      bool(pe.FILE_HEADER.Characteristics & relocs_stripped))
        report.expect(name + " has relocations", True, relocations.Size > 0)
        report.expect(name + " writable and executable sections", [], [
            s.Name.rstrip(b"\0").decode("ascii", "replace")
            for s in pe.sections
            if s.Characteristics & write and s.Characteristics & execute])
        imported = set(imported_functions(pe)) | set(
            imported_functions(pe, "DIRECTORY_ENTRY_DELAY_IMPORT"))
        report.expect(name + " compiler runtime imports", [],
                      sorted(d for d in imported if d.lower() in runtime))


CHECKS = {
    "resources": check_resource_table,
    "icon": check_icon,
    "version": check_version_block,
    "manifest": check_manifest,
    "imports": check_imports,
    "exports": check_exports,
    "safe_form": check_safe_form,
}


def run_check(name, bundle):
    """The failures of one check; a broken input is one failure, not a crash."""
    report = Report()
    try:
        CHECKS[name](bundle, report)
    except (CheckError, pefile.PEFormatError, png_image.PngError,
            version_block.VersionBlockError) as error:
        report.fail(str(error))
    return report.failures


def main(argv):
    if len(argv) < 2 or any(name not in CHECKS for name in argv[2:]):
        print("usage: bundle_checks.py BUNDLE_DIR [{}]".format(
            " ".join(CHECKS)), file=sys.stderr)
        return 2
    bundle = Bundle(argv[1])
    failed = False
    for name in argv[2:] or list(CHECKS):
        failures = run_check(name, bundle)
        print("{} {}".format("FAIL" if failures else "PASS", name))
        for failure in failures:
            print("  " + failure)
        failed = failed or bool(failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
