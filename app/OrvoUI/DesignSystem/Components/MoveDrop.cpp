/*
 * Takes drags that carry decodable meeting data and reports them as signals. Entering and leaving
 * drive targeted, while a drop ends the hover, is answered, and only then has its texts queued for
 * perform. The accepts flag matters at the drop alone, so a target that refuses still reports
 * hovering.
 */
#include "MoveDrop.h"

#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"

#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace OrvoUI::DesignSystem {

namespace {

QString meetingTypeName() {
    return QString::fromUtf8(DragPayload::meetingType.data(),
                             static_cast<qsizetype>(DragPayload::meetingType.size()));
}

}  // namespace

MoveDrop::MoveDrop(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemAcceptsDrops, true);
}

void MoveDrop::setAccepts(bool accepts) {
    if (accepts == accepts_) return;
    accepts_ = accepts;
    emit acceptsChanged();
}

std::optional<QStringList> MoveDrop::payloads(const QMimeData* data) {
    // Null data, a missing format and a failed decode all count as data this target does not take.
    if (!data) return std::nullopt;
    const QString type = meetingTypeName();
    if (!data->hasFormat(type)) return std::nullopt;
    return DragPayload::decode(type, data->data(type));
}

void MoveDrop::dragEnterEvent(QDragEnterEvent* event) {
    if (!payloads(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit targeted(true);
}

void MoveDrop::dragMoveEvent(QDragMoveEvent* event) {
    // A move is proposed also where the drop will be refused: the hover
    // feedback is the owner's to draw.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void MoveDrop::dragLeaveEvent(QDragLeaveEvent*) {
    emit targeted(false);
}

void MoveDrop::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the hover is ended here, also for a refused drop.
    emit targeted(false);
    const std::optional<QStringList> texts = payloads(event->mimeData());
    if (!accepts_ || !texts) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The owner acts after the drop is answered, never inside the drag's
    // own event delivery.
    const auto deliver = [self = QPointer<MoveDrop>(this), texts = *texts] {
        if (self) emit self->perform(texts);
    };
    if (OrvoRuntime::MainExecutor* executor = viewExecutor(this)) {
        executor->post(deliver);
    } else {
        QTimer::singleShot(0, this, deliver);
    }
}

}  // namespace OrvoUI::DesignSystem
