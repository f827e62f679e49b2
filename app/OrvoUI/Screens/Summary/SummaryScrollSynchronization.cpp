/*
 * Keeps two scrolling pages aligned by paragraph. A change of a Flickable's contentY reaches the
 * side's moved, which asks the synchronizer to lead; synchronize then computes the other side's
 * target from both positions, ranges and paragraph tops and scrolls it there. The synchronizing
 * flag is up during that scroll, so the follower's own notification ends in moved. Paragraph tops
 * are cached per side and checked against a cheap measure before each use.
 */
#include "OrvoUI/Screens/Summary/SummaryScrollSynchronization.h"

#include "OrvoUI/Model/SummaryScrollMap.h"
#include "OrvoUI/Screens/Summary/SummaryDocumentPage.h"
#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace OrvoUI::Screens {

SummaryScrollSide::SummaryScrollSide(QObject* parent) : QObject(parent) {}

// The weak pointers would clear themselves, but detaching also drops the tops cached for this
// side.
SummaryScrollSide::~SummaryScrollSide() {
    if (synchronization_) synchronization_->detach(this);
}

void SummaryScrollSide::setFlickable(QQuickItem* flickable) {
    if (flickable_ == flickable) return;
    if (flickable_) disconnect(flickable_, nullptr, this, nullptr);
    flickable_ = flickable;
    if (flickable_) {
        // Taken before connecting, so the position the Flickable already has does not count as a
        // scroll.
        lastY_ = contentY();
        connect(flickable_, &QQuickItem::destroyed, this, [this] {
            if (synchronization_) synchronization_->detach(this);
        });
        // By name: Flickable's signal is not public C++ API.
        connect(flickable_, SIGNAL(contentYChanged()), this, SLOT(moved()));
    }
    emit flickableChanged();
}

void SummaryScrollSide::setSynchronization(SummaryScrollSynchronization* synchronization) {
    if (synchronization_ == synchronization) return;
    if (synchronization_) synchronization_->detach(this);
    synchronization_ = synchronization;
    // The side takes the place that original names at this moment, so original has to be set
    // before the synchronizer.
    if (synchronization_) synchronization_->attach(this, original_);
    emit synchronizationChanged();
}

double SummaryScrollSide::contentY() const {
    return flickable_ ? flickable_->property("contentY").toDouble() : 0;
}

double SummaryScrollSide::scrollRange() const {
    if (!flickable_) return 0;
    // Example: content 1200 high in a viewport of 800 can scroll 400; content of 500 gives 0
    // rather than -300.
    return std::max(flickable_->property("contentHeight").toDouble() - flickable_->height(), 0.0);
}

void SummaryScrollSide::scrollTo(double y) {
    if (flickable_) flickable_->setProperty("contentY", y);
}

SummaryScrollSide::Measure SummaryScrollSide::measure() const {
    Measure measure;
    if (view_ && view_->textEdit()) {
        const QQuickItem* edit = view_->textEdit();
        measure.editorFrame = QRectF(edit->position(), edit->size());
        measure.length = view_->length();
    }
    if (flickable_) {
        measure.documentSize = QSizeF(flickable_->property("contentWidth").toDouble(),
                                      flickable_->property("contentHeight").toDouble());
    }
    return measure;
}

// An empty list means that the tops cannot be measured: the view, the Flickable or its content
// item is absent.
std::vector<double> SummaryScrollSide::measureTops() const {
    if (!view_ || !flickable_) return {};
    auto* content = flickable_->property("contentItem").value<QQuickItem*>();
    if (!content) return {};
    return SummaryDocumentPage::paragraphTops(*view_, *content);
}

void SummaryScrollSide::moved() {
    const double y = contentY();
    if (y == lastY_) return;
    // Recorded for the synchronizer's scrolls too, so the next user scroll is compared with where
    // the page really is.
    lastY_ = y;
    if (synchronization_ && !synchronization_->synchronizing()) synchronization_->lead(this);
}

void SummaryScrollSynchronization::attach(SummaryScrollSide* side, bool original) {
    QPointer<SummaryScrollSide>& slot = original ? original_ : translated_;
    if (slot == side) return;
    // A side already in this place is simply replaced, and the cached tops go with it because they
    // describe the old side's text.
    slot = side;
    (original ? originalGeometry_ : translatedGeometry_).reset();
    synchronize();
}

void SummaryScrollSynchronization::detach(SummaryScrollSide* side) {
    if (original_ == side) {
        original_ = nullptr;
        originalGeometry_.reset();
    }
    if (translated_ == side) {
        translated_ = nullptr;
        translatedGeometry_.reset();
    }
    // Without a leader, synchronize falls back to the original side.
    if (leader_ == side) leader_ = nullptr;
}

void SummaryScrollSynchronization::invalidate(SummaryScrollSide* side) {
    if (side && original_ == side) originalGeometry_.reset();
    if (side && translated_ == side) translatedGeometry_.reset();
}

void SummaryScrollSynchronization::lead(SummaryScrollSide* side) {
    // A side that holds neither place cannot lead, for example one that another side has replaced.
    if (synchronizing_ || (side != original_ && side != translated_)) return;
    leader_ = side;
    synchronize();
}

// The reference points into the cache and holds until that side's geometry is reset or measured
// again. Each place has its own slot, so synchronize can use both lists in one call.
const std::vector<double>& SummaryScrollSynchronization::tops(SummaryScrollSide& side) {
    std::optional<Geometry>& slot = &side == original_ ? originalGeometry_ : translatedGeometry_;
    const SummaryScrollSide::Measure now = side.measure();
    // measure runs at every step, the costlier walk over the paragraphs just when its result
    // differs or the slot was reset.
    if (!slot || !(slot->measure == now)) slot = Geometry{now, side.measureTops()};
    return slot->tops;
}

void SummaryScrollSynchronization::synchronize() {
    if (synchronizing_ || !original_ || !translated_) return;
    SummaryScrollSide& leader = leader_ == translated_ ? *translated_ : *original_;
    SummaryScrollSide& follower = &leader == original_ ? *translated_ : *original_;
    const double target =
        Model::SummaryScrollMap::followerY(leader.contentY(), leader.scrollRange(),
                                           follower.scrollRange(), tops(leader), tops(follower));
    // Small differences are left alone, so the follower is not nudged for a shift within the
    // tolerance.
    if (std::abs(follower.contentY() - target) <= Model::SummaryScrollMap::tolerance) return;
    // Setting contentY emits its change signal before scrollTo returns, so the flag must span the
    // call; otherwise the follower would become leader and scroll the first side back.
    synchronizing_ = true;
    follower.scrollTo(target);
    synchronizing_ = false;
}

}  // namespace OrvoUI::Screens
