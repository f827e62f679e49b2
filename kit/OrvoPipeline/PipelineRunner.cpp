/*
 * Runs one recording through the pipeline. Each source gets a thread that executes runTrack(),
 * while the calling thread takes segments from the shared queue, transcribes them, has their lines
 * attributed and sends events. When the queue has nothing more, the tracks are joined and their
 * outcomes are combined with the lines: hybridFinish() tells the microphone's speakers apart at
 * that point, and unifiedFinish() hands over to the final pass. Gates, the queue and the echo bus
 * link the threads, so a failure has to release them before the join.
 */
#include "OrvoPipeline/PipelineRunner.h"

#include "OrvoPipeline/EchoReferenceBus.h"
#include "OrvoPipeline/FrontEndPlan.h"
#include "OrvoPipeline/Gate.h"
#include "OrvoPipeline/MeResolution.h"
#include "OrvoPipeline/MicSpeakers.h"
#include "OrvoPipeline/NoiseFloor.h"
#include "OrvoPipeline/OwnVoiceBleed.h"
#include "OrvoPipeline/SegmentQueue.h"
#include "OrvoPipeline/SlotMapper.h"
#include "OrvoPipeline/SpeakerAttribution.h"
#include "OrvoPipeline/SpeakerRoster.h"
#include "OrvoPipeline/SpeechClarity.h"
#include "OrvoPipeline/SpeechLevel.h"
#include "OrvoPipeline/TrackDiarizerChoice.h"
#include "OrvoPipeline/TrackTask.h"
#include "OrvoPipeline/UnifiedFinalPass.h"

#include "Text/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace OrvoPipeline {

using OrvoDomain::AudioSegment;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::TimeSpan;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;
using Event = PipelineRunner::Event;

namespace {

std::string trimmed(std::string_view s) {
    return std::string(platform::text::trimmedWhiteSpace(s));
}

// The state of a single run, used for one execute(). Track threads reach its members through this
// and shared_, so they must be joined before the members go away. lineCounter_, micLevels_ and
// ownSpeech_ are touched only by the calling thread and need no lock.
class Run {
  public:
    Run(const PipelineRunner& runner, std::stop_token stop)
        : runner_(runner), stop_(std::move(stop)) {}

    ~Run() {
        // Only reached with threads still running when the run itself failed
        // outside the consumer; release everything they could wait on.
        if (threads_.empty()) return;
        abandon();
        // Destroying a std::thread that is still joinable terminates the program, so the join has
        // to happen before threads_ is destroyed.
        joinTracks();
    }

    PipelineRunner::Result execute();

  private:
    void setUp();
    void startTracks();
    void trackMain(std::size_t index);
    void trackFailed(std::size_t index, std::exception_ptr error);
    void consume();
    void transcribeFinal(AudioSegment segment);
    void transcribePartial(const AudioSegment& partial);
    void send(const Event& event) const {
        if (runner_.onEvent) runner_.onEvent(event);
    }
    void abandon();
    void joinTracks();
    FrontEndReport reportOfWhatRan() const;
    PipelineRunner::Result hybridFinish();
    PipelineRunner::Result unifiedFinish();

    const PipelineRunner& runner_;
    std::stop_token stop_;

    double start_ = 0;
    FrontEndPlan plan_;
    std::set<Track> trackSet_;
    TranscriptionContext context_;
    std::unique_ptr<SpeakerAttribution> attribution_;
    std::unique_ptr<SegmentQueue> queue_;
    Gate transcribed_;
    Gate othersFinished_;
    std::unique_ptr<EchoReferenceBus> echo_;
    std::shared_ptr<OrvoDomain::SpeakerRegistry> registry_;  // unified mode only
    MeState meState_;
    NoiseFloor micFloor_{0.1};
    std::unique_ptr<MeResolution> meResolution_;
    TrackShared shared_;
    bool partialsOn_ = false;
    std::int64_t lineCounter_ = 0;
    // Line id to speech level, filled only when the plan diarizes the microphone; hybridFinish()
    // reads it to separate the speakers.
    std::unordered_map<std::string, double> micLevels_;
    // Spans of the microphone segments taken from the queue, including those that gave no text.
    std::vector<TimeSpan> ownSpeech_;

    // The track group.
    std::stop_source groupStop_;
    std::vector<std::thread> threads_;
    // One flag per source, handed to runTrack(). trackFailed() reads it to see whether the queue
    // must still be told that the track is done.
    std::unique_ptr<std::atomic<bool>[]> handedOff_;
    // Guards the outcomes and the failure state while tracks run. After joinTracks() they are read
    // without it.
    std::mutex groupMutex_;
    std::vector<TrackOutcome> outcomes_;  // in the order the tracks finished
    std::exception_ptr firstFailure_;
    bool failureHandled_ = false;
};

PipelineRunner::Result Run::execute() {
    // Has to come first, since the threads use the queue, gates and attribution that are built
    // here.
    setUp();
    // Cancelling the run cancels its tracks; the consumer stops once they
    // have ended.
    std::stop_callback cancelTracks(stop_, [this] { groupStop_.request_stop(); });
    // If a stop was requested earlier, the callback above has already run in its constructor, and
    // the tracks start with a stopped token.
    startTracks();
    try {
        consume();
        // Released as soon as consume() returns, ahead of the joins and the finishing step.
        if (runner_.releaseTranscriberWhenDone) runner_.transcriber->release();
        send(Event{Event::TranscriptionComplete{}});
    } catch (...) {
        // The transcriber (or an event callback) failed: nothing more will be
        // transcribed, so stop the tracks and report that error.
        const std::exception_ptr error = std::current_exception();
        // The release must precede the join, or a track waiting on a gate could block it. The join
        // empties threads_, so the destructor has nothing left to do.
        abandon();
        joinTracks();
        std::rethrow_exception(error);
    }
    // Tracks hold a pointer to this gate, so it opens before the join; the other way round, a
    // track waiting on it would never end.
    transcribed_.openNow();
    joinTracks();
    if (firstFailure_) std::rethrow_exception(firstFailure_);
    return plan_.unified ? unifiedFinish() : hybridFinish();
}

void Run::setUp() {
    start_ = runner_.clock->now();
    for (const auto& source : runner_.sources) trackSet_.insert(source->track());
    plan_ = FrontEndPlan::make(trackSet_, runner_.config, runner_.frontEndComponents,
                               runner_.unifiedComponents.has_value());

    SpeakerAttribution::ClockFunction attributionClock;
    // The function stays empty unless the run is paced; when set, it returns the seconds since the
    // run started.
    if (runner_.realtimeSpeed) {
        attributionClock = [clock = runner_.clock, start = start_] { return clock->now() - start; };
    }
    // In the hybrid engine only the call audio is attributed while the run
    // goes on; the microphone's speakers are decided at the end. The unified
    // engine labels both tracks with the registry's speaker numbers.
    const bool unified = plan_.unified.has_value();
    attribution_ = std::make_unique<SpeakerAttribution>(
        std::move(attributionClock), unified ? trackSet_ : std::set<Track>{Track::others}, unified);
    context_.glossary = runner_.config.glossary.contextString();
    queue_ = std::make_unique<SegmentQueue>(static_cast<int>(runner_.sources.size()),
                                            runner_.config.maxQueuedSegments);
    if (unified) {
        registry_ = std::make_shared<OrvoDomain::SpeakerRegistry>(
            plan_.unified->registry,
            usableVoiceprint(plan_.unified->voiceprint, runner_.unifiedComponents->embeddingModel));
    }
    if (plan_.echo) {
        // Converts the lead from seconds to a count at 16000 per second, so 0.5 s becomes 8000.
        echo_ = std::make_unique<EchoReferenceBus>(
            static_cast<std::int64_t>(runner_.config.echoReferenceMaxLeadSeconds * 16000));
    }
    // Built in both modes; the hybrid engine passes no settings and a null registry. It takes
    // *attribution_, so attribution_ must exist by now, and it is declared after the members it is
    // given, so it is destroyed before them.
    meResolution_ = std::make_unique<MeResolution>(
        unified ? std::optional(plan_.unified->me) : std::nullopt, registry_.get(), *attribution_,
        micFloor_, meState_, runner_.onSpeakers);
    // Apart from the shared registry, these are plain pointers to objects this run owns. echo is
    // null when the plan has no echo stage.
    shared_ = TrackShared{.queue = queue_.get(),
                          .transcribed = &transcribed_,
                          .othersFinished = &othersFinished_,
                          .attribution = attribution_.get(),
                          .plan = &plan_,
                          .echo = echo_.get(),
                          .meState = &meState_,
                          .micFloor = &micFloor_,
                          .registry = registry_,
                          .meResolution = meResolution_.get()};
    // A microphone diarizer waits for the call audio's one; open the gate now
    // when no such diarizer will (the unified engine always gives the call
    // audio one).
    if (!trackSet_.count(Track::others) || (!unified && !runner_.makeDiarizer)) {
        othersFinished_.openNow();
    }
    // A listener is needed as well as the setting, because a partial's text leaves the run only as
    // an event.
    partialsOn_ = runner_.config.livePartials.has_value() && static_cast<bool>(runner_.onEvent);
}

void Run::startTracks() {
    const std::size_t count = runner_.sources.size();
    // make_unique value-initialises the array, so the flags start out false. It must exist before
    // the first thread starts, as each thread takes a reference to its own element.
    handedOff_ = std::make_unique<std::atomic<bool>[]>(count);
    threads_.reserve(count);
    // If starting a thread throws partway, the destructor stops and joins those already running.
    for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this, i] { trackMain(i); });
}

void Run::trackMain(std::size_t index) {
    // An exception that left a thread's function would terminate the program, so it is stored here
    // for execute() to rethrow after the join.
    try {
        TrackOutcome outcome = runTrack(runner_, *runner_.sources[index], shared_,
                                        groupStop_.get_token(), handedOff_[index]);
        std::lock_guard lock(groupMutex_);
        outcomes_.push_back(std::move(outcome));
    } catch (...) {
        trackFailed(index, std::current_exception());
    }
}

// The first failure stops the other tracks and releases everything they
// could wait on. The queue stays open: segments already waiting are still
// transcribed and delivered before the run reports the failure.
void Run::trackFailed(std::size_t index, std::exception_ptr error) {
    bool first = false;
    {
        std::lock_guard lock(groupMutex_);
        if (!firstFailure_) firstFailure_ = std::move(error);
        // The flag is tested and set under the lock, so just one failing track carries out the
        // release below, which then runs without holding the lock.
        first = !failureHandled_;
        failureHandled_ = true;
    }
    // Each failing track does this, not just the first, unless its flag shows the step is already
    // taken. consume() ends only when the queue yields nothing, so a track that never reported
    // would keep it waiting.
    if (!handedOff_[index]) queue_->trackDone();
    if (!first) return;
    groupStop_.request_stop();
    othersFinished_.openNow();
    if (echo_) {
        echo_->end();
        echo_->finishConsuming();
    }
}

void Run::abandon() {
    // Unlike trackFailed(), this closes the queue, because no consumer is left to take what is
    // waiting in it.
    queue_->close();
    transcribed_.openNow();
    othersFinished_.openNow();
    groupStop_.request_stop();
    if (echo_) {
        echo_->end();
        echo_->finishConsuming();
    }
}

void Run::joinTracks() {
    for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    // An empty list makes a second call do nothing and tells the destructor that no thread is
    // left.
    threads_.clear();
}

void Run::consume() {
    for (;;) {
        // nextItem() can return a partial as well as a final segment, while what next() returns is
        // treated as final. An empty result from either one ends the loop.
        if (partialsOn_) {
            auto item = queue_->nextItem();
            if (!item) return;
            if (item->kind == SegmentQueue::Item::Kind::segment) {
                transcribeFinal(std::move(item->segment));
            } else {
                transcribePartial(item->segment);
            }
        } else {
            auto segment = queue_->next();
            if (!segment) return;
            transcribeFinal(std::move(*segment));
        }
    }
}

void Run::transcribeFinal(AudioSegment segment) {
    const Track track = segment.track;
    // Recorded before transcription, so speech that yields no text still counts as the user
    // talking when call voices are checked for bleed.
    if (track == Track::me) ownSpeech_.push_back(segment.span);
    const double t0 = runner_.clock->now();
    send(Event{Event::Transcribing{track, segment.span}});
    const std::string raw = runner_.transcriber->transcribe(segment, context_, stop_);
    const double t1 = runner_.clock->now();
    std::string text = trimmed(raw);
    // Leaving before the counter moves keeps the line ids consecutive.
    if (text.empty()) return;

    ++lineCounter_;
    TranscriptLine line;
    line.id = fmt::format("H{:04d}", lineCounter_);
    if (runner_.realtimeSpeed) {
        // Dividing the segment's end by the speed gives the moment its audio was due. At speed 2,
        // audio ending at 10 s is due 5 s into the run, so text ready at 6.5 s is 1.5 s late.
        line.latencySeconds =
            std::max(0.0, (t1 - start_) - segment.span.end / *runner_.realtimeSpeed);
    }
    if (track == Track::me && plan_.diarizeMic) {
        micLevels_[line.id] = SpeechLevel::dBFS(segment.samples, 320);
    }
    // The unified engine decides who the user is from the microphone's
    // lines, so they carry their level and clarity.
    std::optional<SpeakerAttribution::MicFeatures> micFeatures;
    if (plan_.unified && track == Track::me) {
        micFeatures = SpeakerAttribution::MicFeatures{SpeechLevel::dBFS(segment.samples, 320),
                                                      SpeechClarity::dB(segment.samples, 160)};
    }
    line.track = track;
    // In the hybrid engine a microphone line counts as the user's until hybridFinish() decides
    // otherwise. Other lines enter the attribution without a speaker.
    line.speaker =
        track == Track::me && !plan_.unified ? SpeakerLabel::me() : SpeakerLabel::unknown();
    line.span = segment.span;
    line.text = std::move(text);
    line.splitReason = segment.splitReason;
    line.asrComputeSeconds = t1 - t0;
    auto published = attribution_->add(line, micFeatures);
    if (micFeatures) {
        // Runs after add(), so the decision can take the new line into account. The lines it
        // changes are appended, and their events follow those of the new line.
        auto changed = meResolution_->resolve();
        published.insert(published.end(), std::make_move_iterator(changed.begin()),
                         std::make_move_iterator(changed.end()));
    }
    for (auto& l : published) send(Event{Event::Line{std::move(l)}});
}

// Leaves the line counter, the speech spans and the attribution alone. Only a transcriber error is
// swallowed; one thrown by the event callback still ends the run, because send() stands outside
// the try block.
void Run::transcribePartial(const AudioSegment& partial) {
    std::string raw;
    try {
        raw = runner_.transcriber->transcribe(partial, context_, stop_);
    } catch (...) {
        return;  // a partial is only a preview: drop it
    }
    std::string text = trimmed(raw);
    if (!text.empty()) send(Event{Event::Partial{partial.track, partial.span, std::move(text)}});
}

// The plan's report, less what a factory declined to give a track.
FrontEndReport Run::reportOfWhatRan() const {
    FrontEndReport report = plan_.report;
    for (const TrackOutcome& outcome : outcomes_) {
        if (!outcome.denoised) std::erase(report.denoisedTracks, outcome.track);
        if (outcome.track == Track::me && !outcome.echoCancelled) {
            report.echoCancellation = FrontEnd::EchoCancellerKind::off;
        }
        if (outcome.track == Track::me && !outcome.diarized) {
            report.micSpeakers = MicSpeakers::Mode::meOnly;
        }
    }
    // When no denoised track remains, the report must not name a denoiser either.
    if (report.denoisedTracks.empty()) report.denoiser = FrontEnd::DenoiserKind::off;
    return report;
}

PipelineRunner::Result Run::hybridFinish() {
    PipelineRunner::Result result;
    result.frontEnd = reportOfWhatRan();
    std::optional<DiarizationSnapshot> othersSnapshot;
    std::optional<DiarizationSnapshot> micSnapshot;
    bool sawOthers = false, sawMe = false;
    // Outcomes come in finishing order. Should two sources share a track, the first to finish
    // supplies the snapshot, even an absent one, while the last reported gain is kept.
    for (const TrackOutcome& outcome : outcomes_) {
        if (outcome.gain) result.inputGain[outcome.track] = *outcome.gain;
        if (outcome.diarizerFailure) result.diarizerFailures.push_back(*outcome.diarizerFailure);
        if (outcome.track == Track::others && !sawOthers) {
            sawOthers = true;
            othersSnapshot = outcome.snapshot;
        }
        if (outcome.track == Track::me && !sawMe) {
            sawMe = true;
            micSnapshot = outcome.snapshot;
        }
    }

    auto finished = attribution_->finish(othersSnapshot);
    result.relabelsAtFinish = attribution_->relabelsAtFinish();
    // Must run before the lines are moved out below, since it needs them to spare speakers who
    // have a line of their own.
    const std::set<std::int64_t> bleed = OwnVoiceBleed::speakers(
        finished.mapped, ownSpeech_, finished.lines, runner_.config.ownVoiceBleedMinFraction);
    std::vector<TranscriptLine> lines = std::move(finished.lines);

    // Without a microphone snapshot this block is skipped, and the microphone lines stay the
    // user's.
    if (plan_.diarizeMic && micSnapshot) {
        std::vector<MicSpeakers::LineInfo> infos;
        for (const auto& line : lines) {
            if (line.track != Track::me) continue;
            const auto level = micLevels_.find(line.id);
            infos.push_back({line.id, line.span, level != micLevels_.end() ? level->second : -120});
        }
        // A fresh mapper numbers the microphone's slots independently of the call audio's.
        SlotMapper mapper;
        const auto assignment =
            MicSpeakers::assign(infos, mapper.map(*micSnapshot), runner_.config.micSpeakers);
        std::vector<TranscriptLine> roomLines;
        std::unordered_set<std::string> background;
        for (auto& line : lines) {
            if (line.track != Track::me) continue;
            const auto decision = assignment.decisions.find(line.id);
            if (decision == assignment.decisions.end()) continue;
            switch (decision->second.kind()) {
                case MicSpeakers::Decision::Kind::me:
                    break;
                case MicSpeakers::Decision::Kind::room:
                    // The label set in transcribeFinal() no longer holds. The room number goes
                    // into its own field, so it cannot be mistaken for a speaker number of the
                    // call audio.
                    line.speaker = SpeakerLabel::unknown();
                    line.roomSpeaker = decision->second.roomNumber();
                    roomLines.push_back(line);
                    break;
                case MicSpeakers::Decision::Kind::background:
                    result.backgroundLines.push_back(line);
                    background.insert(line.id);
                    break;
            }
        }
        // Erasing waits until the loop is over, because removing elements inside it would
        // invalidate its iterators. The background lines live on in the result as copies.
        std::erase_if(lines, [&](const TranscriptLine& l) { return background.count(l.id) > 0; });
        // Listeners need the new speaker, as these lines were first labelled as the user's.
        // Background lines get no event and are found only in the result.
        for (const auto& line : roomLines) send(Event{Event::Line{line}});
        result.frontEnd.meLevelDB = assignment.meLevelDB;
        result.roomDiarization = assignment.roomDiarization;
        // A speaker can have several spans, so distinct numbers are counted.
        std::set<std::int64_t> roomNumbers;
        for (const auto& span : result.roomDiarization) roomNumbers.insert(span.display);
        result.frontEnd.roomSpeakers = static_cast<int>(roomNumbers.size());
        result.frontEnd.backgroundLines = static_cast<int>(result.backgroundLines.size());
    }

    // Lines with equal starts keep the order in which the attribution returned them.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TranscriptLine& a, const TranscriptLine& b) {
                         return a.span.start < b.span.start;
                     });
    std::vector<MappedSpan> mapped = std::move(finished.mapped);
    if (!bleed.empty()) {
        // Only spans need removing: a speaker counts as bleed only when no line carries its
        // number, so no line is left pointing at a removed speaker.
        std::erase_if(mapped, [&](const MappedSpan& s) { return bleed.count(s.display) > 0; });
    }
    result.lines = std::move(lines);
    result.diarization = std::move(mapped);
    result.relabelsAfterSettle = finished.relabels;
    result.ownVoiceBleedSpeakers.assign(bleed.begin(), bleed.end());
    return result;
}

// Sorts the outcomes by track for the final pass. A later outcome for the same track replaces an
// earlier gain or snapshot, while diarizer failures are all collected.
PipelineRunner::Result Run::unifiedFinish() {
    std::map<Track, InputGainSummary> gains;
    std::map<Track, DiarizationSnapshot> snapshots;
    std::vector<PipelineRunner::DiarizerFailure> failures;
    for (const TrackOutcome& outcome : outcomes_) {
        if (outcome.gain) gains[outcome.track] = *outcome.gain;
        if (outcome.snapshot) snapshots[outcome.track] = *outcome.snapshot;
        if (outcome.diarizerFailure) failures.push_back(*outcome.diarizerFailure);
    }
    // Both dereferences hold because execute() comes here only when the plan has a unified part,
    // the same condition under which setUp() creates the registry.
    const UnifiedFinalPass pass{*plan_.unified,  *registry_,
                                *attribution_,   meState_,
                                micFloor_,       runner_.config.ownVoiceBleedMinFraction,
                                runner_.onEvent, runner_.onSpeakers};
    PipelineRunner::Result result =
        pass.run(snapshots, outcomes_, ownSpeech_, gains, reportOfWhatRan());
    result.diarizerFailures = std::move(failures);
    return result;
}

}  // namespace

PipelineRunner::Result PipelineRunner::run(std::stop_token stop) const {
    // All changing state lives in the temporary Run, which lets this method be const. If execute()
    // throws while threads are running, the temporary's destructor still stops and joins them.
    return Run(*this, std::move(stop)).execute();
}

}  // namespace OrvoPipeline
