// The end-of-meeting naming: what typed names plan, what each commit sends
// to the model and in which order, and the texts of the speakers step. The
// rows come from a live session, read afresh at each call; on the real
// model the merges and toasts are the model's own.

#include "OrvoUI/Model/EndOfMeetingNaming.h"

#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Model {
namespace {

using ContractKit::AppModelTesting;
using ContractKit::FakeLiveSession;
using Calls = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Time and language are fixed, as the tests vary only the line's id, speaker key and text.
TranscriptLine namingSaid(const std::string& id, const std::string& key, const std::string& text) {
    return TranscriptLine{id, "00:00:01", key, LineLanguage::en, text};
}

// The host over a fake session: rows as the model builds them, names going
// to the session, every call recorded as "member(arguments)".
struct SessionHost : EndOfMeetingNaming::Host {
    FakeLiveSession live;
    std::vector<Person> library;
    // One list for every kind of call, so comparing it checks the order between naming, merging
    // and toasts as well as the arguments.
    Calls calls;
    // What applyMerge answers; none refuses.
    bool mergesSucceed = true;

    // Built anew from the live session at each call, so a rename made through nameSpeakerAtEnd
    // shows up in the next read without any refresh.
    std::vector<EndOfMeetingNaming::Row> rows() const override {
        return EndOfMeetingSpeaker::from(
            live.lines(), [&](const std::string& key) { return live.displayName(key); },
            [&](const std::string& key) { return live.isUnnamed(key); },
            [&](const std::string& key) { return live.presence(key); });
    }
    std::vector<Person> people() const override { return library; }
    // The last field is the avatar slot. s2 gets 4 and other keys 0, which lets RowViews tell a
    // slot that is passed through from one that is raised to 1.
    Person person(const std::string& key) const override {
        return Person{key, key, "", "", key == "s2" ? 4 : 0};
    }
    // Records the call and also renames in the session. A missing name is written as "none", so
    // clearing a name can be told from setting an empty one.
    void nameSpeakerAtEnd(const std::string& key, const std::optional<std::string>& name) override {
        calls.push_back("name(" + key + ", " + name.value_or("none") + ")");
        live.rename(key, name);
    }
    // Only records the request; the session's lines keep their speakers. The undo closure holds a
    // bare pointer to this host, so it must not be run after the host is gone.
    std::optional<AppModelSpeakers::SpeakerChange> applyMerge(const std::string& source,
                                                              const std::string& target,
                                                              const SpeakerScope& scope) override {
        calls.push_back("applyMerge(" + source + ", " + target +
                        (scope.isLive() ? ", live)" : ")"));
        if (!mergesSucceed) return std::nullopt;
        return AppModelSpeakers::SpeakerChange{"Merged " + source + " into " + target,
                                               [this] { calls.push_back("undo"); }};
    }
    // Writes a whole batch as one entry, for example "mergeSpeakers(s3>s1 r1>me live)". Two merges
    // sent in separate calls would therefore give a different list.
    bool mergeSpeakers(const std::vector<AppModelSpeakers::SpeakerMerge>& merges,
                       const SpeakerScope& scope) override {
        std::string text = "mergeSpeakers(";
        for (const auto& merge : merges) text += merge.source + ">" + merge.target + " ";
        calls.push_back(text + (scope.isLive() ? "live)" : ")"));
        return true;
    }
    void showToast(std::string message, std::function<void()> undo,
                   std::function<void()> commit) override {
        calls.push_back("toast(" + message + (undo ? ", undo" : "") + (commit ? ", commit" : "") +
                        ")");
        // Running the undo at once adds "undo" to the calls, which proves that the toast was
        // handed the closure from applyMerge and not just some function.
        if (undo) undo();
    }
};

// The recording of the table: the user, s1 and s3 unnamed, s2 named "Minh",
// a room voice r1 and unknown lines, with "Lân" (p7) in the library.
struct Rig {
    std::shared_ptr<SessionHost> host = std::make_shared<SessionHost>();
    // Built from host, so it must stay declared after it: members are initialised in order of
    // declaration.
    EndOfMeetingNaming naming{host};

    // Adds one line for each speaker, l1 to l6. The order of the keys matters, since the tests
    // expect rows, merge directions and naming calls to follow it.
    Rig() {
        host->live.rename("s2", "Minh");
        int n = 0;
        for (const char* key : {"me", "s1", "s2", "s3", "r1", "unknown"})
            host->live.addLine(
                namingSaid("l" + std::to_string(++n), key, "words of " + std::string(key)));
        host->library = {Person{"me", "Me", "ME", "", 0}, Person{"p7", "Lân", "L", "", 3}};
    }

    // Dereferences the result unchecked, so the key must belong to an existing row.
    EndOfMeetingNaming::Row row(const std::string& key) const { return *naming.row(key); }
    // Reduces the planned row pairs to source and target keys, which are short to compare and
    // print.
    Pairs planned() const {
        Pairs pairs;
        for (const auto& [source, target] : naming.plannedMerges())
            pairs.emplace_back(source.speakerID, target.speakerID);
        return pairs;
    }
    // An unknown key is reported as a failure and yields an empty view, so the test goes on
    // instead of crashing.
    EndOfMeetingNaming::RowView view(const std::string& key) const {
        for (auto& row : naming.view().rows)
            if (row.row.speakerID == key) return row;
        ADD_FAILURE() << "no row " << key;
        return {};
    }
};

// Names are matched without regard to case, accents or outer spaces, and the later row merges into
// the earlier one. "Lan" on s1 and " lan " on s3 give s3>s1; "ME" on r1 matches the user's row and
// gives r1>me. Keeping s3 separate removes its pair and leaves the other.
TEST(EndOfMeetingNaming, TypedNamesPlanMergesAndContinueNamesThenMergesOnce) {
    Rig rig;
    rig.naming.setFieldText("s1", "Lan");
    rig.naming.setFieldText("s3", " lan ");
    rig.naming.setFieldText("r1", "ME");
    EXPECT_EQ(rig.planned(), (Pairs{{"s3", "s1"}, {"r1", "me"}}));
    EXPECT_EQ(rig.naming.names().at("s3"), " lan ") << "typed text is kept as typed";

    rig.naming.keepSeparate("s3");
    EXPECT_EQ(rig.planned(), (Pairs{{"r1", "me"}}));

    Rig fresh;
    fresh.naming.setFieldText("s1", "Lan");
    fresh.naming.setFieldText("s3", " lan ");
    fresh.naming.setFieldText("r1", "ME");
    // Names go out before the merges, and a row about to be merged is skipped in the naming. s1
    // typed as "Lan" takes the spelling "Lân" from the library.
    fresh.naming.commitSpeakers();
    EXPECT_EQ(fresh.host->calls, (Calls{"name(s1, Lân)", "mergeSpeakers(s3>s1 r1>me live)"}))
        << "s3 and r1 are never named, s1 in the library person's spelling";
    EXPECT_TRUE(fresh.naming.names().empty());
    EXPECT_TRUE(fresh.naming.keepSeparate().empty());
    EXPECT_EQ(fresh.row("s1").name, "Lân") << "rows are read afresh";

    // Kept separate: no merge for it, and the mark is gone after Continue.
    rig.naming.commitSpeakers();
    // With its merge called off, s3 is named like any other row, so two separate speakers end up
    // bearing the name "Lân".
    EXPECT_EQ(rig.host->calls,
              (Calls{"name(s1, Lân)", "name(s3, Lân)", "mergeSpeakers(r1>me live)"}));
    EXPECT_TRUE(rig.naming.keepSeparate().empty());

    // Nothing planned: names only, no merge call.
    Rig quiet;
    quiet.naming.setFieldText("s1", "Ann");
    quiet.naming.commitSpeakers();
    EXPECT_EQ(quiet.host->calls, (Calls{"name(s1, Ann)"}));
}

// Each row starts from a fresh rig, types its texts, commits the names alone and compares the
// complete list of calls. An empty list means that the commit must leave the host untouched.
TEST(EndOfMeetingNaming, CommitRules) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> typed;
        std::vector<Person> library;
        Calls calls;
    };
    const Person lan{"p7", "Lân", "L", "", 3};
    // Rows worth knowing before changing the matching: "minh" stays as typed because the library
    // person with id s2 is already a row, and "bo" stays because s9 and r4 have the form of
    // speaker keys even though neither has a row here.
    const std::vector<Case> cases = {
        {"a named row emptied clears its name", {{"s2", ""}}, {}, {"name(s2, none)"}},
        {"a named row blanked clears its name", {{"s2", " \n "}}, {}, {"name(s2, none)"}},
        {"an unnamed row emptied calls nothing", {{"s1", ""}}, {}, {}},
        {"a row's own name typed again calls nothing", {{"s2", " Minh "}}, {}, {}},
        {"a typed name is trimmed", {{"s1", "\t Ann \n"}}, {}, {"name(s1, Ann)"}},
        {"a spelling of a library person takes theirs", {{"s1", "LAN"}}, {lan}, {"name(s1, Lân)"}},
        {"a person named exactly so is no match", {{"s1", "Lân"}}, {lan}, {"name(s1, Lân)"}},
        {"a person who is a row is no match",
         {{"s1", "minh"}},
         {Person{"s2", "Minh", "M", "", 2}},
         {"name(s1, minh)"}},
        {"a person whose id is a speaker key is no match",
         {{"s1", "bo"}},
         {Person{"s9", "Bố", "B", "", 2}, Person{"r4", "Bô", "B", "", 2}},
         {"name(s1, bo)"}},
        {"the user is no match",
         {{"s1", "me"}},
         {Person{"me", "Mé", "M", "", 0}},
         {"name(s1, me)"}},
        {"unknown and the user are never named", {{"unknown", "Zed"}, {"me", "Zed"}}, {}, {}},
        {"every typed name at once, in row order",
         {{"s3", "Cy"}, {"s1", "Bo"}, {"r1", "Ann"}},
         {},
         {"name(s1, Bo)", "name(s3, Cy)", "name(r1, Ann)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // Replaces the rig's default library, so that "Lân" takes part only in the rows that list
        // it.
        rig.host->library = c.library;
        // Text for "me" and "unknown" can be typed like any other; it is the commit that passes
        // over it.
        for (const auto& [key, text] : c.typed) rig.naming.setFieldText(key, text);
        rig.naming.commitNames();
        EXPECT_EQ(rig.host->calls, c.calls);
        // Typed text is dropped after the commit even where nothing was sent.
        EXPECT_TRUE(rig.naming.names().empty());
    }
}

TEST(EndOfMeetingNaming, UnknownIsNeverAMergeSourceNorAMenuEntry) {
    Rig rig;
    rig.host->live.rename("unknown", "Minh");  // even when it bears a row's name
    rig.naming.setFieldText("s1", "Minh");
    // The direction follows row order, not who had the name first: s2 already bears "Minh" in the
    // session, yet it merges into s1, where the name was just typed.
    EXPECT_EQ(rig.planned(), (Pairs{{"s2", "s1"}}));
    const auto unknown = rig.view("unknown");
    EXPECT_TRUE(unknown.showsMergeMenu) << "it has a menu of its own";
    EXPECT_FALSE(unknown.editable);
    // Looks through the candidates of every row, as the entry must be missing from all the menus
    // and not just from one.
    for (const auto& row : rig.naming.view().rows) {
        for (const auto& candidate : row.candidates) EXPECT_NE(candidate.key, "unknown");
    }
}

// An immediate merge sends the other typed names first, then the merge, then the toast. The text
// typed for the source s3 is discarded, because its lines are going to s1 anyway. The earlier
// keep-separate mark doesn't hold back a merge asked for directly.
TEST(EndOfMeetingNaming, MergeNowCommitsTheOtherNamesFirstAndShowsTheChangesToast) {
    Rig rig;
    rig.naming.setFieldText("s1", "Ann");
    rig.naming.setFieldText("s3", "Ann");
    rig.naming.keepSeparate("s3");
    rig.naming.mergeNow("s3", "s1");
    EXPECT_EQ(rig.host->calls, (Calls{"name(s1, Ann)", "applyMerge(s3, s1, live)",
                                      "toast(Merged s3 into s1, undo)", "undo"}))
        << "the source is not named; the toast carries the change's undo and no commit";
    EXPECT_TRUE(rig.naming.names().empty());
    EXPECT_TRUE(rig.naming.keepSeparate().empty());

    Rig refused;
    refused.host->mergesSucceed = false;
    refused.naming.setFieldText("s1", "Ann");
    // "unknown" is accepted as a target, though it is barred as a source. The refusal comes from
    // the host, after the name of s1 has already been sent.
    refused.naming.mergeNow("s3", "unknown");
    EXPECT_EQ(refused.host->calls, (Calls{"name(s1, Ann)", "applyMerge(s3, unknown, live)"}))
        << "a refused merge shows nothing and keeps the names it committed";
}

TEST(EndOfMeetingNaming, MenuNamesNotesAndSummary) {
    Rig rig;
    EXPECT_EQ(rig.naming.menuName(rig.row("me")), "Me");
    // An unnamed speaker shows the label alone; once a name is typed or stored, the label follows
    // in brackets so that two rows of the same name can be told apart.
    EXPECT_EQ(rig.naming.menuName(rig.row("s1")), "Speaker 1");
    EXPECT_EQ(rig.naming.menuName(rig.row("s2")), "Minh (Speaker 2)");
    rig.naming.setFieldText("s1", "Lan");
    EXPECT_EQ(rig.naming.menuName(rig.row("s1")), "Lan (Speaker 1)") << "typed, not yet committed";
    rig.naming.commitNames();
    // The commit replaced the typed "Lan" with the library's spelling, and the menu now reads it
    // back from the session.
    EXPECT_EQ(rig.naming.menuName(rig.row("s1")), "Lân (Speaker 1)");

    rig.naming.setFieldText("s3", "lân");
    rig.naming.setFieldText("r1", "me");
    const auto s3 = rig.view("s3");
    EXPECT_EQ(s3.note, EndOfMeetingNaming::NoteKind::planned);
    EXPECT_EQ(s3.noteTargetKey, "s1");
    // The target appears with its label and name, while the user, as target in the next check, is
    // addressed as "you".
    EXPECT_EQ(s3.noteText, "Same name as Speaker 1 (Lân): merges into Lân on Continue.");
    EXPECT_EQ(rig.view("r1").noteText, "Same name as you: merges into Me on Continue.");
    // One sentence for each planned merge, in row order. Keeping s3 separate below takes its
    // sentence out and leaves the one about Room 1.
    EXPECT_EQ(rig.naming.view().mergeSummary,
              "Speaker 3 will be merged into Lân. Room 1 will be merged into Me.");

    rig.naming.keepSeparate("s3");
    const auto kept = rig.view("s3");
    EXPECT_EQ(kept.note, EndOfMeetingNaming::NoteKind::keptSeparate);
    EXPECT_EQ(kept.noteText, "Same name as Speaker 1 (Lân), kept as a separate speaker.");
    // The typed "lân" has not been committed, so the session still holds s3 as unnamed.
    EXPECT_EQ(kept.status, "Not named yet");
    EXPECT_EQ(rig.naming.view().mergeSummary, "Room 1 will be merged into Me.");
    // The mark stops the merge but not the detection: the row of the same name is still found,
    // which is what the kept-separate note is built on.
    ASSERT_TRUE(rig.naming.sameNameRow(rig.row("s3")));
    EXPECT_EQ(rig.naming.sameNameRow(rig.row("s3"))->speakerID, "s1");
    // The search looks at earlier rows only, so a pair is found from its later row and can't be
    // planned in both directions.
    EXPECT_FALSE(rig.naming.sameNameRow(rig.row("s1"))) << "the first of a name has none before";
}

TEST(EndOfMeetingNaming, RowViews) {
    Rig rig;
    // A second line for s1 makes its caption plural, next to the user's single line.
    rig.host->live.addLine(namingSaid("l7", "s1", "another line"));
    const auto me = rig.view("me");
    EXPECT_EQ(me.caption, "You · 1 line");
    EXPECT_EQ(me.fixedName, "Me");
    EXPECT_FALSE(me.editable);
    EXPECT_FALSE(me.showsMergeMenu);
    EXPECT_EQ(me.status, "You");
    EXPECT_EQ(me.slot, 0);
    EXPECT_EQ(me.initials, "ME");

    const auto s1 = rig.view("s1");
    EXPECT_EQ(s1.caption, "Speaker 1 · 2 lines");
    EXPECT_EQ(s1.fieldText, "") << "an unnamed row's field starts empty";
    EXPECT_TRUE(s1.unassigned);
    EXPECT_TRUE(s1.accentBorder);
    EXPECT_EQ(s1.status, "Not named yet");
    EXPECT_EQ(s1.statusTone, EndOfMeetingNaming::StatusTone::accentText);
    EXPECT_EQ(s1.initials, "S1");
    EXPECT_EQ(s1.slot, 1) << "the person's slot raised to at least 1";
    // Candidates come in row order, without the row itself and without "unknown". The user is
    // offered as a target although that row has no menu of its own.
    std::vector<std::string> offered;
    for (const auto& candidate : s1.candidates) offered.push_back(candidate.key);
    EXPECT_EQ(offered, (std::vector<std::string>{"me", "s2", "s3", "r1"}));

    const auto s2 = rig.view("s2");
    EXPECT_EQ(s2.fieldText, "Minh");
    // Together with s1 above, this shows that the accent border marks rows still waiting for a
    // name.
    EXPECT_FALSE(s2.accentBorder);
    EXPECT_EQ(s2.status, "Named");
    EXPECT_EQ(s2.slot, 4);
    EXPECT_EQ(rig.view("unknown").status, "Not identified");
    EXPECT_EQ(rig.view("unknown").fixedName, "Unknown speaker");

    // Typing changes the avatar at once; spaces alone type nothing.
    rig.naming.setFieldText("s1", "  ");
    EXPECT_FALSE(rig.view("s1").typed);
    EXPECT_EQ(rig.view("s1").initials, "S1");
    rig.naming.setFieldText("s1", "lan anh nguyen");
    EXPECT_TRUE(rig.view("s1").typed);
    EXPECT_FALSE(rig.view("s1").unassigned);
    // Initials come from the first and last words, so "lan anh nguyen" gives L and N and passes
    // over "anh".
    EXPECT_EQ(rig.view("s1").initials, "LN");
    EXPECT_EQ(rig.view("s1").status, "Not named yet") << "the status follows the session";

    // A library match shows its note, a planned row never does.
    rig.naming.setFieldText("s1", "Lan");
    EXPECT_EQ(rig.view("s1").libraryNote,
              "Same person as Lân in People: their lines link to them.");
    // "lan" matches the library person too, but s1 carries the same name earlier. The row is
    // therefore a planned merge, and that status takes the place of the library note.
    rig.naming.setFieldText("s3", "lan");
    EXPECT_EQ(rig.view("s3").status, "Merges on Continue");
    EXPECT_TRUE(rig.view("s3").accentBorder);
    EXPECT_EQ(rig.view("s3").libraryNote, "");

    // A count of 0 takes the plural too.
    struct NoLines : SessionHost {
        // Overrides the rows alone and sets no line count, so the default of 0 reaches the
        // caption. Session lines could not produce such a row, as each line counts for its
        // speaker.
        std::vector<EndOfMeetingNaming::Row> rows() const override {
            return {
                EndOfMeetingSpeaker{.speakerID = "s4", .label = "Speaker 4", .name = "Speaker 4"}};
        }
    };
    const auto quiet = std::make_shared<NoLines>();
    EXPECT_EQ(EndOfMeetingNaming(quiet).view().rows.at(0).caption, "Speaker 4 · 0 lines");

    // A single speaker has nobody to merge into.
    SessionHost alone;
    alone.live.addLine(namingSaid("a", "s1", "hello"));
    // The deleter does nothing because alone lives on the stack; a normal one would try to free
    // it. The object must outlive the naming built on this pointer.
    const auto host = std::shared_ptr<SessionHost>(&alone, [](SessionHost*) {});
    const auto only = EndOfMeetingNaming(host).view();
    // Stops the test before rows[0] is read if the count is wrong.
    ASSERT_EQ(only.rows.size(), 1u);
    EXPECT_FALSE(only.rows[0].showsMergeMenu);
    EXPECT_EQ(only.mergeSummary, "");
}

// On the application model: the rows are its end-of-meeting speakers and
// the merges and toast are its own.
TEST(EndOfMeetingNaming, OnTheModelContinueMergesAfterNamingWithOneToast) {
    // Here the real model stands behind the host, so effects are read from the toast, the
    // session's names and the lines themselves instead of from recorded strings.
    AppModelTesting testing;
    testing.store->addPerson(Person{"me", "Me", "ME", "You", 0});
    testing.store->addPerson(Person{"p7", "Lân", "L", "", 3});
    testing.live->rename("s2", "Minh");
    testing.live->start();
    int n = 0;
    for (const char* key : {"me", "s1", "s2", "s3", "r1", "unknown"})
        testing.live->addLine(namingSaid("l" + std::to_string(++n), key, "words"));
    testing.live->pause();
    EndOfMeetingNaming naming(EndOfMeetingNaming::Host::of(testing.model));
    naming.setFieldText("s1", "Lan");
    naming.setFieldText("s3", " lan ");
    naming.setFieldText("r1", "ME");
    naming.commitSpeakers();

    // One text covers both merges, which shows that they went through as a batch.
    EXPECT_EQ(toastsOf(*testing.model).toast(), "Merged 2 speakers");
    EXPECT_EQ(testing.live->displayName("s1"), "Lân");
    std::vector<std::string> keys;
    for (const auto& row : naming.rows()) keys.push_back(row.speakerID);
    // s3 and r1 have lost their rows because their lines now belong to s1 and me; the remaining
    // rows keep their order.
    EXPECT_EQ(keys, (std::vector<std::string>{"me", "s1", "s2", "unknown"}));
    for (const auto& line : testing.live->lines()) {
        // Line ids follow the order of the keys above: l4 was spoken by s3 and l5 by r1.
        if (line.id == "l4") {
            EXPECT_EQ(line.speakerID, "s1");
        }
        if (line.id == "l5") {
            EXPECT_EQ(line.speakerID, "me");
        }
    }
    // Looks at the session's own record of calls, since a rename followed by a merge would leave
    // the same final rows and go unnoticed above.
    EXPECT_TRUE(std::none_of(testing.live->speakerCalls.begin(), testing.live->speakerCalls.end(),
                             [](const std::string& call) {
                                 return call.starts_with("rename(s3") ||
                                        call.starts_with("rename(r1");
                             }));

    // Once the model is gone there is nothing to name and nothing happens.
    const std::weak_ptr<AppModel> gone = testing.release();
    EXPECT_TRUE(naming.rows().empty());
    naming.setFieldText("s2", "X");
    naming.commitSpeakers();
}

}  // namespace
}  // namespace OrvoUI::Model
