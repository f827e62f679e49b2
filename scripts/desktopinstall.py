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
"""
import os
import re

APP_ID = "app.orvo.Orvo"
APP_FOLDER = os.path.join("lib", "orvo")
MANIFEST = os.path.join(APP_FOLDER, "install-manifest.txt")
KINDS = ("tree", "file", "link", "cache", "refresh", "dir", "autostart")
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


def autostart_file(app_id):
    return os.path.join(xdg("XDG_CONFIG_HOME", ".config"), "autostart", app_id + ".desktop")


def user_data():
    """The user's folders of Orvo, which uninstall keeps unless purging."""
    return [
        ("library and downloaded models", os.path.join(xdg("XDG_DATA_HOME", ".local/share"), "Orvo")),
        ("settings", os.path.join(xdg("XDG_CONFIG_HOME", ".config"), "Orvo")),
        ("cache", os.path.join(xdg("XDG_CACHE_HOME", ".cache"), "Orvo")),
        ("update state", os.path.join(xdg("XDG_STATE_HOME", ".local/state"), "Orvo")),
    ]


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
    folders = sorted((r for k, r in entries if k == "dir"), key=lambda r: r.count("/"), reverse=True)
    for relative in folders:
        path = inside(prefix, relative)
        if os.path.isdir(path) and not os.path.islink(path) and not os.listdir(path):
            os.rmdir(path)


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
