#pragma once
// The consent sheet's looks as QML reads them (AIConsent's `metal`,
// `tremble`, `cardPlacement`, `sheetTexts` and `shakeKeyframes`): value
// types, so the names the slide and the card read are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>

namespace OrvoUI::Sheets {

// A step of the slide's shake: the offset reached and the milliseconds it
// takes to get there.
struct AIConsentKeyframe {
    Q_GADGET
    QML_VALUE_TYPE(aiConsentKeyframe)
    Q_PROPERTY(double value MEMBER value CONSTANT)
    Q_PROPERTY(int duration MEMBER duration CONSTANT)

  public:
    double value = 0;
    int duration = 0;

    bool operator==(const AIConsentKeyframe&) const = default;
};

// The knob's gradient, the fill under it and the chevrons' colour.
struct AIConsentMetal {
    Q_GADGET
    QML_VALUE_TYPE(aiConsentMetal)
    Q_PROPERTY(QColor top MEMBER top CONSTANT)
    Q_PROPERTY(QColor mid MEMBER mid CONSTANT)
    Q_PROPERTY(QColor bottom MEMBER bottom CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor glyph MEMBER glyph CONSTANT)

  public:
    QColor top;
    QColor mid;
    QColor bottom;
    QColor fill;
    QColor glyph;

    bool operator==(const AIConsentMetal&) const = default;
};

// How far the knob and the whole control are shaken off their places.
struct AIConsentTremble {
    Q_GADGET
    QML_VALUE_TYPE(aiConsentTremble)
    Q_PROPERTY(QPointF knob MEMBER knob CONSTANT)
    Q_PROPERTY(QPointF control MEMBER control CONSTANT)

  public:
    QPointF knob;
    QPointF control;

    bool operator==(const AIConsentTremble&) const = default;
};

// The card's width and its distance from the window's top.
struct AIConsentPlacement {
    Q_GADGET
    QML_VALUE_TYPE(aiConsentPlacement)
    Q_PROPERTY(double width MEMBER width CONSTANT)
    Q_PROPERTY(double top MEMBER top CONSTANT)

  public:
    double width = 0;
    double top = 0;

    bool operator==(const AIConsentPlacement&) const = default;
};

// What the card says; a scope has a title and subtitle only.
struct AIConsentTexts {
    Q_GADGET
    QML_VALUE_TYPE(aiConsentTexts)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString canRead MEMBER canRead CONSTANT)
    Q_PROPERTY(QString footer MEMBER footer CONSTANT)

  public:
    QString title;
    QString subtitle;
    QString canRead;
    QString footer;

    bool operator==(const AIConsentTexts&) const = default;
};

}  // namespace OrvoUI::Sheets
