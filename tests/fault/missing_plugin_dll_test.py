"""The Windows bundle under Wine with one plugin DLL taken away.

Every plugin DLL is a load-time import of Quenlo.exe, so the loader must
refuse to start the process: it names the missing library, the exit code is
53 (Wine's STATUS_DLL_NOT_FOUND, cut to 8 bits), and none of the host's
code runs, which the stand-in engine's trace shows by staying absent. A
control run (the bundle without data/) shows the trace does record a start.

  missing_plugin_dll_test.py --bundle DIR --wine-run PATH --wine-prefix DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PLUGIN_DLLS = [
    'app_links_plugin.dll',
    'connectivity_plus_plugin.dll',
    'desktop_webview_window_plugin.dll',
    'file_selector_windows_plugin.dll',
    'flutter_inappwebview_windows_plugin.dll',
    'flutter_secure_storage_windows_plugin.dll',
    'flutter_tts_plugin.dll',
    'printing_plugin.dll',
    'record_windows_plugin.dll',
    'share_plus_plugin.dll',
    'syncfusion_pdfviewer_windows_plugin.dll',
    'url_launcher_windows_plugin.dll',
    'window_to_front_plugin.dll',
]

DLL_NOT_FOUND_EXIT = 53
START_TIMEOUT_S = 60

TOOLS = None  # set from the command line


def windows_path(unix_path):
    """The path on Wine's Z: drive, which maps the Unix root."""
    return 'Z:' + os.path.abspath(unix_path).replace('/', '\\')


class Run:
    """The result of starting one bundle copy's Quenlo.exe."""

    def __init__(self, bundle, folder):
        trace_path = os.path.join(folder, 'trace.jsonl')
        env = dict(os.environ, WINEPREFIX=TOOLS.wine_prefix,
                   # NOTE: -all alone would also hide the loader's error.
                   WINEDEBUG='-all,err+module',
                   QUENLO_ENGINE_TRACE=windows_path(trace_path))
        env.pop('QUENLO_WINE_DPI', None)
        # Files, not pipes: a Wine process left behind would hold a pipe
        # open and keep this run waiting.
        with tempfile.TemporaryFile('w+', errors='replace') as out, \
                tempfile.TemporaryFile('w+', errors='replace') as err:
            result = subprocess.run(
                [TOOLS.wine_run, os.path.join(bundle, 'Quenlo.exe')],
                cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=out,
                stderr=err, timeout=START_TIMEOUT_S, check=False)
            out.seek(0)
            err.seek(0)
            self.exit_code = result.returncode
            self.output = out.read() + err.read()
        try:
            with open(trace_path, encoding='utf-8') as trace:
                self.trace = trace.read()
        except FileNotFoundError:
            self.trace = None


class MissingPluginDllTest(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='quenlo-fault-')
        self.bundle = os.path.join(self.folder, 'bundle')
        shutil.copytree(TOOLS.bundle, self.bundle)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_each_missing_plugin_dll_stops_the_start(self):
        for dll in PLUGIN_DLLS:
            with self.subTest(dll=dll):
                path = os.path.join(self.bundle, dll)
                self.assertTrue(os.path.isfile(path), dll + ' not in bundle')
                moved = path + '.away'
                os.rename(path, moved)
                try:
                    run = Run(self.bundle, self.folder)
                finally:
                    os.rename(moved, path)
                self.assertEqual(run.exit_code, DLL_NOT_FOUND_EXIT, run.output)
                missing_lines = [
                    line for line in run.output.splitlines()
                    if 'Library ' + dll in line and 'not found' in line]
                self.assertTrue(missing_lines, run.output)
                self.assertIn(run.trace, (None, ''),
                              'the host ran: ' + str(run.trace))

    def test_control_a_start_that_reaches_the_engine_leaves_a_trace(self):
        # Without data/ the process starts and the engine refuses the
        # bundle: exit 1, with the attempt in the trace.
        shutil.rmtree(os.path.join(self.bundle, 'data'))
        run = Run(self.bundle, self.folder)
        self.assertEqual(run.exit_code, 1, run.output)
        self.assertTrue(run.trace, 'no trace: ' + run.output)


def main():
    global TOOLS
    parser = argparse.ArgumentParser()
    parser.add_argument('--bundle', required=True)
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--wine-prefix', required=True)
    TOOLS, rest = parser.parse_known_args()
    TOOLS.bundle = os.path.abspath(TOOLS.bundle)
    TOOLS.wine_prefix = os.environ.get('WINEPREFIX') or TOOLS.wine_prefix
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
