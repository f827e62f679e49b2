#pragma once
// The summary editor's formatting controls as QML reads them
// (SummaryEditorRules' `inlineFormats` and `blockStyles`): read-only value
// types, so qmllint checks the names the toolbar and the shelf read.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::Screens {

// One inline format's button: `key` names the controller's property and
// the control ("summary.format." + key), `mark` is what the text view
// toggles, `help` the label with the command table's keys.
class SummaryInlineFormatFace {
    Q_GADGET
    QML_VALUE_TYPE(summaryInlineFormat)
    Q_PROPERTY(QString glyph MEMBER glyph CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString mark MEMBER mark CONSTANT)
    Q_PROPERTY(QString help MEMBER help CONSTANT)

  public:
    QString glyph;
    QString label;
    QString key;
    QString mark;
    QString help;

    bool operator==(const SummaryInlineFormatFace&) const = default;
};

// One cell of the shelf's block styles: `style` the style's raw value, the
// title drawn at `titleSize`, semibold or not, over its description.
class SummaryBlockStyleFace {
    Q_GADGET
    QML_VALUE_TYPE(summaryBlockStyle)
    Q_PROPERTY(QString style MEMBER style CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(qreal titleSize MEMBER titleSize CONSTANT)
    Q_PROPERTY(bool semibold MEMBER semibold CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)

  public:
    QString style;
    QString title;
    qreal titleSize = 0;
    bool semibold = false;
    QString description;

    bool operator==(const SummaryBlockStyleFace&) const = default;
};

}  // namespace OrvoUI::Screens
