// The meeting detail screen's rules on plain values and its model over the
// kit's fakes: when the transcript inspector shows and how wide, the
// title's size, the placeholder of an unknown meeting, the list's title and
// rows by workspace with collapsed groups, Regenerate's state and requests,
// the sheets its menu opens, and what the model tells.

#include "TestMeetings.h"

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Screens/MeetingDetail/MeetingDetailModel.h"

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Panel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::DetailTab;
using Model::SizeClass;
using Model::ContractKit::AppModelTesting;

// Which flag the inspector follows in a tab and class.
enum class Follows { never, transcriptBeside, open, splitAndOpen };

// One row says which rule governs a tab at a width class. It holds no flag values, because the
// test below runs each row through all eight combinations of the three flags.
struct VisibilityCase {
    DetailTab tab;
    SizeClass sizeClass;
    Follows follows;
};

// Rows are listed for five tabs times five classes, 25 in all. The test walks only this table, so
// a new tab or width class is covered once its rows are added here.
constexpr VisibilityCase visibilityCases[] = {
    {DetailTab::summary, SizeClass::xs, Follows::never},
    {DetailTab::summary, SizeClass::s, Follows::never},
    {DetailTab::summary, SizeClass::m, Follows::transcriptBeside},
    {DetailTab::summary, SizeClass::l, Follows::transcriptBeside},
    {DetailTab::summary, SizeClass::xl, Follows::transcriptBeside},
    {DetailTab::transcript, SizeClass::xs, Follows::never},
    {DetailTab::transcript, SizeClass::s, Follows::never},
    {DetailTab::transcript, SizeClass::m, Follows::never},
    {DetailTab::transcript, SizeClass::l, Follows::never},
    {DetailTab::transcript, SizeClass::xl, Follows::never},
    {DetailTab::actions, SizeClass::xs, Follows::never},
    {DetailTab::actions, SizeClass::s, Follows::never},
    {DetailTab::actions, SizeClass::m, Follows::never},
    {DetailTab::actions, SizeClass::l, Follows::splitAndOpen},
    {DetailTab::actions, SizeClass::xl, Follows::open},
    {DetailTab::chat, SizeClass::xs, Follows::never},
    {DetailTab::chat, SizeClass::s, Follows::never},
    {DetailTab::chat, SizeClass::m, Follows::never},
    {DetailTab::chat, SizeClass::l, Follows::splitAndOpen},
    {DetailTab::chat, SizeClass::xl, Follows::open},
    {DetailTab::info, SizeClass::xs, Follows::never},
    {DetailTab::info, SizeClass::s, Follows::never},
    {DetailTab::info, SizeClass::m, Follows::never},
    {DetailTab::info, SizeClass::l, Follows::splitAndOpen},
    {DetailTab::info, SizeClass::xl, Follows::open},
};

TEST(MeetingDetailRules, TheInspectorShowsByTabClassAndTheThreeFlags) {
    for (const VisibilityCase& c : visibilityCases) {
        // The low three bits of the counter are the three flags. For example, 5 is binary 101,
        // which gives beside true, split false and open true, so an info row at l expects false
        // while the one at xl expects true.
        for (int flags = 0; flags < 8; ++flags) {
            const bool beside = flags & 1;
            const bool split = flags & 2;
            const bool open = flags & 4;
            SCOPED_TRACE(::testing::Message()
                         << Model::rawValue(c.tab) << " " << Model::label(c.sizeClass)
                         << " beside=" << beside << " split=" << split << " open=" << open);
            // A row that follows nothing keeps this false, so all eight flag combinations must
            // leave the inspector hidden there.
            bool expected = false;
            switch (c.follows) {
                case Follows::never:
                    break;
                case Follows::transcriptBeside:
                    expected = beside;
                    break;
                case Follows::open:
                    expected = open;
                    break;
                // At l both flags are needed: flags 6 (split and open) expects true, while 2 or 4
                // alone expects false. At xl the open flag decides by itself and split is ignored.
                case Follows::splitAndOpen:
                    expected = split && open;
                    break;
            }
            // The braces fill the argument in the order tab, class, beside, split, open. The last
            // three are all bools, so swapping two of them would still compile and only this table
            // would show it.
            EXPECT_EQ(detailInspectorVisible({c.tab, c.sizeClass, beside, split, open}), expected);
        }
    }
}

TEST(MeetingDetailRules, TheTitleGrowsWithTheWidthClass) {
    // The size stops growing at m. The values are whole numbers, which a double holds exactly, so
    // comparing with EXPECT_EQ needs no tolerance.
    const std::vector<std::pair<SizeClass, double>> sizes = {{SizeClass::xs, 17},
                                                             {SizeClass::s, 18},
                                                             {SizeClass::m, 21},
                                                             {SizeClass::l, 21},
                                                             {SizeClass::xl, 21}};
    for (const auto& [sizeClass, size] : sizes) {
        EXPECT_EQ(detailTitleSize(sizeClass), size) << Model::label(sizeClass);
    }
}

TEST(MeetingDetailRules, AnUnknownMeetingIsShownAsAPlaceholder) {
    // The placeholder keeps the id it was asked for, so it still says which meeting was looked up,
    // while the other fields take fixed or empty values.
    const Model::Meeting m = detailPlaceholderMeeting("gone-1");
    EXPECT_EQ(m.id, "gone-1");
    EXPECT_EQ(m.title, "Meeting not found");
    EXPECT_EQ(m.short_, "Not found");
    // Date and duration are display strings, so both show an em dash; the numeric duration and the
    // start time further down are zero and absent.
    EXPECT_EQ(m.when, "\u2014");
    EXPECT_EQ(m.duration, "\u2014");
    EXPECT_EQ(m.template_, "General");
    EXPECT_TRUE(m.speakerIDs.empty());
    EXPECT_EQ(m.status, "Deleted");
    EXPECT_EQ(m.tone, Model::MeetingTone::local);
    EXPECT_FALSE(m.starred);
    EXPECT_TRUE(m.tags.empty());
    EXPECT_EQ(m.durationSeconds, 0);
    EXPECT_FALSE(m.startedAt.has_value());
    EXPECT_FALSE(m.folderID.has_value());
    EXPECT_FALSE(m.roomVoices.has_value());
    EXPECT_FALSE(m.speakerEngine.has_value());
    EXPECT_EQ(m.backgroundLineCount, 0);
}

// The start numbers only need to differ. The rig uses falling values, 500 down to 100, which
// matches the order in which the list rows are expected: m1 at 500 comes before m3 at 300 in the
// same group.
Model::Meeting detailMeeting(std::string id, std::string title, std::optional<std::string> folder,
                             double startedAt) {
    return TestMeetings::ready(std::move(id), std::move(title), std::move(folder), startedAt);
}

// Sets only the id and the text; the other fields keep their defaults. One such line is enough to
// turn a meeting without a transcript into one that can be summarised.
Model::TranscriptLine detailLine(std::string id) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.text = "We ship on Friday";
    return line;
}

// Sales (f1) holds m1 and m3, Design (f2) m2, m4 is unfiled and m5 sits in a
// workspace that is gone.
struct DetailRig {
    // The options must be complete before the kit is constructed, so a lambda called on the spot
    // builds them within the initializer. Being declared before detail, the kit is also
    // constructed first and destroyed last, so it is still there while detail is torn down.
    AppModelTesting testing{[] {
        AppModelTesting::Options options;
        options.screen = Model::Screen::detail("m1", DetailTab::summary);
        return options;
    }()};
    MeetingDetailModel detail;

    DetailRig() {
        testing.store->addFolder(
            Model::MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
        testing.store->addFolder(
            Model::MeetingFolder{"f2", "Design", std::nullopt, std::nullopt, 1});
        testing.store->addMeeting(detailMeeting("m1", "Weekly sync", "f1", 500));
        testing.store->addMeeting(detailMeeting("m2", "Review", "f2", 400));
        testing.store->addMeeting(detailMeeting("m3", "Kick-off", "f1", 300));
        testing.store->addMeeting(detailMeeting("m4", "Loose ends", std::nullopt, 200));
        testing.store->addMeeting(detailMeeting("m5", "Orphan", "gone", 100));
        // Runs the work queued on the test executor before the screen model is attached, so each
        // test starts from a settled library and later drains deal only with its own changes.
        testing.executor.drain();
        detail.setModel(testing.model);
        // No size class is set here. A rig therefore starts in the model's default class, which is
        // below xl, and tests that depend on the width set it themselves.
        detail.setMeetingID("m1");
    }

    // Flattens the list to its keys so that order and content are compared in one go. The model's
    // rows() is not const, hence the cast; nothing is changed through it.
    std::vector<std::string> rowKeys() const {
        std::vector<std::string> keys;
        for (const DetailListRow& row : const_cast<MeetingDetailModel&>(detail).rows()->rows())
            keys.push_back(row.key);
        return keys;
    }
};

TEST(MeetingDetailModel, TheInspectorIsAsWideAsStoredForTheClassElseItsDefault) {
    DetailRig rig;
    // The unstored width is the one expected while nothing has been saved for that class.
    struct WidthCase {
        SizeClass sizeClass;
        double unstored;
    };
    const WidthCase cases[] = {{SizeClass::xs, 360},
                               {SizeClass::s, 360},
                               {SizeClass::m, 360},
                               {SizeClass::l, 360},
                               {SizeClass::xl, 420}};
    for (const WidthCase& c : cases) {
        rig.detail.setSizeClass(static_cast<int>(c.sizeClass));
        EXPECT_EQ(rig.detail.inspectorWidth(), c.unstored) << Model::label(c.sizeClass);
    }
    // The loop ended on xl, so the width stored for xl must show at once, without setting the
    // class again.
    layoutOf(*rig.testing)
        .setPanelWidth(Model::Panel::transcriptInspector, SizeClass::xl, 500, false);
    EXPECT_EQ(rig.detail.inspectorWidth(), 500);
    // Widths are kept per class: the 500 saved for xl does not carry over to l, which still falls
    // back to 360.
    rig.detail.setSizeClass(static_cast<int>(SizeClass::l));
    EXPECT_EQ(rig.detail.inspectorWidth(), 360);
}

TEST(MeetingDetailModel, TheListTitleFollowsTheLibrarysWorkspace) {
    DetailRig rig;
    struct TitleCase {
        const char* name;
        std::optional<Model::FolderScope> scope;
        QString title;
    };
    // No scope means the whole library. A scope naming a workspace that no longer exists is titled
    // like the unfiled one, in line with the list, which puts m5 of the missing workspace under
    // the unfiled header.
    const TitleCase cases[] = {
        {"all", std::nullopt, "Meetings"},
        {"unfiled", Model::FolderScope::unfiled(), "Unfiled"},
        {"a workspace that is gone", Model::FolderScope::folder("gone"), "Unfiled"},
        {"a named workspace", Model::FolderScope::folder("f2"), "Design"},
    };
    for (const TitleCase& c : cases) {
        // Writes the observed value directly and reads the title straight after, with no drain
        // between, so the title has to follow the library immediately.
        Staging::set(libraryOf(*rig.testing).libraryFolder, c.scope);
        EXPECT_EQ(rig.detail.listTitle(), c.title) << c.name;
    }
}

TEST(MeetingDetailModel, TheListGroupsByWorkspaceOnlyInXLAndHonoursCollapsedGroups) {
    DetailRig rig;
    // The tester checks the item model's signals and indexes on every change from here on. In
    // Fatal mode a violation ends the whole test process, so it is attached before the first rows
    // appear.
    QAbstractItemModelTester tester(rig.detail.rows(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(rig.rowKeys().empty()) << "no list column below xl";

    rig.detail.setSizeClass(static_cast<int>(SizeClass::xl));
    // Named workspaces come first, then the unfiled group, which takes in both m4 without a
    // workspace and m5 whose workspace is missing. The key prefixes keep a group and a meeting
    // with equal ids apart.
    EXPECT_EQ(rig.rowKeys(), (std::vector<std::string>{"group.f1", "meeting.m1", "meeting.m3",
                                                       "group.f2", "meeting.m2", "group.unfiled",
                                                       "meeting.m4", "meeting.m5"}));
    // Used only up to the first toggle. Later checks fetch the rows again, so none of them depends
    // on this reference after the list has changed.
    const auto& rows = rig.detail.rows()->rows();
    EXPECT_EQ(rows[0].folderID, "f1");
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_TRUE(rows[0].expanded);
    EXPECT_EQ(rows[1].title, "Weekly sync");
    EXPECT_EQ(rows[1].meta, "Today, 10:00 \u00b7 52 min");
    // Row 5 is the unfiled header. Its folder id is empty, although its key and the name used to
    // collapse it are both "unfiled".
    EXPECT_EQ(rows[5].folderID, "");
    EXPECT_EQ(rows[5].count, 2);

    // The spies start after the switch to xl, so filling the list is not counted and only the
    // toggles below are.
    QSignalSpy removed(rig.detail.rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(rig.detail.rows(), &QAbstractItemModel::modelReset);
    rig.detail.toggleGroup("unfiled");
    EXPECT_EQ(rig.detail.collapsedGroups(), QStringList{"unfiled"});
    EXPECT_EQ(rig.rowKeys(), (std::vector<std::string>{"group.f1", "meeting.m1", "meeting.m3",
                                                       "group.f2", "meeting.m2", "group.unfiled"}));
    EXPECT_FALSE(rig.detail.rows()->rows().back().expanded);
    EXPECT_EQ(rig.detail.rows()->rows().back().count, 2) << "the header keeps its count";
    rig.detail.toggleGroup("f1");
    EXPECT_EQ(rig.rowKeys(),
              (std::vector<std::string>{"group.f1", "group.f2", "meeting.m2", "group.unfiled"}));
    // Collapsing must remove just the hidden rows, because a model reset would make attached views
    // drop their state, such as the selection. Two groups were collapsed, each losing its two
    // adjacent meetings in one removal, hence two signals for four rows.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(removed.count(), 2);

    // Expanding one group leaves the other collapsed: f1 stays in the list and the unfiled
    // meetings return at the end.
    rig.detail.toggleGroup("unfiled");
    EXPECT_EQ(rig.detail.collapsedGroups(), QStringList{"f1"});
    EXPECT_EQ(rig.rowKeys().back(), "meeting.m5");

    // One workspace shown: its meetings without headers.
    Staging::set(libraryOf(*rig.testing).libraryFolder, Model::FolderScope::folder("f1"));
    // f1 is still collapsed from above, yet both of its meetings show. Collapsing applies only
    // while there are headers, or this list would be empty with no way to open it.
    EXPECT_EQ(rig.rowKeys(), (std::vector<std::string>{"meeting.m1", "meeting.m3"}));
}

TEST(MeetingDetailModel, AnUnknownMeetingShowsThePlaceholderWithoutItsWorkspace) {
    DetailRig rig;
    EXPECT_TRUE(rig.detail.found());
    EXPECT_EQ(rig.detail.folderID(), "f1");
    rig.detail.setMeetingID("nope");
    EXPECT_FALSE(rig.detail.found());
    EXPECT_EQ(rig.detail.meeting().title(), "Meeting not found");
    EXPECT_EQ(rig.detail.whenText(), "\u2014");
    EXPECT_EQ(rig.detail.durationText(), "\u2014");
    // The workspace is cleared as well, so the f1 of the meeting shown before does not linger.
    EXPECT_EQ(rig.detail.folderID(), "");
    EXPECT_TRUE(rig.detail.meeting().people().isEmpty());
}

TEST(MeetingDetailModel, TheDemoLibraryShowsItsFixedDateAndDuration) {
    AppModelTesting::Options options;
    options.sampleStore = true;
    AppModelTesting testing(options);
    MeetingDetailModel detail;
    detail.setModel(testing.model);
    detail.setMeetingID("loan");
    ASSERT_TRUE(detail.found());
    // The expected text can be a literal because the demo date does not depend on the day the test
    // runs. The range is in whole minutes, 10:00 to 10:52, while the duration below keeps the
    // seconds.
    EXPECT_EQ(detail.whenText(), "Today, 10:00 \u2013 10:52");
    EXPECT_EQ(detail.durationText(), "52:08");
}

TEST(MeetingDetailModel, RegenerateIsDisabledOnlyWhileThisMeetingsJobRuns) {
    DetailRig rig;
    // A transcript line has to be in place first; without one Regenerate is disabled whatever the
    // job, and the job's effect could not be seen.
    rig.testing.store->setTranscript("m1", {detailLine("l1")});
    emit rig.testing.store->changed(Model::MeetingStore::Topic::meetingData);
    rig.testing.executor.drain();
    // Created after the setup has been drained, so the count covers only the job changes below.
    QSignalSpy changed(&rig.detail, &MeetingDetailModel::changed);
    EXPECT_TRUE(rig.detail.regenerateEnabled());
    Staging::set(summariesOf(*rig.testing).summaryJobs, {{"m2", Model::AIJobStatus::generating()}});
    EXPECT_TRUE(rig.detail.regenerateEnabled());
    EXPECT_EQ(changed.count(), 0) << "another meeting's job changes nothing shown";
    // Each set replaces the whole job map, so m2's job is gone here and m1's is the only one left.
    Staging::set(summariesOf(*rig.testing).summaryJobs, {{"m1", Model::AIJobStatus::generating()}});
    EXPECT_FALSE(rig.detail.regenerateEnabled());
    EXPECT_EQ(changed.count(), 1);
    // A failed job no longer runs, so the button comes back and the user can try again.
    Staging::set(summariesOf(*rig.testing).summaryJobs,
                 {{"m1", Model::AIJobStatus::failed(Model::AIServiceError::signInRequired())}});
    EXPECT_TRUE(rig.detail.regenerateEnabled());
}

// Without transcript lines a request has nothing to send: Regenerate is
// greyed and says why, as the summary's empty card is, whatever the job.
TEST(MeetingDetailModel, RegenerateNeedsATranscriptToSend) {
    // The apostrophe is the typographic U+2019; a plain one would not compare equal.
    const QString why = QStringLiteral("There\u2019s no transcript to summarize yet.");
    struct Case {
        const char* name;
        bool lines;
        std::optional<Model::AIJobStatus> job;
        bool enabled;
        QString help;
    };
    // The help text explains only a missing transcript. While a job is generating the button is
    // disabled too, but the help stays empty.
    const Case cases[] = {
        {"lines, no job", true, std::nullopt, true, {}},
        {"lines, generating", true, Model::AIJobStatus::generating(), false, {}},
        {"no lines", false, std::nullopt, false, why},
        {"no lines, a failed job", false,
         Model::AIJobStatus::failed(Model::AIServiceError::nothingToSend()), false, why},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case keeps the lines and jobs of one case out of the next.
        DetailRig rig;
        if (c.lines) rig.testing.store->setTranscript("m1", {detailLine("l1")});
        // Sent in the cases without lines too, so the cases differ only in their data and not in
        // whether the model was told to look again.
        emit rig.testing.store->changed(Model::MeetingStore::Topic::meetingData);
        std::map<std::string, Model::AIJobStatus> jobs;
        if (c.job) jobs.emplace("m1", *c.job);
        Staging::set(summariesOf(*rig.testing).summaryJobs, jobs);
        rig.testing.executor.drain();
        EXPECT_EQ(rig.detail.regenerateEnabled(), c.enabled);
        EXPECT_EQ(rig.detail.regenerateHelp(), c.help);
    }
    // Lines that arrive later bring it back.
    DetailRig rig;
    // An assertion that stops the test, since the enabled state checked at the end would prove
    // nothing if the button had been enabled from the start.
    ASSERT_FALSE(rig.detail.regenerateEnabled());
    rig.testing.store->setTranscript("m1", {detailLine("l1")});
    emit rig.testing.store->changed(Model::MeetingStore::Topic::meetingData);
    rig.testing.executor.drain();
    EXPECT_TRUE(rig.detail.regenerateEnabled());
    EXPECT_EQ(rig.detail.regenerateHelp(), QString());
}

TEST(MeetingDetailModel, RegenerateOpensTheSummaryAndAsksForTheShownFormsComposerOnlyWithAI) {
    DetailRig rig;
    // Starts from another tab so that the switch to the summary made by regenerate() can be
    // observed.
    navigationOf(*rig.testing).setDetailTab(DetailTab::info);
    rig.detail.regenerate();
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("m1", DetailTab::summary));
    // The store has not yet allowed AI for m1, so no generation is requested and the access
    // request is raised in its place.
    EXPECT_FALSE(summariesOf(*rig.testing).summaryGenerationRequest.get().has_value());
    EXPECT_TRUE(aiAccessOf(*rig.testing).aiAccessRequest.get().has_value())
        << "the consent flow opened";
    // Changing tabs within the same meeting must not add a step to the back history.
    EXPECT_TRUE(navigationOf(*rig.testing).backStack().empty());

    // Clears the first access request and grants permission, after which the same call goes
    // straight to the summary request.
    Staging::set(aiAccessOf(*rig.testing).aiAccessRequest, std::nullopt);
    rig.testing.store->setAIAllowed("m1", true);
    rig.detail.regenerate();
    EXPECT_EQ(summariesOf(*rig.testing).summaryGenerationRequest.get(), "m1");

    // Over the web form, the page's own composer opens: the summary's
    // would not show there.
    Staging::set(summariesOf(*rig.testing).summaryGenerationRequest, std::nullopt);
    summariesOf(*rig.testing).chooseSummaryStyle("m1", Model::SummaryStyle::web);
    rig.detail.regenerate();
    EXPECT_EQ(summariesOf(*rig.testing).webRewriteRequest.get(), "m1");
    // This request was cleared just before, so finding it still empty shows that the web rewrite
    // was asked for instead of, and not in addition to, the summary.
    EXPECT_FALSE(summariesOf(*rig.testing).summaryGenerationRequest.get().has_value());
}

TEST(MeetingDetailModel, TheMenuOpensSheetsThatCarryThisMeeting) {
    DetailRig rig;
    rig.detail.deleteMeeting();
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), Model::SheetKind::deleteMeeting("m1"));
    rig.detail.newFolder();
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), Model::SheetKind::newFolder("m1"));
    // Navigation moves to m2 while the model keeps m1. The sheet must take its id from
    // setMeetingID(), not from the current screen.
    navigationOf(*rig.testing).openMeeting("m2", DetailTab::summary);
    rig.detail.share();
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), Model::SheetKind::exportMeeting("m1"))
        << "this meeting's, whatever is on screen";
    rig.detail.moveTo("f2");
    EXPECT_EQ(rig.testing.store->meeting("m1")->folderID, "f2");
    EXPECT_EQ(rig.detail.folderID(), "f2");
    // An empty string is how the menu says "no workspace"; the store must end up with no folder id
    // rather than an empty one.
    rig.detail.moveTo("");
    EXPECT_FALSE(rig.testing.store->meeting("m1")->folderID.has_value());
}

TEST(MeetingDetailModel, ATitleEditRequestIsThisMeetingsWhileItsScreenCarriesIt) {
    DetailRig rig;
    // Zero means that nothing is being asked.
    EXPECT_EQ(rig.detail.titleEditRequest(), 0);
    libraryOf(*rig.testing).requestRenameMeeting("m2");
    EXPECT_EQ(rig.detail.titleEditRequest(), 0) << "another meeting's";
    libraryOf(*rig.testing).requestRenameMeeting("m1");
    // Only zero or not zero, and a change from the earlier value, matter here. The number itself
    // is not part of the rule, so the test does not pin it.
    const int first = rig.detail.titleEditRequest();
    EXPECT_NE(first, 0);
    libraryOf(*rig.testing).requestRenameMeeting("m1");
    EXPECT_NE(rig.detail.titleEditRequest(), 0);
    EXPECT_NE(rig.detail.titleEditRequest(), first) << "asked again: a new request";
    rig.detail.selectTab(2);
    EXPECT_EQ(rig.detail.titleEditRequest(), 0) << "another tab asks nothing";
}

TEST(MeetingDetailModel, AcceptsEveryTitleButABlankOne) {
    DetailRig rig;
    // Outer spaces, the meeting's current title and a single character are all accepted.
    for (const char* typed : {" Retro ", "Weekly sync", "x"})
        EXPECT_TRUE(rig.detail.acceptsTitle(QString::fromUtf8(typed))) << typed;
    // The last sample is a no-break space and an em space. Both count as blank, so a check limited
    // to ASCII spaces would wrongly accept it.
    for (const char* typed : {"", "   ", " \n\t", "\u00A0\u2003"})
        EXPECT_FALSE(rig.detail.acceptsTitle(QString::fromUtf8(typed))) << typed;
}

TEST(MeetingDetailModel, TheNarrowTranscriptButtonOpensTheTabAndTheWideOneTogglesTheSide) {
    DetailRig rig;
    rig.detail.setSizeClass(static_cast<int>(SizeClass::s));
    rig.detail.toggleTranscript();
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("m1", DetailTab::transcript));
    // At s the button changes the tab and leaves the side flag alone, so widening the window later
    // does not open a transcript nobody asked for there.
    EXPECT_FALSE(layoutOf(*rig.testing).summaryTranscriptVisible.get());

    // Goes back to the summary, because the second half needs a tab where the transcript can sit
    // beside the content.
    navigationOf(*rig.testing).setDetailTab(DetailTab::summary);
    rig.detail.setSizeClass(static_cast<int>(SizeClass::m));
    rig.detail.toggleTranscript();
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("m1", DetailTab::summary));
    EXPECT_TRUE(layoutOf(*rig.testing).summaryTranscriptVisible.get());
    // Agrees with the visibility table above: on the summary tab at m, the inspector follows the
    // transcript-beside flag alone.
    EXPECT_TRUE(rig.detail.inspectorVisible());
    EXPECT_TRUE(navigationOf(*rig.testing).backStack().empty());
}

TEST(MeetingDetailModel, ItsTabsPresentersShowItsMeetingOverItsModel) {
    DetailRig rig;
    Model::ActionItem item;
    item.id = "a1";
    item.task = "Send deck";
    // The item belongs to m2 although the rig starts on m1, so a presenter that kept the first
    // meeting would show the wrong count.
    item.meetingID = "m2";
    rig.testing.store->addActionItem(item);
    rig.testing.executor.drain();

    // Each step: the meeting on show, then what each tab's presenter reads.
    struct Step {
        const char* meetingID;
        int actionItems;
    };
    // Going to m2, then m1, then m2 again shows that the count is worked out anew each time: 1, 0,
    // 1. A presenter that added up or kept old rows would fail on the second or third step.
    for (const Step& step : {Step{"m2", 1}, Step{"m1", 0}, Step{"m2", 1}}) {
        rig.detail.setMeetingID(QString::fromUtf8(step.meetingID));
        EXPECT_EQ(rig.detail.actions()->meetingID(), step.meetingID);
        EXPECT_EQ(rig.detail.chat()->meetingID(), step.meetingID);
        EXPECT_EQ(rig.detail.info()->meetingID(), step.meetingID);
        EXPECT_EQ(rig.detail.actions()->count(), step.actionItems) << step.meetingID;
        EXPECT_GT(rig.detail.info()->cards()->rowCount(), 0) << step.meetingID;
    }

    // A store change reaches the parts through the model the screen follows.
    item.id = "a2";
    // The same variable is reused with a new id, so the item still belongs to m2, the meeting the
    // loop left on show, and the count goes from 1 to 2.
    item.task = "Book room";
    rig.testing.store->addActionItem(item);
    rig.testing.executor.drain();
    EXPECT_EQ(rig.detail.actions()->count(), 2);

    // A null model is allowed and detaches the screen. The store still holds both items, so a
    // count of 0 shows that the presenter was detached too and kept no rows.
    rig.detail.setModel(nullptr);
    EXPECT_EQ(rig.detail.actions()->count(), 0) << "a part lets go with its screen";
}

}  // namespace
}  // namespace OrvoUI::Screens
