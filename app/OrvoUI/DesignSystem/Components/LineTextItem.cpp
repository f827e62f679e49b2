/*
 * Styles one string, lays it out in wrapped rows and draws it. The setters go through assign,
 * which on a real change runs restyle; that builds a new layout, measures the text on one row and
 * ends in relayout, which wraps it and sets the height. A change of width enters at relayout
 * alone. The constructor runs restyle, so a layout exists before the first paint.
 */
#include "OrvoUI/DesignSystem/Components/LineTextItem.h"

#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrvoUI::DesignSystem {

LineTextItem::LineTextItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    restyle();
}

LineTextItem::~LineTextItem() = default;

template <typename T>
void LineTextItem::assign(T& field, const T& value) {
    // A binding that writes the value already held costs no layout and emits nothing.
    if (field == value) return;
    field = value;
    restyle();
    emit styleChanged();
}

void LineTextItem::setText(const QString& text) {
    assign(text_, text);
}
void LineTextItem::setShowFiller(bool show) {
    assign(showFiller_, show);
}
void LineTextItem::setFontSize(qreal size) {
    assign(fontSize_, size);
}
void LineTextItem::setLineSpacing(qreal spacing) {
    assign(lineSpacing_, spacing);
}
void LineTextItem::setBaseColor(const QColor& color) {
    assign(colors_.base, color);
}
void LineTextItem::setFadedColor(const QColor& color) {
    assign(colors_.faded, color);
}
void LineTextItem::setLanguage(const QString& code) {
    assign(language_, code);
}

QString LineTextItem::colorScheme() const {
    return colors_.scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// Any string but "dark" selects light, and colorScheme() then reads back "light".
void LineTextItem::setColorScheme(const QString& scheme) {
    assign(colors_.scheme,
           scheme == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light);
}

int LineTextItem::lineCount() const {
    return layout_ ? layout_->lineCount() : 0;
}

void LineTextItem::restyle() {
    styled_ = makeLineText(Model::segmentsOf(text_.toStdString()), showFiller_, colors_);
    if (!language_.isEmpty()) appendLangSuffix(styled_, language_, colors_);
    layout_ = std::make_unique<QTextLayout>(styled_.text, ParagraphFonts::text(fontSize_).font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setFormats(styled_.formats);
    // The one-line width is the implicit width.
    layout_->beginLayout();
    QTextLine line = layout_->createLine();
    qreal natural = 0;
    if (line.isValid()) {
        // Far wider than real text, so the natural width measured here is that of the text before
        // any wrapping.
        line.setLineWidth(std::numeric_limits<qreal>::max() / 4);
        natural = line.naturalTextWidth();
    }
    layout_->endLayout();
    // Rounded up, or an item given exactly this width could lack a fraction of a pixel and wrap
    // its last word.
    setImplicitWidth(std::ceil(natural));
    relayout();
}

void LineTextItem::relayout() {
    const qreal available = width() > 0 ? width() : implicitWidth();
    const QFontMetricsF& metrics = ParagraphFonts::text(fontSize_).metrics;
    qreal y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(std::max<qreal>(available, 1));
        line.setPosition(QPointF(0, y));
        y += line.height() + lineSpacing_;
    }
    layout_->endLayout();
    const int lines = layout_->lineCount();
    // The loop adds the spacing after the last line too, so it comes off once: three lines of 20
    // with spacing 4 leave y at 72 and the height at 68.
    const qreal height = lines == 0 ? metrics.height() : y - lineSpacing_;
    firstBaseline_ = lines == 0 ? metrics.ascent() : layout_->lineAt(0).ascent();
    setImplicitHeight(std::ceil(height));
    emit laidOut();
    update();
}

void LineTextItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // relayout sets the implicit height, which can change the item's height and lead back here;
    // comparing widths alone ends that round.
    if (newGeometry.width() != oldGeometry.width()) relayout();
}

void LineTextItem::paint(QPainter* painter) {
    painter->setPen(colors_.base);
    layout_->draw(painter, QPointF(0, 0));
}

}  // namespace OrvoUI::DesignSystem
