#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/MeetingFacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace OrvoUI::Model {
namespace {

using Span = MeetingFacts::Span;
using Moment = MeetingFacts::Moment;

TranscriptLine spokenLine(std::string id, std::string speaker, std::optional<double> start,
                          std::optional<double> end = std::nullopt, std::string text = "words",
                          std::int64_t clock = 0) {
    return TranscriptLine{.id = std::move(id),
                          .time = formatClock(clock),
                          .speakerID = std::move(speaker),
                          .text = std::move(text),
                          .startSeconds = start,
                          .endSeconds = end};
}

// Records every lookup so tests can check it runs once per key, in order.
struct Lookup {
    std::vector<std::string> calls;
    MeetingFacts::PersonLookup fn() {
        return [this](const std::string& key) {
            calls.push_back(key);
            return std::pair<std::string, std::int64_t>("Name of " + key, 3);
        };
    }
};

TEST(MeetingFactsMeasure, NothingCounted) {
    Lookup lookup;
    EXPECT_EQ(MeetingFacts::measure({}, 60, {}, lookup.fn()), std::nullopt);
    const std::vector<TranscriptLine> blank = {spokenLine("a", "s1", 1, std::nullopt, "  \n"),
                                               spokenLine("b", "s1", 2, std::nullopt, "{um} {uh}"),
                                               spokenLine("c", "s1", 3, std::nullopt, "")};
    EXPECT_EQ(MeetingFacts::measure(blank, 600, {"a"}, lookup.fn()), std::nullopt);
    EXPECT_TRUE(lookup.calls.empty());
}

TEST(MeetingFactsMeasure, OneLine) {
    Lookup lookup;
    const auto facts =
        MeetingFacts::measure({spokenLine("a", "A", 10)}, std::nullopt, {}, lookup.fn());
    ASSERT_TRUE(facts);
    EXPECT_DOUBLE_EQ(facts->duration, 15);
    ASSERT_EQ(facts->speakers.size(), 1u);
    EXPECT_EQ(facts->speakers[0], (MeetingFacts::Speaker{"A", "Name of A", 3, 5, 1}));
    EXPECT_EQ(facts->turns, 1);
    EXPECT_EQ(facts->spans, (std::vector<Span>{{0, 10, 15}}));
    EXPECT_EQ(lookup.calls, (std::vector<std::string>{"A"}));
}

TEST(MeetingFactsMeasure, IntervalRules) {
    Lookup lookup;
    // A 0–1, A 1–31 (capped at 30 s), B 40–45 (the last line lasts 5 s).
    const auto facts = MeetingFacts::measure(
        {spokenLine("a1", "A", 0), spokenLine("a2", "A", 1), spokenLine("b", "B", 40)}, 60, {},
        lookup.fn());
    ASSERT_TRUE(facts);
    EXPECT_DOUBLE_EQ(facts->duration, 60);
    EXPECT_EQ(facts->turns, 2);
    ASSERT_EQ(facts->speakers.size(), 2u);
    EXPECT_DOUBLE_EQ(facts->speakers[0].seconds, 31);
    EXPECT_EQ(facts->speakers[0].turns, 1);
    EXPECT_DOUBLE_EQ(facts->speakers[1].seconds, 5);
    EXPECT_EQ(facts->spans, (std::vector<Span>{{0, 0, 31}, {1, 40, 45}}));

    struct Case {
        std::vector<TranscriptLine> lines;
        std::optional<double> recording;
        std::vector<Span> spans;
        double duration;
    };
    const std::vector<Case> cases = {
        // A stored end before the start counts as start + 0.5.
        {{spokenLine("a", "A", 10, 4)}, std::nullopt, {{0, 10, 10.5}}, 10.5},
        // Stored ends are kept, also past the next line.
        {{spokenLine("a", "A", 0, 50), spokenLine("b", "B", 10)},
         std::nullopt,
         {{0, 0, 50}, {1, 10, 15}},
         50},
        // Equal starts keep input order; the first lasts exactly 1 s (and
        // talks less, so its speaker takes position 1).
        {{spokenLine("x", "A", 5), spokenLine("y", "B", 5)},
         std::nullopt,
         {{1, 5, 6}, {0, 5, 10}},
         10},
        // Without startSeconds the whole-second time stamp is the start.
        {{spokenLine("a", "A", std::nullopt, std::nullopt, "hi", 7)},
         std::nullopt,
         {{0, 7, 12}},
         12},
        // A shorter recording is ignored, a longer one is the duration.
        {{spokenLine("a", "A", 0)}, 2, {{0, 0, 5}}, 5},
        {{spokenLine("a", "A", 0)}, 90, {{0, 0, 5}}, 90},
        // Gaps of exactly 2 s join; 2.001 s do not; A, B, A stay three.
        {{spokenLine("a", "A", 0, 1), spokenLine("b", "A", 3, 4)}, std::nullopt, {{0, 0, 4}}, 4},
        {{spokenLine("a", "A", 0, 1), spokenLine("b", "A", 3.001, 4)},
         std::nullopt,
         {{0, 0, 1}, {0, 3.001, 4}},
         4},
        {{spokenLine("a", "A", 0, 1), spokenLine("b", "B", 1, 2), spokenLine("c", "A", 2, 3)},
         std::nullopt,
         {{0, 0, 1}, {1, 1, 2}, {0, 2, 3}},
         3},
        // Lines with times that are not finite are left out.
        {{spokenLine("n", "A", NAN), spokenLine("i", "A", 1, INFINITY), spokenLine("a", "B", 2)},
         NAN,
         {{0, 2, 7}},
         7},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto measured =
            MeetingFacts::measure(cases[i].lines, cases[i].recording, {}, lookup.fn());
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->spans, cases[i].spans);
        EXPECT_DOUBLE_EQ(measured->duration, cases[i].duration);
    }
}

TEST(MeetingFactsMeasure, SpeakerOrderTurnsAndLookups) {
    Lookup lookup;
    // B talks most; A and C tie, A spoke first.
    const auto facts = MeetingFacts::measure(
        {spokenLine("1", "A", 0, 2), spokenLine("2", "B", 2, 12), spokenLine("3", "C", 12, 14),
         spokenLine("4", "B", 14, 16), spokenLine("5", "pending", 16, 17)},
        std::nullopt, {}, lookup.fn());
    ASSERT_TRUE(facts);
    std::vector<std::string> ids;
    for (const auto& s : facts->speakers) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"B", "A", "C", "pending"}));
    EXPECT_EQ(lookup.calls, ids);
    EXPECT_EQ(facts->turns, 5);
    EXPECT_EQ(facts->speakers[0].turns, 2);
    EXPECT_EQ(facts->spans[0].speaker, 1);  // A's span points at position 1
}

TEST(MeetingFactsMeasure, Moments) {
    Lookup lookup;
    const std::vector<TranscriptLine> lines = {
        spokenLine("x", "A", 20), spokenLine("y", "B", 10),
        spokenLine("f", "B", 30, std::nullopt, "{um}"),
        spokenLine("x", "C", 99)};  // a second "x": the first one's start counts
    const auto facts =
        MeetingFacts::measure(lines, std::nullopt, {"x", "x", "y", "nope", "f"}, lookup.fn());
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->moments, (std::vector<Moment>{{"y", 10}, {"x", 20}, {"f", 30}}));
}

TEST(MeetingFactsSpans, SlicingPastSixHundred) {
    // 601 alternating stretches that cannot join.
    std::vector<TranscriptLine> many;
    for (int i = 0; i < 601; ++i) {
        many.push_back(
            spokenLine("l" + std::to_string(i), i % 2 ? "B" : "A", i * 10.0, i * 10.0 + 4));
    }
    Lookup lookup;
    const auto facts = MeetingFacts::measure(many, std::nullopt, {}, lookup.fn());
    ASSERT_TRUE(facts);
    EXPECT_LE(facts->spans.size(), 300u);
    const double width = facts->duration / 300;
    for (const Span& span : facts->spans) {
        // Every slice span sits on the grid.
        EXPECT_NEAR(std::remainder(span.start, width), 0, 1e-6);
        EXPECT_NEAR(std::remainder(span.end, width), 0, 1e-6);
    }

    // 600 joined spans are kept as they are.
    many.pop_back();
    const auto kept = MeetingFacts::measure(many, std::nullopt, {}, lookup.fn());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->spans.size(), 600u);
    EXPECT_EQ(kept->spans[599], (Span{1, 5990, 5994}));
}

TEST(MeetingFactsSpans, SlicedPicksTheDominantSpeaker) {
    // Width 10: slice 0 is A's (6 s against 4 s), slice 1 a tie won by the
    // smaller position, slice 2 empty, slice 3 B's.
    const std::vector<Span> spans = {{0, 0, 6}, {1, 6, 15}, {0, 15, 20}, {1, 31, 35}};
    EXPECT_EQ(MeetingFacts::sliced(spans, 40, 4), (std::vector<Span>{{0, 0, 20}, {1, 30, 40}}));
    // A span past the end adds nothing; one starting before 0 counts in the first slice.
    EXPECT_EQ(MeetingFacts::sliced({{2, 50, 60}, {1, -5, 1}}, 40, 4),
              (std::vector<Span>{{1, 0, 10}}));
    EXPECT_TRUE(MeetingFacts::sliced(spans, 0, 4).empty());
    EXPECT_TRUE(MeetingFacts::sliced(spans, 40, 0).empty());
    EXPECT_EQ(MeetingFacts::join({{0, 0, 5}, {0, 3, 4}, {0, 6, 7}}, 1),
              (std::vector<Span>{{0, 0, 7}}));
}

TEST(MeetingFactsJSON, KeysAndScriptSafety) {
    Lookup lookup;
    const MeetingFacts::PersonLookup hostile = [](const std::string&) {
        return std::pair<std::string, std::int64_t>(
            "</script><script>alert(1)</script> & \u2028\u2029 \xff", 2);
    };
    const auto facts = MeetingFacts::measure({spokenLine("a", "s1", 1.5, 3)}, 10, {"a"}, hostile);
    ASSERT_TRUE(facts);
    const std::string text = facts->scriptJSON();
    for (std::string_view forbidden : {"<", ">", "&", "\u2028", "\u2029", "\xff"}) {
        EXPECT_EQ(text.find(forbidden), std::string::npos) << forbidden;
    }
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["speakers"][0]["name"],
              "</script><script>alert(1)</script> & \u2028\u2029 \ufffd");
    EXPECT_EQ(json.size(), 5u);
    EXPECT_DOUBLE_EQ(json["duration"].get<double>(), 10.0);
    EXPECT_TRUE(json["duration"].is_number_float());
    EXPECT_TRUE(json["turns"].is_number_integer());
    EXPECT_EQ(json["spans"][0], nlohmann::json::parse(R"({"speaker":0,"start":1.5,"end":3.0})"));
    EXPECT_EQ(json["moments"][0], nlohmann::json::parse(R"({"line":"a","at":1.5})"));
    std::vector<std::string> speakerKeys;
    for (const auto& [key, value] : json["speakers"][0].items()) speakerKeys.push_back(key);
    EXPECT_EQ(speakerKeys.size(), 5u);
    EXPECT_TRUE(json["speakers"][0]["seconds"].is_number_float());
}

}  // namespace
}  // namespace OrvoUI::Model
