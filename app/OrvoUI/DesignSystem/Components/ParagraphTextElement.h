#pragma once
// What assistive technologies are told of one line (or the partial text) of
// the paragraph text item, and where its element stands: a read-only value
// type, so qmllint checks the names ParagraphTextView.qml reads.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QRectF>
#include <QString>

#include <utility>

namespace OrvoUI::DesignSystem {

// `button` a line that plays from itself when pressed; the rectangle in
// the item's coordinates, of zero size for none. A default-made value says
// nothing and stands nowhere.
class ParagraphTextElement {
    Q_GADGET
    QML_VALUE_TYPE(paragraphTextElement)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(bool button MEMBER button CONSTANT)
    Q_PROPERTY(qreal x MEMBER x CONSTANT)
    Q_PROPERTY(qreal y MEMBER y CONSTANT)
    Q_PROPERTY(qreal width MEMBER width CONSTANT)
    Q_PROPERTY(qreal height MEMBER height CONSTANT)

  public:
    ParagraphTextElement() = default;
    ParagraphTextElement(QString label, QString description, bool button, const QRectF& rect)
        : label(std::move(label)),
          description(std::move(description)),
          button(button),
          x(rect.x()),
          y(rect.y()),
          width(rect.width()),
          height(rect.height()) {}

    QString label;
    QString description;
    bool button = false;
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
    qreal height = 0;

    bool operator==(const ParagraphTextElement&) const = default;
};

}  // namespace OrvoUI::DesignSystem
