/*
 * Checks how a transcript line becomes a row for the store: its times go from seconds to whole
 * milliseconds, with a fallback for the start, and its other fields are carried over. One line
 * object is reused, so the checks after the loop run on the last case's times.
 */
#include "OrvoStore/Records.h"

#include "OrvoUI/Model/TranscriptLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OrvoStore {
namespace {

TEST(NewLineFromTranscriptLine, TimesRoundHalfAwayFromZero) {
    OrvoUI::Model::TranscriptLine line;
    line.id = "l1";
    line.time = "00:01:05";
    line.speakerID = "s1";
    line.language = LineLanguage::vi;
    line.text = "xin chào";
    line.speakerUID = 4;

    struct Case {
        std::optional<double> start, end;
        std::int64_t startMs;
        std::optional<std::int64_t> endMs;
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // 12.3456 s is 12345.6 ms and gives 12346; 0.0625 s is exactly 62.5 ms, a tie, and goes to 63.
    // A start that is missing, NaN or 1e300 falls back to the text time, 00:01:05 or 65000 ms; an
    // end that is missing, infinite or 1e300 stays empty.
    for (const auto& c : std::vector<Case>{{12.3456, 13.0, 12346, 13000},
                                           {0.0625, std::nullopt, 63, std::nullopt},
                                           {-0.0625, 0.0005, -63, 1},
                                           {std::nullopt, std::nullopt, 65000, std::nullopt},
                                           {nan, inf, 65000, std::nullopt},
                                           {1e300, 1e300, 65000, std::nullopt}}) {
        line.startSeconds = c.start;
        line.endSeconds = c.end;
        const auto n = NewLine::from(line);
        EXPECT_EQ(n.startMs, c.startMs);
        EXPECT_EQ(n.endMs, c.endMs);
    }
    const auto n = NewLine::from(line);
    EXPECT_EQ(n.id, std::optional<std::string>("l1"));
    EXPECT_EQ(n.speakerKey, "s1");
    EXPECT_EQ(n.track, Track::others);
    EXPECT_EQ(n.language, LineLanguage::vi);
    EXPECT_EQ(n.text, "xin chào");
    EXPECT_EQ(n.speakerUID, std::optional<std::int64_t>(4));
    line.source = Track::me;
    EXPECT_EQ(NewLine::from(line).track, Track::me);
}

}  // namespace
}  // namespace OrvoStore
