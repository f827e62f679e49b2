#pragma once
// The badges' looks as they read them (ComponentRules' `tagMetrics`,
// `privacyBadge` and `statusWord`): value types, so the names the tag, the
// privacy badge and the status label read are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

// A tag's padding on either side, across and up and down, and its corner.
struct TagMetricsFace {
    Q_GADGET
    QML_VALUE_TYPE(tagMetricsFace)
    Q_PROPERTY(double horizontal MEMBER horizontal CONSTANT)
    Q_PROPERTY(double vertical MEMBER vertical CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)

  public:
    double horizontal = 0;
    double vertical = 0;
    double radius = 0;

    bool operator==(const TagMetricsFace&) const = default;
};

// The privacy badge's text ("" for the icon alone), its icon's name, the
// padding before and after its row, and its fixed accessible name.
struct PrivacyBadgeFace {
    Q_GADGET
    QML_VALUE_TYPE(privacyBadgeFace)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(double leading MEMBER leading CONSTANT)
    Q_PROPERTY(double trailing MEMBER trailing CONSTANT)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName CONSTANT)

  public:
    QString text;
    QString icon;
    double leading = 0;
    double trailing = 0;
    QString accessibleName;

    bool operator==(const PrivacyBadgeFace&) const = default;
};

// A status word's shown text, icon name and colour (a token name); not
// `present`, and all empty, for a text that is no status word.
struct StatusWordFace {
    Q_GADGET
    QML_VALUE_TYPE(statusWordFace)
    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString color MEMBER color CONSTANT)

  public:
    bool present = false;
    QString text;
    QString icon;
    QString color;

    bool operator==(const StatusWordFace&) const = default;
};

}  // namespace OrvoUI::DesignSystem
