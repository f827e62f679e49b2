// Translation beside the transcript: the live feed that queues a recording's
// lines as they arrive and refines its finished paragraphs, and what the
// transcript views read of a paragraph's translation and the commands they
// offer on it.

#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include "OrvoUI/Model/Areas/AppModel.h"

#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace OrvoUI::Model {
namespace {

using LinePriority = TranslationCoordinator::Priority;
using EntryKind = TranslationCoordinator::Entry::State::Kind;

// Offered on every pass: the coordinator skips what it already has.
constexpr std::size_t reofferedTail = 4;

// Turns a coordinator entry into what a line shows: the text is set only when the translation is
// done, the status for done, pending and failed. A line with no entry and a line already in the
// target language look alike to callers, since both give two nones.
std::pair<std::optional<std::string>, std::optional<LineTranslationStatus>> shownEntry(
    const std::optional<TranslationCoordinator::Entry>& entry) {
    if (!entry) return {std::nullopt, std::nullopt};
    switch (entry->state.kind) {
        case EntryKind::sameLanguage:
            return {std::nullopt, std::nullopt};
        case EntryKind::pending:
            return {std::nullopt, LineTranslationStatus::pending};
        case EntryKind::failed:
            return {std::nullopt, LineTranslationStatus::failed};
        case EntryKind::done:
            return {entry->state.text, LineTranslationStatus::done};
    }
    // Reached only by a kind outside the listed values; the switch has no default.
    return {std::nullopt, std::nullopt};
}

}  // namespace

// The live feed.

void AppModelTranslation::watchLiveLines() {
    assertMainThread();
    // The watch reports one change, so the reaction arms it again; without that the feed would
    // stop after the first line.
    model_.watchOnce({.live = {LiveSession::Topic::lines, LiveSession::Topic::state,
                               LiveSession::Topic::recordedMeeting}},
                     [](AppModel& model) {
                         translationOf(model).liveLinesChanged();
                         translationOf(model).watchLiveLines();
                     });
}

// Each pass works from the session's whole line list instead of a difference, so one pass can
// cover several changes. What was already handed over is remembered in liveTranslationFed_, and
// lastLiveParagraph_ carries the last paragraph from one pass to the next.
void AppModelTranslation::liveLinesChanged() {
    assertMainThread();
    const LiveState state = live().state();
    const bool idle = state == LiveState::idle;
    // Only crossing between idle and not idle counts, plus the very first pass. Going from
    // recording to paused applies nothing and leaves lastLiveState_ at recording, so that field is
    // not the latest state.
    if (!lastLiveState_ || (*lastLiveState_ == LiveState::idle) != idle) {
        lastLiveState_ = state;
        applyResidency();
    }
    // The next recording starts with nothing fed, no paragraph to close and no adopted meeting, so
    // even a meeting ID seen before is adopted again.
    if (idle) {
        liveTranslationFed_.clear();
        lastLiveParagraph_.reset();
        liveTranslationMeetingID_.reset();
        return;
    }

    const std::vector<TranscriptLine> lines = live().lines();
    const std::optional<std::string> recorded = live().recordedMeetingID();
    // Runs once per meeting ID, which may arrive after the first lines: those were offered without
    // a meeting, and adopt now gets their IDs together with it. It stands before the check of
    // automatic translation, so that the pending context is attached even when translation is off.
    if (recorded && recorded != liveTranslationMeetingID_) {
        liveTranslationMeetingID_ = recorded;
        std::vector<std::string> ids;
        ids.reserve(lines.size());
        for (const TranscriptLine& line : lines) ids.push_back(line.id);
        translations().adopt(ids, *recorded);
        context_.attachPendingContext(*recorded);
    }

    // Leaves before any line is marked as fed, so lines that arrive while this is off still count
    // as fresh on the first pass after it is turned on.
    if (!autoTranslateTranscript.get()) return;
    // While the model loads, lines wait for it in the queue; without an
    // engine in any other state nothing is queued and nothing is said.
    if (!translateTexts() && translationEngine.get().kind != TranslationEngineState::Kind::loading)
        return;

    const auto& entries = translations().entries();
    std::vector<TranscriptLine> fresh;
    for (const TranscriptLine& line : lines) {
        // The insertion comes first in the condition so that it runs for every line. A line fed
        // earlier is fresh again when the coordinator holds no entry for it.
        if (liveTranslationFed_.insert(line.id).second || !entries.count(line.id)) {
            fresh.push_back(line);
        }
    }
    std::vector<TranscriptLine> offered = fresh;
    // With 10 lines the tail starts at index 6 and covers 6 to 9; with 3 lines it starts at 0. The
    // size is compared first because the unsigned subtraction would wrap around.
    const std::size_t tailStart = lines.size() > reofferedTail ? lines.size() - reofferedTail : 0;
    for (std::size_t i = tailStart; i < lines.size(); ++i) {
        // Keeps a line that is both fresh and in the tail from being offered twice. Tail lines
        // follow the fresh ones, so with 10 lines and only index 9 fresh the order is 9, 6, 7, 8.
        if (std::find(fresh.begin(), fresh.end(), lines[i]) == fresh.end()) {
            offered.push_back(lines[i]);
        }
    }
    if (!offered.empty()) translations().translate(offered, recorded, LinePriority::live);

    // Lines the session no longer lists are dropped from the coordinator and from the fed set.
    // Their IDs are collected first, because erasing from the set while looping over it would
    // invalidate the loop's iterator.
    std::unordered_set<std::string> current;
    current.reserve(lines.size());
    for (const TranscriptLine& line : lines) current.insert(line.id);
    std::vector<std::string> gone;
    for (const std::string& id : liveTranslationFed_) {
        if (!current.count(id)) gone.push_back(id);
    }
    if (!gone.empty()) {
        translations().forget(gone);
        for (const std::string& id : gone) liveTranslationFed_.erase(id);
    }

    if (!refineParagraphTranslations.get()) return;
    const std::vector<TranscriptParagraph> paragraphs =
        TranscriptParagrapher::paragraphs(lines, TranscriptParagraphRules::standard());
    if (lastLiveParagraph_ && !paragraphs.empty() &&
        paragraphs.back().id() != lastLiveParagraph_->id()) {
        // The previous last paragraph has been closed by the next one.
        const std::string closed = lastLiveParagraph_->id();
        // Looked up anew because the remembered copy may be out of date: if it held two lines and
        // a third came along with the next paragraph, the version with three is sent. A paragraph
        // whose ID is gone, or that has one line, is not requested.
        const auto found = std::find_if(
            paragraphs.begin(), paragraphs.end(),
            [&](const TranscriptParagraph& paragraph) { return paragraph.id() == closed; });
        if (found != paragraphs.end() && found->lines.size() > 1) requestTranslation(*found, true);
    }
    // Outside recording no next paragraph may come to close the last one, so it is requested as it
    // stands.
    if (state != LiveState::recording && !paragraphs.empty() &&
        paragraphs.back().lines.size() > 1) {
        requestTranslation(paragraphs.back(), true);
    }
    if (paragraphs.empty()) {
        lastLiveParagraph_.reset();
    } else {
        lastLiveParagraph_ = paragraphs.back();
    }
}

// Queries.

std::optional<ParagraphTranslationState> AppModelTranslation::translationState(
    const TranscriptParagraph& paragraph) const {
    assertMainThread();
    // Turning the display off hides translations without removing them; the stored ones show again
    // with the next mode.
    if (translationDisplayMode.get() == TranslationDisplayMode::off) return std::nullopt;
    ParagraphTranslationState state;
    state.lines.reserve(paragraph.lines.size());
    for (const TranscriptLine& line : paragraph.lines) {
        auto [text, status] = shownEntry(translations().entry(line.id));
        // A line without a translation is added too, so these match the paragraph's lines in
        // number and order.
        state.lines.push_back({line.id, std::move(text), status});
    }
    // The paragraph's ID is the key to its refined text and to the sets of running and failed
    // requests, which are kept apart from the state of its single lines.
    const std::string key = paragraph.id();
    state.refined = paragraphTranslation(key);
    state.refining = translatingParagraphs.get().count(key) > 0;
    state.failed = failedParagraphs.get().count(key) > 0;
    state.target = translationTargetCode();
    if (!state.hasContent()) return std::nullopt;
    return state;
}

// Unlike translationState this ignores the display mode, and it leaves out lines that have nothing
// to show.
AppModelTranslation::LineTranslationStates AppModelTranslation::lineTranslationStates(
    const TranscriptParagraph& paragraph) const {
    assertMainThread();
    LineTranslationStates states;
    for (const TranscriptLine& line : paragraph.lines) {
        auto shown = shownEntry(translations().entry(line.id));
        // Tests the status, not the text, so pending and failed lines are kept although they have
        // no text.
        if (shown.second) states.lines[line.id] = std::move(shown);
    }
    states.paragraph = paragraphTranslation(paragraph.id());
    return states;
}

std::optional<std::string> AppModelTranslation::translation(const std::string& lineID) const {
    assertMainThread();
    return translations().text(lineID);
}

std::optional<std::string> AppModelTranslation::paragraphTranslation(const std::string& key) const {
    assertMainThread();
    const auto& map = translatedParagraphs.get();
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

// Returns a copy, so the caller holds nothing inside the observed map, which may change later.
std::optional<TranslationSelection> AppModelTranslation::selectionTranslation(
    const std::string& key) const {
    assertMainThread();
    const auto& map = translatedSelections.get();
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

// Actions.

ParagraphActions::Translation AppModelTranslation::translationActions(
    const TranscriptParagraph& paragraph, std::function<std::vector<TranscriptLine>()> all,
    const std::optional<std::string>& meetingID) {
    assertMainThread();
    // The callbacks hold the model weakly: they don't keep it alive, and once it is gone they do
    // nothing.
    const std::weak_ptr<AppModel> weak = weakOf(model_);
    const std::string key = paragraph.id();
    // One copy for all the callbacks: a long transcript makes these for
    // every paragraph it shows.
    const auto held = std::make_shared<const TranscriptParagraph>(paragraph);
    // Changes the mode only from off, so a request never overrides another mode the user has
    // chosen.
    const auto showSideBySide = [](AppModelTranslation& translation) {
        if (translation.translationDisplayMode.get() == TranslationDisplayMode::off) {
            translation.translationDisplayMode.set(TranslationDisplayMode::sideBySide);
        }
    };
    // The paragraph holding these is made anew when what they change is
    // announced, and they go with it while one still runs: each hands on
    // copies of what it holds, never its captures.
    ParagraphActions::Translation actions;
    // This and the display mode are values from the moment the actions are made; the two change
    // callbacks at the end write to the model, not to this copy.
    actions.liveTranslation = autoTranslateTranscript.get();
    actions.displayMode = translationDisplayMode.get();
    actions.onTranslateParagraph = [weak, held, showSideBySide] {
        const auto model = weak.lock();
        if (!model) return;
        const auto paragraph = held;
        showSideBySide(translationOf(*model));
        translationOf(*model).requestTranslation(*paragraph, false);
    };
    actions.onTranslateAll = [weak, all = std::move(all), meetingID, showSideBySide] {
        const auto model = weak.lock();
        if (!model) return;
        AppModelTranslation& translation = translationOf(*model);
        showSideBySide(translation);
        // The lines are fetched when the command runs, so it covers those that came after the
        // actions were made. A missing `all` counts as no lines.
        const std::vector<TranscriptLine> lines = all ? all() : std::vector<TranscriptLine>{};
        // The engine is warmed up only when there are lines and a translator; otherwise the
        // command ends with just the display mode changed.
        if (lines.empty() || !translation.translatorAvailable()) return;
        translation.warmUpTranslation();
        const std::optional<std::string> meeting = meetingID;
        translationsOf(*model).translate(lines, meeting, LinePriority::backlog);
    };
    actions.onTranslateSelection = [weak, held](const std::string& selection) {
        const auto paragraph = held;
        if (const auto model = weak.lock())
            translationOf(*model).requestSelectionTranslation(*paragraph, selection);
    };
    actions.onRetry = [weak, held] {
        const auto paragraph = held;
        if (const auto model = weak.lock()) translationOf(*model).retryTranslation(*paragraph);
    };
    actions.onRetranslate = [weak, held, key] {
        const auto model = weak.lock();
        if (!model) return;
        AppModelTranslation& translation = translationOf(*model);
        const auto paragraph = held;
        // Whether the paragraph has a refined translation is read at the press, and before
        // retranslate starts, so the answer doesn't depend on what that call does to the stored
        // one.
        translation.retranslate(*paragraph, translation.translatedParagraphs.get().count(key) > 0);
    };
    actions.onHide = [weak, key] {
        const std::string id = key;
        if (const auto model = weak.lock()) translationOf(*model).clearParagraphTranslation(id);
    };
    actions.onClearSelection = [weak, key] {
        const std::string id = key;
        if (const auto model = weak.lock()) translationOf(*model).clearSelectionTranslation(id);
    };
    actions.onLiveTranslationChanged = [weak](bool on) {
        if (const auto model = weak.lock()) translationOf(*model).autoTranslateTranscript.set(on);
    };
    actions.onDisplayModeChanged = [weak](TranslationDisplayMode mode) {
        if (const auto model = weak.lock()) translationOf(*model).translationDisplayMode.set(mode);
    };
    return actions;
}

}  // namespace OrvoUI::Model
