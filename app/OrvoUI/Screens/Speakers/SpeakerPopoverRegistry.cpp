/*
 * Keeps the last report of a turn and derives from it what the popover shows and where. A change
 * to the open turn, its report or the layer runs `track`, which rebuilds the connections to the
 * items between header and layer and ends in `remap`. Plain geometry changes skip the rebuild and
 * go to `remap` directly.
 */
#include "OrvoUI/Screens/Speakers/SpeakerPopoverRegistry.h"

namespace OrvoUI::Screens {

void SpeakerPopoverRegistry::setLayer(QQuickItem* layer) {
    if (layer_ == layer) return;
    layer_ = layer;
    emit layerChanged();
    track();
}

void SpeakerPopoverRegistry::setOpenTurn(const QString& turnID) {
    if (openTurn_ == turnID) return;
    openTurn_ = turnID;
    emit openTurnChanged();
    emit targetChanged();
    track();
}

// A report whose header was destroyed counts as none here, since its guarded pointer has become
// null, though the entry stays in the map until it is replaced or withdrawn.
const SpeakerPopoverRegistry::Report* SpeakerPopoverRegistry::current() const {
    if (openTurn_.isEmpty()) return nullptr;
    const auto found = reports_.find(openTurn_);
    if (found == reports_.end() || !found->second.header) return nullptr;
    return &found->second;
}

bool SpeakerPopoverRegistry::shown() const {
    return current() != nullptr && layer_ != nullptr;
}

QString SpeakerPopoverRegistry::speakerID() const {
    const Report* report = current();
    return report ? report->speakerID : QString();
}

int SpeakerPopoverRegistry::lineCount() const {
    const Report* report = current();
    return report ? report->lineCount : 0;
}

void SpeakerPopoverRegistry::report(const QString& turnID, QQuickItem* header,
                                    const QString& speakerID, int lineCount) {
    if (turnID.isEmpty() || !header) return;
    reports_[turnID] = Report{header, speakerID, lineCount};
    if (turnID != openTurn_) return;
    emit targetChanged();
    track();
}

void SpeakerPopoverRegistry::withdraw(const QString& turnID, QQuickItem* header) {
    const auto found = reports_.find(turnID);
    // When a new header has already reported the same turn, the old one's late withdrawal must not
    // remove that report. An entry whose header is gone may be removed by any caller.
    if (found == reports_.end() || (found->second.header && found->second.header != header)) {
        return;
    }
    reports_.erase(found);
    if (turnID != openTurn_) return;
    emit targetChanged();
    track();
}

void SpeakerPopoverRegistry::track() {
    for (const QMetaObject::Connection& connection : watched_) disconnect(connection);
    watched_.clear();
    const Report* report = current();
    if (report && layer_) {
        QQuickItem* header = report->header;
        const auto follow = [this](QQuickItem* item) {
            for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged,
                                &QQuickItem::widthChanged, &QQuickItem::heightChanged}) {
                watched_.push_back(connect(item, signal, this, &SpeakerPopoverRegistry::remap));
            }
            // A new parent changes the chain itself, so the whole walk is done again.
            watched_.push_back(
                connect(item, &QQuickItem::parentChanged, this, &SpeakerPopoverRegistry::track));
            // A header that goes stops reporting.
            watched_.push_back(connect(item, &QObject::destroyed, this, [this] {
                // The work waits for the event loop so that it runs after the item's destruction,
                // not in the middle of it.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        emit targetChanged();
                        track();
                    },
                    Qt::QueuedConnection);
            }));
        };
        // The layer itself is left out: moving it does not change coordinates measured inside it.
        for (QQuickItem* item = header; item && item != layer_; item = item->parentItem()) {
            follow(item);
        }
    }
    // Runs without a target too, which resets the rectangle to an empty one.
    remap();
}

void SpeakerPopoverRegistry::remap() {
    const Report* report = current();
    QRectF rect;
    if (report && layer_) {
        QQuickItem* header = report->header;
        rect = header->mapRectToItem(layer_, QRectF(0, 0, header->width(), header->height()));
    }
    if (rect == rect_) return;
    rect_ = rect;
    emit rectChanged();
}

}  // namespace OrvoUI::Screens
