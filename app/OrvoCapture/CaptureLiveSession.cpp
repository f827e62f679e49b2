/*
 * Keeps what a live recording shows and lets the user change: title, transcript lines, banners,
 * marks, speaker names and capture settings. A setter typically goes through assign, which stores
 * a value and emits its topic only if it differs, and then passes the change on to the backend,
 * the models' warm-up or the recorder. Readers return copies of the fields or compute their answer
 * from them, so a listener that reads back during a signal sees the new value. Names come from two
 * layers, names_ over the speaker overrides, and displayName, timeline, the hints and newSpeakerID
 * have to agree on them. The backend, recorder and warm-up may each be null, and the code then
 * keeps its own state and skips the call.
 */
#include "OrvoCapture/CaptureLiveSession.h"

#include "OrvoCapture/LineMapping.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/RoomSpeaker.h"
#include "OrvoUI/Model/SpeakerKeys.h"

#include "Text/Text.h"

#include <chrono>
#include <utility>

namespace OrvoCapture {

using namespace OrvoUI::Model;

namespace {

// Reads the system clock because a title needs calendar time. The session's own intervals use the
// executor's clock through now(), and the two must not be mixed.
std::string untitledNow() {
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return Meeting::untitledTitle(now, Calendar::current());
}

}  // namespace

// The pipeline runner, thread starter and title maker start with working defaults that their
// setters can replace. The members are set in the initialiser list, so makeTitle_ is already
// usable when the body needs a title.
CaptureLiveSession::CaptureLiveSession(OrvoRuntime::MainExecutor& executor,
                                       std::optional<std::string> title, BackendFactory makeBackend,
                                       QObject* parent)
    : LiveSession(parent),
      executor_(executor),
      makeBackend_(std::move(makeBackend)),
      runPipeline_([](const OrvoPipeline::PipelineRunner& runner, std::stop_token stop) {
          return runner.run(std::move(stop));
      }),
      startThread_([](std::function<void()> body) {
          // Nobody joins it: it holds only the backend and the channel, and
          // ends once the backend's finish ends the run's sources.
          std::thread(std::move(body)).detach();
      }),
      makeTitle_(untitledNow),
      availableNoiseFilters_(standardNoiseFilters.begin(), standardNoiseFilters.end()) {
    // autoTitle_ is filled only for a title made here. refreshTitle compares it with title_ to
    // tell an automatic title, which may be replaced, from one that somebody chose.
    if (title) {
        title_ = std::move(*title);
    } else {
        title_ = makeTitle_();
        autoTitle_ = title_;
    }
}

// The loops hold stop tokens, so the requests tell them to end. The warm-up can outlive the
// session, and its connection would otherwise last until the QObject base is destroyed, when the
// members its handler works with are already gone.
CaptureLiveSession::~CaptureLiveSession() {
    ticks_.request_stop();
    summaryTicks_.request_stop();
    QObject::disconnect(warmupChanges_);
}

// The old connection is cut first, or a replaced warm-up would go on announcing its state as this
// session's. Passing null leaves the session without a warm-up. The handler translates the
// warm-up's topics into the session's own, so listeners need to watch only the session.
void CaptureLiveSession::setWarmup(std::shared_ptr<SpeechModelWarmup> warmup) {
    assertMainThread();
    QObject::disconnect(warmupChanges_);
    warmup_ = std::move(warmup);
    if (!warmup_) return;
    warmupChanges_ = QObject::connect(warmup_.get(), &SpeechModelWarmup::changed, this,
                                      [this](SpeechModelWarmup::Topic topic) {
                                          if (topic == SpeechModelWarmup::Topic::state)
                                              emitChange(Topic::speechModels);
                                          if (topic == SpeechModelWarmup::Topic::keepLoaded)
                                              emitChange(Topic::keepsModelsLoaded);
                                      });
}

// True only when the warm-up may load or reload models. The idle state alone is not enough, as
// usingModels_ can outlast it until the run's last messages are handled. It also covers the null
// check: callers use warmup_ without testing it again, so they must call this first.
bool CaptureLiveSession::modelsFree() const {
    return state_ == LiveState::idle && !usingModels_ && warmup_;
}

void CaptureLiveSession::preloadModels() {
    assertMainThread();
    if (modelsFree() && warmup_->keepLoaded()) warmup_->warm(languageHint());
}

// Unlike preloadModels this does not ask keepLoaded() first; it hands the warm-up the news and the
// current hint. During a recording only the announcement below is made.
void CaptureLiveSession::installedModelsChanged() {
    assertMainThread();
    if (modelsFree()) warmup_->installedModelsChanged(languageHint());
    // Meetings waiting for models look again whether or not they load now.
    emitCaptureChange(CaptureTopic::installedModels);
}

void CaptureLiveSession::setRecorder(std::shared_ptr<LiveMeetingRecorder> recorder) {
    assertMainThread();
    recorder_ = std::move(recorder);
}

void CaptureLiveSession::setRunPipeline(RunPipeline run) {
    runPipeline_ = std::move(run);
}

void CaptureLiveSession::setStartThread(StartThread start) {
    startThread_ = std::move(start);
}

// A title already made stays as it is; the new maker is first used by the next refreshTitle.
void CaptureLiveSession::setMakeTitle(TitleMaker makeTitle) {
    makeTitle_ = std::move(makeTitle);
}

void CaptureLiveSession::setFreeSpace(std::shared_ptr<const platform::files::FreeSpace> freeSpace,
                                      DiskSpacePolicy policy) {
    assertMainThread();
    freeSpace_ = std::move(freeSpace);
    spacePolicy_ = policy;
}

void CaptureLiveSession::setAvailableNoiseFilters(std::vector<NoiseFilter> filters) {
    assertMainThread();
    // No topic of its own: the filters are fixed before the first recording.
    availableNoiseFilters_ = std::move(filters);
}

// Gives the entry at the end of the list, or nothing while the list is empty.
std::optional<CaptureCondition> CaptureLiveSession::condition() const {
    if (conditions_.empty()) return std::nullopt;
    return conditions_.back();
}

std::optional<std::string> CaptureLiveSession::languageHint() const {
    return asrHint(allowedLanguages_);
}

// Builds a complete snapshot from the fields, so the backend never has to merge a single changed
// value with older ones.
CaptureSettings CaptureLiveSession::settings() const {
    CaptureSettings settings;
    // With microphone and system audio both off, the backend is given both instead, so it always
    // has a source to record. Only the snapshot changes: sources_ keeps the user's empty choice
    // and sources() still shows it.
    settings.sources =
        sources_.microphone || sources_.systemAudio ? sources_ : CaptureSources::both();
    settings.languageHint = languageHint();
    settings.frontEnd = frontEnd_;
    settings.glossary = glossaryTerms_;
    settings.speakersInBackground = speakersInBackground_;
    return settings;
}

// Plain reads.

LiveState CaptureLiveSession::state() const {
    assertMainThread();
    return state_;
}

std::string CaptureLiveSession::title() const {
    assertMainThread();
    return title_;
}

std::int64_t CaptureLiveSession::elapsedSeconds() const {
    assertMainThread();
    return elapsedSeconds_;
}

// Returns a copy, so a caller may go on iterating over it while new lines replace lines_.
std::vector<TranscriptLine> CaptureLiveSession::lines() const {
    assertMainThread();
    return lines_;
}

std::optional<PartialLine> CaptureLiveSession::partial() const {
    assertMainThread();
    return partial_;
}

bool CaptureLiveSession::isRecognizing() const {
    assertMainThread();
    return isRecognizing_;
}

bool CaptureLiveSession::isSettlingSpeakers() const {
    assertMainThread();
    return isSettlingSpeakers_;
}

// The meters keep their last values outside a recording, and this check hides them. That makes the
// result depend on the state as well, which is why setState announces the levels too.
InputLevels CaptureLiveSession::levels() const {
    assertMainThread();
    return state_ == LiveState::recording ? meters_ : InputLevels{};
}

bool CaptureLiveSession::aiEnabled() const {
    assertMainThread();
    return aiEnabled_;
}

LiveSummaryState CaptureLiveSession::summaryState() const {
    assertMainThread();
    return summaryState_;
}

void CaptureLiveSession::setSummaryState(LiveSummaryState state) {
    assertMainThread();
    assign(summaryState_, state, Topic::summaryState);
}

std::vector<LiveSummarySection> CaptureLiveSession::summary() const {
    assertMainThread();
    return summary_;
}

std::optional<std::string> CaptureLiveSession::summaryError() const {
    assertMainThread();
    return summaryError_;
}

bool CaptureLiveSession::isUpdatingSummary() const {
    assertMainThread();
    return isUpdatingSummary_;
}

std::optional<double> CaptureLiveSession::summaryRetryAt() const {
    assertMainThread();
    return summaryRetryAt_;
}

std::optional<LiveSummaryScheduler::Pause> CaptureLiveSession::summaryPause() const {
    assertMainThread();
    return summaryPause_;
}

std::optional<LiveBannerKind> CaptureLiveSession::banner() const {
    assertMainThread();
    return banner_;
}

void CaptureLiveSession::setBanner(std::optional<LiveBannerKind> banner) {
    assertMainThread();
    assign(banner_, banner, Topic::banner);
}

// Nothing is returned in two cases: no banner is up, or one is up whose kind has no words
// recorded, as can happen when it was raised through setBanner. A caller needs its own wording for
// the second case.
std::optional<OrvoUI::Model::LiveBannerText> CaptureLiveSession::bannerText() const {
    assertMainThread();
    if (!banner_) return std::nullopt;
    const auto found = bannerTexts_.find(*banner_);
    if (found == bannerTexts_.end()) return std::nullopt;
    return found->second;
}

std::set<std::string> CaptureLiveSession::bookmarks() const {
    assertMainThread();
    return bookmarks_;
}

std::set<std::string> CaptureLiveSession::highlights() const {
    assertMainThread();
    return highlights_;
}

std::optional<std::string> CaptureLiveSession::recordedMeetingID() const {
    assertMainThread();
    return recordedMeetingID_;
}

bool CaptureLiveSession::isPreparing() const {
    assertMainThread();
    return isPreparing_;
}

bool CaptureLiveSession::isAudioOnly() const {
    assertMainThread();
    return audioOnly_;
}

bool CaptureLiveSession::isEndingByItself() const {
    assertMainThread();
    return endingByItself_;
}

std::optional<std::string> CaptureLiveSession::failure() const {
    assertMainThread();
    return failure_;
}

CaptureSources CaptureLiveSession::sources() const {
    assertMainThread();
    return sources_;
}

std::set<SpokenLanguage> CaptureLiveSession::allowedLanguages() const {
    assertMainThread();
    return allowedLanguages_;
}

std::int64_t CaptureLiveSession::filteredLineCount() const {
    assertMainThread();
    return transcript_.filteredLineCount;
}

std::int64_t CaptureLiveSession::echoLineCount() const {
    assertMainThread();
    return transcript_.echoLineCount;
}

std::int64_t CaptureLiveSession::backgroundLineCount() const {
    assertMainThread();
    return transcript_.backgroundLineCount;
}

CaptureFrontEnd CaptureLiveSession::frontEnd() const {
    assertMainThread();
    return frontEnd_;
}

std::vector<std::string> CaptureLiveSession::glossaryTerms() const {
    assertMainThread();
    return glossaryTerms_;
}

bool CaptureLiveSession::speakersInBackground() const {
    assertMainThread();
    return speakersInBackground_;
}

std::vector<NoiseFilter> CaptureLiveSession::availableNoiseFilters() const {
    assertMainThread();
    return availableNoiseFilters_;
}

std::vector<std::string> CaptureLiveSession::frontEndNotes() const {
    assertMainThread();
    return frontEndNotes_;
}

SpeechModelState CaptureLiveSession::speechModels() const {
    assertMainThread();
    return warmup_ ? warmup_->state() : SpeechModelState::notLoaded();
}

// The warm-up's own value counts as soon as there is one; the local flag only stands in for it.
bool CaptureLiveSession::keepsModelsLoaded() const {
    assertMainThread();
    return warmup_ ? warmup_->keepLoaded() : keepLoadedWithoutWarmup_;
}

// The choice is written to both places, so it is not lost if the warm-up is later taken away.
// Emitting here as well would announce one change twice.
void CaptureLiveSession::setKeepsModelsLoaded(bool keep) {
    assertMainThread();
    if (warmup_) {
        // The warm-up announces its own change, which the session passes on.
        keepLoadedWithoutWarmup_ = keep;
        warmup_->setKeepLoaded(keep);
        return;
    }
    assign(keepLoadedWithoutWarmup_, keep, Topic::keepsModelsLoaded);
}

void CaptureLiveSession::loadSpeechModels() {
    assertMainThread();
    // Also after the models were reported missing: the user asks again.
    if (modelsFree()) warmup_->ensureLoaded(languageHint());
}

std::optional<SpeakerDiagnostics> CaptureLiveSession::speakerDiagnostics() const {
    assertMainThread();
    return speakerDiagnostics_;
}

SpeakerOverrides CaptureLiveSession::speakerOverrides() const {
    assertMainThread();
    return speakerOverrides_;
}

// Setters with side effects.

void CaptureLiveSession::setTitle(const std::string& title) {
    assertMainThread();
    // Has to be worked out before title_ is overwritten. The idle check further down does not
    // depend on it: setting the same chosen title again while idle still clears needsFreshTitle_,
    // so refreshTitle then leaves that title alone.
    const bool changed = title != title_;
    title_ = title;
    if (changed) emitChange(Topic::title);
    // A title typed between recordings is kept for the next one.
    if (state_ == LiveState::idle && title_ != autoTitle_) needsFreshTitle_ = false;
    if (changed) saveProgress();
}

void CaptureLiveSession::setAIEnabled(bool enabled) {
    assertMainThread();
    if (assign(aiEnabled_, enabled, Topic::aiEnabled)) aiChanged();
}

// Brings the stored meeting and the summary state in line with the flag, and expects aiEnabled_ to
// be set already.
void CaptureLiveSession::aiChanged() {
    // Between recordings the flag is the next recording's: the last
    // meeting, still named here until the next start, keeps what the user
    // chose while it was recorded.
    if (state_ == LiveState::idle) return;
    if (recordedMeetingID_ && recorder_)
        recorder_->setLiveAIEnabled(aiEnabled_, *recordedMeetingID_);
    // Turning it on picks the state from what is already there: with two sections in summary_ it
    // goes straight to ok, with none it waits for the first. Turning it off keeps the sections, so
    // switching back on shows them again.
    const LiveSummaryState next = !aiEnabled_        ? LiveSummaryState::off
                                  : summary_.empty() ? LiveSummaryState::waiting
                                                     : LiveSummaryState::ok;
    assign(summaryState_, next, Topic::summaryState);
    if (aiEnabled_) assign(summaryError_, std::nullopt, Topic::summaryError);
}

// Without a backend nothing is lost: the choices stay in the fields, and settings() reads them
// whenever it is next called.
void CaptureLiveSession::applySettingsToBackend() {
    if (backend_) backend_->apply(settings());
}

void CaptureLiveSession::setSources(const CaptureSources& sources) {
    assertMainThread();
    // A choice with neither source is shown but reaches no backend.
    if (assign(sources_, sources, Topic::sources) && (sources.microphone || sources.systemAudio))
        applySettingsToBackend();
}

void CaptureLiveSession::setAllowedLanguages(const std::set<SpokenLanguage>& languages) {
    assertMainThread();
    // The line filters read the set at once; the backend sees the new hint
    // with its next settings.
    if (assign(allowedLanguages_, languages, Topic::allowedLanguages)) languagesChanged();
}

void CaptureLiveSession::languagesChanged() {
    // Models kept loaded between recordings are warmed for the new hint.
    if (!modelsFree() || !warmup_->keepLoaded()) return;
    // A change of language alone must not start a first load. With models not loaded, this returns
    // and the new hint is picked up by whichever call loads them later.
    if (warmup_->state() == SpeechModelState::notLoaded()) return;
    warmup_->warm(languageHint());
}

void CaptureLiveSession::setFrontEnd(const CaptureFrontEnd& frontEnd) {
    assertMainThread();
    // Listeners are told before the backend and the warm-up are. A slot that runs directly on the
    // signal reads the new front end here, while the backend may still work with the old one.
    if (assign(frontEnd_, frontEnd, Topic::frontEnd)) frontEndChanged();
}

void CaptureLiveSession::frontEndChanged() {
    applySettingsToBackend();
    // Also during a recording: the warm-up reloads once the models are free.
    if (warmup_) warmup_->setFrontEnd(frontEnd_);
}

void CaptureLiveSession::setGlossaryTerms(const std::vector<std::string>& terms) {
    assertMainThread();
    if (assign(glossaryTerms_, terms, Topic::glossaryTerms)) applySettingsToBackend();
}

void CaptureLiveSession::setSpeakersInBackground(bool enabled) {
    assertMainThread();
    if (assign(speakersInBackground_, enabled, Topic::speakersInBackground))
        applySettingsToBackend();
}

void CaptureLiveSession::setSpeakerOverrides(const SpeakerOverrides& overrides) {
    assertMainThread();
    // Returning early on equal overrides avoids rebuilding every line and marking the stored
    // roster as out of date for nothing. The overrides must be in place before rebuildLines runs.
    if (!assign(speakerOverrides_, overrides, Topic::speakerNames)) return;
    storedRosterDirty_ = true;
    rebuildLines();
}

// Can be called after any change without checks by the caller, since it does nothing until there
// is both a recorder and a meeting id. The time is noted on every save, including those made by a
// mark or a rename.
void CaptureLiveSession::saveProgress() {
    if (!recorder_ || !recordedMeetingID_) return;
    lastProgressSave_ = now();
    recorder_->saveLiveProgress(*recordedMeetingID_, title_, bookmarks_, highlights_,
                                effectiveNames(), elapsedSeconds_);
}

std::map<std::string, std::string> CaptureLiveSession::effectiveNames() const {
    return speakerOverrides_.effectiveNames(names_);
}

// Replaces the title if it is still the automatic one, or if needsFreshTitle_ asks for a new one
// even though the title was chosen. Otherwise a chosen title stays.
void CaptureLiveSession::refreshTitle() {
    if (!needsFreshTitle_ && title_ != autoTitle_) return;
    // autoTitle_ has to be set before setTitle, which compares the two. In the other order, an
    // idle session would take the new automatic title for one the user typed.
    autoTitle_ = makeTitle_();
    setTitle(autoTitle_);
    needsFreshTitle_ = false;
}

// Internal setters: each announces an actual change once.

void CaptureLiveSession::setState(LiveState state) {
    if (assign(state_, state, Topic::state)) {
        // The levels read zero unless recording.
        emitChange(Topic::levels);
    }
}

void CaptureLiveSession::setPreparing(bool preparing) {
    assign(isPreparing_, preparing, Topic::preparing);
}

void CaptureLiveSession::setAudioOnly(bool audioOnly) {
    assign(audioOnly_, audioOnly, Topic::audioOnly);
}

// assign can only emit the interface's topics, so the change is detected with an empty callback
// and announced through the capture signal instead.
void CaptureLiveSession::setFinishing(bool finishing) {
    if (setIfChanged(isFinishing_, finishing, [] {})) emitCaptureChange(CaptureTopic::finishing);
}

void CaptureLiveSession::setSettlingSpeakers(bool settling) {
    assign(isSettlingSpeakers_, settling, Topic::settlingSpeakers);
}

// Works in whole seconds, so repeated calls within the same second announce nothing. The timeline
// is looked at again because its length follows the elapsed time.
void CaptureLiveSession::setElapsed(std::int64_t seconds) {
    if (assign(elapsedSeconds_, seconds, Topic::elapsed)) announceTimeline();
}

void CaptureLiveSession::setPartial(std::optional<PartialLine> partial) {
    assign(partial_, std::move(partial), Topic::partial);
}

void CaptureLiveSession::setMeters(InputLevels meters) {
    // A pair of numbers: every assignment is announced.
    meters_ = meters;
    emitChange(Topic::levels);
}

void CaptureLiveSession::setRecordedMeetingID(std::optional<std::string> id) {
    assign(recordedMeetingID_, std::move(id), Topic::recordedMeeting);
}

void CaptureLiveSession::setLines(std::vector<TranscriptLine> lines) {
    if (assign(lines_, std::move(lines), Topic::lines)) announceTimeline();
}

// The speaker hints are computed from the roster when read and have no stored value to compare, so
// each actual roster change announces them too.
void CaptureLiveSession::setRoster(std::vector<MeetingSpeakerInfo> roster) {
    if (setIfChanged(roster_, std::move(roster), [] {})) {
        emitCaptureChange(CaptureTopic::roster);
        emitChange(Topic::speakerHints);
    }
}

void CaptureLiveSession::setDiagnostics(std::optional<SpeakerDiagnostics> diagnostics) {
    assign(speakerDiagnostics_, std::move(diagnostics), Topic::speakerDiagnostics);
}

void CaptureLiveSession::setFrontEndNotes(std::vector<std::string> notes) {
    assign(frontEndNotes_, std::move(notes), Topic::frontEndNotes);
}

// Expects the counts as they were before transcript_ was changed, so the caller has to read them
// first. With 3 filtered lines passed in and 4 there now, one signal goes out, however many of the
// three counts moved.
void CaptureLiveSession::announceCounts(std::int64_t filtered, std::int64_t echoes,
                                        std::int64_t background) {
    if (filtered != transcript_.filteredLineCount || echoes != transcript_.echoLineCount ||
        background != transcript_.backgroundLineCount)
        emitChange(Topic::lineCounts);
}

// The timeline is computed anew and compared with the last one announced. announcedTimeline_
// serves only this comparison; timeline() never reads it, so it is no cache.
void CaptureLiveSession::announceTimeline() {
    auto current = timeline();
    if (setIfChanged(announcedTimeline_, std::move(current), [] {})) emitChange(Topic::timeline);
}

// Marks.

void CaptureLiveSession::toggleBookmark(const std::string& lineID) {
    assertMainThread();
    // erase returns how many entries it removed: 1 means the line was marked and now is not, 0
    // means it was not and gets inserted.
    if (!bookmarks_.erase(lineID)) bookmarks_.insert(lineID);
    emitChange(Topic::bookmarks);
    saveProgress();
}

void CaptureLiveSession::toggleHighlight(const std::string& lineID) {
    assertMainThread();
    if (!highlights_.erase(lineID)) highlights_.insert(lineID);
    emitChange(Topic::highlights);
    saveProgress();
}

// Marks the newest line. Before the first line there is nothing to attach a mark to, so the
// elapsed second is kept instead. That branch returns without saving, because moment bookmarks are
// not among the values saveProgress hands to the recorder.
void CaptureLiveSession::bookmarkNow() {
    assertMainThread();
    if (lines_.empty()) {
        momentBookmarks_.push_back(elapsedSeconds_);
        emitCaptureChange(CaptureTopic::momentBookmarks);
        return;
    }
    // An insertion in place is announced even when the line was marked.
    bookmarks_.insert(lines_.back().id);
    emitChange(Topic::bookmarks);
    saveProgress();
}

// Speakers.

std::vector<TimelineSegment> CaptureLiveSession::timeline() const {
    assertMainThread();
    std::vector<std::pair<std::string, OrvoDomain::TimeSpan>> items;
    // A unified run takes everyone's spans from the lines as shown, which already carry their
    // speakers. Otherwise the user's spans come from the transcript's own track and the other
    // speakers' from the diarization, and the overrides have to be applied here for both.
    if (transcript_.unifiedRun) {
        for (const auto& line : lines_) {
            if (line.isSpeakerPending() || line.speakerID == CaptureSpeaker::unknown()) continue;
            // Lines without exact times fall back to their whole second and a length of one
            // second: a line at second 12 becomes the span 12 to 13, so it still shows up.
            const double start = line.startSeconds.value_or(static_cast<double>(line.seconds()));
            const double end = line.endSeconds.value_or(start + 1);
            items.push_back({line.speakerID, {start, end}});
        }
    } else {
        for (const auto& line : transcript_.transcript()) {
            if (line.track != OrvoDomain::Track::me) continue;
            items.push_back(
                {speakerOverrides_.speaker(line.id, CaptureSpeaker::id(line), {}), line.span});
        }
        for (const auto& span : transcript_.diarization) {
            items.push_back(
                {speakerOverrides_.resolve(SpeakerKeys::speaker(span.display)), span.span});
        }
    }
    // The length is the larger of the last span's end and the elapsed time. With a span ending at
    // 41.5 and 40 seconds elapsed it is 41.5, so the span is not cut; with 60 elapsed, the silence
    // at the end is included. With no spans it is just the elapsed time.
    double total = 0;
    for (const auto& [key, span] : items) total = std::max(total, span.end);
    total = std::max(total, static_cast<double>(elapsedSeconds_));
    return Timeline::segments(items, total, 1.0);
}

std::vector<SpeakerHint> CaptureLiveSession::speakerHints() const {
    assertMainThread();
    // Hints compare speakers in the roster, and are offered only for unified runs.
    if (!transcript_.unifiedRun) return {};
    std::vector<SpeakerHint> hints;
    // A hint is kept only while both of its keys still stand for themselves. Once an override
    // sends either key to another speaker, the suggestion no longer fits what the user sees.
    for (auto& hint : SpeakerHint::suggestions(roster_, declinedHints_)) {
        if (speakerOverrides_.speaker("", hint.keepKey, {}) == hint.keepKey &&
            speakerOverrides_.speaker("", hint.dropKey, {}) == hint.dropKey)
            hints.push_back(std::move(hint));
    }
    return hints;
}

void CaptureLiveSession::declineSpeakerHint(const SpeakerHint& hint) {
    assertMainThread();
    // insert reports whether the pair was new, so declining the same pair twice announces once.
    // The hint disappears because speakerHints passes the declined pairs to the search.
    if (declinedHints_.insert(hint.pair).second) emitChange(Topic::speakerHints);
}

std::string CaptureLiveSession::displayName(const std::string& speakerID) const {
    assertMainThread();
    // The order matters: a name given through rename wins over one from the overrides, and both
    // win over the built-in names. A key with no name at all is shown as it is, so the result is
    // never missing.
    if (auto found = names_.find(speakerID); found != names_.end()) return found->second;
    if (auto found = speakerOverrides_.names.find(speakerID);
        found != speakerOverrides_.names.end())
        return found->second;
    if (speakerID == CaptureSpeaker::others()) return "Others";
    return SpeakerKeys::defaultName(speakerID).value_or(speakerID);
}

// Asks whether a name was given, not whether one is displayed: a speaker shown under a default
// name still counts as unnamed. The user, pending and unknown speakers are excluded, as they are
// not open to naming.
bool CaptureLiveSession::isUnnamed(const std::string& speakerID) const {
    assertMainThread();
    if (speakerID == CaptureSpeaker::me() || speakerID == CaptureSpeaker::pending() ||
        speakerID == CaptureSpeaker::unknown())
        return false;
    return !names_.count(speakerID) && !speakerOverrides_.names.count(speakerID);
}

// A missing or blank name removes the given one, and the speaker falls back to the next name
// displayName finds. Pending lines have no settled speaker, so a name for them is ignored.
void CaptureLiveSession::rename(const std::string& speakerID,
                                const std::optional<std::string>& name) {
    assertMainThread();
    if (speakerID == CaptureSpeaker::pending()) return;
    // Read before names_ changes, because the summary text holds names rather than keys and can
    // only be corrected by replacing the old name with the new one.
    const std::string before = displayName(speakerID);
    const std::string trimmed = platform::text::singleLine(name.value_or(""));
    bool changed = false;
    if (trimmed.empty()) {
        changed = names_.erase(speakerID) > 0;
    } else {
        auto [entry, inserted] = names_.try_emplace(speakerID, trimmed);
        // For a key already named "Host", try_emplace inserts nothing; giving "Host" again leaves
        // this false, while "Guest" makes it true. The assignment after it is what actually
        // replaces an existing name.
        changed = inserted || entry->second != trimmed;
        entry->second = trimmed;
    }
    if (changed) emitChange(Topic::speakerNames);
    saveProgress();
    const std::string after = displayName(speakerID);
    // Compares what is displayed, not what is stored. If the overrides call a speaker "Guest" and
    // names_ says "Host", clearing the name turns the display from "Host" to "Guest", and the
    // summary is rewritten to match. If the display stays the same, the summary needs no work.
    if (after == before) return;
    assign(summary_, renamingSpeaker(summary_, before, after), Topic::summary);
    // The summarizer is told as well, so that it learns of the new name along with the sections
    // shown here.
    if (summarizer_) summarizer_->renameSpeaker(before, after);
}

// The result has an entry for every id asked for, with an empty value where no presence is known,
// so a caller can look up any of its ids. Repeated ids are worked out once.
std::unordered_map<std::string, std::optional<SpeakerPresence>> CaptureLiveSession::presences(
    const std::vector<std::string>& speakerIDs) const {
    assertMainThread();
    std::unordered_map<std::string, std::optional<SpeakerPresence>> found;
    for (const std::string& id : speakerIDs) {
        if (found.contains(id)) continue;
        const bool kept = transcript_.unifiedRun && id != CaptureSpeaker::me() &&
                          id != CaptureSpeaker::pending() && id != CaptureSpeaker::unknown();
        std::optional<SpeakerPresence> presence;
        // The roster is asked first, and the shown lines are used only when it has nothing on this
        // speaker.
        if (kept) presence = MeetingSpeakerInfo::presence(id, roster_);
        if (kept && !presence) presence = presenceFromLines(lines_, id);
        found.emplace(id, presence);
    }
    return found;
}

std::string CaptureLiveSession::newSpeakerID() const {
    assertMainThread();
    // Gathers the keys from every place one can appear, including names and overrides of speakers
    // who have no line at the moment. Leaving one out could give a new speaker a key that already
    // has a name. Duplicates do no harm.
    std::vector<std::string> used;
    for (const auto& line : lines_) used.push_back(line.speakerID);
    for (const auto& [key, name] : names_) used.push_back(key);
    for (const auto& [line, key] : speakerOverrides_.lines) used.push_back(key);
    for (const auto& [key, name] : speakerOverrides_.names) used.push_back(key);
    if (!transcript_.unifiedRun) return SpeakerKeys::newSpeakerKey(used);
    // Keys without a speaker number are skipped, so keys numbered 1, 3 and 3 give the set 1 and 3.
    // The labels then choose and reserve a number with these known to be taken, which means each
    // call can use one up even if the caller drops the id.
    std::set<std::int64_t> numbers;
    for (const auto& key : used) {
        if (auto n = SpeakerKeys::speakerNumber(key)) numbers.insert(*n);
    }
    return SpeakerKeys::speaker(transcript_.labels.reserveNumber(numbers));
}

}  // namespace OrvoCapture
