/*
 * Checks how MicSpeakers::assign() turns microphone lines and diarization spans into one decision
 * per line: the user, a numbered person in the room, or background. The outcome hangs on which
 * diarized speaker is taken for the user. That choice rests on the median level of each speaker's
 * lines, then on speech time, then on the lower display number. In the mode that drops background,
 * the chosen user's median also sets the level at or under which another speaker's line is
 * background.
 */
#include "OrvoPipeline/MicSpeakers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoPipeline;
using MicSpeakers::Assignment;
using MicSpeakers::Config;
using MicSpeakers::Decision;
using MicSpeakers::LineInfo;
using MicSpeakers::Mode;

namespace {

Config config(Mode mode) {
    Config c;
    c.mode = mode;
    return c;
}

// Decisions are keyed by line id, so the order in which a case lists them does not matter. The
// room spans are a vector and must match in order.
Assignment assignment(std::vector<std::pair<std::string, Decision>> decisions,
                      std::optional<std::int64_t> meSpeaker, std::optional<double> meLevel,
                      std::vector<MappedSpan> room) {
    Assignment a;
    for (auto& [id, d] : decisions) a.decisions.insert_or_assign(id, d);
    a.meSpeaker = meSpeaker;
    a.meLevelDB = meLevel;
    a.roomDiarization = std::move(room);
    return a;
}

const Decision me = Decision::me();
const Decision background = Decision::background();
// Room numbers start at 1 and are separate from the display numbers of the diarization: in the
// first cases display 2 becomes room 1.
Decision room(std::int64_t n) {
    return Decision::room(n);
}

}  // namespace

TEST(MicSpeakers, Assignments) {
    struct Case {
        const char* name;
        std::vector<LineInfo> lines;
        // Each entry is a time span followed by a display number. A line needs enough cover to be
        // given to a display: the one from 19 to 23 lasts 4 s, display 2 covers 1.9 s of it, and
        // so it stays with the user.
        std::vector<MappedSpan> diarization;
        Config config;
        // Background is decided per line, but spans are kept per speaker. Display 2 has one
        // background line and one room line, and both its spans stay; a speaker with background
        // lines alone loses its spans and uses up no room number.
        Assignment expected;
    };
    // The user (display 1) talks 20 s at -20 dB; display 2 is quieter.
    const std::vector<MappedSpan> userAndRoom = {{{0, 20}, 1}, {{30, 32}, 2}, {{40, 42}, 2}};
    // The user's median is -20, so the background limit lies at -32. Line c sits exactly on it and
    // is dropped, while d at -31.9 is just above and is kept.
    const std::vector<LineInfo> userAndRoomLines = {
        {"a", {0, 10}, -20}, {"b", {10, 20}, -20}, {"c", {30, 32}, -32}, {"d", {40, 42}, -31.9}};
    // Several cases settle who the user is. Two seconds at -10 lose to 30 s at -30, since too
    // little speech rules a speaker out. At equal medians 6 s beats 5 s, and with equal speech
    // display 3 beats 4, whatever the order of the spans. A display with 10 s but no lines loses
    // even to one at -60. Room numbers follow time, not list order: the line at 25 s gets room 1
    // and the one at 40 s room 2.
    const Case cases[] = {
        {"me-only ignores the diarization", userAndRoomLines, userAndRoom, config(Mode::meOnly),
         assignment({{"a", me}, {"b", me}, {"c", me}, {"d", me}}, std::nullopt, std::nullopt, {})},
        {"no diarization",
         userAndRoomLines,
         {},
         config(Mode::dropBackground),
         assignment({{"a", me}, {"b", me}, {"c", me}, {"d", me}}, std::nullopt, std::nullopt, {})},
        {"diarize never drops", userAndRoomLines, userAndRoom, config(Mode::diarize),
         assignment({{"a", me}, {"b", me}, {"c", room(1)}, {"d", room(1)}}, 1, -20,
                    {{{30, 32}, 1}, {{40, 42}, 1}})},
        {"background at or under the user's median less 12 dB", userAndRoomLines, userAndRoom,
         config(Mode::dropBackground),
         assignment({{"a", me}, {"b", me}, {"c", background}, {"d", room(1)}}, 1, -20,
                    {{{30, 32}, 1}, {{40, 42}, 1}})},
        {"a line covered for less than half its span stays me",
         {{"a", {0, 10}, -20}, {"b", {19, 23}, -40}},
         {{{0, 20}, 1}, {{21.1, 23}, 2}},
         config(Mode::diarize),
         // b is covered 1.9 s by display 2 and 1 s by display 1; its level
         // joins the user's median.
         assignment({{"a", me}, {"b", me}}, 1, -30, {})},
        {"a speaker with too little speech cannot be the user, however loud",
         {{"a", {0, 30}, -30}, {"b", {30, 32}, -10}},
         {{{0, 30}, 1}, {{30, 32}, 2}},
         config(Mode::diarize),
         assignment({{"a", me}, {"b", room(1)}}, 1, -30, {{{30, 32}, 1}})},
        {"equal medians: more speech wins",
         {{"a", {0, 5}, -25}, {"b", {5, 11}, -25}},
         {{{0, 5}, 1}, {{5, 11}, 2}},
         config(Mode::diarize),
         assignment({{"a", room(1)}, {"b", me}}, 2, -25, {{{0, 5}, 1}})},
        {"equal medians and speech: the lower display wins",
         {{"a", {0, 5}, -25}, {"b", {5, 10}, -25}},
         {{{5, 10}, 4}, {{0, 5}, 3}},
         config(Mode::diarize),
         assignment({{"a", me}, {"b", room(1)}}, 3, -25, {{{5, 10}, 1}})},
        {"a candidate without lines counts as infinitely quiet",
         {{"a", {0, 5}, -60}},
         {{{0, 5}, 2}, {{10, 20}, 1}},
         config(Mode::diarize),
         assignment({{"a", me}}, 2, -60, {})},
        {"room numbers follow the time of each speaker's first room line",
         {{"late", {40, 44}, -30}, {"user", {0, 20}, -20}, {"early", {25, 29}, -30}},
         {{{0, 20}, 1}, {{40, 44}, 2}, {{25, 29}, 4}},
         config(Mode::diarize),
         assignment({{"late", room(2)}, {"user", me}, {"early", room(1)}}, 1, -20,
                    {{{40, 44}, 2}, {{25, 29}, 1}})},
        {"a speaker with only background lines gets no room number and no spans",
         {{"user", {0, 20}, -20}, {"murmur", {22, 24}, -40}, {"guest", {30, 34}, -25}},
         {{{0, 20}, 1}, {{22, 24}, 2}, {{30, 34}, 3}},
         config(Mode::dropBackground),
         assignment({{"user", me}, {"murmur", background}, {"guest", room(1)}}, 1, -20,
                    {{{30, 34}, 1}})},
    };
    for (const auto& c : cases) {
        const auto a = MicSpeakers::assign(c.lines, c.diarization, c.config);
        // The four parts are compared separately, so that a failure shows which of them differs.
        EXPECT_EQ(a.decisions, c.expected.decisions) << c.name;
        EXPECT_EQ(a.meSpeaker, c.expected.meSpeaker) << c.name;
        EXPECT_EQ(a.meLevelDB, c.expected.meLevelDB) << c.name;
        EXPECT_EQ(a.roomDiarization, c.expected.roomDiarization) << c.name;
    }
}

TEST(MicSpeakers, Median) {
    // An empty list gives no value here, unlike MeResolver::median(), which returns -120.
    const std::pair<std::vector<double>, std::optional<double>> cases[] = {
        {{}, std::nullopt},
        {{-30}, -30.0},
        {{-10, -30, -20}, -20.0},
        {{-10, -40, -20, -30}, -25.0},
    };
    for (const auto& [values, expected] : cases) EXPECT_EQ(MicSpeakers::median(values), expected);
}
