// One toast at a time, with an undo action and a deferred commit.

#include "OrvoUI/Model/Areas/AppModelToasts.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Error/Error.h"

namespace OrvoUI::Model {

AppModelToasts::AppModelToasts(AppModel& model) : AppModelArea(model) {}

const AppModelToasts::Action& AppModelToasts::toastUndo() const {
    assertMainThread();
    return toastUndo_;
}

void AppModelToasts::showFailureToast(std::string message) {
    assertMainThread();
    present(std::move(message), ToastKind::failure, {}, {});
}

void AppModelToasts::showStoreFailureToast(const std::string& lead) {
    assertMainThread();
    showFailureToast(storeFailureText(lead, store().lastFailure()));
}

void AppModelToasts::showGuidanceToast(std::string message) {
    assertMainThread();
    present(std::move(message), ToastKind::guidance, {}, {});
}

void AppModelToasts::showToast(std::string message, Action undo, Action commit) {
    assertMainThread();
    present(std::move(message), ToastKind::confirmation, std::move(undo), std::move(commit));
}

void AppModelToasts::present(std::string message, ToastKind kind, Action undo, Action commit,
                             Action open) {
    // A new toast makes the previous one's commit final before anything
    // changes; its undo is dropped.
    if (auto previous = std::exchange(toastCommit_, {})) previous();
    ++presented_;

    const bool withUndo = static_cast<bool>(undo);
    // Before the text, so whoever reads on the text's change sees its kind
    // and whether it opens something.
    toastKind_.set(kind);
    toastOpen_ = std::move(open);
    toast_.set(message);
    toastUndo_ = std::move(undo);
    toastCommit_ = std::move(commit);
    const double seconds = withUndo ? undoSeconds.get() : toastSeconds;
    if (withUndo) {
        // On the clock of the removal timer, so the ring empties exactly as
        // the toast goes, even when the wall clock steps.
        toastCountdown_.set(ToastCountdown{environment().executor.now(), seconds});
    } else {
        toastCountdown_.set(std::nullopt);
    }

    if (toastDismissal_) toastDismissal_->request_stop();
    toastDismissal_.emplace();
    OrvoRuntime::spawn(toastTimer(environment().executor, weakOf(model_), std::move(message),
                                  seconds, toastDismissal_->get_token()),
                       "toast timer");
}

void AppModelToasts::dismissToast(bool undo) {
    assertMainThread();
    closeToastNow(undo);
    showNextAnnouncement();
}

void AppModelToasts::closeToastNow(bool undo) {
    auto commit = std::exchange(toastCommit_, {});
    const std::uint64_t shown = presented_;
    if (undo) {
        if (toastUndo_) toastUndo_();
    } else if (commit) {
        commit();
    }
    // The commit told of its failure in a toast (with a timer) of its own.
    if (presented_ != shown) return;
    closeToast();
    if (toastDismissal_) toastDismissal_->request_stop();
}

void AppModelToasts::flushToast() {
    assertMainThread();
    // The quit path: nothing new is shown.
    closeToastNow(false);
}

void AppModelToasts::closeToast() {
    toast_.set(std::nullopt);
    toastUndo_ = {};
    toastOpen_ = {};
    toastCountdown_.set(std::nullopt);
}

bool AppModelToasts::toastOpens() const {
    assertMainThread();
    return static_cast<bool>(toastOpen_);
}

void AppModelToasts::openToast() {
    assertMainThread();
    auto open = std::exchange(toastOpen_, {});
    dismissToast(false);
    if (open) open();
}

void AppModelToasts::announceRecoveredRecordings(const std::vector<std::string>& meetingIDs) {
    assertMainThread();
    recoveredAnnouncements_.insert(recoveredAnnouncements_.end(), meetingIDs.begin(),
                                   meetingIDs.end());
    // A toast already on screen keeps its time; the announcements follow it.
    if (!toast_.get()) showNextAnnouncement();
}

void AppModelToasts::showNextAnnouncement() {
    while (!toast_.get() && !recoveredAnnouncements_.empty()) {
        const std::string id = std::move(recoveredAnnouncements_.front());
        recoveredAnnouncements_.pop_front();
        const auto meeting = store().meeting(id);
        if (!meeting) continue;  // deleted meanwhile
        // A quit while recording leaves its end to the next launch as a crash
        // does: the words hold for both.
        present("Recovered the recording of " + meeting->title +
                    ", which was under way when Orvo closed",
                ToastKind::confirmation, {}, {}, weakAction(model_, [id](AppModel& model) {
                    navigationOf(model).openMeeting(id, DetailTab::transcript);
                }));
    }
}

QCoro::Task<void> AppModelToasts::toastTimer(OrvoRuntime::MainExecutor& executor,
                                             std::weak_ptr<AppModel> model, std::string message,
                                             double seconds, std::stop_token stop) {
    try {
        co_await executor.sleep(seconds, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    if (stop.stop_requested()) co_return;
    const auto self = model.lock();
    // A timer that outlived its toast (the text changed) leaves the new one
    // alone; that one has a timer of its own.
    if (!self || toastsOf(*self).toast_.get() != message) co_return;
    AppModelToasts& toasts = toastsOf(*self);
    const std::uint64_t shown = toasts.presented_;
    if (auto commit = std::exchange(toasts.toastCommit_, {})) commit();
    if (toasts.presented_ != shown) co_return;  // the commit's own toast stays
    toasts.closeToast();
    toasts.showNextAnnouncement();
}

}  // namespace OrvoUI::Model
