/*
 * Compares a run with its reference in two separate passes. The first gathers each track's lines
 * from both sides, joins them by start time and adds the track's word errors to the total. The
 * second looks at times alone to count echoed lines on the call track. Speaker names play no part
 * in either.
 */
#include "OrvoEvaluation/Scoring.h"

#include <algorithm>

namespace OrvoEvaluation {

using OrvoDomain::Track;

namespace {

// Spans 1-3 and 2-5 share 1 second; spans that only touch, such as 1-2 and 2-3, share 0 and so do
// not count as overlapping.
double overlap(double aStart, double aEnd, double bStart, double bEnd) {
    return std::max(0.0, std::min(aEnd, bEnd) - std::max(aStart, bStart));
}

// Only the start decides the order, and the sort is stable, so lines that start together stay in
// the order they came.
std::string joined(std::vector<std::pair<double, std::string>> pieces) {
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [start, piece] : pieces) {
        if (!text.empty()) text += ' ';
        text += piece;
    }
    return text;
}

}  // namespace

TranscriptScore scoreTranscript(const OrvoPipeline::ReferenceCase& reference,
                                const OrvoDomain::PipelineOutput& run) {
    TranscriptScore score;
    for (Track track : OrvoDomain::allTracks) {
        std::vector<std::pair<double, std::string>> said, heard;
        for (const auto& line : reference.linesOn(track)) said.emplace_back(line.start, line.text);
        for (const auto& line : run.lines) {
            if (line.track == OrvoDomain::rawValue(track))
                heard.emplace_back(line.start, line.text);
        }
        // A track empty on both sides gets no entry in byTrack. If only one side is empty it is
        // still scored, as pure deletions or pure insertions.
        if (said.empty() && heard.empty()) continue;
        const WordErrors errors = wordErrors(joined(said), joined(heard));
        score.byTrack[track] = errors;
        score.all += errors;
    }
    const auto room = reference.linesOn(Track::me);
    const auto call = reference.linesOn(Track::others);
    for (const auto& line : run.lines) {
        if (line.track != OrvoDomain::rawValue(Track::others)) continue;
        const auto over = [&](const std::vector<OrvoPipeline::ReferenceCase::Line>& lines) {
            return std::any_of(lines.begin(), lines.end(), [&](const auto& said) {
                return overlap(line.start, line.end, said.start, said.end) > 0;
            });
        };
        // With the room speaking at 0-2 and the call at 3-5, a call line at 1-2.5 counts, while
        // one at 1.5-3.5 does not.
        if (over(room) && !over(call)) ++score.echoedLines;
    }
    return score;
}

}  // namespace OrvoEvaluation
