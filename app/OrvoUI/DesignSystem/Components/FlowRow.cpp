/*
 * Lays children out in wrapped lines when the item is polished. Property, child and width changes
 * only call polish(), so several of them before a frame cost one updatePolish pass. That pass
 * takes the implicit sizes of shownChildren, lets FlowGeometry work out the lines and writes
 * positions and sizes back. size and placements each walk the children with the same wrap rule and
 * must change together, or the implicit height stops matching the lines drawn.
 */
#include "OrvoUI/DesignSystem/Components/FlowRow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrvoUI::DesignSystem {

namespace FlowGeometry {

QSizeF size(const std::vector<QSizeF>& children, std::optional<double> width, double spacing,
            std::optional<double> lineSpacing) {
    const double available = width.value_or(std::numeric_limits<double>::infinity());
    const double gap = lineSpacing.value_or(spacing);
    double x = 0;
    double lineHeight = 0;
    double top = 0;
    double widest = 0;
    for (const QSizeF& child : children) {
        // `x > 0` keeps a child wider than the row from leaving an empty line above it. With width
        // 100, spacing 10 and children 60, 30 and 20 wide, the second ends at 70 + 30 = 100 and
        // stays; the third would end at 110 + 20 = 130 and wraps.
        if (x > 0 && x + child.width() > available) {
            top += lineHeight + gap;
            x = 0;
            lineHeight = 0;
        }
        x += child.width() + spacing;
        lineHeight = std::max(lineHeight, child.height());
        // x already includes the gap after this child, so it comes off again: 110 - 10 = 100 for
        // the first line of that example.
        widest = std::max(widest, x - spacing);
    }
    const bool bounded = width && std::isfinite(*width);
    return {bounded ? *width : widest, top + lineHeight};
}

std::vector<QPointF> placements(const std::vector<QSizeF>& children, double left, double right,
                                double spacing, std::optional<double> lineSpacing) {
    const double gap = lineSpacing.value_or(spacing);
    std::vector<QPointF> placed;
    placed.reserve(children.size());
    double x = left;
    double y = 0;
    double lineHeight = 0;
    for (const QSizeF& child : children) {
        if (x > left && x + child.width() > right) {
            y += lineHeight + gap;
            x = left;
            lineHeight = 0;
        }
        placed.emplace_back(x, y);
        lineHeight = std::max(lineHeight, child.height());
        x += child.width() + spacing;
    }
    return placed;
}

}  // namespace FlowGeometry

FlowRow::FlowRow(QQuickItem* parent) : QQuickItem(parent) {}

void FlowRow::setSpacing(qreal spacing) {
    if (spacing == spacing_) return;
    // Read before spacing_ changes: an unset line spacing follows it, and then lineSpacingChanged
    // has to go out as well.
    const qreal line = lineSpacing();
    spacing_ = spacing;
    polish();
    emit spacingChanged();
    if (lineSpacing() != line) emit lineSpacingChanged();
}

void FlowRow::setLineSpacing(qreal spacing) {
    // An unset value equals no number, so setting 6 while spacing is 6 still pins the lines at 6
    // when spacing later becomes 8.
    if (lineSpacing_ == spacing) return;
    lineSpacing_ = spacing;
    polish();
    emit lineSpacingChanged();
}

void FlowRow::resetLineSpacing() {
    if (!lineSpacing_) return;
    lineSpacing_.reset();
    polish();
    emit lineSpacingChanged();
}

void FlowRow::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange) {
        QQuickItem* child = data.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Without this a child moved to another parent would go on polishing this row, and its
        // stale pointer in hiddenChildren_ could match a later child at the same address.
        disconnect(data.item, nullptr, this, nullptr);
        hiddenChildren_.erase(data.item);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Lines depend on the width alone; the height often changes because updatePolish itself sets
    // the implicit height.
    if (newGeometry.width() != oldGeometry.width()) polish();
}

std::vector<QQuickItem*> FlowRow::shownChildren() {
    // While the row is hidden every child reads as hidden, whatever its own
    // `visible` says: the ones hidden by themselves when the row last showed
    // stay out, and the rest (children added since too) keep their places.
    const bool judged = isVisible();
    if (judged) hiddenChildren_.clear();
    std::vector<QQuickItem*> shown;
    for (QQuickItem* child : childItems()) {
        if (judged ? child->isVisible() : !hiddenChildren_.contains(child)) {
            shown.push_back(child);
        } else if (judged) {
            hiddenChildren_.insert(child);
        }
    }
    return shown;
}

void FlowRow::updatePolish() {
    const std::vector<QQuickItem*> children = shownChildren();
    std::vector<QSizeF> sizes;
    sizes.reserve(children.size());
    for (QQuickItem* child : children)
        sizes.emplace_back(child->implicitWidth(), child->implicitHeight());
    // One line when nothing bounds the width.
    setImplicitWidth(FlowGeometry::size(sizes, std::nullopt, spacing_, lineSpacing_).width());
    // Read after setImplicitWidth: a row without a width of its own takes the implicit one, so
    // this pass already wraps at the new width.
    const double shownWidth = width();
    const std::vector<QPointF> placed =
        FlowGeometry::placements(sizes, 0, shownWidth, spacing_, lineSpacing_);
    for (std::size_t index = 0; index < children.size(); ++index) {
        children[index]->setPosition(placed[index]);
        // setSize fixes the child's width and height, so it no longer follows its implicit size by
        // itself; the connections made in itemChange bring a change back here.
        children[index]->setSize(sizes[index]);
    }
    setImplicitHeight(FlowGeometry::size(sizes, shownWidth, spacing_, lineSpacing_).height());
}

}  // namespace OrvoUI::DesignSystem
