// Usage analytics hooks: one recording counted from its start to its end,
// and one hook per feature that turns its outcome into events. Every
// mapping from the model's kinds to the events' is one table here.

#include "OrvoUI/Model/Areas/AppModelAnalytics.h"

#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SettingsAnalytics.h"

#include <set>
#include <utility>

namespace OrvoUI::Model {

namespace {

using Event = OrvoAnalytics::AnalyticsEvent;

// The one entry of `table` for `key`; every table lists every key.
template <class Key, class Value, std::size_t N>
Value lookUp(const std::pair<Key, Value> (&table)[N], Key key, Value otherwise) {
    // The first match wins, and a key without a row gives `otherwise`. For example, askOutcomes
    // has no row for providerError, so trackAsk reports it as AskOutcome::error.
    for (const auto& [from, to] : table) {
        if (from == key) return to;
    }
    return otherwise;
}

// A folder question is reported as allMeetings, so the two cannot be told apart in the events.
constexpr std::pair<AskScope::Kind, Event::AskScope> askScopes[] = {
    {AskScope::Kind::meeting, Event::AskScope::meeting},
    {AskScope::Kind::folder, Event::AskScope::allMeetings},
    {AskScope::Kind::live, Event::AskScope::live},
    {AskScope::Kind::allMeetings, Event::AskScope::allMeetings},
};

constexpr std::pair<AIFailureKind, Event::AskOutcome> askOutcomes[] = {
    {AIFailureKind::budgetExceeded, Event::AskOutcome::budgetExceeded},
    {AIFailureKind::offline, Event::AskOutcome::offline},
};

// Both kinds of timeout become one outcome. A kind without a row, such as unknown, is reported as
// error through summaryOutcome.
constexpr std::pair<AIFailureKind, Event::SummaryOutcome> summaryOutcomes[] = {
    {AIFailureKind::budgetExceeded, Event::SummaryOutcome::budgetExceeded},
    {AIFailureKind::invalidModelOutput, Event::SummaryOutcome::invalidOutput},
    {AIFailureKind::providerError, Event::SummaryOutcome::providerError},
    {AIFailureKind::providerTimeout, Event::SummaryOutcome::timeout},
    {AIFailureKind::timedOut, Event::SummaryOutcome::timeout},
    {AIFailureKind::offline, Event::SummaryOutcome::offline},
};

// Shared by trackSummary and trackLiveSummary, so the same failure gets the same outcome in final
// and live summaries.
Event::SummaryOutcome summaryOutcome(AIFailureKind kind) {
    return lookUp(summaryOutcomes, kind, Event::SummaryOutcome::error);
}

constexpr std::pair<SignInFailure, Event::SignInFailureReason> signInReasons[] = {
    {SignInFailure::cancelled, Event::SignInFailureReason::cancelled},
    {SignInFailure::network, Event::SignInFailureReason::network},
    {SignInFailure::invalidGrant, Event::SignInFailureReason::invalidGrant},
    {SignInFailure::serverError, Event::SignInFailureReason::serverError},
    {SignInFailure::unknown, Event::SignInFailureReason::unknown},
};

// A cancelled sign-in shows no error, so it has no code.
constexpr std::pair<Event::SignInFailureReason, Event::ErrorCode> signInErrorCodes[] = {
    {Event::SignInFailureReason::network, Event::ErrorCode::offline},
    {Event::SignInFailureReason::invalidGrant, Event::ErrorCode::unauthorized},
    {Event::SignInFailureReason::serverError, Event::ErrorCode::serviceUnavailable},
    {Event::SignInFailureReason::unknown, Event::ErrorCode::unknown},
};

// The live summary's states that report an outcome; off and waiting report
// nothing.
constexpr std::pair<LiveSummaryState, Event::ErrorCode> liveSummaryErrorCodes[] = {
    {LiveSummaryState::budget, Event::ErrorCode::budgetExceeded},
    {LiveSummaryState::offline, Event::ErrorCode::offline},
};

Event::Sources analyticsSources(const CaptureSources& sources) {
    // The microphone decides first: systemAudio is read only when the microphone is on, to tell
    // micAndSystem from micOnly.
    if (!sources.microphone) return Event::Sources::systemOnly;
    return sources.systemAudio ? Event::Sources::micAndSystem : Event::Sources::micOnly;
}

// Only the `failed` case counts as a summary that was tried. For any other case trackSummary
// returns before sending either of its events.
bool sendsNoSummaryEvent(const AIServiceError& error) {
    return error.errorCase() != AIServiceError::Case::failed;
}

}  // namespace

// The sink starts as the shared one that does no analytics, so sendEvent can use it from the start
// without a null check.
AppModelAnalytics::AppModelAnalytics(AppModel& model, AppModelToasts& toasts,
                                     AppModelSettings& settings)
    : AppModelArea(model),
      sink_(OrvoAnalytics::NoAnalytics::shared()),
      toasts_(toasts),
      settings_(settings) {}

void AppModelAnalytics::installHooks(const AppModelHooks& hooks) {
    shareDiagnostics.tellChanges(hooks.onShareDiagnosticsChange);
}

void AppModelAnalytics::sendEvent(const AnalyticsEvent& event) const {
    sink_->track(event);
}

// The sources are kept in analyticsRecording_ so that the stop event names the same ones as the
// start event, even if the setting changes during the recording.
void AppModelAnalytics::recordingDidStart(AnalyticsEvent::RecordingTrigger trigger) {
    assertMainThread();
    const auto sources = analyticsSources(settings_.captureSources());
    analyticsRecording_ = RecordingAnalytics{sources};
    // A banner already up at the start is not a change the watch reports.
    analyticsLastBanner_ = live().banner();
    sendEvent(Event::RecordingStarted{sources, live().aiEnabled(), trigger});
}

void AppModelAnalytics::recordingDidEnd(AnalyticsEvent::EndReason reason) {
    assertMainThread();
    // The kept record lets each start be ended once: it is cleared below, so a second end, or an
    // end without a start, sends nothing. A quit after a normal stop is therefore not counted
    // again.
    if (!analyticsRecording_) return;
    const auto sources = analyticsRecording_->sources;
    analyticsRecording_.reset();
    // Counts distinct speakers, not lines: lines by a, b and a give 2. The lines, the elapsed time
    // and the AI flag are read from the live session here, so call this before the session is
    // cleared.
    std::set<std::string> speakers;
    for (const auto& line : live().lines()) speakers.insert(line.speakerID);
    sendEvent(
        Event::RecordingStopped{Event::durationBucket(static_cast<double>(live().elapsedSeconds())),
                                sources, live().aiEnabled(), reason,
                                Event::speakersBucket(static_cast<std::int64_t>(speakers.size()))});
}

// Goes through recordingDidEnd, so quitting with no recording under way sends nothing.
void AppModelAnalytics::recordingInterruptedByQuit() {
    recordingDidEnd(Event::EndReason::appQuit);
}

// `started` must come from the same executor clock that is read here: started at 10.0 and answered
// at 12.5, the wait put into a bucket is 2.5. An answer not found in the transcript is still a
// successful ask, with its own outcome.
void AppModelAnalytics::trackAsk(const AskScope& scope, double started, const Answer& answer) {
    assertMainThread();
    const auto kind = lookUp(askScopes, scope.kind, Event::AskScope::allMeetings);
    sendEvent(Event::AskUsed{
        kind,
        answer.notInTranscript ? Event::AskOutcome::notInTranscript : Event::AskOutcome::answered,
        Event::latencyBucket(environment().executor.now() - started)});
}

// An error with a failure kind sends two events, one for the ask and one for the error shown. An
// error without a kind sends only the first, with neither outcome nor latency.
void AppModelAnalytics::trackAsk(const AskScope& scope, double started,
                                 const AIServiceError& error) {
    assertMainThread();
    const auto kind = lookUp(askScopes, scope.kind, Event::AskScope::allMeetings);
    const auto failure = error.failureKind();
    if (!failure) {
        // Refused before anything was asked: no outcome and no wait to tell.
        sendEvent(Event::AskUsed{kind, std::nullopt, std::nullopt});
        return;
    }
    // Kinds other than budgetExceeded and offline all become error in this event; the ErrorShown
    // event after it carries the code of the kind itself.
    sendEvent(Event::AskUsed{kind, lookUp(askOutcomes, *failure, Event::AskOutcome::error),
                             Event::latencyBucket(environment().executor.now() - started)});
    sendEvent(Event::ErrorShown{errorCode(*failure), scope.kind == AskScope::Kind::live
                                                         ? Event::ErrorSurface::live
                                                         : Event::ErrorSurface::ask});
}

// No error means the summary succeeded and one event is sent. A failure sends the same event with
// its outcome, then ErrorShown.
void AppModelAnalytics::trackSummary(const std::string& meetingID, double started,
                                     const std::optional<AIServiceError>& error) {
    assertMainThread();
    if (error && sendsNoSummaryEvent(*error)) return;
    // The meeting is looked up only for its template. If the store does not have it, the event is
    // still sent, with no template given to templateKind.
    const auto meeting = store().meeting(meetingID);
    const auto kind = Event::templateKind(
        meeting ? std::optional<std::string_view>(meeting->template_) : std::nullopt);
    const auto latency = Event::latencyBucket(environment().executor.now() - started);
    if (!error) {
        sendEvent(Event::SummaryGenerated{kind, latency, Event::SummaryOutcome::ok,
                                          Event::SummaryMode::final});
        return;
    }
    // A failed error that names no kind is treated as unknown, which has no row in summaryOutcomes
    // and so is reported as error.
    const auto failure = error->failureKind().value_or(AIFailureKind::unknown);
    sendEvent(
        Event::SummaryGenerated{kind, latency, summaryOutcome(failure), Event::SummaryMode::final});
    sendEvent(Event::ErrorShown{errorCode(failure), Event::ErrorSurface::summary});
}

// Unlike the other trackers, this takes a duration already measured, not a start time. `failure`
// matters only in the error state; the other states fix their outcome themselves.
void AppModelAnalytics::trackLiveSummary(LiveSummaryState state,
                                         std::optional<AIFailureKind> failure, double seconds,
                                         const std::string& meetingID) {
    assertMainThread();
    Event::SummaryOutcome outcome = Event::SummaryOutcome::ok;
    // Off and waiting return before the last state is stored, so they do not count as a change:
    // offline, waiting, offline shows one error, not two.
    switch (state) {
        case LiveSummaryState::off:
        case LiveSummaryState::waiting:
            return;
        case LiveSummaryState::ok:
            outcome = Event::SummaryOutcome::ok;
            break;
        case LiveSummaryState::offline:
            outcome = Event::SummaryOutcome::offline;
            break;
        case LiveSummaryState::error:
            outcome = failure ? summaryOutcome(*failure) : Event::SummaryOutcome::error;
            break;
        case LiveSummaryState::budget:
            outcome = Event::SummaryOutcome::budgetExceeded;
            break;
    }
    const auto meeting = store().meeting(meetingID);
    sendEvent(Event::SummaryGenerated{
        Event::templateKind(meeting ? std::optional<std::string_view>(meeting->template_)
                                    : std::nullopt),
        Event::latencyBucket(seconds), outcome, Event::SummaryMode::live});

    // Stored on each reported outcome, ok included, and compared only with the one just before.
    // Offline, offline, ok, offline sends ErrorShown for the first and the fourth; offline,
    // budget, offline sends it three times. SummaryGenerated has gone out for every one of them by
    // then.
    const auto previous = std::exchange(analyticsLiveSummaryState_, state);
    // A failing state is shown once until an ok in between re-arms it.
    if (state == LiveSummaryState::ok || previous == state) return;
    // The error state takes its code from the failure, or unknown without one. The table serves
    // the states that imply their own code, offline and budget.
    const auto code = state == LiveSummaryState::error
                          ? (failure ? errorCode(*failure) : Event::ErrorCode::unknown)
                          : lookUp(liveSummaryErrorCodes, state, Event::ErrorCode::unknown);
    sendEvent(Event::ErrorShown{code, Event::ErrorSurface::live});
}

// Only the bucket of the count goes into the event, not the exact number of results.
void AppModelAnalytics::trackSearch(std::int64_t resultCount, AnalyticsEvent::SearchScope scope) {
    assertMainThread();
    sendEvent(Event::SearchUsed{Event::countBucket(resultCount), scope});
}

void AppModelAnalytics::trackExport(AnalyticsEvent::ExportFormat format,
                                    std::optional<AnalyticsEvent::ExportDestination> destination) {
    assertMainThread();
    sendEvent(Event::ExportUsed{format, destination});
}

void AppModelAnalytics::trackSettingChange(const AnalyticsEvent::SettingChange& change) {
    assertMainThread();
    sendEvent(Event::SettingsChanged{change});
}

// The outcome is read from the account, not passed in, so call this once the sign-in attempt has
// ended and before another one changes what the account reports.
void AppModelAnalytics::trackSignIn(AnalyticsEvent::SignInTrigger trigger) {
    assertMainThread();
    if (account().isSignedIn()) {
        sendEvent(Event::SignInCompleted{trigger});
        return;
    }
    // Cancelled is what remains when the account is signed out with neither a failure nor an
    // error. A recorded failure is used before lastError, which alone gives only unknown.
    Event::SignInFailureReason reason = Event::SignInFailureReason::cancelled;
    if (const auto failure = account().lastSignInFailure()) {
        reason = lookUp(signInReasons, *failure, Event::SignInFailureReason::unknown);
    } else if (account().lastError()) {
        reason = Event::SignInFailureReason::unknown;
    }
    sendEvent(Event::SignInFailed{reason, trigger});
    // SignInFailed has already been sent for a cancelled attempt; only the ErrorShown event is
    // left out.
    if (reason == Event::SignInFailureReason::cancelled) return;
    sendEvent(Event::ErrorShown{lookUp(signInErrorCodes, reason, Event::ErrorCode::unknown),
                                Event::ErrorSurface::signIn});
}

void AppModelAnalytics::resetAnalyticsID() {
    assertMainThread();
    if (hooks().onResetAnalyticsID) hooks().onResetAnalyticsID();
    toasts_.showToast("New analytics ID \u00b7 unsent events deleted");
}

}  // namespace OrvoUI::Model
