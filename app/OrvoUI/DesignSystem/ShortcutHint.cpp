#include "OrvoUI/DesignSystem/ShortcutHint.h"

#include <QKeyCombination>
#include <QStringList>

#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

// Qt names printable keys by their Latin-1 code and every other key from
// Qt::Key_Escape up; a code between the two is a character no key carries.
bool isKeyboardKey(QKeyCombination combination) {
    const int key = static_cast<int>(combination.key());
    if (key == 0 || combination.key() == Qt::Key_unknown) return false;
    return key <= 0xff || key >= Qt::Key_Escape;
}

}  // namespace

QString keyText(const QKeySequence& keys) {
    if (keys.isEmpty()) return {};
    for (int index = 0; index < keys.count(); ++index) {
        if (!isKeyboardKey(keys[index])) return {};
    }
    QStringList chords;
    for (int index = 0; index < keys.count(); ++index) {
        const QKeyCombination combination = keys[index];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        // In the order the desktop writes them, which is not Qt's.
        QString chord;
        for (const auto& [modifier, name] :
             {std::pair{Qt::ControlModifier, "Ctrl+"}, std::pair{Qt::AltModifier, "Alt+"},
              std::pair{Qt::ShiftModifier, "Shift+"}, std::pair{Qt::MetaModifier, "Meta+"}}) {
            if (modifiers.testFlag(modifier)) chord += QLatin1String(name);
        }
        chord += QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        chords.push_back(chord);
    }
    return chords.join(QStringLiteral(", "));
}

QString shortcutHint(const QString& label, const QKeySequence& keys) {
    const QString text = keyText(keys);
    if (text.isEmpty()) return label;
    return label + QStringLiteral("  ") + text;
}

namespace {

// Where the keys of a hint start, after the label's two spaces; -1 for a
// text with no keys after them.
qsizetype hintKeysStart(const QString& hint) {
    const qsizetype gap = hint.lastIndexOf(QStringLiteral("  "));
    if (gap < 0 || gap + 2 >= hint.size() || hint.at(gap + 2).isSpace()) return -1;
    return gap + 2;
}

}  // namespace

QString hintLabel(const QString& hint) {
    const qsizetype start = hintKeysStart(hint);
    return start < 0 ? hint : hint.left(start - 2);
}

QString hintKeys(const QString& hint) {
    const qsizetype start = hintKeysStart(hint);
    return start < 0 ? QString() : hint.mid(start);
}

QKeySequence keySequenceOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QKeySequence>()) return value.value<QKeySequence>();
    if (value.metaType() == QMetaType::fromType<QString>())
        return QKeySequence::fromString(value.toString(), QKeySequence::PortableText);
    return {};
}

}  // namespace OrvoUI::DesignSystem
