/*
 * Runs the end-of-run speaker pass on hand-built state and checks the lines, speakers, events and
 * rosters it produces. A test creates a Scenario with one registry entry per listed track, adds
 * speech seconds, lines and final snapshots, and then calls finish(). That call builds the pass
 * around the scenario's registry and attribution, runs it, and checks the rules common to all
 * results before the test looks at its own. The pass changes the registry and the attribution in
 * place, so tests also inspect those afterwards. Speakers have to exist before spans or speech
 * refer to them, because tests address them by their position in the track list, counted from 1.
 */
#include "OrvoPipeline/UnifiedFinalPass.h"

#include "SpeakerScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

using namespace OrvoPipeline;
using namespace speaker_scenario;
using OrvoDomain::MeEvidence;
using OrvoDomain::SpeakerIdentity;
using OrvoDomain::TimeSpan;
using Result = PipelineRunner::Result;

namespace {

// One unified run's shared objects as the final pass finds them, filled by
// each test with speakers, lines and final snapshots.
struct Scenario {
    UnifiedDiarization::Config config;
    SpeakerRegistry registry;
    SpeakerAttribution attribution{{}, {Track::me, Track::others}, true};
    MeState meState;
    NoiseFloor floor{0.1};
    std::map<Track, DiarizationSnapshot> snapshots;
    // What each track's diarizer left behind: the spans shown during the run and, where a test
    // needs them, the final voices.
    std::vector<TrackOutcome> live;
    // Times at which the user was talking; the bleed test uses them to recognise a call voice that
    // is heard just then.
    std::vector<TimeSpan> ownSpeech;
    std::vector<TranscriptLine> sent;  // line events
    // Counts events that are not lines. It has to stay 0, which checkInvariants() tests.
    int otherEvents = 0;
    // One entry per roster callback, so a test can tell a single announcement from repeated ones.
    std::vector<std::vector<SpeakerIdentity>> rosters;

    // Ids follow the order of the list, starting at 1. Tests that need a high id, such as 7,
    // therefore pad the list with speakers that neither talk nor own a line and so do not show up
    // in the result.
    explicit Scenario(const std::vector<Track>& speakerTracks) {
        addSpeakers(registry, speakerTracks);
    }

    // A line of the user ("U1", 0-5 s) 32 dB above the microphone's floor;
    // the test's microphone snapshot says whose it is.
    void userSpeaks() {
        // The decision about the user needs this floor. Tests that add microphone lines without
        // filling it rely on nobody being chosen.
        fillFloor(floor, -70);
        micLine("U1", 0, 5, -38);
    }

    // The level is the figure the pass compares with the floor and with the user's median, so the
    // tests choose it to land just inside or just outside a margin.
    void micLine(const std::string& id, double start, double end, double levelDB) {
        attribution.add(line(id, Track::me, start, end),
                        SpeakerAttribution::MicFeatures{levelDB, 20});
    }
    // A call line has no microphone features, hence the empty optional.
    void callLine(const std::string& id, double start, double end) {
        attribution.add(line(id, Track::others, start, end), std::nullopt);
    }

    Result finish() {
        // The pass works on the scenario's own registry and attribution, so merges and changes of
        // the user are visible to the test after finish() returns.
        UnifiedFinalPass pass{
            config,
            registry,
            attribution,
            meState,
            floor,
            0.5,
            [this](const PipelineRunner::Event& event) {
                if (auto* l = std::get_if<PipelineRunner::Event::Line>(&event.value)) {
                    sent.push_back(l->line);
                } else {
                    ++otherEvents;
                }
            },
            [this](const auto& roster) { rosters.push_back(roster); }};
        FrontEndReport report;
        // A marker that has to come out of the pass unchanged, which shows that the incoming
        // report is extended and not replaced.
        report.skipped = {"a note"};
        Result result = pass.run(snapshots, live, ownSpeech,
                                 {{Track::me, InputGainSummary{1.0, 3, 6, -30}}}, report);
        checkInvariants(result);
        return result;
    }

    // What holds for every result of the pass: no id a consumer could not
    // find among the speakers, only line events, the unified markers.
    void checkInvariants(const Result& result) const {
        EXPECT_TRUE(result.unified);
        EXPECT_TRUE(result.roomDiarization.empty());
        EXPECT_TRUE(result.pendingSpeakers.has_value());
        EXPECT_EQ(otherEvents, 0);
        EXPECT_EQ(result.frontEnd.skipped, std::vector<std::string>{"a note"});
        EXPECT_EQ(result.inputGain.size(), 1u);
        // Collected first because lines, final spans and live spans are all checked against this
        // one set of ids.
        std::set<std::int64_t> speakers;
        for (const auto& s : result.speakers) speakers.insert(s.id);
        for (const auto& l : result.lines) {
            if (l.speakerId) {
                EXPECT_TRUE(speakers.contains(*l.speakerId)) << l.id;
            }
        }
        for (const auto* spans : {&result.diarization, &result.micDiarization}) {
            for (const auto& s : *spans) EXPECT_TRUE(speakers.contains(s.display)) << s.display;
        }
        // Live spans keep the ids they had during the run, so an id may have been merged or
        // dropped since. Such an id needs an entry in liveSpeakerIDs that leads to a reported
        // speaker, or to 0 when it became nobody.
        for (const auto& [track, spans] : result.liveDiarization) {
            for (const auto& s : spans) {
                if (speakers.contains(s.display)) continue;
                auto it = result.liveSpeakerIDs.find(s.display);
                // Has to be an ASSERT: the next line dereferences the iterator.
                ASSERT_NE(it, result.liveSpeakerIDs.end()) << "dangling live id " << s.display;
                EXPECT_TRUE(it->second == 0 || speakers.contains(it->second));
            }
        }
        // The comparison is strict, so lines with equal starts may stand in either order.
        EXPECT_TRUE(std::is_sorted(
            result.lines.begin(), result.lines.end(),
            [](const auto& a, const auto& b) { return a.span.start < b.span.start; }));
    }
};

// Without final voices there is nothing to compare across tracks, so just the test about voices on
// both tracks passes them.
TrackOutcome outcome(Track track, std::vector<DiarizedSpan> liveSpans,
                     std::map<std::int64_t, SpeakerRegistry::TrackVoice> finalVoices = {}) {
    TrackOutcome o;
    o.track = track;
    o.liveSpans = std::move(liveSpans);
    o.finalVoices = std::move(finalVoices);
    return o;
}

// Throws when the line is missing, which lets a test prove absence with EXPECT_THROW. The
// reference points into `lines`, so the list has to outlive it.
const TranscriptLine& lineWithID(const std::vector<TranscriptLine>& lines, const std::string& id) {
    auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.id == id; });
    if (it == lines.end()) throw std::runtime_error("no line " + id);
    return *it;
}

// Keeps the order of the speakers, so comparisons with its result also check the sorting.
std::vector<std::int64_t> idsOf(const std::vector<SpeakerIdentity>& speakers) {
    std::vector<std::int64_t> ids;
    for (const auto& s : speakers) ids.push_back(s.id);
    return ids;
}

std::set<std::int64_t> distinctDisplays(const std::vector<MappedSpan>& spans) {
    std::set<std::int64_t> out;
    for (const auto& s : spans) out.insert(s.display);
    return out;
}

// The reference points into `result` and is valid as long as that object is.
const SpeakerIdentity& speakerWithID(const Result& result, std::int64_t id) {
    for (const auto& s : result.speakers) {
        if (s.id == id) return s;
    }
    throw std::runtime_error("no speaker " + std::to_string(id));
}

}  // namespace

TEST(UnifiedFinalPass, UnknownLinesTakeTheNearestSpanOfTheirTrackWithinTwoSeconds) {
    struct Case {
        const char* name;
        std::vector<DiarizedSpan> spans;
        TimeSpan line;
        std::optional<std::int64_t> speaker;
    };
    // Gaps are measured between the nearest edges: a line ending at 11 and a span starting at 13.5
    // are 2.5 s apart, and one starting at 13 is exactly at the limit. In the last case both gaps
    // are 1 s, and speaker 5 wins by standing first in the list, although speaker 3 comes earlier
    // in time.
    const std::vector<Case> cases{
        // Overlapping speaker 2 too little for the attribution (0.5 s of
        // 10 s), 1.5 s from speaker 4.
        {"overlap beats near", {span(0, 8.5, 4), span(19.5, 25, 2)}, {10, 20}, 2},
        {"2.5 s is too far", {span(13.5, 15, 3)}, {10, 11}, std::nullopt},
        {"2.0 s is near enough", {span(13, 14, 3)}, {10, 11}, 3},
        {"equal gaps: first in the mapping", {span(12, 13, 5), span(8, 9, 3)}, {10, 11}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s({Track::me, Track::others, Track::others, Track::others, Track::others});
        s.registry.setSpeech({{1, 5.0}}, Track::me, {});
        // Speakers 2 to 5 all get speech, so the ones that have a span but no line are still
        // reported. Otherwise their spans could point at an id missing from the speakers, which
        // checkInvariants() rejects.
        s.registry.setSpeech({{2, 5.0}, {3, 5.0}, {4, 5.0}, {5, 5.0}}, Track::others, {});
        s.callLine("H0001", c.line.start, c.line.end);
        // A microphone span never labels a call line.
        s.snapshots[Track::me] = snapshot({span(c.line.start, c.line.end, 1)});
        s.snapshots[Track::others] = snapshot(c.spans);
        const Result result = s.finish();
        const auto& l = lineWithID(result.lines, "H0001");
        EXPECT_EQ(l.speakerId, c.speaker);
        if (c.speaker) {
            EXPECT_EQ(l.speaker, SpeakerLabel::speaker(*c.speaker));
            // An event goes out for a line whose label changed, so a line that stays unknown sends
            // nothing.
            ASSERT_EQ(s.sent.size(), 1u);
            EXPECT_EQ(s.sent[0], l);
        } else {
            EXPECT_EQ(l.speaker, SpeakerLabel::unknown());
            EXPECT_TRUE(s.sent.empty());
        }
    }
}

// Either reason is enough: speaker 1 has 5 s of speech and no line, speaker 2 has a line and no
// speech. Speaker 3 has neither.
TEST(UnifiedFinalPass, ReportsSpeakersThatSpokeOrCarryALine) {
    Scenario s({Track::me, Track::others, Track::others});
    s.registry.setSpeech({{1, 5.0}}, Track::me, {});
    s.callLine("H0001", 0, 4);  // speaker 2, with no speech counted
    s.snapshots[Track::others] = snapshot({span(0, 4, 2)});
    const Result result = s.finish();
    EXPECT_EQ(idsOf(result.speakers), (std::vector<std::int64_t>{1, 2}));  // 3 left out
    ASSERT_EQ(s.rosters.size(), 1u);
    EXPECT_EQ(s.rosters[0], result.speakers);
    EXPECT_EQ(result.meChanges, 0);
    // No level was ever added to the floor, so there is none to report.
    EXPECT_EQ(result.micFloorDB, std::nullopt);
}

// Speaker 1 is the user; speaker 7 is a loud, brief voice on the microphone
// that the decision absorbs.
TEST(UnifiedFinalPass, AbsorbedVoicesAreMergedIntoTheUserAndRenumbered) {
    Scenario s({Track::me, Track::others, Track::others, Track::others, Track::others,
                Track::others, Track::me});
    s.registry.setSpeech({{1, 10.0}, {7, 1.0}}, Track::me, {});
    s.userSpeaks();
    // Speaker 7 is 2 dB louder than the user and has 1 s of speech against the user's 10 s.
    s.micLine("H0002", 5, 6, -36);
    s.snapshots[Track::me] = snapshot({span(0, 5, 1), span(5, 6, 7)});
    // The third span carries a pending id that was never settled. It stands for live voices that
    // end up as nobody.
    s.live = {outcome(Track::me, {span(0, 5, 1), span(5, 6, 7), span(7, 8, 1'000'001)})};
    const Result result = s.finish();

    const auto& absorbed = lineWithID(result.lines, "H0002");
    EXPECT_EQ(absorbed.speaker, SpeakerLabel::me());
    EXPECT_EQ(absorbed.speakerId, 1);
    EXPECT_EQ(lineWithID(result.lines, "U1").speaker, SpeakerLabel::me());
    EXPECT_EQ(distinctDisplays(result.micDiarization), (std::set<std::int64_t>{1}));
    EXPECT_EQ(idsOf(result.speakers), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(result.speakers[0].isMe);
    // The evidence is the user's distance from the floor: -38 minus -70 gives 32 dB.
    EXPECT_EQ(result.speakers[0].meEvidence, MeEvidence::nearField(32));
    // Merging adds the absorbed voice's speech: 10 s + 1 s.
    EXPECT_EQ(result.speakers[0].speechSeconds.at(Track::me), 11.0);
    EXPECT_EQ(s.registry.centroid(7), std::nullopt);  // the entry is gone
    EXPECT_EQ(s.attribution.meIDs(), (std::set<std::int64_t>{1}));
    // Both lines were published before as speaker numbers and change now.
    EXPECT_EQ(s.sent.size(), 2u);
    // The live spans keep their ids; the consumer learns where they went.
    EXPECT_EQ(distinctDisplays(result.liveDiarization.at(Track::me)),
              (std::set<std::int64_t>{1, 7, 1'000'001}));
    // Id 7 leads to the user who absorbed it and the pending id to 0. Id 1 still exists under its
    // own number and needs no entry.
    EXPECT_EQ(result.liveSpeakerIDs,
              (std::map<std::int64_t, std::int64_t>{{7, 1}, {1'000'001, 0}}));
    EXPECT_EQ(result.micFloorDB, -70.0);
    ASSERT_EQ(result.micSpeakerStats.size(), 1u);
    EXPECT_EQ(result.micSpeakerStats[0].speaker, 1);
    EXPECT_EQ(result.micSpeakerStats[0].levelDB, -37.0);  // median of -38 and -36
}

TEST(UnifiedFinalPass, VoicesHeardOnBothTracksBecomeOneSpeaker) {
    struct Case {
        double cosine;
        bool merged;
    };
    // The two cosines enclose the limit for joining voices across tracks: 0.75 is enough, 0.69 is
    // not.
    for (const Case c : {Case{0.75, true}, Case{0.69, false}}) {
        SCOPED_TRACE(c.cosine);
        Scenario s({Track::me, Track::me, Track::me, Track::others, Track::others, Track::others,
                    Track::others, Track::others});
        s.registry.setSpeech({{3, 20.0}}, Track::me, {});
        s.registry.setSpeech({{8, 20.0}}, Track::others, {});
        s.micLine("H0001", 0, 5, -40);  // no floor, so nobody is decided to be the user
        s.callLine("H0002", 10, 15);
        s.snapshots[Track::me] = snapshot({span(0, 5, 3)});
        s.snapshots[Track::others] = snapshot({span(10, 15, 8)});
        // leaning() builds a call voice with the wanted cosine to axis 3, the voice that speaker 3
        // has on the microphone. Both sides must have a final voice, since the comparison is made
        // between those.
        s.live = {outcome(Track::others, {span(10, 15, 8)}, {{8, {leaning(3, 9, c.cosine), 20}}}),
                  outcome(Track::me, {span(0, 5, 3)}, {{3, {axis(3), 20}}})};
        const Result result = s.finish();

        // After a merge the microphone's id 3 remains and the call's id 8 disappears.
        const std::int64_t callSpeaker = c.merged ? 3 : 8;
        const auto& call = lineWithID(result.lines, "H0002");
        EXPECT_EQ(call.speakerId, callSpeaker);
        EXPECT_EQ(call.speaker, SpeakerLabel::speaker(callSpeaker));
        EXPECT_EQ(distinctDisplays(result.diarization), (std::set<std::int64_t>{callSpeaker}));
        const std::vector<std::int64_t> speakers =
            c.merged ? std::vector<std::int64_t>{3} : std::vector<std::int64_t>{3, 8};
        EXPECT_EQ(idsOf(result.speakers), speakers);
        // Just the call line can change its number. The microphone line has id 3 with or without
        // the merge, so it sends nothing.
        EXPECT_EQ(s.sent.size(), c.merged ? 1u : 0u);
        if (c.merged) {
            // Speech stays separate per track after the merge and is not summed to 40 s.
            EXPECT_EQ(result.speakers[0].speechSeconds,
                      (std::map<Track, double>{{Track::me, 20}, {Track::others, 20}}));
            EXPECT_EQ(result.liveSpeakerIDs, (std::map<std::int64_t, std::int64_t>{{8, 3}}));
        } else {
            EXPECT_TRUE(result.liveSpeakerIDs.empty());
        }
        // Speaker 3 is heard on the microphone and is not the user.
        EXPECT_EQ(result.frontEnd.roomSpeakers, 1);
    }
}

TEST(UnifiedFinalPass, TheUsersQuietLeftoversOnTheMicrophoneAreLiftedDownToTheMargin) {
    Scenario s({Track::me});
    s.registry.setSpeech({{1, 10.0}}, Track::me, {});
    s.userSpeaks();  // median -38 dB
    // The margin is 6 dB below the user's median and inclusive: -38 - 6 = -44.0 is lifted, while
    // -44.1 stays unknown.
    s.micLine("H0002", 20, 21, -44.0);
    s.micLine("H0003", 30, 31, -44.1);
    s.micLine("H0004", 40, 41, -20.0);  // louder than the user: lifted as well
    // The single span ends at 5 s. The other three lines begin 15 s or more later, too far for the
    // nearest-span rule, so they reach the lifting step without a speaker.
    s.snapshots[Track::me] = snapshot({span(0, 5, 1)});
    const Result result = s.finish();

    const auto& lifted = lineWithID(result.lines, "H0002");
    EXPECT_EQ(lifted.speaker, SpeakerLabel::me());
    EXPECT_EQ(lifted.speakerId, 1);
    const auto& kept = lineWithID(result.lines, "H0003");
    EXPECT_EQ(kept.speaker, SpeakerLabel::unknown());
    EXPECT_EQ(kept.speakerId, std::nullopt);
    EXPECT_EQ(lineWithID(result.lines, "H0004").speaker, SpeakerLabel::me());
    // U1 (speaker 1 becomes me) first, then the lifted lines in order.
    ASSERT_EQ(s.sent.size(), 3u);
    // Events follow the order of the steps: the user's own line is relabelled before the leftovers
    // are lifted. H0003 keeps its label and sends nothing.
    EXPECT_EQ(s.sent[0].id, "U1");
    EXPECT_EQ(s.sent[1].id, "H0002");
    EXPECT_EQ(s.sent[2].id, "H0004");
    // Lifted lines do not count as the user's microphone statistics.
    ASSERT_EQ(result.micSpeakerStats.size(), 1u);
    EXPECT_EQ(result.micSpeakerStats[0].levelDB, -38.0);
}

TEST(UnifiedFinalPass, QuietMicrophoneVoicesGoToTheBackgroundOnlyWhenAsked) {
    for (bool drop : {true, false}) {
        SCOPED_TRACE(drop);
        // Six entries are needed so that ids 5 and 6 exist; speakers 2 to 4 stay silent.
        Scenario s({Track::me, Track::me, Track::me, Track::me, Track::me, Track::me});
        s.config.dropBackground = drop;
        s.registry.setSpeech({{1, 10.0}, {5, 2.0}, {6, 2.0}}, Track::me, {});
        s.userSpeaks();                     // -38 dB
        // The limit is inclusive: -38 - 12 = -50.0 goes to the background, while -49.9 in the next
        // line stays.
        s.micLine("H0002", 10, 12, -50.0);  // exactly 12 dB below
        s.micLine("H0003", 20, 22, -49.9);
        s.snapshots[Track::me] = snapshot({span(0, 5, 1), span(10, 12, 5), span(20, 22, 6)});
        const Result result = s.finish();

        // Speakers 5 and 6 both count as people in the room, even when the line of speaker 5 goes
        // to the background.
        EXPECT_EQ(result.frontEnd.roomSpeakers, 2);
        EXPECT_FALSE(speakerWithID(result, 6).isBackground);
        EXPECT_FALSE(speakerWithID(result, 1).isBackground);
        if (drop) {
            ASSERT_EQ(result.backgroundLines.size(), 1u);
            EXPECT_EQ(result.backgroundLines[0].id, "H0002");
            EXPECT_EQ(result.backgroundLines[0].speaker, SpeakerLabel::speaker(5));
            // The line is moved, not copied, so looking it up among the normal lines has to fail.
            EXPECT_THROW(lineWithID(result.lines, "H0002"), std::runtime_error);
            EXPECT_TRUE(speakerWithID(result, 5).isBackground);
            EXPECT_EQ(result.frontEnd.backgroundLines, 1);
            // The user's level is reported when the background step runs and stays empty
            // otherwise.
            EXPECT_EQ(result.frontEnd.meLevelDB, -38.0);
        } else {
            EXPECT_TRUE(result.backgroundLines.empty());
            EXPECT_FALSE(speakerWithID(result, 5).isBackground);
            EXPECT_EQ(result.frontEnd.backgroundLines, 0);
            EXPECT_EQ(result.frontEnd.meLevelDB, std::nullopt);
        }
        EXPECT_EQ(result.lines.size(), drop ? 2u : 3u);
    }
}

TEST(UnifiedFinalPass, BackgroundSpeakerWithAnotherLineLeftIsNotMarked) {
    Scenario s({Track::me, Track::me});
    s.config.dropBackground = true;
    s.registry.setSpeech({{1, 10.0}, {2, 4.0}}, Track::me, {});
    s.userSpeaks();
    // This is 17 dB below the user and goes to the background. The next line is 2 dB below and
    // stays, so speaker 2 still has a line in the transcript and keeps its normal standing.
    s.micLine("H0002", 10, 12, -55.0);
    s.micLine("H0003", 20, 22, -40.0);  // speaker 2 again, loud enough to stay
    s.snapshots[Track::me] = snapshot({span(0, 5, 1), span(10, 12, 2), span(20, 22, 2)});
    const Result result = s.finish();
    EXPECT_EQ(result.backgroundLines.size(), 1u);
    EXPECT_FALSE(speakerWithID(result, 2).isBackground);
}

TEST(UnifiedFinalPass, TheUsersVoiceInTheCallAudioIsOwnVoiceBleed) {
    Scenario s({Track::me, Track::others, Track::others, Track::others});
    s.registry.setSpeech({{1, 10.0}}, Track::me, {});
    // Speaker 1 has speech on both tracks. Having been chosen as the user on the microphone, the
    // same id marks its call spans as the user's voice coming back.
    s.registry.setSpeech({{1, 3.0}, {3, 5.0}, {4, 2.0}}, Track::others, {});
    s.userSpeaks();
    s.ownSpeech = {{0, 5}};
    s.callLine("H0002", 10, 15);
    s.snapshots[Track::me] = snapshot({span(0, 5, 1)});
    // The user's id in the call audio without a call line (outside the
    // user's own speech, so only the decision tells); speaker 4 only while
    // the user talks, without a line of its own; speaker 3 speaks.
    s.snapshots[Track::others] = snapshot({span(6, 8, 1), span(1, 3, 4), span(10, 15, 3)});
    const Result result = s.finish();

    // Two different reasons lead here: speaker 1 is the user, and speaker 4 is heard just from 1
    // to 3 s, inside the user's speech from 0 to 5 s.
    EXPECT_EQ(result.ownVoiceBleedSpeakers, (std::vector<std::int64_t>{1, 4}));
    // Bleed is taken out of the call's spans. The microphone's spans keep the user, as the next
    // check shows.
    EXPECT_EQ(distinctDisplays(result.diarization), (std::set<std::int64_t>{3}));
    EXPECT_EQ(distinctDisplays(result.micDiarization), (std::set<std::int64_t>{1}));
    EXPECT_EQ(lineWithID(result.lines, "H0002").speaker, SpeakerLabel::speaker(3));
}

TEST(UnifiedFinalPass, WithoutADecisionEveryLineCarriesItsNumberAgain) {
    Scenario s({Track::me, Track::others});
    s.registry.setSpeech({{1, 10.0}}, Track::me, {});
    s.registry.setSpeech({{2, 10.0}}, Track::others, {});
    s.micLine("H0001", 0, 5, -38);  // no floor: the heuristic cannot decide
    s.callLine("H0002", 6, 9);
    // During the run speaker 1 had been taken for the user.
    s.attribution.setMe({1});
    // The recorded decision and the attribution have to agree, as they would after a live decision
    // for speaker 1. The pass then has something to take back.
    s.meState.record(s.registry.identities(),
                     MeResolver::Decision{1, MeEvidence::nearField(31), {}});
    s.snapshots[Track::me] = snapshot({span(0, 5, 1)});
    s.snapshots[Track::others] = snapshot({span(6, 9, 2)});
    const Result result = s.finish();

    const auto& mine = lineWithID(result.lines, "H0001");
    EXPECT_EQ(mine.speaker, SpeakerLabel::speaker(1));
    // Taking the decision back changes the line from the user to speaker 1, and that change has to
    // be sent.
    ASSERT_EQ(s.sent.size(), 1u);  // the call line never changed
    EXPECT_EQ(s.sent[0], mine);
    EXPECT_TRUE(s.attribution.meIDs().empty());
    // The run had chosen speaker 1 and ends with nobody chosen, which is counted as one change.
    EXPECT_EQ(result.meChanges, 1);
    for (const auto& speaker : result.speakers) EXPECT_FALSE(speaker.isMe);
    ASSERT_EQ(s.rosters.size(), 1u);
    EXPECT_TRUE(meIDsOf(s.rosters[0]).empty());
    // With no user chosen, speaker 1 is simply a voice heard on the microphone and counts as a
    // person in the room.
    EXPECT_EQ(result.frontEnd.roomSpeakers, 1);
}
