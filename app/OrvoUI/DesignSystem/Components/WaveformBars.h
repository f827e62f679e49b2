#pragma once
// The waveform's row of speaker-coloured bars, painted as one item (a row
// of thousands of rectangle items is far slower to update and draw), and
// the places of what WaveformView lays over it: the viewport box, the
// bookmark diamonds and the playhead, all from WaveformLayout.
//
// The row is drawn once played and once dimmed, and kept; a frame whose
// playhead moved copies the stretches of bars on either side of it from
// those two pictures instead of filling every bar again.

#include "OrvoUI/DesignSystem/Components/SpeakerShapes.h"
#include "OrvoUI/DesignSystem/Components/WaveformLayout.h"
#include "OrvoUI/Model/WaveBar.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

namespace OrvoUI::DesignSystem {

class WaveformBars : public OrvoUI::DesignSystem::SpeakerShapes {
    Q_OBJECT
    QML_ELEMENT
    // Objects of height, speakerID and x, as a WaveBar; see waveBarList.
    Q_PROPERTY(QVariantList bars READ bars WRITE setBars NOTIFY barsChanged)
    Q_PROPERTY(int count READ count NOTIFY barsChanged)
    Q_PROPERTY(qreal position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // [lower, upper], or null for no viewport.
    Q_PROPERTY(QVariant viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
    Q_PROPERTY(QList<qreal> bookmarks READ bookmarks WRITE setBookmarks NOTIFY bookmarksChanged)
    Q_PROPERTY(bool hasViewport READ hasViewport NOTIFY overlayChanged)
    Q_PROPERTY(QRectF viewportRect READ viewportRect NOTIFY overlayChanged)
    // The centre of every bookmark's diamond; a bookmark that is not a
    // finite number has none.
    Q_PROPERTY(QList<QPointF> bookmarkCentres READ bookmarkCentres NOTIFY overlayChanged)
    Q_PROPERTY(QRectF playheadRect READ playheadRect NOTIFY overlayChanged)

  public:
    explicit WaveformBars(QQuickItem* parent = nullptr);

    QVariantList bars() const { return bars_; }
    void setBars(const QVariantList& bars);
    // The same for C++ callers, without the round trip through variants.
    void setBarList(std::vector<Model::WaveBar> bars);
    const std::vector<Model::WaveBar>& barList() const { return barList_; }
    int count() const { return static_cast<int>(barList_.size()); }
    qreal position() const { return position_; }
    void setPosition(qreal position);
    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);
    QVariant viewport() const { return viewport_; }
    void setViewport(const QVariant& viewport);
    QList<qreal> bookmarks() const { return bookmarks_; }
    void setBookmarks(const QList<qreal>& bookmarks);

    bool hasViewport() const { return viewportRect_.has_value(); }
    QRectF viewportRect() const { return viewportRect_.value_or(QRectF()); }
    QList<QPointF> bookmarkCentres() const { return bookmarkCentres_; }
    QRectF playheadRect() const { return playheadRect_; }

    void paint(QPainter* painter) override;

    static QVariantList toVariant(const std::vector<Model::WaveBar>& bars);
    // Entries that are not objects read as empty bars.
    static std::vector<Model::WaveBar> waveBarList(const QVariantList& bars);

  signals:
    void barsChanged();
    void positionChanged();
    void spacingChanged();
    void viewportChanged();
    void bookmarksChanged();
    void overlayChanged();

  protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

  private:
    void place();
    void forgetPictures();
    // Both pictures for the item's size at `pixelRatio`.
    void drawPictures(qreal pixelRatio);

    QVariantList bars_;
    std::vector<Model::WaveBar> barList_;
    qreal position_ = 0;
    qreal spacing_ = 0;
    QVariant viewport_;
    std::optional<WaveformLayout::FractionRange> range_;
    QList<qreal> bookmarks_;
    std::optional<QRectF> viewportRect_;
    QList<QPointF> bookmarkCentres_;
    QRectF playheadRect_;
    QImage played_;
    QImage dimmed_;
};

}  // namespace OrvoUI::DesignSystem
