#include "OrvoEvaluation/Scoring.h"

#include <gtest/gtest.h>

using namespace OrvoEvaluation;
using OrvoDomain::PipelineOutput;
using OrvoDomain::Track;
using OrvoPipeline::ReferenceCase;

namespace {

ReferenceCase::Line said(Track track, double start, double end, std::string text) {
    ReferenceCase::Line line;
    line.track = track;
    line.start = start;
    line.end = end;
    line.text = std::move(text);
    return line;
}

PipelineOutput::Line heard(const char* track, double start, double end, std::string text) {
    PipelineOutput::Line line;
    line.track = track;
    line.start = start;
    line.end = end;
    line.text = std::move(text);
    return line;
}

// The user speaks twice in the room; a colleague answers on the call.
ReferenceCase meeting() {
    ReferenceCase reference;
    reference.lines = {said(Track::me, 0.5, 2.0, "Shall we start?"),
                       said(Track::others, 2.5, 4.0, "Yes, the numbers first."),
                       said(Track::me, 4.5, 6.0, "Four hundred new users.")};
    return reference;
}

}  // namespace

TEST(TranscriptScore, ScoresEachTrackInTimeOrderAndBothTogether) {
    PipelineOutput run;
    // Out of order on purpose: a track's text is read in time order.
    run.lines = {heard("me", 4.5, 6.0, "four hundred new users"),
                 heard("me", 0.5, 2.0, "shall we start"),
                 heard("others", 2.5, 4.0, "yes the number first")};
    const TranscriptScore score = scoreTranscript(meeting(), run);
    EXPECT_EQ(score.byTrack.at(Track::me), (WordErrors{0, 0, 0, 7}));
    EXPECT_EQ(score.byTrack.at(Track::others), (WordErrors{1, 0, 0, 4}));
    EXPECT_EQ(score.all, (WordErrors{1, 0, 0, 11}));
    EXPECT_EQ(score.echoedLines, 0);
}

TEST(TranscriptScore, AnEchoOfTheRoomOnTheCallTrackCountsAsAnEchoedLineAndAsInsertions) {
    PipelineOutput run;
    run.lines = {heard("me", 0.5, 2.0, "shall we start"),
                 // The user's own words back from the far end, 0.2 s late.
                 heard("others", 0.7, 2.2, "shall we start"),
                 heard("others", 2.5, 4.0, "yes the numbers first"),
                 heard("me", 4.5, 6.0, "four hundred new users")};
    const TranscriptScore score = scoreTranscript(meeting(), run);
    EXPECT_EQ(score.echoedLines, 1);
    EXPECT_EQ(score.byTrack.at(Track::others).insertions, 3);
    // A track the run heard nothing on is all deletions.
    run.lines.erase(run.lines.begin() + 3);
    EXPECT_EQ(scoreTranscript(meeting(), run).byTrack.at(Track::me).deletions, 4);
}
