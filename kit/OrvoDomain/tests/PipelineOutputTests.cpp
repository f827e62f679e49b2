/*
 * Pins the JSON report of a pipeline run: its exact text, its rounding, which members may be
 * absent, and what reading it back accepts. Transcript lines go in as domain records and are
 * turned into report lines when the report is constructed; encoding then writes sorted keys, and
 * decoding rebuilds a report that compares equal. Small builders supply valid parts, so a test
 * changes only the member it is about.
 */
#include "OrvoDomain/PipelineOutput.h"

#include "OrvoDomain/DecodingError.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <random>

using namespace OrvoDomain;

namespace {

// Leaves the split reason, compute time and optional fields at their defaults, which the exact
// example relies on: its first line is written with "vad" and its second with a compute time of 0.
TranscriptLine pipelineLine(std::string id, Track track, SpeakerLabel speaker, TimeSpan span) {
    TranscriptLine line;
    line.id = std::move(id);
    line.track = track;
    line.speaker = speaker;
    line.span = span;
    line.text = "hello";
    return line;
}

// Does not set the tool name, so tests that see "pipeline-eval" are checking the default of the
// struct.
PipelineOutput::Run run() {
    PipelineOutput::Run r;
    r.asrModel = "org/model-0.6b";
    r.vad = "oracle";
    r.transcriber = "oracle";
    r.diarizer = "oracle";
    r.pacing = "as-fast-as-possible";
    r.glossaryTerms = 2;
    r.startedAt = "2026-01-02T03:04:05Z";
    return r;
}

// The two empty optionals must vanish from the JSON; the other values are wall time 2.5, audio 10,
// rtf 0.25 and peak footprint 64.
PipelineOutput::Perf perf() {
    return {std::nullopt, 2.5, 10, 0.25, 64, std::nullopt};
}

}  // namespace

TEST(PipelineOutput, WritesTheHandBuiltExampleExactly) {
    // The times are chosen to show rounding to three decimals: 1.23449 becomes 1.234, 0.3336
    // becomes 0.334 and 0.12345 becomes 0.123. The second line's end, 8.0005, sits on a half and
    // goes up to 8.001.
    TranscriptLine a =
        pipelineLine("H0001", Track::others, SpeakerLabel::speaker(5), {1.23449, 4.5});
    a.asrComputeSeconds = 0.3336;
    a.latencySeconds = 0.12345;
    // The room number takes precedence over the label, so this line is written as "room_2"
    // although its speaker is 5.
    a.roomSpeaker = 2;
    TranscriptLine b = pipelineLine("H0002", Track::me, SpeakerLabel::me(), {7, 8.0005});
    b.splitReason = SplitReason::maxLength;
    b.speakerId = 3;

    PipelineOutput::Diarization diarization;
    diarization.numSpeakers = 1;
    diarization.relabelsAfterSettle = 0;
    diarization.segments = {{1.2, 4.5, "spk_1"}};
    diarization.mode = "hybrid";
    PipelineOutput::Speaker speaker{"1",    true,           "voiceprint", 0.81,
                                    {"me"}, {{"me", 12.5}}, 0.4,          false};
    const PipelineOutput report("sample", run(), PipelineOutput::Audio{10, std::nullopt}, {a, b},
                                diarization, perf(), {"note"},
                                std::vector<PipelineOutput::Speaker>{speaker});

    // Keys are in alphabetical order at each level, not in the order of the struct members. Whole
    // figures such as 10 and 7 carry no ".0", and the missing second audio length leaves no key
    // behind.
    const std::string expected = R"({
  "audio": {
    "me_s": 10
  },
  "case": "sample",
  "diarization": {
    "mode": "hybrid",
    "num_speakers": 1,
    "relabels_after_settle": 0,
    "segments": [
      {
        "end": 4.5,
        "speaker": "spk_1",
        "start": 1.2
      }
    ]
  },
  "lines": [
    {
      "asr_compute_s": 0.334,
      "end": 4.5,
      "id": "H0001",
      "latency_s": 0.123,
      "speaker": "room_2",
      "split_reason": "vad",
      "start": 1.234,
      "text": "hello",
      "track": "others"
    },
    {
      "asr_compute_s": 0,
      "end": 8.001,
      "id": "H0002",
      "speaker": "me",
      "speaker_id": 3,
      "split_reason": "max_length",
      "start": 7,
      "text": "hello",
      "track": "me"
    }
  ],
  "perf": {
    "audio_s": 10,
    "peak_footprint_mb": 64,
    "rtf": 0.25,
    "wall_s": 2.5
  },
  "run": {
    "asr_model": "org/model-0.6b",
    "diarizer": "oracle",
    "glossary_terms": 2,
    "pacing": "as-fast-as-possible",
    "started_at": "2026-01-02T03:04:05Z",
    "tool": "pipeline-eval",
    "transcriber": "oracle",
    "vad": "oracle"
  },
  "schema_version": "1",
  "speakers": [
    {
      "background": false,
      "first_seen_s": 0.4,
      "id": "1",
      "is_me": true,
      "me_evidence": "voiceprint",
      "me_score": 0.81,
      "speech_s": {
        "me": 12.5
      },
      "tracks": [
        "me"
      ]
    }
  ],
  "warnings": [
    "note"
  ]
})";
    EXPECT_EQ(report.encoded(), expected);
    // The rounded figures read from the text must equal those in the report, so rounding has to
    // happen when the report is built and not just while writing.
    EXPECT_EQ(PipelineOutput::decode(report.encoded()), report);
}

TEST(PipelineOutput, LeavesAbsentMembersOutAndKeepsEmptyLists) {
    // Here nullopt stands for a member that is left out, while an empty list is still written as
    // []. The two must stay distinguishable for a reader of the report.
    const PipelineOutput bare("c", run(), std::nullopt, {}, {}, perf(), {}, std::nullopt);
    const std::string json = bare.encoded();
    EXPECT_EQ(json.find("\"audio\""), std::string::npos);
    EXPECT_EQ(json.find("\"speakers\""), std::string::npos);
    EXPECT_EQ(json.find("null"), std::string::npos);
    EXPECT_NE(json.find("\"lines\": []"), std::string::npos);
    EXPECT_NE(json.find("\"warnings\": []"), std::string::npos);
    // A diarization block with only its required members.
    EXPECT_NE(json.find("\"diarization\": {\n    \"num_speakers\": 0,\n    \"segments\": []\n  }"),
              std::string::npos)
        << json;
    EXPECT_EQ(bare.schemaVersion, "1");
    EXPECT_EQ(bare.run.tool, "pipeline-eval");

    // Differs from the report above only in passing an empty speaker list instead of none, which
    // brings the key back.
    const PipelineOutput noSpeakers("c", run(), std::nullopt, {}, {}, perf(), {},
                                    std::vector<PipelineOutput::Speaker>{});
    EXPECT_NE(noSpeakers.encoded().find("\"speakers\": []"), std::string::npos);
}

TEST(PipelineOutput, SpeakerTextsAndRounding) {
    struct Case {
        SpeakerLabel label;
        std::optional<std::int64_t> room;
        const char* expected;
    } cases[] = {{SpeakerLabel::speaker(5), 2, "room_2"},
                 {SpeakerLabel::speaker(5), std::nullopt, "spk_5"},
                 {SpeakerLabel::me(), std::nullopt, "me"},
                 {SpeakerLabel::unknown(), std::nullopt, "unknown"},
                 {SpeakerLabel::speaker(0), std::nullopt, "spk_0"}};
    for (const auto& c : cases) {
        TranscriptLine line = pipelineLine("H", Track::me, c.label, {0, 1});
        line.roomSpeaker = c.room;
        const PipelineOutput report("c", run(), std::nullopt, {line}, {}, perf(), {}, std::nullopt);
        // The label text is worked out in the constructor, so it can be checked without encoding.
        // A room number wins over the label, and speaker 0 is an ordinary speaker, not a missing
        // one.
        EXPECT_EQ(report.lines[0].speaker, c.expected);
    }
    EXPECT_DOUBLE_EQ(PipelineOutput::round3(12.3456), 12.346);
    EXPECT_EQ(PipelineOutput::round3(0.0004), 0);
    EXPECT_EQ(PipelineOutput::round3(7), 7);
    // -0.0025 scales to -2.5, which goes to -3 and back to -0.003; rounding halves to even would
    // give -0.002.
    EXPECT_DOUBLE_EQ(PipelineOutput::round3(-0.0025), -0.003);  // halves away from zero
}

// Unrounded figures are written in their shortest form that reads back to
// the same double, never with a seventeenth digit they do not need.
TEST(PipelineOutput, WritesFractionsInTheirShortestRoundTripForm) {
    // Encodes a whole report and cuts out one figure. It uses rtf because that member is written
    // unrounded; the 7 skips the quoted key, colon and space, and the figure ends at the next
    // comma or newline.
    auto written = [](double value) {
        PipelineOutput::Perf p = perf();
        p.rtf = value;
        const std::string json =
            PipelineOutput("c", run(), std::nullopt, {}, {}, p, {}, std::nullopt).encoded();
        const auto at = json.find("\"rtf\": ") + 7;
        return json.substr(at, json.find_first_of(",\n", at) - at);
    };
    EXPECT_EQ(written(48.33430753035395), "48.33430753035395");
    EXPECT_EQ(written(0.1), "0.1");
    EXPECT_EQ(written(-2.5e-7), "-2.5e-07");
    // The fixed seed makes a failing figure repeatable, and the index in the message tells which
    // draw it was.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> figures(0, 100);
    for (int i = 0; i < 2000; ++i) {
        const double value = figures(random);
        char shortest[32];
        // Called without a precision, to_chars gives the shortest text that reads back to the same
        // double. It adds no terminating zero, so the string below is built from the pointer
        // range.
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
        ASSERT_EQ(written(value), std::string(shortest, end)) << i;
    }
}

TEST(PipelineOutput, RefusesNumbersThatAreNotFinite) {
    PipelineOutput::Perf bad = perf();
    bad.rtf = std::numeric_limits<double>::infinity();
    // Building the report accepts the infinity; the refusal comes from encoding, because JSON has
    // no way to write such a number. The error carries the dotted path of the offending member.
    const PipelineOutput report("c", run(), std::nullopt, {}, {}, bad, {}, std::nullopt);
    try {
        (void)report.encoded();
        FAIL() << "an infinite rtf was written";
    } catch (const ReportEncodingError& e) {
        EXPECT_EQ(e.path(), "perf.rtf");
    }
}

TEST(PipelineOutput, ReadingChecksRequiredMembersAndIgnoresExtraOnes) {
    const PipelineOutput report("c", run(), std::nullopt, {}, {}, perf(), {}, std::nullopt);
    const std::string json = report.encoded();

    std::string extra = json;
    // Position 1 is just after the opening brace, so the unknown member lands at the top level and
    // the text stays valid JSON.
    extra.insert(1, "\n  \"added\": {\"x\": 1},");
    EXPECT_EQ(PipelineOutput::decode(extra), report);

    std::string version = json;
    // The replaced length covers the key and its value but not the comma. Another schema version
    // is read and kept, not rejected.
    version.replace(version.find("\"schema_version\": \"1\""), 21, "\"schema_version\": \"2\"");
    EXPECT_EQ(PipelineOutput::decode(version).schemaVersion, "2");

    std::string noCase = json;
    // The 12 characters include the trailing comma. The rest is therefore still valid JSON, and
    // the throw comes from the missing member and not from a syntax error.
    noCase.replace(noCase.find("\"case\": \"c\","), 12, "");
    EXPECT_THROW(PipelineOutput::decode(noCase), DecodingError);

    std::string wrongType = json;
    wrongType.replace(wrongType.find("\"glossary_terms\": 2"), 19, "\"glossary_terms\": \"2\"");
    EXPECT_THROW(PipelineOutput::decode(wrongType), DecodingError);

    EXPECT_THROW(PipelineOutput::decode("[1, 2]"), DecodingError);
    EXPECT_THROW(PipelineOutput::decode("{not json"), DecodingError);
    std::string overflow = json;
    // 1e400 is beyond the range of a double, and this failure too must reach the caller as a
    // DecodingError instead of an exception of the JSON library.
    overflow.replace(overflow.find("\"glossary_terms\": 2"), 19, "\"glossary_terms\": 1e400");
    EXPECT_THROW(PipelineOutput::decode(overflow), DecodingError);
}
