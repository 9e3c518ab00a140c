"""End-to-end tests of the Windows bundle: Quenlo.exe under Wine.

Each case starts the real bundle (Quenlo.exe, the stand-in
flutter_windows.dll, the plugin DLLs and data/) through cmake/wine-run, acts
on its window with the probe, reads the engine's trace and checks the exit
code. Cases that only look share one start.

    e2e_test.py --bundle DIR --probe quenlo_probe.exe --wine-run WINE_RUN
                --wine-prefix DIR [unittest arguments, e.g. a TestCase name]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

import quenlo_app
from quenlo_app import QuenloRun

TOOLS = None  # quenlo_app.Tools, set by main()

# The registration list, in the order the host must follow.
PLUGINS = [
    'AppLinksPluginCApi',
    'CloudFirestorePluginCApi',
    'ConnectivityPlusWindowsPlugin',
    'DesktopWebviewWindowPlugin',
    'FileSelectorWindows',
    'FirebaseAuthPluginCApi',
    'FirebaseCorePluginCApi',
    'FirebaseStoragePluginCApi',
    'FlutterInappwebviewWindowsPluginCApi',
    'FlutterSecureStorageWindowsPlugin',
    'FlutterTtsPlugin',
    'PrintingPlugin',
    'RecordWindowsPluginCApi',
    'SharePlusWindowsPluginCApi',
    'SyncfusionPdfviewerWindowsPlugin',
    'UrlLauncherWindows',
    'WindowToFrontPlugin',
]

# What Windows adds to a top-level WS_OVERLAPPEDWINDOW window once shown.
SHOWN_STYLE = (quenlo_app.WS_OVERLAPPEDWINDOW | quenlo_app.WS_VISIBLE |
               quenlo_app.WS_CLIPSIBLINGS)


def names(events):
    return [event['event'] for event in events]


class WindowChecks(unittest.TestCase):
    """Checks of a shown window, shared by the cases below."""

    def assertShownNormally(self, window, rect):
        """The window is visible, neither minimised nor maximised, at `rect`
        (left, top, right, bottom), and its one child fills the client area
        and has the focus."""
        self.assertEqual(window['style'], SHOWN_STYLE)
        self.assertFalse(window['iconic'])
        self.assertFalse(window['zoomed'])
        self.assertEqual(window['window_rect'], list(rect))
        self.assertChildFillsClientArea(window)

    def assertChildFillsClientArea(self, window):
        client = window['client_rect']
        self.assertEqual(client[:2], [0, 0])
        self.assertGreater(client[2], 0)
        self.assertGreater(client[3], 0)
        self.assertEqual(len(window['children']), 1, window['children'])
        child = window['children'][0]
        self.assertEqual(child['rect'], client)
        self.assertTrue(child['visible'])
        self.assertTrue(child['focused'])


class ShownWindowTest(WindowChecks):
    """One start at 96 DPI without arguments: the window as shown, then the
    messages the probe sends it, then a close."""

    steps = {}  # step name -> its result, or the exception it raised

    @classmethod
    def setUpClass(cls):
        cls.quenlo = QuenloRun(TOOLS)
        cls.quenlo.start()
        # Each step runs only if the ones before it succeeded; a failure is
        # reported by the checks that need that step.
        for name, step in [
                ('shown', cls.quenlo.wait_shown),
                ('font_change', cls.font_change),
                ('colorization_change',
                 lambda: cls.quenlo.probe('send', 'colorization-change')),
                ('dpi_change', lambda: cls.quenlo.probe(
                    'dpi-changed', 120, 100, 50, 2020, 1130)),
                ('close', cls.close),
        ]:
            try:
                cls.steps[name] = step()
            except Exception as error:  # pylint: disable=broad-except
                error.step_traceback = error.__traceback__
                cls.steps[name] = error
                break

    @classmethod
    def tearDownClass(cls):
        cls.quenlo.dispose()

    @classmethod
    def font_change(cls):
        """Sends a font change; answers the probe's report and the number of
        font reloads the engine was asked for meanwhile."""
        before = len(cls.quenlo.events('reload_system_fonts'))
        answer = cls.quenlo.probe('send', 'font-change')
        return answer, len(cls.quenlo.events('reload_system_fonts')) - before

    @classmethod
    def close(cls):
        """Closes the window; answers the exit code."""
        cls.quenlo.probe('close')
        return cls.quenlo.wait_exit()

    def step(self, name):
        """The result of a step, or the failure that it or an earlier one
        met."""
        if name not in self.steps:
            self.fail('not reached: an earlier step failed')
        result = self.steps[name]
        if isinstance(result, Exception):
            # From where it was raised: each check that raises it again
            # would otherwise add its frames to the one shared traceback.
            raise result.with_traceback(result.step_traceback)
        return result

    def test_window_class_title_and_style(self):
        window = self.step('shown')['window']
        self.assertEqual(window['class'], 'FLUTTER_RUNNER_WIN32_WINDOW')
        self.assertEqual(window['title'], 'Quenlo')
        self.assertEqual(window['style'], SHOWN_STYLE)
        self.assertEqual(window['ex_style'], quenlo_app.WS_EX_WINDOWEDGE)

    def test_window_at_10_10_sized_1280_by_720_with_view_filling_it(self):
        self.assertShownNormally(self.step('shown')['window'],
                                 (10, 10, 1290, 730))

    def test_shown_only_after_the_first_frame(self):
        shown = self.step('shown')
        # The probe watched the window from its creation, hidden, to the
        # moment it was shown; the trace is read as it was at that moment.
        self.assertTrue(shown['seen_hidden'])
        at_show = names(self.quenlo.trace(shown['trace_bytes_when_visible']))
        self.assertIn('next_frame_callback_run', at_show)
        # The callback is given before the first frame, which runs it.
        callback_set = at_show.index('next_frame_callback_set')
        callback_run = at_show.index('next_frame_callback_run')
        self.assertIn('frame', at_show[callback_set:callback_run])
        self.assertLess(at_show.index('view_controller_create'), callback_set)
        self.assertEqual(len(self.quenlo.events('next_frame_callback_run')), 1)

    def test_engine_gets_the_bundle_and_no_arguments(self):
        self.step('shown')
        created = self.quenlo.events('engine_create')
        self.assertEqual(len(created), 1)
        self.assertEqual(
            {key: created[0][key] for key in (
                'assets_path', 'icu_data_path', 'aot_library_path',
                'dart_entrypoint', 'arguments', 'first_engine_option',
                'second_engine_option')},
            {'assets_path': 'data\\flutter_assets',
             'icu_data_path': 'data\\icudtl.dat',
             'aot_library_path': 'data\\app.so',
             'dart_entrypoint': '',
             'arguments': [],
             'first_engine_option': 0,
             'second_engine_option': 0})

    def test_seventeen_plugins_registered_in_order(self):
        self.step('shown')
        lookups = [(e['plugin'], e['first'])
                   for e in self.quenlo.events('registrar_lookup')]
        self.assertEqual(lookups, [(plugin, True) for plugin in PLUGINS])
        # Each plugin's own function got its registrar: right after the
        # lookup for a name, a handler is set on that plugin's channel.
        pairs = []
        events = self.quenlo.trace()
        for i, event in enumerate(events):
            if event['event'] == 'registrar_lookup':
                following = events[i + 1]
                pairs.append((event['plugin'], following['event'],
                              following.get('channel')))
        self.assertEqual(pairs, [(plugin, 'set_handler', plugin)
                                 for plugin in PLUGINS])

    def test_font_change_reloads_the_system_fonts_once(self):
        answer, reloads = self.step('font_change')
        self.assertEqual(answer['result'], 0)
        self.assertEqual(reloads, 1)

    def test_colorization_change_is_answered_and_changes_no_geometry(self):
        answer = self.step('colorization_change')
        self.assertEqual(answer['result'], 0)
        self.assertShownNormally(answer['window'], (10, 10, 1290, 730))

    def test_dpi_change_moves_the_window_to_the_suggested_rectangle(self):
        answer = self.step('dpi_change')
        self.assertEqual(answer['result'], 0)
        self.assertShownNormally(answer['window'], (100, 50, 2020, 1130))

    def test_close_exits_0_and_ends_the_engine(self):
        self.assertEqual(self.step('close'), 0, self.quenlo.stderr)
        ending = [name for name in names(self.quenlo.trace()) if name in (
            'view_controller_destroy', 'next_frame_callback_dropped',
            'engine_destroy')]
        self.assertEqual(ending, ['view_controller_destroy', 'engine_destroy'])


class DpiScalingTest(WindowChecks):
    """The window's origin and size scale with the monitor's DPI."""

    CASES = [
        # dpi, window rectangle (left, top, right, bottom)
        (120, (12, 12, 1612, 912)),
        (144, (15, 15, 1935, 1095)),
    ]

    def test_window_scaled_for_the_monitor(self):
        for dpi, rect in self.CASES:
            with self.subTest(dpi=dpi), QuenloRun(TOOLS, dpi=dpi) as run:
                shown = run.wait_shown()
                self.assertShownNormally(shown['window'], rect)
                run.probe('close')
                self.assertEqual(run.wait_exit(), 0, run.stderr)


class ArgumentsTest(unittest.TestCase):
    """The command line, split by CommandLineToArgvW's rules, reaches the
    engine as UTF-8 arguments in order, without the program name."""

    CASES = [
        # arguments after the program name as typed, what Windows makes of
        # them
        (r'plain "with space" "say \"hi\"" "" a\\b "c\\" d\\\"e last',
         ['plain', 'with space', 'say "hi"', '', 'a\\\\b', 'c\\', 'd\\"e',
          'last']),
        ('é € 😀 "naïve café" 日本',
         ['é', '€', '😀', 'naïve café', '日本']),
    ]

    def test_arguments_reach_the_engine(self):
        for typed, expected in self.CASES:
            with self.subTest(typed=typed):
                command_line = '"%s" %s' % (
                    quenlo_app.windows_path(
                        os.path.join(TOOLS.bundle, 'Quenlo.exe')), typed)
                with QuenloRun(TOOLS, command_line=command_line) as run:
                    run.wait_shown()
                    created = run.events('engine_create')
                    self.assertEqual([e['arguments'] for e in created],
                                     [expected])
                    run.probe('close')
                    self.assertEqual(run.wait_exit(), 0, run.stderr)


class ShowCommandTest(WindowChecks):
    """The show command a process is started with does not reach the
    window: it is first shown normally."""

    CASES = [
        ('minimised', quenlo_app.SW_SHOWMINIMIZED),
        ('maximised', quenlo_app.SW_SHOWMAXIMIZED),
        ('hidden', quenlo_app.SW_HIDE),
    ]

    def test_launcher_passes_the_show_command(self):
        # Otherwise the cases below would prove nothing.
        code, stdout, stderr = quenlo_app.run_captured(
            [TOOLS.wine_run, TOOLS.probe, 'launch', '--show',
             str(quenlo_app.SW_SHOWMINIMIZED), '--command-line-hex',
             '"probe" startup-info'.encode().hex(),
             quenlo_app.windows_path(TOOLS.probe)],
            cwd=None, env=TOOLS.env(), timeout=quenlo_app.PROBE_TIMEOUT_S)
        self.assertEqual(code, 0, stderr)
        startup = [json.loads(line) for line in stdout.splitlines()
                   if line.startswith('{"flags"')]
        self.assertEqual(len(startup), 1, stdout)
        self.assertTrue(startup[0]['flags'] & quenlo_app.STARTF_USESHOWWINDOW)
        self.assertEqual(startup[0]['show_window'],
                         quenlo_app.SW_SHOWMINIMIZED)
        self.assertEqual(startup[0]['command_line'], '"probe" startup-info')

    def test_window_shown_normally_whatever_the_show_command(self):
        for name, show in self.CASES:
            with self.subTest(show=name), QuenloRun(TOOLS, show=show) as run:
                shown = run.wait_shown()
                self.assertShownNormally(shown['window'], (10, 10, 1290, 730))
                run.probe('close')
                self.assertEqual(run.wait_exit(), 0, run.stderr)


class ExitsTest(WindowChecks):
    """Ways the process ends, and a start from elsewhere."""

    def test_quit_message_with_code_7_exits_0(self):
        with QuenloRun(TOOLS) as run:
            run.wait_shown()
            run.probe('quit', 7)
            self.assertEqual(run.wait_exit(), 0, run.stderr)
            # The loop ended with the window still open: the window object
            # released the view controller and the engine afterwards.
            self.assertEqual(names(run.trace())[-2:],
                             ['view_controller_destroy', 'engine_destroy'])

    def test_start_from_another_current_directory(self):
        with tempfile.TemporaryDirectory() as elsewhere:
            # A decoy data/ here must not be taken for the bundle's.
            os.makedirs(os.path.join(elsewhere, 'data', 'flutter_assets'))
            with QuenloRun(TOOLS, cwd=elsewhere) as run:
                shown = run.wait_shown()
                self.assertShownNormally(shown['window'], (10, 10, 1290, 730))
                created = run.events('engine_create')[0]
                data = quenlo_app.windows_path(
                    os.path.join(TOOLS.bundle, 'data')).lower()
                self.assertEqual(
                    [created['resolved_assets_path'].lower(),
                     created['resolved_icu_data_path'].lower(),
                     created['resolved_aot_library_path'].lower()],
                    [data + '\\flutter_assets', data + '\\icudtl.dat',
                     data + '\\app.so'])
                run.probe('close')
                self.assertEqual(run.wait_exit(), 0, run.stderr)


class MissingBundleTest(unittest.TestCase):
    """Without data/, or without any one of its three entries, the start
    fails with exit code 1 and the engine's message on standard error."""

    CASES = [
        # what is removed from a copied bundle, what the message names
        ('data', 'flutter_assets'),
        (os.path.join('data', 'flutter_assets'), 'flutter_assets'),
        (os.path.join('data', 'icudtl.dat'), 'icudtl.dat'),
        (os.path.join('data', 'app.so'), 'app.so'),
    ]

    def test_start_fails_with_exit_code_1(self):
        for removed, named in self.CASES:
            with self.subTest(removed=removed), \
                    tempfile.TemporaryDirectory() as folder:
                bundle = TOOLS.copy_bundle(folder, without=removed)
                with QuenloRun(TOOLS, bundle=bundle, watch=False) as run:
                    self.assertEqual(run.wait_exit(), 1, run.stderr)
                    failures = run.events('engine_create_failed')
                    self.assertEqual(len(failures), 1)
                    reason = failures[0]['reason']
                    self.assertIn(named, reason)
                    self.assertIn(reason, run.stderr)
                    # Nothing was started: no plugin, no frame.
                    self.assertEqual(
                        [n for n in names(run.trace())
                         if n in ('registrar_lookup', 'frame')], [])


class StartFailureReportTest(unittest.TestCase):
    """When the window never appears, the failure says why: the harness's
    own check, on bundles that can't show a window."""

    def test_start_that_ends_early_ends_the_wait_and_says_how(self):
        LOADER_REFUSES = [
            'Library url_launcher_windows_plugin.dll',
            "The engine's trace: none (the engine was never created)."]
        CASES = [
            # what is removed from the bundle, how Quenlo is started, what
            # the report must hold
            ('url_launcher_windows_plugin.dll', {}, [
                'Quenlo ended with exit status 53 ',
                'status c0000135'] + LOADER_REFUSES),
            ('url_launcher_windows_plugin.dll',
             {'show': quenlo_app.SW_SHOWMAXIMIZED}, [
                 'Launcher: started Quenlo as Windows process ',
                 'Quenlo ended with exit code 3221225781 (0xC0000135, '
                 'STATUS_DLL_NOT_FOUND)'] + LOADER_REFUSES),
            # The host runs and gives up before its window.
            ('data', {}, [
                'Quenlo ended with exit status 1 ',
                "The engine's trace ends with:",
                '"event":"engine_create_failed"']),
        ]
        for removed, options, expected in CASES:
            with self.subTest(removed=removed, **options), \
                    tempfile.TemporaryDirectory() as folder:
                bundle = TOOLS.copy_bundle(folder, without=removed)
                with QuenloRun(TOOLS, bundle=bundle, **options) as run:
                    with self.assertRaises(quenlo_app.StartError) as failure:
                        run.wait_shown()
                    report = str(failure.exception)
                    # The wait ended with Quenlo, not at the watching
                    # probe's own timeout.
                    self.assertNotIn('window not found', report)
                    for text in expected:
                        self.assertIn(text, report)

    def test_start_that_never_makes_a_window_shows_where_it_stands(self):
        # The probe in Quenlo's place: it waits for a window that nobody
        # makes.
        with tempfile.TemporaryDirectory() as folder:
            bundle = TOOLS.copy_bundle(folder)
            shutil.copy(TOOLS.probe, os.path.join(bundle, 'Quenlo.exe'))
            with mock.patch.object(quenlo_app, 'SHOW_TIMEOUT_S', 3), \
                    QuenloRun(TOOLS, bundle=bundle,
                              command_line='"Quenlo.exe" show') as run:
                with self.assertRaises(quenlo_app.StartError) as failure:
                    run.wait_shown()
                report = str(failure.exception)
                for text in [
                        # what the watching probe saw instead
                        '"desktop": "Default", "top_level_windows": [',
                        'Launcher: started Quenlo as Windows process ',
                        'is still running',
                        # the session's processes and windows
                        'wineserver',
                        "\\_ 'Quenlo.exe'",
                        'Shell_TrayWnd',
                        # the stand-in's one thread, in its own code
                        "Stacks of Quenlo's threads",
                        'Backtrace:',
                        ' in quenlo (+0x']:
                    self.assertIn(text, report)


class WineRunTest(unittest.TestCase):
    """What cmake/wine-run gives every Windows program it starts."""

    def test_programs_start_with_their_heap_in_one_place(self):
        # NOTE: a heap that the kernel's randomization puts over 0x7ffe0000
        # takes the place of Windows' shared user data, and the process dies
        # as it starts (see cmake/wine-run).
        heaps = [self.heap_of_a_start() for _ in range(3)]
        self.assertEqual(len(set(heaps)), 1, [
            '%x-%x' % heap for heap in heaps])
        self.assertLess(heaps[0][1], 0x7ffe0000)

    @staticmethod
    def heap_of_a_start():
        """The Unix heap (start, end) of a probe started through wine-run."""
        # `show` waits for a window that doesn't come; it is ended once seen.
        probe = subprocess.Popen(
            [TOOLS.wine_run, TOOLS.probe, 'show', '--timeout-ms', '20000'],
            env=TOOLS.env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + quenlo_app.PROBE_TIMEOUT_S
            while probe.poll() is None and time.monotonic() < deadline:
                # wine-run ends by exec'ing Wine's loader in its own process.
                try:
                    loader = os.readlink('/proc/%d/exe' % probe.pid)
                    with open('/proc/%d/maps' % probe.pid) as maps:
                        heap = [line.split()[0] for line in maps
                                if line.rstrip().endswith('[heap]')]
                except OSError:
                    loader, heap = '', []
                if loader.endswith('/wine64') and heap:
                    start, end = heap[0].split('-')
                    return int(start, 16), int(end, 16)
                time.sleep(0.01)
            raise AssertionError('the probe never ran under Wine\'s loader')
        finally:
            probe.kill()
            probe.wait()


def main():
    global TOOLS
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--bundle', required=True)
    parser.add_argument('--probe', required=True)
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--wine-prefix', required=True)
    args, rest = parser.parse_known_args()
    TOOLS = quenlo_app.Tools(args.bundle, args.probe, args.wine_run,
                             args.wine_prefix)

    # Quenlo and the probe must share one display: outside CTest's session
    # (a run by hand, without DISPLAY) start one for this run.
    own_session = (not os.environ.get('DISPLAY') and
                   not TOOLS.session_alive())
    if own_session:
        subprocess.run([TOOLS.wine_run, '--start-session'], env=TOOLS.env(),
                       check=True)
    try:
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False,
                                verbosity=2)
    finally:
        if own_session:
            subprocess.run([TOOLS.wine_run, '--stop-session'],
                           env=TOOLS.env(), check=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == '__main__':
    main()
