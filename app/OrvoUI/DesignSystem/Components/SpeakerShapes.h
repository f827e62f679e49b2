#pragma once
// The common part of the painted items that colour shapes by speaker (the
// waveform's bars, the timeline's spans): the speaker ids they draw, each
// once in order of first appearance, and the colours the view gives for
// them, entry for entry. QML binds the colours from its colour function:
//
//     speakerColors: Array.from(speakerIDs, id => colorFor(id))
//
// so a painted row of thousands of shapes calls it once per speaker.

#include "OrvoUI/DesignSystem/AtlasPaintedItem.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QRectF>
#include <QStringList>
#include <QVariantList>

#include <cstddef>
#include <string_view>
#include <vector>

namespace OrvoUI::DesignSystem {

class SpeakerShapes : public OrvoUI::DesignSystem::AtlasPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QStringList speakerIDs READ speakerIDs NOTIFY speakerIDsChanged)
    // Colours (or colour names) in the order of speakerIDs; a speaker
    // without one is not drawn.
    Q_PROPERTY(QVariantList speakerColors READ speakerColors WRITE setSpeakerColors NOTIFY
                   speakerColorsChanged)

  public:
    explicit SpeakerShapes(QQuickItem* parent = nullptr);

    QStringList speakerIDs() const { return speakerIDs_; }
    QVariantList speakerColors() const { return speakerColors_; }
    void setSpeakerColors(const QVariantList& colors);

  signals:
    void speakerIDsChanged();
    void speakerColorsChanged();

  protected:
    // Takes the speaker of every shape from its record (a WaveBar, a
    // TimelineSegment), in order; speakerOf(i) is then the index of shape
    // i's speaker.
    template <class Record>
    void setShapeSpeakers(const std::vector<Record>& records) {
        std::vector<std::string_view> speakers;
        speakers.reserve(records.size());
        for (const Record& record : records) speakers.emplace_back(record.speakerID);
        setSpeakers(speakers);
    }
    std::size_t speakerOf(std::size_t shape) const { return shapeSpeakers_[shape]; }
    std::size_t speakerCount() const { return static_cast<std::size_t>(speakerIDs_.size()); }
    // Transparent for a speaker the view gave no colour.
    QColor colorOf(std::size_t speaker) const;

    // Shape i in the colour of speakerOf(i) at `opacity` times its own.
    struct PaintedShape {
        QRectF rect;
        double radius = 0;
        double opacity = 1;
    };
    void paintShapes(QPainter& painter, const std::vector<PaintedShape>& shapes) const;

  private:
    void setSpeakers(const std::vector<std::string_view>& speakers);

    QStringList speakerIDs_;
    QVariantList speakerColors_;
    std::vector<QColor> colors_;
    std::vector<std::size_t> shapeSpeakers_;
};

}  // namespace OrvoUI::DesignSystem
