#!/usr/bin/env python3
"""The desktop entries scripts/install writes name the installed program by
a path that a launcher reads back as exactly that program, whatever the
prefix holds, and that desktop-file-validate accepts."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import desktopinstall as di  # noqa: E402

ENTRY = """[Desktop Entry]
Type=Application
Name=Orvo
TryExec=orvo
Exec=orvo
Terminal=false
Categories=AudioVideo;Recorder;
Actions=start-recording;

[Desktop Action start-recording]
Name=Start Recording
Exec=orvo --start-recording
"""


def unescape_string(value):
    """A string value as a desktop entry reads it."""
    out, i = [], 0
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            out.append(escapes[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def exec_arguments(value):
    """An Exec value's arguments, read as desktop entries define them: the string
    escapes first, then the quoting (inside quotes a backslash escapes the
    next character), and %% is a literal %."""
    text = unescape_string(value)
    args, current, quoted, started, i = [], [], False, False, 0
    while i < len(text):
        c = text[i]
        if quoted:
            if c == "\\" and i + 1 < len(text):
                current.append(text[i + 1])
                i += 1
            elif c == '"':
                quoted = False
            else:
                current.append(c)
        elif c == '"':
            quoted, started = True, True
        elif c == " ":
            if started or current:
                args.append("".join(current))
            current, started = [], False
        else:
            current.append(c)
        i += 1
    if started or current:
        args.append("".join(current))
    return [a.replace("%%", "%") for a in args]


def values(entry, key):
    return [line.split("=", 1)[1] for line in entry.splitlines() if line.startswith(key + "=")]


class WithProgram(unittest.TestCase):
    PROGRAMS = [
        "/home/ana/.local/bin/orvo",
        "/home/ana/My Apps/bin/orvo",
        '/opt/a "quoted" $HOME `x` dir/bin/orvo',
        "/opt/back\\slash/bin/orvo",
        "/opt/100%/bin/orvo",
        "/opt/it's (new); & more/bin/orvo",
    ]

    def test_every_command_reads_back_as_the_program(self):
        for program in self.PROGRAMS:
            with self.subTest(program=program):
                entry = di.with_program(ENTRY, program)
                self.assertEqual([unescape_string(v) for v in values(entry, "TryExec")], [program])
                self.assertEqual([exec_arguments(v) for v in values(entry, "Exec")],
                                 [[program], [program, "--start-recording"]])

    @unittest.skipUnless(shutil.which("desktop-file-validate"), "desktop-file-validate is absent")
    def test_every_entry_validates(self):
        with tempfile.TemporaryDirectory() as folder:
            for program in self.PROGRAMS:
                with self.subTest(program=program):
                    path = os.path.join(folder, "app.orvo.Orvo.desktop")
                    with open(path, "w", encoding="utf-8") as out:
                        out.write(di.with_program(ENTRY, program))
                    result = subprocess.run(["desktop-file-validate", path], capture_output=True,
                                            text=True, check=False)
                    self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_other_commands_and_keys_stay(self):
        entry = "Exec=orvo-helper\nTryExec=/usr/bin/orvo\nName=orvo\nExec=env orvo\n"
        self.assertEqual(di.with_program(entry, "/p/bin/orvo"), entry)

    def test_a_path_no_entry_can_hold_is_refused(self):
        for program in ("/opt/new\nline/bin/orvo", "/opt/cr\r/bin/orvo"):
            with self.subTest(program=program):
                with self.assertRaises(di.InstallError):
                    di.with_program(ENTRY, program)


# Run on a private X server: whether a tray shows, before and after a
# window takes the system tray's selection as a tray host does.
TRAY_PROBE = """
import ctypes, ctypes.util, os, sys
sys.path.insert(0, sys.argv[1])
import desktopinstall as di
os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
before = di.tray_available()
x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \\
    [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x11.XOpenDisplay(None)
window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
x11.XSetSelectionOwner(display, x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0), window, 0)
x11.XSync(display, 0)
print(before, di.tray_available())
"""


class TrayAvailable(unittest.TestCase):
    @unittest.skipUnless(shutil.which("xvfb-run"), "xvfb-run is absent")
    def test_a_tray_host_on_the_display_is_found(self):
        scripts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
        result = subprocess.run(["xvfb-run", "-a", sys.executable, "-c", TRAY_PROBE, scripts],
                                capture_output=True, text=True, timeout=60, check=False)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, "False True"),
                         result.stderr)


if __name__ == "__main__":
    unittest.main()
