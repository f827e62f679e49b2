/*
 * Pins the generated and hand-written demo content behind the live, catch-up, glossary and sidebar
 * screens. The timeline tests check seeded strips for exact tiling and for known first turns, and
 * then check that the waveform takes its speakers from the meeting strip. The remaining tests
 * compare tables, ids, labels and counts with literal values, so a deliberate change to the demo
 * content has to be repeated here. The order of lists is mostly part of the expectation, because
 * entries are read by index.
 */
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/SampleData/SampleDataScreens.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace OrvoUI::Model {
namespace {

namespace Demo = SampleData;

// Only the end is given, since expectTiling separately requires each turn to start where the
// previous one ended.
struct ExpectedTurn {
    const char* speaker;
    double end;
};

// Compares just the first turns, so the strip may be longer than the list.
void expectLiveTurns(const std::vector<TimelineSegment>& strip,
                     const std::vector<ExpectedTurn>& first) {
    // Guards the indexing below. A failed ASSERT returns from this helper only, and the calling
    // test carries on.
    ASSERT_GE(strip.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(strip[i].speakerID, first[i].speaker) << i;
        // The expected ends are written to five decimals, hence the tolerance.
        EXPECT_NEAR(strip[i].end, first[i].end, 1e-5) << i;
    }
}

// Turns are fractions of the meeting from 0 to 1. The comparisons are exact on purpose: a gap or
// overlap of even one rounding step between neighbours fails, so an end and the next start must be
// the same number.
void expectTiling(const std::vector<TimelineSegment>& strip) {
    ASSERT_FALSE(strip.empty());
    EXPECT_EQ(strip.front().start, 0.0);
    EXPECT_EQ(strip.back().end, 1.0);
    // Written as i + 1 < size because each step reads the following segment too.
    for (std::size_t i = 0; i + 1 < strip.size(); ++i) {
        EXPECT_EQ(strip[i].end, strip[i + 1].start) << i;
        EXPECT_LT(strip[i].start, strip[i].end) << i;
    }
}

TEST(SampleDataTimeline, SeededStripsTileTheMeeting) {
    const auto live = Demo::timeline(46, 7);
    ASSERT_EQ(live.size(), 46u);
    expectLiveTurns(live,
                    {{"marek", 0.00396}, {"thanh", 0.01710}, {"thanh", 0.04418}, {"me", 0.05859}});
    expectTiling(live);
    // Counting turns per speaker covers the part of the strip behind the four turns listed above:
    // 11 + 12 + 15 + 8 = 46.
    std::map<std::string, int> turns;
    for (const auto& t : live) ++turns[t.speakerID];
    EXPECT_EQ(turns,
              (std::map<std::string, int>{{"marek", 11}, {"me", 12}, {"thanh", 15}, {"zofia", 8}}));
    // The ready-made live strip is the one for 46 turns and seed 7, so the numbers above hold for
    // it as well.
    EXPECT_EQ(live, Demo::liveTimeline());

    const auto meeting = Demo::timeline(120, 11);
    ASSERT_EQ(meeting.size(), 120u);
    expectLiveTurns(meeting, {{"marek", 0.00159}, {"zofia", 0.00716}, {"marek", 0.01971}});
    expectTiling(meeting);
    EXPECT_EQ(meeting, Demo::meetingTimeline());
    // A second call with the same arguments has to repeat the strip, which rules out generator
    // state carried over between calls.
    EXPECT_EQ(Demo::timeline(120, 11), meeting);

    // A count of zero or less gives an empty strip, not an error.
    EXPECT_TRUE(Demo::timeline(0, 7).empty());
    EXPECT_TRUE(Demo::timeline(-3, 7).empty());
    // Seeds beyond the generator's modulus, or below zero, still give a strip.
    for (std::int64_t seed :
         {std::int64_t{2147483647} * 3 + 7, std::int64_t{-5}, std::int64_t{1} << 62})
        expectTiling(Demo::timeline(10, seed));
    // Seeds that differ by 2147483647 are equivalent: 2147483654 leaves the remainder 7 and so
    // gives the strip of seed 7.
    EXPECT_EQ(Demo::timeline(5, std::int64_t{2147483647} + 7), Demo::timeline(5, 7));
}

TEST(SampleDataTimeline, WaveformFollowsTheMeetingStrip) {
    const auto& bars = Demo::waveform();
    ASSERT_EQ(bars.size(), 150u);
    const std::vector<double> firstHeights = {0.18, 0.49, 0.39, 0.47, 0.65, 0.69};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Bars are evenly spaced from 0 and never reach 1; bar 75 stands at 0.5 and the last one
        // at 149/150.
        EXPECT_EQ(bars[i].x, static_cast<double>(i) / 150) << i;
        EXPECT_GE(bars[i].height, 0.18) << i;
        EXPECT_LE(bars[i].height, 0.96) << i;
        // Heights are rounded to two decimals. Scaling by 100 must land on a whole number, apart
        // from floating-point noise: 0.49 becomes 49 within 1e-9.
        const double hundredths = bars[i].height * 100;
        EXPECT_NEAR(hundredths, std::round(hundredths), 1e-9) << i;
        if (i < firstHeights.size()) {
            EXPECT_DOUBLE_EQ(bars[i].height, firstHeights[i]) << i;
        }
        // The bar's speaker is the one of the turn that contains it.
        bool contained = false;
        for (const auto& turn : Demo::meetingTimeline()) {
            // The interval is half-open, so a bar exactly on a boundary belongs to the later turn
            // and no bar can match two turns.
            if (turn.start <= bars[i].x && bars[i].x < turn.end) {
                EXPECT_EQ(bars[i].speakerID, turn.speakerID) << i;
                contained = true;
                break;
            }
        }
        EXPECT_TRUE(contained) << i;
    }
    // Worked from the strip's first turns, which end at 0.00159, 0.00716 and 0.01971: bar 0 at 0
    // falls in the first, bar 1 at about 0.00667 in the second and bar 2 at about 0.01333 in the
    // third.
    EXPECT_EQ(bars[0].speakerID, "marek");
    EXPECT_EQ(bars[1].speakerID, "zofia");
    EXPECT_EQ(bars[2].speakerID, "marek");
}

TEST(SampleDataCatchUp, PromptsAndBannersRoundTripTheirRawValues) {
    for (Demo::Prompt p : allCases<Demo::Prompt>())
        EXPECT_EQ(fromRawValue<Demo::Prompt>(rawValue(p)), p);
    for (Demo::BannerKind k : allCases<Demo::BannerKind>())
        EXPECT_EQ(fromRawValue<Demo::BannerKind>(rawValue(k)), k);
    // The literal lists pin both the spelling and the order of the cases. The round trip above
    // would still pass if a raw value were renamed.
    EXPECT_EQ(allRawValues<Demo::Prompt>(),
              (std::array<std::string_view, 5>{"miss", "sum", "person", "oq", "draft"}));
    EXPECT_EQ(allRawValues<Demo::BannerKind>(),
              (std::array<std::string_view, 10>{"echo", "silent", "memory", "long", "offline",
                                                "modelMissing", "micDenied", "lowDiskSpace",
                                                "writeFailed", "nothingRecorded"}));
    EXPECT_EQ(fromRawValue<Demo::Prompt>("oq"), Demo::Prompt::oq);
    // Lookup is exact: an unknown word, a different case or the enumerator's own spelling gives no
    // value. The enumerator long_ needs its underscore because long is a C++ keyword, but its raw
    // value is plain "long".
    EXPECT_FALSE(fromRawValue<Demo::Prompt>("summary"));
    EXPECT_FALSE(fromRawValue<Demo::Prompt>("Miss"));
    EXPECT_FALSE(fromRawValue<Demo::BannerKind>("long_"));
    // One table, not a copy of it.
    EXPECT_EQ(&Demo::promptLabels, &OrvoUI::Model::promptLabels);
}

TEST(SampleDataCatchUp, AnswersAskTheirPromptsLabel) {
    const auto& answers = Demo::answers();
    // The person prompt's label is an unfinished question, so it has no canned answer.
    EXPECT_FALSE(answers.contains(Demo::Prompt::person));
    EXPECT_EQ(answers.size(), 4u);
    for (const auto& [prompt, answer] : answers) {
        EXPECT_EQ(answer.question, questionText(prompt));
        EXPECT_FALSE(answer.cites.empty());
        EXPECT_FALSE(answer.notInTranscript);
        EXPECT_FALSE(answer.fromNotes);
        EXPECT_FALSE(answer.suggestion);
    }
    EXPECT_EQ(questionText(Demo::Prompt::person), "What did Marek say about…");

    std::vector<std::string> ids;
    for (const auto& section : Demo::liveSummary())
        for (const auto& item : section.items) ids.push_back(item.id);
    // The ids are collected section by section, so this pins the order of the sections as well as
    // that of the items within them.
    EXPECT_EQ(ids, (std::vector<std::string>{"t1", "t2", "d1", "d2", "q1", "s1", "s2"}));
    ASSERT_EQ(Demo::answerHistory().size(), 3u);
    EXPECT_EQ(Demo::answerHistory()[0].question, questionText(Demo::Prompt::miss));
}

TEST(SampleDataCatchUp, OneBannerPerKindWithTheLinuxWords) {
    using Tone = Banner::Tone;
    using K = Demo::BannerKind;
    // Compared as a whole map below, so an extra banner, a missing one or a single changed
    // character fails. Offline, lowDiskSpace and writeFailed have no action.
    const std::map<K, Banner> expected = {
        {K::echo,
         {Icon::headphones, "Echo detected",
          "Your mic is picking up the call audio, which can create duplicate lines. Use "
          "headphones, or switch to speaker mode.",
          "Use speaker mode", Tone::warn}},
        {K::silent,
         {Icon::volumeOff, "\u201COthers\u201D has been silent for 45 seconds",
          "Zoom is active but no system audio is arriving. Check that the call plays through the "
          "sound output Orvo records.",
          "Open Sound Settings", Tone::danger}},
        {K::memory,
         {Icon::memory, "Memory pressure on this computer",
          "8 GB RAM is nearly full and transcription is falling behind. The Standard model uses "
          "1.4 GB instead of 3.2 GB.",
          "Switch to Standard", Tone::warn}},
        {K::long_,
         {Icon::segment, "Very long segment",
          "Speaker 3 has talked for 4 minutes without a pause. Orvo will split the line at the "
          "next sentence.",
          "Split now", Tone::info}},
        {K::offline,
         {Icon::wifiOff, "You\u2019re offline",
          "Transcription keeps running on this computer. Live summary and questions are queued "
          "and will run when you\u2019re back online.",
          std::nullopt, Tone::neutral}},
        {K::modelMissing,
         {Icon::download, "Speech model not installed",
          "Orvo transcribes on this computer and needs its speech files. Download them in "
          "Settings \u203A Storage.",
          "Open Settings", Tone::warn}},
        {K::micDenied,
         {Icon::micOff, "Microphone access is off",
          "Allow Orvo to use the microphone in your system's sound settings, then start again.",
          "Open Sound Settings", Tone::danger}},
        {K::lowDiskSpace,
         {Icon::hardDrive, "The disk is almost full",
          "Orvo stops the recording before the library's disk is full.", std::nullopt, Tone::warn}},
        {K::writeFailed,
         {Icon::error, "Recording stopped",
          "Orvo could not write the recording. What was stored until then is kept.", std::nullopt,
          Tone::danger}},
        {K::nothingRecorded,
         {Icon::block, "Nothing is being recorded",
          "Neither the microphone nor the system audio is sending audio.", "Open Sound Settings",
          Tone::danger}},
    };
    EXPECT_EQ(Demo::banners(), expected);
    // A new enum case that is missing from both the banners and the expected table would pass the
    // comparison above; walking over all cases catches it.
    for (K k : allCases<K>()) EXPECT_TRUE(Demo::banners().contains(k)) << rawValue(k);
    for (const auto& [kind, banner] : Demo::banners()) {
        // A banner without an action contributes an empty text, which lets title, body and action
        // share the same search.
        for (const std::string& text : {banner.title, banner.body, banner.action.value_or("")}) {
            // A case-sensitive substring search: any word containing "Mac" with a capital M fails,
            // not just the platform's name.
            EXPECT_EQ(text.find("Mac"), std::string::npos) << text;
            EXPECT_EQ(text.find("System Settings"), std::string::npos) << text;
        }
    }
}

TEST(SampleDataGlossary, SearchGroupsPacksAndSuggestions) {
    const auto& groups = Demo::searchGroups();
    ASSERT_EQ(groups.size(), 4u);
    std::size_t hits = 0;
    for (const auto& g : groups) hits += g.hits.size();
    EXPECT_EQ(hits, 7u);
    const auto& transcript = groups[1];
    EXPECT_EQ(transcript.title, "TRANSCRIPT");
    // The count is display text and is not derived from the hits: it says 9 while the group lists
    // three.
    EXPECT_EQ(transcript.count, "9");
    ASSERT_EQ(transcript.hits.size(), 3u);
    EXPECT_EQ(transcript.hits[2].hit, "eKYC");
    EXPECT_EQ(transcript.hits[0].lineID, "l7");
    EXPECT_EQ(transcript.hits[0].time, "12:27");
    EXPECT_EQ(transcript.hits[1].lineID, "l8");
    EXPECT_EQ(transcript.hits[1].time, "12:41");
    EXPECT_FALSE(transcript.hits[2].lineID);
    EXPECT_EQ(groups[3].hits.at(0).actionItemID, "a2");
    for (const auto& g : groups)
        for (const auto& h : g.hits) {
            // The one hit with a different text is told apart by its address. That works only
            // while both loops and the transcript variable are references into the same list.
            if (&h != &transcript.hits[2]) {
                EXPECT_EQ(h.hit, Demo::searchQuery);
            }
        }

    std::vector<std::string> notInstalled;
    for (const auto& p : Demo::packs())
        if (!p.installed) notInstalled.push_back(p.name);
    EXPECT_EQ(notInstalled, std::vector<std::string>{"Finance & Banking"});
    EXPECT_EQ(Demo::glossarySuggestions().size(), 3u);
}

TEST(SampleDataScreens, SidebarPeopleAndAskContent) {
    const auto& folders = Demo::smartFolders();
    ASSERT_EQ(folders.size(), 5u);
    const SmartFolder& tag = folders.back();
    EXPECT_EQ(tag.label, "#loan-app");
    EXPECT_EQ(tag.kind, SmartFolder::Kind::tag("loan-app"));
    // A folder's id joins its kind and the kind's name with a colon. The label plays no part in
    // it: the folder labelled "Workshops" has the id of the template "Requirement workshop".
    EXPECT_EQ(tag.id(), "tag:loan-app");
    EXPECT_EQ(folders[3].label, "Workshops");
    EXPECT_EQ(folders[3].id(), "template:Requirement workshop");
    std::vector<std::int64_t> counts;
    for (const auto& f : folders) counts.push_back(f.count);
    EXPECT_EQ(counts, (std::vector<std::int64_t>{2, 5, 2, 3, 2}));

    std::set<std::string> voiceTexts;
    for (VoiceProfile v : allCases<VoiceProfile>()) voiceTexts.insert(Demo::voiceText(v));
    // The set drops repeated texts, so two voice profiles sharing one text would leave fewer than
    // three entries.
    EXPECT_EQ(voiceTexts.size(), 3u);
    EXPECT_NE(Demo::voiceText(VoiceProfile::learning).find("Orvo"), std::string::npos);

    const auto& history = Demo::chatHistory();
    EXPECT_EQ(history.size(), 7u);
    // Headers are entries of the same list, so the seven entries are two headers and five others,
    // with a header at the top.
    EXPECT_EQ(std::count_if(history.begin(), history.end(), [](const auto& e) { return e.header; }),
              2);
    EXPECT_TRUE(history.front().header);

    const auto& upcoming = Demo::upcoming();
    ASSERT_EQ(upcoming.size(), 2u);
    EXPECT_EQ(upcoming[0], (UpcomingMeeting{"14:00", "Sprint 14 Review",
                                            "Zoom · 45 min · Zofia, Marek +4", true}));
    EXPECT_EQ(upcoming[1], (UpcomingMeeting{"Thu", "VQB Bank – Weekly sync",
                                            "Teams · 09:30 · Giang Khuc", false}));
    EXPECT_EQ(Demo::askPoints().size(), 4u);
    EXPECT_EQ(Demo::askSuggestions().at(2).scope, "@Zofia Marsk · Last 30 days");
}

}  // namespace
}  // namespace OrvoUI::Model
