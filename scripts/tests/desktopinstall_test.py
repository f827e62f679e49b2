#!/usr/bin/env python3
"""The desktop entries scripts/install writes name the installed program by
a path that a launcher reads back as exactly that program, whatever the
prefix holds, and that desktop-file-validate accepts."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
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


class BuildJobs(unittest.TestCase):
    def test_the_cores_this_process_may_use_unless_orvo_jobs_says(self):
        cases = [({}, 3, 3), ({"ORVO_JOBS": "6"}, 3, 6), ({"ORVO_JOBS": "0"}, 3, 3),
                 ({"ORVO_JOBS": "many"}, 2, 2), ({}, 0, 1)]
        for environment, cores, jobs in cases:
            with self.subTest(environment=environment, cores=cores):
                self.assertEqual(di.build_jobs(environment, cores), jobs)
        self.assertEqual(di.build_jobs({}), len(os.sched_getaffinity(0)))


class RunningFrom(unittest.TestCase):
    """Install finds the processes whose program lies inside the app folder,
    also through a link to it and once the program was removed, and no
    process of a folder that only shares the start of its name."""

    def start(self, folder):
        os.makedirs(folder)
        program = os.path.join(folder, "orvo")
        shutil.copy(shutil.which("sleep"), program)
        # Popen returns once the program runs, so /proc names it.
        process = subprocess.Popen([program, "300"])
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        return process, program

    def test_the_programs_inside_the_folder_are_found(self):
        with tempfile.TemporaryDirectory() as root:
            root = os.path.realpath(root)
            app_folder = os.path.join(root, "lib", "orvo")
            installed, program = self.start(os.path.join(app_folder, "Orvo.app", "bin"))
            self.start(os.path.join(root, "lib", "orvo-other", "bin"))
            os.symlink(app_folder, os.path.join(root, "link"))
            for folder, found in ((app_folder, [(installed.pid, program)]),
                                  (os.path.join(root, "link"), [(installed.pid, program)]),
                                  (os.path.join(app_folder, "Orvo.app", "lib"), [])):
                with self.subTest(folder=folder):
                    self.assertEqual(di.running_from(folder), found)
            os.unlink(program)
            self.assertEqual(di.running_from(app_folder), [(installed.pid, program + " (deleted)")])
            installed.kill()
            installed.wait()
            self.assertEqual(di.running_from(app_folder), [])


class Purge(unittest.TestCase):
    """--purge lists what it found, asks, and removes only on a yes."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        root = self.folder.name
        # No keyring of the user's is ever asked: a bus that is not there.
        self.environment = {"HOME": root, "XDG_DATA_HOME": os.path.join(root, "data"),
                            "XDG_CONFIG_HOME": os.path.join(root, "config"),
                            "XDG_CACHE_HOME": os.path.join(root, "cache"),
                            "XDG_STATE_HOME": os.path.join(root, "state"),
                            "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
                            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-bus")}
        saved = {name: os.environ.get(name) for name in self.environment}
        os.environ.update(self.environment)
        self.addCleanup(lambda: [os.environ.pop(n, None) if v is None else
                                 os.environ.__setitem__(n, v) for n, v in saved.items()])
        self.library = os.path.join(root, "data", "Orvo")
        self.models = os.path.join(root, "cache", "tamrix-speech")
        for folder in (self.library, os.path.join(self.models, "models")):
            os.makedirs(folder)
        with open(os.path.join(self.library, "library.sqlite"), "w", encoding="utf-8") as out:
            out.write("library")

    def run_purge(self, answer, assume_yes=False):
        import io
        questions = []

        def ask(question):
            questions.append(question)
            if answer is None:
                raise EOFError
            return answer

        out = io.StringIO()
        try:
            removed = di.purge(ask, out, assume_yes)
        except EOFError:
            removed = "no answer"
        return removed, questions, out.getvalue()

    def test_only_a_yes_removes_what_was_listed(self):
        for answer, removed in (("y\n", True), ("YES\n", True), ("n\n", False), ("\n", False),
                                ("yess\n", False), (None, "no answer")):
            with self.subTest(answer=answer):
                os.makedirs(os.path.join(self.models, "models"), exist_ok=True)
                os.makedirs(self.library, exist_ok=True)
                outcome, questions, text = self.run_purge(answer)
                self.assertEqual(outcome, removed)
                self.assertEqual(len(questions), 1)
                listed = text.split("\n")
                self.assertIn(f"  {self.library}  (library and translation models)", listed)
                self.assertIn(f"  {self.models}  (downloaded speech models)", listed)
                # Only the folders that exist are named.
                self.assertNotIn(os.path.join(self.environment["XDG_CONFIG_HOME"], "Orvo"), text)
                gone = not os.path.exists(self.library) and not os.path.exists(self.models)
                self.assertEqual(gone, removed is True)

    def test_yes_asks_nothing_and_nothing_found_removes_nothing(self):
        outcome, questions, _ = self.run_purge(None, assume_yes=True)
        self.assertEqual((outcome, questions), (True, []))
        outcome, questions, text = self.run_purge(None)
        self.assertEqual((outcome, questions), (False, []))
        self.assertIn("None of your Orvo data was found", text)


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:path={socket}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
"""


class PurgeKeyring(unittest.TestCase):
    """--purge takes Orvo's items out of the keyring with the folders, and
    only Orvo's."""

    TOOLS = ("dbus-daemon", "gnome-keyring-daemon", "gdbus", "secret-tool")

    def setUp(self):
        missing = [tool for tool in self.TOOLS if not shutil.which(tool)]
        if missing:
            self.skipTest("not installed: " + ", ".join(missing))
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        root = self.folder.name
        for sub in ("home", "data", "runtime", "nowhere"):
            os.makedirs(os.path.join(root, sub), mode=0o700)
        socket = os.path.join(root, "bus")
        with open(os.path.join(root, "bus.conf"), "w", encoding="utf-8") as out:
            out.write(BUS_CONFIG.format(socket=socket))
        bus = subprocess.Popen(["dbus-daemon", "--nofork",
                                "--config-file=" + os.path.join(root, "bus.conf")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (bus.kill(), bus.wait()))
        nowhere = os.path.join(root, "nowhere")
        self.environment = {
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + socket,
            "HOME": os.path.join(root, "home"), "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
            "XDG_DATA_HOME": os.path.join(root, "data"), "XDG_CONFIG_HOME": nowhere,
            "XDG_CACHE_HOME": nowhere, "XDG_STATE_HOME": nowhere}
        saved = {name: os.environ.get(name) for name in self.environment}
        os.environ.update(self.environment)
        self.addCleanup(lambda: [os.environ.pop(n, None) if v is None else
                                 os.environ.__setitem__(n, v) for n, v in saved.items()])
        for _ in range(100):
            if os.path.exists(socket):
                break
            time.sleep(0.05)
        self.start_keyring()
        # The app's two items, and another program's that stays.
        self.store("Orvo sign-in", "xdg:schema", di.SECRET_SCHEMA,
                   "service", "orvoapp.macos.oidc", "account", "session")
        self.store("Orvo hub token", "xdg:schema", di.SECRET_SCHEMA,
                   "service", "Orvo", "account", "hub-token")
        self.store("Another program", "service", "Orvo", "account", "someone")

    def start_keyring(self):
        self.keyring = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.keyring.stdin.write(b"throwaway")
        self.keyring.stdin.close()
        self.addCleanup(lambda keyring=self.keyring: (keyring.kill(), keyring.wait()))
        for _ in range(100):
            if subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                               "--object-path", "/org/freedesktop/DBus", "--method",
                               "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.secrets"],
                              capture_output=True, text=True).stdout.strip() == "(true,)":
                return
            time.sleep(0.05)
        self.fail("the keyring did not come up")

    def store(self, label, *attributes):
        subprocess.run(["secret-tool", "store", "--label=" + label, *attributes],
                       input="secret", text=True, check=True)

    def labels(self):
        listed = []
        for account in ("session", "hub-token", "someone"):
            reply = subprocess.run(["secret-tool", "search", "--all", "account", account],
                                   capture_output=True, text=True)
            listed += [line.split(" = ", 1)[1] for line in reply.stdout.splitlines()
                       if line.startswith("label = ")]
        return sorted(listed)

    def purge(self, answer):
        import io
        out = io.StringIO()
        outcome = di.purge(lambda question: answer, out)
        return outcome, out.getvalue()

    def test_a_yes_removes_only_orvos_items(self):
        self.assertEqual(len(di.keyring_items()), 2)
        outcome, text = self.purge("n\n")
        self.assertFalse(outcome)
        self.assertIn("  your keyring  (sign-in, 2 items)", text.split("\n"))
        self.assertIn("Kept your sign-in in your keyring", text)
        self.assertEqual(self.labels(), ["Another program", "Orvo hub token", "Orvo sign-in"])

        outcome, text = self.purge("y\n")
        self.assertTrue(outcome)
        self.assertIn("Removed your sign-in from your keyring", text)
        self.assertEqual(self.labels(), ["Another program"])
        self.assertEqual(di.keyring_items(), [])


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
