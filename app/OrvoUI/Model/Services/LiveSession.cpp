/*
 * Supplies the defaults of a live session that implements only the required members. Most answer
 * with a fixed neutral value after the main thread check, and the setters store nothing and emit
 * nothing. The speaker queries do real work: they derive their answers from lines(), which the
 * implementation provides, so they follow the transcript without any state of their own.
 */
#include "OrvoUI/Model/Services/LiveSession.h"

#include "OrvoUI/Model/SpeakerKeys.h"

namespace OrvoUI::Model {

std::optional<std::string> LiveSession::summaryError() const {
    assertMainThread();
    return std::nullopt;
}

bool LiveSession::isUpdatingSummary() const {
    assertMainThread();
    return false;
}

std::optional<double> LiveSession::summaryRetryAt() const {
    assertMainThread();
    return std::nullopt;
}

std::optional<LiveSummaryScheduler::Pause> LiveSession::summaryPause() const {
    assertMainThread();
    return std::nullopt;
}

QCoro::Task<void> LiveSession::stopForQuit() {
    assertMainThread();
    // co_return makes this a coroutine, so a caller that awaits it gets a task that completes
    // without waiting for anything.
    co_return;
}

bool LiveSession::isPreparing() const {
    assertMainThread();
    return false;
}

bool LiveSession::isAudioOnly() const {
    assertMainThread();
    return false;
}

bool LiveSession::isEndingByItself() const {
    assertMainThread();
    return false;
}

std::optional<std::string> LiveSession::failure() const {
    assertMainThread();
    return std::nullopt;
}

std::optional<LiveBannerText> LiveSession::bannerText() const {
    assertMainThread();
    return std::nullopt;
}

CaptureSources LiveSession::sources() const {
    assertMainThread();
    return CaptureSources::both();
}

void LiveSession::setSources(const CaptureSources&) {
    assertMainThread();
}

std::set<SpokenLanguage> LiveSession::allowedLanguages() const {
    assertMainThread();
    return defaultAllowedSpokenLanguages();
}

void LiveSession::setAllowedLanguages(const std::set<SpokenLanguage>&) {
    assertMainThread();
}

std::int64_t LiveSession::filteredLineCount() const {
    assertMainThread();
    return 0;
}

std::int64_t LiveSession::echoLineCount() const {
    assertMainThread();
    return 0;
}

CaptureFrontEnd LiveSession::frontEnd() const {
    assertMainThread();
    return CaptureFrontEnd::standard();
}

void LiveSession::setFrontEnd(const CaptureFrontEnd&) {
    assertMainThread();
}

bool LiveSession::speakersInBackground() const {
    assertMainThread();
    return true;
}

// The getter is unaffected: after setSpeakersInBackground(false), the default
// speakersInBackground() still answers true. An override of one therefore needs an override of the
// other.
void LiveSession::setSpeakersInBackground(bool) {
    assertMainThread();
}

std::vector<NoiseFilter> LiveSession::availableNoiseFilters() const {
    assertMainThread();
    return {standardNoiseFilters.begin(), standardNoiseFilters.end()};
}

std::int64_t LiveSession::backgroundLineCount() const {
    assertMainThread();
    return 0;
}

std::vector<std::string> LiveSession::frontEndNotes() const {
    assertMainThread();
    return {};
}

SpeechModelState LiveSession::speechModels() const {
    assertMainThread();
    // Reports ready without any load having run, which matches loadSpeechModels() doing nothing by
    // default.
    return SpeechModelState::ready();
}

bool LiveSession::keepsModelsLoaded() const {
    assertMainThread();
    return true;
}

void LiveSession::setKeepsModelsLoaded(bool) {
    assertMainThread();
}

void LiveSession::loadSpeechModels() {
    assertMainThread();
}

std::optional<SpeakerDiagnostics> LiveSession::speakerDiagnostics() const {
    assertMainThread();
    return std::nullopt;
}

std::unordered_map<std::string, std::optional<SpeakerPresence>> LiveSession::presences(
    const std::vector<std::string>& speakerIDs) const {
    assertMainThread();
    std::unordered_map<std::string, std::optional<SpeakerPresence>> found;
    // lines() returns the list by value, so it is fetched once before the loop; asking inside it
    // would build the whole transcript again for each speaker.
    const std::vector<TranscriptLine> all = lines();
    for (const std::string& id : speakerIDs) {
        // The check comes first because emplace would evaluate presenceFromLines even for a
        // repeated id, only to discard the result. "me" gets an entry holding none and no scan:
        // for {"me", "a", "a"} the map ends with two entries after one pass over the lines.
        if (!found.contains(id))
            found.emplace(id, id == "me" ? std::nullopt : presenceFromLines(all, id));
    }
    return found;
}

// Goes through the virtual presences, so an override of that serves this too, along with its
// thread check.
std::optional<SpeakerPresence> LiveSession::presence(const std::string& speakerID) const {
    const auto found = presences({speakerID});
    const auto at = found.find(speakerID);
    // An override may leave an id out of its map; that reads the same as an entry holding none.
    return at == found.end() ? std::nullopt : at->second;
}

SpeakerOverrides LiveSession::speakerOverrides() const {
    assertMainThread();
    return {};
}

void LiveSession::setSpeakerOverrides(const SpeakerOverrides&) {
    assertMainThread();
}

std::string LiveSession::newSpeakerID() const {
    assertMainThread();
    std::vector<std::string> keys;
    // Keys repeat, one for each line. A speaker without a line yet is not among them, so an
    // implementation that knows such speakers should override this.
    for (const auto& line : lines()) keys.push_back(line.speakerID);
    return SpeakerKeys::newSpeakerKey(keys);
}

}  // namespace OrvoUI::Model
