// The Summary tab's source rail, translation control and assistant panel
// over the real application model and the kit's scripted store on virtual
// time: what each shows for the model's state, and what each of their
// actions changes there.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"
#include "OrvoUI/Screens/SummaryTab/SummaryAssistantPanelModel.h"
#include "OrvoUI/Screens/SummaryTab/SummarySourceRailModel.h"
#include "OrvoUI/Screens/SummaryTab/SummaryTranslationModel.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include "OrvoRuntime/MainExecutor.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AIServiceError;
using Model::Citation;
using Model::SizeClass;
using Model::SummaryAssistantRequest;
using Model::SummaryAssistantResult;
using Model::TranscriptLine;
using Model::ContractKit::AppModelTesting;

// Gives each line the same speaker, "s1", so the lines a test builds differ only in id, time and
// text. The time is free text and isn't derived from anything, so the caller must keep lines in a
// sensible order.
TranscriptLine piecesLine(std::string id, std::string time, std::string text) {
    TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.speakerID = "s1";
    line.text = std::move(text);
    return line;
}

// The length is fixed at 600 seconds, which leaves room for the line times used here, the latest
// being 00:02:00.
Model::Meeting piecesMeeting(std::string id, std::string title) {
    Model::Meeting made;
    made.id = std::move(id);
    made.title = std::move(title);
    made.durationSeconds = 600;
    return made;
}

// An empty citation list is a valid input: the Notes section is built that way, to give a group
// that has a title but no rows.
Model::SummaryItem piecesItem(std::string text, std::vector<Citation> cites) {
    Model::SummaryItem item;
    item.bullet = true;
    item.text = std::move(text);
    item.cites = std::move(cites);
    return item;
}

// Meeting "m1" with three lines (one with a glossary term and a filler),
// "m2" with one, and m1's summary: Decisions citing three lines of which
// one is gone, Actions citing a line without naming its meeting, and Notes
// citing nothing. AI is on for both meetings and the app shows m1's
// detail screen.
struct PiecesDesk {
    // The order of these three members matters. The bridge is made from the rig's model and the
    // tab holds a raw pointer to the bridge, so the rig must be built first and destroyed last.
    AppModelTesting rig;
    std::unique_ptr<App::AppBridge> bridge;
    std::unique_ptr<DetailSummaryTabState> tab;

    // Fills the store and sets the screen before the bridge and the tab exist, so both start from
    // finished state. Only the stored markdown varies between tests. It is separate from the
    // structured sections given to setSummary: the rail's groups show the sections, while the
    // draft used by translation and the assistant comes from the markdown.
    explicit PiecesDesk(std::string markdown = "# Decisions\n\n- Ship on Friday") {
        rig.store->addMeeting(piecesMeeting("m1", "Launch review"),
                              {piecesLine("l1", "00:00:05", "We ship [Orvo Beta] {um} on Friday"),
                               piecesLine("l2", "00:01:10", "Budget is approved"),
                               piecesLine("l3", "00:02:00", "Anything else")});
        rig.store->addMeeting(piecesMeeting("m2", "Budget call"),
                              {piecesLine("k1", "00:00:09", "The budget holds")});
        // The id "l9" is on purpose not among m1's lines, which gives a citation whose line can't
        // be found. The empty meeting id under Actions gives one that has to borrow the meeting on
        // screen. Several tests address these citations by section and row number, so reordering
        // them changes what those tests open.
        rig.store->setSummary(
            "m1", {{"Decisions",
                    {piecesItem("Ship on Friday",
                                {Citation("l1", "00:05", "m1"), Citation("l9", "00:30", "m1"),
                                 Citation("l2", "01:10", "m1")})}},
                   {"Actions", {piecesItem("Confirm budget", {Citation("l2", "01:10", "")})}},
                   {"Notes", {piecesItem("Nothing cited", {})}}});
        rig.store->setStoredSummaryMarkdown("m1", std::move(markdown));
        rig.store->setAIAllowed("m1", true);
        rig.store->setAIAllowed("m2", true);
        // The screen has to show m1's summary from the start. Tests that move to another screen
        // rely on this as the state they leave, and the rail tests compare against it.
        Staging::set(navigationOf(*rig).screen,
                     Model::Screen::detail("m1", Model::DetailTab::summary));
        bridge = std::make_unique<App::AppBridge>(rig.model);
        tab = std::make_unique<DetailSummaryTabState>();
        tab->setBridge(bridge.get());
        tab->setMeetingID(QStringLiteral("m1"));
        tab->setActive(true);
        // Runs what the setup queued on the virtual-time executor, so that a test begins with a
        // settled tab and not halfway through its loading.
        rig.executor.runQueued();
    }
    // Drops the tab while the bridge and the rig are still alive. A test may already have reset
    // the tab itself, in which case this does nothing.
    ~PiecesDesk() { tab.reset(); }
};

// Source rail.

TEST(SummarySourceRail, WidthIsAThirdOfTheContentWithinItsBoundsAndASwipeOf56Closes) {
    // The middle width fixes the share: 256 of 800 is 0.32. At that share 500 would give 160 and
    // is raised to 210, while 1200 would give 384 and is held at 290. A content width of zero, as
    // before the first layout, still gives the lower bound.
    const struct {
        double content;
        double width;
    } widths[] = {{500, 210}, {800, 256}, {1200, 290}, {0, 210}};
    for (const auto& c : widths) {
        EXPECT_DOUBLE_EQ(SummarySourceRules::railWidth(c.content), c.width) << c.content;
    }
    PiecesDesk desk;
    SummarySourceRailModel rail;
    rail.setTabState(desk.tab.get());
    const struct {
        double drag;
        bool open;
    } drags[] = {{55, true}, {-80, true}, {56, false}};
    // A closing drag leaves the rail hidden, so it is shown again before each drag; otherwise a
    // later case could pass on the state of an earlier one. The limit is inclusive, with 55
    // keeping the rail open and 56 closing it, and the sign counts: -80 is longer than 56 but goes
    // the other way.
    for (const auto& c : drags) {
        Staging::set(summariesOf(*desk.rig).summarySourcesVisible, true);
        rail.dragEnded(c.drag);
        EXPECT_EQ(summariesOf(*desk.rig).summarySourcesVisible.get(), c.open) << c.drag;
    }
}

// Reads the groups straight from the fixture's sections, then narrows them by scope. The rows keep
// the order of the citations, and a citation whose line is gone keeps its place with its time, an
// empty text and found() false. Dropping it instead would shift the row numbers that openSection
// takes.
TEST(SummarySourceRail, GroupsListEveryCitationInOrderWithItsLineReadAsSpoken) {
    PiecesDesk desk;
    SummarySourceRailModel rail;
    rail.setTabState(desk.tab.get());

    const QList<SummarySourceGroupFace> groups = rail.groups();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].title(), "Decisions");
    const QList<SummarySourceRowFace> decisions = groups[0].rows();
    // Asserted, not just expected, because the loop below indexes three rows and would read past
    // the end of a shorter list.
    ASSERT_EQ(decisions.size(), 3);
    // The text of "l1" shows both kinds of markup being read: the term loses its square brackets,
    // and the filler in braces goes altogether. The spaces on either side of the filler stay,
    // hence the two spaces before "on Friday".
    const struct {
        const char* lineID;
        const char* time;
        const char* text;
        bool found;
    } rows[] = {{"l1", "00:05", "We ship Orvo Beta  on Friday", true},
                {"l9", "00:30", "", false},
                {"l2", "01:10", "Budget is approved", true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].lineID);
        const SummarySourceRowFace& row = decisions[i];
        EXPECT_EQ(row.lineID(), rows[i].lineID);
        EXPECT_EQ(row.time(), rows[i].time);
        EXPECT_EQ(row.text(), QString::fromUtf8(rows[i].text));
        EXPECT_EQ(row.found(), rows[i].found);
    }
    // The citation that names no meeting reads the meeting on screen.
    const QList<SummarySourceRowFace> actions = groups[1].rows();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0].text(), "Budget is approved");
    EXPECT_TRUE(groups[2].rows().isEmpty());

    // A scope keeps its section alone; a gone one keeps nothing, "All" all.
    rail.chooseScope(QStringLiteral("Actions"));
    // The scope filters groups() alone. The chips from scopes() still list all three sections, so
    // the reader can move from one section to another without going through "All".
    ASSERT_EQ(rail.groups().size(), 1);
    EXPECT_EQ(rail.groups()[0].title(), "Actions");
    EXPECT_FALSE(rail.allSelected());
    EXPECT_TRUE(summariesOf(*desk.rig).summarySourcesVisible.get());
    const QList<SummarySourceScopeFace> scopes = rail.scopes();
    ASSERT_EQ(scopes.size(), 3);
    EXPECT_FALSE(scopes[0].selected());
    EXPECT_TRUE(scopes[1].selected());
    EXPECT_EQ(scopes[1].title(), "Actions");
    // Staged directly, since no chip offers a section called "Risks". This is the state left when
    // a chosen section disappears from the summary: the list is empty rather than falling back to
    // everything, and the three chips remain as a way out.
    Staging::set(summariesOf(*desk.rig).summarySourceScope, std::string("Risks"));
    EXPECT_TRUE(rail.groups().isEmpty());
    EXPECT_EQ(rail.scopes().size(), 3);
    rail.chooseAll();
    EXPECT_TRUE(rail.allSelected());
    EXPECT_EQ(rail.groups().size(), 3);
}

// Each size gets a fresh desk, because opening a source changes the screen, the playing line and
// the rail, and a second case on the same desk would start from those changes. The line is marked
// as playing and the transcript flag is set at all four sizes; only the screen differs, staying on
// the summary from m upwards and moving to the transcript tab below it.
TEST(SummarySourceRail, OpeningASectionSourceHidesTheRailAndShowsTheLineByWidthClass) {
    const struct {
        SizeClass size;
        bool inInspector;
    } cases[] = {
        {SizeClass::xs, false}, {SizeClass::s, false}, {SizeClass::m, true}, {SizeClass::l, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        PiecesDesk desk;
        SummarySourceRailModel rail;
        rail.setTabState(desk.tab.get());
        Staging::set(layoutOf(*desk.rig).sizeClass, c.size);
        Staging::set(summariesOf(*desk.rig).summarySourcesVisible, true);
        // Section 0 is Decisions and row 2 is its third citation, "l2". The row number counts the
        // missing "l9" in between, so it must index the unfiltered list.
        rail.openSection(0, 2);
        EXPECT_FALSE(summariesOf(*desk.rig).summarySourcesVisible.get());
        EXPECT_TRUE(layoutOf(*desk.rig).summaryTranscriptVisible.get());
        EXPECT_EQ(playbackOf(*desk.rig).playingLineID.get(), std::optional<std::string>("l2"));
        // Without the inspector the meeting's transcript tab opens.
        const Model::Screen expected =
            c.inInspector ? Model::Screen::detail("m1", Model::DetailTab::summary)
                          : Model::Screen::detail("m1", Model::DetailTab::transcript);
        EXPECT_EQ(navigationOf(*desk.rig).screen.get(), expected);
    }
}

// Uses the s size class because there opening a source changes the screen, which makes the meeting
// that was picked visible in the result. An empty meeting id passed on as it stands would not give
// the m1 screen expected here.
TEST(SummarySourceRail, ACitationWithoutAMeetingOpensTheMeetingOnScreen) {
    PiecesDesk desk;
    SummarySourceRailModel rail;
    rail.setTabState(desk.tab.get());
    Staging::set(layoutOf(*desk.rig).sizeClass, SizeClass::s);
    Staging::set(navigationOf(*desk.rig).screen,
                 Model::Screen::detail("m1", Model::DetailTab::summary));
    // Section 1 is Actions, whose single citation is the one with the empty meeting id.
    rail.openSection(1, 0);
    EXPECT_EQ(navigationOf(*desk.rig).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::transcript));
    EXPECT_EQ(playbackOf(*desk.rig).playingLineID.get(), std::optional<std::string>("l2"));
}

// Follows a proposal's citations from the tab into the rail. They are listed in place of the
// sections only while the tab's proposalSources flag is set, and each row carries a meeting title
// because a proposal may cite other meetings than the one on screen.
TEST(SummarySourceRail, TheProposalsCitationsListWithTheirMeetingsAndOpenInTheTranscriptTab) {
    PiecesDesk desk;
    SummarySourceRailModel rail;
    rail.setTabState(desk.tab.get());
    desk.tab->beginProposal("refine");
    // Three different outcomes: a line that exists in m2, a line missing from a meeting that does
    // exist, and a meeting the store doesn't know, whose row falls back to the title "Meeting".
    // The proposal is begun first, then received, as in a real run.
    desk.tab->receiveProposal({"Better",
                               {Citation("k1", "00:09", "m2"), Citation("k7", "00:40", "m2"),
                                Citation("l1", "00:05", "gone")}});
    // Listed only once the rail is asked for them.
    EXPECT_TRUE(rail.proposalRows().isEmpty());
    desk.tab->setProposalSources(true);
    EXPECT_TRUE(rail.listsProposal());
    const QList<SummarySourceRowFace> rows = rail.proposalRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].meetingTitle(), "Budget call");
    EXPECT_EQ(rows[0].text(), "The budget holds");
    EXPECT_FALSE(rows[1].found());
    EXPECT_EQ(rows[2].meetingTitle(), "Meeting");
    EXPECT_FALSE(rows[2].found());

    // The widest class here is chosen on purpose. A section source would stay on the summary at m
    // or l, but this citation belongs to m2, so the transcript tab of that meeting opens and the
    // transcript beside the summary stays hidden.
    Staging::set(layoutOf(*desk.rig).sizeClass, SizeClass::xl);
    Staging::set(summariesOf(*desk.rig).summarySourcesVisible, true);
    rail.openProposal(0);
    EXPECT_FALSE(summariesOf(*desk.rig).summarySourcesVisible.get());
    EXPECT_FALSE(layoutOf(*desk.rig).summaryTranscriptVisible.get());
    EXPECT_EQ(navigationOf(*desk.rig).screen.get(),
              Model::Screen::detail("m2", Model::DetailTab::transcript));

    // A chip goes back to the summary's sections.
    rail.chooseAll();
    // chooseAll resets two things: the scope, as seen in the groups test, and this flag, which
    // lives on the tab and not in the rail. The proposal itself isn't dropped by it.
    EXPECT_FALSE(desk.tab->proposalSources());
    EXPECT_FALSE(rail.listsProposal());
    // Asked for with no proposal: nothing listed.
    desk.tab->setProposal(std::nullopt);
    // The flag and the proposal are independent, so the flag can be set while there is nothing to
    // list. The rows must then be empty instead of reading a proposal that isn't there.
    desk.tab->setProposalSources(true);
    EXPECT_TRUE(rail.proposalRows().isEmpty());
}

// Translation.

enum class TranslationRun { none, running, paused, done };

TEST(SummaryTranslationControl, EachStateOfTheTranslationGivesItsLabelStripAndRows) {
    struct Case {
        const char* name;
        TranslationRun stage;
        bool busy;
        const char* label;
        const char* symbol;
        // True only for the row that has both a running draft and the busy flag. A run for
        // something else shows the spinner but has no share to draw.
        bool line;
        const char* strip;  // "" hidden
        bool retry;
        bool remove;
    };
    const std::vector<Case> cases = {
        {"none", TranslationRun::none, false, "Translate", "translate", false, "", false, false},
        {"none while another runs", TranslationRun::none, true, "Translating\u2026", "spinner",
         false, "", false, false},
        {"running", TranslationRun::running, true, "Translating 42%", "spinner", true,
         "Translating 3 of 7", false, true},
        {"running, busy just ended", TranslationRun::running, false, "Translate", "translate",
         false, "Translating 3 of 7", false, true},
        {"paused", TranslationRun::paused, false, "Translate", "translate", false,
         "Translation paused", true, true},
        {"done", TranslationRun::done, false, "Translated \u00b7 Vietnamese", "check", false, "",
         false, true},
        {"done while another runs", TranslationRun::done, true, "Translating\u2026", "spinner",
         false, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PiecesDesk desk;
        SummaryTranslationModel translation;
        translation.setTabState(desk.tab.get());
        // The key is made from the meeting and the text of the settled draft. A draft or
        // translation staged under another key would not belong to the document on screen, and
        // each case would look like "none".
        const std::string key = summaryTranslationOf(*desk.rig).summaryTranslationKey(
            "m1", desk.tab->settledDraft().toStdString());
        if (c.stage == TranslationRun::running || c.stage == TranslationRun::paused) {
            Staging::modify(
                summaryTranslationOf(*desk.rig).summaryTranslationDrafts, [&](auto& drafts) {
                    // Three of seven done is 42.86 percent, and the label expects 42, so the share
                    // is cut down and not rounded. The flag after the two counts is the only
                    // difference between the running and the paused stage.
                    drafts[key] = {"Một\n…", 3, 7, c.stage == TranslationRun::paused, "r1"};
                });
        }
        if (c.stage == TranslationRun::done) {
            Staging::update(summaryTranslationOf(*desk.rig).summaryTranslations,
                            [&](auto& done) { done[key] = "Bản dịch"; });
        }
        Staging::set(summaryTranslationOf(*desk.rig).summaryTranslationBusy, c.busy);
        EXPECT_EQ(translation.labelText().toStdString(), c.label);
        EXPECT_EQ(translation.labelSymbol().toStdString(), c.symbol);
        EXPECT_EQ(translation.labelLine(), c.line);
        // Compared as std::string because the field is a plain character pointer; comparing the
        // pointers would test addresses and not the text.
        EXPECT_EQ(desk.tab->showsTranslationProgress(), std::string(c.strip) != "");
        EXPECT_EQ(translation.stripText().toStdString(), c.strip);
        EXPECT_EQ(translation.paused(), c.retry);
        EXPECT_EQ(translation.hasTranslation(), c.remove);
        // "Translate summary" waits while any run holds the engine.
        EXPECT_EQ(translation.busy(), c.busy);
    }
}

// Works on the rules directly, without a desk. Flooring keeps the label from saying 100% early:
// 199 of 200 is 99.5 and reads 99%, and only 5 of 5 reads 100%. The line uses the exact fraction,
// so the same draft draws 99.5 points. A total of zero counts as a share of zero and must not be
// divided by.
TEST(SummaryTranslationControl, TheLabelFloorsTheDraftsShareAndItsLineKeepsEightPoints) {
    const struct {
        std::int64_t completed;
        std::int64_t total;
        const char* text;
        // The smallest value is 8, so that a run with nothing finished still shows a visible piece
        // of line.
        double line;  // of a 100-point label
    } cases[] = {{0, 0, "Translating 0%", 8},
                 {0, 5, "Translating 0%", 8},
                 {2, 3, "Translating 66%", 66.666666666666671},
                 {199, 200, "Translating 99%", 99.5},
                 {5, 5, "Translating 100%", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Model::SummaryTranslationDraft draft{"", c.completed, c.total, false, "r"};
        const auto label = SummaryTranslationRules::label(true, draft, false, "Vietnamese");
        EXPECT_EQ(label.text, c.text);
        EXPECT_DOUBLE_EQ(SummaryTranslationRules::lineWidth(100, label.fraction), c.line);
    }
    // A draft of nothing to do still names its numbers.
    EXPECT_EQ(SummaryTranslationRules::stripText({"", 0, 0, false, "r"}), "Translating 0 of 0");
}

// The text picks the most exact fact it has. Both byte counts give "750 MB / 1.5 GB" in decimal
// units; a total without a received count isn't enough and falls back to the percentage; with
// neither, the panel says it is connecting. The percentage is rounded here, 41.5 becoming 42,
// unlike the label of a translation run, which is cut down.
TEST(SummaryTranslationControl, TheDownloadPanelShowsBytesElsePercentElseConnectingWithCancel) {
    using Engine = Model::TranslationEngineState;
    struct Case {
        const char* name;
        Engine engine;
        bool panel;
        bool downloading;
        const char* text;
        // Independent of the text: the "bytes" case shows sizes but still reports 0.5 for the bar.
        double fraction;  // -1 indeterminate
    };
    const std::vector<Case> cases = {
        {"ready", Engine::ready(), false, false, "", -1},
        {"failed", Engine::failed("broken"), false, false, "", -1},
        {"missing", Engine::needsDownload(), true, false, "", -1},
        {"fraction only", Engine::downloading({0.4, std::nullopt, std::nullopt}), true, true,
         "Downloading 40%", 0.4},
        {"rounds", Engine::downloading({0.415, std::nullopt, 20}), true, true, "Downloading 42%",
         0.415},
        {"bytes", Engine::downloading({0.5, 750'000'000, 1'500'000'000}), true, true,
         "750 MB / 1.5 GB", 0.5},
        {"nothing known", Engine::downloading({}), true, true,
         "Connecting to download service\u2026", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PiecesDesk desk;
        SummaryTranslationModel translation;
        translation.setTabState(desk.tab.get());
        Staging::set(translationOf(*desk.rig).translationEngine, c.engine);
        EXPECT_EQ(translation.downloadPanel(), c.panel);
        EXPECT_EQ(translation.downloading(), c.downloading);
        EXPECT_EQ(translation.downloadText().toStdString(), c.text);
        EXPECT_DOUBLE_EQ(translation.downloadFraction(), c.fraction);
        int cancelled = 0;
        // The hook only counts, so the return to needsDownload checked below can't come from it;
        // the state change belongs to the cancel action itself. In the cases that aren't
        // downloading, both the hook and the engine state must stay untouched.
        hooksOf(*desk.rig).onCancelTranslationDownload = [&cancelled] { ++cancelled; };
        translation.cancelDownload();
        // Cancel acts only while the files still come.
        EXPECT_EQ(cancelled, c.downloading ? 1 : 0);
        EXPECT_EQ(translationOf(*desk.rig).translationEngine.get(),
                  c.downloading ? Engine::needsDownload() : c.engine);
    }
}

// Only the off mode is changed, since with it a translation would have nowhere to show. A mode the
// reader already chose is kept, so asking again doesn't undo that choice.
TEST(SummaryTranslationControl, TranslateSummaryTurnsTheDisplayOnClosesThePopoverAndAsksAgain) {
    using Mode = Model::TranslationDisplayMode;
    const struct {
        Mode before;
        Mode after;
    } cases[] = {{Mode::off, Mode::sideBySide},
                 {Mode::inline_, Mode::inline_},
                 {Mode::translationOnly, Mode::translationOnly}};
    for (const auto& c : cases) {
        PiecesDesk desk;
        SummaryTranslationModel translation;
        translation.setTabState(desk.tab.get());
        Staging::set(translationOf(*desk.rig).translationDisplayMode, c.before);
        desk.tab->setTranslationOpen(true);
        // Read beforehand because only the step matters. The number goes up by one for each
        // request, so asking twice for the same text still counts as a new request, which a plain
        // on or off flag couldn't express.
        const int request = desk.tab->translationRequest();
        translation.translateDocument();
        EXPECT_EQ(translationOf(*desk.rig).translationDisplayMode.get(), c.after);
        EXPECT_TRUE(desk.tab->translationEnabled());
        EXPECT_FALSE(desk.tab->translationOpen());
        EXPECT_EQ(desk.tab->translationRequest(), request + 1);
    }
}

// Sets Thai, which isn't the default target, to see the selection follow the model. Choosing a
// target leaves the popover open, whereas translateDocument closes it.
TEST(SummaryTranslationControl, TargetsIncludeTheCurrentOneAndChoosingOneKeepsThePopoverOpen) {
    PiecesDesk desk;
    SummaryTranslationModel translation;
    translation.setTabState(desk.tab.get());
    Staging::set(translationOf(*desk.rig).translationDestination,
                 Model::TranslationDestination::thai);
    desk.tab->setTranslationOpen(true);
    // Starts false so that a list lacking Thai altogether fails after the loop. Every other target
    // is checked inside the loop to be unselected, which together means exactly one kind of entry
    // is marked.
    bool thaiSelected = false;
    for (const App::TranslationChoice& target : translation.targets()) {
        if (target.code() == "th") {
            thaiSelected = target.selected();
            EXPECT_EQ(target.label(), "Thai");
        } else {
            EXPECT_FALSE(target.selected()) << target.code().toStdString();
        }
    }
    EXPECT_TRUE(thaiSelected);
    translation.chooseTarget(QStringLiteral("en"));
    EXPECT_EQ(translationOf(*desk.rig).translationDestination.get(),
              Model::TranslationDestination::english);
    EXPECT_TRUE(desk.tab->translationOpen());
    // A code that matches no target is ignored and the earlier choice, English, stays; it doesn't
    // reset the destination to a default.
    translation.chooseTarget(QStringLiteral("xx"));
    EXPECT_EQ(translationOf(*desk.rig).translationDestination.get(),
              Model::TranslationDestination::english);
    // Segments count from zero, so 2 is the third one. It is read back through displaySegment to
    // check that both directions of the mapping agree.
    translation.chooseDisplay(2);
    EXPECT_EQ(translationOf(*desk.rig).translationDisplayMode.get(),
              Model::TranslationDisplayMode::translationOnly);
    EXPECT_EQ(translation.displaySegment(), 2);
}

// Each held engine call answered with the text marked as translated.
std::vector<std::optional<std::string>> piecesEngine(
    const std::vector<Model::TranslationCoordinator::Request>& requests) {
    // One answer per request, in the same order. The "vi:" mark is the same whatever target was
    // asked for, so these tests read labels and stored state, not the language of the result.
    std::vector<std::optional<std::string>> out;
    for (const auto& request : requests) out.push_back("vi:" + request.text);
    return out;
}

// Answers the engine's calls and lets waiting runs poll until none is left.
void piecesFinishRuns(PiecesDesk& desk) {
    // Each round first releases the held engine calls and then moves time by 0.05 seconds, so that
    // a run waiting on the clock wakes and can issue its next call for the following round. Forty
    // rounds come to 2 virtual seconds. The fixed count also keeps a run that doesn't end from
    // hanging the test.
    for (int round = 0; round < 40; ++round) {
        desk.rig.executor.releaseBackground();
        desk.rig.executor.advance(0.05);
    }
}

// Both passes first complete a Vietnamese translation, so the only difference at the change of
// target is whether it was removed. If it was, choosing French must not start work on its own.
TEST(SummaryTranslationControl, ANewTargetTranslatesAgainOnlyWhileTranslationIsWanted) {
    for (const bool wanted : {true, false}) {
        SCOPED_TRACE(wanted ? "wanted" : "not wanted");
        PiecesDesk desk;
        Staging::set(translationOf(*desk.rig).translationEngine,
                     Model::TranslationEngineState::ready());
        translationOf(*desk.rig).setTranslateTexts(piecesEngine);
        SummaryTranslationModel translation;
        translation.setTabState(desk.tab.get());
        translation.translateDocument();
        // translateDocument only asks; the run starts from the queue. Without this step there
        // would be no engine call for piecesFinishRuns to release.
        desk.rig.executor.runQueued();
        piecesFinishRuns(desk);
        EXPECT_EQ(translation.labelText(), QStringLiteral("Translated \u00b7 Vietnamese"));
        if (!wanted) translation.removeTranslation(false);
        translation.chooseTarget(QStringLiteral("fr"));
        desk.rig.executor.runQueued();
        // A held call is the proof that a new run has started. It is left unanswered, so nothing
        // is finished yet and the label reads 0%.
        EXPECT_EQ(desk.rig.executor.heldCount() > 0, wanted);
        EXPECT_EQ(translation.labelText(),
                  wanted ? QStringLiteral("Translating 0%") : QStringLiteral("Translate"));
    }
}

// Covers a late answer: the removal comes while an engine call is held, and the call is answered
// afterwards. The result must be dropped then, or the translation would come back after the reader
// removed it.
TEST(SummaryTranslationControl, RemovingDuringARunLeavesNoTranslationOnceTheRunEnds) {
    PiecesDesk desk("One.\nTwo.\nThree.");
    Staging::set(translationOf(*desk.rig).translationEngine,
                 Model::TranslationEngineState::ready());
    translationOf(*desk.rig).setTranslateTexts(piecesEngine);
    SummaryTranslationModel translation;
    translation.setTabState(desk.tab.get());
    desk.rig.executor.runQueued();
    translation.translateDocument();
    desk.rig.executor.runQueued();
    // Asserted because without a held call the removal would happen outside a run and the rest
    // would prove nothing. The toast is added to the message since it may tell why the run didn't
    // start.
    ASSERT_GT(desk.rig.executor.heldCount(), 0u)
        << toastsOf(*desk.rig).toast().value_or("no toast");
    ASSERT_TRUE(translation.hasDraft());

    translation.removeTranslation(true);
    EXPECT_FALSE(translation.hasTranslation());
    // The check before this line covers the removal itself, and the same check after it covers the
    // answer that arrives later. Busy must also end, because the label would otherwise stay on the
    // spinner.
    piecesFinishRuns(desk);
    EXPECT_FALSE(translation.hasTranslation());
    EXPECT_TRUE(summaryTranslationOf(*desk.rig).summaryTranslations.get().empty());
    EXPECT_TRUE(summaryTranslationOf(*desk.rig).summaryTranslationDrafts.get().empty());
    EXPECT_FALSE(summaryTranslationOf(*desk.rig).summaryTranslationBusy.get());
    EXPECT_EQ(translation.labelText(), QStringLiteral("Translate"));
}

// Assistant.

// An assistant held on virtual time: it answers, or throws, a second after
// it is asked.
struct PiecesAssistant {
    // Filled at the moment of the call, before the one-second wait, so a test can inspect what was
    // sent without moving time.
    std::vector<SummaryAssistantRequest> requests;
    std::optional<SummaryAssistantResult> answer =
        SummaryAssistantResult{"Shorter summary", {Citation("l1", "00:05", "m1")}};
    // Takes precedence over the answer when set. Null means the assistant answers.
    std::exception_ptr failure;
};

// The script is taken by value, so the coroutine shares its ownership through the wait even if the
// hook is replaced. The executor is only a reference and must outlive the task; it belongs to the
// desk's rig. Answer and failure are read after the wait, so a test may change them until the
// second has passed.
QCoro::Task<SummaryAssistantResult> piecesAnswerLater(OrvoRuntime::MainExecutor& executor,
                                                      std::shared_ptr<PiecesAssistant> script) {
    co_await executor.sleep(1.0, {});
    if (script->failure) std::rethrow_exception(script->failure);
    co_return *script->answer;
}

// The hook and the caller share one script, which is how a test sets the answer after installing
// and reads the requests later. Installing must come before the panel's run, because without a
// hook the panel reports that assistance is unavailable.
std::shared_ptr<PiecesAssistant> piecesInstall(PiecesDesk& desk) {
    auto script = std::make_shared<PiecesAssistant>();
    OrvoRuntime::MainExecutor& executor = desk.rig.executor;
    hooksOf(*desk.rig).summaryAssistant = [script, &executor](SummaryAssistantRequest request) {
        script->requests.push_back(request);
        return piecesAnswerLater(executor, script);
    };
    return script;
}

// Keeps each text written, in order, so a test can check the number of writes as well as the
// content.
class PiecesClipboard final : public DesignSystem::Clipboard {
  public:
    void setPlainText(const QString& text) override { written.push_back(text); }
    std::vector<QString> written;
};

// Runs every change both with an answer and with an error, twelve cases in all. The change is made
// between sending and the answer. A result that no longer fits leaves neither a proposal nor an
// error text, but the busy state must end all the same, or the panel would stay locked.
TEST(SummaryAssistantPanel, AnAnswerOrErrorLandsOnlyWhileTheRequestStillFits) {
    enum class Change { none, documentKey, aiOff, permissions, otherScreen, tabClosed };
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"nothing changed", Change::none},       {"a new version", Change::documentKey},
        {"AI turned off", Change::aiOff},        {"permissions changed", Change::permissions},
        {"another screen", Change::otherScreen}, {"the tab's view went", Change::tabClosed}};
    for (const bool fails : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fails ? ", failing" : ", answering"));
            PiecesDesk desk;
            const auto script = piecesInstall(desk);
            if (fails) script->failure = std::make_exception_ptr(AIServiceError::nothingToSend());
            SummaryAssistantPanelModel panel;
            panel.setTabState(desk.tab.get());
            panel.run("refine", "Make it shorter");
            EXPECT_TRUE(desk.tab->assistantBusy());
            switch (c.change) {
                case Change::none:
                    break;
                case Change::documentKey:
                    desk.rig.store->setSummaryVersions("m1", {{1, "One", false}, {2, "Two", true}});
                    // The new versions are put into the scripted store and the change is then
                    // announced by hand, so that listeners take up the new document before the
                    // answer lands.
                    emit desk.rig.store->changed(Model::MeetingStore::Topic::meetingData);
                    break;
                case Change::aiOff:
                    desk.rig.store->setAIAllowed("m1", false);
                    break;
                case Change::permissions:
                    // Raises only the revision, leaving AI allowed for m1. An answer requested
                    // under earlier permissions is dropped even though asking again would be
                    // permitted.
                    AppModelTesting::aiAccessRevisions(*desk.rig)["meeting.m1"] += 1;
                    break;
                case Change::otherScreen:
                    Staging::set(navigationOf(*desk.rig).screen,
                                 Model::Screen::detail("m2", Model::DetailTab::summary));
                    break;
                case Change::tabClosed:
                    // The tab object stays alive here and only its view is closed, which lets its
                    // state be checked afterwards. The next test destroys the object itself.
                    desk.tab->close();
                    break;
            }
            // Exactly the length of the assistant's wait, so the task resumes within this call.
            desk.rig.executor.advance(1.0);
            const bool kept = c.change == Change::none;
            EXPECT_EQ(desk.tab->hasProposal(), kept && !fails);
            EXPECT_EQ(desk.tab->assistantError().toStdString(),
                      kept && fails ? "There is no transcript to send yet." : "");
            EXPECT_FALSE(desk.tab->assistantBusy());
        }
    }
}

// The inner block destroys the panel first, then the tab goes, and only then does the answer
// arrive. There is no state left to compare; the check is that the resumed task finishes without
// touching either object.
TEST(SummaryAssistantPanel, TheTabGoneBeforeTheAnswerIsWrittenNothing) {
    PiecesDesk desk;
    piecesInstall(desk);
    {
        SummaryAssistantPanelModel panel;
        panel.setTabState(desk.tab.get());
        panel.run("ask", "What was decided?");
    }
    desk.tab.reset();
    desk.rig.executor.advance(1.0);
    SUCCEED();
}

// Errors of the service type carry text meant for the reader, and a failed one shows its own
// message. Any other exception gets the general sentence, so internal wording such as "socket
// closed" doesn't reach the panel.
TEST(SummaryAssistantPanel, EachFailureSaysItsOwnText) {
    const struct {
        std::exception_ptr error;
        const char* text;
    } cases[] = {
        {std::make_exception_ptr(AIServiceError::signInRequired()),
         "Sign in to Orvo to use AI features."},
        {std::make_exception_ptr(AIServiceError::aiOff()),
         "AI is off for this meeting. Turn it on to send transcript text (never audio)."},
        {std::make_exception_ptr(AIServiceError::nothingToSend()),
         "There is no transcript to send yet."},
        {std::make_exception_ptr(
             AIServiceError::failed("The request is too long.", Model::AIFailureKind::unknown)),
         "The request is too long."},
        {std::make_exception_ptr(std::runtime_error("socket closed")),
         "Couldn\u2019t complete the request. Check sign-in, AI permission and the connection, "
         "then try again."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SummaryAssistantRules::errorText(c.error), c.text);
    }
    // Without an assistant nothing is sent and the panel says why.
    PiecesDesk desk;
    SummaryAssistantPanelModel panel;
    panel.setTabState(desk.tab.get());
    // No assistant was installed on this desk, so the refusal is immediate and no time has to pass
    // before the error is there.
    panel.run("ask", "What was decided?");
    EXPECT_EQ(desk.tab->assistantError(), "Summary assistance is unavailable in this build.");
    EXPECT_FALSE(desk.tab->assistantBusy());
}

// Checks the request as it was handed to the hook, which records it at once, so time isn't moved.
// Mentions are filtered only in the request: m3 was added without allowing AI and is left out,
// while the folder is passed on.
TEST(SummaryAssistantPanel, TheRequestCarriesTheDraftSelectionCutWordsAndMentionsWithAIOn) {
    PiecesDesk desk;
    const auto script = piecesInstall(desk);
    desk.rig.store->addMeeting(piecesMeeting("m3", "Private call"), {});
    // In "# Decisions" the word starts at position 2 and is 9 long, so range and text agree with
    // the default markdown.
    desk.tab->select(2, 9, QStringLiteral("Decisions"));
    desk.tab->setMentions({Model::SummaryMention::meeting("m2", "Budget call"),
                           Model::SummaryMention::meeting("m3", "Private call"),
                           Model::SummaryMention::folder("f1", "Team")});
    SummaryAssistantPanelModel panel;
    panel.setTabState(desk.tab.get());
    // 2,001 characters as people count them, the last ones of two code points.
    std::string words(1998, 'a');
    // Each letter here is an "e" followed by a combining accent. The words have 1998 + 3 = 2001
    // characters but 2004 code points. Cutting to 2000 characters removes one whole accented
    // letter; cutting by code points would remove two of them.
    words += "e\u0301e\u0301e\u0301";
    panel.run("refine", words);
    ASSERT_EQ(script->requests.size(), 1u);
    const SummaryAssistantRequest& sent = script->requests[0];
    EXPECT_EQ(sent.meetingID, "m1");
    EXPECT_EQ(sent.document, desk.tab->draft().toStdString());
    EXPECT_EQ(sent.selection, "Decisions");
    EXPECT_EQ(sent.operation, "refine");
    EXPECT_EQ(sent.instruction, std::string(1998, 'a') + "e\u0301e\u0301");
    ASSERT_EQ(sent.mentions.size(), 2u);
    EXPECT_EQ(sent.mentions[0].target, "m2");
    EXPECT_EQ(sent.mentions[1].target, "f1");
    // The tab keeps every mention chosen.
    EXPECT_EQ(desk.tab->mentions().size(), 3u);
    // The limit is inclusive: exactly 2000 characters pass unchanged.
    EXPECT_EQ(SummaryAssistantRules::instruction(std::string(2000, 'b')), std::string(2000, 'b'));
}

// The operation decides whether Apply is offered: an "ask" answer is something to read, while a
// "refine" answer replaces text. The clipboard is given to the panel before the run, and the
// markdown marks are copied as they are, through the plain-text call.
TEST(SummaryAssistantPanel, AnAnswerToAQuestionOffersNoApplyAndCopiesAsPlainText) {
    PiecesDesk desk;
    const auto script = piecesInstall(desk);
    script->answer =
        SummaryAssistantResult{"**Friday**",
                               {Citation("l1", "00:05", "m1"), Citation("l2", "01:10", "m1"),
                                Citation("k1", "00:09", "m2")}};
    auto clipboard = std::make_shared<PiecesClipboard>();
    SummaryAssistantPanelModel panel;
    panel.setClipboard(clipboard);
    panel.setTabState(desk.tab.get());
    panel.run("ask", "When do we ship?");
    desk.rig.executor.advance(1.0);
    ASSERT_TRUE(desk.tab->hasProposal());
    EXPECT_FALSE(panel.showsApply());
    EXPECT_EQ(panel.sourcesLabel(), "Sources (3)");
    panel.copy();
    ASSERT_EQ(clipboard->written.size(), 1u);
    EXPECT_EQ(clipboard->written[0], "**Friday**");

    // Sets two flags in different places, the tab's choice of proposal sources and the model's
    // rail visibility. Both are needed: the first alone would list the sources in a hidden rail,
    // the second alone would show the sections.
    panel.showSources();
    EXPECT_TRUE(desk.tab->proposalSources());
    EXPECT_TRUE(summariesOf(*desk.rig).summarySourcesVisible.get());
    SummarySourceRailModel rail;
    rail.setTabState(desk.tab.get());
    EXPECT_EQ(rail.proposalRows().size(), 3);

    // Dismissing removes the proposal only. An error text is a separate piece of the tab's state
    // and has to survive it.
    desk.tab->setAssistantError(QStringLiteral("kept"));
    panel.dismiss();
    EXPECT_FALSE(desk.tab->hasProposal());
    EXPECT_EQ(desk.tab->assistantError(), "kept");
    EXPECT_EQ(panel.sourcesLabel(), "");
}

// The draft is checked twice. canApply turns false once the text differs from what was sent, and
// apply then does nothing and gives no message. A selected passage is checked again inside apply,
// so the last case passes canApply and is refused afterwards with an error. Both refusals keep the
// proposal, so the answer isn't lost.
TEST(SummaryAssistantPanel, ApplyingReplacesTheWholeDraftOrThePassageOnlyWhileItStillFits) {
    const struct {
        const char* name;
        // "Intro" and two line breaks take 7 characters, so the passage really starts at 7. With
        // 0, the seven characters there are "Intro" and the breaks, which don't match "Ship it".
        int location;       // of "Ship it" as the editor reported it; -1 nothing selected
        bool edited;        // the draft changed after sending
        const char* draft;  // after Apply
        bool proposalKept;
        const char* error;
    } cases[] = {
        {"whole draft", -1, false, "Shorter summary", false, ""},
        {"a passage", 7, false, "Intro\n\nShorter summary\n\nOutro", false, ""},
        {"edited since", -1, true, "Intro\n\nShip it\n\nOutro, edited", true, ""},
        {"passage no longer there", 0, false, "Intro\n\nShip it\n\nOutro", true,
         "Select the passage again before applying this change."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PiecesDesk desk;
        piecesInstall(desk);
        // The draft is set before the selection and the run, so that the request and the range
        // both refer to this text.
        desk.tab->setDraft(QStringLiteral("Intro\n\nShip it\n\nOutro"));
        if (c.location >= 0) desk.tab->select(c.location, 7, QStringLiteral("Ship it"));
        SummaryAssistantPanelModel panel;
        panel.setTabState(desk.tab.get());
        panel.run("refine", "Shorter");
        desk.rig.executor.advance(1.0);
        ASSERT_TRUE(desk.tab->hasProposal());
        EXPECT_TRUE(panel.showsApply());
        EXPECT_TRUE(panel.canApply());
        if (c.edited) {
            // Only the end of the draft changes, and "Ship it" is untouched. For a proposal on the
            // whole draft any edit counts, since applying it would overwrite the new words.
            desk.tab->setDraft(QStringLiteral("Intro\n\nShip it\n\nOutro, edited"));
            EXPECT_FALSE(panel.canApply());
        }
        panel.apply();
        EXPECT_EQ(desk.tab->draft().toStdString(), c.draft);
        EXPECT_EQ(desk.tab->hasProposal(), c.proposalKept);
        EXPECT_EQ(desk.tab->assistantError().toStdString(), c.error);
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
