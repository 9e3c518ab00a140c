#!/usr/bin/python3
"""The committed icon is its generator's output, and Quenlo.exe carries it.

    icon_source_test.py RESOURCES_DIR BUNDLE_DIR
"""

import importlib.util
import os
import struct
import sys
import unittest

import bundle_checks
import expected

RESOURCES_DIR = BUNDLE_DIR = None


def load_generator():
    """The make_app_icon module from the resources folder."""
    path = os.path.join(RESOURCES_DIR, "make_app_icon.py")
    spec = importlib.util.spec_from_file_location("make_app_icon", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class IconSourceTest(unittest.TestCase):

    def setUp(self):
        with open(os.path.join(RESOURCES_DIR, "app_icon.ico"), "rb") as ico:
            self.committed = ico.read()

    def test_committed_icon_is_the_generator_output(self):
        self.assertEqual(
            load_generator().build_icon(), self.committed,
            "app_icon.ico differs from what make_app_icon.py draws; "
            "run make_app_icon.py and commit its output")

    def test_executable_carries_the_committed_image(self):
        # The ICO's one entry: size and offset of the PNG it holds.
        count = struct.unpack_from("<H", self.committed, 4)[0]
        self.assertEqual(1, count, "images in app_icon.ico")
        size, offset = struct.unpack_from("<II", self.committed, 6 + 8)
        png = self.committed[offset:offset + size]
        pe = bundle_checks.load_pe(
            os.path.join(BUNDLE_DIR, expected.EXECUTABLE))
        self.assertEqual(
            png, bundle_checks.resource_data(pe, expected.RT_ICON, 1),
            "icon image 1 in Quenlo.exe is not app_icon.ico's image")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: icon_source_test.py RESOURCES_DIR BUNDLE_DIR")
    RESOURCES_DIR, BUNDLE_DIR = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1])
