/*
 * Places pushed samples on a timeline measured only by emitted_, the count of samples so far. Each
 * push or fill turns host time, less origin and paused time, into a sample position, pads or trims
 * against that count, and passes the result to yieldLocked, which feeds the recorder and then the
 * transcription channel. Methods named Locked expect the caller to hold lock_, which is not
 * recursive. Finishing is final: pushes, fills and new pauses after it change nothing.
 */
#include "OrvoCapture/LiveAudioSource.h"

#include "OrvoCapture/CaptureCondition.h"
#include "OrvoCapture/CaptureLog.h"
#include "OrvoCapture/MeetingAudioWriter.h"

#include <cmath>

namespace OrvoCapture {

// Reads the source's chunks and counts what was taken, so the source can
// tell how much waits unread.
struct LiveAudioSource::Reader final : OrvoAudio::ChunkStream {
    // The reader shares the channel and the counter but holds no reference to the source, so it
    // can still be used after the source is destroyed.
    std::shared_ptr<OrvoAudio::ChunkChannel> channel;
    std::shared_ptr<std::atomic<std::int64_t>> read;

    std::optional<OrvoDomain::TimedChunk> next(std::stop_token stop) override {
        auto chunk = channel->next(std::move(stop));
        if (chunk) read->fetch_add(static_cast<std::int64_t>(chunk->samples.size()));
        return chunk;
    }
};

LiveAudioSource::LiveAudioSource(OrvoDomain::Track track, double sampleRate, double gapTolerance,
                                 double silenceSuspectAfter, double transcriptionBacklogSeconds)
    : track_(track),
      sampleRate_(sampleRate),
      gapTolerance_(gapTolerance),
      backlogLimit_(std::llround(transcriptionBacklogSeconds * sampleRate)),
      watchdog_(sampleRate, silenceSuspectAfter) {}

LiveAudioSource::~LiveAudioSource() {
    finish();
}

std::unique_ptr<OrvoAudio::ChunkStream> LiveAudioSource::chunks() {
    auto reader = std::make_unique<Reader>();
    reader->channel = channel_;
    reader->read = read_;
    return reader;
}

void LiveAudioSource::start(double at) {
    std::lock_guard guard(lock_);
    if (!origin_) origin_ = at;
}

void LiveAudioSource::record(std::shared_ptr<TrackAudioWriter> writer) {
    std::lock_guard guard(lock_);
    recorder_ = std::move(writer);
}

void LiveAudioSource::setConditionHandler(std::function<void(const CaptureCondition&)> handler) {
    std::lock_guard guard(lock_);
    conditionHandler_ = std::move(handler);
}

// The reader is left waiting rather than ended: a track whose stream ended
// would be finished by the run, and a run whose tracks all ended would end
// the recording, while both devices and files are to go on until Stop.
void LiveAudioSource::endTranscriptionLocked() {
    transcribing_ = false;
    stopToReport_ = true;
    captureLog().error("live transcription of {} stopped: {} s of audio waited unread",
                       platform::pub(std::string(OrvoDomain::rawValue(track_))),
                       platform::pub(static_cast<double>(backlogLimit_) / sampleRate_));
}

void LiveAudioSource::reportStop() {
    // The exchange clears the flag in one step, so of two threads arriving together only one
    // reports.
    if (!stopToReport_.exchange(false)) return;
    std::function<void(const CaptureCondition&)> handler;
    {
        // The handler is copied under the lock and called outside it, so it may call back into
        // this source without a deadlock.
        std::lock_guard guard(lock_);
        handler = conditionHandler_;
    }
    if (!handler) return;
    handler(CaptureCondition::transcriptionBehind(
        "Live transcription of " +
        std::string(track_ == OrvoDomain::Track::me ? "your microphone" : "the system audio") +
        " stopped because this computer could not keep up. The recording goes on and can be "
        "transcribed when it ends."));
}

void LiveAudioSource::yieldLocked(std::vector<float> samples) {
    const auto n = static_cast<std::int64_t>(samples.size());
    // Taken before the count grows: at 16000 Hz with 24000 samples emitted, the chunk starts at
    // 1.5 s.
    const double start = static_cast<double>(emitted_) / sampleRate_;
    emitted_ += n;
    // Recording comes before the transcription checks, so it goes on after a stop, and before the
    // samples are moved into the chunk.
    if (recorder_) recorder_->append(samples);
    if (!transcribing_) return;
    if (emitted_ - read_->load() > backlogLimit_) {
        endTranscriptionLocked();
        return;
    }
    channel_->send(OrvoDomain::TimedChunk{track_, std::move(samples), start});
}

// At 16000 Hz with origin 100, 2 s paused and 40000 samples emitted, t = 105 gives target 48000
// and a gap of 8000, added as five pieces of 1600. A gap within the tolerance, or a negative one
// where the track runs ahead, adds nothing and gives false.
bool LiveAudioSource::padToLocked(double t, double tolerance) {
    if (!origin_) return false;
    const std::int64_t target = std::llround((t - *origin_ - pausedTotal_) * sampleRate_);
    std::int64_t gap = target - emitted_;
    if (static_cast<double>(gap) <= sampleRate_ * tolerance) return false;
    const auto piece = static_cast<std::int64_t>(sampleRate_ / 10);
    if (heardAudio_) insertedSilence_ += gap;
    // Padding that directly follows earlier padding extends the same span; only after audio does a
    // new one begin.
    if (emitted_ != silenceEnd_) silenceStart_ = emitted_;
    while (gap > 0) {
        const std::int64_t n = std::min(gap, piece);
        yieldLocked(std::vector<float>(static_cast<std::size_t>(n), 0.0f));
        gap -= n;
    }
    silenceEnd_ = emitted_;
    return true;
}

std::size_t LiveAudioSource::lateSamplesLocked(double at, std::size_t count) const {
    if (emitted_ != silenceEnd_) return 0;
    const std::int64_t position = std::llround((at - *origin_ - pausedTotal_) * sampleRate_);
    // For silence from sample 16000 to 24000, audio at position 22400 has 1600 samples covered. A
    // position before silenceStart_ is raised to it, because what lies before is not part of that
    // padding.
    const std::int64_t covered = emitted_ - std::max(position, silenceStart_);
    // Any overlap counts, however short: the silence already stands for
    // that time, and audio kept on it would put this track, and all of it
    // after, that much behind the other one until the next gap.
    if (covered <= 0) return 0;
    return static_cast<std::size_t>(
        std::min<std::int64_t>(covered, static_cast<std::int64_t>(count)));
}

void LiveAudioSource::push(std::span<const float> samples, std::optional<double> at) {
    {
        std::lock_guard guard(lock_);
        pushLocked(samples, at);
    }
    reportStop();
}

void LiveAudioSource::pushLocked(std::span<const float> samples, std::optional<double> at) {
    // Muted audio leaves a hole for later padding, while paused time is subtracted instead.
    // Refusing empty input also keeps the level's division below from dividing by zero.
    if (finished_ || pausedAt_ || muted_ || samples.empty()) return;
    if (at) {
        if (!origin_) {
            origin_ = *at;
        } else if (*at < *origin_) {
            return;
        }
        // Audio a device held back arrives for time already filled with
        // silence: the track stays on the host clock, so the part that
        // silence stands for is left out, and what follows lies in its time.
        const std::size_t late = lateSamplesLocked(*at, samples.size());
        if (late > 0) {
            droppedLate_ += static_cast<std::int64_t>(late);
            // The stamp moves with the cut: 1600 samples removed at 16000 Hz advance it by 0.1 s,
            // so padToLocked sees where the rest begins.
            at = *at + static_cast<double>(late) / sampleRate_;
            samples = samples.subspan(late);
            if (samples.empty()) return;
        }
        padToLocked(*at, gapTolerance_);
        // How far the track runs ahead of the host clock at this push.
        const double lead =
            static_cast<double>(emitted_) / sampleRate_ - (*at - *origin_ - pausedTotal_);
        largestLead_ = std::max(largestLead_, lead);
    }
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    rms_ = static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
    watchdog_.observe(samples);
    heardAudio_ = true;
    yieldLocked(std::vector<float>(samples.begin(), samples.end()));
}

void LiveAudioSource::fillSilence(double until) {
    {
        std::lock_guard guard(lock_);
        if (finished_ || pausedAt_ || !origin_) return;
        // The level drops to zero only when silence is really added; a gap within the tolerance
        // keeps the last level.
        if (padToLocked(until, gapTolerance_)) rms_ = 0;
    }
    reportStop();
}

void LiveAudioSource::setMuted(bool muted) {
    std::lock_guard guard(lock_);
    muted_ = muted;
    if (muted) rms_ = 0;
}

bool LiveAudioSource::isMuted() const {
    std::lock_guard guard(lock_);
    return muted_;
}

void LiveAudioSource::pause(double at) {
    std::lock_guard guard(lock_);
    if (pausedAt_ || finished_) return;
    pausedAt_ = at;
    rms_ = 0;
}

void LiveAudioSource::resume(double at) {
    std::lock_guard guard(lock_);
    if (!pausedAt_) return;
    // A pause at 110 and a resume at 130 add 20 s, so with origin 100 host time 135 lands at 15 s.
    // A resume stamped before its pause adds nothing.
    pausedTotal_ += std::max(at - *pausedAt_, 0.0);
    pausedAt_.reset();
}

void LiveAudioSource::finish() {
    std::lock_guard guard(lock_);
    if (finished_) return;
    finished_ = true;
    channel_->finish();
    captureLog().info(
        "live audio {}: {:.3f} s of silence inserted after the first audio, "
        "{:.3f} s of late audio left out, largest lead {:.3f} s",
        platform::pub(std::string(OrvoDomain::rawValue(track_))),
        platform::pub(static_cast<double>(insertedSilence_) / sampleRate_),
        platform::pub(static_cast<double>(droppedLate_) / sampleRate_),
        platform::pub(largestLead_));
}

void LiveAudioSource::finish(double at) {
    {
        std::lock_guard guard(lock_);
        if (!finished_) padToLocked(pausedAt_ ? std::min(at, *pausedAt_) : at, 0);
    }
    // The final padding can itself pass the backlog limit, so a stop is reported before closing.
    // finish() locks again, hence the scope above.
    reportStop();
    finish();
}

float LiveAudioSource::level() const {
    std::lock_guard guard(lock_);
    return rms_;
}

OrvoAudio::HealthWatchdog::Status LiveAudioSource::health() const {
    std::lock_guard guard(lock_);
    return watchdog_.status();
}

double LiveAudioSource::duration() const {
    std::lock_guard guard(lock_);
    return static_cast<double>(emitted_) / sampleRate_;
}

std::optional<double> LiveAudioSource::origin() const {
    std::lock_guard guard(lock_);
    return origin_;
}

std::int64_t LiveAudioSource::emitted() const {
    std::lock_guard guard(lock_);
    return emitted_;
}

// After a transcription stop this keeps growing, since emitted_ still counts samples that are no
// longer sent.
std::int64_t LiveAudioSource::backlog() const {
    std::lock_guard guard(lock_);
    return emitted_ - read_->load();
}

}  // namespace OrvoCapture
