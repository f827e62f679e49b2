#pragma once
// One live capture track as the pipeline's audio source: host-timed chunks
// from the devices placed on one gapless, sample-counted timeline from the
// recording's origin, holes longer than a tolerance filled with silence,
// audio that arrives late for time already so filled left out, paused time
// left out, muted audio dropped, a level and a silence watchdog kept. Every
// emitted sample also goes to the track's file writer.

#include "OrvoAudio/AudioSource.h"
#include "OrvoAudio/ChunkChannel.h"
#include "OrvoAudio/HealthWatchdog.h"
#include "OrvoDomain/Track.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace OrvoCapture {

class TrackAudioWriter;
struct CaptureCondition;

class LiveAudioSource final : public OrvoAudio::AudioSource {
  public:
    // Audio waiting unread beyond `transcriptionBacklogSeconds` stops this
    // track's transcription: nothing more is sent to the reader, whose
    // stream stays open until finish(), and the condition handler hears a
    // transcriptionBehind once. The writer keeps receiving every sample, so
    // the recording itself never loses audio.
    LiveAudioSource(OrvoDomain::Track track, double sampleRate, double gapTolerance,
                    double silenceSuspectAfter, double transcriptionBacklogSeconds = 20 * 60);
    ~LiveAudioSource() override;

    OrvoDomain::Track track() const override { return track_; }
    double sampleRate() const { return sampleRate_; }
    double gapTolerance() const { return gapTolerance_; }
    // The one stream of this source (every call reads the same chunks).
    std::unique_ptr<OrvoAudio::ChunkStream> chunks() override;

    // Host times are CLOCK_MONOTONIC seconds.
    void start(double at);
    void record(std::shared_ptr<TrackAudioWriter> writer);
    // Called on the pushing thread with none of the source's locks held.
    void setConditionHandler(std::function<void(const CaptureCondition&)> handler);
    void push(std::span<const float> samples, std::optional<double> at);
    void fillSilence(double until);
    void setMuted(bool muted);
    bool isMuted() const;
    void pause(double at);
    void resume(double at);
    void finish();
    // The recording ended at `at`: a track that went quiet before, which
    // the filler keeps only some way behind the clock, is padded with
    // silence to that end (or to the start of the pause it ended in), so
    // both tracks end together; then finish().
    void finish(double at);

    float level() const;
    OrvoAudio::HealthWatchdog::Status health() const;
    double duration() const;
    std::int64_t emitted() const;
    // Samples emitted that the reader has not taken.
    std::int64_t backlog() const;
    // The host time the track's first sample stands for, once started.
    std::optional<double> origin() const;

    struct Reader;

  private:
    void pushLocked(std::span<const float> samples, std::optional<double> at);
    bool padToLocked(double t, double tolerance);
    // How many of `count` samples stamped `at` fall on silence padded in
    // since the last audio; 0 otherwise.
    std::size_t lateSamplesLocked(double at, std::size_t count) const;
    void yieldLocked(std::vector<float> samples);
    void endTranscriptionLocked();
    // After the lock is released: tells the handler of a stop just made.
    void reportStop();

    const OrvoDomain::Track track_;
    const double sampleRate_;
    const double gapTolerance_;
    const std::int64_t backlogLimit_;

    mutable std::mutex lock_;
    std::shared_ptr<OrvoAudio::ChunkChannel> channel_ = std::make_shared<OrvoAudio::ChunkChannel>();
    std::optional<double> origin_;
    std::int64_t emitted_ = 0;
    std::optional<double> pausedAt_;
    double pausedTotal_ = 0;
    bool finished_ = false;
    bool muted_ = false;
    float rms_ = 0;
    OrvoAudio::HealthWatchdog watchdog_;
    std::shared_ptr<TrackAudioWriter> recorder_;
    bool transcribing_ = true;
    std::function<void(const CaptureCondition&)> conditionHandler_;
    std::atomic<bool> stopToReport_{false};
    // Drift shows in the field: silence inserted after the first audio, and
    // the largest lead of the samples over host time.
    bool heardAudio_ = false;
    std::int64_t insertedSilence_ = 0;
    std::int64_t droppedLate_ = 0;
    // The span of the silence padded in last, in samples; its end equals
    // `emitted_` until audio follows it.
    std::int64_t silenceStart_ = 0;
    std::int64_t silenceEnd_ = -1;
    double largestLead_ = 0;
    // Samples the reader has taken, counted by the reader.
    std::shared_ptr<std::atomic<std::int64_t>> read_ =
        std::make_shared<std::atomic<std::int64_t>>(0);
};

}  // namespace OrvoCapture
