// The transcript tab's model over the kit's application model, without
// QML: the filter ids, labels and kept selection, drops on the segments,
// the paragraphs' dimming and actions, the rename toggle, bookmarks only,
// the find, the viewport's writes and the translation menu.

#include "TestMeetings.h"

#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptTabModel.h"
#include "OrvoUI/Screens/MeetingDetail/TranscriptInspectorModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QFontMetricsF>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AppModel;
using Model::ContractKit::AppModelTesting;

Model::TranscriptLine tabModelLine(std::string id, std::string speaker, int seconds) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.speakerID = std::move(speaker);
    line.time = "00:" + std::string(seconds / 60 < 10 ? "0" : "") + std::to_string(seconds / 60) +
                ":" + std::string(seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
    line.language = Model::LineLanguage::en;
    line.text = "Words of " + line.id + ".";
    line.startSeconds = seconds;
    line.endSeconds = seconds + 2;
    return line;
}

// An audio file of the meeting as the store lists it; the player's
// compositions read "a60.m4a" as a minute of audio and a name not starting
// with "a" as a file without any.
Model::AudioFileInfo audioFile(std::string name, bool onDisk = true,
                               Model::Track track = Model::Track::me) {
    Model::AudioFileInfo file;
    file.name = name;
    file.url = std::move(name);
    file.isAvailable = onDisk;
    file.track = track;
    return file;
}

// m1 lists s1, s2, s3; each speaks one turn, a minute apart, then s1 again.
class DetailTranscriptTabModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Model::Meeting meeting = TestMeetings::ready("m1", "Weekly");
        meeting.speakerIDs = {"s1", "s2", "s3"};
        testing.store->addMeeting(meeting,
                                  {tabModelLine("a", "s1", 0), tabModelLine("b", "s2", 60),
                                   tabModelLine("c", "s3", 120), tabModelLine("d", "s1", 180)});
        testing.store->addPerson(Model::Person{"s1", "Design Review Lead", "D", "", 1});
        testing.store->addPerson(Model::Person{"s2", "Speaker 2", "S2", "", 2});
        testing.store->addPerson(Model::Person{"s3", "Room 12", "R", "", 3});
        Staging::set(navigationOf(*testing).screen,
                     Model::Screen::detail("m1", Model::DetailTab::transcript));
        tab.setModel(testing.model);
        tab.setMeetingID("m1");
        tab.startShowing();
    }
    const App::TranscriptParagraphRow& row(int index) {
        return tab.rows()->rows().at(static_cast<std::size_t>(index));
    }
    std::vector<bool> dimmedRows() {
        std::vector<bool> dimmed;
        for (const auto& r : tab.rows()->rows()) dimmed.push_back(r.view().inputs().dimmed);
        return dimmed;
    }
    Model::SpeakerScope scope() const { return Model::SpeakerScope::meeting("m1"); }

    AppModelTesting testing;
    DetailTranscriptTabModel tab;
};

TEST_F(DetailTranscriptTabModelTest, OffersEachSpeakerWithAShortLabel) {
    EXPECT_EQ(tab.filterIDs(), (QStringList{"all", "s1", "s2", "s3"}));
    QStringList labels;
    for (const QVariant& option : tab.filterOptions())
        labels.append(option.toMap()["label"].toString());
    EXPECT_EQ(labels, (QStringList{"All", "Design", "Speaker 2", "Room 12"}));
}

TEST_F(DetailTranscriptTabModelTest, TheFilterDimsOtherSpeakersAndAnIndexOutsideActsAsAll) {
    tab.setSpeakerFilter(2);
    EXPECT_EQ(dimmedRows(), (std::vector<bool>{true, false, true, true}));
    for (const auto& r : tab.rows()->rows()) {
        for (const auto& state : r.view().states()) EXPECT_FALSE(state.dimmed || state.editing);
    }
    tab.setSpeakerFilter(5);
    EXPECT_EQ(dimmedRows(), (std::vector<bool>(4, false)));
}

TEST_F(DetailTranscriptTabModelTest, TheSelectionStaysOnItsSpeakerUntilItIsMergedAway) {
    tab.setSpeakerFilter(2);  // s2
    ASSERT_TRUE(speakersOf(*testing).mergeSpeaker("s1", "s3", scope(), false));
    EXPECT_EQ(tab.filterIDs(), (QStringList{"all", "s2", "s3"}));
    EXPECT_EQ(tab.speakerFilter(), 1);
    ASSERT_TRUE(speakersOf(*testing).mergeSpeaker("s2", "s3", scope(), false));
    EXPECT_EQ(tab.speakerFilter(), 0);
}

// A rename for every meeting gives the speaker another person: the id the
// filter held goes away while the same lines now carry a new one.
TEST_F(DetailTranscriptTabModelTest, ARenamedSpeakerStaysSelectedUnderTheirNewID) {
    struct Case {
        const char* what;
        std::vector<std::string> speakers;  // of lines a, b, c, d
        int selected;
    };
    const Case cases[] = {
        {"s1 renamed into p9", {"p9", "s2", "s3", "p9"}, 3},
        {"s1 split between p9 and s3", {"p9", "s2", "s3", "s3"}, 0},
        {"s1 merged into s3", {"s3", "s2", "s3", "s3"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing.store->setTranscript("m1",
                                     {tabModelLine("a", "s1", 0), tabModelLine("b", "s2", 60),
                                      tabModelLine("c", "s3", 120), tabModelLine("d", "s1", 180)});
        emit testing.store->changed(Model::MeetingStore::Topic::meetingData);
        tab.setSpeakerFilter(1);  // s1
        ASSERT_EQ(tab.filterIDs().at(tab.speakerFilter()), "s1");
        testing.store->setTranscript(
            "m1", {tabModelLine("a", c.speakers[0], 0), tabModelLine("b", c.speakers[1], 60),
                   tabModelLine("c", c.speakers[2], 120), tabModelLine("d", c.speakers[3], 180)});
        emit testing.store->changed(Model::MeetingStore::Topic::meetingData);
        EXPECT_EQ(tab.speakerFilter(), c.selected) << tab.filterIDs().join(",").toStdString();
    }
}

TEST_F(DetailTranscriptTabModelTest, SegmentsOfSpeakersTakeDropsAndAllOrNoSegmentRefuses) {
    const QString speaker =
        QString::fromStdString(Model::SpeakerDragPayload::speaker("s2").string());
    EXPECT_FALSE(tab.dropOnSegment(0, speaker)) << "All";
    EXPECT_FALSE(tab.dropOnSegment(4, speaker)) << "outside the segments";
    EXPECT_FALSE(tab.dropOnSegment(3, "plain text"));
    EXPECT_EQ(tab.filterIDs().size(), 4);
    EXPECT_TRUE(tab.dropOnSegment(3, speaker));
    EXPECT_EQ(tab.filterIDs(), (QStringList{"all", "s1", "s3"})) << "s2 merged into s3";
}

TEST_F(DetailTranscriptTabModelTest, ATapPlaysTheLineAndAskOpensChatOnlyOnADetailScreen) {
    row(1).view().actions().onTap("b");
    EXPECT_EQ(playbackOf(*testing).playingLineID.get(), std::optional<std::string>("b"));
    EXPECT_EQ(navigationOf(*testing).screen.get().tab, Model::DetailTab::transcript)
        << "no navigation";

    row(0).view().actions().onAsk("a");
    EXPECT_EQ(navigationOf(*testing).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::chat));
    Staging::set(navigationOf(*testing).screen, Model::Screen{Model::Screen::Kind::meetings});
    row(0).view().actions().onAsk("a");
    EXPECT_EQ(navigationOf(*testing).screen.get().kind, Model::Screen::Kind::meetings);
}

TEST_F(DetailTranscriptTabModelTest, TheRenameToggleOpensClosesAndMovesThePopover) {
    tab.toggleRename("t.a");
    EXPECT_EQ(speakersOf(*testing).renamePopoverGroup.get(), std::optional<std::string>("t.a"));
    tab.toggleRename("t.c");
    EXPECT_EQ(speakersOf(*testing).renamePopoverGroup.get(), std::optional<std::string>("t.c"));
    tab.toggleRename("t.c");
    EXPECT_EQ(speakersOf(*testing).renamePopoverGroup.get(), std::nullopt);
}

// A stored turn's header: its speaker's stored name, renameable (no fixed
// speaker here), never unnamed nor pending; a turn not shown has none.
TEST_F(DetailTranscriptTabModelTest, AHeaderNamesItsTurnsSpeakerAndFirstLine) {
    const TurnHeaderFace header = tab.turnHeader("t.d");
    EXPECT_EQ(header.speakerID, "s1");
    EXPECT_EQ(header.firstLineID, "d");
    EXPECT_EQ(header.name, "Design Review Lead");
    EXPECT_TRUE(header.renameable);
    EXPECT_FALSE(header.unnamed || header.pending);
    EXPECT_EQ(tab.turnHeader("t.nothing"), TurnHeaderFace());
}

TEST_F(DetailTranscriptTabModelTest, BookmarksOnlyShowsMarkedLinesButCountsAndPresenceUseAll) {
    testing.store->toggleMark(Model::LineMark::bookmark, "m1", "d");
    const TurnHeaderFace before = tab.turnHeader("t.a");
    tab.setBookmarksOnly(true);
    ASSERT_EQ(tab.rows()->rowCount(), 1);
    EXPECT_EQ(row(0).id(), "p.d");
    EXPECT_TRUE(row(0).view().states().front().bookmarked);
    EXPECT_EQ(tab.lineCount("s1"), 2);
    EXPECT_EQ(tab.turnHeader("t.d").presence, before.presence);
    EXPECT_EQ(tab.paragraphRow("b"), -1) << "a line not shown";
    EXPECT_EQ(tab.turnRow("b"), -1);
    EXPECT_EQ(tab.paragraphRow("d"), 0);
    EXPECT_EQ(tab.turnRow("d"), 0);
}

// A meeting past the first hour: each time column of the detail (the tab's
// paragraphs, the inspector's lines) grows for its widest time, so that
// "02:59:59" keeps the gap before the words that a minutes time has, drawn
// at full size; every paragraph takes the same column, so the turns stay
// aligned, also those a find leaves. A meeting within the hour keeps them
// as they were.
TEST_F(DetailTranscriptTabModelTest, TimeColumnsGrowForATimePastTheFirstHour) {
    // The labels are measured in their font.
    Testing::ensureGuiApplication();
    Model::TranscriptLine late = tabModelLine("z", "s2", 0);
    late.time = "02:59:59";
    late.startSeconds = 10799;
    late.endSeconds = 10801;
    Model::Meeting offsite = TestMeetings::ready("m2", "Offsite");
    offsite.speakerIDs = {"s1", "s2"};
    testing.store->addMeeting(offsite, {tabModelLine("y", "s1", 5), late});
    App::AppBridge bridge{testing.model};
    TranscriptInspectorModel inspector;
    inspector.setBridge(&bridge);

    struct Case {
        const char* meetingID;
        const char* widest;
    };
    for (const Case& c : {Case{"m1", "03:00"}, Case{"m2", "02:59:59"}}) {
        SCOPED_TRACE(c.meetingID);
        tab.setMeetingID(c.meetingID);
        inspector.setMeetingID(c.meetingID);
        const Model::TranscriptMetrics shown = tab.metrics().record();
        struct Column {
            const char* view;
            Model::TranscriptMetrics base;
            double gutter;
        };
        for (const Column& column :
             {Column{"tab", Model::TranscriptMetrics::standard, shown.gutter},
              Column{"inspector", Model::TranscriptMetrics::compact, inspector.timeColumn()}}) {
            SCOPED_TRACE(column.view);
            const QFontMetricsF& face =
                DesignSystem::ParagraphFonts::mono(column.base.timeSize, QFont::Medium).metrics;
            const double minutesGap = column.base.gutter - column.base.timeInset() -
                                      face.horizontalAdvance(QStringLiteral("00:00"));
            const double width = face.horizontalAdvance(QString::fromUtf8(c.widest));
            if (std::string(c.meetingID) == "m1") {
                EXPECT_EQ(column.gutter, column.base.gutter);
            }
            Model::TranscriptMetrics fitted = column.base;
            fitted.gutter = column.gutter;
            const double inset = fitted.timeInset();
            EXPECT_GE(column.gutter - inset - width, minutesGap);
            EXPECT_EQ(fitted.fitTimeLabel(width), (Model::TranscriptMetrics::TimeLabelFit{
                                                      inset, 1, column.gutter - 3 - inset}));
        }
        for (const auto& r : tab.rows()->rows()) EXPECT_EQ(r.view().inputs().metrics, shown);
        // The inspector keeps a later line's hours.
        const auto& rows = inspector.rows()->rows();
        EXPECT_EQ(rows.back().time, c.widest);
    }
    tab.setFindText("Words of y");
    ASSERT_EQ(tab.rows()->rowCount(), 1);
    EXPECT_EQ(row(0).view().inputs().metrics, tab.metrics().record());
    EXPECT_GT(tab.metrics().record().gutter, Model::TranscriptMetrics::standard.gutter);
}

// The find looks through the text a line shows, compared as the search
// screen compares: without case or accents, glossary terms without their
// brackets, filler words only while they show. Every line it keeps holds a
// match to step to.
TEST_F(DetailTranscriptTabModelTest, FindLooksThroughTheShownTextWithoutCaseOrAccents) {
    std::vector<Model::TranscriptLine> lines = {
        tabModelLine("v1", "s1", 0), tabModelLine("v2", "s2", 60), tabModelLine("v3", "s1", 120),
        tabModelLine("v4", "s2", 180)};
    lines[0].text = "G\u1EB7p kh\u00E1ch h\u00E0ng v\u00E0o th\u1EE9 Hai.";
    lines[1].text = "We agree on [Phase 1] scope.";
    lines[2].text = "{Um, }[e-KYC], the API and the app.";
    lines[3].text = "KH\u00C1CH H\u00C0NG asked for the khach hang notes.";
    Model::Meeting meeting = TestMeetings::ready("m2", "Kickoff");
    meeting.speakerIDs = {"s1", "s2"};
    testing.store->addMeeting(meeting, lines);
    tab.setMeetingID("m2");

    struct Case {
        const char* find;
        bool showFiller;
        std::vector<std::string> lineIDs;
        int matches;
    };
    const std::vector<Case> cases = {
        {"khach hang", false, {"v1", "v4"}, 3},
        {"Kh\u00E1ch H\u00C0NG", false, {"v1", "v4"}, 3},
        {"  KHACH ", false, {"v1", "v4"}, 3},
        // Across the edges of a glossary term.
        {"agree on Phase 1", false, {"v2"}, 1},
        {"Phase 1 scope", false, {"v2"}, 1},
        {"e-KYC, the API", false, {"v3"}, 1},
        // The marks are not shown, so they are not found.
        {"[Phase", false, {}, 0},
        {"{Um", false, {}, 0},
        // A filler word is found only while it shows.
        {"um, e-kyc", false, {}, 0},
        {"um, e-kyc", true, {"v3"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        tab.setFindText("");
        tab.setShowFiller(c.showFiller);
        tab.setFindText(QString::fromUtf8(c.find));
        std::vector<std::string> shown;
        for (const auto& r : tab.rows()->rows())
            for (const auto& line : r.view().paragraph().lines) shown.push_back(line.id);
        EXPECT_EQ(shown, c.lineIDs);
        EXPECT_EQ(tab.matchCount(), c.matches);
        EXPECT_EQ(tab.currentMatch(), c.matches > 0 ? 0 : -1);
    }
}

// A find that stands while the lines change under it, the filler words
// come and go or another meeting shows keeps the lines and matches a new
// find would.
TEST_F(DetailTranscriptTabModelTest, AStandingFindKeepsWhatANewFindWouldAsTheLinesChange) {
    std::vector<Model::TranscriptLine> lines = {
        tabModelLine("v1", "s1", 0), tabModelLine("v2", "s2", 60), tabModelLine("v3", "s1", 120)};
    lines[0].text = "The {um, }budget is set.";
    lines[1].text = "We review the plan.";
    lines[2].text = "Kh\u00E1ch h\u00E0ng: BUDGET.";
    Model::Meeting meeting = TestMeetings::ready("m3", "Budget");
    meeting.speakerIDs = {"s1", "s2"};
    testing.store->addMeeting(meeting, lines);
    // Another meeting whose lines have the same ids.
    std::vector<Model::TranscriptLine> other = lines;
    other[0].text = "Nothing here.";
    other[1].text = "The budget, the budget.";
    other[2].text = "Kh\u00E1ch h\u00E0ng.";
    Model::Meeting second = TestMeetings::ready("m4", "Other");
    second.speakerIDs = {"s1", "s2"};
    testing.store->addMeeting(second, other);
    tab.setMeetingID("m3");
    // New lines, seeded in silence, then announced with a change of the
    // meeting's data.
    const auto edit = [&] {
        testing.store->setTranscript("m3", lines);
        testing.store->toggleMark(Model::LineMark::bookmark, "m3", "v1");
    };

    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> lineIDs;
        int matches;
    };
    const std::vector<Step> steps = {
        {"find", [&] { tab.setFindText("budget"); }, {"v1", "v3"}, 2},
        {"a line takes the word",
         [&] {
             lines[1].text = "We review the budget plan, [Budget] and all.";
             edit();
         },
         {"v1", "v2", "v3"},
         4},
        {"a line loses it",
         [&] {
             lines[2].text = "Kh\u00E1ch h\u00E0ng.";
             edit();
         },
         {"v1", "v2"},
         3},
        {"a find across a filler word", [&] { tab.setFindText("um, budget"); }, {}, 0},
        {"the filler words shown", [&] { tab.setShowFiller(true); }, {"v1"}, 1},
        {"the filler words hidden", [&] { tab.setShowFiller(false); }, {}, 0},
        {"another meeting",
         [&] {
             tab.setFindText("budget");
             tab.setMeetingID("m4");
         },
         {"v2"},
         2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        std::vector<std::string> shown;
        for (const auto& r : tab.rows()->rows())
            for (const auto& line : r.view().paragraph().lines) shown.push_back(line.id);
        EXPECT_EQ(shown, step.lineIDs);
        EXPECT_EQ(tab.matchCount(), step.matches);
    }
}

TEST_F(DetailTranscriptTabModelTest, AnEqualViewportIsNotWrittenAgainAndNoTurnsClearIt) {
    Model::ContractKit::ChangeCounter<AppModel> counter(*testing);
    tab.reportViewport({"t.a"});
    tab.reportViewport({"t.a"});
    EXPECT_EQ(counter.of(Model::AppModelLayoutTopic::transcriptViewport), 1u);
    ASSERT_TRUE(layoutOf(*testing).transcriptViewport.get().has_value());
    EXPECT_DOUBLE_EQ(layoutOf(*testing).transcriptViewport.get()->lower, 0);
    tab.reportViewport({});
    EXPECT_FALSE(layoutOf(*testing).transcriptViewport.get().has_value());
}

// m1's lines run to 03:00; its audio, once read, holds only 02:40. The
// outline worked out before that must follow the audio's own length.
TEST_F(DetailTranscriptTabModelTest, TheViewportIsWorkedOutAgainOnceTheAudioTellsItsLength) {
    testing.store->setAudioFiles("m1", {audioFile("a160.m4a")});
    tab.appear();
    tab.reportViewport({"t.b"});
    ASSERT_TRUE(layoutOf(*testing).transcriptViewport.get().has_value());
    EXPECT_DOUBLE_EQ(layoutOf(*testing).transcriptViewport.get()->lower, 60.0 / 181);
    testing.executor.releaseBackground();
    testing.executor.runQueued();
    ASSERT_EQ(playerOf(*testing).duration(), 160);
    ASSERT_TRUE(layoutOf(*testing).transcriptViewport.get().has_value());
    EXPECT_DOUBLE_EQ(layoutOf(*testing).transcriptViewport.get()->lower, 60.0 / 160);
    EXPECT_DOUBLE_EQ(layoutOf(*testing).transcriptViewport.get()->upper, 120.0 / 160);
}

TEST_F(DetailTranscriptTabModelTest, TranslateAllFromOffShowsSideBySideAndTheMenuNamesTheMode) {
    Staging::set(translationOf(*testing).translationDisplayMode,
                 Model::TranslationDisplayMode::off);
    EXPECT_EQ(tab.translateValue(), "Off");
    tab.translateAll();
    EXPECT_EQ(translationOf(*testing).translationDisplayMode.get(),
              Model::TranslationDisplayMode::sideBySide);
    tab.setDisplayMode("inline");
    tab.translateAll();
    EXPECT_EQ(translationOf(*testing).translationDisplayMode.get(),
              Model::TranslationDisplayMode::inline_);
    tab.setDestination("en");
    EXPECT_EQ(translationOf(*testing).translationDestination.get(),
              Model::TranslationDestination::english);
    tab.setDisplayMode("nonsense");
    EXPECT_EQ(tab.displayMode(), "inline");
}

TEST_F(DetailTranscriptTabModelTest, RequestsReachTheListEachTimeTheyAreMade) {
    QSignalSpy reveals(&tab, &DetailTranscriptTabModel::revealRequested);
    QSignalSpy scrolls(&tab, &DetailTranscriptTabModel::scrollRequested);
    layoutOf(*testing).revealTranscriptLine("c");
    layoutOf(*testing).revealTranscriptLine("c");
    EXPECT_EQ(reveals.count(), 2);
    layoutOf(*testing).scrollTranscript(Model::ScrollRequest::Edge::top);
    layoutOf(*testing).scrollTranscript(Model::ScrollRequest::Edge::top);
    ASSERT_EQ(scrolls.count(), 2);
    EXPECT_TRUE(scrolls.at(1).at(0).toBool());
}

// The tab's model outlives the tab: each showing starts with the view
// state a new tab has, and between showings no rows are kept or rebuilt.
TEST_F(DetailTranscriptTabModelTest, EachShowingStartsAfreshAndNoRowsAreBuiltBetweenShowings) {
    struct ViewState {
        const char* name;
        std::function<void(DetailTranscriptTabModel&)> set;
        std::function<bool(const DetailTranscriptTabModel&)> atRest;
    };
    const ViewState states[] = {
        {"speaker filter", [](auto& t) { t.setSpeakerFilter(2); },
         [](const auto& t) { return t.speakerFilter() == 0; }},
        {"filler words", [](auto& t) { t.setShowFiller(true); },
         [](const auto& t) { return !t.showFiller(); }},
        {"editing", [](auto& t) { t.setEditing(true); },
         [](const auto& t) { return !t.editing(); }},
        {"bookmarks only", [](auto& t) { t.setBookmarksOnly(true); },
         [](const auto& t) { return !t.bookmarksOnly(); }},
        {"find", [](auto& t) { t.setFindText("words of b"); },
         [](const auto& t) { return t.findText().isEmpty() && t.currentMatch() == -1; }},
        {"player sheet", [](auto& t) { t.setPlayerSheet(true); },
         [](const auto& t) { return !t.playerSheet(); }},
    };
    for (const ViewState& state : states) {
        SCOPED_TRACE(state.name);
        state.set(tab);
        EXPECT_FALSE(state.atRest(tab));
        tab.endShowing();
        EXPECT_EQ(tab.rows()->rowCount(), 0);
        EXPECT_EQ(tab.turnRow("a"), -1);
        QSignalSpy rebuilt(&tab, &DetailTranscriptTabModel::turnsChanged);
        testing.store->toggleMark(Model::LineMark::bookmark, "m1", "a");
        testing.store->toggleMark(Model::LineMark::bookmark, "m1", "a");
        EXPECT_EQ(rebuilt.count(), 0) << "no rows while no tab shows them";
        EXPECT_EQ(tab.rows()->rowCount(), 0);

        tab.startShowing();
        EXPECT_TRUE(state.atRest(tab));
        EXPECT_EQ(tab.rows()->rowCount(), 4) << "every line of every speaker";
        EXPECT_EQ(dimmedRows(), (std::vector<bool>(4, false)));
        EXPECT_EQ(tab.turnRow("d"), 3);
    }
}

// A meeting recorded without its speech models has no lines until its
// transcript is made: the tab says so instead of showing nothing.
TEST_F(DetailTranscriptTabModelTest, AMeetingWaitingForItsTranscriptSaysWhereItsLinesAre) {
    testing.store->addMeeting(TestMeetings::ready("m2", "Recorded without models"), {});
    testing.store->addAudio("m2", {1});
    testing.store->setAudioFiles("m2", {audioFile("a60.m4a")});
    tab.setMeetingID("m2");
    EXPECT_EQ(tab.pendingTitle(), QString()) << "not waiting: nothing to say";
    QSignalSpy turns(&tab, &DetailTranscriptTabModel::turnsChanged);
    Staging::set(recordingOf(*testing).transcriptProgress, {{"m2", 0.0}});
    EXPECT_GE(turns.count(), 1);
    EXPECT_EQ(tab.pendingTitle(), QStringLiteral("Transcript pending"));
    EXPECT_EQ(tab.pendingBody(),
              QStringLiteral("Install speech models to transcribe. The audio is kept, and its "
                             "transcript is made once they are installed."));
    Staging::set(recordingOf(*testing).transcriptProgress, {{"m2", 0.42}});
    EXPECT_EQ(tab.pendingTitle(), QStringLiteral("Transcribing \u00B7 42%"));
    EXPECT_EQ(tab.pendingBody(),
              QStringLiteral("The lines appear here once the transcript is made."));
    // A meeting with lines shows them, whatever waits.
    Staging::set(recordingOf(*testing).transcriptProgress, {{"m1", 0.0}, {"m2", 0.5}});
    tab.setMeetingID("m1");
    EXPECT_EQ(tab.pendingTitle(), QString());
    Staging::set(recordingOf(*testing).transcriptProgress, {});
    tab.setMeetingID("m2");
    EXPECT_EQ(tab.pendingTitle(), QString());
}

// Once the audio of a meeting waiting for its transcript is gone, the tab
// no longer says it is kept nor that a transcript comes; the undo brings
// both back with the audio.
TEST_F(DetailTranscriptTabModelTest, AMeetingWaitingForItsTranscriptWithoutItsAudioPromisesNone) {
    testing.store->addMeeting(TestMeetings::ready("m2", "Recorded without models"), {});
    testing.store->addAudio("m2", {1});
    testing.store->setAudioFiles("m2", {audioFile("a60.m4a")});
    Staging::set(recordingOf(*testing).transcriptProgress, {{"m2", 0.0}});
    tab.setMeetingID("m2");
    EXPECT_EQ(tab.pendingTitle(), QStringLiteral("Transcript pending"));

    const auto deletion = testing.store->deleteAudio("m2");
    ASSERT_TRUE(deletion.has_value());
    EXPECT_EQ(tab.pendingTitle(), QStringLiteral("No transcript"));
    EXPECT_EQ(
        tab.pendingBody(),
        QStringLiteral("Its audio isn\u2019t on this computer, so no transcript can be made."));
    Staging::set(recordingOf(*testing).transcriptProgress, {{"m2", 0.42}});
    EXPECT_EQ(tab.pendingTitle(), QStringLiteral("No transcript"));

    testing.store->undoDeleteAudio(*deletion);
    EXPECT_EQ(tab.pendingTitle(), QStringLiteral("Transcribing \u00B7 42%"));
    EXPECT_EQ(tab.pendingBody(),
              QStringLiteral("The lines appear here once the transcript is made."));
}

// The store still lists the audio of a meeting waiting for its transcript,
// but its files are gone from disk, or the player finds nothing it can
// decode in them: the tab says what the player bar says, naming each track
// when one is gone and the other unreadable, and promises no transcript;
// audio on disk that plays keeps the promise.
TEST_F(DetailTranscriptTabModelTest, AMeetingWaitingForItsTranscriptWithUnusableFilesPromisesNone) {
    const QString pending = QStringLiteral("Transcript pending");
    const QString none = QStringLiteral("No transcript");
    struct Case {
        const char* id;
        std::vector<Model::AudioFileInfo> files;
        bool knownOnlyOnceRead;  // the player's load is what finds it out
        QString title;
        QString body;
    };
    const Model::Track others = Model::Track::others;
    const Case cases[] = {
        {"on disk",
         {audioFile("a60.m4a")},
         false,
         pending,
         QStringLiteral("Install speech models to transcribe. The audio is kept, and its "
                        "transcript is made once they are installed.")},
        {"missing",
         {audioFile("a60.m4a", false)},
         false,
         none,
         QStringLiteral("Its audio isn\u2019t on this computer, so no transcript can be made.")},
        {"both unreadable",
         {audioFile("blank.m4a"), audioFile("empty.m4a", true, others)},
         true,
         none,
         QStringLiteral("Its audio files can\u2019t be read, so no transcript can be made.")},
        {"me missing, others unreadable",
         {audioFile("a60.m4a", false), audioFile("blank.m4a", true, others)},
         true,
         none,
         QStringLiteral("The microphone track is missing and the system audio track "
                        "can\u2019t be read, so no transcript can be made.")},
        {"me unreadable, others missing",
         {audioFile("blank.m4a"), audioFile("a60.m4a", false, others)},
         true,
         none,
         QStringLiteral("The microphone track can\u2019t be read and the system audio track "
                        "is missing, so no transcript can be made.")},
        // Last: the lines below come to this one.
        {"unreadable",
         {audioFile("blank.m4a")},
         true,
         none,
         QStringLiteral("Its audio files can\u2019t be read, so no transcript can be made.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        testing.store->addMeeting(TestMeetings::ready(c.id, "Recorded without models"), {});
        testing.store->addAudio(c.id, {1});
        testing.store->setAudioFiles(c.id, c.files);
        Staging::set(recordingOf(*testing).transcriptProgress, {{c.id, 0.0}});
        tab.setMeetingID(QString::fromUtf8(c.id));
        // The player reads the files once the tab appears.
        tab.appear();
        if (c.knownOnlyOnceRead) {
            EXPECT_EQ(tab.pendingTitle(), pending) << "not read yet";
        }
        QSignalSpy turns(&tab, &DetailTranscriptTabModel::turnsChanged);
        testing.executor.releaseBackground();
        testing.executor.runQueued();
        if (c.knownOnlyOnceRead) {
            EXPECT_GE(turns.count(), 1) << "told of what the load found";
        }
        EXPECT_EQ(tab.pendingTitle(), c.title);
        EXPECT_EQ(tab.pendingBody(), c.body);
    }

    // Its lines are in: they show, whatever became of the audio.
    testing.store->setTranscript("unreadable", {tabModelLine("u1", "s1", 0)});
    Staging::set(recordingOf(*testing).transcriptProgress, {});
    EXPECT_EQ(tab.pendingTitle(), QString());
    EXPECT_EQ(tab.rows()->rowCount(), 1);
}

}  // namespace
}  // namespace OrvoUI::Screens
