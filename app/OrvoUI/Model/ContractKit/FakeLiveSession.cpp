/*
 * Holds a live session's state in plain fields and tells listeners of a change through the changed
 * signal, with the topic that moved. start leads from idle to recording, pause and resume switch
 * between recording and paused, and finish leads back to idle; a start, pause or resume that does
 * not fit the current state is ignored. Lines come in through addLine and setLines, and bookmarks
 * and highlights refer to them by line id. Members with nothing behind them, such as
 * elapsedSeconds, levels and summary, answer with zero or empty values.
 */
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"

#include "OrvoUI/Model/SpeakerKeys.h"
#include "Text/Text.h"

namespace OrvoUI::Model::ContractKit {

void FakeLiveSession::addLine(TranscriptLine line) {
    lines_.push_back(std::move(line));
    emit changed(Topic::lines);
}

void FakeLiveSession::setLines(std::vector<TranscriptLine> lines) {
    // The same lines again are no change and announce nothing. Otherwise the whole list is
    // replaced, while bookmarks and highlights on dropped lines stay as they are.
    if (lines == lines_) return;
    lines_ = std::move(lines);
    emit changed(Topic::lines);
}

LiveState FakeLiveSession::state() const {
    assertMainThread();
    return state_;
}

std::string FakeLiveSession::title() const {
    assertMainThread();
    return title_;
}

void FakeLiveSession::setTitle(const std::string& title) {
    assertMainThread();
    setIfChanged(title_, title, [&] { emit changed(Topic::title); });
}

std::int64_t FakeLiveSession::elapsedSeconds() const {
    assertMainThread();
    return 0;
}

std::vector<TranscriptLine> FakeLiveSession::lines() const {
    assertMainThread();
    return lines_;
}

std::optional<PartialLine> FakeLiveSession::partial() const {
    assertMainThread();
    return std::nullopt;
}

void FakeLiveSession::setRecognizing(bool recognizing) {
    setIfChanged(recognizing_, recognizing, [&] { emit changed(Topic::recognizing); });
}

bool FakeLiveSession::isRecognizing() const {
    assertMainThread();
    return recognizing_;
}

bool FakeLiveSession::isSettlingSpeakers() const {
    assertMainThread();
    return false;
}

InputLevels FakeLiveSession::levels() const {
    assertMainThread();
    return {};
}

bool FakeLiveSession::aiEnabled() const {
    assertMainThread();
    return aiEnabled_;
}

// Leaves the summary state alone: start is what turns this flag into waiting or off, so a change
// during a recording needs its own setSummaryState call.
void FakeLiveSession::setAIEnabled(bool enabled) {
    assertMainThread();
    setIfChanged(aiEnabled_, enabled, [&] { emit changed(Topic::aiEnabled); });
}

LiveSummaryState FakeLiveSession::summaryState() const {
    assertMainThread();
    return summaryState_;
}

void FakeLiveSession::setSummaryState(LiveSummaryState state) {
    assertMainThread();
    setIfChanged(summaryState_, state, [&] { emit changed(Topic::summaryState); });
}

std::vector<LiveSummarySection> FakeLiveSession::summary() const {
    assertMainThread();
    return {};
}

std::optional<LiveBannerKind> FakeLiveSession::banner() const {
    assertMainThread();
    return banner_;
}

void FakeLiveSession::setBanner(std::optional<LiveBannerKind> banner) {
    assertMainThread();
    setIfChanged(banner_, banner, [&] { emit changed(Topic::banner); });
}

std::set<std::string> FakeLiveSession::bookmarks() const {
    assertMainThread();
    return bookmarks_;
}

std::set<std::string> FakeLiveSession::highlights() const {
    assertMainThread();
    return highlights_;
}

std::vector<TimelineSegment> FakeLiveSession::timeline() const {
    assertMainThread();
    return {};
}

std::optional<std::string> FakeLiveSession::recordedMeetingID() const {
    assertMainThread();
    return recordedMeetingID_;
}

void FakeLiveSession::setRecordedMeetingID(std::optional<std::string> meetingID) {
    assertMainThread();
    setIfChanged(recordedMeetingID_, std::move(meetingID),
                 [&] { emit changed(Topic::recordedMeeting); });
}

std::vector<std::string> FakeLiveSession::glossaryTerms() const {
    assertMainThread();
    return glossaryTerms_;
}

void FakeLiveSession::setGlossaryTerms(const std::vector<std::string>& terms) {
    assertMainThread();
    setIfChanged(glossaryTerms_, terms, [&] { emit changed(Topic::glossaryTerms); });
}

std::vector<SpeakerHint> FakeLiveSession::speakerHints() const {
    assertMainThread();
    return {};
}

void FakeLiveSession::declineSpeakerHint(const SpeakerHint&) {
    assertMainThread();
}

// A name given by rename wins over everything, even for "others". After that come the fixed word
// for "others", the default name for the key, and at last the id itself, so there is always
// something to show.
std::string FakeLiveSession::displayName(const std::string& speakerID) const {
    assertMainThread();
    if (auto found = names_.find(speakerID); found != names_.end()) return found->second;
    if (speakerID == "others") return "Others";
    return SpeakerKeys::defaultName(speakerID).value_or(speakerID);
}

bool FakeLiveSession::isUnnamed(const std::string& speakerID) const {
    assertMainThread();
    // These three ids never count as unnamed, whether or not a name is stored for them. "others"
    // is not among them, so it is unnamed until renamed, although displayName has a word for it.
    if (speakerID == "me" || speakerID == "pending" || speakerID == "unknown") return false;
    return names_.count(speakerID) == 0;
}

void FakeLiveSession::rename(const std::string& speakerID, const std::optional<std::string>& name) {
    assertMainThread();
    if (speakerID == "pending") return;
    // The result is copied into a string within this statement because value_or makes a temporary;
    // a view into it would dangle on the next line. No name and a blank name both end up empty
    // here, which means "remove the name".
    const std::string trimmed(platform::text::trimmedWhiteSpace(name.value_or("")));
    auto found = names_.find(speakerID);
    if (trimmed.empty()) {
        // Removing a name that was never set, like setting the same name again below, returns
        // before the signal, so speakerNames is announced just for real changes.
        if (found == names_.end()) return;
        names_.erase(found);
    } else {
        if (found != names_.end() && found->second == trimmed) return;
        names_[speakerID] = trimmed;
    }
    emit changed(Topic::speakerNames);
}

void FakeLiveSession::setState(LiveState state) {
    setIfChanged(state_, state, [&] { emit changed(Topic::state); });
}

void FakeLiveSession::start() {
    assertMainThread();
    if (state_ != LiveState::idle) return;
    // Emptied before the setters below emit, so a slot that runs directly on their signals already
    // sees a session without the last recording's lines and marks. Title, glossary terms and
    // speaker names carry over.
    bookmarks_.clear();
    highlights_.clear();
    lines_.clear();
    setRecordedMeetingID(std::nullopt);
    setState(LiveState::recording);
    // Chosen from the AI flag as it stands at the start: waiting when it is on, off when it is
    // not.
    setSummaryState(aiEnabled_ ? LiveSummaryState::waiting : LiveSummaryState::off);
}

void FakeLiveSession::pause() {
    assertMainThread();
    if (state_ == LiveState::recording) setState(LiveState::paused);
}

void FakeLiveSession::resume() {
    assertMainThread();
    if (state_ == LiveState::paused) setState(LiveState::recording);
}

// Stopping is just pausing: a recording becomes paused, and idle or paused stays put. The session
// must still be finished before start works again, since start insists on idle.
void FakeLiveSession::stop() {
    assertMainThread();
    pause();
}

QCoro::Task<void> FakeLiveSession::finish() {
    assertMainThread();
    // Accepted from any state. Lines, marks and the recorded meeting's id stay readable until the
    // next start clears them.
    setState(LiveState::idle);
    co_return;
}

void FakeLiveSession::toggleBookmark(const std::string& lineID) {
    assertMainThread();
    // erase returns how many ids it removed, so 0 means the line had no bookmark and gets one now.
    // Either way the set has changed, and the signal is always due.
    if (!bookmarks_.erase(lineID)) bookmarks_.insert(lineID);
    emit changed(Topic::bookmarks);
}

void FakeLiveSession::toggleHighlight(const std::string& lineID) {
    assertMainThread();
    if (!highlights_.erase(lineID)) highlights_.insert(lineID);
    emit changed(Topic::highlights);
}

void FakeLiveSession::bookmarkNow() {
    assertMainThread();
    if (!lines_.empty()) {
        // Marks the newest line and, unlike toggleBookmark, never takes a mark away: a second call
        // on the same line inserts nothing and stays silent.
        if (bookmarks_.insert(lines_.back().id).second) emit changed(Topic::bookmarks);
    }
}

void FakeLiveSession::retrySummary() {
    assertMainThread();
}

}  // namespace OrvoUI::Model::ContractKit
