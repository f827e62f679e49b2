/*
 * Keeps a meeting store's content in containers, mostly keyed by meeting id, and answers reads
 * from them so a test can script what a meeting holds. Where a write is logged, that comes before
 * the failWrites check, so a failed write still leaves a trace; most then return quietly, while
 * the markdown and page saves throw. Topics go out after the data is in place. AI calls and
 * background searches can wait as suspended coroutines; finishAI releases AI calls in order,
 * answerSearch picks a search by index, and the resumed code runs inside that call.
 */
#include "OrvoUI/Model/ContractKit/ScriptedMeetingStore.h"

#include "OrvoUI/Model/SpeakerKeys.h"

#include "Error/Error.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace OrvoUI::Model::ContractKit {
namespace {

// Gives editWebSummary and saveWebSummaryHTML a page to start from when the layout has none yet.
// The layout must be set, since storePage replaces pages by it.
WebSummary blankPage(WebSummaryLayout layout) {
    WebSummary page;
    page.layout = layout;
    return page;
}

// The separator depends on the index, so "l1" and "l2" give "[l1 l2]" and an empty list gives
// "[]".
std::string storeListText(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? " " : "") + items[i];
    return text + "]";
}

}  // namespace

void ScriptedMeetingStore::setSpeakerHints(const std::string& meetingID,
                                           std::vector<SpeakerHint> hints) {
    // Replaces the meeting's whole list and emits nothing, so code that has already read the hints
    // does not hear of it from here.
    hints_[meetingID] = std::move(hints);
}

void ScriptedMeetingStore::renameSpeaker(const std::string& meetingID, const std::string& speakerID,
                                         const std::optional<std::string>& name) {
    speakerCalls.push_back("renameSpeaker(" + meetingID + ", " + speakerID + ", " +
                           name.value_or("none") + ")");
    FakeMeetingStore::renameSpeaker(meetingID, speakerID, name);
}

std::vector<SpeakerHint> ScriptedMeetingStore::speakerHints(const std::string& meetingID) const {
    assertMainThread();
    speakerCalls.push_back("speakerHints(" + meetingID + ")");
    auto found = hints_.find(meetingID);
    // An unknown meeting reads as having no hints, and the lookup adds no entry for it.
    return found == hints_.end() ? std::vector<SpeakerHint>{} : found->second;
}

void ScriptedMeetingStore::declineSpeakerHint(const std::string& meetingID,
                                              const SpeakerHint& hint) {
    assertMainThread();
    speakerCalls.push_back("declineSpeakerHint(" + meetingID + ", " + hint.id() + ")");
    auto found = hints_.find(meetingID);
    // Under failWrites the hint stays and nothing is announced, but the call is already in the
    // log.
    if (found == hints_.end() || failWrites) return;
    // Compares the pair and not the id, so every hint for that pair is dropped; without a match
    // there is no announcement.
    if (std::erase_if(found->second, [&](const SpeakerHint& h) { return h.pair == hint.pair; })) {
        emit changed(Topic::meetingData);
    }
}

// The common path of mergeSpeaker and reassignLines: copy the transcript, move each picked line to
// the target speaker, store the result and keep the old transcript for undo. Returns nullopt when
// nothing was changed, so a returned SpeakerEdit stands for at least one moved line.
template <class Pick>
std::optional<SpeakerEdit> ScriptedMeetingStore::relabel(const std::string& editedMeeting,
                                                         const std::string& to, Pick pick) {
    // Read after the announcements, which can take the caller's string away.
    const std::string meetingID = editedMeeting;
    // All refusals come before the first change: an unknown meeting, failing writes, or a target
    // key that canReceive rejects.
    if (!meeting(meetingID) || failWrites || !SpeakerKeys::canReceive(to)) return std::nullopt;
    // This goes through the counting transcript(), so an edit that gets this far adds to
    // transcriptReads.
    const std::vector<TranscriptLine> before = transcript(meetingID);
    std::vector<TranscriptLine> after = before;
    std::int64_t count = 0;
    for (auto& line : after) {
        // Lines already with the target are passed over and not counted. For speakers a, b, a,
        // merging a into b counts 2, while merging b into b counts 0 and gives nullopt.
        if (line.speakerID == to || !pick(line)) continue;
        line.speakerID = to;
        ++count;
    }
    if (count == 0) return std::nullopt;
    setTranscript(meetingID, std::move(after));
    // The whole earlier transcript is kept under a fresh id, so undo can put it back in one step
    // without knowing which lines moved.
    undo_[++lastEdit_] = before;
    emit changed(Topic::meetingData);
    return SpeakerEdit{meetingID, lastEdit_, count};
}

std::optional<SpeakerEdit> ScriptedMeetingStore::mergeSpeaker(const std::string& meetingID,
                                                              const std::string& speakerID,
                                                              const std::string& into) {
    assertMainThread();
    speakerCalls.push_back("mergeSpeaker(" + meetingID + ", " + speakerID + ", " + into + ")");
    // The lambda refers to the caller's string; relabel calls it just in its loop, before anything
    // is stored or announced.
    return relabel(meetingID, into,
                   [&](const TranscriptLine& line) { return line.speakerID == speakerID; });
}

std::optional<SpeakerEdit> ScriptedMeetingStore::reassignLines(
    const std::string& meetingID, const std::vector<std::string>& lineIDs, const std::string& to) {
    assertMainThread();
    speakerCalls.push_back("reassignLines(" + meetingID + ", " + storeListText(lineIDs) + ", " +
                           to + ")");
    // An id given twice has no further effect, and an id that is not in the transcript matches
    // nothing.
    const std::set<std::string> wanted(lineIDs.begin(), lineIDs.end());
    return relabel(meetingID, to,
                   [&](const TranscriptLine& line) { return wanted.contains(line.id); });
}

void ScriptedMeetingStore::undoSpeakerEdit(const SpeakerEdit& edit) {
    assertMainThread();
    speakerCalls.push_back("undoSpeakerEdit(" + edit.meetingID + ", " + std::to_string(edit.id) +
                           ")");
    auto found = undo_.find(edit.id);
    // Checked before the saved transcript is touched, so an undo that fails under failWrites can
    // be tried again later.
    if (found == undo_.end() || !meeting(edit.meetingID) || failWrites) return;
    setTranscript(edit.meetingID, std::move(found->second));
    // Removing the entry makes each edit undoable once; a second undo with the same id finds
    // nothing and returns.
    undo_.erase(found);
    emit changed(Topic::meetingData);
}

std::string ScriptedMeetingStore::newSpeakerID(const std::string& meetingID) const {
    assertMainThread();
    speakerCalls.push_back("newSpeakerID(" + meetingID + ")");
    return FakeMeetingStore::newSpeakerID(meetingID);
}

void ScriptedMeetingStore::setGlossary(std::vector<GlossaryTerm> glossary) {
    glossary_ = std::move(glossary);
    // Emitted without comparing, so setting an equal glossary is announced too.
    emit changed(Topic::glossary);
}

std::vector<GlossaryTerm> ScriptedMeetingStore::glossary() const {
    assertMainThread();
    return glossary_;
}

void ScriptedMeetingStore::saveGlossaryTerm(const GlossaryTerm& term) {
    assertMainThread();
    if (failWrites) return;
    keepLibraryTerm(glossary_, term);
    // Announced for each save that gets past failWrites, whether or not the term differs from the
    // stored one.
    emit changed(Topic::glossary);
}

void ScriptedMeetingStore::deleteGlossaryTerm(const std::string& term) {
    assertMainThread();
    if (failWrites) return;
    if (dropLibraryTerm(glossary_, term)) emit changed(Topic::glossary);
}

// Applies a batch of deletions and saves with at most one announcement, where the single-term
// members would emit one for each change.
void ScriptedMeetingStore::editGlossary(const std::vector<std::string>& deleting,
                                        const std::vector<GlossaryTerm>& saving) {
    assertMainThread();
    if (failWrites) return;
    bool dropped = false;
    // The call stands left of || so that it runs for every term. The other way round, the first
    // hit would short-circuit the rest and leave their terms in place.
    for (const std::string& term : deleting) dropped = dropLibraryTerm(glossary_, term) || dropped;
    // Saving comes after deleting, so a term named in both lists ends up kept.
    for (const GlossaryTerm& term : saving) keepLibraryTerm(glossary_, term);
    // A batch that deletes nothing it finds and saves nothing stays silent.
    if (dropped || !saving.empty()) emit changed(Topic::glossary);
}

void ScriptedMeetingStore::setTitle(const std::string& meetingID, const std::string& title) {
    assertMainThread();
    titleCalls.emplace_back(meetingID, title);
    Meeting* meeting = find(meetingID);
    // The call is logged by now, even for an unknown meeting. An unchanged title is neither
    // written nor announced.
    if (meeting == nullptr || failWrites || meeting->title == title) return;
    meeting->title = title;
    announceMeetings({meetingID});
}

std::vector<TranscriptLine> ScriptedMeetingStore::transcript(const std::string& meetingID) const {
    // Counts every read through this override, including the one relabel makes for an edit.
    ++transcriptReads;
    return FakeWorkspaceStore::transcript(meetingID);
}

MeetingStore::LineTranslations ScriptedMeetingStore::storedLineTranslations(
    const std::string& meetingID, const std::string& target) const {
    assertMainThread();
    return translations_.lines(meetingID, target);
}

void ScriptedMeetingStore::storeLineTranslations(const std::string& meetingID,
                                                 const std::string& target,
                                                 const LineTranslations& translations) {
    assertMainThread();
    // Goes straight to translations_, with no log entry, failWrites check or topic;
    // storeParagraphTranslation works the same way.
    translations_.storeLines(meetingID, target, translations);
}

std::map<std::string, StoredTranslation> ScriptedMeetingStore::storedParagraphTranslations(
    const std::string& meetingID, const std::string& target) const {
    assertMainThread();
    return translations_.paragraphs(meetingID, target);
}

void ScriptedMeetingStore::storeParagraphTranslation(const std::string& meetingID,
                                                     const std::string& target,
                                                     const std::string& firstLineID,
                                                     const StoredTranslation& translation) {
    assertMainThread();
    translations_.storeParagraph(meetingID, target, firstLineID, translation);
}

void ScriptedMeetingStore::forgetTranslations(const std::string& meetingID,
                                              const std::vector<std::string>& lineIDs,
                                              const std::optional<std::string>& firstLineID,
                                              const std::string& target) {
    assertMainThread();
    // Lines l1 and l2 of meeting m1 with first line l1 and target "de" read "forget(m1, [l1 l2],
    // l1, de)"; an absent first line reads "none".
    forgetCalls.push_back("forget(" + meetingID + ", " + storeListText(lineIDs) + ", " +
                          firstLineID.value_or("none") + ", " + target + ")");
    translations_.forget(meetingID, lineIDs, firstLineID, target);
}

void ScriptedMeetingStore::forgetAllTranslations() {
    assertMainThread();
    translations_.clear();
}

TranslationStorage ScriptedMeetingStore::translationStorage() const {
    assertMainThread();
    return translations_.storage();
}

// The silent half of the switch, for a test's setup; setAIEnabled adds the log, the checks and the
// topic. Permission is membership in the set, so a meeting that is not in it is not allowed.
void ScriptedMeetingStore::setAIAllowed(const std::string& meetingID, bool allowed) {
    if (allowed) {
        aiAllowed_.insert(meetingID);
    } else {
        aiAllowed_.erase(meetingID);
    }
}

bool ScriptedMeetingStore::isAIAllowed(const std::string& meetingID) const {
    assertMainThread();
    return aiAllowed_.contains(meetingID);
}

// The result says whether the wanted setting now holds, not whether it changed. False means that
// writes fail or the meeting is unknown.
bool ScriptedMeetingStore::setAIEnabled(bool enabled, const std::string& meetingID) {
    assertMainThread();
    aiCalls.push_back("ai " + meetingID + (enabled ? " 1" : " 0"));
    if (failWrites || !meeting(meetingID)) return false;
    // Already as asked: with enabled false and the meeting not in the set, false equals false, and
    // true is returned without an announcement.
    if (aiAllowed_.contains(meetingID) == enabled) return true;
    setAIAllowed(meetingID, enabled);
    emit changed(Topic::meetingData);
    return true;
}

std::vector<AttachedContext::Item> ScriptedMeetingStore::meetingContext(
    const std::string& meetingID) const {
    assertMainThread();
    const auto found = context_.find(meetingID);
    return found == context_.end() ? std::vector<AttachedContext::Item>{} : found->second;
}

// Adds the item, or replaces the one with the same id in its old position. Returns false just
// under failWrites; saving an equal item succeeds silently.
bool ScriptedMeetingStore::saveMeetingContext(const AttachedContext::Item& item,
                                              const std::string& meetingID) {
    assertMainThread();
    contextCalls.push_back("save " + meetingID + " " + item.id);
    if (failWrites) return false;
    // Creates the list on a meeting's first save. The meeting itself is not looked up, so a test
    // need not add it first.
    auto& items = context_[meetingID];
    const auto held = std::find_if(items.begin(), items.end(),
                                   [&](const AttachedContext::Item& i) { return i.id == item.id; });
    if (held == items.end()) {
        items.push_back(item);
    } else if (*held == item) {
        return true;
    } else {
        *held = item;
    }
    emit changed(Topic::meetingData);
    return true;
}

void ScriptedMeetingStore::setMeetingContextIncluded(const std::string& itemID,
                                                     const std::string& meetingID, bool included) {
    assertMainThread();
    contextCalls.push_back("include " + meetingID + " " + itemID + (included ? " 1" : " 0"));
    if (failWrites) return;
    bool changedAny = false;
    for (auto& item : context_[meetingID]) {
        // Items already in the wanted state are skipped, so repeating the same choice is logged
        // but emits nothing.
        if (item.id != itemID || item.included == included) continue;
        item.included = included;
        changedAny = true;
    }
    if (changedAny) emit changed(Topic::meetingData);
}

void ScriptedMeetingStore::deleteMeetingContext(const std::string& itemID,
                                                const std::string& meetingID) {
    assertMainThread();
    contextCalls.push_back("delete " + meetingID + " " + itemID);
    if (failWrites) return;
    // Deleting an id that is not there is logged and otherwise has no effect.
    if (std::erase_if(context_[meetingID],
                      [&](const AttachedContext::Item& item) { return item.id == itemID; }))
        emit changed(Topic::meetingData);
}

// Summaries.

void ScriptedMeetingStore::setSummary(const std::string& meetingID,
                                      std::vector<SummarySection> sections) {
    // This and the two setters below emit nothing; the sections, the versions and the markdown are
    // separate maps, and setting one does not alter the others.
    summaries_[meetingID] = std::move(sections);
}

void ScriptedMeetingStore::setSummaryVersions(const std::string& meetingID,
                                              std::vector<SummaryVersion> versions) {
    summaryVersions_[meetingID] = std::move(versions);
}

void ScriptedMeetingStore::setStoredSummaryMarkdown(const std::string& meetingID,
                                                    std::string markdown) {
    summaryMarkdown_[meetingID] = std::move(markdown);
}

std::vector<SummarySection> ScriptedMeetingStore::summary(const std::string& meetingID) const {
    assertMainThread();
    const auto found = summaries_.find(meetingID);
    return found == summaries_.end() ? std::vector<SummarySection>{} : found->second;
}

std::vector<SummaryVersion> ScriptedMeetingStore::summaryVersions(
    const std::string& meetingID) const {
    assertMainThread();
    const auto found = summaryVersions_.find(meetingID);
    return found == summaryVersions_.end() ? std::vector<SummaryVersion>{} : found->second;
}

std::optional<std::string> ScriptedMeetingStore::summaryMarkdown(
    const std::string& meetingID) const {
    assertMainThread();
    const auto found = summaryMarkdown_.find(meetingID);
    // No entry gives nullopt, whereas an entry holding empty text gives an empty string; callers
    // can tell the two apart.
    if (found == summaryMarkdown_.end()) return std::nullopt;
    return found->second;
}

void ScriptedMeetingStore::saveSummaryVersionMarkdown(const std::string& markdown,
                                                      const std::string& meetingID,
                                                      std::int64_t version) {
    assertMainThread();
    // Version 3 of meeting m1 is logged under "m1#3". The log is the whole effect: summaryMarkdown
    // and the version list stay as they were.
    summaryVersionSaves.emplace_back(meetingID + "#" + std::to_string(version), markdown);
    if (failWrites) throw platform::Error("summary write failed");
}

void ScriptedMeetingStore::saveSummaryMarkdown(const std::string& markdown,
                                               const std::string& meetingID) {
    assertMainThread();
    summarySaves.emplace_back(meetingID, markdown);
    // Throws after logging and before the stored text is touched, so the old markdown remains
    // readable.
    if (failWrites) throw platform::Error("summary write failed");
    auto& stored = summaryMarkdown_[meetingID];
    // Saving the same text again is logged but not announced.
    if (stored == markdown) return;
    stored = markdown;
    emit changed(Topic::meetingData);
}

bool ScriptedMeetingStore::speakersChangedSinceSummary(const std::string& meetingID) const {
    assertMainThread();
    return speakersChangedMeetings.count(meetingID) > 0;
}

// Queues one record per call and shares it with the awaiter, so finishAI can reach the waiting
// coroutine through the queue.
ScriptedMeetingStore::HeldAIWait ScriptedMeetingStore::holdAI() {
    heldAI_.push_back(std::make_shared<HeldAI>());
    return HeldAIWait{heldAI_.back()};
}

// Ends the AI call that has waited longest, with the given failure or, for a null pointer, without
// one.
void ScriptedMeetingStore::finishAI(std::exception_ptr failure) {
    assertMainThread();
    // Throwing makes a test that releases more calls than were made fail at this point.
    if (heldAI_.empty()) throw std::logic_error("no AI call is held");
    const std::shared_ptr<HeldAI> held = heldAI_.front();
    // Taken off before the resume, because the resumed code may start another AI call, which then
    // queues behind the remaining ones.
    heldAI_.pop_front();
    held->failure = std::move(failure);
    // The outcome has to be in the shared record before the coroutine runs on and reads it.
    held->finished = true;
    // The rest of the call runs in here up to its next suspension, so a generated page is stored
    // and announced before finishAI returns.
    if (held->waiter) held->waiter.resume();
}

// The strings are taken by value because the coroutine outlives the call that started it. Once
// released it stores nothing: a test that wants a new summary sets it itself.
QCoro::Task<void> ScriptedMeetingStore::regenerateSummaryWithInstruction(std::string meetingID,
                                                                         std::string instruction) {
    assertMainThread();
    aiRequests.push_back("summary " + meetingID + " " + instruction);
    co_await holdAI();
}

QCoro::Task<void> ScriptedMeetingStore::generateWebSummary(std::string meetingID,
                                                           WebSummaryLayout layout,
                                                           std::string instruction) {
    assertMainThread();
    aiRequests.push_back("page " + meetingID + " " + std::string(rawValue(layout)) + " " +
                         instruction);
    co_await holdAI();
    // Nothing is stored until the hold ends. The content is fixed apart from the instruction:
    // "short" gives "<p>page short</p>".
    storePage(meetingID, WebSummary{.layout = layout,
                                    .title = "Page",
                                    .html = "<p>page " + instruction + "</p>",
                                    .citations = {},
                                    .version = 2});
}

QCoro::Task<WebSummary> ScriptedMeetingStore::editWebSummary(std::string meetingID,
                                                             WebSummaryLayout layout,
                                                             std::string selection,
                                                             std::string instruction) {
    assertMainThread();
    aiRequests.push_back("edit " + meetingID + " " + std::string(rawValue(layout)) + " " +
                         selection + " " + instruction);
    co_await holdAI();
    // Read after the wait, so the edit applies to the page as it is on release, including one
    // stored meanwhile. The other fields survive; the selection shows up just in aiRequests.
    WebSummary page = webSummary(meetingID, layout).value_or(blankPage(layout));
    page.html = "<p>edited</p>";
    // Passed as a copy, because the same page is also returned to the caller.
    storePage(meetingID, page);
    co_return page;
}

// Keeps one page per layout with the latest at the front. With pages for layouts x and y, storing
// a new y leaves y, x. The announcement goes out even if the page is equal to the old one.
void ScriptedMeetingStore::storePage(const std::string& meetingID, WebSummary page) {
    auto& pages = pages_[meetingID];
    std::erase_if(pages, [&](const WebSummary& p) { return p.layout == page.layout; });
    // Moved in last, since the erase above still reads the layout from it.
    pages.insert(pages.begin(), std::move(page));
    emit changed(Topic::meetingData);
}

// Places the page exactly as storePage does but emits nothing, for setup before the code under
// test reads.
void ScriptedMeetingStore::setWebSummary(const std::string& meetingID, WebSummary page) {
    auto& pages = pages_[meetingID];
    std::erase_if(pages, [&](const WebSummary& p) { return p.layout == page.layout; });
    pages.insert(pages.begin(), std::move(page));
}

std::optional<WebSummary> ScriptedMeetingStore::webSummary(const std::string& meetingID,
                                                           WebSummaryLayout layout) const {
    assertMainThread();
    const auto found = pages_.find(meetingID);
    if (found == pages_.end()) return std::nullopt;
    for (const WebSummary& page : found->second) {
        if (page.layout == layout) return page;
    }
    return std::nullopt;
}

// Lists the layouts in stored order, so the most recently stored page comes first.
std::vector<WebSummaryLayout> ScriptedMeetingStore::webSummaryLayouts(
    const std::string& meetingID) const {
    assertMainThread();
    std::vector<WebSummaryLayout> layouts;
    if (const auto found = pages_.find(meetingID); found != pages_.end()) {
        for (const WebSummary& page : found->second) layouts.push_back(page.layout);
    }
    return layouts;
}

void ScriptedMeetingStore::saveWebSummaryHTML(const std::string& html, const std::string& meetingID,
                                              WebSummaryLayout layout) {
    assertMainThread();
    // Throws before the page is read or changed, so the stored one stays intact.
    if (failWrites) throw platform::Error("page write failed", "Couldn\u2019t save the page.");
    WebSummary page = webSummary(meetingID, layout).value_or(blankPage(layout));
    page.html = html;
    storePage(meetingID, std::move(page));
}

void ScriptedMeetingStore::restoreSummary(const std::string& meetingID, std::int64_t version) {
    assertMainThread();
    // Recorded and nothing more: the summary, its versions and its markdown stay as the test set
    // them.
    restoreCalls.push_back("restore " + meetingID + " " + std::to_string(version));
}

void ScriptedMeetingStore::setSummaryOfVersion(const std::string& meetingID, std::int64_t version,
                                               std::vector<SummarySection> sections) {
    // Keyed by meeting and version together, and independent of setSummaryVersions: a version
    // listed there has no sections until they are set here.
    versionSections_[{meetingID, version}] = std::move(sections);
}

std::vector<SummarySection> ScriptedMeetingStore::summaryOfVersion(const std::string& meetingID,
                                                                   std::int64_t version) const {
    assertMainThread();
    const auto found = versionSections_.find({meetingID, version});
    return found == versionSections_.end() ? std::vector<SummarySection>{} : found->second;
}

void ScriptedMeetingStore::setAudioFiles(const std::string& meetingID,
                                         std::vector<AudioFileInfo> files) {
    audioFiles_[meetingID] = std::move(files);
}

void ScriptedMeetingStore::setWaveform(const std::string& meetingID, MeetingWaveform waveform) {
    waveforms_[meetingID] = std::move(waveform);
}

std::vector<AudioFileInfo> ScriptedMeetingStore::audioFiles(const std::string& meetingID) const {
    assertMainThread();
    // Counted for every call, also for a meeting without files.
    ++audioFileReads;
    const auto found = audioFiles_.find(meetingID);
    return found == audioFiles_.end() ? std::vector<AudioFileInfo>{} : found->second;
}

std::optional<MeetingWaveform> ScriptedMeetingStore::waveform(const std::string& meetingID) {
    assertMainThread();
    const auto found = waveforms_.find(meetingID);
    if (found == waveforms_.end()) return std::nullopt;
    return found->second;
}

// Sorts a copy by updatedAt, newest first, and leaves the stored order alone. The sort is stable:
// times 5, 9, 5 come out as 9 and then the two 5s in the order they were stored.
std::vector<KnowledgeNote> ScriptedMeetingStore::knowledge() const {
    assertMainThread();
    std::vector<KnowledgeNote> notes = knowledge_;
    std::stable_sort(
        notes.begin(), notes.end(),
        [](const KnowledgeNote& a, const KnowledgeNote& b) { return a.updatedAt > b.updatedAt; });
    return notes;
}

void ScriptedMeetingStore::saveKnowledge(const KnowledgeNote& note, const std::string& origin) {
    assertMainThread();
    knowledgeCalls.emplace_back(note, origin);
    if (failWrites) return;
    // Removing and appending replaces a note with the same id and moves it to the end, which
    // decides its place among notes of equal time.
    std::erase_if(knowledge_, [&](const KnowledgeNote& n) { return n.id == note.id; });
    knowledge_.push_back(note);
    emit changed(Topic::knowledge);
}

void ScriptedMeetingStore::deleteKnowledge(const std::string& noteID) {
    assertMainThread();
    // A deletion is logged as a note with just its id filled in and "delete" as the origin, so
    // saves and deletions share one list in call order.
    KnowledgeNote deleted;
    deleted.id = noteID;
    knowledgeCalls.emplace_back(std::move(deleted), "delete");
    if (failWrites) return;
    if (std::erase_if(knowledge_, [&](const KnowledgeNote& n) { return n.id == noteID; }) == 0)
        return;
    emit changed(Topic::knowledge);
}

void ScriptedMeetingStore::setCloudLog(const std::string& meetingID,
                                       std::vector<CloudRequestLog> log) {
    cloudLogs_[meetingID] = std::move(log);
}

std::vector<CloudRequestLog> ScriptedMeetingStore::cloudLog(const std::string& meetingID) const {
    assertMainThread();
    const auto found = cloudLogs_.find(meetingID);
    return found == cloudLogs_.end() ? std::vector<CloudRequestLog>{} : found->second;
}

std::vector<SummaryTemplate> ScriptedMeetingStore::templates() const {
    assertMainThread();
    return templateList;
}

void ScriptedMeetingStore::setTemplate(const std::string& meetingID,
                                       const std::string& templateName) {
    assertMainThread();
    templateCalls.push_back("setTemplate(" + meetingID + ", " + templateName + ")");
    Meeting* meeting = find(meetingID);
    if (meeting == nullptr || failWrites) return;
    // Announces the meeting just when the template differs from the one it has.
    setIfChanged(meeting->template_, templateName, [&] { announceMeetings({meetingID}); });
}

void ScriptedMeetingStore::setDirectory(std::vector<PersonSummary> directory) {
    assertMainThread();
    setIfChanged(directory_, std::move(directory), [&] { emit changed(Topic::directory); });
}

std::vector<PersonSummary> ScriptedMeetingStore::directory() const {
    assertMainThread();
    return directory_;
}

void ScriptedMeetingStore::putPerson(const Person& person) {
    assertMainThread();
    putPeople_[person.id] = person;
    // Emitted on every put, without comparing with the person already held.
    emit changed(Topic::people);
}

Person ScriptedMeetingStore::person(const std::string& id) const {
    assertMainThread();
    const auto found = putPeople_.find(id);
    // A person put by the test wins; other ids fall through to the base class.
    return found == putPeople_.end() ? FakeWorkspaceStore::person(id) : found->second;
}

std::vector<SearchResultGroup> ScriptedMeetingStore::searchFiltered(
    const std::string& query, const SearchFilters& filters) const {
    assertMainThread();
    // The count and the filters are noted whichever way the search is answered.
    ++searchCalls;
    lastSearchFilters = filters;
    // Without a script the plain search answers, and the filters have no effect on the result.
    return searchScript ? searchScript(query, filters) : search(query);
}

// Answers at once, or waits for answerSearch while holdSearches is set. A held search adds to
// searchCalls when it is answered, not when it is asked. The arguments are taken by value, as they
// must outlast the suspension.
QCoro::Task<std::vector<SearchResultGroup>> ScriptedMeetingStore::searchFilteredInBackground(
    std::string query, SearchFilters filters, std::stop_token stop) const {
    assertMainThread();
    if (!holdSearches) co_return searchFiltered(query, filters);
    auto held = std::make_shared<HeldSearch>();
    held->query = std::move(query);
    held->filters = std::move(filters);
    held->stop = std::move(stop);
    // The list and the awaiter share the record, so the test can answer it and the coroutine can
    // read the groups.
    heldSearches_.push_back(held);
    // A named awaiter: g++ 12 may destroy a braced temporary awaited in
    // place twice, dropping the shared hold.
    HeldSearchWait wait{held};
    co_await wait;
    co_return std::move(held->groups);
}

// Lists the queries in the order asked. Answering leaves an entry in place, so answered ones are
// still listed and the indexes stay valid.
std::vector<std::string> ScriptedMeetingStore::heldSearches() const {
    std::vector<std::string> queries;
    for (const auto& held : heldSearches_) queries.push_back(held->query);
    return queries;
}

bool ScriptedMeetingStore::stopAsked(std::size_t index) const {
    // A requested stop is just reported: the search stays held until the test answers it. at()
    // throws std::out_of_range for an index that does not exist.
    return heldSearches_.at(index)->stop.stop_requested();
}

// Takes an index so that a test can answer out of order, for example the second search before the
// first.
void ScriptedMeetingStore::answerSearch(std::size_t index) {
    // A copy of the pointer, because resumed code may start another search and make the vector
    // move its elements.
    const std::shared_ptr<HeldSearch> held = heldSearches_.at(index);
    // Answering twice must not resume the coroutine again, so the second call ends here.
    if (held->answered) return;
    // Worked out now and not when the search was asked, so it reflects the script and the data at
    // this moment.
    held->groups = searchFiltered(held->query, held->filters);
    held->answered = true;
    if (held->waiter) held->waiter.resume();
}

}  // namespace OrvoUI::Model::ContractKit
