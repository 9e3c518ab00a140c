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
import signal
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
                    self.assertNotIn(quenlo_app.HEAP_COLLISION_MEANING,
                                     report)

    def test_start_that_meets_the_heap_collision_says_what_it_means(self):
        # A Wine that prints what the collision makes it print (see
        # cmake/wine-run) and gives up, in wine-run's place.
        with tempfile.TemporaryDirectory() as folder:
            fake_wine_run = os.path.join(folder, 'wine-run')
            with open(fake_wine_run, 'w') as script:
                script.write(
                    '#!/bin/sh\n'
                    'echo "err:virtual:virtual_alloc_first_teb wine: failed '
                    'to map the shared user data: c0000018" >&2\n'
                    'exit 1\n')
            os.chmod(fake_wine_run, 0o755)
            tools = quenlo_app.Tools(TOOLS.bundle, TOOLS.probe, fake_wine_run,
                                     TOOLS.wine_prefix)
            with QuenloRun(tools, watch=False) as run:
                self.assertEqual(run.wait_exit(), 1)
                report = run.report()
        self.assertIn('failed to map the shared user data: c0000018', report)
        self.assertIn(quenlo_app.HEAP_COLLISION_MEANING, report)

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


# Runs a command under the personality rule of containers' default seccomp
# profiles, which refuses `setarch -R`.
REFUSE_PERSONALITY = [sys.executable, os.path.join(
    os.path.dirname(os.path.abspath(__file__)), 'refuse_personality.py')]
RULES = {'plain': [], 'personality refused': REFUSE_PERSONALITY}

# Heap starts the tests make wine-run avoid: half of where the kernel puts a
# Wine process's heap, so that about every other start is run again. The
# heap of a start without randomization (0x7d005000) lies below it.
WIDE_WINDOW = (0x7e000000, 0x9e000000)
WIDE_WINDOW_TEXT = '%x-%x' % WIDE_WINDOW
# What cmake/wine-run exits with when a step of its own fails.
WINE_RUN_FAILED = 125


def in_wide_window(heap):
    return WIDE_WINDOW[0] <= heap < WIDE_WINDOW[1]


def heap_is_randomized():
    """Whether the kernel places each process's heap anew (brk
    randomization), so that a start in the window gets another place."""
    with open('/proc/sys/kernel/randomize_va_space') as setting:
        return setting.read().strip() == '2'


def read_heap_log(path):
    """The heap mechanism's log: (pid, starts, heap start, command) a line."""
    try:
        with open(path, encoding='utf-8', errors='replace') as log:
            lines = log.read().splitlines()
    except FileNotFoundError:
        return []
    entries = []
    for line in lines:
        pid, starts, heap, command = line.split(' ', 3)
        entries.append((int(pid), int(starts), int(heap, 16), command))
    return entries


class WineRunTest(unittest.TestCase):
    """What cmake/wine-run gives every Windows program it starts, with and
    without the personality rule of containers' default seccomp profiles:
    no heap within reach of Windows' shared user data, and a failure of its
    own that says which step failed."""

    def wine_run(self, rule, arguments, env=None, timeout=120):
        """Runs wine-run under `rule`; answers (status, stdout, stderr)."""
        return quenlo_app.run_captured(
            RULES[rule] + [TOOLS.wine_run, *arguments], cwd=None,
            env=env or TOOLS.env(), timeout=timeout)

    def assert_heaps_placed(self, entries, expect_restarts=True):
        """Every logged heap lies outside the wide window, and (where the
        kernel randomizes) some start was run again to get there."""
        self.assertTrue(entries, 'the heap mechanism logged nothing')
        for pid, _, heap, command in entries:
            self.assertFalse(in_wide_window(heap), '%d %x %s' % (
                pid, heap, command))
        if expect_restarts and heap_is_randomized():
            self.assertGreater(max(entry[1] for entry in entries), 1,
                               'no start was run again')

    def test_no_heap_starts_within_reach_of_shared_user_data(self):
        # NOTE: a heap over 0x7ffe0000 takes the place of Windows' shared
        # user data, and the process dies as it starts (see cmake/wine-run).
        # The kernel's own map of each running process is checked, for a
        # program and the program it starts through Windows.
        for rule in RULES:
            with self.subTest(rule=rule), \
                    tempfile.TemporaryDirectory() as folder:
                log = os.path.join(folder, 'heap.log')
                env = dict(TOOLS.env(),
                           QUENLO_WINE_HEAP_AVOID=WIDE_WINDOW_TEXT,
                           QUENLO_WINE_HEAP_LOG=log)
                # Enough starts that some are run again: about 20 Wine
                # loaders, each in the window half the time.
                heaps = []
                for _ in range(5):
                    heaps += self.heaps_of_a_launch(rule, env)
                self.assertEqual(len(heaps), 10, heaps)
                for pid, heap in heaps:
                    self.assertFalse(in_wide_window(heap),
                                     '%d %x' % (pid, heap))
                self.assert_heaps_placed(read_heap_log(log))

    def heaps_of_a_launch(self, rule, env):
        """The Unix heap starts of a probe started through wine-run and of
        the probe it launches, read from /proc: [(pid, start)]."""
        # The launched probe waits for a window that doesn't come; both are
        # ended once seen.
        probe = quenlo_app.windows_path(TOOLS.probe)
        command_line = '"%s" show --timeout-ms 20000' % probe
        launcher = subprocess.Popen(
            RULES[rule] + [TOOLS.wine_run, TOOLS.probe, 'launch',
                           '--command-line-hex',
                           command_line.encode('utf-8').hex(), probe],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        marker = ('QUENLO_WINE_HEAP_LOG=%s' %
                  env['QUENLO_WINE_HEAP_LOG']).encode()

        def probes():
            return [heap for heap in map(self.probe_heap, os.listdir('/proc'))
                    if heap and marker in heap[2]]
        try:
            deadline = time.monotonic() + quenlo_app.PROBE_TIMEOUT_S
            while launcher.poll() is None and time.monotonic() < deadline:
                heaps = probes()
                if len(heaps) == 2:
                    return [(pid, start) for pid, start, _ in heaps]
                time.sleep(0.01)
            raise AssertionError('the launcher and its probe never both ran '
                                 "under Wine's loader")
        finally:
            # NOTE: the launched probe outlives a killed launcher, and would
            # keep the desktop, and a later test's explorer, alive.
            for pid, _, _ in probes():
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            launcher.kill()
            launcher.wait()

    @staticmethod
    def probe_heap(name):
        """(pid, heap start, environment) of process `name` when it is a
        probe under Wine's loader that has mapped Windows' shared user data
        (its heap is placed for good by then), else None."""
        if not name.isdigit():
            return None
        pid = int(name)
        try:
            if not os.readlink('/proc/%d/exe' % pid).endswith('/wine64'):
                return None
            with open('/proc/%d/cmdline' % pid, 'rb') as cmdline:
                if b'quenlo_probe.exe' not in cmdline.read():
                    return None
            with open('/proc/%d/environ' % pid, 'rb') as environ:
                environment = environ.read()
            with open('/proc/%d/maps' % pid) as maps:
                lines = maps.read().splitlines()
        except OSError:
            return None
        heap = [line.split()[0] for line in lines if line.endswith('[heap]')]
        if not heap or not any(line.startswith('7ffe0000-')
                               for line in lines):
            return None
        return pid, int(heap[0].split('-')[0], 16), environment

    def test_steps_under_each_rule(self):
        """A program's output and exit code pass through; a step of
        wine-run's own that fails is named, with its status."""
        hello = ['cmd', '/c', 'echo hello& exit /b 7']
        all_addresses = {'QUENLO_WINE_HEAP_AVOID': '0-ffffffffffffffff'}
        CASES = [
            # name, prefix ('session', 'new', or 'new spaced': in a folder
            # whose name has a space), environment ({folder} is the case's
            # own folder, which holds an Xvfb that can't start), arguments,
            # status, texts on stdout, texts on stderr
            ('program passes through', 'session', {}, hello, 7,
             ['hello'], []),
            ('registry write', 'session', {'QUENLO_WINE_DPI': 'abc'}, hello,
             WINE_RUN_FAILED, [],
             ['wine-run: a registry write (LogPixels = abc) failed with '
              'status 1', 'valid numeric value']),
            ('heap mechanism gives up', 'session', all_addresses, hello,
             WINE_RUN_FAILED, [],
             ['wine-run: the heap mechanism failed for ', 'after 20 starts']),
            ('heap mechanism not built', 'new', {'CC': 'false'}, hello,
             WINE_RUN_FAILED, [],
             ['wine-run: the heap mechanism (building its library) failed '
              'with status 1']),
            ('prefix not made', 'new', all_addresses, hello,
             WINE_RUN_FAILED, [],
             ['wine-run: making the prefix (wineboot --init) failed with '
              'status 125', 'the heap mechanism failed for ']),
            # The library, preloaded from the cache, is what gives up.
            ('heap mechanism from the cache', 'new spaced',
             dict(all_addresses, XDG_CACHE_HOME='{folder}/cache'), hello,
             WINE_RUN_FAILED, [], ['the heap mechanism failed for ']),
            ('heap mechanism without a path', 'new spaced',
             {'XDG_CACHE_HOME': '{folder}/spaced cache'}, hello,
             WINE_RUN_FAILED, [],
             ["wine-run: the heap mechanism (LD_PRELOAD can't hold the "
              'path ']),
            ('display', 'new', {'PATH': '{folder}:' + os.environ['PATH']},
             hello, WINE_RUN_FAILED, [],
             ['wine-run: the display (Xvfb) failed with status 1',
              'no screens here']),
        ]
        for rule in RULES:
            for name, prefix, changes, arguments, status, out, err in CASES:
                with self.subTest(rule=rule, case=name), \
                        tempfile.TemporaryDirectory() as folder:
                    env = TOOLS.env()
                    log = os.path.join(folder, 'heap.log')
                    env.update(QUENLO_WINE_HEAP_AVOID=WIDE_WINDOW_TEXT,
                               QUENLO_WINE_HEAP_LOG=log)
                    if prefix.startswith('new'):
                        env['WINEPREFIX'] = os.path.join(
                            folder, 'a b' if prefix == 'new spaced' else '',
                            'prefix')
                        env.pop('DISPLAY', None)
                    fake_xvfb = os.path.join(folder, 'Xvfb')
                    with open(fake_xvfb, 'w') as script:
                        script.write('#!/bin/sh\n'
                                     'echo no screens here >&2\n'
                                     'exit 1\n')
                    os.chmod(fake_xvfb, 0o755)
                    env.update((key, value.format(folder=folder))
                               for key, value in changes.items())
                    code, stdout, stderr = self.wine_run(rule, arguments, env)
                    self.assertEqual(code, status, stdout + stderr)
                    for text in out:
                        self.assertIn(text, stdout)
                    for text in err:
                        self.assertIn(text, stderr)
                    if status == WINE_RUN_FAILED:
                        # A failed start leaves no prefix marked ready.
                        self.assertIn('wine-run: ', stderr)
                        if prefix.startswith('new'):
                            self.assertFalse(os.path.exists(os.path.join(
                                env['WINEPREFIX'], '.quenlo-ready')))
                    else:
                        self.assert_heaps_placed(read_heap_log(log),
                                                 expect_restarts=False)

    def test_new_prefix_with_personality_refused(self):
        """The whole of a new prefix (wineboot, Wine's services, the
        desktop's explorer) is made and runs under the refusing rule, every
        process with its heap placed."""
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, 'heap.log')
            env = dict(TOOLS.env(), WINEPREFIX=os.path.join(folder, 'prefix'),
                       QUENLO_WINE_HEAP_AVOID=WIDE_WINDOW_TEXT,
                       QUENLO_WINE_HEAP_LOG=log)
            env.pop('DISPLAY', None)
            code, stdout, stderr = self.wine_run(
                'personality refused',
                ['cmd', '/c', 'echo hello& exit /b 7'], env, timeout=180)
            self.assertEqual(code, 7, stdout + stderr)
            self.assertIn('hello', stdout)
            self.assertTrue(os.path.exists(os.path.join(
                env['WINEPREFIX'], '.quenlo-ready')))
            entries = read_heap_log(log)
            self.assert_heaps_placed(entries)
            commands = '\n'.join(entry[3] for entry in entries)
            for program in ['wineboot.exe', 'services.exe', 'explorer.exe',
                            'cmd.exe']:
                self.assertIn(program, commands)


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
