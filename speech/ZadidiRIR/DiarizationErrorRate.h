#pragma once
// Scoring a diarization against a reference as the diarization error rate
// (false alarm, missed speech and speaker confusion on a frame grid, with a
// collar around reference boundaries), optionally after mapping hypothesis
// speakers onto reference speakers for the largest common time, and RTTM
// speaker-turn text in and out.

#include "AudioCommon/SpeechSegments.h"
#include "Error/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

// One RTTM "SPEAKER" line.
struct RTTMSegment {
    std::string filename;
    float startTime = 0;
    float duration = 0;
    std::string speakerLabel;

    // "SPEAKER <file> 1 <onset> <duration> <NA> <NA> <label> <NA> <NA>",
    // the numbers with three decimals whatever the process's locale.
    std::string rttmLine() const;

    friend bool operator==(const RTTMSegment&, const RTTMSegment&) = default;
};

struct DERResult {
    float totalSpeech = 0;
    float falseAlarm = 0;
    float missedSpeech = 0;
    float confusion = 0;

    float der() const;         // errors over total speech; 0 without speech
    float derPercent() const;  // the same times 100
};

// The most memory the scoring's frame grid may take (it costs about 112
// bytes a frame): some 38 million frames, 10 hours at 1 ms frames. Where the
// system reports less than twice this, half of its memory is the limit.
inline constexpr std::int64_t diarizationGridByteBudget = std::int64_t{4} << 30;

// Input the scoring has no result for: a segment with a negative or
// non-finite time or an end before its start (naming side and index), a
// resolution that is not finite and positive, a non-finite collar, or a
// grid of more than 2^31 frames or of more than diarizationGridByteBudget.
class DiarizationScoringError : public platform::Error {
  public:
    explicit DiarizationScoringError(const std::string& text) : platform::Error(text) {}
};

// Speaker lines only, ids in order of first appearance, sorted by start
// (stably). A line is skipped when it has fewer than 8 fields or an onset or
// duration that is not a plain decimal number. A CR before LF is accepted.
std::vector<AudioCommon::DiarizedSegment> parseRTTM(std::string_view text);
// Labels "speaker_<id>".
std::vector<RTTMSegment> toRTTM(const std::vector<AudioCommon::DiarizedSegment>& segments,
                                const std::string& filename);
// The lines joined by line feeds, none after the last.
std::string formatRTTM(const std::vector<RTTMSegment>& segments);

// Speaker ids compared as they are. Throws DiarizationScoringError.
DERResult computeDER(const std::vector<AudioCommon::DiarizedSegment>& reference,
                     const std::vector<AudioCommon::DiarizedSegment>& hypothesis, float collar,
                     float resolution);
// Hypothesis speakers first mapped onto reference speakers for the most
// common frames; unmapped ones get ids no reference speaker has.
DERResult computeDERWithOptimalMapping(const std::vector<AudioCommon::DiarizedSegment>& reference,
                                       const std::vector<AudioCommon::DiarizedSegment>& hypothesis,
                                       float collar, float resolution);

// Rows x columns of non-negative weights (rows as long as the first) -> per
// row the column it gets, for the largest total (Hungarian method, integer
// arithmetic), or none.
std::vector<std::optional<std::size_t>> maximumWeightAssignment(
    const std::vector<std::vector<std::int64_t>>& weights);

}  // namespace ZadidiRIR
