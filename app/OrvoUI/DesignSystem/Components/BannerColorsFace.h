#pragma once
// A banner's colours as it reads them (ComponentRules' `bannerColors`): a
// value type, so the names the banner reads are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace OrvoUI::DesignSystem {

// The tone's fill and icon colour, resolved for the settings asked with.
struct BannerColorsFace {
    Q_GADGET
    QML_VALUE_TYPE(bannerColorsFace)
    Q_PROPERTY(QColor bg MEMBER bg CONSTANT)
    Q_PROPERTY(QColor fg MEMBER fg CONSTANT)

  public:
    QColor bg;
    QColor fg;

    bool operator==(const BannerColorsFace&) const = default;
};

}  // namespace OrvoUI::DesignSystem
