#!/usr/bin/env python3
"""Writes the accessibility identifiers of AccessibilityID.table as C++ and QML.

    generate_accessibility_id.py <table> <output folder>

The folder receives AccessibilityID.h/.cpp (namespace
OrvoUI::DesignSystem::AccessibilityID: string_view constants, builders and the
table itself) and QmlAccessibilityID.h/.cpp (the QML singleton
AccessibilityID: read-only string properties and invokable builders that
forward to the C++ ones). A table that cannot be generated as written (a name
QML or C++ reserves, two entries of one name or one identifier, a malformed
identifier) stops the build with the line at fault: names and identifiers are
fixed, so they are never renamed to make them fit.
"""

import re
import sys
from pathlib import Path

# Keywords and reserved words of JavaScript and QML, which a property or
# method of a singleton cannot be named (or would shadow).
JS_RESERVED = set("""
    break case catch class const continue debugger default delete do else enum
    export extends false finally for function if implements import in
    instanceof interface let new null package private protected public return
    static super switch this throw true try typeof var void while with yield
    await arguments eval undefined NaN Infinity
    property signal readonly alias required component pragma on as
""".split())

CPP_RESERVED = set("""
    alignas alignof and and_eq asm auto bitand bitor bool break case catch char
    char8_t char16_t char32_t class compl concept const consteval constexpr
    constinit const_cast continue co_await co_return co_yield decltype default
    delete do double dynamic_cast else enum explicit export extern false float
    for friend goto if inline int long mutable namespace new noexcept not not_eq
    nullptr operator or or_eq private protected public register
    reinterpret_cast requires return short signed sizeof static static_assert
    static_cast struct switch template this thread_local throw true try typedef
    typeid typename union unsigned using virtual void volatile wchar_t while xor
    xor_eq signals slots emit
""".split())

# Members the QML singleton inherits from QObject, and the names the
# generated files use themselves.
TAKEN = set("""
    objectName objectNameChanged destroyed deleteLater parent children
    metaObject staticMetaObject property setProperty connect disconnect event
    eventFilter tr toString
    Shape Entry table
""".split())

SHAPES = {
    "-": "constant",
    "string": "string",
    "integer": "integer",
    "string,integer": "stringInteger",
}

NAME = re.compile(r"[a-z][A-Za-z0-9]*\Z")
IDENTIFIER = re.compile(r"[A-Za-z0-9.*]+\Z")


class TableError(Exception):
    pass


def read_table(path):
    entries = []
    names = {}
    constants = {}
    patterns = {}
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        where = f"{path.name}:{number}"
        fields = line.split()
        if len(fields) not in (3, 4) or (len(fields) == 4 and fields[3] != "ours"):
            raise TableError(f"{where}: expected name, identifier, keys and an optional \"ours\"")
        name, pattern, keys = fields[:3]
        if not NAME.match(name):
            raise TableError(f"{where}: {name} is no lower-camel-case name")
        for reserved, what in ((JS_RESERVED, "JavaScript or QML"), (CPP_RESERVED, "C++"),
                               (TAKEN, "the QML singleton")):
            if name in reserved:
                raise TableError(f"{where}: {name} is a name {what} already uses")
        if name in names:
            raise TableError(f"{where}: {name} is already the name of line {names[name]}")
        names[name] = number
        if keys not in SHAPES:
            raise TableError(f"{where}: keys {keys} are none of " + ", ".join(SHAPES))
        shape = SHAPES[keys]
        if not IDENTIFIER.match(pattern):
            raise TableError(f"{where}: {pattern} holds more than letters, digits and dots")
        wanted = 0 if shape == "constant" else len(keys.split(","))
        if pattern.count("*") != wanted:
            raise TableError(f"{where}: {pattern} needs exactly {wanted} \"*\" for its keys")
        seen = constants if shape == "constant" else patterns
        if pattern in seen:
            raise TableError(f"{where}: {pattern} is already the identifier of line {seen[pattern]}")
        seen[pattern] = number
        entries.append({"name": name, "pattern": pattern, "shape": shape,
                        "ours": len(fields) == 4})
    return entries


def constants(entries):
    return [entry for entry in entries if entry["shape"] == "constant"]


def builders(entries):
    return [entry for entry in entries if entry["shape"] != "constant"]


def cpp_string(text):
    return '"' + text + '"'


PARAMETERS = {
    "string": ("std::string_view key", ["key"]),
    "integer": ("int key", ["std::to_string(key)"]),
    "stringInteger": ("std::string_view key, int number", ["key", "std::to_string(number)"]),
}
QML_PARAMETERS = {
    "string": ("const QString& key", ["key.toStdString()"]),
    "integer": ("int key", ["key"]),
    "stringInteger": ("const QString& key, int number", ["key.toStdString()", "number"]),
}
FIELD = {"string": "byString", "integer": "byInteger", "stringInteger": "byStringAndInteger"}

BANNER = "// Generated from AccessibilityID.table by tools/generate_accessibility_id.py:\n" \
         "// edit the table, not this file.\n"


def header(entries):
    out = ["#pragma once", BANNER.rstrip("\n"),
           "// The fixed identifiers by which UI tests and assistive tools find every",
           "// control: constants for single controls, and builders for repeated items",
           "// that put the item's key into a fixed identifier unchanged (no trimming,",
           "// escaping or change of case; integers in decimal). Pure and allocation-free",
           "// for constants; safe on any thread.",
           "",
           "#include <span>",
           "#include <string>",
           "#include <string_view>",
           "",
           "namespace OrvoUI::DesignSystem::AccessibilityID {",
           ""]
    for entry in constants(entries):
        out.append(f"inline constexpr std::string_view {entry['name']} = "
                   f"{cpp_string(entry['pattern'])};")
    out.append("")
    for entry in builders(entries):
        out.append(f"std::string {entry['name']}({PARAMETERS[entry['shape']][0]});")
    out += ["",
            "// How an entry is called.",
            "enum class Shape { constant, string, integer, stringInteger };",
            "",
            "struct Entry {",
            "    std::string_view name;",
            "    // A constant's identifier; a builder's, with \"*\" where each key goes.",
            "    std::string_view pattern;",
            "    Shape shape;",
            "    // A handle of our own that the design does not name.",
            "    bool ours;",
            "    // The builder, by shape; null for a constant.",
            "    std::string (*byString)(std::string_view) = nullptr;",
            "    std::string (*byInteger)(int) = nullptr;",
            "    std::string (*byStringAndInteger)(std::string_view, int) = nullptr;",
            "};",
            "",
            "// Every entry, in the table's order.",
            "std::span<const Entry> table();",
            "",
            "}  // namespace OrvoUI::DesignSystem::AccessibilityID",
            ""]
    return "\n".join(out)


def build_body(pattern, values):
    parts = pattern.split("*")
    pieces = [f"std::string_view({cpp_string(parts[0])})"] if parts[0] else []
    for value, tail in zip(values, parts[1:]):
        pieces.append(value)
        if tail:
            pieces.append(f"std::string_view({cpp_string(tail)})")
    return pieces


def source(entries):
    out = [BANNER + '#include "OrvoUI/DesignSystem/AccessibilityID.h"',
           "",
           "#include <array>",
           "#include <initializer_list>",
           "",
           "namespace OrvoUI::DesignSystem::AccessibilityID {",
           "",
           "namespace {",
           "",
           "std::string joined(std::initializer_list<std::string_view> pieces) {",
           "    std::size_t size = 0;",
           "    for (std::string_view piece : pieces) size += piece.size();",
           "    std::string id;",
           "    id.reserve(size);",
           "    for (std::string_view piece : pieces) id += piece;",
           "    return id;",
           "}",
           "",
           "}  // namespace",
           ""]
    for entry in builders(entries):
        shape = entry["shape"]
        parameters, values = PARAMETERS[shape]
        out.append(f"std::string {entry['name']}({parameters}) {{")
        out.append(f"    return joined({{{', '.join(build_body(entry['pattern'], values))}}});")
        out.append("}")
        out.append("")
    out.append(f"std::span<const Entry> table() {{")
    out.append(f"    static constexpr std::array<Entry, {len(entries)}> entries = {{{{")
    for entry in entries:
        shape = entry["shape"]
        fields = [cpp_string(entry["name"]), cpp_string(entry["pattern"]), f"Shape::{shape}",
                  "true" if entry["ours"] else "false"]
        order = ["byString", "byInteger", "byStringAndInteger"]
        fields += [entry["name"] if FIELD.get(shape) == field else "nullptr" for field in order]
        out.append(f"        Entry{{{', '.join(fields)}}},")
    out += ["    }};",
            "    return entries;",
            "}",
            "",
            "}  // namespace OrvoUI::DesignSystem::AccessibilityID",
            ""]
    return "\n".join(out)


def qml_header(entries):
    out = ["#pragma once", BANNER.rstrip("\n"),
           "// The accessibility identifiers as QML reads them, for objectName:",
           "// AccessibilityID.homeStartRecording, AccessibilityID.meetingRow(id). Every",
           "// value is the C++ table's (AccessibilityID.h).",
           "",
           "#include <QtQml/qqmlregistration.h>",
           "#include <QObject>",
           "#include <QString>",
           "",
           "namespace OrvoUI::DesignSystem {",
           "",
           "class QmlAccessibilityID : public QObject {",
           "    Q_OBJECT",
           "    QML_NAMED_ELEMENT(AccessibilityID)",
           "    QML_SINGLETON"]
    for entry in constants(entries):
        out.append(f"    Q_PROPERTY(QString {entry['name']} READ {entry['name']} CONSTANT)")
    out += ["", "  public:", "    using QObject::QObject;", ""]
    for entry in constants(entries):
        out.append(f"    QString {entry['name']}() const {{ return QStringLiteral("
                   f"{cpp_string(entry['pattern'])}); }}")
    out.append("")
    for entry in builders(entries):
        out.append(f"    Q_INVOKABLE QString {entry['name']}"
                   f"({QML_PARAMETERS[entry['shape']][0]}) const;")
    out += ["};", "", "}  // namespace OrvoUI::DesignSystem", ""]
    return "\n".join(out)


def qml_source(entries):
    out = [BANNER + '#include "QmlAccessibilityID.h"',
           "",
           '#include "OrvoUI/DesignSystem/AccessibilityID.h"',
           "",
           "namespace OrvoUI::DesignSystem {",
           ""]
    for entry in builders(entries):
        parameters, values = QML_PARAMETERS[entry["shape"]]
        out += [f"QString QmlAccessibilityID::{entry['name']}({parameters}) const {{",
                f"    return QString::fromStdString(AccessibilityID::{entry['name']}"
                f"({', '.join(values)}));",
                "}",
                ""]
    out += ["}  // namespace OrvoUI::DesignSystem", ""]
    return "\n".join(out)


def write_if_changed(path, text):
    # Unchanged outputs keep their time stamps, so nothing recompiles.
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.write_text(text, encoding="utf-8")


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    table, folder = Path(argv[1]), Path(argv[2])
    try:
        entries = read_table(table)
    except TableError as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    folder.mkdir(parents=True, exist_ok=True)
    write_if_changed(folder / "AccessibilityID.h", header(entries))
    write_if_changed(folder / "AccessibilityID.cpp", source(entries))
    write_if_changed(folder / "QmlAccessibilityID.h", qml_header(entries))
    write_if_changed(folder / "QmlAccessibilityID.cpp", qml_source(entries))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
