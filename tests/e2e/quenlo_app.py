"""Starts the Windows bundle's Quenlo.exe under Wine and drives it.

Every Windows program (Quenlo itself and the probe) runs through
cmake/wine-run, which picks the Wine prefix and the display. Each run gets a
trace file of its own, written by the stand-in engine (one JSON object a
line), and the probe (tests/e2e/probe.cpp) acts on the window from outside.
"""

import json
import os
import shutil
import subprocess
import tempfile
import time

# How long a start, a probe command or an exit may take before it is a fault.
SHOW_TIMEOUT_S = 30
PROBE_TIMEOUT_S = 60
EXIT_TIMEOUT_S = 30
# How long the watcher may take to report once Quenlo has ended (and
# Quenlo to end once its window is gone), and how long each look at a
# session that failed to show the window may take.
WATCHER_GRACE_S = 2
SNAPSHOT_TIMEOUT_S = 20
# How many lines of Quenlo's output a failure quotes.
OUTPUT_TAIL_LINES = 15

# Quenlo and its launcher run with Wine's error messages on: a start that
# fails says why on standard error (the loader names a missing DLL and its
# status). A good start prints none.
QUENLO_WINEDEBUG = '-all,err+all'

# Wine's words for a process that died as it started because its Unix heap
# lay where Windows' shared user data page goes, and what that means.
HEAP_COLLISION = 'failed to map the shared user data'
HEAP_COLLISION_MEANING = (
    "A Wine process died as it started: its Unix heap lay where Windows' "
    'shared user data page goes (0x7ffe0000). The NOTE in cmake/wine-run '
    'explains it.')

# Statuses a Windows process ends with when it fails to start or crashes.
WINDOWS_STATUS_NAMES = {
    0xC0000005: 'STATUS_ACCESS_VIOLATION',
    0xC000007B: 'STATUS_INVALID_IMAGE_FORMAT',
    0xC0000135: 'STATUS_DLL_NOT_FOUND',
    0xC0000139: 'STATUS_ENTRYPOINT_NOT_FOUND',
    0xC0000142: 'STATUS_DLL_INIT_FAILED',
    0xC0000409: 'STATUS_STACK_BUFFER_OVERRUN',
}

# Window styles, as winuser.h defines them.
WS_OVERLAPPEDWINDOW = 0x00CF0000
WS_VISIBLE = 0x10000000
WS_CLIPSIBLINGS = 0x04000000
WS_EX_WINDOWEDGE = 0x00000100

# Show commands for the launcher (STARTUPINFO.wShowWindow).
SW_HIDE = 0
SW_SHOWMINIMIZED = 2
SW_SHOWMAXIMIZED = 3
STARTF_USESHOWWINDOW = 0x1


def windows_path(unix_path):
    """The path on Wine's Z: drive, which maps the Unix root."""
    return 'Z:' + os.path.abspath(unix_path).replace('/', '\\')


class Tools:
    """Where the bundle, the probe and the Wine wrapper are."""

    def __init__(self, bundle, probe, wine_run, wine_prefix):
        self.bundle = os.path.abspath(bundle)
        self.probe = os.path.abspath(probe)
        self.wine_run = os.path.abspath(wine_run)
        # The prefix CTest's Wine session uses: WINEPREFIX when set, else the
        # build folder's (wine-run would find that from the current
        # directory, and runs here start in other directories).
        self.wine_prefix = os.environ.get('WINEPREFIX') or wine_prefix

    def env(self):
        """The environment for wine-run: this prefix, the monitor at 96 DPI
        unless a run says otherwise, and no engine trace."""
        env = dict(os.environ, WINEPREFIX=self.wine_prefix)
        env.pop('QUENLO_WINE_DPI', None)
        env.pop('QUENLO_ENGINE_TRACE', None)
        return env

    def session_alive(self):
        """Whether CTest's Wine session (display and wineserver) is up."""
        try:
            with open(self.wine_prefix + '.session/xvfb.pid') as pid_file:
                os.kill(int(pid_file.read()), 0)
            return True
        except (OSError, ValueError):
            return False

    def session_snapshot(self):
        """What the Wine session holds, for a failure while Quenlo still
        runs: its Unix processes, its Windows processes and windows, and
        the stacks of Quenlo's threads."""
        parts = ['Unix processes of the prefix (pid, state, wait channel, '
                 'command):\n' + '\n'.join(self._prefix_processes())]
        if not (os.environ.get('DISPLAY') or self.session_alive()):
            # wine-run would start a display of its own and end the server,
            # and Quenlo with it, when done.
            return parts[0] + '\n(no Wine session: nothing more to ask)'
        for title, command in [('Windows processes', 'info proc'),
                               ('Windows', 'info wnd')]:
            parts.append('%s (winedbg %s):\n%s' %
                         (title, command, tail(self._winedbg(command), 100)))
        parts.append("Stacks of Quenlo's threads (winedbg bt):\n" +
                     tail(self._quenlo_stacks(), 100))
        return '\n'.join(parts)

    def _winedbg(self, command, pid=None):
        """Runs one winedbg command, on process `pid` if given (attached
        to, then left running); answers what it printed."""
        arguments = ['--command', command] if pid is None else [str(pid)]
        with tempfile.TemporaryFile('w+') as commands:
            if pid is not None:
                commands.write(command + '\ndetach\nquit\n')
                commands.seek(0)
            try:
                _, out, err = run_captured(
                    [self.wine_run, 'winedbg', *arguments], cwd=None,
                    env=self.env(), timeout=SNAPSHOT_TIMEOUT_S,
                    stdin=commands)
            except subprocess.TimeoutExpired:
                return 'no answer within %d s' % SNAPSHOT_TIMEOUT_S
        return out + err

    def _quenlo_stacks(self):
        """The backtrace of each thread of each Quenlo.exe process."""
        stacks = []
        # "info thread" lists each process ("0000011c Quenlo.exe"), then
        # its threads, indented ("\t00000120 0 name").
        pid = None
        threads = {}
        for line in self._winedbg('info thread').splitlines():
            fields = line.split()
            if not line.startswith('\t') and len(fields) >= 2:
                pid = int(fields[0], 16) if fields[1] == 'Quenlo.exe' else None
                if pid is not None:
                    threads[pid] = []
            elif pid is not None and fields:
                threads[pid].append(fields[0])
        for pid, tids in threads.items():
            stacks.append(self._winedbg(
                '\n'.join('bt 0x' + tid for tid in tids), pid=pid))
        return '\n'.join(stacks) or 'no Quenlo.exe process'

    def _prefix_processes(self):
        """One line per Unix process that runs on this prefix."""
        entry = ('WINEPREFIX=' + self.wine_prefix).encode()
        lines = []
        for pid in sorted(int(name) for name in os.listdir('/proc')
                          if name.isdigit()):
            if pid == os.getpid():
                continue
            try:
                with open('/proc/%d/environ' % pid, 'rb') as environ:
                    if entry not in environ.read().split(b'\0'):
                        continue
                with open('/proc/%d/stat' % pid) as stat:
                    state = stat.read().rsplit(')', 1)[1].split()[0]
                with open('/proc/%d/wchan' % pid) as wchan:
                    waits_in = wchan.read() or '-'
                with open('/proc/%d/cmdline' % pid, 'rb') as cmdline:
                    command = cmdline.read().replace(b'\0', b' ').decode(
                        'utf-8', 'replace').strip()
            except (OSError, IndexError):
                continue  # ended meanwhile, or not ours to read
            lines.append('    %d %s %s %s' % (pid, state, waits_in, command))
        return lines or ['    (none)']

    def copy_bundle(self, folder, without=None):
        """Copies the bundle into `folder`/bundle, leaving out the file or
        folder `without` (a path inside the bundle); answers the copy's
        path."""
        copy = os.path.join(folder, 'bundle')
        shutil.copytree(self.bundle, copy)
        if without is not None:
            path = os.path.join(copy, without)
            if os.path.isdir(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        return copy


def describe_windows_status(code):
    """A Windows exit code as a reader wants it: statuses in hex, by name
    where known."""
    if code < 0xC0000000:
        return str(code)
    name = WINDOWS_STATUS_NAMES.get(code, 'a Windows status')
    return '%d (0x%08X, %s)' % (code, code, name)


def tail(text, count=OUTPUT_TAIL_LINES):
    """The last `count` lines of `text`, indented, or '(nothing)'."""
    lines = text.rstrip().splitlines()[-count:]
    if not lines:
        return '    (nothing)'
    return '\n'.join('    ' + line for line in lines)


def json_lines(text):
    """The JSON objects among the lines of `text`."""
    objects = []
    for line in text.splitlines():
        if line.startswith('{'):
            try:
                objects.append(json.loads(line))
            except ValueError:
                pass
    return objects


def launcher_says(stdout, key):
    """What the probe's launcher printed under `key` ('launched': the
    Windows process id it started; 'exit_code': how that process ended),
    or None."""
    values = [line[key] for line in json_lines(stdout) if key in line]
    return values[-1] if values else None


def run_captured(command, *, cwd, env, timeout, stdin=subprocess.DEVNULL):
    """Runs a program to its end; answers (exit code, stdout, stderr).

    NOTE: the output goes through files, not pipes: Wine services that a
    program starts inherit its standard handles and keep pipes open long
    after the program has ended.
    """
    with tempfile.TemporaryFile('w+', encoding='utf-8',
                                errors='replace') as out, \
            tempfile.TemporaryFile('w+', encoding='utf-8',
                                   errors='replace') as err:
        result = subprocess.run(command, cwd=cwd, env=env,
                                stdin=stdin, stdout=out,
                                stderr=err, timeout=timeout, check=False)
        out.seek(0)
        err.seek(0)
        return result.returncode, out.read(), err.read()


class ProbeError(AssertionError):
    """The probe could not do what it was asked."""


class StartError(ProbeError):
    """Quenlo's window never appeared."""


class QuenloRun:
    """One Quenlo process, its trace file and the probe pointed at it.

    Use it as a context manager: leaving it ends the process if it still
    runs, so a failed check leaves nothing behind for the next case.
    """

    def __init__(self, tools, *, bundle=None, cwd=None, dpi=None,
                 command_line=None, show=None, watch=True):
        """Prepares a run.

        bundle: the bundle folder to start Quenlo.exe from (default: the
          build's).
        cwd: the current directory to start it in (default: a temp folder).
        dpi: the monitor's DPI, set through wine-run (default: 96).
        command_line: the exact Windows command line, program name included.
          With it (or with `show`) Quenlo is started by the probe's launcher,
          whose CreateProcessW hands it unchanged to the new process, so that
          CommandLineToArgvW splits exactly this text.
        show: the show command the launcher passes in STARTUPINFO.
        watch: whether the probe watches for the window from before the
          start (see wait_shown); off for runs that must fail.
        """
        self.tools = tools
        self.bundle = bundle or tools.bundle
        self.exe = os.path.join(self.bundle, 'Quenlo.exe')
        self._temp = tempfile.TemporaryDirectory(prefix='quenlo-e2e-')
        self.cwd = cwd or self._temp.name
        self.trace_path = os.path.join(self._temp.name, 'trace.jsonl')
        self.command_line = command_line
        self.show = show
        self.env = tools.env()
        self.env['QUENLO_ENGINE_TRACE'] = windows_path(self.trace_path)
        if dpi is not None:
            self.env['QUENLO_WINE_DPI'] = str(dpi)
        self.watch = watch
        self._watcher = None
        self.process = None
        self._started_at = None
        self.stdout = ''
        self.stderr = ''
        self.exit_code = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.dispose()

    def dispose(self):
        """Ends the process if it still runs and removes the run's files."""
        self.end()
        self._temp.cleanup()

    def start(self):
        """Starts Quenlo, directly or through the probe's launcher."""
        if self.watch:
            self._start_watcher()
        if not self.launched:
            command = [self.tools.wine_run, self.exe]
        else:
            command = [self.tools.wine_run, self.tools.probe, 'launch']
            if self.show is not None:
                command += ['--show', str(self.show)]
            if self.command_line is not None:
                # Hex keeps the text clear of shell and Wine quoting and of
                # the Unix locale.
                command += ['--command-line-hex',
                            self.command_line.encode('utf-8').hex()]
            command.append(windows_path(self.exe))
        # Files, not pipes: see run_captured.
        self._out = open(os.path.join(self._temp.name, 'stdout'), 'w+',
                         encoding='utf-8', errors='replace')
        self._err = open(os.path.join(self._temp.name, 'stderr'), 'w+',
                         encoding='utf-8', errors='replace')
        self._started_at = time.monotonic()
        self.process = subprocess.Popen(
            command, cwd=self.cwd,
            env=dict(self.env, WINEDEBUG=QUENLO_WINEDEBUG),
            stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._err)

    @property
    def launched(self):
        """Whether Quenlo is started by the probe's launcher."""
        return self.command_line is not None or self.show is not None

    def _start_watcher(self):
        """Starts the probe's `show` and waits until it watches."""
        self._watch_out = os.path.join(self._temp.name, 'watch')
        with open(self._watch_out, 'w') as out:
            self._watcher = subprocess.Popen(
                [self.tools.wine_run, self.tools.probe, 'show',
                 '--timeout-ms', str(SHOW_TIMEOUT_S * 1000),
                 '--trace', self.env['QUENLO_ENGINE_TRACE']],
                cwd=self._temp.name, env=self.env, stdin=subprocess.DEVNULL,
                stdout=out, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + PROBE_TIMEOUT_S
        while '"watching"' not in self._watch_output():
            if self._watcher.poll() is not None or time.monotonic() > deadline:
                raise ProbeError('probe show did not start: ' +
                                 self._watch_output())
            time.sleep(0.01)

    def _watch_output(self):
        with open(self._watch_out, encoding='utf-8', errors='replace') as out:
            return out.read()

    def probe(self, *args, timeout=PROBE_TIMEOUT_S):
        """Runs one probe command; answers its (last) JSON line."""
        code, stdout, stderr = run_captured(
            [self.tools.wine_run, self.tools.probe, *map(str, args)],
            cwd=self._temp.name, env=self.env, timeout=timeout)
        lines = [line for line in stdout.splitlines() if line.strip()]
        answer = json.loads(lines[-1]) if lines else {}
        if code != 0 or 'error' in answer:
            raise ProbeError('probe %s failed with %d: %s %s\n%s' %
                             (' '.join(map(str, args)), code, stdout, stderr,
                              self.report()))
        return answer

    def wait_shown(self):
        """Waits until the window is visible; answers the probe's report.

        The probe watched from before the start, so its report tells
        whether the window was seen hidden first, and holds the trace's size
        just after the window was first seen visible
        (`trace_bytes_when_visible`).

        The wait ends as soon as Quenlo (or its launcher) has ended: its
        window can't come any more. A window that never came fails with
        what is known of Quenlo (see report).
        """
        deadline = time.monotonic() + SHOW_TIMEOUT_S + PROBE_TIMEOUT_S
        code = self._watcher.poll()
        while code is None and time.monotonic() < deadline:
            if self.process.poll() is not None:
                # Let the watcher tell what it saw before the end.
                try:
                    code = self._watcher.wait(timeout=WATCHER_GRACE_S)
                except subprocess.TimeoutExpired:
                    pass
                break
            time.sleep(0.02)
            code = self._watcher.poll()
        if code is None:
            self._watcher.kill()
            self._watcher.wait()
        reports = json_lines(self._watch_output())
        answer = reports[-1] if reports else {}
        if code != 0 or 'window' not in answer:
            # A window that went away may be Quenlo on its way out.
            try:
                self.process.wait(timeout=WATCHER_GRACE_S)
            except subprocess.TimeoutExpired:
                pass
            raise StartError(
                "Quenlo's window was not shown. The watching probe %s: %s\n%s"
                % ('was stopped' if code is None else 'ended with %d' % code,
                   self._watch_output().strip(), self.report()))
        return answer

    def report(self):
        """What is known of Quenlo's process, for a failure: whether the
        launcher started it, how it ended or that it still runs (then what
        the Wine session holds), and the end of its output."""
        if self.process is None:
            return 'Quenlo: not started.'
        stdout, stderr = self._read_output()
        lines = []
        if self.launched:
            launched = launcher_says(stdout, 'launched')
            lines.append('Launcher: ' + (
                'started Quenlo as Windows process %d (0x%x).' %
                (launched, launched)
                if launched is not None else
                'never said that it started Quenlo.'))
        status = self.process.poll()
        if status is None:
            lines.append('Quenlo%s is still running, %.1f s after its start.'
                         % (' (through the launcher)' if self.launched else '',
                            time.monotonic() - self._started_at))
        else:
            lines.append(self._describe_end(stdout, status))
        lines.append('Its standard output ends with:\n' + tail(stdout))
        lines.append('Its standard error ends with:\n' + tail(stderr))
        # How far the host got: engine, plugins, first frame, teardown.
        try:
            with open(self.trace_path, encoding='utf-8',
                      errors='replace') as trace:
                lines.append("The engine's trace ends with:\n" +
                             tail(trace.read()))
        except FileNotFoundError:
            lines.append("The engine's trace: none (the engine was never "
                         'created).')
        watched = self._watch_output() if self._watcher is not None else ''
        if HEAP_COLLISION in stdout + stderr + watched:
            lines.append(HEAP_COLLISION_MEANING)
        if not os.environ.get('DISPLAY') and not self.tools.session_alive():
            lines.append('No Wine session is up: each Wine program runs on a '
                         'display of its own, and its end ends the server '
                         'with every program on it, Quenlo included.')
        if status is None:
            lines.append(self.tools.session_snapshot())
        return '\n'.join(lines)

    def _describe_end(self, stdout, status):
        """How Quenlo, or the launcher that started it, ended."""
        if status < 0:
            return 'Wine was ended by signal %d.' % -status
        code = launcher_says(stdout, 'exit_code')
        if code is not None:
            return 'Quenlo ended with exit code %s.' % describe_windows_status(
                code)
        if self.launched:
            return ('The launcher ended with %d before Quenlo did, or without '
                    'starting it.' % status)
        return ('Quenlo ended with exit status %d (from Wine, which keeps '
                'only the low 8 bits of the Windows exit code).' % status)

    def trace(self, byte_count=None):
        """The trace's events, or those within its first `byte_count` bytes
        (the probe's -1: no trace file yet)."""
        if byte_count is not None and byte_count < 0:
            return []
        try:
            with open(self.trace_path, 'rb') as trace_file:
                data = trace_file.read()
        except FileNotFoundError:
            return []
        if byte_count is not None:
            data = data[:byte_count]
        return [json.loads(line) for line in data.decode('utf-8').splitlines()
                if line.strip()]

    def events(self, name, byte_count=None):
        """The trace's events named `name`."""
        return [e for e in self.trace(byte_count) if e['event'] == name]

    def wait_exit(self, timeout=EXIT_TIMEOUT_S):
        """Waits for the process to end; answers its exit code.

        Through the launcher, the code is the one it read from the Windows
        process: Wine cuts a process's own exit status to 8 bits.
        """
        try:
            self.exit_code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError('Quenlo did not end within %d s.\n%s' %
                                 (timeout, self.report())) from None
        self.stdout, self.stderr = self._read_output()
        reported = launcher_says(self.stdout, 'exit_code')
        if reported is not None:
            self.exit_code = reported
        return self.exit_code

    def _read_output(self):
        self._out.seek(0)
        self._err.seek(0)
        return self._out.read(), self._err.read()

    def end(self):
        """Ends the process if it still runs (after a failed check)."""
        if self._watcher is not None and self._watcher.poll() is None:
            self._watcher.kill()
            self._watcher.wait()
        if self.process is not None and self.process.poll() is None:
            try:
                self.probe('terminate', timeout=EXIT_TIMEOUT_S)
            except (ProbeError, subprocess.TimeoutExpired):
                pass
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process is not None:
            self._out.close()
            self._err.close()
