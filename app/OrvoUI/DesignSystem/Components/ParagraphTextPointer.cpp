// The paragraph text item's pointer: hover after a dwell, owned by one
// paragraph app-wide; selection for translating or copying a phrase; a
// click that plays from a line; and dragging the paragraph's lines onto a
// speaker.

#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/Model/SpeakerOverrides.h"

#include <QDrag>
#include <QHoverEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>

#include <cmath>
#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

constexpr double hoverDwellSeconds = 1.0;
constexpr double dragTravel = 5;
constexpr double dragOpacity = 0.7;
constexpr double settleSeconds = 0.12;

// Main thread only.
QPointer<ParagraphTextItem>& hoverOwner() {
    // A QPointer goes null when its item is destroyed, so a paragraph removed while hovered leaves
    // no dangling owner behind.
    static QPointer<ParagraphTextItem> owner;
    return owner;
}

}  // namespace

void releaseHoverOwner(const ParagraphTextItem* item) {
    // Only the current owner can give the hover up. A paragraph that lost it to another one
    // changes nothing here.
    if (hoverOwner() == item) hoverOwner().clear();
}

void ParagraphTextItem::setOnHover(
    std::function<void(std::optional<Model::ParagraphHover>)> callback) {
    onHover_ = std::move(callback);
}
void ParagraphTextItem::setOnHoverCleared(std::function<void()> callback) {
    onHoverCleared_ = std::move(callback);
}
void ParagraphTextItem::setOnSelectionChanged(
    std::function<void(std::optional<std::string>)> callback) {
    onSelectionChanged_ = std::move(callback);
}
void ParagraphTextItem::setDragStarter(DragStarter starter) {
    dragStarter_ = std::move(starter);
}

void ParagraphTextItem::setToolTip(const QString& text) {
    if (text == toolTip_) return;
    toolTip_ = text;
    emit toolTipChanged();
}

void ParagraphTextItem::setHovered(std::optional<int> index) {
    // An index outside the current lines counts as no line, so the code below can index by it.
    if (index && (*index < 0 || *index >= static_cast<int>(lineRanges_.size()))) index.reset();
    // Moves within the same line end here, so they neither restart the dwell nor send the callback
    // again.
    if (index == hovered_) return;
    if (hoverDwell_) hoverDwell_->stop();
    if (index) {
        // The previous owner is cleared before this item takes its place, because clearHoverNow()
        // also releases the ownership.
        if (hoverOwner() && hoverOwner() != this) hoverOwner()->clearHoverNow();
        hoverOwner() = this;
    } else {
        releaseHoverOwner(this);
    }
    hovered_ = index;
    if (render_ && render_->tappable) update();
    if (!render_) return;
    // The layout runs before lineRects_ is read below, once hovered_ already holds the new line.
    layOut(currentWidth());
    if (index && !lineRects_[static_cast<std::size_t>(*index)].empty()) {
        // Once one line's hover has shown, moving on to another line of this paragraph shows that
        // one at once, without a second dwell.
        if (hoverShown_) {
            showHover(*index);
            return;
        }
        setToolTip({});
        if (!hoverDwell_) {
            hoverDwell_ = timers_([self = QPointer<ParagraphTextItem>(this)] {
                // The timer is made once and reused, so it reads the hovered line when it fires
                // instead of capturing the index it was made for.
                if (self && self->hovered_) self->showHover(*self->hovered_);
            });
        }
        hoverDwell_->start(hoverDwellSeconds, false);
        return;
    }
    // Reached when no line is hovered, and also when the hovered line has no rectangles. The next
    // line then has to wait out the full dwell again.
    hoverShown_ = false;
    setToolTip({});
    if (onHover_) onHover_(std::nullopt);
}

void ParagraphTextItem::showHover(int index) {
    // The line must still be the hovered one and have a rectangle, since the dwell timer calls
    // this after the text may have changed.
    if (!render_ || hovered_ != index || index < 0 ||
        index >= static_cast<int>(lineRects_.size()) ||
        lineRects_[static_cast<std::size_t>(index)].empty())
        return;
    const auto at = static_cast<std::size_t>(index);
    hoverShown_ = true;
    QStringList parts;
    if (render_->tappable) parts << QStringLiteral("Play from here");
    if (at < render_->tips.size() && !render_->tips[at].empty())
        parts << QString::fromStdString(render_->tips[at]);
    const bool translated =
        (at < render_->translatedLines.size() && render_->translatedLines[at]) ||
        (at == 0 && render_->translatedParagraph);
    if (translated && at < render_->lines.size())
        parts << QStringLiteral("Original: ") +
                     QString::fromStdString(render_->lines[at].plainText(render_->showFiller));
    setToolTip(parts.join(QStringLiteral("\n\n")));
    if (onHover_ && at < render_->lines.size()) {
        const QRectF rect = lineRects_[at].front();
        onHover_(Model::ParagraphHover{
            render_->lines[at].id, {rect.x(), rect.y(), rect.width(), rect.height()}, width()});
    }
}

// Drops the hover at once, for a scroll or another paragraph taking over. Unlike
// setHovered(std::nullopt) it runs no layout and reports through onHoverCleared_ instead of
// onHover_. The dwell is stopped even if no line is hovered.
void ParagraphTextItem::clearHoverNow() {
    if (hoverDwell_) hoverDwell_->stop();
    hoverShown_ = false;
    if (!hovered_) return;
    hovered_.reset();
    setToolTip({});
    update();
    releaseHoverOwner(this);
    if (onHoverCleared_) onHoverCleared_();
}

void ParagraphTextItem::hoverEnterEvent(QHoverEvent* event) {
    // Kept in scene coordinates, which stay put while the content scrolls, so scrolled() can later
    // find the line that has moved under a resting pointer.
    pointer_ = mapToScene(event->position());
    setHovered(lineIndexAt(event->position()));
}
void ParagraphTextItem::hoverMoveEvent(QHoverEvent* event) {
    pointer_ = mapToScene(event->position());
    setHovered(lineIndexAt(event->position()));
}
void ParagraphTextItem::hoverLeaveEvent(QHoverEvent*) {
    pointer_.reset();
    setHovered(std::nullopt);
}

// The nearest enclosing Flickable, found by its public type name since its
// class is not public API.
void ParagraphTextItem::observeScrolling() {
    // The old connections go first, so calling this again after the item has moved in the tree
    // never leaves it listening to a former Flickable.
    disconnect(scrollX_);
    disconnect(scrollY_);
    if (!window()) return;
    for (QQuickItem* item = parentItem(); item; item = item->parentItem()) {
        if (!item->inherits("QQuickFlickable")) continue;
        scrollX_ = connect(item, SIGNAL(contentXChanged()), this, SLOT(onScrolled()));
        scrollY_ = connect(item, SIGNAL(contentYChanged()), this, SLOT(onScrolled()));
        return;
    }
}

void ParagraphTextItem::onScrolled() {
    scrolled();
}

void ParagraphTextItem::scrolled() {
    // The hover goes as soon as the content moves, since its rectangle no longer matches. The
    // settle timer then looks up the line under the last pointer position and hovers it as a
    // pointer move would.
    if (hovered_) clearHoverNow();
    if (!settle_) {
        settle_ = timers_([self = QPointer<ParagraphTextItem>(this)] {
            if (!self || !self->window() || !self->pointer_) return;
            const QPointF at = self->mapFromScene(*self->pointer_);
            if (!self->boundingRect().contains(at)) return;
            self->setHovered(self->lineIndexAt(at));
        });
    }
    settle_->start(settleSeconds, false);
}

bool ParagraphTextItem::tap(int index) {
    if (!render_ || index < 0 || index >= static_cast<int>(render_->lines.size()) ||
        !actions_.onTap)
        return false;
    // Playing from the line can show the paragraph anew, which replaces its
    // lines and callbacks while this one runs.
    const auto onTap = actions_.onTap;
    const std::string lineID = render_->lines[static_cast<std::size_t>(index)].id;
    onTap(lineID);
    return true;
}

void ParagraphTextItem::extendSelection(QPointF point) {
    const std::optional<int> at = characterIndex(point);
    if (!at || !selectionAnchor_) return;
    const int low = std::min(*at, *selectionAnchor_);
    const int high = std::max(*at, *selectionAnchor_);
    // Both end characters are included: an anchor at 5 and a pointer at 8 give start 5 and length
    // 4. On the anchor itself the length is 0, so a plain click selects no character.
    select(CharRange{low, high == low ? 0 : high - low + 1});
}

void ParagraphTextItem::mousePressEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    // A right click on a line opens its menu when the button comes up, so
    // the release cannot choose the entry under the pointer.
    if (event->button() == Qt::RightButton) {
        if (lineIndexAt(point))
            event->accept();
        else
            event->ignore();
        return;
    }
    const bool alt = event->modifiers() & Qt::AltModifier;
    // With translation on, a press on a character starts a selection. Holding Alt skips this,
    // which leaves the press free to drag the lines or play from one.
    if (actions_.translation && !alt) {
        if (const std::optional<int> at = characterIndex(point)) {
            selectionAnchor_ = at;
            select(CharRange{*at, 0});
            selecting_ = true;
            // The pressed line is remembered during a selection too, so a release that selected
            // nothing can still play from it.
            pressed_ = lineIndexAt(point);
            forceActiveFocus(Qt::MouseFocusReason);
            event->accept();
            return;
        }
    }
    pressed_ = lineIndexAt(point);
    downPoint_.reset();
    // A drag can start only from a line, and only when moving lines is offered. Without downPoint_
    // a move never becomes a drag.
    if (actions_.onMoveLines && pressed_) downPoint_ = point;
    if (pressed_ && (downPoint_ || (render_ && render_->tappable))) {
        event->accept();
        return;
    }
    pressed_.reset();
    // An ignored press goes on to the items below, and this item then gets no move or release for
    // it.
    event->ignore();
}

void ParagraphTextItem::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    if (selecting_) {
        extendSelection(point);
        return;
    }
    if (downPoint_ && render_) {
        const QPointF travel = point - *downPoint_;
        // Travel is the straight distance and must exceed 5: a move of 3 by 4 is exactly 5 and
        // does not start a drag, 4 by 4 is about 5.7 and does.
        if (std::hypot(travel.x(), travel.y()) > dragTravel) {
            // The press is forgotten before the drag begins, because exec() runs its own event
            // loop and a later move or release must not start a second drag or play the line.
            downPoint_.reset();
            pressed_.reset();
            std::unique_ptr<QMimeData> data = dragData();
            const QImage image = snapshot();
            if (dragStarter_) {
                dragStarter_(std::move(data), image);
            } else {
                auto* drag = new QDrag(this);
                // QDrag takes ownership of the data, hence the release(). A drag starter is handed
                // the unique_ptr instead.
                drag->setMimeData(data.release());
                drag->setPixmap(QPixmap::fromImage(image));
                drag->exec(Qt::MoveAction);
            }
        }
        return;
    }
    event->ignore();
}

void ParagraphTextItem::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    if (event->button() == Qt::RightButton) {
        if (const std::optional<int> line = lineIndexAt(point)) requestMenu(*line, point);
        return;
    }
    if (selecting_) {
        extendSelection(point);
        selecting_ = false;
        if (const std::optional<QString> text = selectedText()) {
            // As in any text on an X desktop, what is selected is offered to
            // a middle click at once.
            if (!text->isEmpty() && clipboard_) clipboard_->setSelectionText(*text);
            if (onSelectionChanged_) onSelectionChanged_(text->toStdString());
        } else {
            // Nothing was selected, so the press was a click: the anchor and range are cleared and
            // listeners told before the line plays.
            selectionAnchor_.reset();
            select(CharRange{});
            if (onSelectionChanged_) onSelectionChanged_(std::nullopt);
            if (pressed_) tap(*pressed_);
        }
        pressed_.reset();
        return;
    }
    downPoint_.reset();
    // A click counts only if it ends on the line it began on. Sliding off to another line cancels
    // it.
    if (pressed_ && lineIndexAt(point) == pressed_) {
        tap(*pressed_);
        pressed_.reset();
        return;
    }
    pressed_.reset();
    event->ignore();
}

std::unique_ptr<QMimeData> ParagraphTextItem::dragData() const {
    auto data = std::make_unique<QMimeData>();
    if (!render_) return data;
    std::vector<std::string> ids;
    // The drag carries the ids of all the paragraph's lines, whichever line it was started from.
    for (const auto& line : render_->lines) ids.push_back(line.id);
    const QString payload = QString::fromStdString(Model::SpeakerDragPayload::lines(ids).string());
    data->setData(QString::fromLatin1(DragPayload::linesType.data(),
                                      static_cast<qsizetype>(DragPayload::linesType.size())),
                  DragPayload::encode({payload}));
    return data;
}

QImage ParagraphTextItem::snapshot() {
    // Rounded up so a fractional size keeps its last row and column: a width of 200.2 gives 201
    // pixels.
    const QSize size(static_cast<int>(std::ceil(width())), static_cast<int>(std::ceil(height())));
    if (size.isEmpty()) return {};
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The text is painted opaque first and faded as one picture afterwards. Painting straight
        // at 0.7 would let overlapping parts add up, two layers reaching 0.91. The inner scope
        // ends this painter before its image is drawn from.
        QPainter painter(&drawn);
        paint(&painter);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(dragOpacity);
    painter.drawImage(0, 0, drawn);
    return image;
}

}  // namespace OrvoUI::DesignSystem
