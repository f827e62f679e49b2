#pragma once
// The app's wrapping row: children left to right at their implicit sizes,
// `spacing` apart, a new line whenever the next child would pass the right
// edge (a child wider than the row stays first on its line and overflows).
// Lines are `lineSpacing` apart (`spacing` while it is unset), as tall as
// their tallest child, which all share their top. The implicit width is
// the one-line width; the implicit height is that of the lines at the
// current width, so a row given a width grows downwards. A row hidden with
// an ancestor keeps its lines, as Qt's own layouts do (a window's content
// under a card is hidden and still drawn).
//
//     FlowRow { width: parent.width; spacing: 6; Chip { } Chip { } }

#include <QtQml/qqmlregistration.h>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>

#include <optional>
#include <set>
#include <vector>

namespace OrvoUI::DesignSystem {

// The flow's geometry on plain sizes, the children's in order.
namespace FlowGeometry {

// The size of the flow for a proposed width (none: unspecified). The
// proposed width is reported unchanged, also when wider than every line;
// an unspecified or infinite one reports the widest line, so that no
// layout above receives an unbounded size.
QSizeF size(const std::vector<QSizeF>& children, std::optional<double> width, double spacing,
            std::optional<double> lineSpacing);

// Each child's top-leading corner within bounds from `left` to `right`.
std::vector<QPointF> placements(const std::vector<QSizeF>& children, double left, double right,
                                double spacing, std::optional<double> lineSpacing);

}  // namespace FlowGeometry

class FlowRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // Reads `spacing` while unset; `undefined` unsets it.
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing RESET resetLineSpacing NOTIFY
                   lineSpacingChanged)

  public:
    explicit FlowRow(QQuickItem* parent = nullptr);

    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return lineSpacing_.value_or(spacing_); }
    void setLineSpacing(qreal spacing);
    void resetLineSpacing();

  signals:
    void spacingChanged();
    void lineSpacingChanged();

  protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

  private:
    std::vector<QQuickItem*> shownChildren();

    qreal spacing_ = 0;
    // The children hidden by themselves when the row was last laid out
    // while shown.
    std::set<QQuickItem*> hiddenChildren_;
    std::optional<qreal> lineSpacing_;
};

}  // namespace OrvoUI::DesignSystem
