#pragma once
// One transcription run: drives every track of a recording through its front
// end, voice activity detection and segmentation, transcribes the segments
// with the one transcriber in queue order, labels speakers while diarization
// settles, and returns the finished transcript. A runner value serves one
// recording; run() blocks the calling thread (which becomes the run's single
// transcription consumer) and runs one thread per source.
//
// onEvent and onSpeakers are called synchronously from the run's threads,
// possibly from two or three at once, and must not block.

#include "OrvoAudio/AudioSource.h"
#include "OrvoAudio/Clock.h"
#include "OrvoDomain/SpeakerIdentity.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "OrvoDomain/TimeSpan.h"
#include "OrvoDomain/Track.h"
#include "OrvoDomain/TranscriptLine.h"
#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/FrontEndComponents.h"
#include "OrvoPipeline/InputGainSummary.h"
#include "OrvoPipeline/LevelStage.h"
#include "OrvoPipeline/MappedSpan.h"
#include "OrvoPipeline/MeResolver.h"
#include "OrvoPipeline/PipelineRunnerConfig.h"
#include "OrvoPipeline/Transcriber.h"
#include "OrvoPipeline/UnifiedDiarization.h"
#include "OrvoPipeline/VoiceActivityDetector.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace OrvoPipeline {

struct PipelineRunner {
    using Config = PipelineRunnerConfig;
    using FrontEndReport = OrvoPipeline::FrontEndReport;
    using LivePartials = OrvoPipeline::LivePartials;

    // What a run reports while it goes on.
    struct Event {
        // The transcriber is about to start on this final segment.
        struct Transcribing {
            OrvoDomain::Track track;
            OrvoDomain::TimeSpan span;
        };
        // A new line, or a line whose content changed; a later event for the
        // same id replaces the earlier one.
        struct Line {
            OrvoDomain::TranscriptLine line;
        };
        // The call audio's speaker timeline changed.
        struct Diarization {
            std::vector<MappedSpan> spans;
        };
        // Text of a stretch of speech that is still open.
        struct Partial {
            OrvoDomain::Track track;
            OrvoDomain::TimeSpan span;
            std::string text;
        };
        // Sent once, when no segment will be transcribed any more.
        struct TranscriptionComplete {};

        std::variant<Transcribing, Line, Diarization, Partial, TranscriptionComplete> value;
    };

    // A diarizer whose last push or finish() failed after the track had been
    // transcribed. The recording is kept: the track's last live snapshot
    // stands as its diarization.
    struct DiarizerFailure {
        OrvoDomain::Track track = OrvoDomain::Track::others;
        enum class Step { push, finish } step = Step::finish;
        std::exception_ptr error;  // the diarizer's own error, unchanged
        std::string description;   // its what()
    };

    // What the run produced, grouped by who reads it.
    struct Result {
        // The transcript, for the meeting's lines.
        std::vector<OrvoDomain::TranscriptLine> lines;  // sorted by start, stable
        std::vector<OrvoDomain::TranscriptLine> backgroundLines;

        // The speakers, for the meeting's roster and speaker names. `unified`
        // tells which engine ran, and so how the other fields are read.
        bool unified = false;
        std::vector<OrvoDomain::SpeakerIdentity> speakers;
        // The live ids that no longer name a speaker of `speakers` (merged
        // or dropped at the end): the speaker each now stands for, or 0 when
        // it stands for none.
        std::map<std::int64_t, std::int64_t> liveSpeakerIDs;
        std::vector<std::int64_t> ownVoiceBleedSpeakers;  // ascending
        std::optional<OrvoDomain::SpeakerRegistry::PendingOutcomes> pendingSpeakers;

        // The speaker timelines, for the meeting's speaker spans and the final
        // pass.
        std::vector<MappedSpan> diarization;  // the call audio's final speakers
        std::vector<MappedSpan> micDiarization;
        std::vector<MappedSpan> roomDiarization;
        std::map<OrvoDomain::Track, std::vector<MappedSpan>> liveDiarization;

        // Diagnostics, for logs and the evaluation harness.
        std::int64_t relabelsAfterSettle = 0;
        std::int64_t relabelsAtFinish = 0;
        std::map<OrvoDomain::Track, InputGainSummary> inputGain;
        FrontEndReport frontEnd;
        std::vector<MeResolver::MicStats> micSpeakerStats;
        int meChanges = 0;
        std::optional<double> micFloorDB;
        // Empty unless a diarizer's end-of-track work failed.
        std::vector<DiarizerFailure> diarizerFailures;
    };

    // One per track to transcribe; one thread per source, in this order.
    std::vector<std::shared_ptr<OrvoAudio::AudioSource>> sources;
    // Called once per track; may throw.
    std::function<std::shared_ptr<VoiceActivityDetector>(OrvoDomain::Track)> makeVAD;
    std::shared_ptr<Transcriber> transcriber;
    // The call audio's diarizer in the hybrid engine; empty for none.
    std::function<std::shared_ptr<Diarizer>()> makeDiarizer;
    Config config;
    std::shared_ptr<OrvoAudio::PipelineClock> clock;
    // Set when the sources replay recorded audio at a known speed (1 is real
    // time): switches on line latencies and speaker settle times.
    std::optional<double> realtimeSpeed;
    // Level control per track; may return null for none.
    std::function<std::shared_ptr<LevelStage>(OrvoDomain::Track)> makeInputGain;
    bool releaseTranscriberWhenDone = false;
    FrontEndComponents frontEndComponents;
    std::optional<UnifiedDiarizationComponents> unifiedComponents;
    std::function<void(const Event&)> onEvent;
    std::function<void(const std::vector<OrvoDomain::SpeakerIdentity>&)> onSpeakers;

    // Runs the recording to its end. Throws the first error of a track or of
    // the transcriber unchanged (after every thread of the run has stopped),
    // or platform::CancellationError when `stop` fires. A diarizer failing only at the very end
    // does not fail the run (see Result::diarizerFailures).
    Result run(std::stop_token stop = {}) const;
};

}  // namespace OrvoPipeline
