#pragma once
// The settings' own sample account as the inline sign-in form reads it
// (SettingsViewModel's `ownAccount`): a value type with the fields the form
// reads of the app's account area, so either can be handed to it.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::Surfaces {

// `state` an AppEnums.AccountState, `lastError` "" for none; Google goes
// through the app's account, so it is never offered.
struct SettingsAccountFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsAccountFace)
    Q_PROPERTY(int state MEMBER state CONSTANT)
    Q_PROPERTY(QString lastError MEMBER lastError CONSTANT)
    Q_PROPERTY(bool offersGoogle MEMBER offersGoogle CONSTANT)

  public:
    int state = 0;
    QString lastError;
    bool offersGoogle = false;

    bool operator==(const SettingsAccountFace&) const = default;
};

}  // namespace OrvoUI::Surfaces
