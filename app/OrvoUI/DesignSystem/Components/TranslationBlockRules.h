#pragma once
// What the translation block reads from C++ beside its state: the width
// limit of its placement, and the copy of its shown text to the clipboard.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

class TranslationBlockRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    // 0 when the width is not limited (beside).
    Q_INVOKABLE static qreal maxWidth(bool beside, qreal leadingInset);
    // The clipboard is cleared, then given the text as plain text only.
    Q_INVOKABLE static void copy(const QString& text);
};

}  // namespace OrvoUI::DesignSystem
