#pragma once
// Shortcut hints in tooltips and on buttons: a key sequence written in the
// Linux key names ("Ctrl+Shift+F", "Ctrl+Meta+S", "Ctrl+,"), after a label
// and two spaces. The sequences come from the command table that binds
// them; a hint is never made from a text of glyphs.

#include <QKeySequence>
#include <QString>
#include <QVariant>

namespace OrvoUI::DesignSystem {

// The sequence as the Linux key names write it; empty when it binds no key,
// or names a key no keyboard has (a glyph such as "⌘" read as a key).
QString keyText(const QKeySequence& keys);

// "label  keys", or the label alone when `keys` gives no key text.
QString shortcutHint(const QString& label, const QKeySequence& keys);

// The two halves of a hint as `shortcutHint` writes it, for a screen reader,
// which reads the label as the name and the keys apart: "Settings" and
// "Ctrl+,"; a text without keys is all label.
QString hintLabel(const QString& hint);
QString hintKeys(const QString& hint);

// A sequence as QML hands one over: a QKeySequence, or its text in the
// Linux key names ("Ctrl+Shift+F"); anything else is none.
QKeySequence keySequenceOf(const QVariant& value);

}  // namespace OrvoUI::DesignSystem
