#pragma once
// One person of an avatar stack as it reads them (AvatarStack's `people`
// hold these): a value type, so the names the avatars read are checked by
// qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

// `slot` picks the avatar's colour; `name` is its tooltip and part of the
// stack's accessible name.
struct AvatarPersonFace {
    Q_GADGET
    QML_VALUE_TYPE(avatarPersonFace)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString initials MEMBER initials CONSTANT)
    Q_PROPERTY(int slot MEMBER slot CONSTANT)

  public:
    QString id;
    QString name;
    QString initials;
    int slot = 0;

    bool operator==(const AvatarPersonFace&) const = default;
};

}  // namespace OrvoUI::DesignSystem
