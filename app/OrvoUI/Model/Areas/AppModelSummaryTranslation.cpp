// A meeting's summary as one Markdown document: the text the summary tab
// shows, saving the user's edits, and translating it on this computer piece
// by piece into a draft that a failed run leaves for the next one to resume.

#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include "OrvoUI/Model/FreshID.h"
#include "OrvoUI/Model/PostedResume.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryTranslationPlan.h"
#include "OrvoUI/Model/TranslationHash.h"
#include "OrvoUI/Model/TranslationUnavailable.h"
#include "OrvoUI/Model/UnicodeText.h"

#include "Error/Error.h"

#include <algorithm>
#include <charconv>
#include <coroutine>
#include <exception>

namespace OrvoUI::Model {

// What one run carries from piece to piece, kept in the coroutine's frame. `lines` is the whole
// output document, `steps` the pieces to translate, and each step names the line its result goes
// to. `start` is the first step this run does itself; `completed` also counts the steps taken over
// from a failed draft.
struct AppModelSummaryTranslation::SummaryRun {
    std::string key;
    std::string target;
    // Fresh for each run and copied into its draft. It marks whose draft it is, because the key
    // alone is the same for two runs over the same text.
    std::string requestID;
    std::vector<std::string> lines;
    std::vector<SummaryTranslationPlan::Step> steps;
    std::size_t start = 0;
    std::int64_t completed = 0;
    TranslationCoordinator::Engine engine;
};

namespace {

constexpr std::string_view unsafeSummaryToast =
    "Use plain Markdown without embedded images or executable content.";
constexpr std::string_view summarySaveFailedToast =
    "Couldn\u2019t save the summary. Your text is still in the editor.";
constexpr std::string_view summaryNeedsModelToast =
    "Downloading the translation model (1.7 GB). Translate again when it is ready.";
constexpr std::string_view summaryPreparingToast =
    "Translation is preparing. Try again when it is ready.";
constexpr std::string_view summaryFailedToast = "Couldn\u2019t translate the summary. Try again.";

// The draft under the key when the run with this id owns it.
const SummaryTranslationDraft* ownedDraft(
    const std::map<std::string, SummaryTranslationDraft>& drafts, const std::string& key,
    const std::string& requestID) {
    // A draft that was removed and then begun again by a later run has the same key but another
    // id, so the earlier run gets null here and leaves it alone.
    const auto found = drafts.find(key);
    if (found == drafts.end() || found->second.requestID != requestID) return nullptr;
    return &found->second;
}

// A translation is kept on its document line.
std::string onOneLine(const std::string& text) {
    // "a\r\nb" becomes "a b": the \r before a \n is skipped and the \n turns into the space. A
    // lone \r or \n also gives one space. A line break let through would add a line to the draft,
    // and its line count would then no longer match the plan when a later run wants to resume.
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        joined.push_back(text[i] == '\n' || text[i] == '\r' ? ' ' : text[i]);
    }
    return joined;
}

}  // namespace

// Clears the busy flag on every way out of a run that set it.
struct AppModelSummaryTranslation::BusyScope {
    // Weak, so that a suspended run does not keep the model alive through its flag; once the model
    // is gone there is no flag left to clear.
    std::weak_ptr<AppModel> model;

    explicit BusyScope(std::weak_ptr<AppModel> owner) : model(std::move(owner)) {
        if (const auto self = model.lock())
            summaryTranslationOf(*self).summaryTranslationBusy.set(true);
    }
    ~BusyScope() {
        if (const auto self = model.lock())
            summaryTranslationOf(*self).summaryTranslationBusy.set(false);
    }
    // A copy would clear the flag when it is destroyed, while the run still goes on.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

AppModelSummaryTranslation::AppModelSummaryTranslation(AppModel& model, AppModelToasts& toasts,
                                                       AppModelTranslation& translation)
    : AppModelArea(model), toasts_(toasts), translation_(translation) {}

// For example "m1#3" when version 3 is current and "m1#0" when no version is. The key changes as
// soon as another version becomes current, which is how edits and translations stay with the
// version they were made for.
std::string AppModelSummaryTranslation::summaryDocumentKey(const std::string& meetingID) const {
    assertMainThread();
    const std::vector<SummaryVersion> versions = store().summaryVersions(meetingID);
    const auto current = std::find_if(versions.begin(), versions.end(),
                                      [](const SummaryVersion& v) { return v.isCurrent; });
    return meetingID + "#" + std::to_string(current == versions.end() ? 0 : current->number);
}

// Searches from the end, so an id that itself holds a "#" does no harm: "a#b#12" gives 12. "m1#",
// "m1#12x" and a number too large for 64 bits all give 0. A minus sign is parsed ("m1#-3" gives
// -3), so callers test for less than 1 and not just for 0.
std::int64_t AppModelSummaryTranslation::documentVersion(std::string_view documentKey) {
    const auto hash = documentKey.rfind('#');
    if (hash == std::string_view::npos) return 0;
    const std::string_view number = documentKey.substr(hash + 1);
    std::int64_t version = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), version);
    if (error != std::errc() || end != number.data() + number.size()) return 0;
    return version;
}

// Text, version and target language are all part of the key, so a change of any one gives another
// key. A running translation relies on this: it works the key out again and compares it to learn
// whether its work is still wanted.
std::string AppModelSummaryTranslation::summaryTranslationKey(const std::string& meetingID,
                                                              const std::string& markdown) const {
    assertMainThread();
    return summaryDocumentKey(meetingID) + ":" + translation_.translationTargetCode() + ":" +
           TranslationHash::sha256(markdown);
}

std::string AppModelSummaryTranslation::summaryMarkdown(const std::string& meetingID) const {
    assertMainThread();
    const auto& saved = summaryDocuments.get();
    // Looked up under the current version's key, so text saved for another version does not show
    // up here.
    if (const auto found = saved.find(summaryDocumentKey(meetingID)); found != saved.end()) {
        return found->second;
    }
    if (auto stored = store().summaryMarkdown(meetingID)) return std::move(*stored);
    return SummaryDocument::markdown(store().summary(meetingID));
}

bool AppModelSummaryTranslation::saveSummaryMarkdown(const std::string& markdown,
                                                     const std::string& meetingID) {
    assertMainThread();
    if (!SummaryDocument::isSafe(markdown)) {
        toasts_.showGuidanceToast(std::string(unsafeSummaryToast));
        return false;
    }
    // The store is written first and the map after it, so a failed save leaves summaryMarkdown()
    // returning what it did before.
    try {
        store().saveSummaryMarkdown(markdown, meetingID);
    } catch (...) {
        toasts_.showFailureToast(std::string(summarySaveFailedToast));
        return false;
    }
    summaryDocuments.update(
        [&](auto& entries) { entries[summaryDocumentKey(meetingID)] = markdown; });
    return true;
}

bool AppModelSummaryTranslation::saveSummaryMarkdown(const std::string& markdown,
                                                     const std::string& meetingID,
                                                     const std::string& documentKey) {
    assertMainThread();
    // The current version goes through the two-argument save. This also covers "m1#0" while no
    // version is current; once there is one, that key is refused below.
    if (documentKey == summaryDocumentKey(meetingID))
        return saveSummaryMarkdown(markdown, meetingID);
    const std::int64_t version = documentVersion(documentKey);
    // Refuses a key of another meeting, or one without a usable version number, before the store
    // is touched. No toast is shown in this case.
    if (!documentKey.starts_with(meetingID + "#") || version < 1) return false;
    if (!SummaryDocument::isSafe(markdown)) {
        toasts_.showGuidanceToast(std::string(unsafeSummaryToast));
        return false;
    }
    try {
        store().saveSummaryVersionMarkdown(markdown, meetingID, version);
    } catch (...) {
        toasts_.showFailureToast(std::string(summarySaveFailedToast));
        return false;
    }
    // Filed under the key that was passed in, not the current one, so summaryMarkdown() finds it
    // if that version becomes current again.
    summaryDocuments.update([&](auto& entries) { entries[documentKey] = markdown; });
    return true;
}

// Works on the key of the text, version and target as they are now; translations into other
// languages or of earlier texts stay. Erasing the draft is also what stops a run: its next
// ownership check finds nothing and ends it as cancelled.
void AppModelSummaryTranslation::removeSummaryTranslation(const std::string& meetingID) {
    assertMainThread();
    const std::string key = summaryTranslationKey(meetingID, summaryMarkdown(meetingID));
    if (summaryTranslations.get().count(key)) {
        summaryTranslations.modify([&](auto& entries) { entries.erase(key); });
    }
    if (summaryTranslationDrafts.get().count(key)) {
        summaryTranslationDrafts.modify([&](auto& drafts) { drafts.erase(key); });
    }
}

// Not a coroutine itself: it hands a weak pointer and its own copies of the arguments to a static
// one. A member coroutine would hold `this` across its waits, and that would dangle if the model
// went away meanwhile.
QCoro::Task<void> AppModelSummaryTranslation::translateSummary(std::string meetingID,
                                                               std::stop_token stop) {
    assertMainThread();
    return summaryTranslationTask(weakOf(model_), environment().executor, std::move(meetingID),
                                  std::move(stop));
}

// Fixes the key, waits its turn, gets an engine, opens a draft, then translates step by step and
// files the result. The model may be gone or changed after each wait, so it is locked again and
// the run checked again before the work goes on.
QCoro::Task<void> AppModelSummaryTranslation::summaryTranslationTask(
    std::weak_ptr<AppModel> model, OrvoRuntime::MainExecutor& executor, std::string meetingID,
    std::stop_token stop) {
    std::string key;
    if (const auto self = model.lock()) {
        const AppModelSummaryTranslation& area = summaryTranslationOf(*self);
        // Taken before the wait for other runs, so the run stands for the text as it was when
        // asked for. If that changes during the wait, summaryEngine() sees another key and the run
        // does not start.
        key = area.summaryTranslationKey(meetingID, area.summaryMarkdown(meetingID));
    } else {
        co_return;
    }
    // One run at a time, whatever the meeting.
    while (true) {
        if (const auto self = model.lock()) {
            // Nothing suspends between seeing the flag clear here and setting it below. On the one
            // main thread this keeps two waiting runs from both getting through.
            if (!summaryTranslationOf(*self).summaryTranslationBusy.get()) break;
        } else {
            co_return;
        }
        try {
            co_await executor.sleep(summaryTranslationPollSeconds, stop);
        } catch (const platform::CancellationError&) {
            // Nothing to undo yet: neither the flag nor a draft has been set.
            co_return;
        }
    }
    std::optional<SummaryRun> run;
    // Declared outside the block below so that it lasts until the coroutine ends, its catch
    // handlers included. The flag therefore clears after the draft has been marked failed or
    // erased, and a run waiting for its turn finds the draft in its final state.
    std::optional<BusyScope> busy;
    if (const auto self = model.lock()) {
        std::optional<TranslationCoordinator::Engine> engine =
            summaryTranslationOf(*self).summaryEngine(meetingID, key, stop);
        if (!engine) co_return;
        // Set before the run starts, so the flag is also cleared when startSummaryRun() finds
        // nothing to translate and returns none.
        busy.emplace(model);
        run = summaryTranslationOf(*self).startSummaryRun(meetingID, std::move(key),
                                                          std::move(*engine));
    }
    if (!run) co_return;

    try {
        // A fresh run begins at 0. One that resumes after 4 of 10 steps begins at index 4 and does
        // the remaining 6.
        for (std::size_t index = run->start; index < run->steps.size(); ++index) {
            const SummaryTranslationPlan::Step& step = run->steps[index];
            if (const auto self = model.lock()) {
                // Checked before the request too, so no engine time goes into a piece that is no
                // longer wanted.
                summaryTranslationOf(*self).checkSummaryRun(*run, meetingID, stop);
            } else {
                co_return;
            }
            // One request at a time; the call is named, not a temporary of
            // the awaiting expression, which g++ 12 destroys twice.
            auto call = [engine = run->engine,
                         requests = std::vector<TranslationCoordinator::Request>{
                             {step.text, step.source, run->target}}] { return engine(requests); };
            std::vector<std::optional<std::string>> results;
            std::exception_ptr failure;
            try {
                results = co_await executor.runInBackground(std::move(call), stop);
            } catch (const platform::CancellationError&) {
                throw;
            } catch (...) {
                // Held back until the check below has run. If the run is outdated by then, the
                // check throws a cancellation instead and the user sees no failure toast for it.
                failure = std::current_exception();
            }
            const auto self = model.lock();
            if (!self) co_return;
            // A result that comes back for a removed or outdated draft is
            // dropped, failed or not, so that it brings nothing back.
            summaryTranslationOf(*self).checkSummaryRun(*run, meetingID, stop);
            if (failure) std::rethrow_exception(failure);
            // One request must bring exactly one result. Another count, or an empty result, counts
            // as a failure: the draft stays with the steps done so far and the user gets a toast.
            if (results.size() != 1) throw SummaryTranslationFailure();
            if (!results.front()) throw TranslationUnavailable();
            summaryTranslationOf(*self).recordSummaryStep(*run, index, *results.front());
            // Another wait, during which the text or the draft may change. That is why the next
            // turn, and the finish after the last step, check the run again.
            co_await PostedResume{executor};
        }
        const auto self = model.lock();
        if (!self) co_return;
        summaryTranslationOf(*self).checkSummaryRun(*run, meetingID, stop);
        summaryTranslationOf(*self).finishSummaryRun(*run);
    } catch (const platform::CancellationError&) {
        // A cancelled run drops its draft and shows no toast; the handler below keeps the draft,
        // marked as failed, for the next run.
        if (const auto self = model.lock()) summaryTranslationOf(*self).endSummaryRun(*run, false);
    } catch (...) {
        if (const auto self = model.lock()) summaryTranslationOf(*self).endSummaryRun(*run, true);
    }
}

// The order matters: first whether the run is still wanted, then whether an engine is there. A run
// that is stopped, outdated or already done thus starts no download and shows no toast.
std::optional<TranslationCoordinator::Engine> AppModelSummaryTranslation::summaryEngine(
    const std::string& meetingID, const std::string& key, const std::stop_token& stop) {
    if (stop.stop_requested()) return std::nullopt;
    if (summaryTranslationKey(meetingID, summaryMarkdown(meetingID)) != key) return std::nullopt;
    // Another run may have finished the same text while this one waited for its turn.
    if (summaryTranslations.get().count(key)) return std::nullopt;
    AppModelTranslation& translation = translation_;
    translation.warmUpTranslation();
    if (translation.translationEngine.get().kind == TranslationEngineState::Kind::needsDownload) {
        toasts_.showGuidanceToast(std::string(summaryNeedsModelToast));
        // Starts the download but does not wait for it; this run ends here and the user translates
        // again later, as the toast says.
        translation.downloadTranslationModel();
        return std::nullopt;
    }
    if (!translation.translateTexts()) {
        // An engine that cannot come (no model and nowhere to download it
        // from, or a download that failed) says why; asking to wait would
        // never help.
        const TranslationEngineState& state = translation.translationEngine.get();
        if (state.kind == TranslationEngineState::Kind::unavailable ||
            state.kind == TranslationEngineState::Kind::failed) {
            toasts_.showFailureToast(state.label());
        } else {
            toasts_.showGuidanceToast(std::string(summaryPreparingToast));
        }
        return std::nullopt;
    }
    // The run keeps this engine for all of its steps.
    return translation.translateTexts();
}

// Called with no wait after summaryEngine() compared the key, so the plan is made from the same
// text the key was built from.
std::optional<AppModelSummaryTranslation::SummaryRun> AppModelSummaryTranslation::startSummaryRun(
    const std::string& meetingID, std::string key, TranslationCoordinator::Engine engine) {
    SummaryRun run;
    run.key = std::move(key);
    run.target = translation_.translationTargetCode();
    run.requestID = freshID();
    run.engine = std::move(engine);
    SummaryTranslationPlan plan(summaryMarkdown(meetingID), run.target, hooks().dominantLanguage);
    run.steps = std::move(plan.steps);
    run.lines = std::move(plan.output);
    const auto& drafts = summaryTranslationDrafts.get();
    // Resumes from failed drafts alone; another draft under the key is replaced below.
    if (const auto found = drafts.find(run.key); found != drafts.end() && found->second.failed) {
        // Keeps the count within the plan: with 10 steps, 12 becomes 10 and -1 becomes 0. Without
        // the lower bound a negative count would turn into a huge index.
        const std::size_t resumed = static_cast<std::size_t>(std::clamp<std::int64_t>(
            found->second.completed, 0, static_cast<std::int64_t>(run.steps.size())));
        std::vector<std::string> lines = SummaryTranslationPlan::lines(found->second.markdown);
        // A draft of another shape belongs to no plan of this text.
        if (resumed >= 1 && lines.size() == run.lines.size()) {
            // Start and lines are taken over together. With the old lines but a start of 0, the
            // finished pieces would be translated again and appended to lines that already hold
            // them.
            run.start = resumed;
            run.lines = std::move(lines);
        }
    }
    run.completed = static_cast<std::int64_t>(run.start);
    // With no steps the plan's own lines are the finished translation, so no draft is opened.
    if (run.steps.empty()) {
        summaryTranslations.update(
            [&](auto& entries) { entries[run.key] = unicode::join(run.lines, "\n"); });
        return std::nullopt;
    }
    // Must be in place before the first step, since checkSummaryRun() treats a missing draft as a
    // cancellation. It also replaces the failed draft it resumes from, clearing the mark and
    // putting this run's id on it.
    summaryTranslationDrafts.modify([&](auto& all) {
        all[run.key] = SummaryTranslationDraft{unicode::join(run.lines, "\n"), run.completed,
                                               static_cast<std::int64_t>(run.steps.size()), false,
                                               run.requestID};
    });
    return run;
}

// Comparing the rebuilt key covers the text, the version and the target at once; the draft's id
// covers removal. The exception ends in the task's cancellation handler, so the user is not told
// of a failure.
void AppModelSummaryTranslation::checkSummaryRun(const SummaryRun& run,
                                                 const std::string& meetingID,
                                                 const std::stop_token& stop) const {
    if (stop.stop_requested() ||
        summaryTranslationKey(meetingID, summaryMarkdown(meetingID)) != run.key ||
        !ownedDraft(summaryTranslationDrafts.get(), run.key, run.requestID)) {
        throw platform::CancellationError();
    }
}

void AppModelSummaryTranslation::recordSummaryStep(SummaryRun& run, std::size_t step,
                                                   const std::string& translation) {
    const SummaryTranslationPlan::Step& done = run.steps[step];
    const std::string text = onOneLine(translation);
    std::string& line = run.lines[static_cast<std::size_t>(done.line)];
    // A line that still holds just its prefix and the marker is waiting for its first piece, which
    // replaces the marker; later pieces are appended after a space. With prefix "- ", the pieces
    // "One." and "Two." give "- One." and then "- One. Two.". Steps of one line must therefore be
    // recorded in their order.
    if (line == done.prefix + std::string(SummaryTranslationDraft::pendingMarker)) {
        line = done.prefix + text;
    } else {
        line += " " + text;
    }
    // Equals the index of the next step: after index 4 it is 5. The draft gets this count together
    // with the matching lines, so a later run can go on from exactly there.
    ++run.completed;
    summaryTranslationDrafts.modify([&](auto& all) {
        all[run.key] = SummaryTranslationDraft{unicode::join(run.lines, "\n"), run.completed,
                                               static_cast<std::int64_t>(run.steps.size()), false,
                                               run.requestID};
    });
}

void AppModelSummaryTranslation::finishSummaryRun(const SummaryRun& run) {
    // The translation is filed before the draft goes, so there is no moment at which neither
    // exists.
    summaryTranslations.update(
        [&](auto& entries) { entries[run.key] = unicode::join(run.lines, "\n"); });
    summaryTranslationDrafts.modify([&](auto& all) { all.erase(run.key); });
}

void AppModelSummaryTranslation::endSummaryRun(const SummaryRun& run, bool failed) {
    // Touches the draft just while this run owns it. Without the test, a cancelled run could erase
    // a later run's draft, and a failed one would create an empty draft through operator[] where
    // the user had removed it.
    if (ownedDraft(summaryTranslationDrafts.get(), run.key, run.requestID)) {
        summaryTranslationDrafts.modify([&](auto& all) {
            if (failed) {
                all[run.key].failed = true;
            } else {
                all.erase(run.key);
            }
        });
    }
    if (failed) toasts_.showFailureToast(std::string(summaryFailedToast));
}

}  // namespace OrvoUI::Model
