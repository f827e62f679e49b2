"""The install manifest of scripts/install and scripts/uninstall.

The manifest, <prefix>/lib/orvo/install-manifest.txt, holds one entry a line,
"<kind> <path relative to the prefix>":
  tree lib/orvo    the app's folder: Orvo.app, which the updater replaces as a
                   whole, its staging folders and this manifest
  file <path>      a file install wrote beside it (desktop entry, icons, data)
  link <path>      a symbolic link install made (bin/orvo)
  cache <path>     a launcher cache that did not exist before install
  refresh <path>   a folder whose launcher cache existed before install, and
                   is refreshed once the files are gone
  dir <path>       a folder install made, removed again when it is empty
  autostart <id>   $XDG_CONFIG_HOME/autostart/<id>.desktop, outside the prefix
  config-dir <path>  a folder below $XDG_CONFIG_HOME that install made (the
                   autostart folder), removed again when it is empty
"""
import os
import re
import shutil
import subprocess

APP_ID = "app.orvo.Orvo"
APP_FOLDER = os.path.join("lib", "orvo")
MANIFEST = os.path.join(APP_FOLDER, "install-manifest.txt")
KINDS = ("tree", "file", "link", "cache", "refresh", "dir", "autostart", "config-dir")
SAFE_ID = re.compile(r"[A-Za-z0-9_.-]+")


class InstallError(Exception):
    pass


def home():
    value = os.environ.get("HOME", "")
    if not os.path.isabs(value):
        raise InstallError("HOME is not an absolute path")
    return value


def xdg(name, fallback):
    value = os.environ.get(name, "")
    return value if os.path.isabs(value) else os.path.join(home(), fallback)


def config_home():
    return xdg("XDG_CONFIG_HOME", ".config")


def autostart_file(app_id):
    return os.path.join(config_home(), "autostart", app_id + ".desktop")


def user_data():
    """The user's folders of Orvo, which uninstall keeps unless purging."""
    cache = xdg("XDG_CACHE_HOME", ".cache")
    return [
        ("library and translation models", os.path.join(xdg("XDG_DATA_HOME", ".local/share"), "Orvo")),
        ("settings", os.path.join(config_home(), "Orvo")),
        ("cache", os.path.join(cache, "Orvo")),
        # Where the speech models are downloaded (the speech library's cache).
        ("downloaded speech models", os.path.join(cache, "tamrix-speech")),
        ("update state", os.path.join(xdg("XDG_STATE_HOME", ".local/state"), "Orvo")),
    ]


# Orvo's items in the user's keyring (the sign-in's tokens and the model
# hub's token) carry this schema name, which no other program uses.
SECRET_SCHEMA = "orvoapp.GenericPassword"
SECRETS_PATH = "/org/freedesktop/secrets"


def _secret_call(path, method, *arguments):
    """One call to the session's Secret Service through gdbus: its reply as
    text, or None when gdbus, the session bus or a keyring is missing, or
    the call fails."""
    gdbus = shutil.which("gdbus")
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    has_bus = os.environ.get("DBUS_SESSION_BUS_ADDRESS") or (
        runtime and os.path.exists(os.path.join(runtime, "bus")))
    if not gdbus or not has_bus:
        return None
    try:
        done = subprocess.run(
            [gdbus, "call", "--session", "--dest", "org.freedesktop.secrets",
             "--object-path", path, "--method", method, *arguments],
            capture_output=True, text=True, timeout=20)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return done.stdout.strip() if done.returncode == 0 else None


def keyring_items():
    """The object paths of Orvo's items in the user's keyring; none when no
    keyring answers (a locked keyring shows none of its items either)."""
    reply = _secret_call(SECRETS_PATH, "org.freedesktop.Secret.Service.SearchItems",
                         "{'xdg:schema': '%s'}" % SECRET_SCHEMA)
    if reply is None:
        return []
    return re.findall(r"'(/org/freedesktop/secrets/[A-Za-z0-9_/]+)'", reply)


def forget_keyring_items(items):
    """Deletes the items; returns how many went. One the keyring wants to
    ask the user about first (a prompt, which is not shown here) stays."""
    gone = 0
    for item in items:
        reply = _secret_call(item, "org.freedesktop.Secret.Item.Delete")
        if reply is not None and re.fullmatch(r"\(objectpath '/',\)", reply):
            gone += 1
    return gone


def prefix_path(text):
    prefix = os.path.abspath(os.path.expanduser(text))
    if prefix == "/":
        raise InstallError("the prefix cannot be the root folder")
    return prefix


def inside(prefix, relative):
    """The absolute path of `relative` below `prefix`, refused when it is not
    a plain relative path or when a folder on the way leads out of the
    prefix. The last component itself is never followed."""
    if (not relative or os.path.isabs(relative) or "\0" in relative or "\n" in relative
            or any(part in ("", ".", "..") for part in relative.split("/"))):
        raise InstallError(f"a manifest path outside the prefix: {relative!r}")
    path = os.path.join(prefix, relative)
    real_prefix = os.path.realpath(prefix)
    parent = os.path.realpath(os.path.dirname(path))
    if parent != real_prefix and not parent.startswith(real_prefix + os.sep):
        raise InstallError(f"a manifest path that leads out of the prefix: {relative!r}")
    return path


def read_manifest(prefix):
    path = os.path.join(prefix, MANIFEST)
    try:
        with open(path, encoding="utf-8") as file:
            lines = file.read().splitlines()
    except FileNotFoundError:
        return None
    entries = []
    for number, line in enumerate(lines, 1):
        if not line or line.startswith("#"):
            continue
        kind, _, relative = line.partition(" ")
        if kind not in KINDS:
            raise InstallError(f"{path}:{number}: an entry of no known kind")
        if kind == "autostart":
            if not SAFE_ID.fullmatch(relative) or relative.startswith("."):
                raise InstallError(f"{path}:{number}: not an application id")
        elif kind == "config-dir":
            inside(config_home(), relative)
        else:
            inside(prefix, relative)
        entries.append((kind, relative))
    return entries


def write_manifest(prefix, entries):
    path = os.path.join(prefix, MANIFEST)
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as file:
        file.write("# Written by scripts/install; scripts/uninstall removes what it lists.\n")
        for kind, relative in entries:
            file.write(f"{kind} {relative}\n")
        file.flush()
        os.fsync(file.fileno())
    os.replace(temporary, path)


def remove_tree(path):
    """Removes a folder and everything below it without following a link."""
    if os.path.islink(path) or not os.path.isdir(path):
        if os.path.lexists(path):
            os.unlink(path)
        return
    for folder, subfolders, files in os.walk(path, topdown=False):
        for name in files:
            os.unlink(os.path.join(folder, name))
        for name in subfolders:
            child = os.path.join(folder, name)
            if os.path.islink(child):
                os.unlink(child)
            else:
                os.rmdir(child)
    os.rmdir(path)


def uninstall(prefix, entries, run_tool):
    """Removes exactly what the entries name, files first, then the app's
    folder, then the caches install made (refreshing those it found), then
    the folders install made that are empty now."""
    for kind, relative in entries:
        if kind in ("file", "link"):
            path = inside(prefix, relative)
            if os.path.lexists(path):
                if os.path.isdir(path) and not os.path.islink(path):
                    raise InstallError(f"{path} is a folder, not the file install wrote")
                os.unlink(path)
        elif kind == "autostart":
            path = autostart_file(relative)
            if os.path.lexists(path):
                os.unlink(path)
    for kind, relative in entries:
        if kind == "tree":
            remove_tree(inside(prefix, relative))
    for kind, relative in entries:
        if kind == "cache":
            path = inside(prefix, relative)
            if os.path.lexists(path) and not os.path.isdir(path):
                os.unlink(path)
        elif kind == "refresh":
            folder = inside(prefix, relative)
            if os.path.isdir(folder) and not os.path.islink(folder):
                run_tool(folder)
    for kind, root in (("dir", prefix), ("config-dir", config_home())):
        folders = sorted((r for k, r in entries if k == kind), key=lambda r: r.count("/"),
                         reverse=True)
        for relative in folders:
            path = inside(root, relative)
            if os.path.isdir(path) and not os.path.islink(path) and not os.listdir(path):
                os.rmdir(path)


def running_from(folder):
    """The user's own processes whose program lies inside `folder`, as sorted
    (pid, program) pairs. A program that was removed still counts: the
    kernel keeps its old path, with " (deleted)" after it."""
    real = os.path.realpath(folder) + os.sep
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if os.stat(os.path.join("/proc", name)).st_uid != os.getuid():
                continue
            program = os.readlink(os.path.join("/proc", name, "exe"))
        except OSError:
            # Gone meanwhile, a zombie, or a kernel thread.
            continue
        if program.startswith(real):
            found.append((int(name), program))
    return sorted(found)


def refuse_while_running(app_folder, doing):
    """Stops an install or uninstall while a program of this install runs:
    the app loads its modules from beside its program when they are first
    needed, so one whose folder is swapped or taken away fails then."""
    running = running_from(app_folder)
    if running:
        pid, program = running[0]
        real = os.path.realpath(app_folder)
        folder = os.path.join(app_folder, os.path.relpath(program, real).split(os.sep)[0])
        raise InstallError(f"Orvo is running from {folder} (process {pid}); quit it (Orvo › "
                           f"Quit Orvo), then {doing} again; the Orvo installed before is kept "
                           "as it was")


def build_jobs(environment=None, cores=None):
    """How many compilers a build runs: ORVO_JOBS when it is a number, else
    the cores this process may run on, which a container or taskset can make
    fewer than the machine has."""
    environment = os.environ if environment is None else environment
    text = environment.get("ORVO_JOBS", "")
    if text.isdigit() and int(text) > 0:
        return int(text)
    if cores is None:
        cores = len(os.sched_getaffinity(0))
    return max(1, cores)


def purge(ask, out, assume_yes=False):
    """Removes the user's Orvo folders that exist, listing them first and
    removing them only when `ask` (given the question) answers yes, or
    without asking when `assume_yes`. Returns whether they went; False when
    there were none or the answer was no. `ask` raises EOFError when no
    answer can come."""
    found = [(what, folder) for what, folder in user_data() if os.path.lexists(folder)]
    items = keyring_items()
    if not found and not items:
        print("None of your Orvo data was found", file=out)
        return False
    print("Your Orvo data:", file=out)
    for what, folder in found:
        print(f"  {folder}  ({what})", file=out)
    if items:
        print(f"  your keyring  (sign-in, {len(items)} item{'s' if len(items) != 1 else ''})",
              file=out)
    if not assume_yes:
        answer = ask("Remove all of it? [y/N] ").strip().lower()
        if answer not in ("y", "yes"):
            for what, folder in found:
                print(f"Kept your {what}: {folder}", file=out)
            if items:
                print("Kept your sign-in in your keyring", file=out)
            return False
    for what, folder in found:
        remove_tree(folder)
        print(f"Removed your {what}: {folder}", file=out)
    if items:
        gone = forget_keyring_items(items)
        if gone == len(items):
            print("Removed your sign-in from your keyring", file=out)
        else:
            print(f"Kept {len(items) - gone} of Orvo's items in your keyring: it did not let "
                  "them go. Remove them in your keyring's app (they are named Orvo)",
                  file=out)
    return True


# Characters that make a desktop entry's command argument need quotes, and
# those that must be escaped inside the quotes.
EXEC_RESERVED = set(' \t\n"\'\\><~|&;$*?#()`')
EXEC_ESCAPED = set('"`$\\')


def exec_argument(text):
    """`text` as one argument of a desktop entry's Exec value: quoted when it
    holds a reserved character, field codes' % doubled, and then the string
    value's own escape of the backslash."""
    if any(c in text for c in "\n\r\0"):
        raise InstallError(f"a path a desktop entry cannot name: {text!r}")
    if any(c in EXEC_RESERVED for c in text):
        text = '"' + "".join("\\" + c if c in EXEC_ESCAPED else c for c in text) + '"'
    return text.replace("%", "%%").replace("\\", "\\\\")


def string_value(text):
    """`text` as a desktop entry's string value (TryExec)."""
    if any(c in text for c in "\n\r\0"):
        raise InstallError(f"a path a desktop entry cannot name: {text!r}")
    return text.replace("\\", "\\\\")


def with_program(entry, program):
    """The desktop entry `entry` (text) with its commands, which name the
    program "orvo", naming the absolute path `program` instead: a launcher
    runs them without the PATH of the user's login shell."""
    lines = []
    for line in entry.splitlines(keepends=True):
        key, equals, value = line.partition("=")
        body = value.rstrip("\n")
        if equals and key == "TryExec" and body == "orvo":
            line = "TryExec=" + string_value(program) + "\n"
        elif equals and key == "Exec" and (body == "orvo" or body.startswith("orvo ")):
            line = "Exec=" + exec_argument(program) + body[len("orvo"):] + "\n"
        lines.append(line)
    return "".join(lines)


def tray_available():
    """Whether this session shows tray icons: a StatusNotifier host on the
    session bus or a system tray on the X display."""
    import ctypes
    import ctypes.util
    import shutil
    import subprocess
    name = "org.kde.StatusNotifierWatcher"
    if os.environ.get("DBUS_SESSION_BUS_ADDRESS") and shutil.which("dbus-send"):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
            capture_output=True, text=True, timeout=5, check=False)
        if reply.returncode == 0 and "boolean true" in reply.stdout:
            return True
    library = ctypes.util.find_library("X11")
    if not os.environ.get("DISPLAY") or library is None:
        return False
    x11 = ctypes.CDLL(library)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    try:
        selection = f"_NET_SYSTEM_TRAY_S{x11.XDefaultScreen(display)}".encode()
        return x11.XGetSelectionOwner(display, x11.XInternAtom(display, selection, 0)) != 0
    finally:
        x11.XCloseDisplay(display)


# The launcher caches of the exported folders: the tool that refreshes each
# and the file it writes.
CACHES = {
    os.path.join("share", "applications"): ("mimeinfo.cache", ["update-desktop-database", "-q"]),
    os.path.join("share", "icons", "hicolor"): ("icon-theme.cache",
                                                ["gtk-update-icon-cache", "-q", "-t", "-f"]),
}


def refresh_cache(prefix, folder):
    """Runs the folder's cache tool when it exists; silently nothing when not."""
    import shutil
    import subprocess
    relative = os.path.relpath(folder, prefix)
    if relative not in CACHES:
        return
    _, command = CACHES[relative]
    if shutil.which(command[0]) is None:
        return
    subprocess.run(command + [folder], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False)
