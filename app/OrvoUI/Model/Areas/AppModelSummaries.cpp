// A meeting's summary jobs, written or page, which the store runs; rewrites
// of a part of a page with an undo; version restores; and the choices of how
// a summary shows.

#include "OrvoUI/Model/Areas/AppModelSummaries.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Text/Text.h"

#include <exception>

namespace OrvoUI::Model {

namespace {

// Runs summary work for a meeting as coroutines that the store carries out, while this area holds
// the state views follow. A whole-summary job passes startSummaryJob, which checks the request and
// marks the meeting busy, then awaits the store and finishes in endSummaryJob. A rewrite of part
// of a page is tracked apart, in webPartBusy, and ends in a toast with an undo. After each await
// the model is locked again from a weak reference, as it may have gone meanwhile. The style and
// layout getters put a meeting's own choice before what the store holds.
constexpr std::string_view instructionToast = "Keep the instruction under 2,000 characters.";
constexpr std::string_view rewriteInstructionToast =
    "Write what to change, in under 2,000 characters.";
constexpr std::string_view summaryReason =
    "Enable AI, then generate the summary when you\u2019re ready.";
constexpr std::string_view pageReason =
    "Enable AI, then make the summary page when you\u2019re ready.";
constexpr std::string_view rewriteReason =
    "Enable AI, then change this part when you\u2019re ready.";
constexpr std::string_view regenerateReason =
    "Enable AI, then choose Generate summary when you\u2019re ready.";
constexpr std::string_view rewriteDoneToast = "Changed that part";

// A meeting with no entry counts as idle. A failed job keeps its entry, so finding one is not
// enough and its status is asked too.
bool isGenerating(const std::map<std::string, AIJobStatus>& jobs, const std::string& meetingID) {
    const auto found = jobs.find(meetingID);
    return found != jobs.end() && found->second.isGenerating();
}

}  // namespace

AppModelSummaries::AppModelSummaries(AppModel& model, AppModelToasts& toasts,
                                     AppModelAIAccess& aiAccess, AppModelAnalytics& analytics)
    : AppModelArea(model), toasts_(toasts), aiAccess_(aiAccess), analytics_(analytics) {}

void AppModelSummaries::installHooks(const AppModelHooks& hooks) {
    // Connects the three display settings to the hooks. The choices kept per meeting are not
    // passed on here.
    webSummaryLayout.tellChanges(hooks.onWebSummaryLayoutChange);
    summaryViewMode.tellChanges(hooks.onSummaryViewModeChange);
    showWebCitations.tellChanges(hooks.onShowWebCitationsChange);
}

// Returns true once the meeting is marked as generating; the caller must then reach endSummaryJob,
// or the meeting stays busy and later starts are refused. On false no job entry has been changed.
bool AppModelSummaries::startSummaryJob(const std::string& meetingID,
                                        const std::string& instruction, const std::string& reason) {
    if (!SummaryDocument::instructionIsValid(instruction)) {
        toasts_.showGuidanceToast(std::string(instructionToast));
        return false;
    }
    if (!aiAccess_.requireAI(AskScope::meeting(meetingID), reason)) return false;
    // Cleared before the busy check, so a request to compose closes even when a job already runs
    // for the meeting.
    summaryGenerationRequest.set(std::nullopt);
    // One job per meeting, written or page.
    if (isGenerating(summaryJobs.get(), meetingID)) return false;
    summaryJobs.update(
        [&](auto& jobs) { jobs.insert_or_assign(meetingID, AIJobStatus::generating()); });
    // Wall clock time, kept for the job's entry; the callers time the same job for analytics with
    // the executor's clock. The two values must not be mixed.
    const double startedAt = environment().wallClock();
    summaryJobStarted.update(
        [&](auto& started) { started.insert_or_assign(meetingID, startedAt); });
    return true;
}

// Success removes the job's entry, while a failure leaves its error there until the next start
// overwrites it. `started` is a reading of the executor's clock.
void AppModelSummaries::endSummaryJob(const std::string& meetingID, double started,
                                      const std::optional<AIServiceError>& error) {
    if (error) {
        summaryJobs.update(
            [&](auto& jobs) { jobs.insert_or_assign(meetingID, AIJobStatus::failed(*error)); });
    } else {
        summaryJobs.update([&](auto& jobs) { jobs.erase(meetingID); });
    }
    analytics_.trackSummary(meetingID, started, error);
    summaryJobStarted.update([&](auto& all) { all.erase(meetingID); });
}

// The strings are taken by value because the coroutine outlives the call that started it, and
// references to the caller's strings could dangle after the await.
QCoro::Task<void> AppModelSummaries::generateSummary(std::string meetingID,
                                                     std::string instruction) {
    assertMainThread();
    if (!startSummaryJob(meetingID, instruction, std::string(summaryReason))) co_return;
    const double started = environment().executor.now();
    const auto model = weakOf(model_);
    // Copied into the coroutine's frame so that the awaited call does not go through `this`, which
    // may be gone by the time it resumes.
    const auto store = model_.store_;
    std::optional<AIServiceError> error;
    try {
        co_await store->regenerateSummaryWithInstruction(meetingID, instruction);
    } catch (...) {
        // Never what(): a foreign error's text may carry a URL or the
        // server's words.
        error = AIServiceError::from(std::current_exception());
    }
    // From here on the area is reached only through `self`, which also keeps the model alive until
    // the job is closed.
    const auto self = model.lock();
    if (!self) co_return;
    summariesOf(*self).endSummaryJob(meetingID, started, error);
}

QCoro::Task<void> AppModelSummaries::generateWebSummary(std::string meetingID,
                                                        std::string instruction) {
    assertMainThread();
    if (!startSummaryJob(meetingID, instruction, std::string(pageReason))) co_return;
    const double started = environment().executor.now();
    // Read once, before the await, so that the page made and the choice recorded afterwards agree
    // even if another layout is picked meanwhile.
    const WebSummaryLayout layout = webLayout(meetingID);
    const auto model = weakOf(model_);
    const auto store = model_.store_;
    std::optional<AIServiceError> error;
    try {
        co_await store->generateWebSummary(meetingID, layout, instruction);
    } catch (...) {
        error = AIServiceError::from(std::current_exception());
    }
    const auto self = model.lock();
    if (!self) co_return;
    // A failed job leaves the layout and style choices as they were.
    if (!error) {
        summariesOf(*self).webLayoutChoice.update(
            [&](auto& choices) { choices.insert_or_assign(meetingID, layout); });
        // The stored page now answers the style.
        summariesOf(*self).summaryStyleChoice.update(
            [&](auto& choices) { choices.erase(meetingID); });
    }
    summariesOf(*self).endSummaryJob(meetingID, started, error);
}

QCoro::Task<void> AppModelSummaries::editWebSelection(std::string meetingID, std::string selection,
                                                      std::string instruction) {
    assertMainThread();
    // Blank text is refused separately here, as a rewrite needs something to change;
    // startSummaryJob asks only that the instruction be valid.
    if (!SummaryDocument::instructionIsValid(instruction) ||
        platform::text::trimmedWhiteSpace(instruction).empty()) {
        toasts_.showGuidanceToast(std::string(rewriteInstructionToast));
        co_return;
    }
    if (!aiAccess_.requireAI(AskScope::meeting(meetingID), std::string(rewriteReason))) co_return;
    // A second rewrite, or one during a whole-summary job, ends without a toast.
    if (webPartBusy.get().count(meetingID) || isGenerating(summaryJobs.get(), meetingID)) {
        co_return;
    }
    const WebSummaryLayout layout = webLayout(meetingID);
    // The page as it stands before the edit, kept for the undo. It must be read before the await,
    // since the store saves over it. With no page in this layout there is nothing to rewrite.
    std::optional<WebSummary> before = store().webSummary(meetingID, layout);
    if (!before) co_return;
    webPartBusy.update([&](auto& busy) { busy.insert(meetingID); });
    const auto model = weakOf(model_);
    const auto store = model_.store_;
    std::optional<std::string> failure;
    try {
        // The store saves the new page itself.
        co_await store->editWebSummary(meetingID, layout, selection, instruction);
    } catch (...) {
        failure = AIServiceError::from(std::current_exception()).message();
    }
    const auto self = model.lock();
    if (!self) co_return;
    if (failure) {
        toastsOf(*self).showFailureToast(std::move(*failure));
    } else {
        // The undo owns copies of the id, layout and old HTML, as it may run long after this
        // coroutine has ended. It writes back the whole earlier page, not just the changed part.
        toastsOf(*self).showToast(
            std::string(rewriteDoneToast),
            weakAction(*self, [meetingID, layout, html = std::move(before->html)](AppModel& m) {
                try {
                    storeOf(m).saveWebSummaryHTML(html, meetingID, layout);
                } catch (...) {
                    // An undo that did nothing says so, once the toast it
                    // ran from has closed.
                    environmentOf(m).executor.post(
                        [model = weakOf(m),
                         text = AIServiceError::from(std::current_exception()).message()] {
                            if (const auto self = model.lock())
                                toastsOf(*self).showFailureToast(text);
                        });
                }
            }));
    }
    // Reached after success and failure alike, so the meeting can be rewritten again.
    summariesOf(*self).webPartBusy.update([&](auto& busy) { busy.erase(meetingID); });
}

// Starts no job: it opens the composer that fits the style shown.
void AppModelSummaries::requestRegenerate(const std::string& meetingID) {
    assertMainThread();
    if (!aiAccess_.requireAI(AskScope::meeting(meetingID), std::string(regenerateReason))) return;
    // The text form's composer does not show over the page: the page is
    // made again through its own.
    if (summaryStyle(meetingID) == SummaryStyle::web)
        openWebRewrite(meetingID);
    else
        summaryGenerationRequest.set(meetingID);
}

void AppModelSummaries::restoreSummaryVersion(const std::string& meetingID, std::int64_t version) {
    assertMainThread();
    // Done first, so if the store throws, the comparison stays open and no toast claims a restore.
    store().restoreSummary(meetingID, version);
    summaryCompare.update([&](auto& compare) { compare.erase(meetingID); });
    toasts_.showToast("Restored version " + std::to_string(version));
}

// An explicit choice wins; otherwise one stored page in any layout is enough for web. A meeting
// with a page but text chosen shows text until that choice is erased, as generateWebSummary does.
SummaryStyle AppModelSummaries::summaryStyle(const std::string& meetingID) const {
    assertMainThread();
    const auto& choices = summaryStyleChoice.get();
    if (const auto found = choices.find(meetingID); found != choices.end()) return found->second;
    return store().webSummaryLayouts(meetingID).empty() ? SummaryStyle::text : SummaryStyle::web;
}

// Falls back in three steps: the meeting's own choice, the first layout stored for it, then the
// general setting.
WebSummaryLayout AppModelSummaries::webLayout(const std::string& meetingID) const {
    assertMainThread();
    const auto& choices = webLayoutChoice.get();
    if (const auto found = choices.find(meetingID); found != choices.end()) return found->second;
    const auto stored = store().webSummaryLayouts(meetingID);
    return stored.empty() ? webSummaryLayout.get() : stored.front();
}

void AppModelSummaries::chooseWebLayout(WebSummaryLayout layout, const std::string& meetingID) {
    assertMainThread();
    webLayoutChoice.update([&](auto& choices) { choices.insert_or_assign(meetingID, layout); });
    // The pick also becomes the general setting, which webLayout uses for meetings with neither a
    // choice nor a stored page.
    webSummaryLayout.set(layout);
}

}  // namespace OrvoUI::Model
