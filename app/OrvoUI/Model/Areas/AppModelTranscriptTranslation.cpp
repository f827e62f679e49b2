// Translating the transcript: lines through the coordinator, whole paragraphs
// and selections through the engine one text at a time, shown word by word,
// paragraphs kept in the store and restored from it.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"

#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranslationGrammar.h"
#include "OrvoUI/Model/TranslationHash.h"

#include "Error/Error.h"
#include "Text/Text.h"

#include <algorithm>
#include <exception>

namespace OrvoUI::Model {
namespace {

// A paragraph or selection request records what is wanted, spawns a coroutine, and shows the
// outcome only if that record still stands. For paragraphs the record is a signature in
// paragraphTranslationRequests_, which moves to paragraphTranslationResults_ on success; for
// selections it is the entry in translatedSelections. Hiding a translation or changing the target
// removes the records, which is how late answers are dropped. The coroutines hold the model weakly
// and lock it again after each wait. Reveals of both kinds share translationRevealTasks_, with one
// stop source per key.
constexpr std::string_view selectionPrefix = "selection:";
constexpr std::string_view failedToast = "Local translation failed";

// Paragraph and selection reveals live in the same map, so the prefix keeps one from stopping the
// other: paragraph "x" reveals under "x", a selection inside it under "selection:x".
std::string selectionRevealKey(const std::string& key) {
    return std::string(selectionPrefix) + key;
}

// Requests, stored translations and restored ones all take the source language from here, so they
// agree on it for the same paragraph.
std::string paragraphSource(const TranscriptParagraph& paragraph) {
    return TranslationCoordinator::sourceLanguage(
        paragraph.language(TranscriptParagraphRules::standard().languageShare));
}

// The text the engine gets, corrected for the source language. It is also the text half of the
// signature, so a restored paragraph matches a later request only because both build it here.
std::string requestText(const TranscriptParagraph& paragraph, const std::string& source) {
    return TranslationGrammar::correct(paragraph.plainText(false), source);
}

// Target "de" and text "Hello" give "de|Hello"; a change of either makes a different signature and
// so lets a new request through.
std::string signatureOf(const std::string& target, const std::string& text) {
    return target + "|" + text;
}

// Regroups lines under the standard rules. Storing and restoring both rely on this grouping, since
// a stored translation is found by the first line of its paragraph.
std::vector<TranscriptParagraph> standardParagraphs(const std::vector<TranscriptLine>& lines) {
    return TranscriptParagrapher::paragraphs(lines, TranscriptParagraphRules::standard());
}

bool holdsLine(const std::vector<TranscriptLine>& lines, const std::string& lineID) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const TranscriptLine& line) { return line.id == lineID; });
}

// The pieces between single spaces, empty ones dropped.
std::vector<std::string> revealedWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    // The bound includes text.size() because a trailing space moves start there; the search then
    // finds nothing and the loop breaks. "a  b " gives "a" and "b": the empty piece between the
    // two spaces and the one at the end fail the end > start test.
    while (start <= text.size()) {
        const std::size_t space = text.find(' ', start);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        if (end > start) words.push_back(text.substr(start, end - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return words;
}

// count must not exceed words.size(), as the index is not checked. Two of "a", "b", "c" give "a
// b".
std::string joinedWords(const std::vector<std::string>& words, std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) joined += ' ';
        joined += words[i];
    }
    return joined;
}

}  // namespace

// Edits for the observed maps and sets. Each looks at the current content through get() and calls
// modify only if the edit would change it, so showing the same text twice tells observers nothing.
struct AppModelTranslation::Entries {
    // Each announces only a real change.
    template <class Field, class Value>
    static void put(Field& field, const std::string& key, const Value& value) {
        const auto& map = field.get();
        if (const auto found = map.find(key); found != map.end() && found->second == value) return;
        field.modify([&](auto& entries) { entries[key] = value; });
    }

    template <class Field>
    static void erase(Field& field, const std::string& key) {
        if (!field.get().count(key)) return;
        field.modify([&](auto& entries) { entries.erase(key); });
    }

    template <class Field>
    static void insertKey(Field& field, const std::string& key) {
        if (field.get().count(key)) return;
        field.modify([&](std::set<std::string>& keys) { keys.insert(key); });
    }

    template <class Field>
    static void clear(Field& field) {
        if (field.get().empty()) return;
        field.modify([](auto& entries) { entries.clear(); });
    }
};

// Fingerprint of a paragraph for one target, kept with its stored translation so that restoring
// can tell whether the lines are still the same. The separators keep ids, texts and lines apart:
// target "de" with lines a "Hi" and b "Yo" hashes "de|a", 0x1f, "Hi", 0x1e, "b", 0x1f, "Yo".
// Another layout would match no key already stored, and those translations would no longer be
// restored.
std::string AppModelTranslation::spanKey(const TranscriptParagraph& paragraph,
                                         const std::string& target) {
    // Stored beside the translation: every byte of this text is fixed.
    std::string text = target + "|";
    for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
        if (i > 0) text += '\x1e';
        text += paragraph.lines[i].id;
        text += '\x1f';
        text += paragraph.lines[i].text;
    }
    return TranslationHash::sha256(text);
}

// Queueing lines.

void AppModelTranslation::translateAll() {
    assertMainThread();
    // A meeting on screen wins even while a recording is running; the live lines are taken only
    // when no meeting is shown.
    if (const auto shown = navigation_.currentMeetingID()) {
        translateLines(store().transcript(*shown), shown,
                       TranslationCoordinator::Priority::backlog);
        return;
    }
    translateLines(live().lines(), live().recordedMeetingID(),
                   TranslationCoordinator::Priority::backlog);
}

// The common gate to the coordinator for bulk requests: with no lines or no translator it returns
// silently, before any warm-up.
void AppModelTranslation::translateLines(const std::vector<TranscriptLine>& lines,
                                         const std::optional<std::string>& meetingID,
                                         TranslationCoordinator::Priority priority) {
    assertMainThread();
    if (lines.empty() || !translatorAvailable()) return;
    warmUpTranslation();
    translations().translate(lines, meetingID, priority);
}

void AppModelTranslation::requestTranslations(const std::vector<TranscriptParagraph>& paragraphs) {
    assertMainThread();
    std::vector<TranscriptLine> lines;
    for (const TranscriptParagraph& paragraph : paragraphs) {
        lines.insert(lines.end(), paragraph.lines.begin(), paragraph.lines.end());
    }
    // The first line decides the meeting for the whole batch, so the paragraphs should come from
    // one meeting, and front() needs a line to exist.
    if (lines.empty()) return;
    translateLines(lines, meetingID(lines.front().id), TranslationCoordinator::Priority::backlog);
}

// Retries the lines in the coordinator, then the paragraph as a whole if that had failed. The
// paragraph must have at least one line, because front() is taken unchecked.
void AppModelTranslation::retryTranslation(const TranscriptParagraph& paragraph) {
    assertMainThread();
    if (!translatorAvailable()) return;
    translations().retry(paragraph.lineIDs(), paragraph.lines,
                         meetingID(paragraph.lines.front().id));
    // Passed as not automatic, so another failure is told in a toast.
    if (failedParagraphs.get().count(paragraph.id())) requestTranslation(paragraph, false);
}

// Refined paragraphs.

void AppModelTranslation::requestTranslation(const TranscriptParagraph& paragraph, bool automatic) {
    assertMainThread();
    const std::string source = paragraphSource(paragraph);
    const std::string text = requestText(paragraph, source);
    const std::string target = translationTargetCode();
    // A paragraph of white space alone ends here and leaves no mark as translating or failed.
    if (platform::text::trimmedWhiteSpace(text).empty()) return;
    // Both tables below are keyed by paragraph id and compared by signature: one holds what is
    // running, the other what has been delivered. If the text grows from "Hello" to "Hello all",
    // the id may stay but the signature differs, so the request goes on and takes over the running
    // entry; the older task then finds its signature gone.
    const std::string signature = signatureOf(target, text);
    const std::string key = paragraph.id();
    // Repeated and automatic requests end here, before any engine work.
    if (const auto running = paragraphTranslationRequests_.find(key);
        running != paragraphTranslationRequests_.end() && running->second == signature) {
        return;
    }
    if (const auto held = paragraphTranslationResults_.find(key);
        held != paragraphTranslationResults_.end() && held->second == signature) {
        return;
    }
    // Only a request made by the user stops here. An automatic one goes on to the engine, and a
    // failure there marks the paragraph without a toast.
    if (!automatic && !translatorAvailable()) return;
    // Recorded before the task is spawned, because paragraphRequestTask accepts an outcome only
    // while this entry holds its signature.
    paragraphTranslationRequests_[key] = signature;
    Entries::insertKey(translatingParagraphs, key);
    Entries::erase(failedParagraphs, key);
    warmUpTranslation();
    OrvoRuntime::spawn(
        paragraphRequestTask(weakOf(model_), key, signature, target, text, source, automatic),
        "paragraph translation");
}

// Gives the translation, or nothing both when the engine fails and when the model is already gone.
// Callers lock the model again afterwards to tell the two apart.
QCoro::Task<std::optional<std::string>> AppModelTranslation::translationFor(
    std::weak_ptr<AppModel> model, std::string text, std::string source) {
    std::optional<QCoro::Task<std::string>> call;
    // The lock lasts only for this statement, so the wait below does not keep the model alive
    // while the engine works.
    if (const auto self = model.lock())
        call.emplace(translationOf(*self).translateOne(std::move(text), std::move(source)));
    if (!call) co_return std::nullopt;
    try {
        co_return co_await std::move(*call);
    } catch (...) {
        // Every failure reads the same to the user; the caller says so.
        co_return std::nullopt;
    }
}

// The strings are taken by value because the coroutine outlives the call that spawned it.
QCoro::Task<void> AppModelTranslation::paragraphRequestTask(std::weak_ptr<AppModel> model,
                                                            std::string key, std::string signature,
                                                            std::string target, std::string text,
                                                            std::string source, bool automatic) {
    const std::optional<std::string> result =
        co_await translationFor(model, std::move(text), std::move(source));
    const auto self = model.lock();
    if (!self) co_return;
    AppModelTranslation& translation = translationOf(*self);
    const bool failed = !result;
    const auto running = translation.paragraphTranslationRequests_.find(key);
    // Hidden, asked again or re-targeted meanwhile: the outcome is stale.
    const bool current =
        running != translation.paragraphTranslationRequests_.end() && running->second == signature;
    if (failed) {
        // A stale failure is dropped without a mark or toast, since the paragraph may already have
        // a newer request running under the same key.
        if (current) translation.translationDidFail(key, automatic);
        co_return;
    }
    // Changing the target also clears the requests; comparing the target itself covers the case
    // where the code already differs while the entry still stands.
    if (translation.translationTargetCode() != target || !current) co_return;
    translation.revealParagraphTranslation(*result, key);
}

void AppModelTranslation::revealParagraphTranslation(const std::string& text,
                                                     const std::string& key) {
    assertMainThread();
    // The whole text is stored before the reveal starts, so a reveal stopped halfway loses
    // nothing. A paragraph that storedParagraph can't find is shown without being stored.
    if (const auto stored = storedParagraph(key)) {
        const std::string target = translationTargetCode();
        store().storeParagraphTranslation(
            stored->meetingID, target, stored->paragraph.lines.front().id,
            StoredTranslation{text, spanKey(stored->paragraph, target),
                              paragraphSource(stored->paragraph)});
    }
    stopReveal(key);
    Entries::erase(translatingParagraphs, key);
    Entries::erase(failedParagraphs, key);
    // The signature moves from running to delivered, so a later request for the same text and
    // target ends early. It is copied before the erase, which invalidates the iterator.
    if (const auto running = paragraphTranslationRequests_.find(key);
        running != paragraphTranslationRequests_.end()) {
        paragraphTranslationResults_[key] = running->second;
        paragraphTranslationRequests_.erase(running);
    }
    // The step captures key by value because revealTask keeps calling it after this method has
    // returned.
    revealWords(key, text, [key](AppModelTranslation& translation, const std::string& shown) {
        Entries::put(translation.translatedParagraphs, key, shown);
    });
}

// Shows the text at once and touches neither the store nor the request tables. The reveal is
// stopped first, or its next step would write over this text.
void AppModelTranslation::setParagraphTranslation(const std::string& text, const std::string& key) {
    assertMainThread();
    stopReveal(key);
    Entries::put(translatedParagraphs, key, text);
}

// Dropping the request lets the same text be asked for again; left in place, it would count as
// still running. A translation shown earlier is not removed.
void AppModelTranslation::translationDidFail(const std::string& key, bool quietly) {
    assertMainThread();
    paragraphTranslationRequests_.erase(key);
    Entries::erase(translatingParagraphs, key);
    Entries::insertKey(failedParagraphs, key);
    if (!quietly) toasts_.showFailureToast(std::string(failedToast));
}

// Marks the paragraphs being translated as failed, without a toast. Clearing the requests makes
// any answer still on its way stale.
void AppModelTranslation::failTranslatingParagraphs() {
    const std::set<std::string>& running = translatingParagraphs.get();
    // Skips the announcement when nothing would be added; std::includes needs sorted ranges, which
    // sets are. With a and b failed and b running nothing changes, while b and c running adds c.
    if (!std::includes(failedParagraphs.get().begin(), failedParagraphs.get().end(),
                       running.begin(), running.end())) {
        failedParagraphs.modify(
            [&](std::set<std::string>& failed) { failed.insert(running.begin(), running.end()); });
    }
    // Must come after the insert, because running is a reference to this very set and would be
    // empty by then.
    Entries::clear(translatingParagraphs);
    paragraphTranslationRequests_.clear();
}

// Word-by-word reveals.

void AppModelTranslation::stopReveal(const std::string& revealKey) {
    const auto found = translationRevealTasks_.find(revealKey);
    if (found == translationRevealTasks_.end()) return;
    // The task's token shares the stop state and keeps it alive, so it still sees the stop after
    // the source is erased.
    found->second.request_stop();
    translationRevealTasks_.erase(found);
}

// Erasing the old entry first matters: operator[] then creates a fresh stop source, where a kept
// one would hand out a token that is already stopped.
std::stop_token AppModelTranslation::startReveal(const std::string& revealKey) {
    stopReveal(revealKey);
    return translationRevealTasks_[revealKey].get_token();
}

void AppModelTranslation::endReveal(const std::string& revealKey, const std::stop_token& token) {
    // Only its own entry: a later reveal under the key has replaced it.
    const auto found = translationRevealTasks_.find(revealKey);
    // Tokens compare equal when they share a stop state, so a reveal that was replaced does not
    // match its successor's entry.
    if (found != translationRevealTasks_.end() && found->second.get_token() == token) {
        translationRevealTasks_.erase(found);
    }
}

void AppModelTranslation::revealWords(const std::string& revealKey, const std::string& text,
                                      const RevealStep& show) {
    // Needed here although startReveal stops the old reveal too: the short path below returns
    // before reaching it.
    stopReveal(revealKey);
    std::vector<std::string> words = revealedWords(text);
    // Empty and one-word texts have nothing to reveal step by step, so they are shown whole and
    // leave no entry in the map.
    if (words.size() < 2) {
        show(*this, text);
        return;
    }
    // The first word appears without a wait, which is why revealTask starts counting at two.
    show(*this, words.front());
    OrvoRuntime::spawn(revealTask(environment().executor, weakOf(model_), revealKey,
                                  std::move(words), text, show, startReveal(revealKey)),
                       "translation reveal");
}

QCoro::Task<void> AppModelTranslation::revealTask(OrvoRuntime::MainExecutor& executor,
                                                  std::weak_ptr<AppModel> model,
                                                  std::string revealKey,
                                                  std::vector<std::string> words, std::string text,
                                                  RevealStep show, std::stop_token stop) {
    // Takes one sleep for each word after the first. "Guten  Tag allen" has shown "Guten" already;
    // the steps show "Guten Tag" and then the full text with its double space. At least two words
    // are required, or the loop would not run and the reveal's entry would stay in the map.
    for (std::size_t shown = 2; shown <= words.size(); ++shown) {
        try {
            co_await executor.sleep(revealStepSeconds, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        // Locked anew in each step and released before the next sleep, so a long reveal does not
        // keep the model alive. The stop is checked again because it may arrive after the sleep
        // has ended normally.
        const auto self = model.lock();
        if (!self || stop.stop_requested()) co_return;
        // The last step shows the translation as it came, spacing and all.
        show(translationOf(*self), shown == words.size() ? text : joinedWords(words, shown));
        // Only a reveal that ran to its end removes its entry here; for a stopped one, whoever
        // stopped it has already done so.
        if (shown == words.size()) translationOf(*self).endReveal(revealKey, stop);
    }
}

// Selections.

void AppModelTranslation::requestSelectionTranslation(const TranscriptParagraph& paragraph,
                                                      const std::string& selection) {
    assertMainThread();
    const std::string trimmed(platform::text::trimmedWhiteSpace(selection));
    if (trimmed.empty() || !translatorAvailable()) return;
    warmUpTranslation();
    const std::string key = paragraph.id();
    // A reveal of an earlier selection would write over the new one.
    stopReveal(selectionRevealKey(key));
    // The empty text stands for a translation still to come, and the entry is what
    // selectionRequestTask checks its answer against. It replaces an earlier selection in the same
    // paragraph, so there is at most one for each.
    Entries::put(translatedSelections, key, TranslationSelection{trimmed, ""});
    OrvoRuntime::spawn(
        selectionRequestTask(weakOf(model_), key, trimmed, paragraphSource(paragraph)),
        "selection translation");
}

QCoro::Task<void> AppModelTranslation::selectionRequestTask(std::weak_ptr<AppModel> model,
                                                            std::string key, std::string original,
                                                            std::string source) {
    const std::optional<std::string> result =
        co_await translationFor(model, original, std::move(source));
    const auto self = model.lock();
    if (!self) co_return;
    AppModelTranslation& translation = translationOf(*self);
    const auto& selections = translation.translatedSelections.get();
    const auto found = selections.find(key);
    // Matched by the selected text: if "red" was replaced by "blue" before the answer came, the
    // answer for "red" is not shown.
    const bool current = found != selections.end() && found->second.original == original;
    if (result) {
        if (current) translation.revealSelectionTranslation(*result, original, key);
        co_return;
    }
    // Removes the pending entry only if it is still this request's, so a newer selection keeps its
    // place.
    if (current) Entries::erase(translation.translatedSelections, key);
    toastsOf(*self).showFailureToast(std::string(failedToast));
}

void AppModelTranslation::revealSelectionTranslation(const std::string& text,
                                                     const std::string& original,
                                                     const std::string& key) {
    assertMainThread();
    // Each step writes the original along with the words shown so far, so the entry keeps naming
    // the selection it belongs to.
    revealWords(selectionRevealKey(key), text,
                [key, original](AppModelTranslation& translation, const std::string& shown) {
                    Entries::put(translation.translatedSelections, key,
                                 TranslationSelection{original, shown});
                });
}

// Shows a selection's translation whole, first stopping a reveal that would otherwise go on
// writing to the same entry.
void AppModelTranslation::setSelectionTranslation(const std::string& text,
                                                  const std::string& original,
                                                  const std::string& key) {
    assertMainThread();
    stopReveal(selectionRevealKey(key));
    Entries::put(translatedSelections, key, TranslationSelection{original, text});
}

// Does not cancel the engine's work. With the entry gone, selectionRequestTask finds no match and
// shows no translation.
void AppModelTranslation::clearSelectionTranslation(const std::string& key) {
    assertMainThread();
    stopReveal(selectionRevealKey(key));
    Entries::erase(translatedSelections, key);
}

// Hiding, retranslating and re-targeting.

void AppModelTranslation::clearParagraphTranslation(const std::string& key) {
    assertMainThread();
    const std::string target = translationTargetCode();
    // For a stored paragraph, both the store and the coordinator must forget its lines; the store
    // also drops the paragraph's own translation for the current target.
    if (const auto stored = storedParagraph(key)) {
        const std::vector<std::string> lineIDs = stored->paragraph.lineIDs();
        store().forgetTranslations(stored->meetingID, lineIDs, stored->paragraph.lines.front().id,
                                   target);
        translations().forget(lineIDs);
    } else {
        // Not found in the store, so the paragraph is looked for among the live lines, where only
        // the coordinator has something to forget.
        for (const TranscriptParagraph& paragraph : standardParagraphs(live().lines())) {
            if (paragraph.id() != key) continue;
            translations().forget(paragraph.lineIDs());
            break;
        }
    }
    stopReveal(key);
    // Without the running entry, an answer still on its way is stale; without the delivered one,
    // the same text can be requested again.
    paragraphTranslationRequests_.erase(key);
    paragraphTranslationResults_.erase(key);
    Entries::erase(translatedParagraphs, key);
    Entries::erase(translatingParagraphs, key);
    Entries::erase(failedParagraphs, key);
}

void AppModelTranslation::retranslate(const TranscriptParagraph& paragraph, bool wholeParagraph) {
    assertMainThread();
    // Has to come first: the delivered signature would otherwise end requestTranslation before it
    // reached the engine.
    clearParagraphTranslation(paragraph.id());
    if (wholeParagraph) {
        requestTranslation(paragraph, false);
        return;
    }
    const auto meeting = meetingID(paragraph.lines.front().id);
    if (!translatorAvailable()) return;
    warmUpTranslation();
    // Queued as visible, where the bulk requests use backlog.
    translations().translate(paragraph.lines, meeting, TranslationCoordinator::Priority::visible);
}

void AppModelTranslation::restoreStoredTranslations(const std::string& meetingID) {
    assertMainThread();
    const std::vector<TranscriptLine> lines = store().transcript(meetingID);
    // Lines are restored by the coordinator on their own, even when the meeting has no stored
    // paragraph translations and the method returns just below.
    translations().restore(meetingID, lines);
    const std::string target = translationTargetCode();
    const auto stored = store().storedParagraphTranslations(meetingID, target);
    if (stored.empty()) return;
    // Gathered here first so that observers hear of one change for the meeting, not one for each
    // paragraph.
    std::map<std::string, std::string> restored;
    for (const TranscriptParagraph& paragraph : standardParagraphs(lines)) {
        const std::string key = paragraph.id();
        // A paragraph already showing text, perhaps in the middle of a reveal, is left as it is.
        if (translatedParagraphs.get().count(key)) continue;
        const auto found = stored.find(paragraph.lines.front().id);
        if (found == stored.end()) continue;
        // Edited since it was translated: the stored text no longer fits.
        if (found->second.key != spanKey(paragraph, target)) continue;
        restored[key] = found->second.text;
        const std::string source = paragraphSource(paragraph);
        // Recorded as if it had just been delivered, so a request for the same text and target
        // ends without engine work.
        paragraphTranslationResults_[key] = signatureOf(target, requestText(paragraph, source));
    }
    if (restored.empty()) return;
    translatedParagraphs.modify([&](std::map<std::string, std::string>& paragraphs) {
        paragraphs.insert(restored.begin(), restored.end());
    });
}

void AppModelTranslation::translationTargetChanged() {
    assertMainThread();
    // Set first, so that the restoring and the live lines further down run under the new target.
    translations().setTarget(translationTargetCode());
    // Every reveal is stopped before the texts are cleared; one left running would put words of
    // the old target back.
    for (auto& [revealKey, source] : translationRevealTasks_) source.request_stop();
    translationRevealTasks_.clear();
    Entries::clear(translatedParagraphs);
    Entries::clear(translatingParagraphs);
    Entries::clear(failedParagraphs);
    Entries::clear(translatedSelections);
    paragraphTranslationRequests_.clear();
    paragraphTranslationResults_.clear();
    // Comes after the clearing for two reasons: restoring skips paragraphs that still show a text,
    // and it fills paragraphTranslationResults_, which a later clear would empty again.
    if (const auto shown = navigation_.currentMeetingID()) restoreStoredTranslations(*shown);
    // The recording's lines are fed again under the new target.
    liveTranslationFed_.clear();
    liveLinesChanged();
    if (hooks().onTranslationPreferencesChange) hooks().onTranslationPreferencesChange();
}

void AppModelTranslation::clearAllTranslations() {
    assertMainThread();
    // The store is emptied before the reset below, which restores the shown meeting from it and
    // would otherwise bring the deleted translations back.
    store().forgetAllTranslations();
    translationTargetChanged();
    toasts_.showToast("Stored translations deleted");
}

// Finding the meeting of a line or paragraph.

std::optional<std::string> AppModelTranslation::meetingID(const std::string& lineID) const {
    assertMainThread();
    // Searches from the likeliest place outwards, live lines, then the meeting shown, then the
    // others, because each further meeting means reading its transcript. A live line gives the
    // recording's meeting, which may be none.
    if (holdsLine(live().lines(), lineID)) return live().recordedMeetingID();
    const auto shown = navigation_.currentMeetingID();
    if (shown && holdsLine(store().transcript(*shown), lineID)) return shown;
    for (const Meeting& meeting : store().meetings()) {
        if (shown && meeting.id == *shown) continue;
        if (holdsLine(store().transcript(meeting.id), lineID)) return meeting.id;
    }
    return std::nullopt;
}

// Finds the stored paragraph for a key along with its meeting, rebuilding the paragraphs from the
// transcript. None means no candidate has a paragraph that starts with the key's line.
std::optional<AppModelTranslation::StoredParagraph> AppModelTranslation::storedParagraph(
    const std::string& key) const {
    assertMainThread();
    // A key is two characters followed by the id of the paragraph's first line, so what follows
    // them is looked up. substr(2) would throw on anything shorter.
    if (key.size() < 2) return std::nullopt;
    const std::string lineID = key.substr(2);
    std::vector<std::string> candidates;
    // With a meeting shown, it is tried first and then the rest; with none shown, only the meeting
    // being recorded is tried.
    if (const auto shown = navigation_.currentMeetingID()) {
        candidates.push_back(*shown);
        for (const Meeting& meeting : store().meetings()) {
            if (meeting.id != *shown) candidates.push_back(meeting.id);
        }
    } else if (const auto recorded = live().recordedMeetingID()) {
        candidates.push_back(*recorded);
    }
    for (const std::string& candidate : candidates) {
        const std::vector<TranscriptLine> lines = store().transcript(candidate);
        // Looks for the line before grouping, so transcripts without it are not split into
        // paragraphs.
        if (!holdsLine(lines, lineID)) continue;
        for (TranscriptParagraph& paragraph : standardParagraphs(lines)) {
            // The line has to open the paragraph. If it now sits in the middle of one, this
            // candidate gives nothing and the next is tried.
            if (paragraph.lines.front().id == lineID) {
                return StoredParagraph{candidate, std::move(paragraph)};
            }
        }
    }
    return std::nullopt;
}

}  // namespace OrvoUI::Model
