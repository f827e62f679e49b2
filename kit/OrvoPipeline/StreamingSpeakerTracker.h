#pragma once
// Labels the speakers of one track while it records: once per hop it
// analyses the latest window, offers the window's local speakers to the
// recording's shared speaker registry and turns the window's frames into
// spans labelled with registry ids. Labels lag the audio by the latency, and
// spans of speakers the registry still holds pending are kept out of the
// snapshots until they are settled. Used from one task only.

#include "OrvoDomain/DiarizationSnapshot.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/SpeakerWindowAnalyzer.h"
#include "OrvoPipeline/SpeechRegions.h"
#include "OrvoPipeline/StreamingSpeakerTrackerConfig.h"
#include "OrvoPipeline/TrackerSpans.h"
#include "OrvoPipeline/VADEvent.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace OrvoPipeline {

class StreamingSpeakerTracker {
  public:
    using Config = StreamingSpeakerTrackerConfig;
    using DebugHook = std::function<void(const std::map<std::string, std::any>&)>;

    static constexpr int sampleRate = 16000;

    // The hop plus the latency must be shorter than the analyser's window.
    StreamingSpeakerTracker(OrvoDomain::Track track,
                            std::shared_ptr<SpeakerWindowAnalyzer> analyzer,
                            std::shared_ptr<OrvoDomain::SpeakerRegistry> registry,
                            Config config = {});

    // Records where the detector heard speech.
    void observeSpeech(const std::vector<VADEvent>& events);

    // Analyses every whole hop the new audio completes. Throws what the
    // analyser throws; the failed window is tried again on the next push.
    OrvoDomain::DiarizationSnapshot push(std::span<const float> samples);
    // Labels the rest of the track, settles its pending speakers and reports
    // everything as confirmed. The tracker is not used afterwards.
    OrvoDomain::DiarizationSnapshot finish();

    // Never decreases; never passes a span whose speaker is still pending.
    double confirmedUntil() const { return reported_; }
    const std::vector<OrvoDomain::DiarizedSpan>& spans() const { return table_.spans; }
    std::int64_t windows() const { return windows_; }
    std::int64_t skippedWindows() const { return skippedWindows_; }
    const SpeechRegions& speech() const { return speech_; }
    OrvoDomain::Track track() const { return track_; }
    const Config& config() const { return config_; }

    // When set, audio and frames outside padded speech are neither analysed
    // nor labelled.
    bool speechGated() const { return speechGated_; }
    void setSpeechGated(bool gated) { speechGated_ = gated; }
    void setDebug(DebugHook debug) { debug_ = std::move(debug); }

  private:
    void analyse(std::int64_t windowEnd, double confirmTo);
    std::vector<float> window(std::int64_t end) const;
    void trim();
    void closeStaleOpenSpans();
    void settle(double now, bool force);
    bool inSpeech(double t) const;

    const OrvoDomain::Track track_;
    const Config config_;
    const std::shared_ptr<SpeakerWindowAnalyzer> analyzer_;
    const std::shared_ptr<OrvoDomain::SpeakerRegistry> registry_;

    std::vector<float> buffer_;
    std::int64_t bufferStart_ = 0;
    std::int64_t total_ = 0;
    std::int64_t analysedUntil_ = 0;
    double confirmed_ = 0;
    TrackerSpans table_;
    double reported_ = 0;
    std::int64_t windows_ = 0;
    DebugHook debug_;
    SpeechRegions speech_;
    bool speechGated_ = false;
    std::int64_t skippedWindows_ = 0;
};

}  // namespace OrvoPipeline
