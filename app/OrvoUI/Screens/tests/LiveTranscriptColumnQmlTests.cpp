// The live transcript column on an offscreen window over the bridge and the
// kit's session: the end kept in view as lines arrive, the jump control
// after the user scrolls away (its count, going within 8 points, hidden
// under a catch-up answer, a click or Return back to the end), the empty
// states with the xs start button, the banner's buttons, and the rename
// popover's turn scrolled to the top even when it was not laid out; then
// pictures of the column recording, paused, with a partial, a banner and
// a translation, light and dark, narrow and wide (kept in ORVO_LIVE_PNG
// when set).

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Screens/Live/LiveTranscriptColumnModel.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

Model::TranscriptLine liveListLine(int index) {
    Model::TranscriptLine line;
    line.id = "l" + std::to_string(index);
    line.speakerID = index % 4 < 2 ? "s1" : "s2";
    char time[32];
    std::snprintf(time, sizeof time, "00:%02d:%02d", index * 6 / 60, index * 6 % 60);
    line.time = time;
    line.language = Model::LineLanguage::en;
    line.text = "Line " + line.id + " goes over the plan for the launch and the release notes.";
    line.startSeconds = index * 6;
    line.endSeconds = index * 6 + 4;
    return line;
}

std::vector<Model::TranscriptLine> liveListLines(int count) {
    std::vector<Model::TranscriptLine> lines;
    for (int i = 0; i < count; ++i) lines.push_back(liveListLine(i));
    return lines;
}

const char* liveColumnHost = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: %1; height: %2
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        LiveScreenModel {
            id: screenModel
            bridge: AppBridge
        }
        LiveTranscriptColumn {
            objectName: "column"
            live: screenModel
            anchors.fill: parent
        }
        %3
    })";

struct LiveColumnRig {
    AppModelTesting testing{
        AppModelTesting::Options{.screen = Model::Screen{Model::Screen::Kind::live}}};
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* host = nullptr;

    explicit LiveColumnRig(DesignSystem::EnvironmentOverrides environment = {}) {
        testing.store->addPerson(Model::Person{"s1", "Ann Lee", "A", "", 1});
        testing.store->addPerson(Model::Person{"s2", "Bo Tran", "B", "", 2});
        // Still frames unless a test asks for motion.
        if (!environment.staticMotion) environment.staticMotion = true;
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        // One row per line, so a few lines overflow the view.
        Staging::set(settingsOf(*testing).groupTranscriptParagraphs, false);
    }
    // `beside` declares more of the window: its tooltip, say.
    void load(int width = 900, int height = 500, const char* beside = "") {
        host = harness.loadInline(QString::fromUtf8(liveColumnHost)
                                      .arg(width)
                                      .arg(height)
                                      .arg(QString::fromUtf8(beside))
                                      .toUtf8());
        settle();
    }
    // Rows the list let go are deleted as the event loop would.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            harness.settle();
            testing.executor.runQueued();
            harness.grab();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QQuickItem* item(const QString& name) { return harness.findItem(name); }
    QQuickItem* list() { return item("live.transcript"); }
    LiveTranscriptColumnModel* column() {
        return item("column")->property("column").value<LiveTranscriptColumnModel*>();
    }
    double contentY() { return list()->property("contentY").toDouble(); }
    void setContentY(double y) {
        list()->setProperty("contentY", y);
        settle();
    }
    // How far the view's end lies above the content's, margins included.
    double fromEnd() {
        QQuickItem* l = list();
        const double total = l->property("contentHeight").toDouble() +
                             l->property("topMargin").toDouble() +
                             l->property("bottomMargin").toDouble();
        const double end = contentY() - l->property("originY").toDouble() +
                           l->property("topMargin").toDouble() + l->height();
        return total - end;
    }
    bool jumpShown() {
        QQuickItem* jump = item("live.jumpToLive");
        return jump && jump->isVisible() && jump->opacity() > 0;
    }
    void scrollUpAbout100() {
        const double endY = contentY();
        setContentY(endY - 100);
    }
};

TEST(LiveTranscriptColumnQml, AppendsKeepTheEndInView) {
    LiveColumnRig rig;
    rig.testing.live->start();
    rig.testing.live->setLines(liveListLines(12));
    rig.load();
    EXPECT_LT(std::abs(rig.fromEnd()), 1);
    for (int i = 12; i < 18; ++i) {
        rig.testing.live->addLine(liveListLine(i));
        rig.settle();
        EXPECT_LT(std::abs(rig.fromEnd()), 1) << "after line " << i;
    }
    EXPECT_FALSE(rig.jumpShown());
}

TEST(LiveTranscriptColumnQml, AnotherSpeakersPartialStandsBelowTheLastRowInView) {
    LiveColumnRig rig;
    rig.testing.live->start();
    rig.testing.live->setLines(liveListLines(14));  // l13 is s2's
    rig.testing.live->setPartial(Model::PartialLine{"s1", "00:01:30", "so the next step"});
    rig.load();
    QQuickItem* partial = rig.item("live.partial");
    QQuickItem* last = rig.item("transcript.paragraph.l13");
    ASSERT_NE(partial, nullptr);
    ASSERT_NE(last, nullptr);
    const double lastBottom = last->mapToItem(rig.list(), QPointF(0, last->height())).y();
    const double partialTop = partial->mapToItem(rig.list(), QPointF(0, 0)).y();
    const double partialBottom = partial->mapToItem(rig.list(), QPointF(0, partial->height())).y();
    EXPECT_GE(partialTop, lastBottom);
    EXPECT_LE(partialBottom, rig.list()->height()) << "the end, partial included, in view";
}

TEST(LiveTranscriptColumnQml, ScrollingUpShowsTheJumpControlWithTheLinesSince) {
    LiveColumnRig rig;
    rig.testing.live->start();
    rig.testing.live->setLines(liveListLines(12));
    rig.load();
    rig.scrollUpAbout100();
    const double held = rig.contentY();
    for (int i = 12; i < 15; ++i) rig.testing.live->addLine(liveListLine(i));
    rig.settle();
    EXPECT_DOUBLE_EQ(rig.contentY(), held) << "the view holds still";
    ASSERT_TRUE(rig.jumpShown());
    EXPECT_EQ(rig.column()->jumpLabel(), QString::fromUtf8("Jump to live · 3 new lines"));

    // A catch-up answer covers it, and closing the answer brings it back.
    Staging::set(askOf(*rig.testing).catchUpTurn, Model::AskTurn{});
    rig.settle();
    EXPECT_FALSE(rig.jumpShown());
    Staging::set(askOf(*rig.testing).catchUpTurn, std::nullopt);
    rig.settle();
    EXPECT_TRUE(rig.jumpShown());

    // Back within 8 points of the end: it goes, and the next line is followed.
    rig.setContentY(rig.contentY() + rig.fromEnd() - 6);
    EXPECT_FALSE(rig.jumpShown());
    rig.testing.live->addLine(liveListLine(15));
    rig.settle();
    EXPECT_LT(std::abs(rig.fromEnd()), 1);
}

TEST(LiveTranscriptColumnQml, AClickOrReturnOnTheJumpControlReturnsToTheEnd) {
    LiveColumnRig rig;
    rig.testing.live->start();
    rig.testing.live->setLines(liveListLines(12));
    rig.load();
    rig.scrollUpAbout100();
    rig.testing.live->addLine(liveListLine(12));
    rig.settle();
    ASSERT_TRUE(rig.jumpShown());
    rig.harness.click(rig.item("live.jumpToLive"));
    rig.settle();
    EXPECT_LT(std::abs(rig.fromEnd()), 1);
    EXPECT_FALSE(rig.jumpShown());

    rig.scrollUpAbout100();
    ASSERT_TRUE(rig.jumpShown());
    rig.item("live.jumpToLive")->forceActiveFocus();
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_LT(std::abs(rig.fromEnd()), 1);
    EXPECT_FALSE(rig.jumpShown());
}

// Under reduce motion nothing slides or glides: the banner, the hint card
// and the jump control are there at full opacity at once, and the jump
// control's return to the end is done before any frame.
TEST(LiveTranscriptColumnQml, UnderReduceMotionTheStripsShowAtOnceAndTheJumpDoesNotGlide) {
    DesignSystem::EnvironmentOverrides environment;
    environment.reduceMotion = true;
    environment.staticMotion = false;
    LiveColumnRig rig(environment);
    rig.testing.live->start();
    rig.testing.live->setLines(liveListLines(12));
    rig.load();
    rig.testing.live->setBanner(Model::LiveBannerKind::offline);
    rig.testing.live->setSpeakerHints({Model::SpeakerHint{"s1", "s2", {1, 2}, 0.8}});
    rig.settle();
    QQuickItem* hint = rig.item("speaker.hint.s1+s2");
    ASSERT_NE(hint, nullptr);
    // The card's strip: the card sits in its holder, the holder in the strip.
    QQuickItem* hintStrip = hint->parentItem()->parentItem();
    EXPECT_EQ(hintStrip->opacity(), 1);
    EXPECT_EQ(hint->mapToItem(hintStrip, QPointF(0, 0)).y(), 10) << "no rise";

    rig.scrollUpAbout100();
    ASSERT_TRUE(rig.jumpShown());
    EXPECT_EQ(rig.item("live.jumpToLive")->opacity(), 1);
    rig.harness.click(rig.item("live.jumpToLive"));
    EXPECT_LT(std::abs(rig.fromEnd()), 1) << "at the end before a frame is drawn";
    EXPECT_FALSE(rig.item("live.jumpToLive")->isVisible());
}

TEST(LiveTranscriptColumnQml, EmptyStatesAndTheStartButtonOnlyInExtraSmall) {
    {
        LiveColumnRig rig;
        rig.load(600, 500);
        QQuickItem* empty = rig.item("live.empty");
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_EQ(rig.column()->emptyTitle(), "Ready to record");
        EXPECT_TRUE(rig.column()->emptyStartButton());
        rig.testing.live->start();
        rig.testing.live->setPartial(Model::PartialLine{"s1", "00:00:01", "hello"});
        rig.settle();
        EXPECT_FALSE(empty->isVisible()) << "a partial alone removes it";
        EXPECT_NE(rig.item("live.partial"), nullptr);
    }
    {
        LiveColumnRig rig;
        rig.load(900, 500);
        EXPECT_FALSE(rig.column()->emptyStartButton());
        rig.testing.live->start();
        rig.testing.live->pause();
        rig.settle();
        EXPECT_EQ(rig.column()->emptyTitle(), "Paused");
        EXPECT_FALSE(rig.column()->emptySpinner());
    }
}

TEST(LiveTranscriptColumnQml, OpeningThePopoverOfATurnNotLaidOutScrollsItToTheTop) {
    LiveColumnRig rig;
    rig.testing.live->start();
    rig.testing.live->setLines(liveListLines(60));
    rig.load();
    QQuickItem* early = rig.harness.findItem("speaker.header.l0");
    if (early) {
        EXPECT_LT(early->mapToItem(rig.list(), QPointF(0, early->height())).y(), 0)
            << "far above the view";
    }
    rig.column()->toggleRename("t.l0");
    rig.settle();
    QQuickItem* header = rig.harness.findItem("speaker.header.l0");
    ASSERT_NE(header, nullptr);
    const double top = header->mapToItem(rig.list(), QPointF(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 40);
    EXPECT_FALSE(rig.list()->property("interactive").toBool());
    rig.column()->toggleRename("t.l0");
    rig.settle();
    EXPECT_TRUE(rig.list()->property("interactive").toBool());
}

// The speaker's name shows its help under a resting pointer; once a click
// on it opened its popover, right under the name, the pointer on the name
// no longer opens the help, which would stand over the popover.
TEST(LiveTranscriptColumnQml, TheSpeakerNamesHelpDoesNotOpenOverItsPopover) {
    LiveColumnRig rig;
    rig.testing.live->start();
    rig.testing.live->setLines(liveListLines(4));
    rig.load(900, 500, "TooltipHost {}");
    QQuickItem* header = rig.harness.findItem("speaker.header.l0");
    ASSERT_NE(header, nullptr);
    QQuickItem* name = nullptr;
    for (std::vector<QQuickItem*> pending{header}; !pending.empty() && !name;) {
        QQuickItem* item = pending.back();
        pending.pop_back();
        name = item->property("renameButton").value<QQuickItem*>();
        for (QQuickItem* child : item->childItems()) pending.push_back(child);
    }
    ASSERT_NE(name, nullptr);
    const auto helpShown = [&rig] {
        return rig.harness.shownTooltip() == "Rename, merge or assign speaker";
    };
    const auto restOnName = [&rig, name] { return rig.harness.restPointer(name); };
    const QPoint centre = restOnName();
    // Qt's own delay timer opens it.
    ASSERT_TRUE(QTest::qWaitFor(helpShown, 3000)) << "the help under a resting pointer";

    QTest::mouseClick(rig.harness.window(), Qt::LeftButton, {}, centre);
    rig.settle();
    ASSERT_EQ(rig.column()->popoverTurn(), "t.l0");
    QTest::mouseMove(rig.harness.window(), QPoint(880, 480));
    rig.settle();
    restOnName();
    // Well past the help's delay.
    QTest::qWait(2 * QGuiApplication::styleHints()->mousePressAndHoldInterval());
    EXPECT_FALSE(helpShown());
    EXPECT_EQ(rig.column()->popoverTurn(), "t.l0");
}

// A recording of 30 lines in paragraphs, the column 800 by 700: taller
// than the view, and narrowed into xs it keeps fewer rows.
void loadThirtyGroupedLines(LiveColumnRig& rig) {
    Staging::set(settingsOf(*rig.testing).groupTranscriptParagraphs, true);
    rig.testing.live->start();
    rig.testing.live->setLines(liveListLines(30));
    rig.load(800, 700);
}

// Narrowed into xs the column keeps only its last paragraphs, and widened
// again it wraps them anew: the content changes under a view at its end,
// and where it shrinks the list moves the view onto the new end before it
// reports the new height. That is no scroll away: the view still follows.
TEST(LiveTranscriptColumnQml, AResizeAtTheEndKeepsFollowing) {
    LiveColumnRig rig;
    loadThirtyGroupedLines(rig);
    for (const int width : {500, 800}) {
        SCOPED_TRACE(width);
        rig.host->setProperty("width", width);
        rig.settle();
        EXPECT_FALSE(rig.column()->scrolledUp());
        EXPECT_FALSE(rig.jumpShown());
    }
    EXPECT_LT(std::abs(rig.fromEnd()), 1);
    rig.testing.live->addLine(liveListLine(30));
    rig.settle();
    EXPECT_LT(std::abs(rig.fromEnd()), 1) << "the next line followed";
    EXPECT_FALSE(rig.jumpShown());
}

// Scrolled away, the count is of the lines that arrived since, whatever
// the resizes in between did to the rows.
TEST(LiveTranscriptColumnQml, AResizeAwayFromTheEndKeepsTheCount) {
    LiveColumnRig rig;
    loadThirtyGroupedLines(rig);
    rig.scrollUpAbout100();
    ASSERT_TRUE(rig.column()->scrolledUp());
    rig.testing.live->addLine(liveListLine(30));
    rig.settle();
    for (const int width : {500, 800}) {
        rig.host->setProperty("width", width);
        rig.settle();
    }
    rig.testing.live->addLine(liveListLine(31));
    rig.settle();
    EXPECT_TRUE(rig.jumpShown());
    EXPECT_EQ(rig.column()->jumpLabel(), QString::fromUtf8("Jump to live · 2 new lines"));
}

// The popover holds the list still; the view then made shorter (a banner
// or hint coming, the window lowered) ends above the content's end without
// the user scrolling away.
TEST(LiveTranscriptColumnQml, AViewShortenedUnderAPopoverShowsNoJumpControl) {
    LiveColumnRig rig;
    rig.testing.live->start();
    rig.testing.live->setLines(liveListLines(60));
    rig.load();
    rig.column()->toggleRename("t.l56");
    rig.settle();
    const double room = rig.column()->popoverRoom();
    // How far below the content's end the view ends with the turn on top.
    const double below = room - rig.fromEnd();
    ASSERT_GE(below, 0);
    const double held = rig.contentY();
    rig.host->setProperty("height", 500 - below - 40);
    rig.settle();
    ASSERT_NEAR(rig.fromEnd() - room, 40, 1) << "the view ends above the content's end";
    EXPECT_DOUBLE_EQ(rig.contentY(), held) << "held by the popover";
    EXPECT_FALSE(rig.column()->scrolledUp());
    EXPECT_FALSE(rig.jumpShown());
}

// Paused at the end, the user opens a turn's popover (its turn to the top,
// the end still in view or not) and merges its speaker, or closes it: no
// line arrived and the user scrolled nowhere, so the view is at the end
// with no jump control.
TEST(LiveTranscriptColumnQml, APopoverClosedByAMergeOrCancelLeavesTheViewFollowing) {
    struct Case {
        int line;  // the turn's first line; l0 and l1 are s1's, l2 and l3 s2's, …
        bool merge;
    };
    for (const Case& c : {Case{8, true}, Case{12, true}, Case{16, true}, Case{16, false}}) {
        SCOPED_TRACE(std::to_string(c.line) + (c.merge ? " merged" : " cancelled"));
        LiveColumnRig rig;
        rig.testing.live->start();
        rig.testing.live->setLines(liveListLines(20));
        rig.testing.live->pause();
        rig.load();
        ASSERT_FALSE(rig.column()->scrolledUp());
        const QString turn = QStringLiteral("t.l%1").arg(c.line);
        rig.column()->toggleRename(turn);
        rig.settle();
        ASSERT_EQ(rig.column()->popoverTurn(), turn);
        fprintf(stderr, "---- close\n");
        if (c.merge) {
            const std::string source = c.line % 4 < 2 ? "s1" : "s2";
            ASSERT_TRUE(speakersOf(*rig.testing)
                            .mergeSpeaker(source, source == "s1" ? "s2" : "s1",
                                          Model::SpeakerScope::live(), true));
        } else {
            rig.column()->toggleRename(turn);
        }
        rig.settle();
        ASSERT_EQ(rig.column()->popoverTurn(), "");
        EXPECT_FALSE(rig.jumpShown());
        EXPECT_FALSE(rig.column()->scrolledUp());
        EXPECT_LT(std::abs(rig.fromEnd()), 1);
    }
}

TEST(LiveTranscriptColumnQml, TheBannersButtonsActAndDismiss) {
    LiveColumnRig rig;
    rig.testing.live->start();
    rig.testing.live->setBanner(Model::LiveBannerKind::modelMissing);
    rig.load();
    QQuickItem* open = rig.item("banner.action");
    QQuickItem* dismiss = rig.item("banner.dismiss");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(dismiss, nullptr);
    EXPECT_EQ(open->property("text").toString(), "Open Settings");
    rig.harness.click(open);
    rig.settle();
    EXPECT_EQ(navigationOf(*rig.testing).settingsTab.get(), Model::SettingsTab::storage);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get().kind, Model::Screen::Kind::settings);
    rig.harness.click(dismiss);
    rig.settle();
    EXPECT_EQ(rig.testing.live->banner(), std::nullopt);
}

// Recording with a banner, a hint and another speaker's partial; paused;
// and translated inline, each light and dark, narrow and wide.
TEST(LiveTranscriptColumnPictures, RecordingPausedAndTranslatedLightAndDark) {
    platform::testing::TemporaryFolder folder{"orvo-live-column"};
    const char* kept = std::getenv("ORVO_LIVE_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    std::filesystem::create_directories(out);
    for (const char* phase : {"recording", "paused", "translated"}) {
        for (const int width : {600, 1300}) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << phase << " " << width << (dark ? " dark" : ""));
                DesignSystem::EnvironmentOverrides look;
                look.colorScheme =
                    dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
                LiveColumnRig rig(look);
                Staging::set(settingsOf(*rig.testing).groupTranscriptParagraphs, true);
                rig.testing.live->start();
                std::vector<Model::TranscriptLine> lines = liveListLines(14);
                lines[9].language = Model::LineLanguage::vi;
                lines[9].text = "Chúng ta cần chốt ngày phát hành bản thử nghiệm.";
                lines[10].language = Model::LineLanguage::vi;
                lines[10].text = "Tôi sẽ gửi ghi chú cho cả nhóm.";
                rig.testing.live->setLines(lines);
                rig.testing.live->toggleBookmark("l4");
                rig.testing.live->toggleHighlight("l6");
                if (std::string(phase) == "recording") {
                    rig.testing.live->setBanner(Model::LiveBannerKind::micDenied);
                    rig.testing.live->setSpeakerHints(
                        {Model::SpeakerHint{"s1", "s2", {1, 2}, 0.82}});
                    rig.testing.live->setPartial(
                        Model::PartialLine{"s1", "00:01:24", "so the next step is"});
                }
                if (std::string(phase) == "paused") rig.testing.live->pause();
                if (std::string(phase) == "translated")
                    Snapshot::SnapshotScene::previewTranslations(
                        *rig.testing.model, Model::TranslationDisplayMode::inline_, lines);
                rig.load(width, 640);
                const QImage image = rig.harness.grab();
                ASSERT_FALSE(image.isNull());
                const auto file =
                    out / (std::string("live-column-") + phase + "-" + std::to_string(width) +
                           (dark ? "-dark.png" : "-light.png"));
                EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
