/*
 * Covers two kinds of text attached to meetings: knowledge notes, each a question with its answer,
 * and context items, which have a name and a body. Both are cleaned and cut before they are
 * stored, and a save that is refused must leave the database and the announcements untouched;
 * comparing dump() before and after proves the first. Saving an id that exists updates that entry
 * but cannot move it to another meeting. The knowledge tests also check which notes are offered
 * for a question, which depends on the privacy of the note's meeting.
 */
#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/TextLimits.h"

#include "StoreErrorOf.h"
#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

using test::errorOf;

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// "e" with a combining acute: one character, two code points.
const std::string kAccent = "e\xCC\x81";
// A family emoji: one character, five code points.
const std::string kFamily =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
// Vietnamese "ệ" decomposed: one character, three code points.
const std::string kVietnamese = "e\xCC\xA3\xCC\x82";

// Two meetings with cloud privacy, whose notes may be used to answer questions, and one local
// meeting, whose notes may not. Knowledge and Context are aliases of this fixture, so each group
// of tests gets its own suite name with the same starting rows.
class Library : public test::WatchedStoreTest {
  protected:
    void SetUp() override {
        WatchedStoreTest::SetUp();
        for (const auto& [id, privacy] : std::vector<std::pair<const char*, const char*>>{
                 {"cloud1", "cloud"}, {"cloud2", "cloud"}, {"local", "local"}})
            exec(
                "INSERT INTO meetings (id, title, started_at, privacy, created_at, updated_at) "
                "VALUES (?, 'T', 1, ?, 1, 1)",
                {id, privacy});
    }
};

using Knowledge = Library;

// The time is given as 0 because the store puts in its own: a note saved with the clock at 10
// comes back with 10.
KnowledgeRecord note(const std::string& id, const std::string& meeting, std::string question,
                     std::string answer = "An answer") {
    return KnowledgeRecord{id, meeting, std::move(question), std::move(answer), "typed", 0};
}

std::vector<std::string> ids(const std::vector<KnowledgeRecord>& notes) {
    std::vector<std::string> out;
    for (const auto& n : notes) out.push_back(n.id);
    return out;
}

TEST_F(Knowledge, TextsAreTrimmedAndCutToWholeCharactersThatFitTheTable) {
    clock = 10;
    // Blanks are trimmed before the cut, so they do not use up the limits of 500 for the question
    // and 2000 for the answer.
    const auto saved = store->saveKnowledge(note(
        "n1", "cloud1", "  \n" + std::string(600, 'q') + " \t", "\n" + std::string(2100, 'a')));
    EXPECT_EQ(saved, (KnowledgeRecord{"n1", "cloud1", std::string(500, 'q'), std::string(2000, 'a'),
                                      "typed", 10}));
    EXPECT_EQ(store->allKnowledge(), std::vector{saved});
    EXPECT_EQ(announced(), std::vector{StoreChange::knowledge()});

    struct Case {
        std::string piece;
        std::size_t questionCharacters, answerCharacters;
    };
    // The limits count code points, but a cut must not split a visible character. With two code
    // points each, 500 holds 250 characters and 2000 holds 1000; with five, they hold 100 and 400.
    for (const auto& c : std::vector<Case>{{kAccent, 250, 1000}, {kFamily, 100, 400}}) {
        const auto stored = store->saveKnowledge(
            note("n2", "cloud1", repeated(c.piece, 600), repeated(c.piece, 2100)));
        EXPECT_EQ(stored.question, repeated(c.piece, c.questionCharacters));
        EXPECT_EQ(stored.answer, repeated(c.piece, c.answerCharacters));
        // SQLite's length() counts code points, so this shows the column is filled exactly to its
        // limit.
        EXPECT_EQ(count("SELECT length(question) FROM knowledge WHERE id = 'n2'"), 500);
        EXPECT_EQ(count("SELECT length(answer) FROM knowledge WHERE id = 'n2'"), 2000);
    }

    announced();
    const auto before = dump();
    // Text made only of blanks counts as missing, and that includes the ideographic space U+3000
    // in the second case. Either half being blank refuses the note.
    for (const auto& [question, answer] : std::vector<std::pair<std::string, std::string>>{
             {" \n\t ", "answer"}, {"question", "\xE3\x80\x80\n"}, {"", ""}})
        EXPECT_EQ(errorOf([&] { store->saveKnowledge(note("n3", "cloud1", question, answer)); }),
                  StoreError::notFound("a question and an answer"));
    // The unknown meeting is reported as a database error here, not as notFound.
    EXPECT_EQ(errorOf([&] { store->saveKnowledge(note("n3", "ghost", "q")); }).kind(),
              StoreError::Kind::sqlite);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
}

TEST_F(Knowledge, ResavingKeepsMeetingAndCreationAndMovesToTheTop) {
    clock = 1;
    store->saveKnowledge(note("n1", "cloud1", "first"));
    clock = 2;
    store->saveKnowledge(note("n2", "cloud1", "second"));
    clock = 3;
    // The edit names cloud2, but the note stays with cloud1 and keeps its creation time 1. Saving
    // at 3 puts it ahead of n2, saved at 2, so the list follows the last save and not the
    // creation.
    auto edited = note("n1", "cloud2", "first, edited");
    edited.origin = "edited";
    store->saveKnowledge(edited);
    EXPECT_EQ(ids(store->allKnowledge()), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(store->allKnowledge().front().meetingID, "cloud1");
    EXPECT_EQ(count("SELECT count(*) FROM knowledge WHERE id = 'n1' AND created_at = 1 AND "
                    "origin = 'edited'"),
              1);
    announced();
    // Deleting an id that does not exist is no error and is still announced, so two changes are
    // expected.
    store->deleteKnowledge("nope");
    store->deleteKnowledge("n2");
    EXPECT_EQ(announced(), std::vector(2, StoreChange::knowledge()));
    EXPECT_EQ(ids(store->allKnowledge()), (std::vector<std::string>{"n1"}));
}

TEST_F(Knowledge, QuestionsFindOnlyNotesOfMeetingsThatAllowAI) {
    clock = 1;
    store->saveKnowledge(note("weak", "cloud2", "budget for travel", "Ask finance."));
    clock = 2;
    store->saveKnowledge(
        note("strong", "cloud2", "budget review deadline", "The budget review is due Friday."));
    clock = 3;
    store->saveKnowledge(note("own1", "cloud1", "budget owner", "Ann owns the budget."));
    clock = 4;
    store->saveKnowledge(note("own2", "cloud1", "unrelated", "Nothing here."));
    store->saveKnowledge(note("hidden", "local", "budget review deadline", "Kept local."));

    // The last two arguments limit the notes from the meeting itself and those from the rest of
    // the library.
    const auto found = store->knowledgeForQuestion("When is the budget review deadline?",
                                                   std::string("cloud1"), 12, 4);
    // The meeting's own notes are given newest first whether or not they match: own2 shares no
    // subject with the question, yet leads because it was saved at 4 and own1 at 3.
    EXPECT_EQ(ids(found.meeting), (std::vector<std::string>{"own2", "own1"}));
    // Library notes must match the question and come from other meetings. "strong" shares more
    // words with it than "weak"; "hidden" has the same question text as "strong" but belongs to
    // the local meeting.
    EXPECT_EQ(ids(found.library), (std::vector<std::string>{"strong", "weak"}));

    const auto everywhere =
        store->knowledgeForQuestion("budget review deadline", std::nullopt, 12, 10);
    // Without a meeting there are no own notes, and own1 competes with the rest of the library.
    EXPECT_TRUE(everywhere.meeting.empty());
    EXPECT_EQ(ids(everywhere.library), (std::vector<std::string>{"strong", "own1", "weak"}));

    // A meeting kept from AI gives none of its own notes either.
    EXPECT_TRUE(store->knowledgeForQuestion("budget", std::string("local"), 12, 4).meeting.empty());
    // A limit of 1 keeps the newest note, even though own1 is the one that mentions the budget.
    EXPECT_EQ(ids(store->knowledgeForQuestion("budget", std::string("cloud1"), 1, 0).meeting),
              (std::vector<std::string>{"own2"}));
    EXPECT_TRUE(store->knowledgeForQuestion("budget", std::string("cloud1"), 0, 0).meeting.empty());
    EXPECT_TRUE(store->knowledgeForQuestion("budget", std::nullopt, 12, 0).library.empty());
    // The question consists only of common words, which are not searched for, so nothing is found.
    EXPECT_TRUE(store->knowledgeForQuestion("what is the", std::nullopt, 12, 4).library.empty());
}

using Context = Library;

// The closing values are the inclusion switch, on, and the time added, 100. The update test below
// relies on both.
MeetingContextRecord contextItem(const std::string& id, const std::string& meeting,
                                 std::string name = "Agenda", std::string body = "1. Budget") {
    return MeetingContextRecord{id,      meeting,         "note", std::move(name),
                                "typed", std::move(body), true,   100};
}

std::vector<std::string> contextIDs(OrvoStore& store, const std::string& meeting) {
    std::vector<std::string> out;
    for (const auto& i : store.meetingContext(meeting)) out.push_back(i.id);
    return out;
}

TEST_F(Context, ItemsKeepTheirPlacesAndTwelveIsTheCap) {
    for (int i = 0; i < 3; ++i)
        store->saveMeetingContext(contextItem("c" + std::to_string(i), "cloud1"));
    // The gap left by c1 is not filled: c3 goes to position 3, after c2 at 2.
    store->deleteMeetingContext("c1", "cloud1");
    store->saveMeetingContext(contextItem("c3", "cloud1"));
    EXPECT_EQ(contextIDs(*store, "cloud1"), (std::vector<std::string>{"c0", "c2", "c3"}));
    EXPECT_EQ(count("SELECT position FROM meeting_context WHERE id = 'c3'"), 3);

    // Another meeting's items do not count against this one.
    for (int i = 0; i < 11; ++i)
        store->saveMeetingContext(contextItem("o" + std::to_string(i), "cloud2"));
    // Nine more items on top of c0, c2 and c3 bring the meeting to exactly twelve.
    for (int i = 4; i < 13; ++i)
        store->saveMeetingContext(contextItem("c" + std::to_string(i), "cloud1"));
    EXPECT_EQ(store->meetingContext("cloud1").size(), 12u);
    announced();
    const auto before = dump();
    // c13 would be the thirteenth item.
    EXPECT_EQ(errorOf([&] { store->saveMeetingContext(contextItem("c13", "cloud1")); }),
              StoreError::notFound("room for another item"));
    // cloud2 has eleven items and so has room; the refusal comes from c0 already belonging to
    // cloud1.
    EXPECT_EQ(errorOf([&] { store->saveMeetingContext(contextItem("c0", "cloud2", "Stolen")); }),
              StoreError::notFound("the meeting"));
    EXPECT_EQ(errorOf([&] { store->saveMeetingContext(contextItem("x", "ghost")); }),
              StoreError::notFound("the meeting"));
    EXPECT_EQ(errorOf([&] { store->saveMeetingContext(contextItem("x", "cloud1", " \n ")); }),
              StoreError::notFound("a name and some text"));
    EXPECT_EQ(errorOf([&] { store->saveMeetingContext(contextItem("x", "cloud1", "Name", "")); }),
              StoreError::notFound("a name and some text"));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());

    // An update of one of the twelve changes only name, body and inclusion.
    auto update = contextItem("c5", "cloud1", "Renamed", "   ");
    update.kind = "file";
    update.origin = std::nullopt;
    update.included = false;
    update.addedAt = 999;
    store->saveMeetingContext(update);
    EXPECT_EQ(announced(), std::vector{StoreChange::meetingContext("cloud1")});
    const auto list = store->meetingContext("cloud1");
    // Index 4 because c1 is gone: the list runs c0, c2, c3, c4, c5, so the update also kept the
    // item's place.
    EXPECT_EQ(list[4], (MeetingContextRecord{"c5", "cloud1", "note", "Renamed", "typed", "   ",
                                             false, 100}));
}

TEST_F(Context, NamesAndBodiesAreCutAndSwitchesStayInTheirMeeting) {
    // The line breaks are trimmed from the name before its 310 letters are cut to 300. The body is
    // cut at its own, much larger limit.
    store->saveMeetingContext(contextItem("c1", "cloud1", "\n" + std::string(310, 'n') + "\n",
                                          std::string(300'000, 'b')));
    auto stored = store->meetingContext("cloud1").front();
    EXPECT_EQ(stored.name, std::string(300, 'n'));
    EXPECT_EQ(stored.body.size(), OrvoStore::maxContextBody);

    // 300 decomposed Vietnamese characters: cut where the table's 300 code
    // points end.
    store->saveMeetingContext(contextItem("c1", "cloud1", repeated(kVietnamese, 300)));
    // Each character takes three code points, so 300 code points hold 100 whole characters.
    EXPECT_EQ(store->meetingContext("cloud1").front().name, repeated(kVietnamese, 100));

    announced();
    // An id paired with the wrong meeting changes nothing, yet each call still announces the
    // meeting it was given. The checks after this show that c1 is still present and still included
    // in cloud1.
    store->setMeetingContextIncluded("c1", "cloud2", false);
    store->deleteMeetingContext("c1", "cloud2");
    EXPECT_EQ(announced(), std::vector(2, StoreChange::meetingContext("cloud2")));
    ASSERT_EQ(store->meetingContext("cloud1").size(), 1u);
    EXPECT_TRUE(store->meetingContext("cloud1").front().included);
    store->setMeetingContextIncluded("c1", "cloud1", false);
    EXPECT_FALSE(store->meetingContext("cloud1").front().included);
}

}  // namespace
}  // namespace OrvoStore
