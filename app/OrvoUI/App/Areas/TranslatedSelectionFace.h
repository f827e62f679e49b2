#pragma once
// A translated selection as QML reads it (the values of TranslationArea's
// `translatedSelections`, keyed by paragraph): a value type, so its names
// are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::App {

// The selected text and its translation, "" while it runs.
struct TranslatedSelectionFace {
    Q_GADGET
    QML_VALUE_TYPE(translatedSelectionFace)
    Q_PROPERTY(QString original MEMBER original CONSTANT)
    Q_PROPERTY(QString translated MEMBER translated CONSTANT)

  public:
    QString original;
    QString translated;

    bool operator==(const TranslatedSelectionFace&) const = default;
};

}  // namespace OrvoUI::App
