#pragma once
// The status views' looks as they read them (StatusRules' `statusPill`,
// `readinessBadge` and `overflowSplit`): value types, so the names the
// pill, the badge and the toolbar overflow read are checked by qmllint.
// Colours are token names.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

// `indicator` "spinner", "liveDot" or "pauseIcon"; `timeFace` for the
// time's monospaced face rather than the label style.
struct StatusPillFace {
    Q_GADGET
    QML_VALUE_TYPE(statusPillFace)
    Q_PROPERTY(QString indicator MEMBER indicator CONSTANT)
    Q_PROPERTY(double indicatorSize MEMBER indicatorSize CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool timeFace MEMBER timeFace CONSTANT)
    Q_PROPERTY(QString fg MEMBER fg CONSTANT)
    Q_PROPERTY(QString bg MEMBER bg CONSTANT)
    Q_PROPERTY(QString tooltip MEMBER tooltip CONSTANT)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName CONSTANT)
    Q_PROPERTY(QString accessibleValue MEMBER accessibleValue CONSTANT)

  public:
    QString indicator;
    double indicatorSize = 0;
    QString text;
    bool timeFace = false;
    QString fg;
    QString bg;
    QString tooltip;
    QString accessibleName;
    QString accessibleValue;

    bool operator==(const StatusPillFace&) const = default;
};

// A spinner or a dot of `dotColor`, and whether the text shows beside it.
struct ReadinessBadgeFace {
    Q_GADGET
    QML_VALUE_TYPE(readinessBadgeFace)
    Q_PROPERTY(bool spinner MEMBER spinner CONSTANT)
    Q_PROPERTY(double indicatorSize MEMBER indicatorSize CONSTANT)
    Q_PROPERTY(QString dotColor MEMBER dotColor CONSTANT)
    Q_PROPERTY(QString textColor MEMBER textColor CONSTANT)
    Q_PROPERTY(bool showsText MEMBER showsText CONSTANT)

  public:
    bool spinner = false;
    double indicatorSize = 0;
    QString dotColor;
    QString textColor;
    bool showsText = true;

    bool operator==(const ReadinessBadgeFace&) const = default;
};

// How many of the first items are buttons, and whether the rest are a
// "More" menu.
struct OverflowSplitFace {
    Q_GADGET
    QML_VALUE_TYPE(overflowSplitFace)
    Q_PROPERTY(int buttons MEMBER buttons CONSTANT)
    Q_PROPERTY(bool menu MEMBER menu CONSTANT)

  public:
    int buttons = 0;
    bool menu = false;

    bool operator==(const OverflowSplitFace&) const = default;
};

}  // namespace OrvoUI::DesignSystem
