#!/usr/bin/python3
"""Quenlo's window shows the executable's icon 101.

    window_icon_test.py BUNDLE_DIR WINE_RUN CLOSE_WINDOW_PROBE

Runs Quenlo under Wine on an X display of its own and reads the icon that
Wine's X11 driver publishes for the window (_NET_WM_ICON). With no icon set
on the window, that is the window class's icon, and its 16 x 16 entry is the
class's small icon, which Windows derives from the class icon by reloading
the same resource at the small size: its pixels must be those of the PNG in
Quenlo.exe's icon image 1. The probe then closes the window; Quenlo must
exit with 0.

Exits 77 (skipped) while the bundle has no data/ folder: Quenlo opens no
window without it.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import bundle_checks
import expected
import png_image

SKIPPED = 77
WAIT_SECONDS = 120  # a fresh Wine prefix alone takes about 10 s


def expected_argb(bundle):
    """The icon image's pixels as _NET_WM_ICON holds them: ARGB words."""
    pe = bundle_checks.load_pe(os.path.join(bundle, expected.EXECUTABLE))
    rows = png_image.decode_rgba(
        bundle_checks.resource_data(pe, expected.RT_ICON, 1))
    return [row[i + 3] << 24 | row[i] << 16 | row[i + 1] << 8 | row[i + 2]
            for row in rows for i in range(0, len(row), 4)]


def start_display():
    """An Xvfb server on a free display: (process, DISPLAY value)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen",
         "0", "1280x1024x24"], pass_fds=[write_end],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as display_number:
        number = display_number.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def find_icon(environment):
    """_NET_WM_ICON of the top-level X window named "Quenlo", or None."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=environment,
                          capture_output=True, text=True).stdout
    for window in re.findall(r"^\s+(0x[0-9a-f]+) \"Quenlo\":", tree, re.M):
        icon = subprocess.run(
            ["xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", " = $0+",
             "_NET_WM_ICON"], env=environment, capture_output=True,
            text=True).stdout
        if " = " in icon:
            return [int(v) for v in icon.split(" = ", 1)[1].split(",")]
    return None


def icon_entries(words):
    """{(width, height): pixels} of a _NET_WM_ICON value."""
    entries = {}
    while len(words) >= 2:
        width, height = words[:2]
        entries[(width, height)] = words[2:2 + width * height]
        words = words[2 + width * height:]
    return entries


def print_log(log):
    """Prints what Quenlo, the probe and Wine wrote."""
    log.seek(0)
    print("output of Quenlo and the probe:")
    print(log.read().decode("utf-8", "replace"), end="")


def main(argv):
    if len(argv) != 4:
        print("usage: window_icon_test.py BUNDLE_DIR WINE_RUN PROBE",
              file=sys.stderr)
        return 2
    bundle, wine_run, probe = argv[1:]
    if not os.path.isdir(os.path.join(bundle, "data")):
        print("skipped: {} has no data folder".format(bundle))
        return SKIPPED
    # NOTE: xwininfo and xprop come with Debian's x11-utils, Xvfb with xvfb.
    missing = [tool for tool in ("Xvfb", "xwininfo", "xprop")
               if shutil.which(tool) is None]
    if missing:
        print("FAIL: not installed: {}".format(" ".join(missing)))
        return 1
    wanted = expected_argb(bundle)

    server, display = start_display()
    environment = dict(os.environ, DISPLAY=display)
    # NOTE: Wine's helper processes (explorer, services) can outlive Quenlo
    # and would hold CTest's pipes open: they get a file of ours instead.
    log = tempfile.TemporaryFile()
    wine = dict(env=environment, stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT)
    quenlo = subprocess.Popen(
        [wine_run, os.path.join(bundle, expected.EXECUTABLE)], **wine)
    try:
        icon = None
        deadline = time.monotonic() + WAIT_SECONDS
        while icon is None and quenlo.poll() is None:
            if time.monotonic() > deadline:
                break
            time.sleep(0.5)
            icon = find_icon(environment)
        if icon is None:
            print("FAIL: no window \"Quenlo\" with an icon (Quenlo {})".format(
                "exited with {}".format(quenlo.returncode)
                if quenlo.returncode is not None else "still running"))
            print_log(log)
            return 1
        closed = subprocess.run([wine_run, probe], **wine).returncode
        try:
            code = quenlo.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            code = "none (still running)"
    finally:
        if quenlo.poll() is None:
            quenlo.kill()
            quenlo.wait()
        server.kill()
        server.wait()

    entries = icon_entries(icon)
    small = entries.get((16, 16))
    failures = []
    if small is None:
        failures.append("window icon sizes: expected a 16 x 16 entry, got "
                        "{}".format(sorted(entries)))
    elif len(small) != len(wanted):
        failures.append("window icon 16 x 16: expected {} pixels, got "
                        "{}".format(len(wanted), len(small)))
    elif small != wanted:
        differing = [i for i, (a, b) in enumerate(zip(small, wanted)) if a != b]
        failures.append(
            "window icon 16 x 16: {} pixels differ from icon image 1; first "
            "at ({}, {}): expected {:#010x}, got {:#010x}".format(
                len(differing), differing[0] % 16, differing[0] // 16,
                wanted[differing[0]], small[differing[0]]))
    if closed != 0:
        failures.append("close probe: expected exit code 0, got {}".format(
            closed))
    if code != 0:
        failures.append("Quenlo after WM_CLOSE: expected exit code 0, got "
                        "{}".format(code))
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        print_log(log)
    if not failures:
        print("PASS: the window shows icon 101 ({} sizes: {})".format(
            len(entries), sorted(entries)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
