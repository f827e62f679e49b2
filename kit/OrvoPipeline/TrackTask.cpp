/*
 * Carries one audio track from its source to finished segments and speaker labels, on the calling
 * thread. Setup builds the optional stages; each chunk then passes echo cancelling, denoising and
 * levelling before it reaches the segmenter, the voice detector and the diarizer's buffer. At the
 * end of the stream the stages are drained in that same order and the queue is told the track is
 * done. Only then does the diarizer finish, after waiting on gates shared with the other track.
 * Tracks meet through the queue, the gates, the echo bus and the speaker attribution.
 */
#include "OrvoPipeline/TrackTask.h"

#include "OrvoPipeline/Segmenter.h"
#include "OrvoPipeline/TrackDiarizerChoice.h"

#include "Error/Error.h"
#include "Error/ProgrammingError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace OrvoPipeline {

using OrvoDomain::AudioSegment;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;

namespace {

constexpr double sampleRate = 16000;

// Over a whole track every front-end stage must hand back exactly the samples
// it was given. One that returns fewer would silently cut the end of the
// track, and more would shift everything after it, so debug builds stop at
// once; release builds go on with what the stage returned.
void stageContract(bool holds, const char* message) {
#ifndef NDEBUG
    if (!holds) platform::programmingError("front-end stage contract broken: ", message);
#else
    (void)holds;
    (void)message;
#endif
}

// Samples a holding stage was given and has handed back so far.
struct StageLedger {
    const char* stage;
    std::int64_t given = 0;
    std::int64_t returned = 0;

    void gave(std::size_t n) { given += static_cast<std::int64_t>(n); }
    // A stage may lag behind its input but not run ahead of it. After 1600 samples given and 1440
    // returned this check holds, and the missing 160 are due by the flush.
    void got(std::size_t n) {
        returned += static_cast<std::int64_t>(n);
        stageContract(returned <= given, stage);
    }
    // Valid only once the stage's flush has been counted, since until then held samples make the
    // totals differ.
    void ended() const { stageContract(returned == given, stage); }
};

// An exception_ptr gives no access to its message, so the error is rethrown and caught again here;
// whatever does not derive from std::exception gets a fixed text.
std::string describeTask(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Good for a single run() call. It keeps references to the runner, source, shared state and flag,
// so they must outlive it.
class TrackTask {
  public:
    TrackTask(const PipelineRunner& runner, OrvoAudio::AudioSource& source,
              const TrackShared& shared, std::stop_token stop, std::atomic<bool>& handedOff)
        : runner_(runner),
          config_(runner.config),
          source_(source),
          shared_(shared),
          stop_(std::move(stop)),
          handedOff_(handedOff),
          track_(source.track()),
          segmenter_(track_, config_.segmenter, sampleRate) {}

    TrackOutcome run();

  private:
    void setUp();
    void processChunk(std::vector<float> samples);
    void endOfStream();
    void frontEnd(std::vector<float> x, bool tail);
    std::vector<float> level(LevelStage* stage, std::vector<float> samples);
    void afterFrontEnd(std::vector<float> trackSamples, const std::vector<float>& vadSamples);
    void send(std::vector<AudioSegment> segments);
    void observeSpeech(const std::vector<VADEvent>& events);
    void pushDiarizer();
    void speakerUpdate(const DiarizationSnapshot& snapshot);
    void publish(const std::vector<TranscriptLine>& lines);
    void releaseEcho();
    TrackOutcome finishDiarizer();

    const PipelineRunner& runner_;
    const PipelineRunner::Config& config_;
    OrvoAudio::AudioSource& source_;
    const TrackShared& shared_;
    std::stop_token stop_;
    std::atomic<bool>& handedOff_;

    // Must stay declared before segmenter_, whose initialiser reads it: members are initialised in
    // declaration order.
    Track track_;
    std::shared_ptr<VoiceActivityDetector> vad_;
    std::shared_ptr<LevelStage> levelStage_;
    Segmenter segmenter_;
    std::shared_ptr<Diarizer> diarizer_;
    std::shared_ptr<UnifiedTrackDiarizer> unifiedDiarizer_;  // the diarizer, in unified mode
    bool unified_ = false;
    std::shared_ptr<Denoiser> denoiser_;
    EchoReferenceBus* echoWriter_ = nullptr;  // the others track appends
    EchoReferenceBus* echoReader_ = nullptr;  // the me track reads
    std::shared_ptr<EchoCanceller> echoCanceller_;
    std::int64_t pushSamples_ = 0;
    bool partialsEnabled_ = false;
    LivePartials partials_;
    std::vector<float> diarizerBuffer_;
    // Result of the last push that succeeded; it becomes the outcome when the end-of-track work
    // fails.
    std::optional<DiarizationSnapshot> liveSnapshot_;
    bool denoiseForVADOnly_ = false;
    std::shared_ptr<LevelStage> vadLevelStage_;
    // Raw samples whose denoised counterparts have not come back yet; used only when denoising
    // serves the detector alone.
    std::vector<float> pendingRaw_;
    NoiseFloor* micFloor_ = nullptr;
    // Index of the next microphone sample in the echo reference, counted in samples read from the
    // source rather than samples the canceller returned.
    std::int64_t referenceCursor_ = 0;
    // Minus infinity makes the first interval test succeed, so the first partial waits only for a
    // long enough open region.
    double lastPartialAt_ = -std::numeric_limits<double>::infinity();
    bool echoReleased_ = false;
    StageLedger echoLedger_{"the echo canceller returned other than it was given"};
    StageLedger denoiseLedger_{"the denoiser returned other than it was given"};
};

TrackOutcome TrackTask::run() {
    setUp();
    auto stream = source_.chunks();
    try {
        while (auto chunk = stream->next(stop_)) processChunk(std::move(chunk->samples));
        endOfStream();
    } catch (...) {
        // The other track may be waiting on the echo bus, so this side lets go before the error
        // leaves. If endOfStream had already released it, the call does nothing.
        releaseEcho();
        throw;
    }
    // Outside the try block because endOfStream has released the echo bus by this point.
    return finishDiarizer();
}

void TrackTask::setUp() {
    const FrontEndPlan& plan = *shared_.plan;
    vad_ = runner_.makeVAD(track_);
    // Without a detector nothing could be segmented: end the run with an error.
    if (!vad_)
        throw platform::Error("no voice activity detector for the " +
                              std::string(OrvoDomain::rawValue(track_)) + " track");
    if (runner_.makeInputGain) levelStage_ = runner_.makeInputGain(track_);
    // Follows the plan alone. unifiedDiarizer_ also needs a registry, components and an analyser,
    // so it can be null while this is true.
    unified_ = plan.unified.has_value();
    auto chosen = chooseTrackDiarizer(
        track_, plan.unified ? &*plan.unified : nullptr, shared_.registry,
        runner_.unifiedComponents ? &*runner_.unifiedComponents : nullptr, plan.diarizeMic,
        runner_.makeDiarizer, runner_.frontEndComponents.makeMicDiarizer);
    diarizer_ = std::move(chosen.diarizer);
    unifiedDiarizer_ = std::move(chosen.unified);
    const FrontEndComponents& components = runner_.frontEndComponents;
    if (plan.denoise.count(track_) && components.makeDenoiser) {
        denoiser_ = components.makeDenoiser(track_);
    }
    if (track_ == Track::others) {
        echoWriter_ = shared_.echo;
    } else if (shared_.echo && components.makeEchoCanceller) {
        echoCanceller_ = components.makeEchoCanceller();
        if (echoCanceller_) {
            echoReader_ = shared_.echo;
        } else {
            // Nobody will read the reference: never let the writer wait.
            shared_.echo->finishConsuming();
        }
    }

    const double push = config_.diarizerPushSeconds * sampleRate;
    // Checked before the cast, because converting a double outside the integer's range is
    // undefined behaviour. The bound is strict since the largest int64 rounds up to 2^63 as a
    // double. A setting of 0.5 seconds gives 8000 samples.
    platform::precondition(std::isfinite(push) && push >= 0 &&
                               push < static_cast<double>(std::numeric_limits<std::int64_t>::max()),
                           "diarizerPushSeconds must give a sample count");
    pushSamples_ = static_cast<std::int64_t>(push);
    partialsEnabled_ = runner_.onEvent && config_.livePartials.has_value();
    if (partialsEnabled_) partials_ = *config_.livePartials;
    // Room for a full push plus the overshoot of the block that completes it.
    diarizerBuffer_.reserve(static_cast<std::size_t>(2 * pushSamples_));

    denoiseForVADOnly_ =
        denoiser_ && config_.frontEnd.denoiseTarget == FrontEnd::DenoiseTarget::vad;
    // In this mode the raw and the denoised signal are both levelled. Each gets its own stage, so
    // that one signal's level does not steer the gain of the other.
    if (denoiseForVADOnly_ && runner_.makeInputGain) vadLevelStage_ = runner_.makeInputGain(track_);
    // The microphone floor is fed only by the unified engine, which reads it.
    micFloor_ = (unified_ && track_ == Track::me) ? shared_.micFloor : nullptr;
}

void TrackTask::processChunk(std::vector<float> x) {
    if (echoWriter_) {
        // The reference is the untouched system audio.
        echoWriter_->append(x);
    } else if (echoReader_) {
        // Taken before x is replaced, as the canceller may return fewer samples. With chunks of
        // 1600 the reads start at 0, 1600 and 3200, even if the first call hands back only 1500.
        const auto n = static_cast<std::int64_t>(x.size());
        const std::vector<float> reference = echoReader_->read(referenceCursor_, n);
        echoLedger_.gave(x.size());
        x = echoCanceller_->process(x, reference);
        echoLedger_.got(x.size());
        // Microphone and reference stay paired by index whatever the
        // canceller held back.
        referenceCursor_ += n;
    }
    frontEnd(std::move(x), false);
}

// Drains the stages from front to back, because each flush can still produce input for the next
// stage. The echo bus is released first, so the other track need not wait for this work.
void TrackTask::endOfStream() {
    releaseEcho();
    std::vector<float> tail;
    if (echoCanceller_) {
        tail = echoCanceller_->flush();
        echoLedger_.got(tail.size());
        echoLedger_.ended();
    }
    // Called even with an empty tail: the flag is what makes the denoiser flush.
    frontEnd(std::move(tail), true);

    auto events = vad_->flush();
    observeSpeech(events);
    // The detector's last events must reach the segmenter before finish() closes it.
    send(segmenter_.handle(events));
    send(segmenter_.finish());
    // Comes after the last send, so the queue hears that the track is done only when it has all
    // its segments. The flag is set after that, so a true value means the queue was told.
    shared_.queue->trackDone();
    handedOff_ = true;
}

void TrackTask::frontEnd(std::vector<float> x, bool tail) {
    if (denoiser_) {
        denoiseLedger_.gave(x.size());
        std::vector<float> d = denoiser_->process(x);
        if (tail) {
            // Appended to the last output so that the tail goes on as one block, in order.
            std::vector<float> held = denoiser_->flush();
            d.insert(d.end(), held.begin(), held.end());
        }
        denoiseLedger_.got(d.size());
        if (tail) denoiseLedger_.ended();
        if (denoiseForVADOnly_) {
            // The raw signal goes on delayed by exactly what the denoiser
            // holds back, so it stays aligned with what the detector hears.
            pendingRaw_.insert(pendingRaw_.end(), x.begin(), x.end());
            // If 1600 samples went in and 1440 came out, 1440 raw samples go on now and 160 wait
            // for a later call. When nothing came out, nothing moves on.
            const std::size_t take = std::min(d.size(), pendingRaw_.size());
            if (take == 0) return;
            std::vector<float> a(pendingRaw_.begin(),
                                 pendingRaw_.begin() + static_cast<std::ptrdiff_t>(take));
            pendingRaw_.erase(pendingRaw_.begin(),
                              pendingRaw_.begin() + static_cast<std::ptrdiff_t>(take));
            std::vector<float> trackSamples = level(levelStage_.get(), std::move(a));
            // Here the floor hears the levelled raw signal; on the ordinary path below it hears
            // the denoised one if a denoiser runs.
            if (micFloor_) micFloor_->add(trackSamples);
            const std::vector<float> vadSamples = level(vadLevelStage_.get(), std::move(d));
            afterFrontEnd(std::move(trackSamples), vadSamples);
            return;
        }
        x = std::move(d);
    }
    if (x.empty()) return;
    std::vector<float> trackSamples = level(levelStage_.get(), std::move(x));
    if (micFloor_) micFloor_->add(trackSamples);
    // A real copy is needed, since trackSamples is moved away in the very call that also reads the
    // detector's samples.
    const std::vector<float> vadSamples = trackSamples;
    afterFrontEnd(std::move(trackSamples), vadSamples);
}

// Without a stage the samples pass unchanged. The count has to stay the same because later stages
// tell time by counting samples.
std::vector<float> TrackTask::level(LevelStage* stage, std::vector<float> samples) {
    if (!stage) return samples;
    const std::size_t given = samples.size();
    std::vector<float> out = stage->process(std::move(samples));
    stageContract(out.size() == given, "a level stage changed the number of samples");
    return out;
}

void TrackTask::afterFrontEnd(std::vector<float> trackSamples,
                              const std::vector<float>& vadSamples) {
    // The audio goes in before the detector's events are handled, so the segmenter already holds
    // the samples those events refer to.
    send(segmenter_.append(trackSamples));
    const auto events = vad_->process(vadSamples);
    // Reported before the audio can be pushed below, so the tracker knows of the speech when it
    // analyses that stretch.
    observeSpeech(events);
    send(segmenter_.handle(events));

    if (partialsEnabled_) {
        const double now = segmenter_.now();
        // The time is advanced only when a partial was really offered. If the open region is still
        // too short, the next block tries again instead of waiting a whole interval.
        if (now - lastPartialAt_ >= partials_.interval) {
            if (auto partial = segmenter_.openRegion(partials_.minimum)) {
                shared_.queue->offerPartial(std::move(*partial));
                lastPartialAt_ = now;
            }
        }
    }

    if (!diarizer_) return;
    diarizerBuffer_.insert(diarizerBuffer_.end(), trackSamples.begin(), trackSamples.end());
    // The whole buffer is pushed, not an exact multiple. With a threshold of 8000 and blocks of
    // 3000, the push comes after the third block and carries 9000 samples. A threshold of 0 pushes
    // on every block.
    if (static_cast<std::int64_t>(diarizerBuffer_.size()) >= pushSamples_) pushDiarizer();
}

void TrackTask::send(std::vector<AudioSegment> segments) {
    for (auto& segment : segments) shared_.queue->send(std::move(segment));
}

// The unified diarizer's tracker learns where speech was heard.
void TrackTask::observeSpeech(const std::vector<VADEvent>& events) {
    if (unifiedDiarizer_ && !events.empty()) unifiedDiarizer_->observeSpeech(events);
}

void TrackTask::pushDiarizer() {
    // If this throws, the buffer and the previous live snapshot stay as they were.
    DiarizationSnapshot snapshot = diarizer_->push(diarizerBuffer_);
    diarizerBuffer_.clear();
    // Stored before the labels are updated, so a failure while updating or publishing still leaves
    // the newest snapshot as the fallback.
    liveSnapshot_ = snapshot;
    speakerUpdate(snapshot);
}

void TrackTask::speakerUpdate(const DiarizationSnapshot& snapshot) {
    // In the hybrid engine the microphone's speakers are decided at the end;
    // its live snapshots are only kept as a fallback.
    if (track_ != Track::others && !unified_) return;
    auto lines = shared_.attribution->update(snapshot, track_);
    // Resolved after the update, so the decision on the user sees the new labels; the lines it
    // changes are published along with the others.
    if (unified_ && shared_.meResolution) {
        auto changed = shared_.meResolution->resolve();
        lines.insert(lines.end(), std::make_move_iterator(changed.begin()),
                     std::make_move_iterator(changed.end()));
    }
    publish(lines);
}

void TrackTask::publish(const std::vector<TranscriptLine>& lines) {
    if (!runner_.onEvent) return;
    for (const auto& line : lines) runner_.onEvent({PipelineRunner::Event::Line{line}});
    // Sent even when no line changed, because the mapping may have.
    runner_.onEvent({PipelineRunner::Event::Diarization{shared_.attribution->mapping()}});
}

// Called both at the end of the stream and on errors, so the flag lets the bus be told just once.
// A track acts only on the side it holds.
void TrackTask::releaseEcho() {
    if (echoReleased_) return;
    echoReleased_ = true;
    if (echoWriter_) echoWriter_->end();
    if (echoReader_) echoReader_->finishConsuming();
}

TrackOutcome TrackTask::finishDiarizer() {
    TrackOutcome outcome;
    outcome.track = track_;
    if (diarizer_) {
        using Step = PipelineRunner::DiarizerFailure::Step;
        // The transcript is complete by now; a diarizer failing at its very
        // end must not lose it, so its live view stands instead.
        auto noteFailure = [&](Step step, std::exception_ptr error) {
            outcome.diarizerFailure =
                PipelineRunner::DiarizerFailure{track_, step, error, describeTask(error)};
        };
        bool pushed = true;
        // Audio short of a full push is still waiting here and must go in before finish().
        if (!diarizerBuffer_.empty()) {
            try {
                pushDiarizer();
            } catch (const platform::CancellationError&) {
                // Cancellation is not a diarizer failure and has to end the track, so it passes
                // through here and in the handlers below.
                throw;
            } catch (...) {
                noteFailure(Step::push, std::current_exception());
                pushed = false;
            }
        }
        shared_.transcribed->wait();
        // The microphone track finishes second, after the call audio's speakers are settled. This
        // relies on the others track opening the gate even when it has no diarizer.
        if (track_ == Track::me) shared_.othersFinished->wait();
        // Tested after both waits, so a stop that came during them prevents the final work.
        if (stop_.stop_requested()) throw platform::CancellationError();
        // Set first as the fallback: if finish() throws, the assignment below does not happen and
        // this value stands.
        outcome.snapshot = liveSnapshot_;
        if (pushed) {
            try {
                outcome.snapshot = diarizer_->finish();
            } catch (const platform::CancellationError&) {
                throw;
            } catch (...) {
                noteFailure(Step::finish, std::current_exception());
            }
        } else if (unifiedDiarizer_) {
            // The live snapshot stands, but the tracker's pending speakers
            // and live spans are still settled.
            try {
                unifiedDiarizer_->settleLive();
            } catch (const platform::CancellationError&) {
                throw;
            } catch (...) {
                // The push's failure is the one noted.
            }
        }
        // Opened as soon as this diarizer is done, before its results are collected, so the
        // microphone track can go on.
        if (track_ == Track::others) shared_.othersFinished->openNow();
        if (unifiedDiarizer_) {
            outcome.liveSpans = unifiedDiarizer_->liveSpans();
            outcome.finalVoices = unifiedDiarizer_->finalVoices();
            // Its final pass failing left the live speakers standing; say so.
            if (!outcome.diarizerFailure && unifiedDiarizer_->finalPassError()) {
                // Noted only when no failure is recorded yet, since noteFailure overwrites the
                // earlier one.
                noteFailure(Step::finish, unifiedDiarizer_->finalPassError());
            }
        }
    }
    // Also when the call audio has no diarizer (its factory gave none), or
    // the microphone's would wait for ever.
    if (track_ == Track::others) shared_.othersFinished->openNow();
    // Reports the stage that levels the track itself; the detector's separate stage is left out.
    if (levelStage_) outcome.gain = levelStage_->levelReport();
    outcome.denoised = denoiser_ != nullptr;
    outcome.echoCancelled = echoCanceller_ != nullptr;
    outcome.diarized = diarizer_ != nullptr;
    return outcome;
}

}  // namespace

TrackOutcome runTrack(const PipelineRunner& runner, OrvoAudio::AudioSource& source,
                      const TrackShared& shared, std::stop_token stop,
                      std::atomic<bool>& handedOff) {
    return TrackTask(runner, source, shared, std::move(stop), handedOff).run();
}

}  // namespace OrvoPipeline
