#pragma once
// The application model's toasts: at most one on screen, with an optional
// undo action and an optional commit that becomes final when the toast goes
// (its timer, the next toast, or flushToast). Undo drops the commit. A commit
// that shows a toast of its own (the failure it ran into) keeps that toast on
// screen, unless the next toast is what made it final. Reached as
// `model.toasts()`; main thread only, as the model is.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelToastsTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ToastCountdown.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUI::Model {

class AppModel;

class AppModelToasts final : public AppModelArea {
  public:
    using Topic = AppModelToastsTopic;

    using Action = std::function<void()>;

    explicit AppModelToasts(AppModel& model);

    static constexpr double toastSeconds = 4.0;  // shown for, without undo
    const std::optional<std::string>& toast() const { return toast_.get(); }
    // Set exactly while the toast has an undo action.
    const std::optional<ToastCountdown>& toastCountdown() const { return toastCountdown_.get(); }
    // Announced with `toast`.
    ToastKind toastKind() const { return toastKind_.get(); }
    const Action& toastUndo() const;
    Observed<AppModelToasts, double> undoSeconds{*this, Topic::undoSeconds, 8.0};

    // Runs the pending commit first, then shows `message` for undoSeconds
    // with an undo action, or toastSeconds without one.
    void showToast(std::string message, Action undo = {}, Action commit = {});
    // The same without undo or commit, for something that went wrong.
    void showFailureToast(std::string message);
    // A failure toast for a store call that just failed: `lead`, then why
    // when the store can tell.
    void showStoreFailureToast(const std::string& lead);
    // The same, for what to do next or why nothing was done.
    void showGuidanceToast(std::string message);
    // undo: drops the commit and runs the undo action; otherwise runs the
    // commit. Either way the toast closes.
    void dismissToast(bool undo);
    // Makes a pending commit final now and closes the toast: the quit path
    // calls it, since a commit still pending when the process ends never runs.
    void flushToast();
    // Whether a click on the toast leads somewhere; openToast follows it
    // and closes the toast as dismissToast(false) does.
    bool toastOpens() const;
    void openToast();
    // One toast each, in turn, for meetings a launch recovered after the
    // last run ended without stopping them; a click opens the meeting.
    void announceRecoveredRecordings(const std::vector<std::string>& meetingIDs);

    // How long a toast with an undo stays.
    void keepUndoFor(double seconds) { undoSeconds.set(seconds); }

  private:
    void closeToast();
    void present(std::string message, ToastKind kind, Action undo, Action commit, Action open = {});
    void closeToastNow(bool undo);
    void showNextAnnouncement();
    static QCoro::Task<void> toastTimer(OrvoRuntime::MainExecutor& executor,
                                        std::weak_ptr<AppModel> model, std::string message,
                                        double seconds, std::stop_token stop);

    Observed<AppModelToasts, std::optional<std::string>> toast_{*this, Topic::toast};
    Observed<AppModelToasts, std::optional<ToastCountdown>> toastCountdown_{*this,
                                                                            Topic::toastCountdown};
    Observed<AppModelToasts, ToastKind> toastKind_{*this, Topic::toast, ToastKind::confirmation};
    Action toastUndo_;
    Action toastCommit_;
    Action toastOpen_;
    // Counts the toasts presented, so that closing a toast after its commit
    // can tell whether the commit showed one of its own.
    std::uint64_t presented_ = 0;
    std::deque<std::string> recoveredAnnouncements_;
    // The timer that closes the current toast; stopping it cancels the timer.
    std::optional<std::stop_source> toastDismissal_;
};

// The model's toasts area, reached with the model only declared.
AppModelToasts& toastsOf(const AppModel& model);

}  // namespace OrvoUI::Model
