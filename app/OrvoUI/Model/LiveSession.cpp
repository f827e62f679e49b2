/*
 * Gives the answers of a session that has nothing special to report: most getters return a fixed
 * value, and the setters drop what they are given, so a value set here is not read back. Only
 * presence and newSpeakerID work anything out, both from what lines() returns at the time of the
 * call. Each method first hands its own name to assertMainThread, before it touches anything else.
 */
#include "OrvoUI/Model/LiveSession.h"

#include "OrvoUI/Model/SpeakerKeys.h"

namespace OrvoUI::Model {

std::optional<std::string> LiveSession::summaryError() const {
    assertMainThread("LiveSession::summaryError");
    return std::nullopt;
}

bool LiveSession::isUpdatingSummary() const {
    assertMainThread("LiveSession::isUpdatingSummary");
    return false;
}

// Agrees with the other summary getters here: no error, no update running and no pause, so no
// retry to wait for either.
std::optional<double> LiveSession::summaryRetryAt() const {
    assertMainThread("LiveSession::summaryRetryAt");
    return std::nullopt;
}

std::optional<LiveSummaryScheduler::Pause> LiveSession::summaryPause() const {
    assertMainThread("LiveSession::summaryPause");
    return std::nullopt;
}

bool LiveSession::isPreparing() const {
    assertMainThread("LiveSession::isPreparing");
    return false;
}

// Stays at both sources whatever setSources was given.
CaptureSources LiveSession::sources() const {
    assertMainThread("LiveSession::sources");
    return CaptureSources::both();
}

void LiveSession::setSources(const CaptureSources&) {
    assertMainThread("LiveSession::setSources");
}

// Taken afresh from the defaults on each call; setAllowedLanguages does not narrow it.
std::set<SpokenLanguage> LiveSession::allowedLanguages() const {
    assertMainThread("LiveSession::allowedLanguages");
    return defaultAllowedSpokenLanguages();
}

void LiveSession::setAllowedLanguages(const std::set<SpokenLanguage>&) {
    assertMainThread("LiveSession::setAllowedLanguages");
}

std::int64_t LiveSession::filteredLineCount() const {
    assertMainThread("LiveSession::filteredLineCount");
    return 0;
}

std::int64_t LiveSession::echoLineCount() const {
    assertMainThread("LiveSession::echoLineCount");
    return 0;
}

CaptureFrontEnd LiveSession::frontEnd() const {
    assertMainThread("LiveSession::frontEnd");
    return CaptureFrontEnd::standard();
}

void LiveSession::setFrontEnd(const CaptureFrontEnd&) {
    assertMainThread("LiveSession::setFrontEnd");
}

bool LiveSession::speakersInBackground() const {
    assertMainThread("LiveSession::speakersInBackground");
    return true;
}

void LiveSession::setSpeakersInBackground(bool) {
    assertMainThread("LiveSession::setSpeakersInBackground");
}

// The braces hold a begin and an end iterator, so the vector is filled from the range of standard
// filters. The caller gets its own copy.
std::vector<NoiseFilter> LiveSession::availableNoiseFilters() const {
    assertMainThread("LiveSession::availableNoiseFilters");
    return {standardNoiseFilters.begin(), standardNoiseFilters.end()};
}

std::int64_t LiveSession::backgroundLineCount() const {
    assertMainThread("LiveSession::backgroundLineCount");
    return 0;
}

std::vector<std::string> LiveSession::frontEndNotes() const {
    assertMainThread("LiveSession::frontEndNotes");
    return {};
}

// Ready from the start, which is why loadSpeechModels below has nothing to do and causes no change
// of state.
SpeechModelState LiveSession::speechModels() const {
    assertMainThread("LiveSession::speechModels");
    return SpeechModelState::ready();
}

bool LiveSession::keepsModelsLoaded() const {
    assertMainThread("LiveSession::keepsModelsLoaded");
    return true;
}

void LiveSession::setKeepsModelsLoaded(bool) {
    assertMainThread("LiveSession::setKeepsModelsLoaded");
}

void LiveSession::loadSpeechModels() {
    assertMainThread("LiveSession::loadSpeechModels");
}

std::optional<SpeakerDiagnostics> LiveSession::speakerDiagnostics() const {
    assertMainThread("LiveSession::speakerDiagnostics");
    return std::nullopt;
}

std::optional<SpeakerPresence> LiveSession::presence(const std::string& speakerID) const {
    assertMainThread("LiveSession::presence");
    // The user's own key is turned away before the lines are looked at, so it has no presence even
    // when lines carry it.
    if (speakerID == "me") return std::nullopt;
    return presenceFromLines(lines(), speakerID);
}

// Empty even after setSpeakerOverrides, which keeps nothing.
SpeakerOverrides LiveSession::speakerOverrides() const {
    assertMainThread("LiveSession::speakerOverrides");
    return {};
}

void LiveSession::setSpeakerOverrides(const SpeakerOverrides&) {
    assertMainThread("LiveSession::setSpeakerOverrides");
}

// Collects the speaker key of every line, repeats included, and lets SpeakerKeys choose a key in
// view of them. Nothing is reserved: a new key counts as taken only once a line carries it.
std::string LiveSession::newSpeakerID() const {
    assertMainThread("LiveSession::newSpeakerID");
    std::vector<std::string> keys;
    for (const auto& line : lines()) keys.push_back(line.speakerID);
    return SpeakerKeys::newSpeakerKey(keys);
}

}  // namespace OrvoUI::Model
