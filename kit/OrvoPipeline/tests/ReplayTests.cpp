/*
 * Records the output of oracle transcribers and diarizers to a folder and checks that the replay
 * classes give it back. Transcripts are looked up by a key made of track, start and end, so a
 * replay answers only for segments that were recorded. Diarization is replayed against the amount
 * of audio pushed. The remaining tests damage the record files and separate those reported as
 * missing from those that fail in decoding.
 */
#include "OrvoPipeline/Oracles.h"
#include "OrvoPipeline/PipelineError.h"
#include "OrvoPipeline/Replay.h"

#include "OrvoDomain/DecodingError.h"

#include "AudioSegments.h"
#include "HarnessFolder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace OrvoPipeline;
using orvo_test::HarnessFolder;
using orvo_test::segment;
using OrvoDomain::AudioSegment;
using OrvoDomain::Track;

namespace {

// Runs the body and returns the kind of its PipelineError. Without an exception it records a
// failure and returns invalidCase, which also differs from the replayMissing the callers expect.
PipelineError::Kind missingKind(const std::function<void()>& body) {
    try {
        body();
    } catch (const PipelineError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no PipelineError";
    return PipelineError::Kind::invalidCase;
}

}  // namespace

TEST(Replay, KeysRoundMillisecondsHalfAwayFromZero) {
    EXPECT_EQ(replayKey(segment(Track::others, 12.3456, 15.0)), "others-12346-15000");
    // 3.0625 s is exactly 3062.5 ms, a tie that rounds up to 3063; rounding to even would give
    // 3062.
    EXPECT_EQ(replayKey(segment(Track::me, 0.0004, 3.0625)), "me-0-3063");
    // -2.5 ms rounds away from zero to -3. The first hyphen is the separator and the second the
    // minus sign.
    EXPECT_EQ(replayKey(segment(Track::me, -0.0025, 0)), "me--3-0");
}

TEST(Replay, ATranscriptRecordedAroundTheOracleReplaysTheSame) {
    HarnessFolder folder;
    auto oracle = std::make_shared<OracleTranscriber>(
        std::vector<ReferenceCase::Line>{{"a", Track::me, "ann", 1, 2, "en", "hello"}});
    RecordingTranscriber recording(oracle);
    EXPECT_EQ(recording.identifier(), "oracle");
    EXPECT_EQ(recording.transcribe(segment(Track::me, 1, 2), {}, {}), "hello");
    // The oracle's only line runs from 1 to 2 s, so this segment gets no text. The empty answer is
    // recorded too, which keeps it distinct from a segment that was never recorded.
    EXPECT_EQ(recording.transcribe(segment(Track::me, 5, 6), {}, {}), "");
    // The write comes after the transcriptions, since the record holds what was transcribed up to
    // then.
    recording.write(folder / "records" / "nested");  // folders are created

    ReplayTranscriber replay(folder / "records" / "nested");
    EXPECT_EQ(replay.identifier(), "replay:oracle");
    EXPECT_EQ(replay.transcribe(segment(Track::me, 1, 2), {}, {}), "hello");
    EXPECT_EQ(replay.transcribe(segment(Track::me, 5, 6), {}, {}), "");  // empty text kept
    try {
        replay.transcribe(segment(Track::others, 1, 2), {}, {});
        FAIL() << "an unrecorded segment replayed";
    } catch (const PipelineError& e) {
        EXPECT_STREQ(e.what(),
                     "no recorded output for others-1000-2000 \u2014 re-record with --record-dir");
    }
}

TEST(Replay, DamagedTranscriptRecords) {
    HarnessFolder folder;
    EXPECT_EQ(missingKind([&] { ReplayTranscriber{folder.path()}; }),
              PipelineError::Kind::replayMissing);
    // Valid JSON of the wrong shape counts as a missing record, like no file at all. Broken syntax
    // or a number out of range, in the loop below, is a decoding error.
    folder.write("transcripts.json", "[1]");
    EXPECT_EQ(missingKind([&] { ReplayTranscriber{folder.path()}; }),
              PipelineError::Kind::replayMissing);
    for (const char* damaged : {"{oops", R"({"segments": {"me-0-1": 1e400}})"}) {
        folder.write("transcripts.json", damaged);
        EXPECT_THROW(ReplayTranscriber{folder.path()}, OrvoDomain::DecodingError) << damaged;
    }

    folder.write("transcripts.json", R"({"segments": {"me-1000-2000": "hi", "me-0-1": 5}})");
    ReplayTranscriber stray(folder.path());
    EXPECT_EQ(stray.identifier(), "replay:unknown");
    // The key asked for is me-1000-2000, which the file does hold with the text "hi". It is still
    // reported missing: the one value that is not a string, 5, costs the whole table and not just
    // its own entry.
    EXPECT_EQ(missingKind([&] { stray.transcribe(segment(Track::me, 1, 2), {}, {}); }),
              PipelineError::Kind::replayMissing);
}

TEST(Replay, ADiarizationRecordedAtFinishReplaysItsSpans) {
    HarnessFolder folder;
    auto oracle = std::make_shared<OracleDiarizer>(
        std::vector<RTTMEntry>{{{0, 2}, "A"}, {{1, 3}, "B"}}, 16000);
    RecordingDiarizer recording(oracle, folder.path());
    // Only one second is pushed, yet the record holds both turns, because the full result comes
    // with finish.
    recording.push(std::vector<float>(16000));
    recording.finish();

    ReplayDiarizer replay(folder.path(), 16000);
    // 40000 samples at 16000 Hz are 2.5 s. The turn from 0 to 2 s is over by then and is reported;
    // the one from 1 to 3 s has to wait for finish.
    const auto early = replay.push(std::vector<float>(40000));  // 2.5 s
    ASSERT_EQ(early.spans.size(), 1u);
    EXPECT_EQ(early.numSpeakers, 1);
    EXPECT_EQ(early.confirmedUntil, 2.5);
    const auto last = replay.finish();
    EXPECT_EQ(last.spans.size(), 2u);
    EXPECT_EQ(last.spans[1].slot, 1);
    EXPECT_EQ(last.numSpeakers, 2);
    // After finish nothing can change any more, so the confirmed time has no upper end.
    EXPECT_EQ(last.confirmedUntil, std::numeric_limits<double>::infinity());
}

TEST(Replay, DamagedDiarizationRecords) {
    HarnessFolder folder;
    EXPECT_EQ(missingKind([&] { ReplayDiarizer(folder.path(), 16000); }),
              PipelineError::Kind::replayMissing);
    folder.write("diarization.json",
                 R"({"spans": [{"start": 0, "end": 1}, {"start": 1, "end": 2, "slot": 1.9}]})");
    // The first span has no slot and is dropped alone, without failing the load. The second one's
    // slot of 1.9 is cut to 1, not rounded to 2.
    ReplayDiarizer partial(folder.path(), 16000);
    ASSERT_EQ(partial.spans().size(), 1u);
    EXPECT_EQ(partial.spans()[0].slot, 1);

    folder.write("diarization.json", R"({"spans": [{"start": 0, "end": 1, "slot": "a"}]})");
    // A slot that is not a number drops its span as well, leaving a valid replay with no spans.
    EXPECT_TRUE(ReplayDiarizer(folder.path(), 16000).spans().empty());
}
