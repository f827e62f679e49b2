#pragma once
// Stages that answer from a reference case instead of from audio, so the
// rest of the pipeline can be measured on perfect decisions: voice regions
// (OracleVAD), the reference words of a segment (OracleTranscriber) and the
// reference speaker turns (OracleDiarizer). The voice and speaker oracles
// only count the samples they are given.

#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/ReferenceCase.h"
#include "OrvoPipeline/Transcriber.h"
#include "OrvoPipeline/VoiceActivityDetector.h"

#include "OrvoDomain/TimeSpan.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace OrvoPipeline {

class OracleVAD final : public VoiceActivityDetector {
  public:
    // Spans in any order, overlapping or not; spans closer than 0.05 s are
    // merged into one region.
    OracleVAD(std::vector<OrvoDomain::TimeSpan> spans, double sampleRate);

    // The events the block's end reaches, with the regions' own times.
    std::vector<VADEvent> process(std::span<const float> samples) override;
    std::vector<VADEvent> flush() override;

  private:
    std::vector<VADEvent> eventsUpTo(double t);

    std::deque<OrvoDomain::TimeSpan> regions_;
    double time_ = 0;
    std::optional<OrvoDomain::TimeSpan> open_;
    double sampleRate_;
};

// The reference text of every line of the segment's track that the segment
// covers by at least half, joined in time order. Never fails.
class OracleTranscriber final : public Transcriber {
  public:
    explicit OracleTranscriber(std::vector<ReferenceCase::Line> lines) : lines_(std::move(lines)) {}

    std::string identifier() const override { return "oracle"; }
    std::string transcribe(const OrvoDomain::AudioSegment& segment,
                           const TranscriptionContext& context, std::stop_token stop) override;

  private:
    std::vector<ReferenceCase::Line> lines_;
};

// Reports every reference turn that has ended by the audio it has heard, each
// speaker in a slot fixed at construction (in order of first turn).
class OracleDiarizer final : public Diarizer {
  public:
    OracleDiarizer(std::vector<RTTMEntry> entries, double sampleRate);

    OrvoDomain::DiarizationSnapshot push(std::span<const float> samples) override;
    OrvoDomain::DiarizationSnapshot finish() override;

    const std::map<std::string, std::int64_t>& slots() const { return slotOf_; }

  private:
    OrvoDomain::DiarizationSnapshot snapshotUntil(double t) const;

    std::vector<RTTMEntry> entries_;
    std::map<std::string, std::int64_t> slotOf_;
    double time_ = 0;
    double sampleRate_;
};

}  // namespace OrvoPipeline
