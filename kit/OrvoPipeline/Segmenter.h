#pragma once
// Cuts one track's audio into segments for the transcriber: at the end of
// speech reported by voice activity detection, at the quietest point near the
// maximum length, or when the track ends. Per chunk the runner calls
// append() with the audio first, then handle() with that chunk's events.

#include "OrvoDomain/AudioSegment.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/DroppedInput.h"
#include "OrvoPipeline/VADEvent.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace OrvoPipeline {

class Segmenter {
  public:
    struct Config {
        double padding = 0.2;            // audio added before a start and after an end
        double maxSegment = 15.0;        // longest span of one segment
        double splitSearchWindow = 3.0;  // how far before the maximum the cut is sought
        double frame = 0.02;             // energy frames of the cut search
        double retain = 2.0;             // audio kept before the open region beyond padding

        friend bool operator==(const Config&, const Config&) = default;
    };

    // Requires config.splitSearchWindow < config.maxSegment (stops otherwise).
    Segmenter(OrvoDomain::Track track, Config config, double sampleRate);

    OrvoDomain::Track track() const { return track_; }
    const Config& config() const { return config_; }
    double sampleRate() const { return sampleRate_; }

    // Seconds of audio appended so far.
    double now() const { return static_cast<double>(totalSamples_) / sampleRate_; }

    // The maxLength segments the longer open region now yields.
    std::vector<OrvoDomain::AudioSegment> append(std::span<const float> samples);

    // Applies the events in order; returns the vad segments they close. An
    // event with a time that is not finite or lies beyond any sample index is
    // dropped and counted.
    std::vector<OrvoDomain::AudioSegment> handle(const std::vector<VADEvent>& events);

    // The open region as a flush segment once it has lasted `minimum`
    // seconds; changes nothing. Used for partial transcripts.
    std::optional<OrvoDomain::AudioSegment> openRegion(double minimum) const;

    // Closes the open region at the end of the track (at most one segment).
    std::vector<OrvoDomain::AudioSegment> finish();

    std::int64_t droppedEvents() const { return dropped_.count(); }

  private:
    double regionAudioStart(double start, bool padded) const;
    std::vector<float> samples(double from, double to) const;
    std::int64_t sampleIndexRounded(double time) const;
    std::int64_t sampleIndexTruncated(double time) const;
    bool usableTime(double time) const;
    double quietestPoint(const OrvoDomain::TimeSpan& span) const;
    void trim();

    OrvoDomain::Track track_;
    Config config_;
    double sampleRate_;
    std::vector<float> buffer_;
    std::int64_t bufferStartIndex_ = 0;
    std::int64_t totalSamples_ = 0;
    std::optional<double> openStart_;
    bool openStartIsVAD_ = false;
    double lastEmittedEnd_ = 0;
    DroppedInput dropped_{"Segmenter"};
};

}  // namespace OrvoPipeline
