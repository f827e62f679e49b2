// The transcript tab on an offscreen window of fixed height over the bridge
// and the kit's store, with a meeting of forty turns: reveals, following
// playback, scroll requests, the rename popover's pin, the filter bar's
// toggles, menu and keyboard path, and what each width class shows.

#include "TestMeetings.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/UnclaimedKeys.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/DesignSystem/Metrics.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/Track.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptTabModel.h"
#include "OrvoUI/Screens/Speakers/TurnHeaderFace.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// Turn t (0…39) is spoken by s1, s2 or s3 in turn and holds two
// paragraphs, "t<t>a" and "t<t>b", three seconds apart.
std::vector<Model::TranscriptLine> fortyTurns() {
    static const char* speakers[] = {"s1", "s2", "s3"};
    std::vector<Model::TranscriptLine> lines;
    for (int turn = 0; turn < 40; ++turn) {
        for (int part = 0; part < 2; ++part) {
            const double start = turn * 20.0 + part * 8.0;
            Model::TranscriptLine line;
            line.id = "t" + std::to_string(turn) + (part == 0 ? "a" : "b");
            char time[32];
            const int seconds = static_cast<int>(start);
            std::snprintf(time, sizeof time, "00:%02d:%02d", seconds / 60, seconds % 60);
            line.time = time;
            line.speakerID = speakers[turn % 3];
            line.language = Model::LineLanguage::en;
            line.text = "Line " + line.id +
                        " goes over the plan for the launch and who signs the release notes.";
            line.startSeconds = start;
            line.endSeconds = start + 5;
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

const char* transcriptTabQml = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: host
        width: 1000; height: 640
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        MeetingDetailModel {
            id: detailModel
            bridge: AppBridge
            meetingID: "m1"
        }
        DetailTranscriptTab {
            objectName: "tab"
            detail: detailModel
            anchors.fill: parent
        }
    })";

// The tab narrower than the window, so that its rows wrap at another width
// while the window's class, and with it the list's height, stays.
const char* narrowTranscriptTabQml = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: host
        property real tabWidth: 460
        width: 1000; height: 640
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        MeetingDetailModel {
            id: detailModel
            bridge: AppBridge
            meetingID: "m1"
        }
        DetailTranscriptTab {
            objectName: "tab"
            detail: detailModel
            width: host.tabWidth
            height: host.height
        }
    })";

// The rig's meeting with a minute of playable audio.
void withAMinuteOfAudio(AppModelTesting& testing) {
    testing.store->addAudio("m1", {1});
    Model::AudioFileInfo file;
    file.name = file.url = "a60.m4a";
    file.isAvailable = true;
    testing.store->setAudioFiles("m1", {file});
}

struct TranscriptTabRig {
    AppModelTesting testing{[] {
        AppModelTesting::Options options;
        options.screen = Model::Screen::detail("m1", Model::DetailTab::transcript);
        return options;
    }()};
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* host = nullptr;

    explicit TranscriptTabRig(double width = 1000,
                              const std::function<void(AppModelTesting&)>& prepare = {},
                              const char* qml = transcriptTabQml) {
        Model::Meeting meeting = TestMeetings::ready("m1", "Launch plan");
        meeting.speakerIDs = {"s1", "s2", "s3"};
        testing.store->addMeeting(meeting, fortyTurns());
        testing.store->addPerson(Model::Person{"s1", "Ann Lee", "A", "", 1});
        testing.store->addPerson(Model::Person{"s2", "Speaker 2", "S2", "", 2});
        testing.store->addPerson(Model::Person{"s3", "Bo Tran", "B", "", 3});
        if (prepare) prepare(testing);
        DesignSystem::EnvironmentOverrides environment;
        environment.staticMotion = true;
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        host = harness.loadInline(qml);
        if (host) setWidth(width);
    }
    void setWidth(double width) {
        host->setProperty("width", width);
        harness.window()->resize(static_cast<int>(width), 640);
        settle();
    }
    // Turns of the executor and the event loop, for Qt.callLater's turn;
    // then the list's pause before it makes the rows of its cache buffer,
    // an animation's time after it last moved: their measured heights move
    // its origin and the centred row with it, and a test that read the list
    // before them read where it was passing through, not where it stops.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            harness.settle();
            harness.grab();
        }
        QTest::qWait(50);
        harness.grab();
    }
    QQuickItem* list() { return harness.findItem("detail.transcript"); }
    DetailTranscriptTabModel* tab() {
        return harness.findItem("tab")->property("tabModel").value<DetailTranscriptTabModel*>();
    }
    double contentY() { return list()->property("contentY").toDouble(); }
    // The paragraph's vertical centre in the list's viewport, or NaN when it
    // is not made.
    double centreOf(const QString& lineID) {
        QQuickItem* paragraph = harness.findItem("transcript.paragraph." + lineID);
        if (!paragraph) return std::nan("");
        const QPointF centre = paragraph->mapToItem(list(), QPointF(0, paragraph->height() / 2));
        return centre.y();
    }
    double listMiddle() { return list()->height() / 2; }
};

TEST(DetailTranscriptTabQml, RevealingALineCentresItsParagraphEachTimeItIsAsked) {
    TranscriptTabRig rig;
    ASSERT_NE(rig.host, nullptr);
    layoutOf(*rig.testing).revealTranscriptLine("t30b");
    rig.settle();
    EXPECT_NEAR(rig.centreOf("t30b"), rig.listMiddle(), 4);

    rig.list()->setProperty("contentY", 0);
    rig.settle();
    layoutOf(*rig.testing).revealTranscriptLine("t30b");
    rig.settle();
    EXPECT_NEAR(rig.centreOf("t30b"), rig.listMiddle(), 4) << "the same line asked again";

    const double before = rig.contentY();
    layoutOf(*rig.testing).revealTranscriptLine("nowhere");
    rig.settle();
    EXPECT_EQ(rig.contentY(), before) << "a line the tab does not hold";
}

TEST(DetailTranscriptTabQml, UnderBookmarksOnlyARevealAfterAViewportReportStillLands) {
    TranscriptTabRig rig(1000, [](AppModelTesting& testing) {
        for (int turn = 0; turn < 40; turn += 2)
            testing.store->toggleMark(Model::LineMark::bookmark, "m1",
                                      "t" + std::to_string(turn) + "b");
    });
    rig.tab()->setBookmarksOnly(true);
    rig.settle();
    EXPECT_EQ(rig.tab()->rows()->rowCount(), 20);
    rig.tab()->reportViewport({"t.t0a"});
    layoutOf(*rig.testing).revealTranscriptLine("t30b");
    rig.settle();
    EXPECT_NEAR(rig.centreOf("t30b"), rig.listMiddle(), 4);
}

TEST(DetailTranscriptTabQml, ThePlayingLineIsFollowedOnlyWhilePlaying) {
    TranscriptTabRig rig;
    const double before = rig.contentY();
    Staging::set(playbackOf(*rig.testing).playingLineID, std::string("t25a"));
    rig.settle();
    EXPECT_EQ(rig.contentY(), before) << "paused";

    QSignalSpy changed(rig.tab()->rows(), &QAbstractItemModel::dataChanged);
    Staging::set(playbackOf(*rig.testing).playingLineID, std::string("t25b"));
    rig.settle();
    int touched = 0;
    for (const auto& args : changed)
        touched += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
    EXPECT_LE(touched, 2) << "a new playing line redraws the paragraphs it leaves and enters";
}

TEST(DetailTranscriptTabQml, WhilePlayingANewPlayingLineIsScrolledToTheMiddle) {
    TranscriptTabRig rig(1000, [](AppModelTesting& testing) {
        Model::AudioFileInfo audio;
        audio.name = "a800.m4a";
        audio.url = audio.name;
        audio.isAvailable = true;
        testing.store->setAudioFiles("m1", {audio});
        testing.store->addAudio("m1", {1});
    });
    rig.testing.executor.releaseBackground();
    rig.testing.executor.runQueued();
    playbackOf(*rig.testing).togglePlayback("m1");
    rig.testing.executor.releaseBackground();
    rig.testing.executor.runQueued();
    rig.settle();
    ASSERT_TRUE(playerOf(*rig.testing).isPlaying());
    Staging::set(playbackOf(*rig.testing).playingLineID, std::string("t28b"));
    rig.settle();
    EXPECT_NEAR(rig.centreOf("t28b"), rig.listMiddle(), 4);
}

TEST(DetailTranscriptTabQml, ScrollRequestsReachBothEnds) {
    TranscriptTabRig rig;
    layoutOf(*rig.testing).scrollTranscript(Model::ScrollRequest::Edge::bottom);
    rig.settle();
    EXPECT_GT(rig.contentY(), 1000);
    EXPECT_TRUE(rig.list()->property("atYEnd").toBool());
    layoutOf(*rig.testing).scrollTranscript(Model::ScrollRequest::Edge::top);
    rig.settle();
    EXPECT_TRUE(rig.list()->property("atYBeginning").toBool());
}

TEST(DetailTranscriptTabQml, ARenamePopoverPinsItsTurnToTheTopAndStopsFlicking) {
    TranscriptTabRig rig;
    layoutOf(*rig.testing).revealTranscriptLine("t12a");
    rig.settle();
    rig.tab()->toggleRename("t.t14a");
    rig.settle();
    QQuickItem* header = rig.harness.findItem("speaker.header.t14a");
    ASSERT_NE(header, nullptr);
    const double top = header->mapToItem(rig.list(), QPointF(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 40) << "the turn's header at the top";
    EXPECT_FALSE(rig.list()->property("interactive").toBool());
    // The popover, made by file with the transcript's speaker editing.
    QQuickItem* popover = rig.harness.findItem("speaker.rename.field");
    while (popover && !popover->property("speakers").isValid()) popover = popover->parentItem();
    ASSERT_NE(popover, nullptr);
    QObject* const speakers =
        rig.harness.findItem("tab")->property("speakerEditing").value<QObject*>();
    ASSERT_NE(speakers, nullptr);
    EXPECT_EQ(popover->property("speakers").value<QObject*>(), speakers);
    rig.tab()->toggleRename("t.t14a");
    rig.settle();
    EXPECT_TRUE(rig.list()->property("interactive").toBool());
}

// The tab with the window's tooltip.
const std::string transcriptTabWithTooltipQml = [] {
    std::string qml = transcriptTabQml;
    qml.insert(qml.rfind('}'), "    TooltipHost {}\n    ");
    return qml;
}();

// The speaker's name shows its help under a resting pointer; once a click
// on it opened its popover, right under the name, the pointer on the name
// no longer opens the help, which would stand over the popover.
TEST(DetailTranscriptTabQml, TheSpeakerNamesHelpDoesNotOpenOverItsPopover) {
    TranscriptTabRig rig(1000, {}, transcriptTabWithTooltipQml.c_str());
    ASSERT_NE(rig.host, nullptr);
    QQuickItem* header = rig.harness.findItem("speaker.header.t0a");
    ASSERT_NE(header, nullptr);
    QQuickItem* name = nullptr;
    for (std::vector<QQuickItem*> pending{header}; !pending.empty() && !name;) {
        QQuickItem* item = pending.back();
        pending.pop_back();
        if (Testing::accessibleDescription(item).startsWith("Rename or merge")) name = item;
        for (QQuickItem* child : item->childItems()) pending.push_back(child);
    }
    ASSERT_NE(name, nullptr);
    const auto helpShown = [&rig] {
        return rig.harness.shownTooltip().startsWith("Rename or merge");
    };
    const auto restOnName = [&rig, name] { return rig.harness.restPointer(name); };
    const QPoint centre = restOnName();
    // Qt's own delay timer opens it.
    ASSERT_TRUE(QTest::qWaitFor(helpShown, 3000)) << "the help under a resting pointer";

    QTest::mouseClick(rig.harness.window(), Qt::LeftButton, {}, centre);
    rig.settle();
    ASSERT_EQ(speakersOf(*rig.testing).renamePopoverGroup.get(),
              std::optional<std::string>("t.t0a"));
    QTest::mouseMove(rig.harness.window(), QPoint(900, 600));
    rig.settle();
    restOnName();
    // Well past the help's delay.
    QTest::qWait(2 * QGuiApplication::styleHints()->mousePressAndHoldInterval());
    EXPECT_FALSE(helpShown());
    EXPECT_TRUE(speakersOf(*rig.testing).renamePopoverGroup.get().has_value());
}

TEST(DetailTranscriptTabQml, AppearingPreparesPlaybackThenRevealsThePlayingLine) {
    TranscriptTabRig rig(1000, [](AppModelTesting& testing) {
        Staging::set(playbackOf(*testing).playbackMeetingID, std::string("m1"));
        Staging::set(playbackOf(*testing).playingLineID, std::string("t33a"));
    });
    EXPECT_EQ(playbackOf(*rig.testing).playbackMeetingID.get(), std::optional<std::string>("m1"));
    EXPECT_NEAR(rig.centreOf("t33a"), rig.listMiddle(), 4);
    EXPECT_TRUE(layoutOf(*rig.testing).transcriptViewport.get().has_value());
}

// Rows made at one width take their height at another a layout later, and
// move under a view that does not scroll or resize.
TEST(DetailTranscriptTabQml, RowsRemeasuredAtANewWidthKeepTheRevealedLineAndTheViewport) {
    TranscriptTabRig rig(
        1000,
        [](AppModelTesting& testing) {
            Staging::set(playbackOf(*testing).playbackMeetingID, std::string("m1"));
            Staging::set(playbackOf(*testing).playingLineID, std::string("t20a"));
        },
        narrowTranscriptTabQml);
    ASSERT_NE(rig.host, nullptr);
    const auto reportedIsShown = [&] {
        QVariant shown;
        QMetaObject::invokeMethod(rig.list(), "visibleTurns", Q_RETURN_ARG(QVariant, shown));
        return rig.list()->property("reported").toStringList() == shown.toStringList();
    };
    EXPECT_NEAR(rig.centreOf("t20a"), rig.listMiddle(), 4);
    EXPECT_TRUE(reportedIsShown());
    const double height = rig.list()->height();
    rig.host->setProperty("tabWidth", 800);
    rig.settle();
    ASSERT_EQ(rig.list()->height(), height);
    EXPECT_NEAR(rig.centreOf("t20a"), rig.listMiddle(), 4);
    EXPECT_TRUE(reportedIsShown()) << "the viewport names the turns in view";
}

TEST(DetailTranscriptTabQml, TheViewportFollowsTheVisibleTurnsAndGoesWithTheTab) {
    TranscriptTabRig rig;
    const auto first = layoutOf(*rig.testing).transcriptViewport.get();
    ASSERT_TRUE(first.has_value());
    EXPECT_DOUBLE_EQ(first->lower, 0);
    layoutOf(*rig.testing).revealTranscriptLine("t30b");
    rig.settle();
    const auto later = layoutOf(*rig.testing).transcriptViewport.get();
    ASSERT_TRUE(later.has_value());
    EXPECT_GT(later->lower, 0.5);
    EXPECT_LE(later->lower, later->upper);
    rig.harness.findItem("tab")->setVisible(false);
    rig.settle();
    EXPECT_FALSE(layoutOf(*rig.testing).transcriptViewport.get().has_value())
        << "off screen gives none";
}

// The items whose QML type is `type`, in creation order.
std::vector<QQuickItem*> transcriptTabItemsOf(QObject* root, const char* type) {
    std::vector<QQuickItem*> found;
    for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
        if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(type)))
            found.push_back(item);
    }
    return found;
}

TEST(DetailTranscriptTabQml, TabReachesTheSegmentsTogglesMenuAndEditAndSpaceOpensTheMenu) {
    TranscriptTabRig rig;
    QQuickItem* first = rig.harness.findItem("detail.speakerFilter.all");
    ASSERT_NE(first, nullptr);
    first->forceActiveFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 12; ++i) {
        reached.append(Testing::accessibleName(rig.harness.window()->activeFocusItem()));
        rig.harness.key(Qt::Key_Tab);
    }
    for (const char* name : {"All", "Ann", "Bookmarks only", "Filler words", "Translate", "Edit"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name)))
            << name << " in " << reached.join(", ").toStdString();

    QQuickItem* translate = rig.harness.findItem("detail.translate");
    translate->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    QObject* menu = translate->property("menu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->property("visible").toBool());
    // Entry i of a menu as "<text>", with " *" when it is marked.
    const auto entry = [](QObject* within, int index) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(within, "itemAt", Q_RETURN_ARG(QQuickItem*, item),
                                  Q_ARG(int, index));
        if (!item) return QString();
        return item->property("text").toString() +
               (item->property("marked").toBool() ? QStringLiteral(" *") : QString());
    };
    // The display modes after "Translate All" and their title, the one at
    // rest marked; the targets in the submenu after the divider.
    QStringList modes;
    for (int i = 2; i < 6; ++i) modes.append(entry(menu, i));
    EXPECT_EQ(modes, (QStringList{"Inline", "Side by side *", "Translation only", "Off"}));
    QQuickItem* targetsItem = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, targetsItem),
                              Q_ARG(int, 7));
    ASSERT_NE(targetsItem, nullptr);
    QObject* targets = targetsItem->property("subMenu").value<QObject*>();
    ASSERT_NE(targets, nullptr);
    const auto offered = rig.tab()->destinations();
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(targets->property("count").toInt(), offered.size());
    for (int i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(
            entry(targets, i),
            offered[i].label() +
                (offered[i].code() == rig.tab()->destination() ? QStringLiteral(" *") : QString()));
    }
    if (const char* kept = std::getenv("ORVO_DETAIL_TRANSCRIPT_PNG")) {
        std::filesystem::create_directories(kept);
        rig.harness.grab().save(
            QString::fromStdString((std::filesystem::path(kept) / "translate-menu.png").string()));
    }
    rig.harness.key(Qt::Key_Escape);

    QQuickItem* edit = nullptr;
    for (QQuickItem* item : rig.host->findChildren<QQuickItem*>()) {
        if (Testing::accessibleName(item) == "Edit") edit = item;
    }
    ASSERT_NE(edit, nullptr);
    edit->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Space);
    EXPECT_TRUE(rig.tab()->editing());
}

// A paragraph is a Tab stop for its line menu's keys, so it shows the kit's
// ring while the keys gave it the focus; focus from a click shows none.
TEST(DetailTranscriptTabQml, TabReachesTheParagraphsRingedAndTheirMenuKey) {
    TranscriptTabRig rig;
    QQuickItem* first = rig.harness.findItem("detail.speakerFilter.all");
    ASSERT_NE(first, nullptr);
    first->forceActiveFocus(Qt::TabFocusReason);
    DesignSystem::ParagraphTextItem* paragraph = nullptr;
    for (int i = 0; i < 30 && !paragraph; ++i) {
        rig.harness.key(Qt::Key_Tab);
        paragraph =
            qobject_cast<DesignSystem::ParagraphTextItem*>(rig.harness.window()->activeFocusItem());
    }
    ASSERT_NE(paragraph, nullptr);
    EXPECT_TRUE(Testing::showsFocusRing(paragraph));
    rig.harness.key(Qt::Key_Menu);
    rig.settle();
    auto* menu = paragraph->property("openMenu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->property("visible").toBool());
    rig.harness.key(Qt::Key_Escape);
    rig.settle();

    QQuickItem* view = rig.harness.findItem("transcript.paragraph.t1a");
    ASSERT_NE(view, nullptr);
    auto* clicked = view->property("textItem").value<QQuickItem*>();
    ASSERT_NE(clicked, nullptr);
    ASSERT_NE(clicked, paragraph);
    clicked->forceActiveFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(Testing::showsFocusRing(clicked));
    EXPECT_FALSE(Testing::showsFocusRing(paragraph));
}

// A speaker header is one Tab stop, not one for itself and another for its
// name: from it Tab goes on past the header, Return, Enter and Space open
// and close its turn's rename popover, and the menu key opens its menu.
TEST(DetailTranscriptTabQml, ASpeakerHeaderIsOneTabStopWithTheNamesKeysAndItsMenu) {
    TranscriptTabRig rig;
    QQuickItem* first = rig.harness.findItem("detail.speakerFilter.all");
    QQuickItem* header = rig.harness.findItem("speaker.header.t0a");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(header, nullptr);
    first->forceActiveFocus(Qt::TabFocusReason);
    for (int i = 0; i < 30 && !header->hasActiveFocus(); ++i) rig.harness.key(Qt::Key_Tab);
    ASSERT_TRUE(header->hasActiveFocus()) << "Tab reaches the header";
    rig.harness.key(Qt::Key_Tab);
    QQuickItem* next = rig.harness.window()->activeFocusItem();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(header->isAncestorOf(next))
        << "the next stop is inside the header: " << Testing::accessibleName(next).toStdString();

    const auto popover = [&] { return speakersOf(*rig.testing).renamePopoverGroup.get(); };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        header->forceActiveFocus(Qt::TabFocusReason);
        rig.harness.key(key);
        rig.settle();
        EXPECT_EQ(popover(), std::optional<std::string>("t.t0a")) << key;
        header->forceActiveFocus(Qt::TabFocusReason);
        rig.harness.key(key);
        rig.settle();
        EXPECT_EQ(popover(), std::nullopt) << key << " again closes it";
    }

    // The popover takes the keys into its field; closed with Escape, it
    // gives them back to the header, so the next key goes on from there.
    header->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    ASSERT_EQ(popover(), std::optional<std::string>("t.t0a"));
    ASSERT_FALSE(header->hasActiveFocus()) << "the popover's field has the keys";
    rig.harness.key(Qt::Key_Escape);
    rig.settle();
    EXPECT_EQ(popover(), std::nullopt);
    EXPECT_TRUE(header->hasActiveFocus()) << "Escape leaves the keys on the header";
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_EQ(popover(), std::optional<std::string>("t.t0a")) << "Space opens it again";
    rig.harness.key(Qt::Key_Escape);
    rig.settle();

    header->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Menu);
    rig.settle();
    QObject* menu = rig.harness.find("speaker.menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->property("visible").toBool());
    EXPECT_NE(rig.harness.find("speaker.menu.rename"), nullptr);
    QMetaObject::invokeMethod(menu, "close");
    rig.settle();
}

// From a focused paragraph the keys page through a long transcript: Page
// Down and Page Up by the view's height less a line, Ctrl+End and Ctrl+Home
// to either end.
TEST(DetailTranscriptTabQml, PageKeysMoveThroughTheTranscriptFromAFocusedParagraph) {
    TranscriptTabRig rig;
    ASSERT_NE(rig.host, nullptr);
    rig.harness.window()->requestActivate();
    QQuickItem* view = rig.harness.findItem("transcript.paragraph.t1a");
    ASSERT_NE(view, nullptr);
    auto* paragraph = view->property("textItem").value<QQuickItem*>();
    ASSERT_NE(paragraph, nullptr);
    paragraph->forceActiveFocus(Qt::MouseFocusReason);
    rig.settle();
    ASSERT_TRUE(paragraph->hasActiveFocus());
    const double top = rig.contentY();
    const double page = rig.list()->height() - 40;

    rig.harness.key(Qt::Key_PageDown);
    EXPECT_NEAR(rig.contentY(), top + page, 0.5);
    rig.harness.key(Qt::Key_PageDown);
    EXPECT_NEAR(rig.contentY(), top + 2 * page, 0.5);
    rig.harness.key(Qt::Key_PageUp);
    EXPECT_NEAR(rig.contentY(), top + page, 0.5);
    rig.harness.key(Qt::Key_End, Qt::ControlModifier);
    rig.settle();
    const double end = rig.contentY();
    EXPECT_GT(end, top + 2 * page);
    rig.harness.key(Qt::Key_PageDown);
    EXPECT_NEAR(rig.contentY(), end, 0.5) << "no further than the end";
    rig.harness.key(Qt::Key_Home, Qt::ControlModifier);
    rig.settle();
    // The very top, its margin shown: where the rows start once laid out
    // again, less the margin.
    const auto topEdge = [&] {
        return rig.list()->property("originY").toDouble() -
               rig.list()->property("topMargin").toDouble();
    };
    EXPECT_NEAR(rig.contentY(), topEdge(), 0.5);
    rig.harness.key(Qt::Key_PageUp);
    EXPECT_NEAR(rig.contentY(), topEdge(), 0.5) << "no further than the top";
    // The paragraph's row may have gone on the way; the keys stay with the
    // transcript.
    EXPECT_TRUE(rig.list()->hasActiveFocus());
}

// The list makes the rows above a centred one after it and those below: Tab
// still walks the paragraphs in the transcript's order, not in the order
// their rows were made.
TEST(DetailTranscriptTabQml, TabWalksTheParagraphsInOrderAfterAScrollBack) {
    TranscriptTabRig rig;
    // Scrolled to the middle, as a citation or the playing line does: the
    // rows above those in view are made after them.
    const double middle = rig.list()->property("contentHeight").toDouble() / 2;
    rig.list()->setProperty("contentY", middle);
    rig.settle();
    // Then back up a little: the rows that come into view above are made
    // after those below them.
    rig.list()->setProperty("contentY", middle - 300);
    rig.settle();
    // The row of the list an item is in, by the row's index.
    const auto rowOf = [](QQuickItem* item) {
        for (QQuickItem* at = item; at; at = at->parentItem()) {
            const QVariant index = at->property("index");
            if (index.isValid() && at->property("turnID").isValid()) return index.toInt();
        }
        return -1;
    };
    QQuickItem* first = rig.harness.findItem("detail.speakerFilter.all");
    ASSERT_NE(first, nullptr);
    first->forceActiveFocus(Qt::TabFocusReason);
    std::vector<int> rows;
    // Once round the window's stops: until a row comes back.
    for (int i = 0; i < 200; ++i) {
        rig.harness.key(Qt::Key_Tab);
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        if (!qobject_cast<DesignSystem::ParagraphTextItem*>(focused)) continue;
        const int row = rowOf(focused);
        if (std::find(rows.begin(), rows.end(), row) != rows.end()) break;
        rows.push_back(row);
    }
    ASSERT_GE(rows.size(), 8u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << ::testing::PrintToString(rows);
}

// The list keeps its first row made however far it scrolls: Tab from the
// find field reaches that row's header first, and must not stop on it out
// of sight, where its ring cannot be seen.
TEST(DetailTranscriptTabQml, EveryStopTabReachesInTheTranscriptIsInView) {
    TranscriptTabRig rig(1400);
    rig.list()->setProperty("contentY", rig.list()->property("contentHeight").toDouble() / 2);
    rig.settle();
    QQuickItem* find = rig.harness.findItem("detail.transcriptFind");
    ASSERT_NE(find, nullptr);
    find->forceActiveFocus(Qt::TabFocusReason);
    const auto inList = [&](QQuickItem* item) {
        for (QQuickItem* at = item; at; at = at->parentItem())
            if (at == rig.list()) return true;
        return false;
    };
    const double reading = rig.list()->property("contentY").toDouble();
    int stops = 0;
    for (int i = 0; i < 12; ++i) {
        rig.harness.key(Qt::Key_Tab);
        rig.settle();
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        if (!inList(focused)) continue;
        // Coming in from the find field, the keys go to the rows on show:
        // the reader keeps their place.
        if (stops == 0) {
            EXPECT_DOUBLE_EQ(rig.list()->property("contentY").toDouble(), reading);
        }
        ++stops;
        const QRectF shown =
            focused->mapRectToItem(rig.list(), QRectF(0, 0, focused->width(), focused->height()));
        EXPECT_GE(shown.top(), -0.5) << "stop " << i << " above the view";
        EXPECT_LE(shown.bottom(), rig.list()->height() + 0.5) << "stop " << i << " below the view";
    }
    EXPECT_GE(stops, 6);
}

TEST(DetailTranscriptTabQml, TheMenuNamesTheModeAtRestAndTheIconFollowsOff) {
    TranscriptTabRig rig;
    QQuickItem* translate = rig.harness.findItem("detail.translate");
    ASSERT_NE(translate, nullptr);
    const auto description = [&] {
        return QQmlProperty(translate, "Accessible.description", qmlContext(translate))
            .read()
            .toString();
    };
    EXPECT_EQ(description(), "Side by side");
    rig.tab()->setDisplayMode("off");
    rig.settle();
    EXPECT_EQ(description(), "Off");
}

TEST(DetailTranscriptTabQml, NarrowWindowsShowTheMiniPlayerAndTheSheetReturnsUntilDone) {
    TranscriptTabRig rig(600);
    const auto visible = [&](const char* type) {
        const auto items = transcriptTabItemsOf(rig.host, type);
        return !items.empty() && items.front()->isVisible();
    };
    EXPECT_TRUE(visible("MiniPlayer_"));
    EXPECT_FALSE(visible("FullPlayerBar_"));
    EXPECT_EQ(rig.harness.findItem("tab")->findChild<QQuickItem*>("detail.transcript"), rig.list());
    rig.tab()->setPlayerSheet(true);
    rig.settle();
    EXPECT_TRUE(visible("PlayerSheet_"));
    rig.setWidth(1000);
    EXPECT_FALSE(visible("PlayerSheet_")) << "hidden at M";
    EXPECT_TRUE(visible("FullPlayerBar_"));
    rig.setWidth(600);
    EXPECT_TRUE(visible("PlayerSheet_")) << "back at S";
    rig.tab()->setPlayerSheet(false);
    rig.settle();
    EXPECT_FALSE(visible("PlayerSheet_"));
}

// However opened, the sheet takes the keys, so Escape closes it, also after
// a click on its title. Opened from the keys, they go back to the button
// that opened it; opened by a click, to the window, which leaves Space to
// the player. The sheet also covers the button's hover, so its tooltip
// does not stand over the sheet.
TEST(DetailTranscriptTabQml, TheSheetTakesEscapeHoweverOpenedAndCoversTheButtonUnderIt) {
    struct Case {
        bool byKeys;
        const char* clickedFirst;
    };
    for (const Case& c : {Case{false, ""}, Case{false, "player.sheetTitle"}, Case{true, ""},
                          Case{true, "player.sheetTitle"}}) {
        SCOPED_TRACE(std::string(c.byKeys ? "keys " : "click ") + c.clickedFirst);
        TranscriptTabRig rig(500, withAMinuteOfAudio);
        QQuickItem* const expand = rig.harness.findItem("player.expand");
        ASSERT_NE(expand, nullptr);
        ASSERT_TRUE(expand->isVisible());
        if (c.byKeys) {
            expand->forceActiveFocus(Qt::TabFocusReason);
            rig.harness.key(Qt::Key_Return);
        } else {
            const QPoint over =
                expand->mapToScene(QPointF(expand->width() / 2, expand->height() / 2)).toPoint();
            QTest::mouseMove(rig.harness.window(), over);
            rig.settle();
            ASSERT_TRUE(expand->property("hovered").toBool());
            rig.harness.click(expand);
            // The hand that clicked rests, a point aside.
            QTest::mouseMove(rig.harness.window(), over + QPoint(1, 0));
        }
        rig.settle();
        ASSERT_TRUE(rig.tab()->playerSheet());
        EXPECT_FALSE(expand->property("hovered").toBool()) << "its tooltip shows through the sheet";

        if (*c.clickedFirst) {
            QQuickItem* const part = rig.harness.findItem(QString::fromLatin1(c.clickedFirst));
            ASSERT_NE(part, nullptr);
            rig.harness.click(part);
        }
        rig.harness.key(Qt::Key_Escape);
        rig.settle();
        EXPECT_FALSE(rig.tab()->playerSheet());
        EXPECT_EQ(expand->hasActiveFocus(), c.byKeys);
        if (!c.byKeys) {
            QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            space.setAccepted(false);
            QCoreApplication::sendEvent(rig.harness.window(), &space);
            EXPECT_FALSE(space.isAccepted()) << "Space is left to the player";
        }
    }
}

TEST(DetailTranscriptTabQml, FindTakesTheKeysToTheFindFieldWhichKeepsTheLinesHoldingItsText) {
    TranscriptTabRig rig(600);
    QQuickItem* find = rig.harness.findItem("detail.transcriptFind");
    ASSERT_NE(find, nullptr);
    const auto shown = [&] {
        for (QQuickItem* item = find; item; item = item->parentItem())
            if (!item->isVisible()) return false;
        return true;
    };
    const int all = rig.tab()->rows()->rowCount();
    EXPECT_FALSE(shown()) << "narrow: no field until it is asked for";
    layoutOf(*rig.testing).findInTranscript();
    rig.settle();
    EXPECT_TRUE(shown());
    EXPECT_TRUE(find->hasActiveFocus());

    rig.harness.type("T12A goes");
    rig.settle();
    EXPECT_EQ(rig.tab()->findText(), "T12A goes");
    // The one paragraph left, in its speaker's turn.
    const auto* rows = rig.tab()->rows();
    ASSERT_EQ(rows->rowCount(), 1);
    const int idRole = rows->roleNames().key("id");
    EXPECT_EQ(rows->data(rows->index(0), idRole).toString(), "p.t12a");
    EXPECT_LT(rows->rowCount(), all);

    // Escape clears the find and gives the keys back.
    rig.harness.key(Qt::Key_Escape);
    rig.settle();
    EXPECT_EQ(rig.tab()->findText(), "");
    EXPECT_FALSE(find->hasActiveFocus());
    EXPECT_EQ(rig.tab()->rows()->rowCount(), all);
    EXPECT_FALSE(shown());

    // Away from the transcript tab the request is dropped.
    Staging::set(navigationOf(*rig.testing).screen,
                 Model::Screen::detail("m1", Model::DetailTab::summary));
    layoutOf(*rig.testing).findInTranscript();
    rig.settle();
    EXPECT_FALSE(find->hasActiveFocus());
}

// The find field's placeholder reads whole from M on, where the bar has
// room for it; at XS and S the field, once asked for, stays inside the bar
// and clear of the buttons beside it.
TEST(DetailTranscriptTabQml, TheFindFieldShowsItsPlaceholderWholeWhereTheBarHasRoom) {
    for (const double width : {500.0, 700.0, 1000.0, 1300.0}) {
        SCOPED_TRACE(width);
        TranscriptTabRig rig(width);
        if (width < 900) {
            layoutOf(*rig.testing).findInTranscript();
            rig.settle();
        }
        const auto bars = transcriptTabItemsOf(rig.host, "TranscriptFilterBar_");
        ASSERT_EQ(bars.size(), 1u);
        QQuickItem* bar = bars.front();
        auto* field = bar->property("findField").value<QQuickItem*>();
        auto* translate = bar->property("translateMenu").value<QQuickItem*>();
        ASSERT_NE(field, nullptr);
        ASSERT_NE(translate, nullptr);
        auto* placeholder = field->property("placeholderLabel").value<QQuickItem*>();
        ASSERT_NE(placeholder, nullptr);
        ASSERT_TRUE(field->isVisible());
        const auto scene = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        const QRectF inBar = scene(bar).adjusted(bar->property("insetX").toDouble(), 0,
                                                 -bar->property("insetX").toDouble(), 0);
        const QRectF find = scene(field);
        const QRectF menu = scene(translate);
        EXPECT_GE(find.left(), inBar.left());
        EXPECT_LE(find.right(), inBar.right() + 0.5);
        // On the menu's row it starts after the menu.
        if (find.top() < menu.bottom() && menu.top() < find.bottom()) {
            EXPECT_GE(find.left(), menu.right());
        }
        if (width >= 900) {
            EXPECT_FALSE(placeholder->property("truncated").toBool())
                << placeholder->property("text").toString().toStdString() << " in "
                << field->width();
        }
    }
}

// How many pixels of the list's area below `top` (in its coordinates)
// differ from the window's ground: what is drawn there.
int transcriptInkBelow(TranscriptTabRig& rig, double top) {
    const QImage image = rig.harness.grab();
    QQuickItem* list = rig.list();
    const QRectF area =
        list->mapRectToScene(QRectF(0, top, list->width() - 16, list->height() - top));
    const QColor ground = rig.host->property("color").value<QColor>();
    const qreal dpr = image.devicePixelRatio();
    int ink = 0;
    for (int y = int(area.top() * dpr); y < int(area.bottom() * dpr) && y < image.height(); ++y)
        for (int x = int(area.left() * dpr); x < int(area.right() * dpr) && x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() != ground.rgb()) ++ink;
    return ink;
}

// A find that keeps one line away from where the list stood (the playing
// line in the middle) shows that line alone: nothing is drawn below it.
TEST(DetailTranscriptTabQml, FindLeavesOnlyTheMatchingLinesOnScreen) {
    TranscriptTabRig rig(1000, [](AppModelTesting& testing) {
        Staging::set(playbackOf(*testing).playbackMeetingID, std::string("m1"));
        Staging::set(playbackOf(*testing).playingLineID, std::string("t20a"));
    });
    ASSERT_NE(rig.host, nullptr);
    EXPECT_NEAR(rig.centreOf("t20a"), rig.listMiddle(), 4);
    for (const char* typed : {"t3b", "t20a", "BRD"}) {
        SCOPED_TRACE(typed);
        rig.tab()->setFindText(QString::fromLatin1(typed));
        rig.settle();
        const bool none = std::string(typed) == "BRD";
        ASSERT_EQ(rig.tab()->rows()->rowCount(), none ? 0 : 1);
        EXPECT_EQ(rig.list()->property("count").toInt(), none ? 0 : 1);
        // One turn's header and its one line stand in the first 120.
        EXPECT_EQ(transcriptInkBelow(rig, none ? 0 : 120), 0);
    }
}

// Typed key by key, each find keeps fewer rows than the one before; when
// one line is left, nothing of the earlier finds' rows stays drawn.
TEST(DetailTranscriptTabQml, AFindTypedKeyByKeyLeavesOnlyTheMatchingLinesOnScreen) {
    TranscriptTabRig rig(1000, [](AppModelTesting& testing) {
        Staging::set(playbackOf(*testing).playbackMeetingID, std::string("m1"));
        Staging::set(playbackOf(*testing).playingLineID, std::string("t20a"));
    });
    ASSERT_NE(rig.host, nullptr);
    layoutOf(*rig.testing).findInTranscript();
    rig.settle();
    for (const char* key : {"t", "2", "0", "a"}) {
        rig.harness.type(QString::fromLatin1(key));
        rig.settle();
    }
    ASSERT_EQ(rig.tab()->findText(), "t20a");
    ASSERT_EQ(rig.tab()->rows()->rowCount(), 1);
    EXPECT_EQ(rig.list()->property("count").toInt(), 1);
    EXPECT_EQ(transcriptInkBelow(rig, 120), 0);
}

// The text item drawing a paragraph, or null when it is not made.
DesignSystem::ParagraphTextItem* paragraphText(TranscriptTabRig& rig, const QString& lineID) {
    QQuickItem* paragraph = rig.harness.findItem("transcript.paragraph." + lineID);
    if (!paragraph) return nullptr;
    return qobject_cast<DesignSystem::ParagraphTextItem*>(
        paragraph->property("textItem").value<QQuickItem*>());
}

// Each key of a find takes away only the rows it no longer keeps: a row
// shown before the key and kept by it is still drawn by the same paragraph,
// not made anew, and marks the new find; no row taken away lives on in the
// list.
TEST(DetailTranscriptTabQml, AKeyOfAFindKeepsTheParagraphsOfTheRowsItKeeps) {
    TranscriptTabRig rig;
    ASSERT_NE(rig.host, nullptr);
    layoutOf(*rig.testing).findInTranscript();
    rig.settle();
    struct Key {
        const char* key;
        const char* keptLineID;  // shown before the key, and found by it
        int rows;
    };
    // Every line holds "t" and "Line"; "t1" only t1a, t1b and t10a … t19b.
    const Key keys[] = {{"t", "t0a", 80}, {"1", "t1a", 22}, {"a", "t1a", 1}};
    for (const Key& key : keys) {
        SCOPED_TRACE(key.key);
        const QString lineID = QString::fromLatin1(key.keptLineID);
        QPointer<QQuickItem> before = rig.harness.findItem("transcript.paragraph." + lineID);
        ASSERT_NE(before, nullptr);
        rig.harness.type(QString::fromLatin1(key.key));
        rig.settle();
        ASSERT_EQ(rig.tab()->rows()->rowCount(), key.rows);
        EXPECT_EQ(rig.harness.findItem("transcript.paragraph." + lineID), before.data());
        ASSERT_NE(paragraphText(rig, lineID), nullptr);
        EXPECT_FALSE(paragraphText(rig, lineID)->findRanges().empty());
        int takenAway = 0;
        for (QQuickItem* row :
             rig.list()->property("contentItem").value<QQuickItem*>()->childItems())
            if (row->property("turnID").isValid() && row->property("index").toInt() < 0)
                ++takenAway;
        EXPECT_EQ(takenAway, 0);
    }
}

// The matches of a find are marked in the lines shown, the first current;
// Return in the find field makes the next one current (within a line, then
// the next line's), Shift+Return the one before, past the first the last,
// which the list brings into view. A screen reader hears which match it is.
TEST(DetailTranscriptTabQml, FindMarksEveryMatchAndReturnStepsTheCurrentOne) {
    TranscriptTabRig rig;
    ASSERT_NE(rig.host, nullptr);
    QQuickItem* find = rig.harness.findItem("detail.transcriptFind");
    ASSERT_NE(find, nullptr);
    layoutOf(*rig.testing).findInTranscript();
    rig.settle();
    // Every line holds "the" three times.
    rig.harness.type("THE");
    rig.settle();
    ASSERT_EQ(rig.tab()->matchCount(), 240);
    EXPECT_EQ(rig.tab()->currentMatch(), 0);
    const auto current = [&](const char* lineID) {
        DesignSystem::ParagraphTextItem* text = paragraphText(rig, QString::fromLatin1(lineID));
        return text ? text->currentFindRange() : std::optional<std::size_t>(99);
    };
    DesignSystem::ParagraphTextItem* first = paragraphText(rig, "t0a");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->findRanges().size(), 3u);
    EXPECT_EQ(current("t0a"), 0u);
    EXPECT_EQ(current("t0b"), std::nullopt);
    ASSERT_NE(paragraphText(rig, "t0b"), nullptr);
    EXPECT_EQ(paragraphText(rig, "t0b")->findRanges().size(), 3u);
    // The field's text input.
    const auto description = [&] {
        return QQmlProperty(find, QStringLiteral("Accessible.description"), qmlContext(find))
            .read()
            .toString();
    };
    EXPECT_EQ(description(), "Match 1 of 240");

    rig.harness.key(Qt::Key_Return);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(current("t0a"), 2u);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(current("t0a"), std::nullopt);
    EXPECT_EQ(current("t0b"), 0u);
    EXPECT_EQ(description(), "Match 4 of 240");
    EXPECT_TRUE(find->hasActiveFocus()) << "the keys stay in the field";

    for (int i = 0; i < 4; ++i) rig.harness.key(Qt::Key_Return, Qt::ShiftModifier);
    rig.settle();
    EXPECT_EQ(rig.tab()->currentMatch(), 239);
    EXPECT_EQ(current("t39b"), 2u);
    EXPECT_NEAR(rig.centreOf("t39b"), rig.listMiddle(), 40);

    // A new find starts at its first match.
    rig.tab()->setFindText("release");
    rig.settle();
    EXPECT_EQ(rig.tab()->matchCount(), 80);
    EXPECT_EQ(rig.tab()->currentMatch(), 0);
    EXPECT_EQ(current("t0a"), 0u);
    rig.tab()->setFindText("");
    rig.settle();
    EXPECT_EQ(rig.tab()->matchCount(), 0);
    EXPECT_EQ(rig.tab()->currentMatch(), -1);
    ASSERT_NE(paragraphText(rig, "t0a"), nullptr);
    EXPECT_TRUE(paragraphText(rig, "t0a")->findRanges().empty());
}

// Escape in the find field leaves the find where the reader is: at the
// match they had reached, or with none where they stood before it, the
// keys given back to the control they came from, or, from nowhere or from
// the transcript, to that paragraph, ringed.
TEST(DetailTranscriptTabQml, EscapeFromAFindKeepsThePlaceAndGivesTheKeysBack) {
    struct Case {
        const char* name;
        const char* typed;
        int returns;
        // The control focused by Tab before Ctrl+F; "" for none.
        const char* opener;
        // The line the list comes back to; "" for the first line in view
        // before the find.
        const char* back;
    };
    const Case cases[] = {
        {"from nowhere, a match reached", "T2", 3, "", "t20b"},
        {"from a paragraph, a match reached", "T2", 3, "paragraph", "t20b"},
        {"from the Edit button", "T2", 3, "Edit", "t20b"},
        {"from nowhere, no match", "no such words", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TranscriptTabRig rig;
        ASSERT_NE(rig.host, nullptr);
        rig.harness.window()->requestActivate();
        // Away from both ends, where the reader stands.
        layoutOf(*rig.testing).revealTranscriptLine("t33a");
        rig.settle();
        const QStringList inView = rig.list()->property("reported").toStringList();
        ASSERT_FALSE(inView.isEmpty());
        const QString back =
            std::string(c.back).empty() ? inView.front().mid(2) : QString::fromLatin1(c.back);
        QQuickItem* opener = nullptr;
        if (std::string(c.opener) == "Edit") {
            for (QQuickItem* item : rig.host->findChildren<QQuickItem*>())
                if (Testing::accessibleName(item) == "Edit") opener = item;
        } else if (std::string(c.opener) == "paragraph") {
            opener = paragraphText(rig, "t33a");
        }
        if (std::string(c.opener).size() > 0) {
            ASSERT_NE(opener, nullptr);
            opener->forceActiveFocus(Qt::TabFocusReason);
        }

        layoutOf(*rig.testing).findInTranscript();
        rig.settle();
        rig.harness.type(QString::fromLatin1(c.typed));
        for (int i = 0; i < c.returns; ++i) rig.harness.key(Qt::Key_Return);
        rig.settle();
        rig.harness.key(Qt::Key_Escape);
        rig.settle();

        EXPECT_EQ(rig.tab()->findText(), "");
        EXPECT_NEAR(rig.centreOf(back), rig.listMiddle(), 40) << back.toStdString();
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        if (std::string(c.opener) == "Edit") {
            EXPECT_EQ(focused, opener);
        } else {
            EXPECT_EQ(focused, paragraphText(rig, back)) << back.toStdString();
            EXPECT_TRUE(focused && Testing::showsFocusRing(focused));
        }
    }
}

// The meeting's one speaker hint: s3 may be s1.
void hintThatS3IsS1(AppModelTesting& testing) {
    Model::SpeakerHint hint;
    hint.keepKey = "s1";
    hint.dropKey = "s3";
    hint.similarity = 0.82;
    testing.store->setSpeakerHints("m1", {hint});
}

TEST(DetailTranscriptTabQml, AFilteredEditedTranscriptWithAHintDimsOtherSpeakers) {
    TranscriptTabRig rig(1000, [](AppModelTesting& testing) {
        hintThatS3IsS1(testing);
        // s2 heard on both tracks.
        auto lines = fortyTurns();
        lines[2].source = Model::Track::me;
        lines[3].source = Model::Track::others;
        testing.store->setTranscript("m1", lines);
    });
    rig.tab()->setSpeakerFilter(2);  // s2
    rig.tab()->setEditing(true);
    rig.settle();
    QQuickItem* other = rig.harness.findItem("transcript.paragraph.t0a");
    QQuickItem* own = rig.harness.findItem("transcript.paragraph.t1a");
    ASSERT_TRUE(other && own);
    EXPECT_LT(other->opacity(), 0.5);
    EXPECT_EQ(own->opacity(), 1);
    EXPECT_NE(rig.harness.findItem("speaker.header.t1a"), nullptr);
    QQuickItem* presence = rig.harness.findItem("speaker.presence.s2");
    ASSERT_NE(presence, nullptr);
    EXPECT_TRUE(presence->isVisible());
    EXPECT_EQ(QQmlProperty(presence, "Accessible.description", qmlContext(presence)).read(),
              "in the room + remote");
    EXPECT_EQ(Testing::accessibleName(presence), "Heard");
    EXPECT_FALSE(rig.harness.findItem("speaker.presence.s1")->isVisible()) << "none for s1";
    const QImage image = rig.harness.grab();
    if (const char* kept = std::getenv("ORVO_DETAIL_TRANSCRIPT_PNG")) {
        std::filesystem::create_directories(kept);
        image.save(
            QString::fromStdString((std::filesystem::path(kept) / "filtered-hint.png").string()));
    }
}

// The hint declined, the transcript takes back the card's room at once, right
// under the filter bar.
TEST(DetailTranscriptTabQml, ADeclinedHintGivesItsRoomBackToTheTranscript) {
    TranscriptTabRig rig(1000, [](AppModelTesting& testing) { hintThatS3IsS1(testing); });
    const std::vector<QQuickItem*> bars = rig.harness.itemsOfType("TranscriptFilterBar");
    ASSERT_EQ(bars.size(), 1u);
    const double barBottom = bars[0]->mapToScene(QPointF(0, bars[0]->height())).y();
    const auto listTop = [&rig] { return rig.list()->mapToScene(QPointF(0, 0)).y(); };
    EXPECT_GT(listTop(), barBottom + 30) << "the card between them";
    QQuickItem* button = rig.harness.findItem("speaker.hint.decline.s1+s3");
    ASSERT_NE(button, nullptr);
    rig.harness.click(button);
    rig.settle();
    EXPECT_EQ(rig.harness.findItem("speaker.hint.s1+s3"), nullptr);
    EXPECT_EQ(listTop(), barBottom);
}

// The pointer resting on a line, the window's tooltip opens with the line's
// help.
TEST(DetailTranscriptTabQml, ALineShowsItsTooltipUnderARestingPointer) {
    TranscriptTabRig rig(1000, {}, transcriptTabWithTooltipQml.c_str());
    ASSERT_NE(rig.host, nullptr);
    const auto tip = [&rig] { return rig.harness.shownTooltip(); };
    DesignSystem::ParagraphTextItem* text = paragraphText(rig, "t1a");
    ASSERT_NE(text, nullptr);
    rig.harness.restPointer(text, QPointF(60, 10));
    // The line's own dwell, then Qt's opening of the tooltip.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == "Play from here"; }, 3000))
        << tip().toStdString();
}

// Enter, move and drop `data` at the segment's centre; whether the drop was
// taken.
bool dropOnTranscriptSegment(TranscriptTabRig& rig, const QString& segment, QMimeData* data) {
    QQuickItem* target = rig.harness.findItem(segment);
    EXPECT_NE(target, nullptr) << segment.toStdString();
    if (!target) return false;
    const QPoint at =
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.harness.window(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.harness.window(), &move);
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.harness.window(), &drop);
    rig.settle();
    return drop.isAccepted();
}

TEST(DetailTranscriptTabQml, SegmentsTakeThisProcesssSpeakersButNotOnAllOrFromElsewhere) {
    namespace Payload = DesignSystem::DragPayload;
    TranscriptTabRig rig;
    const auto sealed = [](const QString& token) {
        auto data = std::make_unique<QMimeData>();
        data->setData(QString::fromUtf8(Payload::speakerType.data()),
                      Payload::encode({QStringLiteral("orvo-speaker:s2")}, token));
        return data;
    };
    const auto foreign = sealed(QStringLiteral("another process"));
    EXPECT_FALSE(dropOnTranscriptSegment(rig, "detail.speakerFilter.s3", foreign.get()));
    auto plain = std::make_unique<QMimeData>();
    plain->setText(QStringLiteral("orvo-speaker:s2"));
    EXPECT_FALSE(dropOnTranscriptSegment(rig, "detail.speakerFilter.s3", plain.get()));
    const auto own = sealed(Payload::token());
    EXPECT_FALSE(dropOnTranscriptSegment(rig, "detail.speakerFilter.all", own.get()));
    EXPECT_EQ(rig.tab()->filterIDs().size(), 4);
    EXPECT_TRUE(dropOnTranscriptSegment(rig, "detail.speakerFilter.s3", own.get()));
    EXPECT_EQ(rig.tab()->filterIDs(), (QStringList{"all", "s1", "s3"})) << "s2 merged into s3";
    EXPECT_TRUE(toastsOf(*rig.testing).toast().has_value()) << "with its undo toast";
}

// A speaker's segment shows the first word of the name, which has no
// length limit (one word, or a script without spaces): that segment elides
// at its bound and every other speaker's segment stays inside the bar, at
// every width.
TEST(DetailTranscriptTabQml, ALongNameElidesItsSegmentAndLeavesTheOthersInView) {
    const auto repeated = [](const std::string& piece, std::size_t length) {
        std::string text;
        while (text.size() < length) text += piece;
        return text;
    };
    const std::string names[] = {repeated("Konstantynopolitańczykiewicz-", 600),
                                 repeated("\xe9\x99\x88\xe6\x80\x9d\xe8\xbf\x9c", 1800)};
    const char* segmentIDs[] = {"detail.speakerFilter.all", "detail.speakerFilter.s1",
                                "detail.speakerFilter.s2", "detail.speakerFilter.s3"};
    const auto scene = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    for (const double width : {500.0, 1000.0}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(::testing::Message() << width << " " << name.substr(0, 12));
            TranscriptTabRig rig(width, [&](AppModelTesting& kit) {
                kit.store->putPerson(Model::Person{"s3", name, "K", "", 3});
            });
            const auto bars = transcriptTabItemsOf(rig.host, "TranscriptFilterBar_");
            ASSERT_EQ(bars.size(), 1u);
            auto* segments = bars.front()->property("segments").value<QQuickItem*>();
            ASSERT_NE(segments, nullptr);
            EXPECT_LE(segments->implicitWidth(), segments->width() + 0.5) << "nothing cut off";
            const QRectF shown = scene(segments);
            for (const char* id : segmentIDs) {
                SCOPED_TRACE(id);
                QQuickItem* segment = rig.harness.findItem(id);
                ASSERT_NE(segment, nullptr);
                const QRectF at = scene(segment);
                EXPECT_GE(at.left(), shown.left() - 0.5);
                EXPECT_LE(at.right(), shown.right() + 0.5);
                EXPECT_LE(segment->width(), DesignSystem::Dim::nameChip + 2 * 9 + 0.5);
            }
            auto* label = rig.harness.findItem("detail.speakerFilter.s3")
                              ->parentItem()
                              ->property("label")
                              .value<QQuickItem*>();
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->property("truncated").toBool());
            EXPECT_EQ(label->property("text").toString().toStdString(), name)
                << "the whole word, for the tooltip";
        }
    }
}

// A rename leaves every row as it was: the header drawn takes the new name
// all the same, without the tab being shown anew.
TEST(DetailTranscriptTabQml, ARenameReachesTheHeaderAlreadyDrawn) {
    TranscriptTabRig rig;
    // The name in the header over the turn that starts at the line.
    const auto drawnName = [&](const QString& lineID) {
        QQuickItem* item = rig.harness.findItem("speaker.header." + lineID);
        while (item && !QString::fromLatin1(item->metaObject()->className())
                            .startsWith(QLatin1String("TranscriptTurnHeader_")))
            item = item->parentItem();
        return item ? item->property("header").value<TurnHeaderFace>().name : QString();
    };
    ASSERT_EQ(drawnName("t0a"), "Ann Lee");
    // The initials the header's avatar draws.
    const auto drawnInitials = [&](const QString& lineID) {
        QQuickItem* item = rig.harness.findItem("speaker.header." + lineID);
        while (item && !QString::fromLatin1(item->metaObject()->className())
                            .startsWith(QLatin1String("TranscriptTurnHeader_")))
            item = item->parentItem();
        if (!item) return QString();
        for (QQuickItem* avatar : item->findChildren<QQuickItem*>())
            if (QString::fromLatin1(avatar->metaObject()->className())
                    .startsWith(QLatin1String("SpeakerAvatar")))
                return avatar->property("initials").toString();
        return QString();
    };
    ASSERT_EQ(drawnInitials("t0a"), "A");
    const int rows = rig.tab()->rows()->rowCount();
    rig.testing.store->putPerson(Model::Person{"s1", "Hana Berg", "H", "", 1});
    rig.settle();
    EXPECT_EQ(rig.tab()->rows()->rowCount(), rows);
    EXPECT_EQ(drawnName("t0a"), "Hana Berg");
    EXPECT_EQ(drawnInitials("t0a"), "H");
}

// The line menu's "Speaker" entries move the line from a row that the
// move's own announcement makes anew; moves one after another, the same
// line again among them, each land, and the undo gives the last back.
TEST(DetailTranscriptTabQml, TheLineMenuMovesLinesToOtherSpeakersOneAfterAnother) {
    TranscriptTabRig rig;
    const auto speakerOf = [&](const std::string& lineID) {
        for (const Model::TranscriptLine& line : rig.testing.store->transcript("m1"))
            if (line.id == lineID) return line.speakerID;
        return std::string();
    };
    // The entry titled `title` of the popup `menu`, looked for in its nested
    // menus too.
    std::function<QObject*(QObject*, const QString&, const QString&)> entryOf =
        [&](QObject* menu, const QString& submenu, const QString& title) -> QObject* {
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item),
                                      Q_ARG(int, i));
            if (!item) continue;
            auto* nested = item->property("subMenu").value<QObject*>();
            if (nested && nested->property("title").toString() == submenu)
                return entryOf(nested, QString(), title);
            if (submenu.isEmpty() && item->property("text").toString() == title) return item;
        }
        return nullptr;
    };
    struct Move {
        const char* line;
        const char* to;
        const char* key;
    };
    const Move moves[] = {
        {"t0a", "Bo Tran", "s3"}, {"t1a", "Ann Lee", "s1"}, {"t0a", "Speaker 2", "s2"}};
    for (const Move& move : moves) {
        QQuickItem* view = rig.harness.findItem(QStringLiteral("transcript.paragraph.") +
                                                QLatin1String(move.line));
        ASSERT_NE(view, nullptr) << move.line;
        auto* paragraph = view->property("textItem").value<QQuickItem*>();
        ASSERT_NE(paragraph, nullptr) << move.line;
        paragraph->forceActiveFocus(Qt::TabFocusReason);
        rig.harness.key(Qt::Key_Menu);
        rig.settle();
        auto* menu = paragraph->property("openMenu").value<QObject*>();
        ASSERT_NE(menu, nullptr) << move.line;
        QObject* entry = entryOf(menu, QStringLiteral("Speaker"), QLatin1String(move.to));
        ASSERT_NE(entry, nullptr) << move.line << " to " << move.to;
        QMetaObject::invokeMethod(entry, "triggered");
        rig.settle();
        EXPECT_EQ(speakerOf(move.line), move.key) << move.line << " to " << move.to;
        EXPECT_EQ(toastsOf(*rig.testing).toast(), std::string("Moved 1 line to ") + move.to);
    }
    toastsOf(*rig.testing).dismissToast(true);
    rig.settle();
    EXPECT_EQ(speakerOf("t0a"), "s3");
    EXPECT_EQ(speakerOf("t1a"), "s1");
}

// An open line menu has the keys: an arrow it does not use neither seeks
// the meeting behind it nor plays it; once it is closed they do.
TEST(DetailTranscriptTabQml, AnOpenLineMenuKeepsThePlayersKeys) {
    TranscriptTabRig rig(1000, withAMinuteOfAudio);
    App::OrvoCommands commands{rig.testing.model};
    App::UnclaimedKeys keys;
    keys.setWindow(rig.harness.window());
    keys.setCommands(&commands);
    const auto finishLoads = [&] {
        for (int round = 0; round < 3; ++round) {
            rig.testing.executor.releaseBackground();
            rig.testing.executor.runQueued();
            rig.settle();
        }
    };
    finishLoads();
    QQuickItem* view = rig.harness.findItem(QStringLiteral("transcript.paragraph.t0a"));
    ASSERT_NE(view, nullptr);
    auto* paragraph = view->property("textItem").value<QQuickItem*>();
    ASSERT_NE(paragraph, nullptr);
    paragraph->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Menu);
    rig.settle();
    auto* menu = paragraph->property("openMenu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->property("visible").toBool());
    const double before = playerOf(*rig.testing).currentTime();
    // The menu opens on its first entry, "Play from Here", which Space
    // would choose: Space is tried on the last entry instead.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Space}) {
        rig.harness.key(key);
        finishLoads();
        EXPECT_EQ(playerOf(*rig.testing).currentTime(), before) << key;
        EXPECT_FALSE(playerOf(*rig.testing).isPlaying()) << key;
    }
    QMetaObject::invokeMethod(menu, "close");
    rig.settle();
    paragraph->setFocus(false);
    rig.settle();
    rig.harness.key(Qt::Key_Right);
    finishLoads();
    EXPECT_GT(playerOf(*rig.testing).currentTime(), before) << "closed, Right skips";
}

}  // namespace
}  // namespace OrvoUI::Screens
