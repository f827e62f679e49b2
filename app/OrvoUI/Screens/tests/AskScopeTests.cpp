// The Ask scope picker's rules and the sources panel's cards, over the
// kit's model and store: the search rule, the sections it keeps, the marks
// and what each choice writes, the picker's rows and empty line, and the
// cards built from citations (each transcript read once) or the sample
// library's demonstration.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Ask/AskScopeModels.h"
#include "OrvoUI/Screens/Ask/AskScopeRules.h"
#include "TestMeetings.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::Meeting;
using Model::MeetingFolder;
using Model::MeetingList;
using Model::ContractKit::AppModelTesting;
using TestMeetings::ready;

// Tests the scope picker and source cards without QML, from the bottom up: first the grouping and
// marking functions on plain values and a model, then the AskScopeChoices and AskSourceCards
// objects that present them through a bridge. The picker tests share one small library, built here
// and in scopeLibrary(), and its order matters because the first meeting is the scope when nothing
// is chosen. Expected results are squeezed into short strings, so a failure shows the whole list
// at once. Rows are read straight after a change, while navigation is read only after the executor
// has run its queued work.
std::vector<MeetingFolder> scopeWorkspaces() {
    return {{"w-client", "Client — Kelvara", std::nullopt, std::nullopt, 0},
            {"w-empty", "Empty room", std::nullopt, std::nullopt, 1}};
}

// Each odd entry serves a search or grouping case: accents in composed and decomposed form, and a
// workspace ID that scopeWorkspaces() does not have. No title or workspace name contains "all",
// which the "all" searches below rely on, so check that before renaming one.
std::vector<Meeting> scopeLibrary() {
    return {
        ready("loan", "Loan Origination – Requirement Workshop", "w-client"),
        ready("call", "Client sync – VQB Bank", "w-client"),
        ready("cafe", "Café review"),
        ready("resume", "Re\u0301sume\u0301 sync"),  // decomposed accents
        ready("orphan", "Sprint Planning", "w-gone"),
    };
}

// "section:meeting,meeting|section:" for the sections kept.
std::string sectionsOf(const std::vector<AskScopeGroup>& groups) {
    std::string out;
    for (const AskScopeGroup& group : groups) {
        if (!out.empty()) out += "|";
        // The ID and colon are written even for a section without meetings, so "w-empty:" (kept
        // but empty) differs from "" (nothing kept).
        out += group.id + ":";
        for (std::size_t i = 0; i < group.meetings.size(); ++i)
            out += (i ? "," : "") + group.meetings[i].id;
    }
    return out;
}

TEST(AskScopeRules, SectionsKeptForEachSearch) {
    struct Case {
        const char* query;
        const char* sections;
    };
    // A section stays when its name or one of its meetings matches. "LOAN" matches no workspace
    // name, so w-client keeps only "loan", while "kelvara" matches the name and keeps both "loan"
    // and "call". Queries of blanks alone act like no query.
    const Case cases[] = {
        {"", "w-client:loan,call|w-empty:|unfiled:cafe,resume,orphan"},
        {"  \n\t", "w-client:loan,call|w-empty:|unfiled:cafe,resume,orphan"},
        {"kelvara", "w-client:loan,call"},  // a matching name keeps every meeting
        {"LOAN", "w-client:loan"},
        {"room", "w-empty:"},          // an empty workspace only by its name
        {"sprint", "unfiled:orphan"},  // a deleted workspace's meeting is unfiled
        {"cafe", ""},                  // a plain e does not find é
        {"CAFÉ", "unfiled:cafe"},      // É finds é
        {"résumé", "unfiled:resume"},  // composed finds decomposed
        {"all", ""},
        {"zzz", ""},
    };
    for (const Case& c : cases) {
        const AskScopeSearch search(c.query, "en_GB");
        EXPECT_EQ(
            sectionsOf(askScopeGroups(MeetingList(scopeLibrary()), scopeWorkspaces(), search)),
            c.sections)
            << "query \"" << c.query << "\"";
    }
    // "all" keeps no section in the table above, yet it matches the title of the all-meetings row,
    // so that row can stand alone in the list.
    EXPECT_TRUE(AskScopeSearch("all", "en_GB").matches(askScopeAllTitle));
    EXPECT_TRUE(AskScopeSearch(" ", "en_GB").empty());
}

// The bridge refers to the model in testing, so testing must be declared first: it is then built
// before the bridge and destroyed after it.
struct ScopeRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};

    explicit ScopeRig(AppModelTesting::Options options = {}) : testing(std::move(options)) {
        for (const MeetingFolder& workspace : scopeWorkspaces())
            testing.store->addFolder(workspace);
        for (const Meeting& meeting : scopeLibrary()) testing.store->addMeeting(meeting);
        // Only these two are allowed for AI; the other three keep the store's default and show as
        // AI off in the row summaries.
        testing.store->setAIAllowed("loan", true);
        testing.store->setAIAllowed("call", true);
    }
};

// Three fields in a fixed order, everything, workspace, meeting, with "-" for one that is not
// marked: "- w-client -" means the workspace alone is marked.
std::string marksOf(const AskScopeMarks& marks) {
    return std::string(marks.all ? "all" : "-") + " " + marks.workspaceID.value_or("-") + " " +
           marks.meetingID.value_or("-");
}

TEST(AskScopeRules, MarksFollowTheChoiceAndEachChoiceWritesTheScope) {
    ScopeRig rig;
    Model::AppModel& model = *rig.testing;
    // No choice: the library's first meeting.
    EXPECT_EQ(marksOf(askScopeMarks(model)), "- - loan");

    chooseMeeting(model, "call");
    EXPECT_EQ(marksOf(askScopeMarks(model)), "- - call");

    // Only one mark shows at a time: the workspace takes the mark from "call", though the model
    // still holds that meeting's ID.
    chooseWorkspace(model, "w-client");
    EXPECT_EQ(marksOf(askScopeMarks(model)), "- w-client -");
    EXPECT_FALSE(askOf(model).askAllMeetings.get());
    EXPECT_EQ(askOf(model).askMeetingID.get(), "call");  // remembered under the workspace

    // The workspace ID is cleared here, unlike the meeting ID, which outlives both wider choices.
    chooseAllMeetings(model);
    EXPECT_EQ(marksOf(askScopeMarks(model)), "all - -");
    EXPECT_EQ(askOf(model).askFolderID.get(), std::nullopt);
    EXPECT_EQ(askOf(model).askMeetingID.get(), "call");

    // A meeting clears the workspace and the all-meetings choice.
    chooseWorkspace(model, "w-client");
    // Starts from a chosen workspace so that clearing it can be seen; "cafe" lies outside that
    // workspace.
    chooseMeeting(model, "cafe");
    EXPECT_EQ(marksOf(askScopeMarks(model)), "- - cafe");
    EXPECT_FALSE(askOf(model).askAllMeetings.get());
    EXPECT_EQ(askOf(model).askFolderID.get(), std::nullopt);

    // A remembered meeting since deleted falls back to the first.
    rig.testing.store->deleteMeeting("cafe");
    EXPECT_EQ(marksOf(askScopeMarks(model)), "- - loan");
}

// One string per row, kind and ID first, then "*" for marked and "!" for AI off. Headers add their
// meeting count, with "+" when they offer ask-all: "header:w-client*(2+)" is a marked workspace
// with two meetings and a button.
QStringList rowSummary(const QList<AskScopeRowFace>& rows) {
    QStringList out;
    for (const AskScopeRowFace& row : rows) {
        QString text = row.kind + ":" + row.id;
        if (row.marked) text += "*";
        if (row.aiOff) text += "!";
        if (row.kind == "header")
            text += QString("(%1%2)").arg(row.count).arg(row.askAll ? "+" : "");
        out << text;
    }
    return out;
}

TEST(AskScopeChoices, RowsMarksLocksAndTheEmptyLine) {
    ScopeRig rig;
    AskScopeChoices choices;
    // Setting the bridge is enough to fill the rows; no query has to be set first.
    choices.setBridge(&rig.bridge);
    // The plus sign does not follow from the count alone: the unfiled section holds three meetings
    // and still offers no ask-all, and neither does the empty workspace.
    EXPECT_EQ(rowSummary(choices.rows()),
              (QStringList{"all:all", "header:w-client(2+)", "meeting:loan*", "meeting:call",
                           "header:w-empty(0)", "header:unfiled(3)", "meeting:cafe!",
                           "meeting:resume!", "meeting:orphan!"}));
    EXPECT_EQ(choices.emptyText(), "");

    choices.setQuery("all");
    EXPECT_EQ(rowSummary(choices.rows()), QStringList{"all:all"});
    EXPECT_EQ(choices.emptyText(), "");

    // The blanks around the query are dropped both for matching and in the quoted text of the
    // empty line.
    choices.setQuery("  zzz ");
    EXPECT_TRUE(choices.rows().isEmpty());
    EXPECT_EQ(choices.emptyText(), QString::fromUtf8("Nothing matches \u201Czzz\u201D"));

    // The query is emptied first, since with "zzz" still set there would be no rows to show the
    // new mark.
    choices.setQuery("");
    choices.chooseWorkspace("w-client");
    EXPECT_EQ(rowSummary(choices.rows()).mid(0, 4),
              (QStringList{"all:all", "header:w-client*(2+)", "meeting:loan", "meeting:call"}));

    // The library changing while the picker is open shows at once.
    rig.testing.store->addMeeting(ready("late", "Late addition"));
    // The test sends the signal itself and runs no queued work afterwards, so the new row has to
    // be there without waiting for the executor.
    emit rig.testing.store->changed(Model::MeetingStore::Topic::meetings);
    EXPECT_TRUE(rowSummary(choices.rows()).contains("meeting:late!"));
}

// Lines made here share one time, 00:12:04. The times expected in the rows come from the
// citations, as "13:00" does for a line that does not exist.
Model::TranscriptLine sourceLine(std::string id, std::string speaker, std::string text) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.time = "00:12:04";
    line.speakerID = std::move(speaker);
    line.text = std::move(text);
    return line;
}

TEST(AskSourceRows, EachTranscriptReadOnceAndQuotesAsShown) {
    AppModelTesting testing;
    testing.store->addPerson({"zofia", "Zofia Marsk", "ZM", "Product Owner", 1});
    testing.store->addMeeting(
        ready("loan", "Loan Origination"),
        {sourceLine("l1", "zofia", "We keep {um} the [e-KYC] step for phase 2."),
         sourceLine("l2", "zofia", "Upload first.")});
    // Covers the ways a citation can resolve: two lines found in one meeting, a line missing from
    // a meeting that exists, and a meeting the store does not have.
    const std::vector<Model::Citation> cites = {{"l1", "12:04", "loan"},
                                                {"l2", "12:41", "loan"},
                                                {"l9", "13:00", "loan"},
                                                {"x1", "01:00", "gone"}};
    // The counter is compared as a difference, so reads made before this point do not matter.
    const std::int64_t before = testing.store->transcriptReads;
    const std::vector<AskSourceRow> rows = askSourceRows(cites, *testing.store);
    // Three citations into "loan" cost one read. The unknown meeting costs one too, because the
    // store has to be asked before it is known to be missing.
    EXPECT_EQ(testing.store->transcriptReads - before, 2);  // loan once, gone once

    ASSERT_EQ(rows.size(), 4u);
    // Marks in the transcript text are resolved for showing: "{um}" is dropped, leaving the two
    // spaces that stood around it, and "[e-KYC]" loses its brackets.
    EXPECT_EQ(rows[0],
              (AskSourceRow{"Loan Origination", "12:04", "zofia",
                            "\u201CWe keep  the e-KYC step for phase 2.\u201D", cites[0]}));
    EXPECT_EQ(rows[1].quote, "\u201CUpload first.\u201D");
    // Without a line there is no speaker, and the quote becomes the citation's place counted from
    // one, so index 2 gives "#3". The title still comes from the meeting; in the next row that is
    // missing too and stays empty.
    EXPECT_EQ(rows[2], (AskSourceRow{"Loan Origination", "13:00", "", "#3", cites[2]}));
    EXPECT_EQ(rows[3], (AskSourceRow{"", "01:00", "", "#4", cites[3]}));

    EXPECT_EQ(askSourceCountText(1, false), "1 excerpt");
    EXPECT_EQ(askSourceCountText(3, false), "3 excerpts");
    // With the second argument true the demonstration's fixed text is returned, whatever the
    // count.
    EXPECT_EQ(askSourceCountText(0, true), "4 excerpts · 2 meetings");
}

QList<App::Citation> citationValues(const std::vector<Model::Citation>& cites) {
    QList<App::Citation> values;
    for (const Model::Citation& cite : cites) values.append(App::Citation(cite));
    return values;
}

TEST(AskSourceCards, CardsNameTheSpeakerAndAClickOpensTheLine) {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    testing.store->addPerson({"zofia", "Zofia Marsk", "ZM", "Product Owner", 2});
    testing.store->addMeeting(ready("loan", "Loan Origination"),
                              {sourceLine("l1", "zofia", "Upload first.")});
    AskSourceCards cards;
    cards.setBridge(&bridge);
    // "l7" is not in the transcript, yet it still gets a card and is counted, so the text says two
    // excerpts.
    cards.setCitations(citationValues({{"l1", "12:04", "loan"}, {"l7", "12:09", "loan"}}));
    ASSERT_EQ(cards.rows().size(), 2);
    const AskSourceFace first = cards.rows()[0];
    EXPECT_EQ(first.name(), "Zofia Marsk");
    EXPECT_EQ(first.initials(), "ZM");
    // The slot is the last number given to addPerson above, 2 here, and not the card's position.
    EXPECT_EQ(first.slot(), 2);
    EXPECT_EQ(first.quote(), QString::fromUtf8("\u201CUpload first.\u201D"));
    EXPECT_EQ(cards.countText(), "2 excerpts");

    cards.open(5);  // no such card: nothing happens
    EXPECT_EQ(navigationOf(*testing).screen.get().kind, Model::Screen::Kind::home);
    cards.open(0);
    // The screen is read only after the queued work has run, since opening a card may finish on
    // the executor.
    testing.executor.runQueued();
    EXPECT_EQ(navigationOf(*testing).screen.get(),
              Model::Screen::detail("loan", Model::DetailTab::transcript));
}

TEST(AskSourceCards, TheSampleLibraryShowsItsDemonstrationUntilAQuestion) {
    AppModelTesting testing({.sampleStore = true});
    App::AppBridge bridge{testing.model};
    AskSourceCards cards;
    cards.setBridge(&bridge);
    // No citations are set, so the four cards come from the demonstration alone.
    ASSERT_EQ(cards.rows().size(), 4);
    EXPECT_EQ(cards.countText(), QString::fromUtf8("4 excerpts · 2 meetings"));
    const AskSourceFace first = cards.rows()[0];
    const AskSourceFace third = cards.rows()[2];
    EXPECT_EQ(first.name(), third.name());  // one person says the first and third
    EXPECT_NE(first.name(), cards.rows()[1].name());
    EXPECT_FALSE(first.name().isEmpty());

    // The last of the four cards, counted from zero. Demonstration cards open a meeting in the
    // same way as cards built from citations.
    cards.open(3);
    testing.executor.runQueued();
    EXPECT_EQ(navigationOf(*testing).screen.get(),
              Model::Screen::detail("loan", Model::DetailTab::transcript));
}

}  // namespace
}  // namespace OrvoUI::Screens
