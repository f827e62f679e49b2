/*
 * Turns questions into search expressions and checks which meetings and lines a store returns for
 * them. The first tests call the static helpers directly; the others fill a store through
 * LibraryBuilder and go through the fixture's ask. A question with usable words is answered by
 * ranked hits with neighbouring lines, and one without usable words or without hits by the latest
 * lines.
 */
#include "OrvoStore/OrvoStore.h"

#include "LibraryBuilder.h"
#include "StoreFixture.h"
#include "Text/Text.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

using test::LibraryBuilder;

// Kept words come out lowercased, once, in question order, as quoted prefix terms joined by OR.
// Short tokens differ: Q3, a1 and b2 vanish while 15 stays. With no word left the result is
// nullopt, not an empty expression.
TEST(AnyWordQuery, SignificantWordsOnly) {
    struct Case {
        std::string question;
        std::optional<std::string> expression;
    };
    const std::vector<Case> cases = {
        {"what did we decide about the Q3 budget forecast?",
         R"("decide"* OR "budget"* OR "forecast"*)"},
        {"what did we say?", std::nullopt},
        {"", std::nullopt},
        {"Budget, budget and BUDGET again", R"("budget"* OR "again"*)"},
        {"15 of 2025 by Q3", R"("15"* OR "2025"*)"},
        {"say \"quote\"* OR NEAR(x)", R"("quote"* OR "near"*)"},
        {"Quyết định CỦA nhóm về ngân sách",
         R"("quyết"* OR "định"* OR "nhóm"* OR "ngân"* OR "sách"*)"},
        {"a1 b2 c3d", R"("c3d"*)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvoStore::anyWordQuery(c.question), c.expression) << c.question;

    // Decomposed Vietnamese stop words are the same words.
    EXPECT_EQ(OrvoStore::anyWordQuery(platform::text::nfd("không được với")), std::nullopt);

    // Of word0 to word19 the first sixteen survive, so word15 is the last term and word16 is
    // missing.
    std::string many;
    for (int i = 0; i < 20; ++i) many += "word" + std::to_string(i) + " ";
    const auto expression = OrvoStore::anyWordQuery(many);
    ASSERT_TRUE(expression);
    EXPECT_NE(expression->find("\"word15\"*"), std::string::npos);
    EXPECT_EQ(expression->find("word16"), std::string::npos);
}

TEST(AnyWordQuery, StopWordList) {
    // The exact size makes an accidental addition or loss show up. The lookup uses the composed
    // form, however this source spells the word.
    EXPECT_EQ(OrvoStore::stopWords().size(), 87u);
    EXPECT_EQ(OrvoStore::stopWords().count(platform::text::nfc("những")), 1u);
}

class AskExcerpts : public test::StoreTest {
  protected:
    // The folder comes last here so that most calls can omit it; askExcerpts takes it second.
    std::vector<MeetingExcerpt> ask(const std::string& q, std::int64_t maxMeetings = 5,
                                    std::int64_t perMeeting = 30, std::int64_t context = 1,
                                    std::optional<std::string> folder = std::nullopt) {
        return store->askExcerpts(q, folder, maxMeetings, perMeeting, context);
    }
};

TEST_F(AskExcerpts, ContextWindowsAroundMatchingLines) {
    std::vector<std::string> texts(10, "small talk");
    texts[4] = "the hiring plan";
    texts[6] = "hiring is paused";
    LibraryBuilder(*store).meeting({"m1", "Sync", 100}).lines("m1", texts);
    auto excerpts = ask("who is hiring?");
    ASSERT_EQ(excerpts.size(), 1u);
    EXPECT_EQ(excerpts[0].lineIDs, LibraryBuilder::ids({3, 4, 5, 6, 7}));
    EXPECT_GT(excerpts[0].score, 0);

    LibraryBuilder(*store)
        .meeting({"m2", "Kickoff", 50})
        .lines("m2", {"roadmap first", "then tea", "and more"});
    excerpts = ask("roadmap");
    ASSERT_EQ(excerpts.size(), 1u);
    // The hit is the first line, so its window is cut off at the start.
    EXPECT_EQ(excerpts[0].lineIDs, LibraryBuilder::ids({0, 1}));
    EXPECT_EQ(ask("roadmap", 5, 30, 0)[0].lineIDs, LibraryBuilder::ids({0}));
    // A limit of zero lines still returns the meeting, with no line IDs.
    EXPECT_EQ(ask("roadmap", 5, 0, 1)[0].lineIDs, std::vector<std::string>{});
}

TEST_F(AskExcerpts, OnlyCloudMeetingsAndTheChosenWorkspace) {
    LibraryBuilder(*store)
        .folder("f1")
        .meeting({"local", "Private", 300, "local"})
        .meeting({"cloud", "Open", 200, "cloud"})
        .meeting({"filed", "Filed", 100, "cloud", "f1"})
        .lines("local", {"budget talk"})
        .lines("cloud", {"budget talk"})
        .lines("filed", {"budget talk"});
    // The local meeting is the newest with the same text, so it would show up first if it were let
    // through.
    std::vector<std::string> found;
    for (const auto& e : ask("budget")) found.push_back(e.meetingID);
    EXPECT_EQ(found, (std::vector<std::string>{"cloud", "filed"})) << "equal totals: newest first";
    const auto inFolder = ask("budget", 5, 30, 1, "f1");
    ASSERT_EQ(inFolder.size(), 1u);
    EXPECT_EQ(inFolder[0].meetingID, "filed");
    // The fallback obeys the same rules.
    std::vector<std::string> latest;
    for (const auto& e : ask("what did they say?")) latest.push_back(e.meetingID);
    EXPECT_EQ(latest, (std::vector<std::string>{"cloud", "filed"}));
}

TEST_F(AskExcerpts, FallbackGivesLatestLinesOfAtMostThreeMeetings) {
    LibraryBuilder b(*store);
    for (int i = 0; i < 5; ++i) {
        const std::string id = "m" + std::to_string(i);
        b.meeting({id, "Meeting", 100.0 + i});
        b.lines(id, std::vector<std::string>(8, "small talk"));
    }
    b.meeting({"empty", "No lines", 1000});
    // The meeting without lines is the newest but is passed over, so m4 leads. A limit of 3 with
    // one line of context yields the last six of eight lines here.
    const auto excerpts = ask("what did we say?", 5, 3);
    ASSERT_EQ(excerpts.size(), 3u);
    EXPECT_EQ(excerpts[0].meetingID, "m4");
    EXPECT_EQ(excerpts[2].meetingID, "m2");
    for (const auto& e : excerpts) {
        EXPECT_EQ(e.lineIDs, LibraryBuilder::ids({2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(e.score, 0);
    }
    // The caller's limit can lower the cap of three but not raise it, and zero gives nothing with
    // or without usable words.
    EXPECT_EQ(ask("what did we say?", 2, 3).size(), 2u);
    EXPECT_TRUE(ask("what did we say?", 0).empty());
    EXPECT_TRUE(ask("budget", 0).empty());
    // Words that match nothing fall back too.
    EXPECT_EQ(ask("zebra", 5, 3).size(), 3u);
}

TEST_F(AskExcerpts, TotalsAddUpEveryHitAndCapTheMeetings) {
    LibraryBuilder b(*store);
    b.meeting({"strong", "One strong", 300}).lines("strong", {"budget budget budget budget"});
    b.meeting({"weak", "Many weak", 100});
    b.lines("weak", {"the budget came up", "budget again later", "a budget note", "another budget",
                     "budget once more", "unrelated"});
    // Five lines with one hit outrank a newer meeting's single line with four.
    auto excerpts = ask("budget", 5, 2, 0);
    ASSERT_EQ(excerpts.size(), 2u);
    EXPECT_EQ(excerpts[0].meetingID, "weak");
    EXPECT_GT(excerpts[0].score, excerpts[1].score);
    EXPECT_EQ(excerpts[0].lineIDs.size(), 2u) << "only the best lines are kept";
    // The cut to one meeting comes after ranking, so the newer but weaker match is dropped.
    excerpts = ask("budget", 1, 2, 0);
    ASSERT_EQ(excerpts.size(), 1u);
    EXPECT_EQ(excerpts[0].meetingID, "weak");
}

}  // namespace
}  // namespace OrvoStore
