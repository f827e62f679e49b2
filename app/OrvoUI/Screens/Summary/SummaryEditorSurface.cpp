/*
 * Keeps a Markdown string and a rich text view in step, in both directions. Markdown set from
 * outside is rendered into the view; an edit in the view is serialized, checked and published as
 * Markdown. The snapshot holds the last text agreed by both sides: it stops an edit from being
 * rendered back, restores the view after a refused edit and maps selections to the source. While
 * `updating_` is set, callbacks caused by the surface's own changes are ignored. Controller
 * refreshes and selection reports are queued, so they run after the current change is complete.
 */
#include "OrvoUI/Screens/Summary/SummaryEditorSurface.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryPageFit.h"
#include "OrvoUI/Model/SummaryRevealRange.h"
#include "OrvoUI/Screens/Summary/SummaryDocumentPage.h"
#include "OrvoUI/Screens/Summary/SummaryTranslationReveal.h"

#include <QQuickItem>
#include <QTimer>

#include <cmath>
#include <utility>

namespace OrvoUI::Screens {

namespace Rich = Model::SummaryRichText;

SummaryEditorSurface::SummaryEditorSurface(QObject* parent) : QObject(parent) {}

// The view can outlive the surface, and its callbacks capture `this`, so they are removed here.
// Queued work checks the flag before it touches any member.
SummaryEditorSurface::~SummaryEditorSurface() {
    *alive_ = false;
    if (view_) {
        view_->onEdit = nullptr;
        view_->onSelectionChange = nullptr;
    }
}

void SummaryEditorSurface::setView(SummaryTextView* view) {
    if (view_ == view) return;
    // The former view must stop reporting before it is let go, or its edits would still reach this
    // surface.
    if (view_) {
        view_->onEdit = nullptr;
        view_->onSelectionChange = nullptr;
    }
    view_ = view;
    if (view_) {
        view_->onEdit = [this] { accept(); };
        view_->onSelectionChange = [this] {
            if (!updating_) publishSelection();
        };
        if (controller_) {
            view_->setController(controller_);
            controller_->setView(view_);
        }
        // The new view has not been given the text yet. With the old snapshot kept, update() would
        // take the unchanged Markdown for an echo and leave the view without it; the reset also
        // makes a primary document take the first-load path.
        snapshot_.reset();
        update();
    }
    emit viewChanged();
}

void SummaryEditorSurface::setController(SummaryEditorController* controller) {
    if (controller_ == controller) return;
    controller_ = controller;
    if (view_ && controller_) {
        view_->setController(controller_);
        controller_->setView(view_);
        // Queued with a guarded pointer of its own, so it needs nothing from the surface when it
        // runs.
        later([controller = QPointer(controller_)] {
            if (controller) controller->refresh();
        });
    }
    emit controllerChanged();
}

void SummaryEditorSurface::setRevealChanges(bool reveal) {
    if (revealChanges_ == reveal) return;
    revealChanges_ = reveal;
    // Turning the option off also ends a reveal that is already running.
    if (!reveal && view_ && view_->translationReveal()) view_->translationReveal()->cancel();
    emit revealChangesChanged();
}

void SummaryEditorSurface::setMarkdown(const QString& markdown) {
    // When a binding writes an accepted edit back, it ends here, because accept() has already
    // stored the same string.
    if (markdown_ == markdown) return;
    markdown_ = markdown;
    emit markdownChanged();
    update();
}

// The timer is dropped together with the surface, its context object. The executor is handed just
// the work, so callbacks have to guard whatever they capture.
void SummaryEditorSurface::later(std::function<void()> work) {
    if (executor_)
        executor_->post(std::move(work));
    else
        QTimer::singleShot(0, this, std::move(work));
}

// The selection, scroll position and paragraph tops are all read before the text is replaced, as
// they describe the old layout. Without a view or document the Markdown simply waits in
// `markdown_`.
void SummaryEditorSurface::update() {
    if (!view_ || !view_->document()) return;
    const std::string markdown = markdown_.toStdString();
    // The echo of the editor's own edit: nothing to render.
    if (snapshot_ && snapshot_->markdown == markdown) return;
    Rich::Snapshot rendered = Rich::render(markdown);
    const auto old = view_->selection();
    QQuickItem* viewport = view_->viewport();
    QQuickItem* content =
        viewport ? viewport->property("contentItem").value<QQuickItem*>() : nullptr;
    const QVariant contentY = viewport ? viewport->property("contentY") : QVariant();
    // The reader's place: a paragraph and the distance from its top.
    std::optional<Model::SummaryReadingAnchor> anchor;
    if (content && contentY.isValid()) {
        anchor = Model::SummaryReadingAnchor::at(
            contentY.toDouble(), SummaryDocumentPage::paragraphTops(*view_, *content));
    }
    updating_ = true;
    // A snapshot means this view already shows a text of the primary document, so the caret stays
    // at its old position. The first text starts with the caret at 0 and with the undo history
    // cleared.
    if (primaryDocument_ && snapshot_) {
        view_->replaceDocument(rendered.attributed, {old.location, 0}, tr("Replace text"), true);
    } else if (primaryDocument_) {
        view_->setDocumentSilently(rendered.attributed, {0, 0});
        view_->clearUndo();
    } else {
        // Taken before the replacement, since both the carried selection and the reveal compare
        // against the old text.
        const QString previous = view_->document()->toPlainText();
        // The reader's selection goes along with the change.
        const Model::UTF16Range kept = Model::SummaryRevealRange::selection(
            {old.location, old.length}, previous.toStdU16String(), rendered.attributed.string());
        view_->setDocumentSilently(
            rendered.attributed, {static_cast<int>(kept.location), static_cast<int>(kept.length)});
        if (auto* reveal = view_->translationReveal()) reveal->reveal(previous, revealChanges_);
    }
    if (viewport && contentY.isValid()) restorePlace(*viewport, contentY.toDouble(), anchor);
    // Stored while `updating_` is still set: a selection published earlier would be mapped through
    // the snapshot of the old text.
    snapshot_ = std::move(rendered);
    updating_ = false;
    later([controller = QPointer(controller_)] {
        if (controller) controller->refresh();
    });
}

void SummaryEditorSurface::holdPlace() {
    // Several width steps before the text settles keep the first place.
    if (holdingPlace_ || !view_) return;
    QQuickItem* viewport = view_->viewport();
    auto* content = viewport ? viewport->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content) return;
    heldPlace_ =
        Model::SummaryReadingAnchor::at(viewport->property("contentY").toDouble(),
                                        SummaryDocumentPage::paragraphTops(*view_, *content));
    // Without a place to hold the flag stays clear, so the next call tries again.
    if (!heldPlace_) return;
    holdingPlace_ = true;
    later([this, alive = std::weak_ptr<bool>(alive_)] {
        const auto living = alive.lock();
        if (!living || !*living) return;
        // Cleared before the early return below, so a lost view cannot block later holds.
        holdingPlace_ = false;
        const auto anchor = std::exchange(heldPlace_, std::nullopt);
        if (!view_ || !anchor) return;
        if (QQuickItem* viewport = view_->viewport()) {
            restorePlace(*viewport, viewport->property("contentY").toDouble(), anchor);
        }
    });
}

void SummaryEditorSurface::restorePlace(QQuickItem& viewport, double contentY,
                                        const std::optional<Model::SummaryReadingAnchor>& anchor) {
    // The fallback is the position from before the change, used when there is no anchor or the
    // anchor finds no target.
    double target = contentY;
    auto* content = viewport.property("contentItem").value<QQuickItem*>();
    if (anchor && content) {
        const double documentHeight = viewport.property("contentHeight").toDouble();
        // The tops are measured afresh here, so the same paragraph is found at its new height.
        if (const auto place = anchor->target(SummaryDocumentPage::paragraphTops(*view_, *content),
                                              documentHeight, viewport.height())) {
            target = *place;
        }
    }
    // Read again because the change itself may have moved the viewport. With an anchor, a shift
    // within the tolerance is left alone to avoid a needless scroll; without one, the position is
    // written back in any case.
    const double now = viewport.property("contentY").toDouble();
    if (std::abs(now - target) > Model::SummaryReadingAnchor::scrollTolerance || !anchor) {
        viewport.setProperty("contentY", target);
    }
}

// The string and the snapshot are both updated before the signals, so a handler that sets the same
// Markdown again causes no render. The selection is published last, against the new snapshot.
void SummaryEditorSurface::accept() {
    if (updating_ || !view_) return;
    Rich::Snapshot serialized = Rich::serialize(view_->text());
    if (Model::SummaryDocument::isSafe(serialized.markdown)) {
        markdown_ = QString::fromStdString(serialized.markdown);
        snapshot_ = std::move(serialized);
        emit markdownChanged();
        emit edited(markdown_);
        publishSelection();
        return;
    }
    // The binding keeps its value; the view goes back to the last accepted
    // text with the caret the user had there.
    updating_ = true;
    // `updating_` keeps this restoring step from being taken for another edit. Before any snapshot
    // exists there is nothing to go back to, and the view is left as it is.
    if (snapshot_) view_->setDocumentSilently(snapshot_->attributed, view_->acceptedSelection());
    updating_ = false;
    view_->beep();
}

void SummaryEditorSurface::publishSelection() {
    if (!view_) return;
    const auto selection = view_->selection();
    Rich::SourceSelection source;
    // Mapped now, while the snapshot and the view's text belong together, and carried by value
    // into the queued report. Without a snapshot a default source selection is reported.
    if (snapshot_) source = snapshot_->sourceSelection({selection.location, selection.length});
    later([this, alive = std::weak_ptr<bool>(alive_), source] {
        const auto living = alive.lock();
        if (!living || !*living) return;
        // The controller is refreshed first, so a handler of the report reads its current values.
        if (controller_) controller_->refresh();
        emit selectionReported(static_cast<int>(source.range.location),
                               static_cast<int>(source.range.length),
                               QString::fromStdString(source.text));
    });
}

}  // namespace OrvoUI::Screens
