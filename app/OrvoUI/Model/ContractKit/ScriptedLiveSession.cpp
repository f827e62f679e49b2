/*
 * Plays a live session from fields a test fills in, and logs what the caller asks of it. Scripted
 * values go through setIfChanged, which emits a topic when the value differs, and the getters
 * return copies. Lines, names and commands are passed on to FakeLiveSession, with overrides_ laid
 * over the speakers it returns. Log entries are written before an early return, so a call that
 * changes nothing still shows. start wipes the overrides, meeting and failure of the last
 * recording, while finish can be parked in heldFinishes_ until releaseFinish resumes it.
 */
#include "OrvoUI/Model/ContractKit/ScriptedLiveSession.h"

#include "OrvoUI/Model/SpeakerKeys.h"

#include <string>
#include <type_traits>
#include <utility>

namespace OrvoUI::Model::ContractKit {

void ScriptedLiveSession::setRecordedMeetingID(std::optional<std::string> meetingID) {
    setIfChanged(recordedMeetingID_, meetingID, [&] { emit changed(Topic::recordedMeeting); });
}

void ScriptedLiveSession::setSpeakerHints(std::vector<SpeakerHint> hints) {
    setIfChanged(hints_, hints, [&] { emit changed(Topic::speakerHints); });
}

QCoro::Task<void> ScriptedLiveSession::stopForQuit() {
    assertMainThread();
    // Counted before the await, so a test sees the attempt even while quitSave is still suspended.
    ++quitSaves;
    // Calling an empty std::function throws std::bad_function_call, hence the check.
    if (quitSave) co_await quitSave();
}

std::vector<TranscriptLine> ScriptedLiveSession::lines() const {
    ++linesReads;
    // The qualified call fetches the lines with their own speakers and leaves linesReads alone.
    // Relabelling works on this copy, so clearing the overrides brings the earlier speakers back.
    auto lines = FakeLiveSession::lines();
    for (auto& line : lines) {
        line.speakerID = overrides_.speaker(line.id, line.speakerID, line.speakerUID);
    }
    return lines;
}

std::optional<std::string> ScriptedLiveSession::recordedMeetingID() const {
    assertMainThread();
    return recordedMeetingID_;
}

std::vector<SpeakerHint> ScriptedLiveSession::speakerHints() const {
    assertMainThread();
    speakerCalls.push_back("speakerHints()");
    return hints_;
}

void ScriptedLiveSession::declineSpeakerHint(const SpeakerHint& hint) {
    assertMainThread();
    speakerCalls.push_back("declineSpeakerHint(" + hint.id() + ")");
    // Matches on the pair and not on id(), so every hint for that pair goes. Without a match
    // nothing is announced, though the call is logged.
    if (std::erase_if(hints_, [&](const SpeakerHint& h) { return h.pair == hint.pair; })) {
        emit changed(Topic::speakerHints);
    }
}

std::string ScriptedLiveSession::displayName(const std::string& speakerID) const {
    // Has to ask the base class: this class's own isUnnamed turns false once the overrides hold a
    // name, and the lookup below would then be skipped.
    if (FakeLiveSession::isUnnamed(speakerID)) {
        if (auto found = overrides_.names.find(speakerID); found != overrides_.names.end()) {
            return found->second;
        }
    }
    return FakeLiveSession::displayName(speakerID);
}

// Both sources must lack a name. A speaker named just by the overrides counts as named, in step
// with what displayName shows.
bool ScriptedLiveSession::isUnnamed(const std::string& speakerID) const {
    return FakeLiveSession::isUnnamed(speakerID) && !overrides_.names.contains(speakerID);
}

void ScriptedLiveSession::rename(const std::string& speakerID,
                                 const std::optional<std::string>& name) {
    speakerCalls.push_back("rename(" + speakerID + ", " + name.value_or("none") + ")");
    FakeLiveSession::rename(speakerID, name);
}

SpeakerOverrides ScriptedLiveSession::speakerOverrides() const {
    assertMainThread();
    return overrides_;
}

void ScriptedLiveSession::setSpeakerOverrides(const SpeakerOverrides& overrides) {
    assertMainThread();
    speakerCalls.push_back("setSpeakerOverrides()");
    if (overrides_ == overrides) return;
    overrides_ = overrides;
    // The overrides carry line labels as well as names, so both topics go out. They follow the
    // assignment, so a listener that reads back gets the new values.
    emit changed(Topic::lines);
    emit changed(Topic::speakerNames);
}

// Gathers the speaker keys in use and passes them to newSpeakerKey as the taken ones. The raw
// lines are included because a key hidden by an override still belongs to a line and would
// reappear if the override went away. Duplicates in the list are possible.
std::string ScriptedLiveSession::newSpeakerID() const {
    assertMainThread();
    speakerCalls.push_back("newSpeakerID()");
    std::vector<std::string> keys;
    for (const auto& line : FakeLiveSession::lines()) keys.push_back(line.speakerID);
    // This read goes through the override, so asking for a new key adds one to linesReads.
    for (const auto& line : lines()) keys.push_back(line.speakerID);
    for (const auto& [key, name] : overrides_.names) keys.push_back(key);
    for (const auto& [lineID, key] : overrides_.lines) keys.push_back(key);
    // Both ends count as taken: a merge of "a" into "b" lists "a" and "b" even if no line carries
    // either.
    for (const auto& [from, to] : overrides_.merged) {
        keys.push_back(from);
        keys.push_back(to);
    }
    return SpeakerKeys::newSpeakerKey(keys);
}

void ScriptedLiveSession::start() {
    commandCalls.push_back("start");
    // A start outside idle stops here, before anything of the running recording is cleared.
    if (state() != LiveState::idle) return;
    if (!overrides_.isEmpty()) {
        overrides_ = {};
        emit changed(Topic::speakerNames);
    }
    setRecordedMeetingID(std::nullopt);
    // Clearing first makes a repeated refusal audible: with the failure already equal to
    // refusedStart, it goes to none and back, and Topic::failure is emitted twice instead of not
    // at all.
    setFailure(std::nullopt);
    // refusedStart is not used up, so each start is refused until the test resets it.
    if (refusedStart) {
        setFailure(*refusedStart);
        return;
    }
    FakeLiveSession::start();
    // Set after the base start, so whatever that announces still finds no recorded meeting.
    if (meetingOnStart) setRecordedMeetingID(*meetingOnStart);
}

namespace {

// Four cases from two flags; with both off the text is "none".
std::string captureText(const CaptureSources& sources) {
    if (!sources.systemAudio) return sources.microphone ? "mic" : "none";
    return sources.microphone ? "mic+system" : "system";
}

// Joins the items with spaces: "a" and "b" give "[a b]", no items give "[]". A std::set is listed
// in its sort order, so the log does not depend on the order of insertion.
template <class Items>
std::string listText(const Items& items) {
    std::string text = "[";
    for (const auto& item : items) {
        // A length above 1 means something already follows the bracket, so a separator is due.
        if (text.size() > 1) text += " ";
        // Decided at compile time, so each branch is compiled just for the element type it fits.
        if constexpr (std::is_same_v<typename Items::value_type, std::string>) {
            text += item;
        } else {
            text += rawValue(item);
        }
    }
    return text + "]";
}

// Echo cancellation on and background dropping off give "1,0," followed by the raw values of the
// filter and the engine.
std::string captureText(const CaptureFrontEnd& frontEnd) {
    return std::string(frontEnd.echoCancellation ? "1" : "0") + "," +
           (frontEnd.dropBackground ? "1" : "0") + "," +
           std::string(rawValue(frontEnd.noiseFilter)) + "," +
           std::string(rawValue(frontEnd.speakerEngine));
}

}  // namespace

// Nothing else moves this value: no clock runs here, and start does not reset it.
void ScriptedLiveSession::setElapsedSeconds(std::int64_t seconds) {
    setIfChanged(elapsed_, seconds, [&] { emit changed(Topic::elapsed); });
}

void ScriptedLiveSession::setPartial(std::optional<PartialLine> partial) {
    setIfChanged(partial_, std::move(partial), [&] { emit changed(Topic::partial); });
}

std::optional<PartialLine> ScriptedLiveSession::partial() const {
    assertMainThread();
    return partial_;
}

void ScriptedLiveSession::setPreparing(bool preparing) {
    setIfChanged(preparing_, preparing, [&] { emit changed(Topic::preparing); });
}

bool ScriptedLiveSession::isPreparing() const {
    assertMainThread();
    return preparing_;
}

void ScriptedLiveSession::setAudioOnly(bool audioOnly) {
    setIfChanged(audioOnly_, audioOnly, [&] { emit changed(Topic::audioOnly); });
}

bool ScriptedLiveSession::isAudioOnly() const {
    assertMainThread();
    return audioOnly_;
}

void ScriptedLiveSession::stopByItself() {
    // Set before the state changes, so code reacting to paused can already tell this stop from a
    // requested one. The flag has no topic of its own.
    endingByItself_ = true;
    setState(LiveState::paused);
}

void ScriptedLiveSession::endedByItself() {
    // Cleared ahead of idle for the same reason. start, stop and finish leave the flag alone, so a
    // test has to call this after stopByItself.
    endingByItself_ = false;
    setState(LiveState::idle);
}

bool ScriptedLiveSession::isEndingByItself() const {
    assertMainThread();
    return endingByItself_;
}

void ScriptedLiveSession::setFailure(std::optional<std::string> failure) {
    setIfChanged(failure_, std::move(failure), [&] { emit changed(Topic::failure); });
}

std::optional<std::string> ScriptedLiveSession::failure() const {
    assertMainThread();
    return failure_;
}

void ScriptedLiveSession::setBannerText(std::optional<LiveBannerText> text) {
    setIfChanged(bannerText_, std::move(text), [&] { emit changed(Topic::banner); });
}

std::optional<LiveBannerText> ScriptedLiveSession::bannerText() const {
    assertMainThread();
    return bannerText_;
}

void ScriptedLiveSession::setLevels(InputLevels levels) {
    setIfChanged(levels_, levels, [&] { emit changed(Topic::levels); });
}

InputLevels ScriptedLiveSession::levels() const {
    assertMainThread();
    return levels_;
}

std::int64_t ScriptedLiveSession::elapsedSeconds() const {
    assertMainThread();
    return elapsed_;
}

CaptureSources ScriptedLiveSession::sources() const {
    assertMainThread();
    return sources_;
}

void ScriptedLiveSession::setSources(const CaptureSources& sources) {
    assertMainThread();
    captureCalls.push_back("setSources(" + captureText(sources) + ")");
    setIfChanged(sources_, sources, [&] { emit changed(Topic::sources); });
}

std::set<SpokenLanguage> ScriptedLiveSession::allowedLanguages() const {
    assertMainThread();
    return languages_;
}

void ScriptedLiveSession::setAllowedLanguages(const std::set<SpokenLanguage>& languages) {
    assertMainThread();
    captureCalls.push_back("setAllowedLanguages(" + listText(languages) + ")");
    setIfChanged(languages_, languages, [&] { emit changed(Topic::allowedLanguages); });
}

CaptureFrontEnd ScriptedLiveSession::frontEnd() const {
    assertMainThread();
    return frontEnd_;
}

void ScriptedLiveSession::setFrontEnd(const CaptureFrontEnd& frontEnd) {
    assertMainThread();
    captureCalls.push_back("setFrontEnd(" + captureText(frontEnd) + ")");
    setIfChanged(frontEnd_, frontEnd, [&] { emit changed(Topic::frontEnd); });
}

std::vector<NoiseFilter> ScriptedLiveSession::availableNoiseFilters() const {
    assertMainThread();
    // A plain public field: a test that changes it announces nothing.
    return noiseFilters;
}

bool ScriptedLiveSession::keepsModelsLoaded() const {
    assertMainThread();
    return keepsModelsLoaded_;
}

void ScriptedLiveSession::setKeepsModelsLoaded(bool keep) {
    assertMainThread();
    captureCalls.push_back(std::string("setKeepsModelsLoaded(") + (keep ? "1" : "0") + ")");
    setIfChanged(keepsModelsLoaded_, keep, [&] { emit changed(Topic::keepsModelsLoaded); });
}

void ScriptedLiveSession::setGlossaryTerms(const std::vector<std::string>& terms) {
    assertMainThread();
    captureCalls.push_back("setGlossaryTerms(" + listText(terms) + ")");
    FakeLiveSession::setGlossaryTerms(terms);
}

bool ScriptedLiveSession::speakersInBackground() const {
    assertMainThread();
    return speakersInBackground_;
}

void ScriptedLiveSession::setSpeakersInBackground(bool enabled) {
    assertMainThread();
    captureCalls.push_back(std::string("setSpeakersInBackground(") + (enabled ? "1" : "0") + ")");
    setIfChanged(speakersInBackground_, enabled,
                 [&] { emit changed(Topic::speakersInBackground); });
}

SpeechModelState ScriptedLiveSession::speechModels() const {
    assertMainThread();
    return speechModels_;
}

void ScriptedLiveSession::setSpeechModels(SpeechModelState state) {
    assertMainThread();
    setIfChanged(speechModels_, state, [&] { emit changed(Topic::speechModels); });
}

// Each summary setter touches its own field alone. Setting an error leaves the sections, the
// updating flag and the retry time as they were, so a test composes the full picture itself.
void ScriptedLiveSession::setSummary(std::vector<LiveSummarySection> summary) {
    setIfChanged(summary_, std::move(summary), [&] { emit changed(Topic::summary); });
}

void ScriptedLiveSession::setSummaryError(std::optional<std::string> error) {
    setIfChanged(summaryError_, std::move(error), [&] { emit changed(Topic::summaryError); });
}

void ScriptedLiveSession::setUpdatingSummary(bool updating) {
    setIfChanged(updatingSummary_, updating, [&] { emit changed(Topic::updatingSummary); });
}

void ScriptedLiveSession::setSummaryRetryAt(std::optional<double> at) {
    setIfChanged(summaryRetryAt_, at, [&] { emit changed(Topic::summaryRetryAt); });
}

void ScriptedLiveSession::setSummaryPause(std::optional<LiveSummaryScheduler::Pause> pause) {
    setIfChanged(summaryPause_, pause, [&] { emit changed(Topic::summaryPause); });
}

std::vector<LiveSummarySection> ScriptedLiveSession::summary() const {
    assertMainThread();
    return summary_;
}

std::optional<std::string> ScriptedLiveSession::summaryError() const {
    assertMainThread();
    return summaryError_;
}

bool ScriptedLiveSession::isUpdatingSummary() const {
    assertMainThread();
    return updatingSummary_;
}

std::optional<double> ScriptedLiveSession::summaryRetryAt() const {
    assertMainThread();
    return summaryRetryAt_;
}

std::optional<LiveSummaryScheduler::Pause> ScriptedLiveSession::summaryPause() const {
    assertMainThread();
    return summaryPause_;
}

void ScriptedLiveSession::retrySummary() {
    assertMainThread();
    ++summaryRetries;
}

void ScriptedLiveSession::stop() {
    commandCalls.push_back("stop");
    FakeLiveSession::stop();
}

void ScriptedLiveSession::resume() {
    commandCalls.push_back("resume");
    FakeLiveSession::resume();
}

QCoro::Task<void> ScriptedLiveSession::finish() {
    assertMainThread();
    commandCalls.push_back("finish");
    // Read once per call: switching holdFinish off later does not free a finish already waiting.
    // The base class's finish runs after the release.
    if (holdFinish) co_await heldFinish();
    co_await FakeLiveSession::finish();
}

// The queue and the awaiter share one HeldFinish, which is how releaseFinish reaches the waiting
// coroutine.
ScriptedLiveSession::HeldFinishWait ScriptedLiveSession::heldFinish() {
    heldFinishes_.push_back(std::make_shared<HeldFinish>());
    return HeldFinishWait{heldFinishes_.back()};
}

void ScriptedLiveSession::releaseFinish() {
    assertMainThread();
    if (heldFinishes_.empty()) return;
    // This copy keeps the record alive once the queue has let go of it.
    const auto held = heldFinishes_.front();
    // Taken off before resuming, so resumed code sees the right heldFinishes() count and a nested
    // release gets the next one.
    heldFinishes_.pop_front();
    held->released = true;
    // The handle is cleared before the resume, so it cannot be resumed twice. The rest of finish
    // runs inside this call, up to its next suspension.
    if (held->waiter) std::exchange(held->waiter, nullptr).resume();
}

void ScriptedLiveSession::loadSpeechModels() {
    assertMainThread();
    commandCalls.push_back("loadSpeechModels");
    if (modelsOnLoad) setSpeechModels(*modelsOnLoad);
}

}  // namespace OrvoUI::Model::ContractKit
