/*
 * Tests what the store keeps about a meeting's speakers (roster, voices, declined hints, presence)
 * and its log of cloud requests. Each test writes through the store, then reads back through it or
 * with raw SQL, and compares the announced changes where they matter. Reading announced() also
 * empties it, so each check sees only the changes since the last one. The meeting "m" comes from
 * the fixture, while "ghost" stands for an id without a row.
 */
#include "OrvoStore/OrvoStore.h"

#include "StoreErrorOf.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace OrvoStore {

using OrvoUI::Model::CloudRequestKind;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::MeetingSpeakerInfo;
using OrvoUI::Model::SpeakerPairSet;
using OrvoUI::Model::SpeakerPresence;

namespace {

// Builds a roster entry that varies only in key, uid, microphone seconds, system seconds and
// voice; the other fields are fixed, so that entries can be compared as a whole.
MeetingSpeakerInfo info(std::string key, std::int64_t uid, double mic = 0, double system = 0,
                        std::optional<std::vector<float>> voice = std::nullopt) {
    return MeetingSpeakerInfo{std::move(key), uid, false, std::nullopt,    mic,
                              system,         1.5, false, std::move(voice)};
}

class Roster : public test::OneMeetingTest {};

TEST_F(Roster, ReplacesRowsAndEngineKeepingTheLaterOfARepeatedUid) {
    MeetingSpeakerInfo me{"me", 9, true, "enrolled voice", 40, 0, 0, false, std::nullopt};
    // Uid 5 appears twice, so s2 replaces s1. It is read back ahead of uid 9 although it came last
    // in the input.
    store->setRoster("m", {info("s1", 5, 1), me, info("s2", 5, 2)}, SpeakerEngine::hybrid);
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::transcript("m"), StoreChange::meetings({"m"})}));
    EXPECT_EQ(store->roster("m"), (std::vector{info("s2", 5, 2), me}));
    EXPECT_EQ(store->meeting("m")->speakerEngine, SpeakerEngine::hybrid);

    // An empty roster is valid: it removes the rows but still sets the engine.
    store->setRoster("m", {}, SpeakerEngine::unified);
    EXPECT_TRUE(store->roster("m").empty());
    EXPECT_EQ(store->meeting("m")->speakerEngine, SpeakerEngine::unified);
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::transcript("m"), StoreChange::meetings({"m"})}));

    // A meeting without a row: the roster insert fails and nothing stays.
    store->setRoster("m", {info("s1", 1)}, SpeakerEngine::hybrid);
    // Drops the changes announced by the setup call, so the last check sees only what the failing
    // call announces.
    announced();
    const auto before = dump();
    EXPECT_THROW(store->setRoster("ghost", {info("s1", 1)}, SpeakerEngine::unified), StoreError);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
}

TEST_F(Roster, VoicesAreStoredBitExactOrNotAtAll) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values that a careless text conversion would lose: negative zero, the smallest denormal, the
    // largest float and the nearest neighbour above 1.
    const std::vector<float> exact = {0.1f,
                                      -0.0f,
                                      1.0f / 3.0f,
                                      std::numeric_limits<float>::denorm_min(),
                                      std::numeric_limits<float>::max(),
                                      std::nextafter(1.0f, 2.0f),
                                      -123456.789f};
    struct Case {
        const char* what;
        std::optional<std::vector<float>> voice;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"finite", exact, true},
        {"none", std::nullopt, false},
        {"empty", std::vector<float>{}, false},
        {"nan", std::vector<float>{0.5f, nan}, false},
        {"negative nan", std::vector<float>{-nan}, false},
        {"infinity", std::vector<float>{-inf, 1.0f}, false},
    };
    for (const auto& c : cases) {
        store->setRoster("m", {info("s1", 1, 0, 0, c.voice)}, SpeakerEngine::unified);
        // Each pass replaces the roster with a single row, so the query needs no filter. It yields
        // 0 when a voice was stored and 1 when the column is NULL.
        const auto stored = store->read(
            [](Connection& c) { return c.scalarInt("SELECT voice IS NULL FROM meeting_roster"); });
        EXPECT_EQ(stored == 0, c.stored) << c.what;
        const auto back = store->roster("m").at(0).voice;
        if (!c.stored) {
            EXPECT_FALSE(back) << c.what;
            continue;
        }
        ASSERT_TRUE(back) << c.what;
        ASSERT_EQ(back->size(), c.voice->size());
        // Comparing bits catches a lost sign of zero, which == would miss because -0.0f equals
        // 0.0f.
        for (std::size_t i = 0; i < back->size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>((*back)[i]),
                      std::bit_cast<std::uint32_t>((*c.voice)[i]))
                << c.what << " " << i;
    }
    // Each float is written with just enough digits to read back as the same float: 0.1f becomes
    // 0.1, not the longer decimal expansion of its binary value.
    EXPECT_EQ(OrvoStore::encodeVoice(std::vector<float>{0.1f, 2.0f, -1e-7f}), "[0.1,2,-1e-07]");
}

TEST(RosterVoice, DecodingRefusesAnythingButAnArrayOfFloats) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::vector<float>> voice;
    };
    // One bad element refuses the whole array. 1e39 is a valid number but exceeds the largest
    // float, about 3.4e38. "[]" decodes to an empty voice, not to a missing one, even though
    // setRoster stores an empty voice as NULL.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {"[]", std::vector<float>{}},
        {" [ 1.5 , -2e3 ]", std::vector<float>{1.5f, -2000.0f}},
        {"[1,\"2\"]", std::nullopt},
        {"{\"a\":1}", std::nullopt},
        {"[1e39]", std::nullopt},
        {"[1,", std::nullopt},
        {"garbage", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvoStore::decodeVoice(c.text), c.voice) << c.text.value_or("<null>");
}

TEST_F(Roster, DeclinedHintsAreOrderedPairsAndAnnounceNothing) {
    // Declining the same pair again is harmless and leaves one entry.
    store->declineSpeakerHint("m", {2, 5});
    store->declineSpeakerHint("m", {2, 5});
    store->declineSpeakerHint("m", {7, 1});
    // Order matters: clearing {5, 2} does not touch the declined pair {2, 5}.
    store->clearSpeakerHint("m", {5, 2});
    EXPECT_EQ(store->declinedSpeakerHints("m"), (SpeakerPairSet{{2, 5}, {7, 1}}));
    store->clearSpeakerHint("m", {7, 1});
    EXPECT_EQ(store->declinedSpeakerHints("m"), (SpeakerPairSet{{2, 5}}));
    EXPECT_TRUE(announced().empty());
    store->deleteMeeting("m");
    EXPECT_TRUE(store->declinedSpeakerHints("m").empty());
    // After the meeting is gone, reading its hints gives an empty set, but declining a new one
    // throws.
    EXPECT_EQ(test::errorOf([&] {
                  store->declineSpeakerHint("m", {2, 5});
              }),
              StoreError::notFound("meeting"));
}

TEST_F(Roster, PresenceFromRosterSecondsThenFromLineTracks) {
    using P = std::optional<SpeakerPresence>;
    // Three keys share one person, so a lookup by "person" has to combine the rows of several
    // speakers.
    store->linkSpeaker("m", "s1", "person");
    store->linkSpeaker("m", "s2", "person");
    store->linkSpeaker("m", "me", "person");
    // Microphone seconds mean in the room, system seconds mean remote. s1 has only the former and
    // s2 only the latter, which together make "person" both.
    store->setRoster(
        "m",
        {info("s1", 1, 12, 0), info("s2", 2, 0, 30), info("s3", 3, 0, 0), info("me", 4, 50, 50)},
        SpeakerEngine::unified);
    // Lines decide only for speakers without a roster row: Track::me means room and Track::others
    // remote, so s5, with one of each, is both. The s3 line would say room if it were consulted.
    store->appendLines(
        "m",
        {
            NewLine::make(std::nullopt, 0, std::nullopt, "s3", Track::me, LineLanguage::en, "a"),
            NewLine::make(std::nullopt, 0, std::nullopt, "s4", Track::others, LineLanguage::en,
                          "b"),
            NewLine::make(std::nullopt, 0, std::nullopt, "s5", Track::others, LineLanguage::en,
                          "c"),
            NewLine::make(std::nullopt, 0, std::nullopt, "s5", Track::me, LineLanguage::en, "d"),
        });
    // Raw SQL is needed because NewLine takes a Track value and cannot carry an unknown text such
    // as 'system'.
    store->write([](Connection& c) {
        c.run(
            "INSERT INTO transcript_lines (meeting_id, line_id, seq, start_ms, speaker_key, track, "
            "language, text, search_text) VALUES ('m', 'odd', 99, 0, 's6', 'system', 'EN', 'x', "
            "'x')");
    });
    struct Case {
        std::string id;
        P presence;
    };
    const std::vector<Case> cases = {
        {"person", SpeakerPresence::both},  // s1 in the room, s2 remote; "me" left out
        {"s1", SpeakerPresence::room},
        {"s2", SpeakerPresence::remote},
        {"s3", std::nullopt},  // roster rows of 0 seconds win over its lines
        {"s4", SpeakerPresence::remote},
        {"s5", SpeakerPresence::both},
        {"s6", std::nullopt},  // a track text the app does not know
        {"nobody", std::nullopt},
        {"me", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(store->speakerPresence("m", c.id), c.presence) << c.id;
}

// Cloud request log

class CloudLog : public test::OneMeetingTest {
  protected:
    // The id 77 is a value the store must replace with its own, and the cost of 0.0 is there to
    // tell zero from absent. The send time can be set so tests can check ordering.
    static CloudRequestLog entry(std::optional<std::string> meeting, double sentAt = 100) {
        CloudRequestLog log;
        log.id = 77;
        log.meetingID = std::move(meeting);
        log.kind = CloudRequestKind::finalSummary;
        log.sentAt = sentAt;
        log.lineCount = 12;
        log.charCount = 1200;
        log.redactions = 2;
        log.meetingCount = 1;
        log.model = "m-large";
        log.inputTokens = 900;
        log.outputTokens = 300;
        log.costUSD = 0.0;
        log.succeeded = true;
        log.sourceContextHash = "hash";
        return log;
    }
};

TEST_F(CloudLog, RecordsAndListsEntriesOfAMeeting) {
    const auto first = store->recordCloudRequest(entry("m", 100));
    EXPECT_EQ(announced(), std::vector{StoreChange::cloudLog("m")});
    EXPECT_NE(first.id, 77);
    auto expected = entry("m", 100);
    expected.id = first.id;
    EXPECT_EQ(first, expected) << "the caller's context hash is returned";

    // Leaves out each optional result and marks the request as failed, to show that absent values
    // come back absent and not as zero.
    auto bare = entry("m", 100);
    bare.model = std::nullopt;
    bare.inputTokens = std::nullopt;
    bare.outputTokens = std::nullopt;
    bare.costUSD = std::nullopt;
    bare.succeeded = false;
    const auto second = store->recordCloudRequest(bare);
    // Recorded last but sent first, so it must lead the list: entries are sorted by send time, and
    // recording order only breaks ties.
    store->recordCloudRequest(entry("m", 50));

    const auto listed = store->cloudRequests("m");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].sentAt, 50);
    expected.sourceContextHash = std::nullopt;
    EXPECT_EQ(listed[1], expected) << "a cost of 0 stays 0; no hash is stored";
    bare.id = second.id;
    bare.sourceContextHash = std::nullopt;
    EXPECT_EQ(listed[2], bare) << "equal times in the order recorded";

    // A kind text the enumeration does not know is read as ask, so one such row does not make the
    // listing fail.
    store->write([](Connection& c) { c.run("UPDATE cloud_requests SET kind = 'translate'"); });
    EXPECT_EQ(store->cloudRequests("m")[0].kind, CloudRequestKind::ask);
    // Deleting a meeting takes its log entries with it.
    store->deleteMeeting("m");
    EXPECT_EQ(count("SELECT count(*) FROM cloud_requests"), 0);
}

TEST_F(CloudLog, EntryWithoutAnExistingMeetingIsStoredWithoutOneAndAnnouncesNothing) {
    // Unlike the roster, the log accepts an unknown meeting: the entry is kept and its meeting id
    // dropped, so a request stays on record. That is why listing "ghost" finds nothing although
    // its entry was stored.
    for (const auto& meeting :
         {std::optional<std::string>("ghost"), std::optional<std::string>()}) {
        const auto stored = store->recordCloudRequest(entry(meeting));
        EXPECT_FALSE(stored.meetingID);
        EXPECT_TRUE(announced().empty());
    }
    EXPECT_EQ(count("SELECT count(*) FROM cloud_requests WHERE meeting_id IS NULL"), 2);
    EXPECT_TRUE(store->cloudRequests("ghost").empty());
}

}  // namespace
}  // namespace OrvoStore
