#pragma once
// The badges', avatars' and citations' rules as QML reads them (the
// ComponentRules singleton). An avatar stack's people come as
// avatarPersonFace values; an absent optional text is null or undefined.
// Citations come as QML writes them, {lineID, time, meetingID, label}
// objects, and a clicked one goes back as it came: the app's citation type
// is above the kit, which cannot name it.

#include "OrvoUI/DesignSystem/Components/AvatarPersonFace.h"
#include "OrvoUI/DesignSystem/Components/AvatarStackFace.h"
#include "OrvoUI/DesignSystem/Components/BadgeFaces.h"
#include "OrvoUI/DesignSystem/Components/BannerColorsFace.h"
#include "OrvoUI/DesignSystem/Components/CountdownFace.h"

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

namespace OrvoUI::DesignSystem {

class ComponentRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Milliseconds of hovering before a tooltip shows, as the desktop holds
    // a press: a tooltip at once would cover what the pointer is about to
    // click.
    Q_PROPERTY(int tooltipDelay READ tooltipDelay CONSTANT)

  public:
    using QObject::QObject;

    static int tooltipDelay();

    // The embedded face at `pixels` design points (fractional sizes too).
    Q_INVOKABLE static QFont font(bool mono, qreal pixels, int weight, bool italic = false);

    // The look of a shown status text, not present for a text that is no
    // status word.
    Q_INVOKABLE static OrvoUI::DesignSystem::StatusWordFace statusWord(const QString& text);
    Q_INVOKABLE static OrvoUI::DesignSystem::TagMetricsFace tagMetrics(qreal size);
    Q_INVOKABLE static OrvoUI::DesignSystem::PrivacyBadgeFace privacyBadge(bool aiOn,
                                                                           const QVariant& label);
    Q_INVOKABLE static QString recordingPillName(bool paused);
    Q_INVOKABLE static QString langTagName(const QString& text);

    Q_INVOKABLE static qreal initialsSize(qreal size);
    Q_INVOKABLE static qreal ringWidth(qreal size);
    // The look of `people`, avatarPersonFace values.
    Q_INVOKABLE static OrvoUI::DesignSystem::AvatarStackFace avatarStack(const QVariantList& people,
                                                                         int max);
    Q_INVOKABLE static QString chipCaption(const QString& time, const QVariant& label,
                                           const QVariant& prefix);
    Q_INVOKABLE static QString chipName(const QString& time, const QVariant& label,
                                        const QVariant& prefix);

    // `focusedChip`: the place in `cites` of the chip the keyboard is on, -1
    // for none.
    Q_INVOKABLE static QString citationMarkup(const QString& lead, const QString& text,
                                              const QVariantList& cites, const QString& trailing,
                                              const QString& colorScheme, int focusedChip);
    // The reading of an undo window at `now`, on the clock of `start`.
    Q_INVOKABLE static OrvoUI::DesignSystem::CountdownFace countdown(double start, double seconds,
                                                                     double now);
    // A banner tone's fill and icon colour under these settings (arguments,
    // so a binding follows them); an unknown tone draws as neutral.
    Q_INVOKABLE static OrvoUI::DesignSystem::BannerColorsFace bannerColors(
        const QString& tone, const QString& colorScheme, bool increasedContrast,
        bool reduceTransparency);
    // The first of `cites` the link names (as it was given), or null.
    Q_INVOKABLE static QVariant citationFor(const QString& link, const QVariantList& cites);

    // A key sequence (a QKeySequence or its text in the Linux key names) as
    // a hint shows it, "" for none; and "label  keys", the label alone for
    // a sequence that binds no key (ShortcutHint.h).
    Q_INVOKABLE static QString keyText(const QVariant& keys);
    Q_INVOKABLE static QString shortcutHint(const QString& label, const QVariant& keys);
    // A hint's label and its keys, "" for none (ShortcutHint.h).
    Q_INVOKABLE static QString hintLabel(const QString& hint);
    Q_INVOKABLE static QString hintKeys(const QString& hint);
};

}  // namespace OrvoUI::DesignSystem
