/*
 * Plays a recording from demo data, with no audio behind it. Commands change the state through
 * setState(), which also starts or rests a ticker; each tick while recording moves the levels, the
 * clock and the partial line. Independently, streamLines() adds made-up lines at an interval. What
 * a screen reads, such as lines() or levels(), is worked out on request from the demo data and the
 * stored settings, so setters compare those results before and after a change and emit a topic for
 * each that differs. The coroutines hold the session weakly and look at it again after every wait.
 */
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"

#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"

#include "Error/Error.h"
#include "Text/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace OrvoUI::Model {

namespace {

// The streamed turns' speakers in the order they take turns: the demo
// product owner, the tech lead and the user.
constexpr std::array<const char*, 3> streamSpeakers{"zofia", "marek", "me"};

// Streamed line i starts 13:06 into the recording, two seconds after the one
// before, just past the demo lines.
constexpr std::int64_t firstStreamedSecond = 786;

// Takes the title of the meeting with the id that recordedMeetingID() returns, or an empty text if
// the demo data has none. It is read once, at construction; setTitle() later changes only the
// session's copy.
std::string demoTitle() {
    for (const auto& meeting : SampleData::meetings()) {
        if (meeting.id == "loan") return meeting.title;
    }
    return {};
}

// Sample waits end early only when the session goes or a stream is replaced;
// either way the step after the wait decides what happens next.
QCoro::Task<void> waitOrStop(OrvoRuntime::MainExecutor& executor, double seconds,
                             std::stop_token stop) {
    // Swallowing the cancellation makes an early end look like a normal one, so a caller that can
    // be stopped has to test its token afterwards. Other exceptions pass through.
    try {
        co_await executor.sleep(seconds, std::move(stop));
    } catch (const platform::CancellationError&) {
    }
}

}  // namespace

// The ticker comes last because it reads state_ and animated_. A setup that begins in recording or
// paused therefore ticks straight away, if animated.
SampleLiveSession::SampleLiveSession(OrvoRuntime::MainExecutor& executor, Setup setup)
    : executor_(executor),
      state_(setup.state),
      title_(demoTitle()),
      elapsedSeconds_(setup.elapsedSeconds),
      partialWordCount_(setup.partialWords),
      animated_(setup.animated) {
    followStateWithTicker();
}

// Ends the waits of the three kinds of coroutine early: model load, line stream and ticker.
// Otherwise they would sleep out their delay before noticing that the session is gone.
SampleLiveSession::~SampleLiveSession() {
    lifetime_.request_stop();
    stream_.request_stop();
    if (ticker_) ticker_->request_stop();
}

bool SampleLiveSession::isAllowed(LineLanguage language, const std::set<SpokenLanguage>& allowed) {
    // A mixed line needs just one of its two languages: with only English allowed, mixed lines
    // stay and Vietnamese ones go. An empty set hides everything.
    if (language == LineLanguage::mixed) {
        return allowed.count(SpokenLanguage::vi) > 0 || allowed.count(SpokenLanguage::en) > 0;
    }
    return std::any_of(allowed.begin(), allowed.end(),
                       [&](SpokenLanguage spoken) { return lineLanguage(spoken) == language; });
}

// Shows at least two words and at most the whole list. With 20 words, a count of 0 gives 2 words,
// 7 gives 7 and 23 gives 20.
std::string SampleLiveSession::partialText(const std::vector<std::string>& words,
                                           std::int64_t count) {
    const auto size = static_cast<std::int64_t>(words.size());
    // The upper limit is applied last, so a list with fewer than two words is never read past its
    // end, and an empty one gives an empty text.
    const auto shown = static_cast<std::size_t>(std::min(size, std::max<std::int64_t>(2, count)));
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += ' ';
        text += words[i];
    }
    return text;
}

// ---- The sample's own members

std::optional<double> SampleLiveSession::modelsReadyAfter() const {
    assertMainThread();
    return modelsReadyAfter_;
}

// The raw counter, which runs past the sentence's length; partialText() does the limiting.
std::int64_t SampleLiveSession::partialWordCount() const {
    assertMainThread();
    return partialWordCount_;
}

double SampleLiveSession::levelPhase() const {
    assertMainThread();
    return levelPhase_;
}

std::int64_t SampleLiveSession::halfTicks() const {
    assertMainThread();
    return halfTicks_;
}

const std::vector<TranscriptLine>& SampleLiveSession::streamed() const {
    assertMainThread();
    return streamed_;
}

// Sets the state to show now and the delay for a later loadSpeechModels(). Nothing starts loading
// here.
void SampleLiveSession::simulateSpeechModels(SpeechModelState state,
                                             std::optional<double> readyAfterSeconds) {
    assertMainThread();
    setSpeechModels(std::move(state));
    setIfChanged(modelsReadyAfter_, readyAfterSeconds,
                 [this] { emit sampleChanged(SampleTopic::modelsReadyAfter); });
}

// ---- The recording and its transcript

LiveState SampleLiveSession::state() const {
    assertMainThread();
    return state_;
}

std::string SampleLiveSession::title() const {
    assertMainThread();
    return title_;
}

void SampleLiveSession::setTitle(const std::string& title) {
    assertMainThread();
    setIfChanged(title_, title, [this] { emit changed(Topic::title); });
}

std::int64_t SampleLiveSession::elapsedSeconds() const {
    assertMainThread();
    return elapsedSeconds_;
}

// Demo lines come first, then the streamed ones in order of arrival. Overrides are applied to the
// copies only, so the stored speakers stay as they were and a withdrawn override brings them back.
std::vector<TranscriptLine> SampleLiveSession::lines() const {
    assertMainThread();
    std::vector<TranscriptLine> shown;
    for (const auto& line : SampleData::liveLines()) {
        if (isAllowed(line.language, allowedLanguages_)) shown.push_back(line);
    }
    // Streamed lines skip the language filter, in step with filteredLineCount(), which counts demo
    // lines alone.
    shown.insert(shown.end(), streamed_.begin(), streamed_.end());
    for (auto& line : shown) {
        line.speakerID = speakerOverrides_.speaker(line.id, line.speakerID, line.speakerUID);
    }
    return shown;
}

// Stands in for l10, the line that follows the live ones: same speaker, time and words. It stays
// up during a pause and goes only when idle. Having no line id, it can take an override of the
// speaker but not of a single line.
std::optional<PartialLine> SampleLiveSession::partial() const {
    assertMainThread();
    if (state_ == LiveState::idle) return std::nullopt;
    return PartialLine{speakerOverrides_.resolve("thanh"), "13:02",
                       partialText(SampleData::partialWords(), partialWordCount_)};
}

bool SampleLiveSession::isRecognizing() const {
    assertMainThread();
    return false;
}

bool SampleLiveSession::isSettlingSpeakers() const {
    assertMainThread();
    return false;
}

// Two sine waves over the same phase: me swings between 0.2 and 0.8, others between 0.1 and 0.6.
// The factor 1.7 keeps them from moving in step. At phase 0 they are 0.5 and 0.35, at 0.6 about
// 0.67 and 0.56. A source that is switched off keeps its default level, as does others under the
// silent banner.
InputLevels SampleLiveSession::levels() const {
    assertMainThread();
    if (state_ != LiveState::recording) return {};
    InputLevels levels;
    if (sources_.microphone) levels.me = std::sin(levelPhase_) * 0.3 + 0.5;
    if (sources_.systemAudio && banner_ != LiveBannerKind::silent) {
        levels.others = std::sin(1.7 * levelPhase_) * 0.25 + 0.35;
    }
    return levels;
}

bool SampleLiveSession::aiEnabled() const {
    assertMainThread();
    return aiEnabled_;
}

// Changes the flag alone. The summary state takes it into account when retrySummary() runs.
void SampleLiveSession::setAIEnabled(bool enabled) {
    assertMainThread();
    setIfChanged(aiEnabled_, enabled, [this] { emit changed(Topic::aiEnabled); });
}

// ---- The live summary

LiveSummaryState SampleLiveSession::summaryState() const {
    assertMainThread();
    return summaryState_;
}

void SampleLiveSession::setSummaryState(LiveSummaryState state) {
    assertMainThread();
    setIfChanged(summaryState_, state, [this] { emit changed(Topic::summaryState); });
}

// The sections are the same in every summary state; a caller has to look at summaryState() as
// well.
std::vector<LiveSummarySection> SampleLiveSession::summary() const {
    assertMainThread();
    return SampleData::liveSummary();
}

std::optional<LiveBannerKind> SampleLiveSession::banner() const {
    assertMainThread();
    return banner_;
}

void SampleLiveSession::setBanner(std::optional<LiveBannerKind> banner) {
    assertMainThread();
    // The silent banner mutes the others level, so levels are taken before the change and compared
    // after it. While not recording they do not differ, and only the banner topic goes out.
    const InputLevels before = levels();
    if (!setIfChanged(banner_, banner, [this] { emit changed(Topic::banner); })) return;
    if (levels() != before) emit changed(Topic::levels);
}

std::set<std::string> SampleLiveSession::bookmarks() const {
    assertMainThread();
    return bookmarks_;
}

std::set<std::string> SampleLiveSession::highlights() const {
    assertMainThread();
    return highlights_;
}

// Segments carry no line of their own here, so overrides are resolved by speaker alone.
std::vector<TimelineSegment> SampleLiveSession::timeline() const {
    assertMainThread();
    std::vector<TimelineSegment> segments = SampleData::liveTimeline();
    for (auto& segment : segments) segment.speakerID = speakerOverrides_.resolve(segment.speakerID);
    return segments;
}

std::optional<std::string> SampleLiveSession::recordedMeetingID() const {
    assertMainThread();
    return "loan";
}

// ---- Capture settings and speech models

CaptureSources SampleLiveSession::sources() const {
    assertMainThread();
    return sources_;
}

void SampleLiveSession::setSources(const CaptureSources& sources) {
    assertMainThread();
    // Has to be read before sources_ changes, since levels() depends on it.
    const InputLevels before = levels();
    if (!setIfChanged(sources_, sources, [this] { emit changed(Topic::sources); })) return;
    if (levels() != before) emit changed(Topic::levels);
}

std::set<SpokenLanguage> SampleLiveSession::allowedLanguages() const {
    assertMainThread();
    return allowedLanguages_;
}

// Dropping Vietnamese while English stays hides l2 and l2b: the demo lines shown go from 13 to 11,
// the filtered count from 0 to 2, and both topics are emitted. A change that hides or shows
// nothing emits allowedLanguages only.
void SampleLiveSession::setAllowedLanguages(const std::set<SpokenLanguage>& languages) {
    assertMainThread();
    const auto linesBefore = lines();
    const auto filteredBefore = filteredLineCount();
    if (!setIfChanged(allowedLanguages_, languages,
                      [this] { emit changed(Topic::allowedLanguages); })) {
        return;
    }
    if (lines() != linesBefore) emit changed(Topic::lines);
    if (filteredLineCount() != filteredBefore) emit changed(Topic::lineCounts);
}

// Uses the same test as lines(), so shown and filtered demo lines add up to the whole set.
std::int64_t SampleLiveSession::filteredLineCount() const {
    assertMainThread();
    const auto& demo = SampleData::liveLines();
    return std::count_if(demo.begin(), demo.end(), [this](const TranscriptLine& line) {
        return !isAllowed(line.language, allowedLanguages_);
    });
}

CaptureFrontEnd SampleLiveSession::frontEnd() const {
    assertMainThread();
    return frontEnd_;
}

void SampleLiveSession::setFrontEnd(const CaptureFrontEnd& frontEnd) {
    assertMainThread();
    setIfChanged(frontEnd_, frontEnd, [this] { emit changed(Topic::frontEnd); });
}

std::vector<std::string> SampleLiveSession::glossaryTerms() const {
    assertMainThread();
    return glossaryTerms_;
}

void SampleLiveSession::setGlossaryTerms(const std::vector<std::string>& terms) {
    assertMainThread();
    setIfChanged(glossaryTerms_, terms, [this] { emit changed(Topic::glossaryTerms); });
}

bool SampleLiveSession::speakersInBackground() const {
    assertMainThread();
    return speakersInBackground_;
}

void SampleLiveSession::setSpeakersInBackground(bool enabled) {
    assertMainThread();
    setIfChanged(speakersInBackground_, enabled,
                 [this] { emit changed(Topic::speakersInBackground); });
}

SpeechModelState SampleLiveSession::speechModels() const {
    assertMainThread();
    return speechModels_;
}

void SampleLiveSession::setSpeechModels(SpeechModelState state) {
    setIfChanged(speechModels_, std::move(state), [this] { emit changed(Topic::speechModels); });
}

bool SampleLiveSession::keepsModelsLoaded() const {
    assertMainThread();
    return keepsModelsLoaded_;
}

void SampleLiveSession::setKeepsModelsLoaded(bool keep) {
    assertMainThread();
    setIfChanged(keepsModelsLoaded_, keep, [this] { emit changed(Topic::keepsModelsLoaded); });
}

void SampleLiveSession::loadSpeechModels() {
    assertMainThread();
    // Only the first call gets through: the state becomes preparing right below, so a repeated
    // call during a load, or after it, returns here.
    if (speechModels_.kind != SpeechModelState::Kind::notLoaded) return;
    setSpeechModels(SpeechModelState::preparing());
    // No delay and a delay of zero or less both take the posted route below.
    const double delay = modelsReadyAfter_.value_or(0);
    if (delay > 0) {
        OrvoRuntime::spawn(runModelLoad(executor_, this, delay, lifetime_.get_token()),
                           "sample model load");
        return;
    }
    // A load without a delay still ends on a later turn of the main thread,
    // so the preparing state is seen once.
    executor_.post([self = QPointer<SampleLiveSession>(this)] {
        // The session may have been deleted between the post and this turn; the QPointer is null
        // then.
        if (self) self->setSpeechModels(SpeechModelState::ready());
    });
}

// Takes a QPointer and not a plain this, because the wait can outlast the session. The token
// belongs to lifetime_, which is stopped in the destructor, so testing self is enough here.
QCoro::Task<void> SampleLiveSession::runModelLoad(OrvoRuntime::MainExecutor& executor,
                                                  QPointer<SampleLiveSession> self, double delay,
                                                  std::stop_token stop) {
    co_await waitOrStop(executor, delay, std::move(stop));
    if (self) self->setSpeechModels(SpeechModelState::ready());
}

// ---- Speakers of the running recording

std::vector<SpeakerHint> SampleLiveSession::speakerHints() const {
    assertMainThread();
    return {};
}

void SampleLiveSession::declineSpeakerHint(const SpeakerHint&) {
    assertMainThread();
}

// The first match wins: a name given through rename(), then one from the overrides, then the
// placeholder, then the demo person's name.
std::string SampleLiveSession::displayName(const std::string& speakerID) const {
    assertMainThread();
    if (auto found = names_.find(speakerID); found != names_.end()) return found->second;
    if (auto found = speakerOverrides_.names.find(speakerID);
        found != speakerOverrides_.names.end()) {
        return found->second;
    }
    if (auto found = unnamed_.find(speakerID); found != unnamed_.end()) return found->second;
    return SampleData::person(speakerID).name;
}

// names_ needs no look, because rename() removes the placeholder before it stores a name.
bool SampleLiveSession::isUnnamed(const std::string& speakerID) const {
    assertMainThread();
    return unnamed_.count(speakerID) > 0 && speakerOverrides_.names.count(speakerID) == 0;
}

void SampleLiveSession::rename(const std::string& speakerID,
                               const std::optional<std::string>& name) {
    assertMainThread();
    // Every unsettled line shows "pending", so a name for it would go to
    // whoever turns out to have spoken.
    if (speakerID == "pending") return;
    // Any rename drops the placeholder, even one with no name, which then uncovers the name next
    // in displayName()'s order. The flag gathers all edits so that one signal goes out at the end.
    bool edited = unnamed_.erase(speakerID) > 0;
    const std::string trimmed(platform::text::trimmedWhiteSpace(name.value_or("")));
    // Clearing the name, or typing the demo name again, removes the custom entry instead of
    // storing a duplicate of it.
    if (trimmed.empty() || trimmed == SampleData::person(speakerID).name) {
        // The erase has to stand on the left: behind an edited that is already true, the || would
        // skip it and the old name would stay.
        edited = names_.erase(speakerID) > 0 || edited;
    } else if (auto found = names_.find(speakerID); found == names_.end()) {
        names_.emplace(speakerID, trimmed);
        edited = true;
    } else if (found->second != trimmed) {
        found->second = trimmed;
        edited = true;
    }
    if (edited) emit changed(Topic::speakerNames);
}

SpeakerOverrides SampleLiveSession::speakerOverrides() const {
    assertMainThread();
    return speakerOverrides_;
}

void SampleLiveSession::setSpeakerOverrides(const SpeakerOverrides& overrides) {
    assertMainThread();
    // An override can alter the lines, the timeline and the partial line, so all three are
    // captured first. An edit that touches one line leaves the other two topics silent.
    const auto linesBefore = lines();
    const auto timelineBefore = timeline();
    const auto partialBefore = partial();
    if (!setIfChanged(speakerOverrides_, overrides,
                      [this] { emit changed(Topic::speakerNames); })) {
        return;
    }
    if (lines() != linesBefore) emit changed(Topic::lines);
    if (timeline() != timelineBefore) emit changed(Topic::timeline);
    if (partial() != partialBefore) emit changed(Topic::partial);
}

// ---- Commands

void SampleLiveSession::setState(LiveState state) {
    // Pausing keeps the partial line but drops the levels; going idle removes the partial line
    // too. The ticker is adjusted after state_ has changed, since it reads the new state.
    const auto partialBefore = partial();
    const InputLevels levelsBefore = levels();
    if (!setIfChanged(state_, state, [this] { emit changed(Topic::state); })) return;
    followStateWithTicker();
    if (partial() != partialBefore) emit changed(Topic::partial);
    if (levels() != levelsBefore) emit changed(Topic::levels);
}

void SampleLiveSession::setElapsed(std::int64_t seconds) {
    setIfChanged(elapsedSeconds_, seconds, [this] { emit changed(Topic::elapsed); });
}

void SampleLiveSession::start() {
    assertMainThread();
    // A fresh recording starts without the last one's speaker edits; starting
    // over from a pause keeps them, as they belong to the same lines.
    if (state_ == LiveState::idle) setSpeakerOverrides({});
    // Called while already recording, this changes no state, and only the clock goes back to zero.
    setState(LiveState::recording);
    setElapsed(0);
}

void SampleLiveSession::pause() {
    assertMainThread();
    if (state_ == LiveState::recording) setState(LiveState::paused);
}

void SampleLiveSession::resume() {
    assertMainThread();
    if (state_ == LiveState::paused) setState(LiveState::recording);
}

// Stays in paused, with the partial line still shown and the ticker still running. finish() is the
// step that goes idle.
void SampleLiveSession::stop() {
    assertMainThread();
    setState(LiveState::paused);
}

// The name change goes out before the state change. Going idle then rests the ticker. A running
// line stream is not ended; it passes over its lines until recording starts again.
QCoro::Task<void> SampleLiveSession::finish() {
    assertMainThread();
    // The stakeholder's placeholder gives way to the demo person's name.
    if (unnamed_.erase("thanh") > 0) emit changed(Topic::speakerNames);
    setState(LiveState::idle);
    co_return;
}

void SampleLiveSession::toggle(std::set<std::string>& marks, const std::string& lineID,
                               Topic topic) {
    // erase() returns 0 when the line was not marked, and then it is added. The set changes either
    // way, so the signal needs no comparison.
    if (marks.erase(lineID) == 0) marks.insert(lineID);
    emit changed(topic);
}

void SampleLiveSession::toggleBookmark(const std::string& lineID) {
    assertMainThread();
    toggle(bookmarks_, lineID, Topic::bookmarks);
}

void SampleLiveSession::toggleHighlight(const std::string& lineID) {
    assertMainThread();
    toggle(highlights_, lineID, Topic::highlights);
}

// Marks the last line shown, so it depends on the filter: with nothing streamed that is l9, or l8
// when only Vietnamese is allowed. A second call before a new line arrives takes the mark off
// again. With no lines it does nothing.
void SampleLiveSession::bookmarkNow() {
    assertMainThread();
    const auto shown = lines();
    if (!shown.empty()) toggleBookmark(shown.back().id);
}

// Makes no summary; it only sets the state that fits the AI switch.
void SampleLiveSession::retrySummary() {
    assertMainThread();
    setSummaryState(aiEnabled_ ? LiveSummaryState::ok : LiveSummaryState::off);
}

// ---- The ticker

void SampleLiveSession::tick() {
    ++halfTicks_;
    emit sampleChanged(SampleTopic::halfTicks);
    if (state_ != LiveState::recording) return;

    const InputLevels levelsBefore = levels();
    // The phase advances only while recording, so after a pause the meters go on from where they
    // stood.
    levelPhase_ += 0.6;
    emit sampleChanged(SampleTopic::levelPhase);
    if (levels() != levelsBefore) emit changed(Topic::levels);

    // Counting half-ticks in every state keeps the second boundaries on the
    // ticker's rhythm across a pause.
    if (halfTicks_ % 2 == 0) setElapsed(elapsedSeconds_ + 1);

    const auto partialBefore = partial();
    const auto words = static_cast<std::int64_t>(SampleData::partialWords().size());
    // With 20 words the counter runs from 0 to 25 and wraps. From 20 to 25 the full sentence
    // stands still, then it falls back to two words, which also stay for counts 1 and 2. The
    // comparison below keeps those unchanged ticks from emitting partial.
    partialWordCount_ = (partialWordCount_ + 1) % (words + 6);
    emit sampleChanged(SampleTopic::partialWordCount);
    if (partial() != partialBefore) emit changed(Topic::partial);
}

// Idle, nothing on screen moves, so the ticker rests: a session that woke
// twice a second would keep the app busy while it stands unused. It starts
// with a recording and ticks through pauses, so that the seconds keep its
// rhythm.
void SampleLiveSession::followStateWithTicker() {
    if (!animated_) return;
    if (state_ == LiveState::idle) {
        // A stop source cannot be reset once stopped, so the optional is emptied and the next
        // recording gets a new one.
        if (ticker_) std::exchange(ticker_, std::nullopt)->request_stop();
        return;
    }
    // On resume or restart the running ticker is kept; a second one would make the clock go twice
    // as fast.
    if (ticker_) return;
    ticker_.emplace();
    OrvoRuntime::spawn(runTicker(executor_, this, ticker_->get_token()), "sample ticker");
}

QCoro::Task<void> SampleLiveSession::runTicker(OrvoRuntime::MainExecutor& executor,
                                               QPointer<SampleLiveSession> self,
                                               std::stop_token stop) {
    if (stop.stop_requested()) co_return;
    for (;;) {
        // Waiting comes before ticking, so the first tick falls one full period after the start.
        // The token is copied, as the next round needs it again.
        co_await waitOrStop(executor, tickSeconds, stop);
        // Both tests are needed: self is null once the session is deleted, while a stopped token
        // means that this ticker was retired even though the session lives on, perhaps with a
        // newer ticker.
        if (!self || stop.stop_requested()) co_return;
        self->tick();
    }
}

// ---- The line stream

void SampleLiveSession::streamLines(double intervalSeconds, std::int64_t count) {
    assertMainThread();
    // The stop has to come before the assignment: replacing the source alone would let the old
    // stream run on. The new stream starts at nextStreamIndex_, so if the last one ended with s4,
    // it begins with s5 and ids stay unique. A negative count gives no lines.
    stream_.request_stop();
    stream_ = std::stop_source();
    OrvoRuntime::spawn(runLineStream(executor_, this, intervalSeconds, nextStreamIndex_,
                                     std::max<std::int64_t>(0, count), stream_.get_token()),
                       "sample line stream");
}

// Two signals, as the change shows both in the sample's own streamed() and in lines().
void SampleLiveSession::appendStreamed(TranscriptLine line) {
    streamed_.push_back(std::move(line));
    emit sampleChanged(SampleTopic::streamed);
    emit changed(Topic::lines);
}

void SampleLiveSession::settleStreamed(const std::string& lineID, const std::string& speakerID) {
    auto found = std::find_if(streamed_.begin(), streamed_.end(),
                              [&](const TranscriptLine& line) { return line.id == lineID; });
    // An unknown line or an unchanged speaker emits nothing. The comparison uses the stored
    // speaker, before overrides.
    if (found == streamed_.end() || found->speakerID == speakerID) return;
    found->speakerID = speakerID;
    emit sampleChanged(SampleTopic::streamed);
    emit changed(Topic::lines);
}

QCoro::Task<void> SampleLiveSession::runLineStream(OrvoRuntime::MainExecutor& executor,
                                                   QPointer<SampleLiveSession> self,
                                                   double interval, std::int64_t firstIndex,
                                                   std::int64_t count, std::stop_token stop) {
    // Turn lengths vary without randomness, so each run repeats. The first turn has 2 lines; later
    // ones have (turn * 7) % 4 + 1, which gives 4, 3, 2, 1 and then 4 again. The speakers rotate
    // by turn % 3: zofia 2 lines, marek 4, me 3, zofia 2, marek 1.
    std::int64_t turn = 0;
    std::int64_t left = 2;
    for (std::int64_t i = firstIndex; i < firstIndex + count; ++i) {
        co_await waitOrStop(executor, interval, stop);
        if (stop.stop_requested() || !self) co_return;
        // Advanced before the state is tested, so a line passed over during a pause still uses up
        // its index, its time and one of the count. max() keeps the index from going backwards.
        self->nextStreamIndex_ = std::max(self->nextStreamIndex_, i + 1);
        if (self->state_ != LiveState::recording) continue;

        if (left == 0) {
            ++turn;
            left = (turn * 7) % 4 + 1;
        }
        --left;
        const std::string speaker = streamSpeakers[static_cast<std::size_t>(turn % 3)];
        // Lines s0, s3, s6 and so on arrive as pending and get their speaker later.
        const bool settlesLater = i % 3 == 0;
        const std::string id = "s" + std::to_string(i);
        self->appendStreamed(TranscriptLine{
            id, formatClock(firstStreamedSecond + 2 * i), settlesLater ? "pending" : speaker,
            LineLanguage::en,
            "Streamed line " + std::to_string(i) +
                ": the team keeps talking about the same document upload flow for a while.",
            std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        if (!settlesLater) continue;

        // This wait also holds up the next line. With an interval of 1 second, s0 comes at 1 and
        // settles at 3, s1 comes at 4, s2 at 5 and s3 at 6.
        co_await waitOrStop(executor, 2 * interval, stop);
        if (stop.stop_requested() || !self) co_return;
        // Looked up by id, not by a kept reference, since streamed_ may have grown or moved during
        // the wait.
        self->settleStreamed(id, speaker);
    }
}

}  // namespace OrvoUI::Model
