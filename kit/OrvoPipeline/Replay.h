#pragma once
// Recording and replay of a real recogniser's and diarizer's outputs, so an
// evaluation can run again on exactly the same stage outputs without any
// model. A record folder holds transcripts.json (text per segment, keyed by
// replayKey) and diarization.json (the final snapshot's spans).

#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/Transcriber.h"

#include "OrvoDomain/AudioSegment.h"
#include "OrvoDomain/DiarizationSnapshot.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OrvoPipeline {

// "<track>-<start ms>-<end ms>", milliseconds rounded half away from zero.
// The segment's times must be finite (the segmenter never makes others).
std::string replayKey(const OrvoDomain::AudioSegment& segment);

namespace ReplayStore {
// Pretty-printed JSON with sorted keys; creates the folder and its parents.
// Throws the file layer's error.
void write(const nlohmann::json& object, const std::filesystem::path& file);
}  // namespace ReplayStore

// Passes every segment to the wrapped transcriber and keeps what it returned.
class RecordingTranscriber final : public Transcriber {
  public:
    explicit RecordingTranscriber(std::shared_ptr<Transcriber> inner);

    std::string identifier() const override { return identifier_; }
    // A failure of the wrapped transcriber is passed on; nothing is kept.
    std::string transcribe(const OrvoDomain::AudioSegment& segment,
                           const TranscriptionContext& context, std::stop_token stop) override;
    void release() override { inner_->release(); }

    // Writes transcripts.json into `folder`, once, after the run.
    void write(const std::filesystem::path& folder) const;

  private:
    std::string identifier_;
    std::shared_ptr<Transcriber> inner_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> recorded_;
};

// The recorded text of each segment. Construction throws
// PipelineError::replayMissing when transcripts.json cannot be read or is
// not an object, OrvoDomain::DecodingError when it is not JSON.
class ReplayTranscriber final : public Transcriber {
  public:
    explicit ReplayTranscriber(const std::filesystem::path& folder);

    std::string identifier() const override { return identifier_; }
    // Throws PipelineError::replayMissing for a segment never recorded.
    std::string transcribe(const OrvoDomain::AudioSegment& segment,
                           const TranscriptionContext& context, std::stop_token stop) override;

  private:
    std::string identifier_;
    std::map<std::string, std::string> segments_;
};

// Passes everything to the wrapped diarizer; its final snapshot's spans are
// written to diarization.json when it finishes.
class RecordingDiarizer final : public Diarizer {
  public:
    RecordingDiarizer(std::shared_ptr<Diarizer> inner, std::filesystem::path folder)
        : inner_(std::move(inner)), folder_(std::move(folder)) {}

    OrvoDomain::DiarizationSnapshot push(std::span<const float> samples) override {
        return inner_->push(samples);
    }
    // A failed write fails the finish; the snapshot is then not returned.
    OrvoDomain::DiarizationSnapshot finish() override;

  private:
    std::shared_ptr<Diarizer> inner_;
    std::filesystem::path folder_;
};

// Replays recorded spans: each push reports the spans that have ended by the
// audio heard so far, finish() all of them. Construction throws like
// ReplayTranscriber's, for diarization.json.
class ReplayDiarizer final : public Diarizer {
  public:
    ReplayDiarizer(const std::filesystem::path& folder, double sampleRate);

    OrvoDomain::DiarizationSnapshot push(std::span<const float> samples) override;
    OrvoDomain::DiarizationSnapshot finish() override;

    const std::vector<OrvoDomain::DiarizedSpan>& spans() const { return spans_; }

  private:
    OrvoDomain::DiarizationSnapshot snapshot(double until, bool all) const;

    std::vector<OrvoDomain::DiarizedSpan> spans_;
    double time_ = 0;
    double sampleRate_;
};

}  // namespace OrvoPipeline
