/*
 * Paints shapes in their speakers' colours. Setting the speakers reduces them to a list of
 * distinct ids plus one index per shape, and announces the list when it changes. The view answers
 * with colours in the same order, which are converted once and then looked up by index while
 * painting.
 */
#include "OrvoUI/DesignSystem/Components/SpeakerShapes.h"

#include "OrvoUI/DesignSystem/ContinuousRect.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <unordered_map>

namespace OrvoUI::DesignSystem {

SpeakerShapes::SpeakerShapes(QQuickItem* parent) : AtlasPaintedItem(parent) {
    setAntialiasing(true);
}

void SpeakerShapes::setSpeakerColors(const QVariantList& colors) {
    if (colors == speakerColors_) return;
    speakerColors_ = colors;
    colors_.clear();
    colors_.reserve(static_cast<std::size_t>(colors.size()));
    for (const QVariant& color : colors) {
        // A colour given as a name converts too; anything else draws nothing.
        const QColor converted = color.value<QColor>();
        // An invalid colour still takes its place, so later colours stay lined up with their
        // speakers.
        colors_.push_back(converted.isValid() ? converted : QColor(Qt::transparent));
    }
    update();
    emit speakerColorsChanged();
}

void SpeakerShapes::setSpeakers(const std::vector<std::string_view>& speakers) {
    // The keys only view the caller's strings, so the map must not outlive this call. The ids that
    // are kept are copied into QStrings.
    std::unordered_map<std::string_view, std::size_t> index;
    QStringList ids;
    shapeSpeakers_.clear();
    shapeSpeakers_.reserve(speakers.size());
    for (const std::string_view speaker : speakers) {
        // A new speaker gets the next free index, a known one keeps its own: speakers a, b, a give
        // 0, 1, 0.
        const auto [it, added] = index.try_emplace(speaker, index.size());
        if (added)
            ids.push_back(
                QString::fromUtf8(speaker.data(), static_cast<qsizetype>(speaker.size())));
        shapeSpeakers_.push_back(it->second);
    }
    if (ids != speakerIDs_) {
        speakerIDs_ = ids;
        emit speakerIDsChanged();
    }
}

QColor SpeakerShapes::colorOf(std::size_t speaker) const {
    // There can be fewer colours than speakers, as when new ids are announced before the view has
    // set colours for them.
    return speaker < colors_.size() ? colors_[speaker] : QColor(Qt::transparent);
}

void SpeakerShapes::paintShapes(QPainter& painter, const std::vector<PaintedShape>& shapes) const {
    // One fill per shape: the raster engine fills one path of thousands of
    // parts far more slowly than the parts one by one.
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const PaintedShape& shape = shapes[i];
        // Written as a negated comparison so that a NaN opacity is skipped too.
        if (shape.rect.isEmpty() || !(shape.opacity > 0)) continue;
        // Shape i must be the i-th record given to setShapeSpeakers(), because speakerOf() does
        // not check its index. A shape that should not show is passed with an empty rectangle or
        // no opacity, not left out.
        QColor color = colorOf(speakerOf(i));
        if (color.alpha() == 0) continue;
        color.setAlphaF(color.alphaF() * static_cast<float>(std::min(shape.opacity, 1.0)));
        painter.fillPath(continuousRectPath(shape.rect, shape.radius), color);
    }
}

}  // namespace OrvoUI::DesignSystem
