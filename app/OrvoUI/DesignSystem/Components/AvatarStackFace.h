#pragma once
// An avatar stack's look as it reads it (ComponentRules' `avatarStack`): a
// value type, so the names the stack reads are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

// How many avatars show, the "+N" after them ("" for none) and the name
// that says everyone.
struct AvatarStackFace {
    Q_GADGET
    QML_VALUE_TYPE(avatarStackFace)
    Q_PROPERTY(int shown MEMBER shown CONSTANT)
    Q_PROPERTY(QString overflow MEMBER overflow CONSTANT)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName CONSTANT)

  public:
    int shown = 0;
    QString overflow;
    QString accessibleName;

    bool operator==(const AvatarStackFace&) const = default;
};

}  // namespace OrvoUI::DesignSystem
