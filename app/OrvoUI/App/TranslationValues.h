#pragma once
// A translate menu's languages as QML reads them: a read-only value type
// made from the model's language, which C++ callers get back unchanged.

#include "OrvoUI/Model/TranslationLanguages.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::App {

// A language a translate menu offers: `code` its raw value, `selected`
// whether it is the current target.
class TranslationChoice {
    Q_GADGET
    QML_VALUE_TYPE(translationChoice)
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool selected READ selected CONSTANT)

  public:
    TranslationChoice() = default;
    TranslationChoice(Model::TranslationDestination destination, bool selected)
        : value_(destination), selected_(selected) {}

    Model::TranslationDestination value() const { return value_; }
    QString code() const;
    QString label() const;
    bool selected() const { return selected_; }

    bool operator==(const TranslationChoice&) const = default;

  private:
    Model::TranslationDestination value_ = Model::TranslationDestination::english;
    bool selected_ = false;
};

}  // namespace OrvoUI::App
