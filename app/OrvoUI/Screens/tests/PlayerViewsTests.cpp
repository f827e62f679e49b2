// The player views and the transcript inspector on an offscreen window over
// the bridge and the kit's store: identifiers, the waveform's placeholder
// while a meeting has none, seeking by click and drag, the disabled play
// button, diamonds that let clicks through, the progress line, the compact
// no-audio text, a recording that cannot be played, the notice of a track
// without its file or with one the player cannot decode in every player
// view, the keyboard path, a screen reader's press; the inspector's groups,
// centring, clicks and laziness; then the scenes drawn light and dark.

#include "ListKeysTable.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// Builds a transcript line whose time text comes from whole seconds as hours, minutes and seconds,
// so 3725 gives 01:02:05. An empty text is replaced by a sentence naming the line, so this helper
// cannot make a line without words.
Model::TranscriptLine textLine(std::string id, std::int64_t seconds, std::string speaker,
                               std::string text = "") {
    Model::TranscriptLine made;
    made.id = std::move(id);
    // The casts below match %lld whatever type std::int64_t is on the platform, and the buffer
    // holds the longest hour count an std::int64_t of seconds can give.
    char time[48];
    std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    made.time = time;
    made.speakerID = std::move(speaker);
    // The default text reads made.id and not id, because the parameter was moved from above.
    made.text = text.empty() ? "Words of line " + made.id : std::move(text);
    return made;
}

// Both bars share one player model and lie in one scene; form decides which of them is visible,
// and the tests' lookups depend on that. The model has an objectName so that a test can switch its
// meeting, and each activation of the disabled play button would add one to pressed.
constexpr const char* barsScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: scene
        property string form: "full"
        width: 720
        height: 420
        color: Tok.win
        MeetingPlayerModel {
            id: player
            objectName: "playerModel"
            bridge: AppBridge
            meetingID: "a"
        }
        FullPlayerBar { objectName: "fullBar"; visible: scene.form === "full"; width: scene.width; y: 20; player: player }
        MiniPlayerBar { objectName: "miniBar"; visible: scene.form === "mini"; width: scene.width; y: 120; player: player }
        PlayButton { objectName: "disabledPlay"; x: 10; y: 300; enabled: false; onActivated: scene.pressed++ }
        property int pressed: 0
    })";

// A minute-long meeting of three lines with its audio file on disk.
void addPlayable(AppModelTesting& testing, const std::string& id) {
    // The lines get the ids a1, a2 and a3 for the meeting "a", at 0, 20 and 40 seconds of 60.
    // Tests rely on both: a mark on a2 belongs at a third of the waveform.
    testing.store->addMeeting(
        [&id] {
            Model::Meeting m;
            m.id = id;
            m.title = "Weekly sync";
            m.durationSeconds = 60;
            return m;
        }(),
        {textLine(id + "1", 0, "p1"), textLine(id + "2", 20, "p2"), textLine(id + "3", 40, "p1")});
    // The audio and the list of its files are set apart from each other. Tests empty one or both,
    // and the text the bar shows differs between these cases.
    testing.store->addAudio(id, {1});
    testing.store->setAudioFiles(id, {[&id] {
                                     Model::AudioFileInfo f;
                                     f.name = id + "60.m4a";
                                     f.url = id + "60.m4a";
                                     f.isAvailable = true;
                                     return f;
                                 }()});
}

// Holds a model with the playable meeting "a", the bridge over it and a loaded scene. The order of
// the members matters: the bridge is built from the model in testing, and the harness with its QML
// engine is destroyed first, while the bridge and the model its scene reads still exist.
struct BarsRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    explicit BarsRig(const std::function<void(AppModelTesting&)>& prepare = {},
                     const char* scene = barsScene) {
        addPlayable(testing, "a");
        // Only "a" gets a waveform here; a meeting added by prepare has none unless prepare sets
        // one.
        testing.store->setWaveform("a", Model::MeetingWaveform{std::vector<double>(300, 0.6), 60});
        // Runs after the defaults and before the scene loads, so a test can override what "a" has
        // and the views see that from their first binding. The check is needed because calling an
        // empty std::function throws.
        if (prepare) prepare(testing);
        // The bridge must be installed before the scene loads, since the scene's text refers to
        // AppBridge as it is created.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(scene);
        settle();
    }
    // The executor's queued work runs between two passes of the harness: the first lets the scene
    // react to what a test changed, the second lets it take in what the queued work changed. Call
    // it after a change to the model or the scene and before reading items.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    // Finds a part by name under one bar, because the bars use the same names for their parts. Qt
    // counts an item as invisible when an ancestor is hidden, so nullptr means that the part is
    // either not there or not shown. The parent itself must exist, as it is used unchecked.
    QQuickItem* within(const char* parent, const char* name) const {
        for (QQuickItem* found : item(parent)->findChildren<QQuickItem*>(QString::fromUtf8(name)))
            if (found->isVisible()) return found;
        return nullptr;
    }
    // Turns a point in an item's own coordinates into one of the window, for the mouse events. The
    // result is rounded to whole pixels, which is why positions reached by a click inside the
    // waveform are compared with a tolerance.
    QPoint at(QQuickItem* found, double x, double y) const {
        return found->mapToScene(QPointF(x, y)).toPoint();
    }
    // Reads the number of the latest request to reveal a place in the transcript, or 0 while there
    // is none. Tests compare it before and after an action to count the seeks that the action
    // made.
    std::int64_t token() const {
        const auto& reveal = layoutOf(*testing).transcriptReveal.get();
        return reveal ? reveal->token : 0;
    }
};

TEST(PlayerViewsQml, IdentifiersOfTheFullAndMiniBars) {
    BarsRig rig;
    ASSERT_NE(rig.root, nullptr);
    for (const char* name : {"player.playPause", "player.back10", "player.forward10",
                             "player.waveform", "player.time", "player.rate"}) {
        EXPECT_NE(rig.within("fullBar", name), nullptr) << name;
    }
    // Accessible is an attached property, so its name resolves only through the imports of a QML
    // context; without the context argument the read would give an invalid value.
    EXPECT_EQ(QQmlProperty::read(rig.within("fullBar", "player.playPause"), "Accessible.name",
                                 qmlContext(rig.within("fullBar", "player.playPause")))
                  .toString(),
              "Play");
    // Emptied while the scene is already up, so this checks that the bar swaps its controls for
    // the notice, not only that it can start with the notice.
    rig.testing.store->addAudio("a", {});
    rig.testing.store->setAudioFiles("a", {});
    rig.testing.store->toggleMark(Model::LineMark::bookmark, "a", "a1");  // announces
    rig.settle();
    EXPECT_NE(rig.within("fullBar", "player.noAudio"), nullptr);
    EXPECT_EQ(rig.within("fullBar", "player.playPause"), nullptr);
}

TEST(PlayerViewsQml, AMeetingWithoutAWaveformShowsThePlaceholderInItsPlace) {
    // "b" plays as "a" does, but its waveform is not made yet.
    BarsRig rig([](AppModelTesting& t) { addPlayable(t, "b"); });
    // Finds the placeholder by its type. The class name is compared by its beginning only, because
    // the QML engine may add a suffix of its own to the names of types written in QML.
    const auto placeholder = [&rig](const char* bar) -> QQuickItem* {
        for (QQuickItem* found : rig.item(bar)->findChildren<QQuickItem*>())
            if (found->isVisible() &&
                QByteArray(found->metaObject()->className()).startsWith("WaveformPlaceholder"))
                return found;
        return nullptr;
    };
    struct Case {
        const char* meetingID;
        bool waveform;
    };
    // The scene starts on "a", so going to "b" and then back to "a" has the same bars change in
    // both directions: the waveform gives way to the placeholder and then returns.
    for (const Case& c : {Case{"b", false}, Case{"a", true}}) {
        rig.root->findChild<QObject*>("playerModel")->setProperty("meetingID", c.meetingID);
        for (const char* form : {"full", "mini"}) {
            rig.root->setProperty("form", form);
            rig.settle();
            const char* bar = std::string(form) == "full" ? "fullBar" : "miniBar";
            EXPECT_EQ(rig.within(bar, "player.waveform") != nullptr, c.waveform)
                << c.meetingID << " " << form;
            // Together with the check above, this demands exactly one of the two in each bar:
            // never both, and never an empty gap.
            EXPECT_EQ(placeholder(bar) != nullptr, !c.waveform) << c.meetingID << " " << form;
        }
    }
}

TEST(PlayerViewsQml, ClicksAtTheEdgesAndDragsSeek) {
    BarsRig rig;
    QQuickItem* waveform = rig.within("fullBar", "player.waveform");
    ASSERT_NE(waveform, nullptr);
    QWindow* window = rig.harness.window();
    const double w = waveform->width();
    const double mid = waveform->height() / 2;
    // The click lands at x equal to the full width and must give exactly 1, with no tolerance; the
    // one at 0 below must give exactly 0. A recording can thus be sought to its very end and its
    // very start.
    QTest::mouseClick(window, Qt::LeftButton, {}, rig.at(waveform, w, mid));
    EXPECT_EQ(playbackOf(*rig.testing).playPosition.get(), 1.0);
    QTest::mouseClick(window, Qt::LeftButton, {}, rig.at(waveform, 0, mid));
    EXPECT_EQ(playbackOf(*rig.testing).playPosition.get(), 0.0);

    // The press seeks at 0.2 of the width and the moves at 0.4 and 0.6, so the token grows by
    // three. The release is at the place of the last move and must not add a fourth seek.
    const auto before = rig.token();
    QTest::mousePress(window, Qt::LeftButton, {}, rig.at(waveform, w * 0.2, mid));
    QTest::mouseMove(window, rig.at(waveform, w * 0.4, mid));
    QTest::mouseMove(window, rig.at(waveform, w * 0.6, mid));
    QTest::mouseRelease(window, Qt::LeftButton, {}, rig.at(waveform, w * 0.6, mid));
    EXPECT_EQ(rig.token(), before + 3) << "a press and two moves";
    EXPECT_NEAR(playbackOf(*rig.testing).playPosition.get(), 0.6, 0.02);

    // A diamond over the waveform's top edge lets the click through.
    rig.testing.store->toggleMark(Model::LineMark::bookmark, "a", "a2");
    // The diamond for the new bookmark has to be laid out before it can be found and measured.
    rig.settle();
    QQuickItem* diamond = rig.item("player.bookmark.0");
    ASSERT_NE(diamond, nullptr);
    // Its lowest point reaches into the strip's hit area, a point above the
    // waveform.
    const double centreX = diamond->mapToItem(waveform, QPointF(diamond->width() / 2, 0)).x();
    // A point three quarters of a pixel above the waveform, at the middle of the diamond, is
    // rounded to a whole pixel on its way to the window. The two assertions that follow therefore
    // check the rounded point and not the intended one.
    const QPoint press = rig.at(waveform, centreX, -0.75);
    // If the point missed the diamond, or lay further above the waveform than its hit area
    // reaches, the click below would prove nothing about passing through.
    ASSERT_TRUE(diamond->contains(diamond->mapFromScene(press)));
    ASSERT_GE(waveform->mapFromScene(press).y(), -1);
    QTest::mouseClick(window, Qt::LeftButton, {}, press);
    // The marked line a2 starts at 20 of 60 seconds, so the click must arrive near 0.333. The drag
    // had left the position near 0.6, so a click swallowed by the diamond would fail here.
    EXPECT_NEAR(playbackOf(*rig.testing).playPosition.get(), 20.0 / 60, 0.02);
}

TEST(PlayerViewsQml, ADisabledPlayButtonIsDimmedAndIgnoresClicks) {
    BarsRig rig;
    QQuickItem* button = rig.item("disabledPlay");
    ASSERT_NE(button, nullptr);
    EXPECT_DOUBLE_EQ(button->opacity(), 0.45);
    rig.harness.click(button);
    EXPECT_EQ(rig.root->property("pressed").toInt(), 0);
}

// Qt 6.4 runs no press action of a button by itself: through the
// accessible interface the play button takes its click's path, once, and
// not while disabled.
TEST(PlayerViewsQml, AScreenReadersPressPlaysOnceAndNotWhileDisabled) {
    BarsRig rig;
    // An ASSERT inside a lambda returns from the lambda only. A failed press is still reported,
    // but the test goes on to the checks after the call.
    const auto press = [&rig](QQuickItem* button) {
        ASSERT_TRUE(Testing::pressAccessibly(button));
        rig.settle();
    };
    QQuickItem* play = rig.within("fullBar", "player.playPause");
    ASSERT_NE(play, nullptr);
    // The signal is declared in QML and has no C++ member to point to, so the spy takes it by its
    // text. A count of two would mean that the press reached the button by two paths.
    QSignalSpy activations(play, SIGNAL(activated()));
    press(play);
    EXPECT_EQ(activations.count(), 1);
    EXPECT_EQ(playerOf(*rig.testing).meetingID(), "a");
    press(rig.item("disabledPlay"));
    EXPECT_EQ(rig.root->property("pressed").toInt(), 0);
}

TEST(PlayerViewsQml, TheProgressLineFollowsThePosition) {
    BarsRig rig;
    rig.root->setProperty("form", "mini");
    rig.settle();
    QQuickItem* progress = rig.within("miniBar", "player.progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->width(), 0);
    // Seeking to 60 of 60 seconds puts the position at the end, so the line must be exactly as
    // wide as the bar; before the seek its width is 0.
    playbackOf(*rig.testing).seek("a", 60);
    rig.settle();
    EXPECT_EQ(progress->width(), rig.item("miniBar")->width());
}

TEST(PlayerViewsQml, TheCompactNoAudioTextElides) {
    // Only the list of files is emptied and the audio entry stays. That gives the text about a
    // recording that is not on this computer, not the one about a deleted recording.
    BarsRig rig([](AppModelTesting& t) { t.store->setAudioFiles("a", {}); });
    rig.root->setProperty("form", "mini");
    // At 220 the sentence cannot fit on one line. The text property must still hold the whole
    // sentence while the item reports itself truncated, so the shortening is left to the drawing.
    rig.root->setProperty("width", 220);
    rig.settle();
    QQuickItem* text = rig.within("miniBar", "player.noAudio.explanation");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->property("truncated").toBool());
    EXPECT_EQ(text->property("lineCount").toInt(), 1);
    EXPECT_EQ(text->property("text").toString(),
              "The recording isn’t on this computer. The transcript is complete.");
}

TEST(PlayerViewsQml, AnUnplayableRecordingSaysWhyInPlaceOfTheControls) {
    // Replaces the playable file of "a" with one that is on disk but that the scripted player does
    // not decode, since it takes only names beginning with "a".
    BarsRig rig([](AppModelTesting& t) {
        Model::AudioFileInfo video;
        video.name = "video.mov";
        video.url = "video.mov";
        video.isAvailable = true;
        t.store->setAudioFiles("a", {video});
    });
    QQuickItem* explanation = rig.within("fullBar", "player.noAudio.explanation");
    EXPECT_EQ(explanation, nullptr);  // not tried yet: the controls show
    // That a file cannot be decoded is known only once playback has been tried. The attempt comes
    // first, then the background work is released, then the scene settles; a check before all
    // three would still find the controls.
    playbackOf(*rig.testing).togglePlayback("a");
    rig.testing.executor.releaseBackground();
    rig.settle();
    for (const char* form : {"full", "mini"}) {
        rig.root->setProperty("form", form);
        rig.settle();
        const char* bar = std::string(form) == "full" ? "fullBar" : "miniBar";
        QQuickItem* noAudio = rig.within(bar, "player.noAudio");
        ASSERT_NE(noAudio, nullptr) << form;
        // The notice is one element to a screen reader, so its name joins the title and the
        // explanation with a full stop and a space, while the explanation item checked below holds
        // the second part alone.
        EXPECT_EQ(QQmlProperty::read(noAudio, "Accessible.name", qmlContext(noAudio)).toString(),
                  "Can\u2019t play the recording. Its audio files can\u2019t be read \u00b7 the "
                  "transcript is kept.")
            << form;
        explanation = rig.within(bar, "player.noAudio.explanation");
        ASSERT_NE(explanation, nullptr) << form;
        EXPECT_EQ(explanation->property("text").toString(),
                  "Its audio files can\u2019t be read \u00b7 the transcript is kept.")
            << form;
        EXPECT_EQ(rig.within(bar, "player.playPause"), nullptr) << form;
    }
}

// A meeting recorded without its speech models has no lines until its
// transcript is made from its audio: when that audio is missing, gone or
// unreadable, the bar says only that, and the texts that tell the
// transcript is kept stay with the meetings that have one.
TEST(PlayerViewsQml, TheNoAudioTextsTellATranscriptIsKeptOnlyWhenThereIsOne) {
    struct Case {
        const char* audio;  // "missing", "unreachable", "absent" or "unreadable"
        bool lines;
        const char* title;
        const char* explanation;
    };
    // The rows come in pairs that differ only in whether the meeting has lines, and the
    // explanation without lines must be the same sentence minus what it says of the transcript.
    // The last row, with two tracks, has no such partner.
    const Case cases[] = {
        {"missing", true, "Audio file not found",
         "The recording isn\u2019t on this computer. The transcript is complete."},
        {"missing", false, "Audio file not found", "The recording isn\u2019t on this computer."},
        // Its drive not there: nothing says the recording is gone.
        {"unreachable", true, "Drive not available",
         "The recording\u2019s drive isn\u2019t available. The transcript is complete."},
        {"unreachable", false, "Drive not available",
         "The recording\u2019s drive isn\u2019t available."},
        {"absent", true, "No audio on this computer",
         "Deleted or never recorded \u00b7 the transcript is kept."},
        {"absent", false, "No audio on this computer", "Deleted or never recorded."},
        {"unreadable", true, "Can\u2019t play the recording",
         "Its audio files can\u2019t be read \u00b7 the transcript is kept."},
        {"unreadable", false, "Can\u2019t play the recording",
         "Its audio files can\u2019t be read."},
        // Each track lost its own way: both are named.
        {"gone and unreadable", true, "Can\u2019t play the recording",
         "The microphone track is missing and the system audio track can\u2019t be read "
         "\u00b7 the transcript is kept."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.audio) + (c.lines ? " with lines" : " without lines"));
        const std::string audio = c.audio;
        BarsRig rig([&](AppModelTesting& t) {
            // Takes away the three lines that the rig gave the meeting; its title, length and
            // audio entry stay as they were.
            if (!c.lines) t.store->setTranscript("a", {});
            Model::AudioFileInfo file;
            // "blank.m4a" is a name the scripted player does not decode. The other cases keep the
            // playable name and fail through the flags below, so their texts come from the file's
            // availability and not from its content.
            file.name = audio == "unreadable" ? "blank.m4a" : "a60.m4a";
            file.url = file.name;
            file.isAvailable = audio == "unreadable";
            file.isUnreachable = audio == "unreachable";
            std::vector<Model::AudioFileInfo> files{file};
            // The first file keeps its default track and is unavailable; the second is the others'
            // track, there but undecodable. The expected text calls the first one the microphone
            // track, so this case depends on that default.
            if (audio == "gone and unreadable") {
                Model::AudioFileInfo call = file;
                call.name = call.url = "blank.m4a";
                call.track = Model::Track::others;
                call.isAvailable = true;
                files.push_back(call);
            }
            t.store->setAudioFiles("a", files);
            // The file entry stays in the list, unavailable as in the "missing" case. What turns
            // the text into "Deleted or never recorded" is the emptied audio entry.
            if (audio == "absent") t.store->addAudio("a", {});
        });
        // A missing or unreachable file and absent audio are told from the store alone, so the
        // notice must be there without any attempt to play. Only a file that is present has to be
        // opened before it is known to be unreadable.
        if (audio == "unreadable" || audio == "gone and unreadable") {
            playbackOf(*rig.testing).togglePlayback("a");
            rig.testing.executor.releaseBackground();
            rig.settle();
        }
        QQuickItem* noAudio = rig.within("fullBar", "player.noAudio");
        ASSERT_NE(noAudio, nullptr);
        EXPECT_EQ(QQmlProperty::read(noAudio, "Accessible.name", qmlContext(noAudio)).toString(),
                  QString::fromUtf8(c.title) + ". " + QString::fromUtf8(c.explanation));
    }
}

// Every player view of a meeting, the narrow ones included.
constexpr const char* everyPlayerScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: 720
        height: 640
        color: Tok.win
        MeetingPlayerModel { id: player; bridge: AppBridge; meetingID: "a" }
        Column {
            width: parent.width
            spacing: 20
            FullPlayerBar { objectName: "fullBar"; width: parent.width; player: player }
            MiniPlayerBar { objectName: "miniBar"; width: parent.width; player: player }
            MiniPlayer { objectName: "miniPlayer"; width: 390; player: player }
            PlayerSheet { objectName: "sheet"; width: 390; player: player }
        }
    })";

// A meeting whose microphone file is gone, or there but undecodable, plays
// its system audio: every view that plays it says so above its controls,
// which stay; once the file is back the notice goes and gives its room
// back.
TEST(PlayerViewsQml, AnUnheardTrackIsToldAboveTheControlsOfEveryPlayerView) {
    struct Case {
        const char* mic;  // its file name; the scripted player decodes "a…" only
        bool available;
        const char* notice;
    };
    const Case cases[] = {
        {"a60.m4a", false, "The microphone track is missing. Playing the system audio only."},
        {"cut.m4a", true,
         "The microphone track can\u2019t be read. Playing the system audio only."},
    };
    // Makes one file entry for a given track, with the name doubling as its address. Whether the
    // scripted player can decode it follows from the first letter of the name.
    const auto track = [](Model::Track which, const char* name, bool available) {
        Model::AudioFileInfo file;
        file.name = name;
        file.url = file.name;
        file.track = which;
        file.isAvailable = available;
        return file;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mic);
        BarsRig rig(
            [&](AppModelTesting& t) {
                t.store->setAudioFiles("a", {track(Model::Track::me, c.mic, c.available),
                                             track(Model::Track::others, "a59.m4a", true)});
            },
            everyPlayerScene);
        ASSERT_NE(rig.root, nullptr);
        // What the player finds when it opens the files, as the transcript
        // tab has it do on showing.
        playbackOf(*rig.testing).preparePlayback("a");
        // The files are opened in the background, so without this release no view would yet know
        // that a track is unheard. Nothing starts playing: the notice has to show before the first
        // press of play.
        rig.testing.executor.releaseBackground();
        rig.settle();
        // Measured with the notice showing, to be compared with the height after the notice has
        // gone.
        const double fullHeight = rig.item("fullBar")->height();
        for (const char* view : {"fullBar", "miniBar", "miniPlayer", "sheet"}) {
            SCOPED_TRACE(view);
            QQuickItem* notice = rig.within(view, "player.trackNotice");
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(QQmlProperty::read(notice, "Accessible.name", qmlContext(notice)).toString(),
                      QString::fromUtf8(c.notice));
            QQuickItem* play = rig.within(view, "player.playPause");
            ASSERT_NE(play, nullptr);
            // Takes the area of what the notice holds, not the notice's own rectangle, so an empty
            // notice fails the height check. All rectangles are compared in scene coordinates,
            // where y grows downwards: the bottom of the notice must not pass the top of the play
            // button.
            const QRectF told = notice->mapRectToScene(notice->childrenRect());
            EXPECT_GT(told.height(), 0);
            EXPECT_LE(told.bottom(), play->mapRectToScene(play->boundingRect()).top());
            const QRectF bar = rig.item(view)->mapRectToScene(rig.item(view)->boundingRect());
            EXPECT_TRUE(bar.contains(told)) << "inside its view";
        }

        // Both files are now present and decodable. The views must drop the notice when the store
        // announces the change, with no new call to prepare playback.
        rig.testing.store->setAudioFiles("a", {track(Model::Track::me, "a60.m4a", true),
                                               track(Model::Track::others, "a59.m4a", true)});
        rig.testing.store->toggleMark(Model::LineMark::bookmark, "a", "a1");  // announces
        rig.settle();
        for (const char* view : {"fullBar", "miniBar", "miniPlayer", "sheet"})
            EXPECT_EQ(rig.within(view, "player.trackNotice"), nullptr) << view;
        EXPECT_LT(rig.item("fullBar")->height(), fullHeight);
        // The exact height of the full bar without a notice. The comparison above alone would
        // still pass if a part of the notice's room stayed behind.
        EXPECT_EQ(rig.item("fullBar")->height(), 66);
    }
}

TEST(PlayerViewsQml, TabReachesTheTransportAndSpacePressesIt) {
    BarsRig rig;
    // The bar itself takes the focus, so the first Tab enters its first control. Four presses then
    // list the order, in which the waveform is not a stop.
    rig.item("fullBar")->forceActiveFocus();
    QWindow* window = rig.harness.window();
    std::vector<QString> reached;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        reached.push_back(focused ? focused->objectName() : QString());
    }
    const std::vector<QString> expected = {"player.back10", "player.playPause", "player.forward10",
                                           "player.rate"};
    EXPECT_EQ(reached, expected);
    // The focus is on the speed button, the last one reached, and one press steps the rate from 1
    // to 1.25.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(playerOf(*rig.testing).rate(), 1.25f);
    QTest::keyClick(window, Qt::Key_Backtab);
    QTest::keyClick(window, Qt::Key_Space);
    // The focus is on the forward button, which has already been pressed once. The seek sets a
    // known start for the second press: 30 seconds plus 10 is 40, or 40/60 of the meeting.
    playbackOf(*rig.testing).seek("a", 30);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_DOUBLE_EQ(playbackOf(*rig.testing).playPosition.get(), 40.0 / 60);
    // One more step back reaches the play button, and the last Space must make the player take up
    // this meeting.
    QTest::keyClick(window, Qt::Key_Backtab);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(playerOf(*rig.testing).meetingID(), "a");
}

// The speed button keeps one width through every rate, so the waveform
// beside it and the duration keep their places as it steps.
TEST(PlayerViewsQml, TheSpeedButtonKeepsOneWidthForEveryRate) {
    BarsRig rig;
    QQuickItem* const rate = rig.within("fullBar", "player.rate");
    ASSERT_NE(rate, nullptr);
    QQuickItem* const waveform = rig.within("fullBar", "player.waveform");
    ASSERT_NE(waveform, nullptr);
    // Both widths are taken at the first rate and then demanded at each further one, with exact
    // equality: a shift of a fraction of a pixel would already move the waveform.
    const double width = rate->width();
    const double waveformWidth = waveform->width();
    QStringList seen;
    // Each round reads the label first and clicks afterwards, so the list starts with the rate
    // shown at the outset. After 2× the button wraps to 0.75×; the final click leads back to the
    // start and is not read.
    for (std::size_t step = 0; step < Model::MeetingPlayer::rates.size(); ++step) {
        seen.append(rate->property("text").toString());
        EXPECT_EQ(rate->width(), width) << seen.back().toStdString();
        EXPECT_EQ(waveform->width(), waveformWidth) << seen.back().toStdString();
        auto* const label = rate->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(label, nullptr);
        // A fixed width could also be had by cutting off the longer labels. This demands that the
        // label's natural width fits into the room it is given.
        EXPECT_LE(label->implicitWidth(), label->width()) << seen.back().toStdString() << " fits";
        rig.harness.click(rate);
        rig.settle();
    }
    EXPECT_EQ(seen, (QStringList{"1×", "1.25×", "1.5×", "2×", "0.75×"}));
}

// The narrow window's sheet, shown until it asks to close.
constexpr const char* sheetScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: scene
        property bool open: true
        width: 390
        height: 420
        color: Tok.win
        MeetingPlayerModel {
            id: player
            bridge: AppBridge
            meetingID: "a"
        }
        PlayerSheet {
            objectName: "sheet"
            visible: scene.open
            anchors.bottom: parent.bottom
            width: parent.width
            player: player
            onDone: scene.open = false
        }
    })";

TEST(PlayerViewsQml, EscapeOnTheSheetsButtonsClosesIt) {
    for (const char* button :
         {"player.back10", "player.playPause", "player.forward10", "player.sheetDone"}) {
        SCOPED_TRACE(button);
        // Each button needs a scene of its own, because Escape closes the sheet and its parts are
        // then no longer visible. The empty first argument keeps the default meeting.
        BarsRig rig({}, sheetScene);
        QQuickItem* focused = rig.within("sheet", button);
        ASSERT_NE(focused, nullptr);
        focused->forceActiveFocus();
        ASSERT_TRUE(focused->hasActiveFocus());
        QTest::keyClick(rig.harness.window(), Qt::Key_Escape);
        rig.settle();
        EXPECT_FALSE(rig.root->property("open").toBool());
        // Escape only closes: it presses none of the buttons.
        EXPECT_FALSE(playerOf(*rig.testing).isPlaying());
    }
}

// The scene shows the meeting "t" that InspectorRig adds. Its height of 520 limits how many rows
// are in view, which the tests of centring and of the number of rows depend on.
constexpr const char* inspectorScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: 340
        height: 520
        color: Tok.win
        MeetingDetailModel { id: detailModel; bridge: AppBridge; meetingID: "t" }
        TranscriptInspector { objectName: "inspector"; anchors.fill: parent; detail: detailModel }
    })";

// The counterpart of BarsRig for the inspector: one meeting "t" with the lines a test passes in,
// and no audio set up. The members are in the same order for the same reason, so that the scene
// goes before the bridge and the model.
struct InspectorRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    explicit InspectorRig(std::vector<Model::TranscriptLine> lines,
                          std::optional<std::string> playing = std::nullopt) {
        testing.store->addMeeting(
            [] {
                Model::Meeting m;
                m.id = "t";
                m.title = "Long";
                return m;
            }(),
            std::move(lines));
        // Set before the scene loads, so the inspector finds the line already playing and does not
        // see it as a change. The centring test needs this difference, because only a change may
        // scroll.
        Staging::set(playbackOf(*testing).playingLineID, std::move(playing));
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(inspectorScene);
        settle();
    }
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    QQuickItem* list() const { return harness.findItem("inspector.list"); }
    QQuickItem* row(const std::string& id) const {
        return harness.findItem(QString::fromStdString("inspector.row." + id));
    }
    // Jumps a running centring animation to its end instead of waiting for it. The animation is
    // made in QML and so is called by name; if none is found, this only settles, which also suits
    // the cases that must not scroll.
    void finishCentring() {
        QObject* animation = root->findChild<QObject*>("inspector.centring");
        if (animation) QMetaObject::invokeMethod(animation, "complete");
        settle();
    }
    // Gives the distance in pixels between the middle of a row and the middle of the list. A row
    // that the list has not made gives a huge distance and not a crash, so a line that was never
    // scrolled to fails the comparison.
    double offCentre(const std::string& id) const {
        QQuickItem* found = row(id);
        if (!found) return 1e9;
        const double centre = found->mapToItem(list(), QPointF(0, found->height() / 2)).y();
        return std::abs(centre - list()->height() / 2);
    }
};

// Lines are three seconds apart and the speaker changes after every fourth: l0 to l3 are p1, l4 to
// l7 are p2, and so on. Line l121 therefore starts at 363 seconds.
std::vector<Model::TranscriptLine> manyLines(int count) {
    std::vector<Model::TranscriptLine> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(textLine("l" + std::to_string(i), i * 3, i / 4 % 2 ? "p2" : "p1"));
    return lines;
}

TEST(TranscriptInspectorQml, GroupsRunsOfOneSpeakerAndShowsFillerOnlyLinesEmpty) {
    // x5 returns to speaker A after one line of B, so it starts a group although A has spoken
    // before: a group is a run of neighbouring lines. Its text consists only of fillers in braces,
    // and the row must show nothing in their place.
    InspectorRig rig({textLine("x1", 0, "A"), textLine("x2", 1, "A"), textLine("x3", 2, "A"),
                      textLine("x4", 3, "B"), textLine("x5", 4, "A", "{Um, }{uh.}")});
    std::vector<bool> starts;
    for (const char* id : {"x1", "x2", "x3", "x4", "x5"})
        starts.push_back(rig.row(id)->property("groupStart").toBool());
    EXPECT_EQ(starts, (std::vector<bool>{true, false, false, true, true}));
    QQuickItem* filler = rig.row("x5")->findChild<QQuickItem*>("inspector.lineText");
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->property("text").toString(), "");
}

TEST(TranscriptInspectorQml, CentresANewPlayingLineOnly) {
    InspectorRig rig(manyLines(200), "l150");
    auto* list = rig.list();
    EXPECT_EQ(list->property("contentY").toDouble(), -10) << "the initial line does not scroll";
    // The first real change of the playing line. Line l120 lies far below the visible rows, so the
    // list has to scroll there and make the row before its middle can be measured.
    Staging::set(playbackOf(*rig.testing).playingLineID, "l120");
    rig.finishCentring();
    EXPECT_LE(rig.offCentre("l120"), 2.0);
    const double centred = list->property("contentY").toDouble();
    // Neither the end of playback nor a line that this transcript does not have may move the list;
    // it stays where the last centring left it.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>{}, std::optional<std::string>{"elsewhere"}}) {
        Staging::set(playbackOf(*rig.testing).playingLineID, value);
        rig.finishCentring();
        EXPECT_EQ(list->property("contentY").toDouble(), centred);
    }

    // A click on another row plays it and centres it; a click on the
    // playing row seeks again and does not scroll.
    rig.harness.click(rig.row("l121"));
    rig.finishCentring();
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l121");
    EXPECT_LE(rig.offCentre("l121"), 2.0);
    // Scrolls away by hand, far enough that a centring would be noticed but with the row still in
    // view to be clicked.
    list->setProperty("contentY", list->property("contentY").toDouble() + 40);
    rig.settle();
    const double moved = list->property("contentY").toDouble();
    // Puts the position back to the start while the playing line stays l121. The click that
    // follows changes no line, so the position alone can show that it sought again.
    Staging::set(playbackOf(*rig.testing).playPosition, 0.0);
    rig.settle();
    rig.harness.click(rig.row("l121"));
    rig.finishCentring();
    EXPECT_EQ(list->property("contentY").toDouble(), moved);
    EXPECT_DOUBLE_EQ(playbackOf(*rig.testing).playPosition.get() *
                         playbackOf(*rig.testing).playbackDuration("t"),
                     363);
}

TEST(TranscriptInspectorQml, TheKeysMoveBetweenLinesAndPlayFromOne) {
    InspectorRig rig(manyLines(20));
    rig.list()->forceActiveFocus();
    QWindow* window = rig.harness.window();
    // The first line is current once the list has the focus, so two steps down reach l2. Moving
    // alone plays nothing; Return plays from the current line, and Space does the same from l1
    // further down.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l2");
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Space);
    rig.settle();
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l1");
}

// Home, End and the page keys move the current line through a long
// transcript of one speaker; Return then plays from the line reached.
TEST(TranscriptInspectorQml, HomeEndAndThePageKeysMoveThroughALongTranscript) {
    std::vector<Model::TranscriptLine> lines;
    // With a single speaker only the first row starts a group.
    for (int i = 0; i < 200; ++i) lines.push_back(textLine("l" + std::to_string(i), i * 3, "p1"));
    InspectorRig rig(std::move(lines));
    QWindow* window = rig.harness.window();
    // The shared table sends its keys through the first callback, which settles after each one, so
    // the list has finished moving before the table looks at it.
    ListKeysTable::expectListKeys({rig.list(), 0,
                                   [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
                                       QTest::keyClick(window, key, modifiers);
                                       rig.settle();
                                   },
                                   [&rig] { rig.settle(); }});
    // The 200 lines are numbered from 0, so End must reach l199, a row that did not exist when the
    // list was first shown.
    QTest::keyClick(window, Qt::Key_End);
    QTest::keyClick(window, Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l199");
}

TEST(TranscriptInspectorQml, AFiveThousandLineMeetingMakesOnlyVisibleRows) {
    InspectorRig rig(manyLines(5000));
    int made = 0;
    // The list keeps its rows as children of its content item, among which there may be other
    // items too, so only those named as rows are counted.
    auto* content = rig.list()->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    for (QQuickItem* child : content->childItems()) {
        if (child->objectName().startsWith("inspector.row.")) ++made;
    }
    // Without this lower bound, a change to the names of the rows would leave the count at 0 and
    // the limit below would pass without testing anything.
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 60);
}

}  // namespace
}  // namespace OrvoUI::Screens

namespace OrvoUI::Screens {
namespace {

// The player views as the meeting detail screen will hold them, on the
// sample services: the full bar under the transcript with the inspector
// beside it from M on, the mini player below that; the sheet open over the
// narrow form. Drawn as the snapshot scenes draw, light and dark.
constexpr const char* detailScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: host
        property bool sheetOpen: false
        readonly property bool wide: host.WindowLayout.context.atLeastM
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        MeetingPlayerModel {
            id: player
            bridge: AppBridge
            meetingID: "loan"
        }
        Item {
            id: column
            width: host.wide ? host.width - 320 : host.width
            height: host.height
            Text {
                x: 24; y: 24
                text: "Transcript"
                textFormat: Text.PlainText
                color: Tok.t3
            }
            FullPlayerBar {
                visible: host.wide
                anchors.bottom: parent.bottom
                width: parent.width
                player: player
            }
            MiniPlayer {
                visible: !host.wide
                anchors.bottom: parent.bottom
                width: parent.width
                player: player
            }
            PlayerSheet {
                visible: !host.wide && host.sheetOpen
                anchors.bottom: parent.bottom
                width: parent.width
                player: player
            }
        }
        TranscriptInspector {
            visible: host.wide
            x: column.width
            width: 320
            height: host.height
            detail: MeetingDetailModel { bridge: AppBridge; meetingID: "loan" }
        }
    })";

// Prepares the model of a snapshot before it is drawn: 760 seconds into the meeting. The viewport
// is set by hand because the host scene has only a caption in place of the transcript, with
// nothing in it that scrolls. The second parameter is there for the signature the scenes expect.
void playPartWay(Model::AppModel& model, Model::SampleLiveSession&) {
    playbackOf(model).seek("loan", 760);
    Staging::set(layoutOf(model).transcriptViewport, Model::ClosedRange{0.2, 0.32});
}

TEST(PlayerViewsScenes, RenderLightAndDarkAtEveryClass) {
    Testing::QmlHarness harness;  // the process's application
    platform::testing::TemporaryFolder folder{"orvo-player-views"};
    const QUrl root = QUrl::fromLocalFile(
        QString::fromStdString(folder.write("PlayerHost.qml", detailScene).string()));
    // The second host is the same text with the sheet open from the start. The 16 is the length of
    // "sheetOpen: false" and has to follow any change to that property in the scene; if the text
    // is not found, replace throws and the test fails.
    std::string sheetText = detailScene;
    sheetText.replace(sheetText.find("sheetOpen: false"), 16, "sheetOpen: true");
    const QUrl sheetRoot = QUrl::fromLocalFile(
        QString::fromStdString(folder.write("PlayerSheetHost.qml", sheetText).string()));
    using Snapshot::SnapshotScene;
    const Model::AccountState demo = Model::AccountState::signedIn("Zofia Marsk", "zofia@orvo.app");
    const auto detail = Model::Screen::detail("loan", Model::DetailTab::transcript);
    const std::vector<SnapshotScene> scenes = {
        SnapshotScene::window("detail-transcript", detail, false, demo,
                              Model::AppUpdateStatus::notChecked(), root, playPartWay),
        SnapshotScene::window("detail-noaudio", detail, false, demo,
                              Model::AppUpdateStatus::notChecked(), root,
                              [](Model::AppModel& model, Model::SampleLiveSession& live) {
                                  // The position is set first and the audio deleted afterwards, so
                                  // the picture shows a meeting that loses its recording part way
                                  // through.
                                  playPartWay(model, live);
                                  storeOf(model).deleteAudio("loan");
                              }),
    };
    // Set ORVO_PLAYER_PNG to a folder to have the pictures written there for looking at; otherwise
    // they go into the temporary folder of the test.
    const char* kept = std::getenv("ORVO_PLAYER_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path() / "png";
    auto files = Snapshot::SnapshotRenderer::renderAll(
        out, {Model::allSizeClasses.begin(), Model::allSizeClasses.end()}, std::nullopt, scenes,
        [](std::string_view) {});
    // Two scenes in five size classes, each light and dark, make 20 pictures. A new size class or
    // scene changes this number.
    EXPECT_EQ(files.size(), 2u * 5u * 2u);
    // The sheet is visible only in the narrow form, so one narrow class is enough, and light and
    // dark make two pictures. They get a folder of their own below the others.
    const auto sheet = Snapshot::SnapshotRenderer::renderAll(
        out / "sheet", {Model::SizeClass::xs}, std::nullopt,
        {SnapshotScene::window("detail-player-sheet", detail, false, demo,
                               Model::AppUpdateStatus::notChecked(), sheetRoot, playPartWay)},
        [](std::string_view) {});
    EXPECT_EQ(sheet.size(), 2u);
    files.insert(files.end(), sheet.begin(), sheet.end());
    for (const auto& file : files) {
        // Reading each picture back shows that a file was written and can be decoded. What it
        // shows is not compared with anything.
        const QImage image(QString::fromStdString(file.string()));
        EXPECT_FALSE(image.isNull()) << file;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
