// What each write operation announces, in order, after it committed: a
// change of the meetings, of the action items or of the people always names
// its rows, and none is a change of everything.

#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace OrvoStore {

using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::LineMark;

namespace {

// The fixture supplies the store and announced(), which hands over the changes collected since it
// was last called.
class Announcements : public test::WatchedStoreTest {};

// Walks one table of operations over a single store. The cases are not independent: adding,
// removing or moving one changes the rows that later ones find, and with them the ids they should
// announce.
TEST_F(Announcements, EveryWriteAnnouncesItsChangesInOrder) {
    using C = StoreChange;
    MeetingRecord meeting;
    meeting.id = "m";
    meeting.title = "T";
    // This participant is why creating, updating and deleting the meeting also announce a change
    // of people.
    meeting.participantIDs = {"me"};
    // Once appended, this line is the "L-0001" that the edit, reassign, mark and delete cases
    // refer to.
    const auto line =
        NewLine::make(std::nullopt, 0, std::nullopt, "s1", std::nullopt, LineLanguage::en, "hello");
    CloudRequestLog log;
    log.meetingID = "m";
    // Only the id and the meeting vary, since those decide which meetings an action item change
    // has to name.
    const auto action = [](const char* id, const char* meetingID) {
        ActionItemRecord item;
        item.id = id;
        item.meetingID = meetingID;
        item.task = "Do it";
        return item;
    };

    // The operation text only labels failures. The announced list is compared as a whole, so order
    // and number of changes count as much as their content.
    struct Case {
        const char* operation;
        std::function<void(OrvoStore&)> run;
        std::vector<StoreChange> announced;
    };
    // In this order, so each runs against the rows the earlier ones wrote.
    const std::vector<Case> cases = {
        {"createMeeting",
         [&](auto& s) { s.createMeeting(meeting); },
         {C::meetings({"m"}), C::people({"me"})}},
        {"updateMeeting",
         [&](auto& s) { s.updateMeeting(meeting); },
         {C::meetings({"m"}), C::people({"me"})}},
        {"setTitle", [](auto& s) { s.setTitle("m", "x"); }, {C::meetings({"m"})}},
        {"setTemplate", [](auto& s) { s.setTemplate("m", "x"); }, {C::meetings({"m"})}},
        {"setStarred", [](auto& s) { s.setStarred("m", true); }, {C::meetings({"m"})}},
        {"setAIState", [](auto& s) { s.setAIState("m", AIState::ready); }, {C::meetings({"m"})}},
        {"setPrivacy",
         [](auto& s) { s.setPrivacy("m", PrivacyState::cloudAllowed); },
         {C::meetings({"m"})}},
        {"setRoomVoices",
         [](auto& s) { s.setRoomVoices("m", RoomVoices::separate, 1); },
         {C::meetings({"m"})}},
        {"upsertPerson",
         [](auto& s) {
             // Creates the person that linkSpeaker links to s1 and that deletePerson removes
             // later.
             s.upsertPerson({"p", "P", "P", "", 1, VoiceProfile::none});
         },
         {C::people({"p"})}},
        {"nameSpeaker",
         [](auto& s) { s.nameSpeaker("m", "s1", "N"); },
         {C::transcript("m"), C::meetings({"m"})}},
        {"linkSpeaker",
         [](auto& s) { s.linkSpeaker("m", "s1", "p"); },
         {C::transcript("m"), C::meetings({"m"}), C::people({"p"})}},
        {"setRoster",
         [](auto& s) { s.setRoster("m", {}, SpeakerEngine::unified); },
         {C::transcript("m"), C::meetings({"m"})}},
        {"declineSpeakerHint",
         [](auto& s) {
             // Declining a hint, like clearing one in the next case, is expected to announce
             // nothing at all.
             s.declineSpeakerHint("m", {1, 2});
         },
         {}},
        {"clearSpeakerHint",
         [](auto& s) {
             s.clearSpeakerHint("m", {1, 2});
         },
         {}},
        {"recordCloudRequest", [&](auto& s) { s.recordCloudRequest(log); }, {C::cloudLog("m")}},
        {"appendLines", [&](auto& s) { s.appendLines("m", {line}); }, {C::transcript("m")}},
        {"editLine", [](auto& s) { s.editLine("m", "L-0001", "x"); }, {C::transcript("m")}},
        {"reassignLine",
         [](auto& s) { s.reassignLine("m", "L-0001", "s2"); },
         {C::transcript("m")}},
        {"reassignLine with uid",
         [](auto& s) { s.reassignLine("m", "L-0001", "s2", 3); },
         {C::transcript("m")}},
        {"setMark",
         [](auto& s) { s.setMark(LineMark::bookmark, "m", "L-0001", true); },
         {C::marks("m")}},
        {"toggleMark",
         [](auto& s) { s.toggleMark(LineMark::highlight, "m", "L-0001"); },
         {C::marks("m")}},
        {"deleteLine",
         [](auto& s) { s.deleteLine("m", "L-0001"); },
         {C::transcript("m"), C::marks("m")}},
        {"saveSummary",
         [](auto& s) { s.saveSummary("m", "General", {}); },
         {C::summary("m"), C::meetings({"m"})}},
        {"restoreSummary", [](auto& s) { s.restoreSummary("m", 1); }, {C::summary("m")}},
        {"attachSummary",
         [&](auto& s) { s.attachSummary("m", "General", {}, {action("a", "m")}); },
         {C::summary("m"), C::meetings({"m"}), C::actionItems({"m"})}},
        {"upsertActionItems moving one",
         [&](auto& s) {
             // The attachSummary case left item "a" in meeting "m". Moving it to "k" affects both
             // meetings, while "b" is new in "m", so the single change has to name "k" and "m".
             // Meeting "k" is created here because no earlier case did so.
             MeetingRecord other;
             other.id = "k";
             other.title = "K";
             s.createMeeting(other);
             // Discards what the preparation announced, so that only the operation under test is
             // compared. The later cases with setup steps do the same.
             announced();
             s.upsertActionItems({action("a", "k"), action("b", "m")});
         },
         {C::actionItems({"k", "m"})}},
        {"setStatus",
         [](auto& s) { s.setStatus("b", ActionStatus::done); },
         {C::actionItems({"m"})}},
        {"setSuggestion",
         [](auto& s) { s.setSuggestion("a", SuggestionState::rejected); },
         {C::actionItems({"k"})}},
        {"deleteActionItem", [](auto& s) { s.deleteActionItem("a"); }, {C::actionItems({"k"})}},
        {"deleteActionItem unknown",
         [](auto& s) { s.deleteActionItem("zz"); },
         {C::actionItems(std::vector<std::string>{})}},
        {"deletePerson",
         [](auto& s) { s.deletePerson("p"); },
         {C::people({"p"}), C::meetings({"m"})}},
        {"deletePerson me", [](auto& s) { s.deletePerson("me"); }, {}},
        {"deletePerson of two meetings",
         [&](auto& s) {
             // Person "q" gets into two meetings by different routes: as a participant of the new
             // meeting "n", and through speaker s1 of "m". Deleting "q" must therefore name both.
             // Meeting "n" stays in the store for the translation and folder cases.
             auto other = meeting;
             other.id = "n";
             other.participantIDs = {"me", "q"};
             s.createMeeting(other);
             s.linkSpeaker("m", "s1", "q");
             announced();
             s.deletePerson("q");
         },
         {C::people({"q"}), C::meetings({"m", "n"})}},
        {"deleteAllTranslations",
         [&](auto& s) {
             // Only "n" receives a translation, so deleting all translations is expected to name
             // "n" and not the other meetings.
             s.saveParagraphTranslation("n", {"L-0001", "vi", "k", "x", "e"});
             announced();
             s.deleteAllTranslations();
         },
         {C::translations("n")}},
        {"deleteFolder",
         [&](auto& s) {
             // Both meetings are put into the folder first, because deleting it has to announce
             // the meetings it contained as well as the folders.
             s.createFolder("f", "Work", std::nullopt, std::nullopt);
             s.moveMeeting("m", "f");
             s.moveMeeting("n", "f");
             announced();
             s.deleteFolder("f");
         },
         {C::folders(), C::meetings({"m", "n"})}},
        {"deleteMeeting",
         [](auto& s) { s.deleteMeeting("m"); },
         {C::meetings({"m"}), C::transcript("m"), C::summary("m"), C::translations("m"),
          C::marks("m"), C::audio("m"), C::cloudLog("m"), C::meetingContext("m"),
          C::actionItems({"m"}), C::people({"me"}), C::knowledge()}},
    };
    // The table ends with deleteMeeting because nearly all cases before it work on meeting "m".
    for (const auto& c : cases) {
        c.run(*store);
        // Collected once per case, which also empties the list, so one operation's changes cannot
        // show up in the comparison for the next.
        const auto changes = announced();
        EXPECT_EQ(changes, c.announced) << c.operation;
        // These checks look at the real changes independently of the table. If a case were edited
        // to expect a meetings change without ids, the comparison above could pass, but the checks
        // here would still fail.
        for (const auto& change : changes) {
            EXPECT_NE(change.kind, C::Kind::all) << c.operation;
            // Reads as "if it is a meetings change, it carries a list of ids". The list has to be
            // present but may be empty: in the same check for action items, deleting the unknown
            // id "zz" passes with an empty list.
            EXPECT_TRUE(change.kind != C::Kind::meetings || change.meetingIDs) << c.operation;
            EXPECT_TRUE(change.kind != C::Kind::actionItems || change.meetingIDs) << c.operation;
            EXPECT_TRUE(change.kind != C::Kind::people || change.personIDs) << c.operation;
        }
    }
}

}  // namespace
}  // namespace OrvoStore
