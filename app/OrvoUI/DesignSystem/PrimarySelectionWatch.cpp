/*
 * Catches a text edit's own write to the primary selection and lets the owner's callback write
 * over it. The event filter arms before the text edit handles a press, release, double click or
 * key, and a check queued behind that event decides whether to call `offer_`.
 */
#include "OrvoUI/DesignSystem/PrimarySelectionWatch.h"

#include "OrvoUI/DesignSystem/ViewExecutor.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include <utility>

namespace OrvoUI::DesignSystem {

PrimarySelectionWatch::PrimarySelectionWatch(std::function<void()> offer, QObject* parent)
    : QObject(parent), offer_(std::move(offer)) {}

void PrimarySelectionWatch::watch(QObject* textEdit) {
    if (textEdit_ == textEdit) return;
    if (textEdit_) textEdit_->removeEventFilter(this);
    textEdit_ = textEdit;
    if (textEdit_) textEdit_->installEventFilter(this);
}

bool PrimarySelectionWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textEdit_ && mayWrite(*event)) arm();
    return QObject::eventFilter(watched, event);
}

bool PrimarySelectionWatch::mayWrite(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            return true;
        default:
            return false;
    }
}

void PrimarySelectionWatch::arm() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A press and its release may both come before the check runs; they share one connection and
    // one check. On a desktop with no primary selection nothing is armed.
    if (armed_ || !clipboard || !clipboard->supportsSelection()) return;
    armed_ = true;
    wrote_ = false;
    written_ = connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Selection) wrote_ = true;
    });
    // The text edit writes while it handles the event, which has not begun
    // yet; the check runs once it is done.
    auto check = [watch = QPointer<PrimarySelectionWatch>(this)] {
        if (!watch) return;
        // Disarmed before `offer_` runs, so that the owner's own write is not noted as the text
        // edit's.
        watch->armed_ = false;
        disconnect(watch->written_);
        const QClipboard* clipboard = QGuiApplication::clipboard();
        // Another program's selection since then is left alone.
        if (std::exchange(watch->wrote_, false) && clipboard && clipboard->ownsSelection())
            watch->offer_();
    };
    // The executor's task is not bound to this object's life, hence the QPointer in the check.
    if (OrvoRuntime::MainExecutor* executor = viewExecutor(textEdit_))
        executor->post(std::move(check));
    else
        QTimer::singleShot(0, this, std::move(check));
}

}  // namespace OrvoUI::DesignSystem
