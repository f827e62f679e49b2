/*
 * Drives a SampleLiveSession through recording, pausing, streaming, renaming and model loading on
 * a ManualMainExecutor whose clock the tests move by hand. SampleSessionRig ties the two together:
 * a test acts on the session, advances the clock where timing matters, then reads the getters
 * back. Where announcements matter, a Changes counter is created after the setup calls, so its
 * figures cover just the steps under test. SampleData supplies the expected lines, timeline,
 * summary and names. At the end the shared LiveSessionContract suite runs on the same rig through
 * SampleSessionFactory.
 */
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/ContractKit/LiveSessionContract.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

using LiveTopic = LiveSession::Topic;
using Changes = ContractKit::ChangeCounter<LiveSession>;
using SessionSetup = SampleLiveSession::Setup;

// The executor and a session on it, the session released first and its
// waits then wound up, so no coroutine outlives the test.
struct SampleSessionRig {
    // Declared before the session because members are built in this order and the session's
    // constructor is handed the executor.
    OrvoRuntime::ManualMainExecutor executor;
    std::shared_ptr<SampleLiveSession> session;

    // Without a setup the session is idle, holds three partial words and has its ticker enabled,
    // so ticks begin once a test calls start().
    explicit SampleSessionRig(SessionSetup setup = {})
        : session(std::make_shared<SampleLiveSession>(executor, setup)) {}
    // Plain member destruction would also drop the session first, but nothing would run the queue
    // in between. Draining it here, while the executor still exists, lets the waiting coroutines
    // finish. A test that kept its own copy of the session pointer would defeat this, as the reset
    // would then not destroy the session.
    ~SampleSessionRig() {
        session.reset();
        executor.runQueued();
    }
};

// A recording session without the ticker, so only the test moves anything.
SessionSetup stillRecording() {
    // In order: state, elapsed seconds, partial word count and whether the ticker runs. Without
    // the ticker the 782 seconds stay put however far a test advances the clock, so a stream can
    // be timed with no other timer mixed in.
    return {LiveState::recording, 782, 2, false};
}

// Gives the typed contract suite a fresh rig per make() call, so two subjects share neither
// session nor clock.
struct SampleSessionFactory {
    static ContractKit::LiveSessionSubject make() {
        auto rig = std::make_shared<SampleSessionRig>();
        // An aliasing shared_ptr: it points at the session but shares ownership of the rig.
        // Whoever holds it keeps the executor alive too, and the rig's reset and drain run when
        // the last owner lets go. Copying rig->session instead would let the session outlive its
        // executor.
        std::shared_ptr<LiveSession> session(rig, rig->session.get());
        return {session,
                [rig](QCoro::Task<void> task) { rig->executor.runUntilDone(std::move(task)); },
                rig};
    }
};

std::vector<std::string> idsOf(const std::vector<TranscriptLine>& lines) {
    std::vector<std::string> ids;
    for (const auto& line : lines) ids.push_back(line.id);
    return ids;
}

// Works the expected ids out from the demo data by exact language, not through
// SampleLiveSession::isAllowed, so an error in that rule can't hide in the expectation. Mixed
// lines come back only if the caller names LineLanguage::mixed; demo order is kept.
std::vector<std::string> demoLineIDs(const std::set<LineLanguage>& languages) {
    std::vector<std::string> ids;
    for (const auto& line : SampleData::liveLines()) {
        if (languages.count(line.language) > 0) ids.push_back(line.id);
    }
    return ids;
}

// Counts spaces and adds one, so it holds for words joined by single spaces: "one two" has one
// space and gives 2. A doubled or trailing space would count as one more word; empty text gives 0.
std::size_t wordCount(const std::string& text) {
    std::size_t words = text.empty() ? 0 : 1;
    for (char c : text) words += c == ' ';
    return words;
}

TEST(SampleLiveSession, TheCompositionRootsSessionStartsIdleOnTheDemoMeeting) {
    SampleSessionRig rig;
    SampleLiveSession& session = *rig.session;
    EXPECT_EQ(session.state(), LiveState::idle);
    EXPECT_EQ(session.title(), "Loan Origination – Requirement Workshop");
    EXPECT_EQ(session.partial(), std::nullopt);
    EXPECT_EQ(session.levels(), InputLevels{});
    EXPECT_EQ(session.lines(), SampleData::liveLines());
    EXPECT_EQ(session.filteredLineCount(), 0);
    // l7 comes with the sample itself, so later tests find it whenever they compare the whole
    // bookmark set.
    EXPECT_EQ(session.bookmarks(), std::set<std::string>{"l7"});
    EXPECT_EQ(session.highlights(), std::set<std::string>{"l8"});
    EXPECT_EQ(session.speechModels(), SpeechModelState::ready());
    EXPECT_EQ(session.summaryState(), LiveSummaryState::ok);
    EXPECT_EQ(session.summary(), SampleData::liveSummary());
    EXPECT_EQ(session.timeline(), SampleData::liveTimeline());
    EXPECT_EQ(session.recordedMeetingID(), "loan");
    // thanh starts under a placeholder, which later tests end by a rename, an override name or
    // finish(); zofia shows the demo name from the beginning.
    EXPECT_EQ(session.displayName("thanh"), "Speaker 3");
    EXPECT_TRUE(session.isUnnamed("thanh"));
    EXPECT_FALSE(session.isUnnamed("zofia"));
    EXPECT_EQ(session.displayName("zofia"), SampleData::person("zofia").name);
    EXPECT_EQ(session.allowedLanguages(), defaultAllowedSpokenLanguages());
    EXPECT_TRUE(session.aiEnabled());
    EXPECT_EQ(session.frontEnd(), CaptureFrontEnd::standard());
    EXPECT_EQ(session.sources(), CaptureSources::both());
    EXPECT_EQ(session.partialWordCount(), 3);
    EXPECT_EQ(rig.executor.timerCount(), 0u) << "idle, nothing ticks";
}

TEST(SampleLiveSession, TheTickerRunsFromTheStartOfARecordingUntilItEnds) {
    SampleSessionRig rig;
    SampleLiveSession& session = *rig.session;
    rig.executor.advance(4 * SampleLiveSession::tickSeconds);
    EXPECT_EQ(session.halfTicks(), 0) << "an idle session keeps the app at rest";
    session.start();
    EXPECT_EQ(rig.executor.timerCount(), 1u) << "the ticker waits for its first tick";
    rig.executor.advance(SampleLiveSession::tickSeconds);
    // One tick has passed. The ticker goes on through the pause, so the next advance makes it 2;
    // it takes finish() to stop it.
    session.pause();
    rig.executor.advance(SampleLiveSession::tickSeconds);
    EXPECT_EQ(session.halfTicks(), 2) << "a pause keeps the ticker's rhythm";
    rig.executor.runUntilDone(session.finish());
    rig.executor.advance(4 * SampleLiveSession::tickSeconds);
    EXPECT_EQ(session.halfTicks(), 2);
    EXPECT_EQ(rig.executor.timerCount(), 0u) << "the ticker ended with the recording";
    // halfTicks runs on across recordings: start() doesn't set it back, so the first tick of the
    // second recording makes 3, not 1.
    session.start();
    rig.executor.advance(SampleLiveSession::tickSeconds);
    EXPECT_EQ(session.halfTicks(), 3) << "the next recording ticks again";
}

TEST(SampleLiveSession, FourTicksOfARecordingMoveClockMetersAndPartialLine) {
    SampleSessionRig rig;
    SampleLiveSession& session = *rig.session;
    session.start();
    // Created after start(), whose own announcements would otherwise add to the counts below.
    Changes changes(session);
    rig.executor.advance(4 * SampleLiveSession::tickSeconds);
    // Two half-ticks make a second, so 4 give 2 seconds and two elapsed announcements. Meters and
    // partial line move on each tick: the phase grows by 0.6 a tick to 2.4 and the word count goes
    // from 3 to 7.
    EXPECT_EQ(session.halfTicks(), 4);
    EXPECT_EQ(session.elapsedSeconds(), 2);
    EXPECT_NEAR(session.levelPhase(), 2.4, 1e-12);
    EXPECT_EQ(session.partialWordCount(), 7);
    EXPECT_EQ(wordCount(session.partial()->text), 7u);
    EXPECT_EQ(changes.of(LiveTopic::elapsed), 2u);
    EXPECT_EQ(changes.of(LiveTopic::levels), 4u);
    EXPECT_EQ(changes.of(LiveTopic::partial), 4u);
    const InputLevels levels = session.levels();
    // Both meters are sines of the one phase. The microphone's swings 0.3 around 0.5, thus between
    // 0.2 and 0.8; the others' swings 0.25 around 0.35, thus between 0.1 and 0.6, at 1.7 times the
    // rate.
    EXPECT_NEAR(levels.me, std::sin(2.4) * 0.3 + 0.5, 1e-12);
    EXPECT_NEAR(levels.others, std::sin(1.7 * 2.4) * 0.25 + 0.35, 1e-12);
}

TEST(SampleLiveSession, ThePartialLineGrowsToTheSentenceHoldsItAndStartsOver) {
    SampleSessionRig rig({LiveState::recording, 0, 0, true});
    SampleLiveSession& session = *rig.session;
    // The table below is written for a sentence of 20 words, so a changed demo text stops the test
    // here, where the cause is plain.
    ASSERT_EQ(SampleData::partialWords().size(), 20u);
    std::vector<std::size_t> shown;
    for (int tick = 0; tick < 26; ++tick) {
        rig.executor.advance(SampleLiveSession::tickSeconds);
        shown.push_back(wordCount(session.partial()->text));
    }
    // Tick 1 brings the count to 1 but shows the minimum of two words, tick 2 shows two, then each
    // tick adds one until all 20 stand at tick 20. The full sentence holds through tick 25, six
    // readings in all, and tick 26 begins again at two.
    const std::vector<std::size_t> expected{2,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                            14, 15, 16, 17, 18, 19, 20, 20, 20, 20, 20, 20, 2};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(session.partial()->time, "13:02");
    EXPECT_EQ(session.partial()->speakerID, "thanh");
}

// A second is counted when an even half-tick arrives while recording. Half-tick 2 falls in the
// pause, so its second is lost and not made up on resume; half-tick 4 brings the first one,
// although three ticks passed while recording.
TEST(SampleLiveSession, TicksWhilePausedKeepTheSecondsOnTheTickersRhythm) {
    SampleSessionRig rig;
    SampleLiveSession& session = *rig.session;
    const double tick = SampleLiveSession::tickSeconds;
    session.start();
    rig.executor.advance(tick);  // half-tick 1
    session.pause();
    rig.executor.advance(tick);  // half-tick 2, a second boundary passed while paused
    EXPECT_EQ(session.halfTicks(), 2);
    EXPECT_EQ(session.elapsedSeconds(), 0);
    EXPECT_NEAR(session.levelPhase(), 0.6, 1e-12) << "the meters stand still while paused";
    EXPECT_EQ(session.partialWordCount(), 4);
    session.resume();
    rig.executor.advance(tick);  // half-tick 3
    EXPECT_EQ(session.elapsedSeconds(), 0);
    rig.executor.advance(tick);  // half-tick 4
    EXPECT_EQ(session.elapsedSeconds(), 1);
}

TEST(SampleLiveSession, LevelsFollowStateSourcesAndTheSilentBanner) {
    struct Case {
        const char* what;
        LiveState state;
        CaptureSources sources;
        std::optional<LiveBannerKind> banner;
        InputLevels levels;
    };
    // The rigs in the loop have no ticker, so the phase stays 0, both sines are 0 and the meters
    // rest at 0.5 and 0.35. That is why they can be compared exactly. A source switched off reads
    // 0, as do both meters when idle or paused.
    const Case cases[] = {
        {"idle", LiveState::idle, CaptureSources::both(), std::nullopt, {0, 0}},
        {"paused", LiveState::paused, CaptureSources::both(), std::nullopt, {0, 0}},
        {"recording", LiveState::recording, CaptureSources::both(), std::nullopt, {0.5, 0.35}},
        {"silent", LiveState::recording, CaptureSources::both(), LiveBannerKind::silent, {0.5, 0}},
        {"echo", LiveState::recording, CaptureSources::both(), LiveBannerKind::echo, {0.5, 0.35}},
        {"mic off",
         LiveState::recording,
         CaptureSources::systemAudioOnly(),
         std::nullopt,
         {0, 0.35}},
        {"system off",
         LiveState::recording,
         CaptureSources::microphoneOnly(),
         std::nullopt,
         {0.5, 0}},
    };
    for (const auto& c : cases) {
        SampleSessionRig rig({c.state, 0, 3, false});
        rig.session->setSources(c.sources);
        rig.session->setBanner(c.banner);
        EXPECT_EQ(rig.session->levels(), c.levels) << c.what;
    }

    // Silence on the call leaves the microphone's meter moving.
    SampleSessionRig rig({LiveState::recording, 0, 3, true});
    rig.session->setBanner(LiveBannerKind::silent);
    rig.executor.advance(SampleLiveSession::tickSeconds);
    EXPECT_NEAR(rig.session->levels().me, std::sin(0.6) * 0.3 + 0.5, 1e-12);
    EXPECT_EQ(rig.session->levels().others, 0);
}

TEST(SampleLiveSession, SettersAnnounceRealChangesOnceWithWhatTheyMove) {
    SampleSessionRig rig(stillRecording());
    SampleLiveSession& session = *rig.session;
    Changes changes(session);
    // These calls pass values the session already holds, and resume() finds it recording. A setter
    // that announced without comparing first would show up in the total.
    session.setBanner(std::nullopt);
    session.setSources(CaptureSources::both());
    session.setAllowedLanguages(defaultAllowedSpokenLanguages());
    session.setSpeakerOverrides({});
    session.setAIEnabled(true);
    session.setSummaryState(LiveSummaryState::ok);
    session.setFrontEnd(CaptureFrontEnd::standard());
    session.setSpeakersInBackground(true);
    session.setKeepsModelsLoaded(true);
    session.simulateSpeechModels(SpeechModelState::ready(), std::nullopt);
    session.resume();
    EXPECT_EQ(changes.total(), 0u) << "equal values are stored silently";

    // The silent banner takes the others meter from 0.35 to 0, offline brings it back and echo
    // leaves it alone. Levels are thus announced when a meter's value moves, not merely because
    // the banner changed.
    session.setBanner(LiveBannerKind::silent);
    EXPECT_EQ(changes.of(LiveTopic::banner), 1u);
    EXPECT_EQ(changes.of(LiveTopic::levels), 1u);
    session.setBanner(LiveBannerKind::offline);
    EXPECT_EQ(changes.of(LiveTopic::banner), 2u);
    EXPECT_EQ(changes.of(LiveTopic::levels), 2u) << "the others meter came back";
    session.setBanner(LiveBannerKind::echo);
    EXPECT_EQ(changes.of(LiveTopic::levels), 2u) << "the meters did not move";

    SpeakerOverrides names;
    names.names["marek"] = "Marek K.";
    // Drops the banner counts, so the figures from here on belong to the override name and to
    // stop().
    changes.reset();
    session.setSpeakerOverrides(names);
    EXPECT_EQ(changes.of(LiveTopic::speakerNames), 1u);
    EXPECT_EQ(changes.of(LiveTopic::lines), 0u) << "a name moves no line";
    EXPECT_EQ(changes.of(LiveTopic::timeline), 0u);

    // stop() leaves the session paused, which takes the meters from their resting values to 0,
    // hence one levels announcement beside the state.
    session.stop();
    EXPECT_EQ(changes.of(LiveTopic::state), 1u);
    EXPECT_EQ(changes.of(LiveTopic::levels), 1u);
    EXPECT_EQ(changes.of(LiveTopic::partial), 0u) << "a paused session keeps its partial line";
}

// The result matches a count raised to at least two and then cut to the list's size, in that
// order: count 0 on a one-word list becomes 2, then 1, and gives "only". An empty list gives empty
// text.
TEST(SampleLiveSession, ThePartialLineShowsTwoToAllWordsEvenOfAShortList) {
    const std::vector<std::string> three{"one", "two", "three"};
    struct Case {
        std::vector<std::string> words;
        std::int64_t count;
        std::string text;
    };
    const Case cases[] = {
        {three, 0, "one two"},        {three, 1, "one two"},
        {three, 2, "one two"},        {three, 3, "one two three"},
        {three, 40, "one two three"}, {{"only"}, 0, "only"},
        {{"only"}, 5, "only"},        {{}, 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SampleLiveSession::partialText(c.words, c.count), c.text)
            << c.words.size() << " words, count " << c.count;
    }
}

// A mixed line passes if vi or en is allowed, so fr alone doesn't admit it; a line in a single
// language needs that very language in the set. An empty set lets nothing through, it doesn't mean
// "no filter".
TEST(SampleLiveSession, TheLanguageRule) {
    using L = LineLanguage;
    using S = SpokenLanguage;
    struct Case {
        L line;
        std::set<S> allowed;
        bool passes;
    };
    const Case cases[] = {
        {L::mixed, {S::vi}, true},      {L::mixed, {S::en}, true},
        {L::mixed, {S::fr}, false},     {L::mixed, {}, false},
        {L::vi, {S::vi}, true},         {L::en, {S::vi}, false},
        {L::en, {S::vi, S::en}, true},  {L::fr, {S::fr}, true},
        {L::ru, {S::vi, S::en}, false}, {L::vi, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SampleLiveSession::isAllowed(c.line, c.allowed), c.passes)
            << rawValue(c.line) << " in " << label(c.allowed);
    }
}

TEST(SampleLiveSession, AllowedLanguagesFilterTheDemoLinesButNeverStreamedOnes) {
    SampleSessionRig rig(stillRecording());
    SampleLiveSession& session = *rig.session;
    // s0 arrives at 0.1 and settles at 0.3, s1 arrives at 0.4, well inside the second advanced
    // below. Streamed lines are tagged en, so their staying visible under a vi-only filter shows
    // that the filter passes them by.
    session.streamLines(0.1, 2);
    rig.executor.advance(1);
    ASSERT_EQ(session.streamed().size(), 2u);

    Changes changes(session);
    session.setAllowedLanguages({SpokenLanguage::vi});
    std::vector<std::string> expected = demoLineIDs({LineLanguage::vi, LineLanguage::mixed});
    expected.insert(expected.end(), {"s0", "s1"});
    EXPECT_EQ(idsOf(session.lines()), expected);
    // The 13 demo lines split into 8 en, 2 vi and 3 mixed. Allowing vi hides the 8, allowing
    // nothing hides all 13, and allowing en hides just the 2, as mixed lines pass with either.
    // Streamed lines never enter this count.
    EXPECT_EQ(session.filteredLineCount(),
              static_cast<std::int64_t>(demoLineIDs({LineLanguage::en}).size()));
    EXPECT_EQ(session.filteredLineCount(), 8);
    EXPECT_EQ(changes.of(LiveTopic::allowedLanguages), 1u);
    EXPECT_EQ(changes.of(LiveTopic::lines), 1u);
    EXPECT_EQ(changes.of(LiveTopic::lineCounts), 1u);

    session.setAllowedLanguages({});
    EXPECT_EQ(idsOf(session.lines()), (std::vector<std::string>{"s0", "s1"}));
    EXPECT_EQ(session.filteredLineCount(), 13);

    session.setAllowedLanguages({SpokenLanguage::en});
    expected = demoLineIDs({LineLanguage::en, LineLanguage::mixed});
    expected.insert(expected.end(), {"s0", "s1"});
    EXPECT_EQ(idsOf(session.lines()), expected);
    EXPECT_EQ(session.filteredLineCount(), 2);
}

TEST(SampleLiveSession, RenamingStoresTheTrimmedNameAndTheDefaultNameClearsIt) {
    const std::string demoName = SampleData::person("thanh").name;
    {
        SampleSessionRig rig;
        rig.session->rename("thanh", "  Anh Thanh \n");
        EXPECT_EQ(rig.session->displayName("thanh"), "Anh Thanh");
        EXPECT_FALSE(rig.session->isUnnamed("thanh"));
        EXPECT_TRUE(rig.session->speakerOverrides().isEmpty()) << "renaming edits no override";
    }
    // Four ways to clear a name: the demo name itself, text that trims to nothing, an empty string
    // and no value.
    const std::optional<std::string> clearing[] = {demoName, " \t\n ", std::string(), std::nullopt};
    for (const auto& name : clearing) {
        SampleSessionRig rig;
        // Done before the counter exists, so the single announcement below is the clearing. What
        // then returns is the demo name and not "Speaker 3", because this first rename already
        // ended the placeholder.
        rig.session->rename("thanh", "Anh Thanh");
        Changes changes(*rig.session);
        rig.session->rename("thanh", name);
        EXPECT_EQ(rig.session->displayName("thanh"), demoName) << name.value_or("(none)");
        EXPECT_FALSE(rig.session->isUnnamed("thanh"));
        EXPECT_EQ(changes.of(LiveTopic::speakerNames), 1u);
    }
    // Clearing a name that was never given still ends the placeholder.
    SampleSessionRig rig;
    rig.session->rename("thanh", std::nullopt);
    EXPECT_EQ(rig.session->displayName("thanh"), demoName);
    EXPECT_FALSE(rig.session->isUnnamed("thanh"));
}

// The lookup goes from the given name to the override name to the placeholder. A given name is
// kept apart from the overrides, so removing them afterwards leaves it standing.
TEST(SampleLiveSession, NamesBeatOverrideNamesWhichBeatThePlaceholder) {
    SampleSessionRig rig;
    SampleLiveSession& session = *rig.session;
    SpeakerOverrides overrides;
    overrides.names["thanh"] = "T. Nguyen";
    session.setSpeakerOverrides(overrides);
    EXPECT_FALSE(session.isUnnamed("thanh"));
    EXPECT_EQ(session.displayName("thanh"), "T. Nguyen");
    session.rename("thanh", "Thanh");
    EXPECT_EQ(session.displayName("thanh"), "Thanh");
    session.setSpeakerOverrides({});
    EXPECT_EQ(session.displayName("thanh"), "Thanh");
    EXPECT_FALSE(session.isUnnamed("thanh")) << "the placeholder went with the rename";
}

TEST(SampleLiveSession, AMergeMovesLinesTimelineAndPartialLineOnTheNextRead) {
    SampleSessionRig rig(stillRecording());
    SampleLiveSession& session = *rig.session;
    // Held by value, so they still carry the speakers from before the merge when compared below.
    const auto before = session.lines();
    const auto segmentsBefore = session.timeline();

    SpeakerOverrides overrides;
    // Each entry maps a speaker to the one that takes over. The "s4" below is a speaker id and has
    // nothing to do with the streamed line ids s0, s1 and on.
    overrides.merged["zofia"] = "marek";
    overrides.merged["thanh"] = "s4";
    Changes changes(session);
    session.setSpeakerOverrides(overrides);
    EXPECT_EQ(changes.of(LiveTopic::lines), 1u);
    EXPECT_EQ(changes.of(LiveTopic::timeline), 1u);
    EXPECT_EQ(changes.of(LiveTopic::partial), 1u);

    const auto after = session.lines();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::string& was = before[i].speakerID;
        const std::string expected = was == "zofia" ? "marek" : was == "thanh" ? "s4" : was;
        EXPECT_EQ(after[i].speakerID, expected) << after[i].id;
        // A merge changes who speaks, not what was said or when: line count, texts and segment
        // starts must match the earlier copies.
        EXPECT_EQ(after[i].text, before[i].text);
    }
    const auto segments = session.timeline();
    ASSERT_EQ(segments.size(), segmentsBefore.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string& was = segmentsBefore[i].speakerID;
        EXPECT_EQ(segments[i].speakerID, was == "zofia" ? "marek" : was == "thanh" ? "s4" : was);
        EXPECT_EQ(segments[i].start, segmentsBefore[i].start);
    }
    EXPECT_EQ(session.partial()->speakerID, "s4");
}

TEST(SampleLiveSession, StartFromIdleForgetsSpeakerEditsStartFromAPauseKeepsThem) {
    SpeakerOverrides overrides;
    overrides.merged["zofia"] = "marek";

    // The setup puts 40 seconds on the session so that the fall to 0 can be seen. Both starts
    // reset the elapsed time; they differ in the speaker edits, which a start from a pause keeps.
    SampleSessionRig idle({LiveState::idle, 40, 3, false});
    idle.session->setSpeakerOverrides(overrides);
    idle.session->start();
    EXPECT_TRUE(idle.session->speakerOverrides().isEmpty());
    EXPECT_EQ(idle.session->state(), LiveState::recording);
    EXPECT_EQ(idle.session->elapsedSeconds(), 0);

    SampleSessionRig paused({LiveState::paused, 40, 3, false});
    paused.session->setSpeakerOverrides(overrides);
    paused.session->rename("thanh", "Anh Thanh");
    paused.session->start();
    EXPECT_EQ(paused.session->state(), LiveState::recording);
    EXPECT_EQ(paused.session->elapsedSeconds(), 0);
    EXPECT_EQ(paused.session->speakerOverrides(), overrides);
    EXPECT_EQ(paused.session->displayName("thanh"), "Anh Thanh");

    SampleSessionRig stopped;
    stopped.session->stop();
    EXPECT_EQ(stopped.session->state(), LiveState::paused);
}

TEST(SampleLiveSession, FinishNamesTheStakeholderAndKeepsTheRecording) {
    SampleSessionRig rig(stillRecording());
    SampleLiveSession& session = *rig.session;
    session.toggleBookmark("l3");
    // finish() returns a task, so the executor has to drive it to its end before the results can
    // be read.
    rig.executor.runUntilDone(session.finish());
    EXPECT_EQ(session.state(), LiveState::idle);
    EXPECT_FALSE(session.isUnnamed("thanh"));
    EXPECT_EQ(session.displayName("thanh"), SampleData::person("thanh").name);
    EXPECT_EQ(session.recordedMeetingID(), "loan");
    EXPECT_EQ(session.elapsedSeconds(), 782);
    EXPECT_EQ(session.bookmarks(), (std::set<std::string>{"l3", "l7"}));
    EXPECT_EQ(session.lines(), SampleData::liveLines());
}

TEST(SampleLiveSession, BookmarkNowTogglesTheLastLineAndNothingWithoutLines) {
    SampleSessionRig rig(stillRecording());
    SampleLiveSession& session = *rig.session;
    // l9 is the last demo line and nothing has streamed, so it is the one toggled; the second call
    // takes it out again.
    session.bookmarkNow();
    EXPECT_EQ(session.bookmarks(), (std::set<std::string>{"l7", "l9"}));
    session.bookmarkNow();
    EXPECT_EQ(session.bookmarks(), std::set<std::string>{"l7"});

    // With no language allowed the session shows no line, and bookmarkNow() must then neither
    // touch a bookmark nor announce anything.
    session.setAllowedLanguages({});
    Changes changes(session);
    session.bookmarkNow();
    EXPECT_EQ(session.bookmarks(), std::set<std::string>{"l7"});
    EXPECT_EQ(changes.total(), 0u);
}

TEST(SampleLiveSession, RetryingTheSummaryFollowsTheAISwitch) {
    SampleSessionRig rig;
    rig.session->setSummaryState(LiveSummaryState::error);
    rig.session->retrySummary();
    EXPECT_EQ(rig.session->summaryState(), LiveSummaryState::ok);
    // With the AI switched off, a retry ends in off rather than ok, so it can't bring the summary
    // back against the switch.
    rig.session->setAIEnabled(false);
    rig.session->retrySummary();
    EXPECT_EQ(rig.session->summaryState(), LiveSummaryState::off);
}

TEST(SampleLiveSession, AModelLoadPreparesThenTurnsReadyAfterItsDelay) {
    SampleSessionRig rig;
    SampleLiveSession& session = *rig.session;
    session.simulateSpeechModels(SpeechModelState::notLoaded(), 2.0);
    EXPECT_EQ(session.modelsReadyAfter(), 2.0);
    session.loadSpeechModels();
    EXPECT_EQ(session.speechModels(), SpeechModelState::preparing());
    session.loadSpeechModels();  // already preparing: no second load
    // The delay runs from the load at time 0, so 1.999 is just short of it and 2.0 reaches it.
    rig.executor.advanceTo(1.999);
    EXPECT_EQ(session.speechModels(), SpeechModelState::preparing());
    rig.executor.advanceTo(2.0);
    EXPECT_EQ(session.speechModels(), SpeechModelState::ready());

    session.simulateSpeechModels(SpeechModelState::notLoaded(), std::nullopt);
    // Without a delay the load still passes through preparing and needs a turn of the queue. The
    // counter starts once the state is back at not loaded, so its two announcements are preparing
    // and ready.
    Changes changes(session);
    session.loadSpeechModels();
    EXPECT_EQ(session.speechModels(), SpeechModelState::preparing());
    rig.executor.runQueued();
    EXPECT_EQ(session.speechModels(), SpeechModelState::ready()) << "on the next turn";
    EXPECT_EQ(changes.of(LiveTopic::speechModels), 2u);
}

TEST(SampleLiveSession, OnlyAModelStateNotLoadedYetStartsALoad) {
    const SpeechModelState states[] = {SpeechModelState::unavailable("Speech models not installed"),
                                       SpeechModelState::preparing(), SpeechModelState::ready()};
    for (const auto& state : states) {
        SampleSessionRig rig({LiveState::idle, 0, 3, false});
        // The delay of 1.0 lies well inside the 5 seconds advanced, so a load started by mistake
        // would have ended by then. A preparing state set this way has no load behind it and
        // therefore stays.
        rig.session->simulateSpeechModels(state, 1.0);
        Changes changes(*rig.session);
        rig.session->loadSpeechModels();
        rig.executor.advance(5);
        EXPECT_EQ(rig.session->speechModels(), state) << static_cast<int>(state.kind);
        EXPECT_EQ(changes.total(), 0u);
    }
}

TEST(SampleLiveSession, StreamedLinesArriveOnTheIntervalAndPendingOnesSettle) {
    SampleSessionRig rig(stillRecording());
    SampleLiveSession& session = *rig.session;
    std::map<std::string, std::string> arrivedAs;
    std::map<std::string, double> arrivedAt;
    QObject::connect(&session, &SampleLiveSession::sampleChanged,
                     [&](SampleLiveSession::SampleTopic topic) {
                         if (topic != SampleLiveSession::SampleTopic::streamed) return;
                         for (const auto& line : session.streamed()) {
                             // emplace succeeds only the first time an id is seen, so both maps
                             // keep a line's first speaker and arrival time, and later signals
                             // about the same line change neither.
                             if (arrivedAs.emplace(line.id, line.speakerID).second) {
                                 arrivedAt[line.id] = rig.executor.now();
                             }
                         }
                     });

    session.streamLines(0.1, 7);
    rig.executor.advance(2);
    const auto& lines = session.streamed();
    EXPECT_EQ(idsOf(lines), (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4", "s5", "s6"}));
    std::vector<std::string> times, speakers;
    for (const auto& line : lines) {
        times.push_back(line.time);
        speakers.push_back(line.speakerID);
        EXPECT_EQ(line.language, LineLanguage::en);
        EXPECT_EQ(line.text, "Streamed line " + line.id.substr(1) +
                                 ": the team keeps talking about the same document upload flow "
                                 "for a while.");
        EXPECT_FALSE(line.startSeconds || line.endSeconds || line.source || line.speakerUID);
    }
    // Line times step two seconds per index from 00:13:06, though the lines arrive tenths of a
    // second apart: index 5 is 10 seconds on, at 00:13:16.
    EXPECT_EQ(times, (std::vector<std::string>{"00:13:06", "00:13:08", "00:13:10", "00:13:12",
                                               "00:13:14", "00:13:16", "00:13:18"}));
    EXPECT_EQ(speakers, (std::vector<std::string>{"zofia", "zofia", "marek", "marek", "marek",
                                                  "marek", "me"}));
    // Indexes 0, 3 and 6 arrive as "pending" and get their speaker when they settle; the others
    // arrive with it.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(arrivedAs[lines[i].id], i % 3 == 0 ? "pending" : speakers[i]) << lines[i].id;
    }
    // A settling line holds the stream for two intervals.
    EXPECT_NEAR(arrivedAt["s0"], 0.1, 1e-9);
    // s0 settles at 0.3, so s1 comes one interval later. s2 and s3 follow at 0.5 and 0.6, s3
    // settles at 0.8, s4 and s5 come at 0.9 and 1.0, and s6 at 1.1.
    EXPECT_NEAR(arrivedAt["s1"], 0.4, 1e-9);
    EXPECT_NEAR(arrivedAt["s6"], 1.1, 1e-9);
    EXPECT_EQ(session.lines().back().id, "s6");
    EXPECT_EQ(rig.executor.timerCount(), 0u) << "the stream ended";
}

TEST(SampleLiveSession, APauseSkipsIndexesAndTurns) {
    SampleSessionRig rig(stillRecording());
    SampleLiveSession& session = *rig.session;
    session.streamLines(0.1, 7);
    rig.executor.advanceTo(0.45);  // s0 and s1 are in
    session.pause();
    // They fall due at 0.5, 0.6 and 0.7 and are used up without a line; index 3 costs no settling
    // time, as there is nothing to settle. Index 5 is then due at 0.8, after the resume.
    rig.executor.advanceTo(0.75);  // indexes 2, 3 and 4 pass
    session.resume();
    rig.executor.advance(2);
    EXPECT_EQ(idsOf(session.streamed()), (std::vector<std::string>{"s0", "s1", "s5", "s6"}));
    std::vector<std::string> speakers;
    for (const auto& line : session.streamed()) speakers.push_back(line.speakerID);
    // A speaker's turn counts lines added, not indexes passed. In an unbroken stream marek has
    // four lines, s2 to s5, and s6 goes to "me"; here s5 and s6 are the first two of marek's turn.
    EXPECT_EQ(speakers, (std::vector<std::string>{"zofia", "zofia", "marek", "marek"}));
    EXPECT_EQ(session.streamed()[2].time, "00:13:16");
}

TEST(SampleLiveSession, ASecondStreamCancelsTheFirstAndNumbersOn) {
    SampleSessionRig rig(stillRecording());
    SampleLiveSession& session = *rig.session;
    session.streamLines(0.1, 7);
    rig.executor.advanceTo(0.45);  // s0 settled, s1 in
    // Replaces the first stream before s2 is due at 0.5. Ids and times go on from the lines
    // already there, while the speaker turns begin anew: s3 is zofia here but marek in a single
    // stream.
    session.streamLines(0.1, 2);
    rig.executor.advance(2);
    EXPECT_EQ(idsOf(session.streamed()), (std::vector<std::string>{"s0", "s1", "s2", "s3"}));
    EXPECT_EQ(session.streamed()[2].time, "00:13:10");
    EXPECT_EQ(session.streamed()[3].speakerID, "zofia") << "index 3 settled in its own stream";

    // A stream cancelled while its line waits to settle leaves it pending.
    session.streamLines(0.1, 3);
    // s4, s5 and s6 arrive 0.1, 0.2 and 0.3 after the call. s6 would settle at 0.5, so at 0.35 it
    // is still pending.
    rig.executor.advance(0.35);
    ASSERT_EQ(idsOf(session.streamed()).back(), "s6");
    session.streamLines(0.1, 0);
    rig.executor.advance(2);
    EXPECT_EQ(session.streamed().size(), 7u) << "count 0 adds nothing";
    EXPECT_EQ(session.streamed().back().speakerID, "pending");
    EXPECT_EQ(rig.executor.timerCount(), 0u);
}

TEST(SampleLiveSession, NoLineStreamsIntoASessionThatIsNotRecording) {
    SampleSessionRig rig({LiveState::idle, 0, 3, false});
    rig.session->streamLines(0.1, 5);
    // One second is ample for five intervals of 0.1, so the empty result doesn't just mean that
    // the lines are still to come.
    rig.executor.advance(1);
    EXPECT_TRUE(rig.session->streamed().empty());
    EXPECT_EQ(rig.session->lines(), SampleData::liveLines());
}

TEST(SampleLiveSession, NothingRunsOnceTheSessionIsGone) {
    // Used without a rig, because the test must destroy the session itself and then go on asking
    // the executor what is left. Declared first, it also outlives the session if an assertion ends
    // the test early.
    OrvoRuntime::ManualMainExecutor executor;
    auto session = std::make_shared<SampleLiveSession>(executor, SessionSetup{});
    session->start();
    session->streamLines(0.1, 7);
    session->simulateSpeechModels(SpeechModelState::notLoaded(), 2.0);
    session->loadSpeechModels();
    executor.advance(0.15);  // s0 waits to settle, the ticker and the load wait
    ASSERT_EQ(session->streamed().size(), 1u);
    ASSERT_EQ(executor.timerCount(), 3u);

    session.reset();
    // The abandoned waits wind up on the queue, so it is drained before the timers are counted;
    // the 10 seconds after that show that nothing sets a new one.
    executor.runQueued();
    EXPECT_EQ(executor.timerCount(), 0u) << "every wait ended with the session";
    executor.advance(10);
    EXPECT_EQ(executor.timerCount(), 0u);
    EXPECT_EQ(executor.queuedCount(), 0u);
}

}  // namespace
}  // namespace OrvoUI::Model

namespace OrvoUI::Model::ContractKit {
// The macro looks up the names registered for the suite unqualified, so it has to stand in the
// contract's own namespace. The factory's unnamed namespace is still reachable from here through
// OrvoUI::Model, as both are in one translation unit.
INSTANTIATE_TYPED_TEST_SUITE_P(Sample, LiveSessionContract,
                               ::testing::Types<OrvoUI::Model::SampleSessionFactory>);
// The sample starts over from a pause, pauses from idle and calls only the
// stakeholder unnamed, unlike a session that records.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RecordingLiveSessionContract);
}  // namespace OrvoUI::Model::ContractKit
