#pragma once
// Where one row of the inline translation goes (SummaryInlineTranslationLayout's
// `rows`): a read-only value type, so qmllint checks the names the canvas
// reads.

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace OrvoUI::Screens {

// `row` its place among the rows (for fillRow), `index` the translated
// paragraph's, and `y` and `height` in the editor's coordinates.
class InlineTranslationRowPlace {
    Q_GADGET
    QML_VALUE_TYPE(inlineTranslationRow)
    Q_PROPERTY(int row MEMBER row CONSTANT)
    Q_PROPERTY(int index MEMBER index CONSTANT)
    Q_PROPERTY(qreal y MEMBER y CONSTANT)
    Q_PROPERTY(qreal height MEMBER height CONSTANT)

  public:
    int row = 0;
    int index = 0;
    qreal y = 0;
    qreal height = 0;

    bool operator==(const InlineTranslationRowPlace&) const = default;
};

}  // namespace OrvoUI::Screens
