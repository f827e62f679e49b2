#include "OrvoPipeline/SpeakerAttribution.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace OrvoPipeline;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::TimeSpan;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;

namespace {

TranscriptLine transcriptLine(std::string id, Track track, TimeSpan span,
                              SpeakerLabel label = SpeakerLabel::unknown(),
                              std::optional<double> latency = std::nullopt) {
    TranscriptLine l;
    l.id = std::move(id);
    l.track = track;
    l.span = span;
    l.text = "text of " + l.id;
    l.speaker = label;
    l.latencySeconds = latency;
    return l;
}

// The line as published: another label, and optionally a settle latency and a
// speaker id.
TranscriptLine published(TranscriptLine l, SpeakerLabel label,
                         std::optional<double> settleLatency = std::nullopt,
                         std::optional<std::int64_t> speakerId = std::nullopt) {
    l.speaker = label;
    l.speakerSettleLatencySeconds = settleLatency;
    l.speakerId = speakerId;
    return l;
}

DiarizationSnapshot snapshotUntil(std::vector<DiarizedSpan> spans, double confirmedUntil) {
    return DiarizationSnapshot{std::move(spans), 0, confirmedUntil};
}

using Lines = std::vector<TranscriptLine>;

SpeakerLabel spk(std::int64_t n) {
    return SpeakerLabel::speaker(n);
}

}  // namespace

// A scripted recording in slot mode: only the call audio is diarized.
TEST(SpeakerAttribution, SlotModeScript) {
    double now = 10;
    SpeakerAttribution attribution([&] { return now; }, {Track::others}, false);

    const auto l1 = transcriptLine("H0001", Track::others, {0, 2}, SpeakerLabel::unknown(), 0.5);
    const auto me1 = transcriptLine("H0002", Track::me, {0, 1}, SpeakerLabel::me());
    const auto l3 = transcriptLine("H0003", Track::others, {2, 4});
    const auto l4 = transcriptLine("H0004", Track::others, {10, 11});

    EXPECT_EQ(attribution.add(l1, std::nullopt), Lines{l1});
    EXPECT_EQ(attribution.add(me1, std::nullopt), Lines{me1});

    // Not confirmed far enough: nothing settles.
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 2}, 0}, {{2, 6}, 1}}, 1.5), Track::others),
              Lines{});
    now = 11;
    EXPECT_EQ(attribution.add(l3, std::nullopt), Lines{l3});

    // Confirmed to 6 at clock 12: both settle; latency counts from the
    // line's emission plus its own transcription latency.
    now = 12;
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 2}, 0}, {{2, 6}, 1}}, 6), Track::others),
              (Lines{published(l1, spk(1), 2.5), published(l3, spk(2), 1.0)}));
    EXPECT_EQ(attribution.relabels(), 0);

    // Slot 1 now covers most of line 1 and keeps display 2 (larger overlap).
    now = 13;
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 0.3}, 0}, {{0.3, 6}, 1}}, 6), Track::others),
              Lines{published(l1, spk(2), 2.5)});
    EXPECT_EQ(attribution.relabels(), 1);

    // An empty snapshot uncovers both lines: changes to unknown count too.
    // A confirmed time that moves back is ignored.
    EXPECT_EQ(attribution.update(snapshotUntil({}, 3), Track::others),
              (Lines{published(l1, SpeakerLabel::unknown(), 2.5),
                     published(l3, SpeakerLabel::unknown(), 1.0)}));
    EXPECT_EQ(attribution.relabels(), 3);

    // After an empty mapping every slot is a new display number.
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 2}, 3}}, 0), Track::others),
              Lines{published(l1, spk(3), 2.5)});
    EXPECT_EQ(attribution.relabels(), 4);

    EXPECT_EQ(attribution.add(l4, std::nullopt), Lines{l4});

    // The final snapshot relabels line 3 and settles line 4 for the first
    // time, without a latency.
    now = 20;
    const auto finished =
        attribution.finish(std::optional(snapshotUntil({{{0, 4}, 3}, {{10, 11}, 9}}, 0)));
    EXPECT_EQ(finished.lines, (Lines{published(l1, spk(3), 2.5), me1, published(l3, spk(3), 1.0),
                                     published(l4, spk(4))}));
    EXPECT_EQ(finished.mapped, (std::vector<MappedSpan>{{{0, 4}, 3}, {{10, 11}, 4}}));
    EXPECT_EQ(finished.relabels, 5);
    EXPECT_EQ(attribution.relabels(), 5);
    EXPECT_EQ(attribution.relabelsAtFinish(), 1);
    EXPECT_EQ(attribution.mapping(), finished.mapped);
    EXPECT_TRUE(attribution.mapping(Track::me).empty());
}

// A scripted unified recording: both tracks carry registry numbers.
TEST(SpeakerAttribution, StableIDModeScript) {
    double now = 1;
    SpeakerAttribution attribution([&] { return now; }, {Track::me, Track::others}, true);
    const auto m1 = transcriptLine("H0001", Track::me, {0, 2});
    const auto o1 = transcriptLine("H0002", Track::others, {1, 3});
    const auto m2 = transcriptLine("H0003", Track::me, {2, 3}, SpeakerLabel::unknown(), 0.25);

    EXPECT_EQ(attribution.add(m1, SpeakerAttribution::MicFeatures{-30, 20}), Lines{m1});
    EXPECT_EQ(attribution.add(o1, std::nullopt), Lines{o1});

    now = 3;
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 2}, 7}}, 2), Track::me),
              Lines{published(m1, spk(7), 2.0, 7)});
    EXPECT_EQ(attribution.update(snapshotUntil({{{1, 3}, 1000002}}, 3), Track::others),
              Lines{published(o1, spk(1000002), 2.0, 1000002)});

    EXPECT_EQ(attribution.setMe({7}), Lines{published(m1, SpeakerLabel::me(), 2.0, 7)});
    EXPECT_EQ(attribution.setMe({7}), Lines{});
    EXPECT_EQ(attribution.meIDs(), std::set<std::int64_t>{7});

    // Confirmed already when added: settled inside add, returned once, as me.
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 2}, 7}, {{2, 4}, 7}}, 4), Track::me), Lines{});
    now = 5;
    EXPECT_EQ(attribution.add(m2, SpeakerAttribution::MicFeatures{-33, 18}),
              Lines{published(m2, SpeakerLabel::me(), 0.25, 7)});

    // The stored labels stay speaker(7), so the resolver still sees them.
    EXPECT_EQ(attribution.micLines(),
              (std::vector<MeResolver::MicLine>{{7, -30, 20, 2}, {7, -33, 18, 1}}));
    EXPECT_EQ(attribution.micFeatures("H0003"), (SpeakerAttribution::MicFeatures{-33, 18}));
    EXPECT_EQ(attribution.micFeatures("H0002"), std::nullopt);

    EXPECT_EQ(attribution.setMe({}),
              (Lines{published(m1, spk(7), 2.0, 7), published(m2, spk(7), 0.25, 7)}));
    EXPECT_EQ(attribution.setMe({1000002, 99}),
              Lines{published(o1, SpeakerLabel::me(), 2.0, 1000002)});

    const auto finished = attribution.finish(std::map<Track, DiarizationSnapshot>{});
    EXPECT_EQ(finished.lines,
              (Lines{published(m1, spk(7), 2.0, 7), published(o1, SpeakerLabel::me(), 2.0, 1000002),
                     published(m2, spk(7), 0.25, 7)}));
    EXPECT_EQ(finished.mapped.at(Track::me), (std::vector<MappedSpan>{{{0, 2}, 7}, {{2, 4}, 7}}));
    EXPECT_EQ(finished.relabels, 0);
    EXPECT_EQ(attribution.relabelsAtFinish(), 0);
}

TEST(SpeakerAttribution, LinesOfTracksNotDiarized) {
    SpeakerAttribution attribution(nullptr, {Track::others}, false);
    const auto me1 = transcriptLine("H0001", Track::me, {0, 2}, SpeakerLabel::me());
    const auto me2 = transcriptLine("H0002", Track::me, {2, 4}, spk(4));
    EXPECT_EQ(attribution.add(me1, SpeakerAttribution::MicFeatures{-20, 10}), Lines{me1});
    EXPECT_EQ(attribution.add(me2, SpeakerAttribution::MicFeatures{-25, 12}), Lines{me2});
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 4}, 0}}, 10), Track::others), Lines{});
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 4}, 0}}, 10), Track::me), Lines{});
    // Slot mode: setMe returns the speaker(n) lines of changed numbers as they are.
    EXPECT_EQ(attribution.setMe({4}), Lines{me2});
    EXPECT_EQ(attribution.setMe({4, 5}), Lines{});
    // Only lines with a speaker number make microphone lines.
    EXPECT_EQ(attribution.micLines(), (std::vector<MeResolver::MicLine>{{4, -25, 12, 2}}));
    const auto finished = attribution.finish(std::nullopt);
    EXPECT_EQ(finished.lines, (Lines{me1, me2}));
}

TEST(SpeakerAttribution, FinishWithoutSnapshotsSettlesAgainstTheLastMapping) {
    double now = 0;
    SpeakerAttribution attribution([&] { return now; }, {Track::others}, false);
    const auto l1 = transcriptLine("H0001", Track::others, {0, 2});
    const auto l2 = transcriptLine("H0002", Track::others, {5, 6});
    attribution.add(l1, std::nullopt);
    now = 1;
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 6}, 2}}, 1), Track::others), Lines{});
    attribution.add(l2, std::nullopt);
    now = 50;
    const auto finished = attribution.finish(std::nullopt);
    EXPECT_EQ(finished.lines, (Lines{published(l1, spk(1)), published(l2, spk(1))}));
    EXPECT_EQ(finished.mapped, (std::vector<MappedSpan>{{{0, 6}, 1}}));
    EXPECT_EQ(finished.relabels, 0);
}

TEST(SpeakerAttribution, SettlesAtExactlyTheConfirmedTimeWithoutAClock) {
    SpeakerAttribution attribution(nullptr, {Track::others}, false);
    const auto l1 = transcriptLine("H0001", Track::others, {0, 2}, SpeakerLabel::unknown(), 0.5);
    attribution.add(l1, std::nullopt);
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 10}, 4}}, 1.999), Track::others), Lines{});
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 10}, 4}}, 2), Track::others),
              Lines{published(l1, spk(1))});
    // Slot 5 takes display 1 with the larger overlap, so the line's best
    // display changes; then it changes back: two relabels.
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 1.5}, 4}, {{1.5, 10}, 5}}, 2), Track::others),
              Lines{published(l1, spk(2))});
    EXPECT_EQ(attribution.update(snapshotUntil({{{0, 10}, 4}}, 2), Track::others),
              Lines{published(l1, spk(1))});
    EXPECT_EQ(attribution.relabels(), 2);
}
