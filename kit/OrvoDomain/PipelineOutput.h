#pragma once
// The JSON run report of one offline evaluation of the pipeline over a
// reference case: what ran, the audio, every transcript line with its timings,
// the diarization outcome, time and memory, warnings and the speakers found.
// Members are written under their snake-case names in ascending order, an
// absent optional member is left out (never null), and a report reads back
// into equal records.

#include "OrvoDomain/TranscriptLine.h"

#include "Error/Error.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace OrvoDomain {

struct PipelineOutput {
    struct Run {
        std::string tool = "pipeline-eval";
        std::optional<std::string> toolVersion;
        std::optional<std::string> gitSha;
        std::string asrModel;
        std::string vad;
        std::string transcriber;
        std::string diarizer;
        std::string pacing;
        std::optional<double> maxSegmentS;
        std::int64_t glossaryTerms = 0;
        std::string startedAt;

        friend bool operator==(const Run&, const Run&) = default;
    };

    struct Audio {
        std::optional<double> meS;
        std::optional<double> othersS;

        friend bool operator==(const Audio&, const Audio&) = default;
    };

    // Times to thousandths of a second.
    struct Line {
        std::string id;
        std::string track;
        std::string speaker;
        double start = 0;
        double end = 0;
        std::string text;
        std::optional<std::string> splitReason;
        std::optional<double> asrComputeS;
        std::optional<double> latencyS;
        std::optional<double> speakerSettleLatencyS;
        std::optional<std::int64_t> speakerId;

        friend bool operator==(const Line&, const Line&) = default;
    };

    struct Segment {
        double start = 0;
        double end = 0;
        std::string speaker;

        friend bool operator==(const Segment&, const Segment&) = default;
    };

    struct TrackSegment {
        std::string track;
        double start = 0;
        double end = 0;
        std::string speaker;

        friend bool operator==(const TrackSegment&, const TrackSegment&) = default;
    };

    struct Diarization {
        std::int64_t numSpeakers = 0;
        std::optional<std::int64_t> relabelsAfterSettle;
        std::optional<std::int64_t> finalPassRelabels;
        std::vector<Segment> segments;
        std::optional<std::string> mode;
        std::optional<std::vector<Segment>> micSegments;
        std::optional<std::vector<TrackSegment>> liveSegments;

        friend bool operator==(const Diarization&, const Diarization&) = default;
    };

    struct Speaker {
        std::string id;
        bool isMe = false;
        std::optional<std::string> meEvidence;
        std::optional<double> meScore;
        std::vector<std::string> tracks;
        std::map<std::string, double> speechS;  // by track name
        double firstSeenS = 0;
        bool background = false;

        friend bool operator==(const Speaker&, const Speaker&) = default;
    };

    // Seconds and MiB (1,048,576 bytes).
    struct Perf {
        std::optional<double> loadS;
        double wallS = 0;
        double audioS = 0;
        double rtf = 0;
        double peakFootprintMb = 0;
        std::optional<double> maxRssMb;

        friend bool operator==(const Perf&, const Perf&) = default;
    };

    std::string schemaVersion = "1";
    std::string case_;
    Run run;
    std::optional<Audio> audio;
    std::vector<Line> lines;
    Diarization diarization;
    Perf perf;
    std::vector<std::string> warnings;
    std::optional<std::vector<Speaker>> speakers;

    PipelineOutput() = default;
    // Converts the pipeline's lines one for one, in order.
    PipelineOutput(std::string caseID, Run run, std::optional<Audio> audio,
                   const std::vector<TranscriptLine>& pipelineLines, Diarization diarization,
                   Perf perf, std::vector<std::string> warnings,
                   std::optional<std::vector<Speaker>> speakers);

    // To thousandths, halves away from zero.
    static double round3(double value);

    // Pretty-printed UTF-8 JSON without a trailing newline. Throws
    // ReportEncodingError, naming the member, for a number that is not
    // finite.
    std::string encoded() const;
    // Throws DecodingError for a document without a required member, with a
    // member of the wrong type, or that is not JSON at all.
    static PipelineOutput decode(const std::string& json);

    friend bool operator==(const PipelineOutput&, const PipelineOutput&) = default;
};

// A report that cannot be written as JSON (a NaN or infinite number).
class ReportEncodingError : public platform::Error {
  public:
    explicit ReportEncodingError(const std::string& path)
        : platform::Error("cannot encode the report: " + path + " is not a finite number",
                          "The report could not be written."),
          path_(path) {}
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void to_json(nlohmann::json& j, const PipelineOutput& output);
void from_json(const nlohmann::json& j, PipelineOutput& output);

}  // namespace OrvoDomain
