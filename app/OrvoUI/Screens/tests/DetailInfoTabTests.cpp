// A meeting's Info tab: the cards' rows over the kit's fakes (an empty
// meeting, missing files, the demo library's floor, requests and tokens,
// the engine rows), the short path, and the tab on an offscreen window
// (its card identifiers, the grid by width class, the deletion buttons)
// with renders in light and dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/MeetingDetail/DetailInfoTabModel.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "TestMeetings.h"

#include <QAccessible>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using DetailInfo::Card;
using DetailInfo::Row;
using Model::ContractKit::AppModelTesting;

// Only these four fields are filled; everything else in the line keeps its default. The time is
// text in hours, minutes and seconds, such as "00:05:00", and the talk figures are worked out from
// it.
Model::TranscriptLine infoLine(std::string id, std::string time, std::string speaker,
                               std::string text) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.speakerID = std::move(speaker);
    line.text = std::move(text);
    return line;
}

// The first row with the key wins. No value means the row is absent, which tests use to check that
// a row is left out, not merely blank. Search one card at a time, since the same key can sit in
// two cards: "Audio" is in both the audio and the storage card.
std::optional<std::string> rowValue(const Card& card, const std::string& key) {
    for (const Row& row : card.rows)
        if (row.key == key) return row.value;
    return std::nullopt;
}

// The store reference is bound to the store inside testing, so testing has to stay declared above
// it: members are initialised in declaration order.
struct InfoRig {
    AppModelTesting testing;
    Model::ContractKit::ScriptedMeetingStore& store = *testing.store;

    // The helpers below always ask for "m1", so a meeting passed in here needs that id to show up
    // in their cards.
    explicit InfoRig(Model::Meeting meeting = TestMeetings::ready("m1", "Weekly sync"),
                     std::vector<Model::TranscriptLine> lines = {}) {
        store.addMeeting(std::move(meeting), std::move(lines));
    }
    // The cards are built anew from the store on each call, so a test can change the store after
    // making the rig and then read the result.
    std::vector<Card> cards() const {
        return DetailInfo::cards(store, "m1", DetailInfo::stats(store, "m1"), store.cloudLog("m1"));
    }
    // An unknown id gives an empty card instead of a failure. Expectations of a value then fail,
    // but an expectation that a row is absent would pass, so spell the id with care.
    Card card(const std::string& id) const {
        for (const Card& c : cards())
            if (c.id == id) return c;
        return {};
    }
};

// The tab's model over the rig's application model, showing "m1".
struct InfoTabOf {
    // The tab is given a pointer to the bridge, so the bridge is declared first and is destroyed
    // after the tab.
    App::AppBridge bridge;
    DetailInfoTabModel tab;

    explicit InfoTabOf(InfoRig& rig) : bridge{rig.testing.model} {
        tab.setBridge(&bridge);
        tab.setMeetingID("m1");
    }
};

TEST(DetailInfoCards, AnEmptyMeeting) {
    InfoRig rig;
    const std::vector<Card> cards = rig.cards();
    // This has to be an ASSERT, because the lines below index the four cards directly.
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].id, "audio");
    EXPECT_EQ(cards[1].id, "transcription");
    EXPECT_EQ(cards[2].id, "ai");
    EXPECT_EQ(cards[3].id, "storage");
    // The whole row list is compared, so an extra row, another order or a changed flag fails too.
    EXPECT_EQ(cards[0].rows, (std::vector<Row>{{"Audio", "None · transcript kept", false},
                                               {"Stays on", "This computer only", false}}));
    EXPECT_EQ(rowValue(cards[1], "Speakers detected"), "0");
    EXPECT_EQ(rowValue(cards[1], "Languages"), "—");
    // The rig's meeting has AI off until a test calls setAIAllowed, as the requests test does to
    // get the cloud title.
    EXPECT_EQ(cards[2].title, "AI · OFF");
    EXPECT_EQ(cards[2].icon, "lock");
    EXPECT_EQ(rowValue(cards[2], "Privacy"), "AI off · nothing sent");
    EXPECT_EQ(rowValue(cards[2], "Requests sent"), "None");
    // With an empty log the token row is left out altogether instead of showing a zero, while the
    // requests row stays and says "None".
    EXPECT_EQ(rowValue(cards[2], "Tokens in / out"), std::nullopt);
    EXPECT_EQ(rowValue(cards[3], "Audio"), "—");
    EXPECT_EQ(rowValue(cards[3], "Location"), "This computer");

    // A meeting the library does not know.
    const Card ai =
        DetailInfo::cards(rig.store, "gone", DetailInfo::stats(rig.store, "gone"), {})[2];
    // Taking the third card relies on an unknown id still producing the full run of cards; its
    // values fall back to a dash.
    EXPECT_EQ(rowValue(ai, "Summary"), "—");
}

TEST(DetailInfoCards, MissingFilesAreMarkedAndLeftOutOfStorageExceptInTheDemoLibrary) {
    for (const bool sample : {false, true}) {
        SCOPED_TRACE(sample ? "sample" : "library");
        InfoRig rig;
        rig.store.sampleStore = sample;
        // The last flag says whether the file is there; false makes both files missing. Sizes are
        // in bytes and shown in decimal megabytes, so 1'500'000 reads "1.5 MB" and 2'000'000 reads
        // "2 MB" without a trailing ".0".
        rig.store.setAudioFiles("m1",
                                {{"mic.m4a", Model::Track::me, 1'500'000, 60, {}, false},
                                 {"call.m4a", Model::Track::others, 2'000'000, 60, {}, false}});
        const Card audio = rig.card("audio");
        EXPECT_EQ(rowValue(audio, "mic.m4a"), sample ? "1.5 MB" : "1.5 MB · missing");
        EXPECT_EQ(rowValue(audio, "call.m4a"), sample ? "2 MB" : "2 MB · missing");
        // In the demo library the missing files still count: 1.5 + 2 = 3.5 MB. In a normal library
        // both are left out, nothing remains to add up, and the row shows a dash and not "0 MB".
        EXPECT_EQ(rowValue(rig.card("storage"), "Audio"), sample ? "3.5 MB" : "—");
    }
    // The demo library's meetings last at least 3128 s.
    InfoRig sample;
    sample.store.sampleStore = true;
    // Getting exactly the floor also depends on TestMeetings::ready giving a duration no longer
    // than 3128 s.
    EXPECT_EQ(DetailInfo::stats(sample.store, "m1").durationSeconds, 3128);
}

TEST(DetailInfoCards, RequestsAndTokens) {
    // Token counts are optional: an empty one stands for a request that reported none, which is
    // different from a count of zero.
    const auto entry = [](bool ok, std::optional<std::int64_t> in,
                          std::optional<std::int64_t> out) {
        Model::CloudRequestLog log;
        log.meetingID = "m1";
        log.succeeded = ok;
        log.inputTokens = in;
        log.outputTokens = out;
        return log;
    };
    // For tokens and taken, no value means the row must be absent from the card.
    struct Case {
        const char* name;
        std::vector<Model::CloudRequestLog> log;
        const char* requests;
        std::optional<std::string> tokens;
        std::optional<std::string> taken;
    };
    // Failed requests are part of the total, so three good and two failed give "5 (2 failed)", and
    // the bracket goes away when none failed. In the last case the input is 1000 + 200 = 1200,
    // shown as "1.2k", the output is 200 + 100 = 300, and together they take 1500, "1.5k". The
    // third request has no counts: it adds nothing to the tokens but still makes the total 3.
    const std::vector<Case> cases = {
        {"two of five failed",
         {entry(true, {}, {}), entry(false, {}, {}), entry(true, {}, {}), entry(false, {}, {}),
          entry(true, {}, {})},
         "5 (2 failed)",
         std::nullopt,
         std::nullopt},
        {"all five fine",
         {entry(true, {}, {}), entry(true, {}, {}), entry(true, {}, {}), entry(true, {}, {}),
          entry(true, {}, {})},
         "5",
         std::nullopt,
         std::nullopt},
        {"tokens",
         {entry(true, 1000, 200), entry(true, 200, 100), entry(true, {}, {})},
         "3",
         "1.2k / 300",
         "1.5k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfoRig rig;
        rig.store.setAIAllowed("m1", true);
        rig.store.setCloudLog("m1", c.log);
        const Card ai = rig.card("ai");
        EXPECT_EQ(ai.title, "AI · CLOUD");
        EXPECT_EQ(rowValue(ai, "Requests sent"), c.requests);
        EXPECT_EQ(rowValue(ai, "Tokens in / out"), c.tokens);
        EXPECT_EQ(rowValue(ai, "Taken from your tokens"), c.taken);
        // This checks both directions: the two token rows must have the mono flag, and no other
        // row of the card may have it.
        for (const Row& row : ai.rows)
            EXPECT_EQ(row.mono, row.key.starts_with("Tokens") || row.key.starts_with("Taken"))
                << row.key;
    }
}

TEST(DetailInfoCards, EngineRowsByEngineAndRoomVoices) {
    using Model::RoomVoices;
    using Model::SpeakerEngine;
    // The detected figure and the engine rows count different things, so each case states both.
    struct Case {
        const char* name;
        std::optional<SpeakerEngine> engine;
        std::optional<RoomVoices> voices;
        std::vector<std::string> speakers;
        const char* detected;
        std::vector<Row> engineRows;
    };
    // Detected counts every distinct speaker, "me" and "unknown" included, so the first case gives
    // 4, while its engine row names Me and counts only s1 and s2 as others. In the hybrid case r1
    // and r2 are room voices but r0 and rx are not: 5 detected, 2 room voices. The last case shows
    // that a hybrid meeting that keeps only Me adds no engine row.
    const std::vector<Case> cases = {
        {"unified with me",
         SpeakerEngine::unified,
         RoomVoices::meOnly,
         {"me", "s1", "s2", "unknown"},
         "4",
         {{"Speaker detection", "Standard · Me + 2 others", false}}},
        {"unified without me",
         SpeakerEngine::unified,
         std::nullopt,
         {"s1"},
         "1",
         {{"Speaker detection", "Standard · no Me · 1 other", false}}},
        {"hybrid, separate",
         SpeakerEngine::hybrid,
         RoomVoices::separate,
         {"me", "r1", "r2", "r0", "rx"},
         "5",
         {{"Voices near the mic", "Separate room voices · 2 room voices", false}}},
        {"drop background",
         std::nullopt,
         RoomVoices::dropBackground,
         {"me", "r1"},
         "2",
         {{"Voices near the mic", "Drop background voices · 1 room voice", false},
          {"Background lines dropped", "7 · never saved", false}}},
        {"me only", SpeakerEngine::hybrid, RoomVoices::meOnly, {"me"}, "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model::Meeting meeting = TestMeetings::ready("m1", "Weekly sync");
        meeting.speakerEngine = c.engine;
        meeting.roomVoices = c.voices;
        // Every case gets the same count, though only the drop background case expects a row for
        // it. This shows that the row depends on the room voices choice and not on the count
        // alone.
        meeting.backgroundLineCount = 7;
        std::vector<Model::TranscriptLine> lines;
        for (const std::string& speaker : c.speakers) {
            // The index serves as the line's id and as the last digit of its time, giving
            // 00:00:10, 00:00:11 and so on. That works for up to ten speakers; an eleventh would
            // make a malformed time.
            const std::string n = std::to_string(lines.size());
            lines.push_back(infoLine("l" + n, "00:00:1" + n, speaker, "Hello there"));
        }
        InfoRig rig(meeting, lines);
        const Card transcription = rig.card("transcription");
        EXPECT_EQ(rowValue(transcription, "Speakers detected"), c.detected);
        // The first four rows are the same for every engine and the engine rows follow them. A new
        // common row means raising this offset, and a card with fewer than four rows would put the
        // start past the end.
        const std::vector<Row> engine(transcription.rows.begin() + 4, transcription.rows.end());
        EXPECT_EQ(engine, c.engineRows);
    }
}

TEST(DetailInfoCards, ShortPath) {
    // With three or more parts only the first and last stay and everything between becomes one
    // ellipsis, however many parts that is. Two parts have nothing to leave out, and text that is
    // not a path passes through unchanged.
    EXPECT_EQ(DetailInfo::shortPath("/a/b/c"), "/a/…/c");
    EXPECT_EQ(DetailInfo::shortPath("/a/b"), "/a/b");
    EXPECT_EQ(DetailInfo::shortPath("This computer"), "This computer");
    EXPECT_EQ(DetailInfo::shortPath("/home/name/.local/share/Orvo"), "/home/…/Orvo");
}

TEST(DetailInfoTabModel, TalkRowsRoundASmallShareToZeroPercent) {
    Model::Meeting meeting = TestMeetings::ready("m1", "Weekly sync");
    // The last line starts at 00:05:00, which is 300 s, so a length of 301 s leaves it one second
    // of talk. That is 1 / 301, about 0.33 %, which rounds to "0%" while the clock still shows
    // "00:01".
    meeting.durationSeconds = 301;
    std::vector<Model::TranscriptLine> lines;
    // Ten lines half a minute apart, from 00:00:00 to 00:04:30: i / 2 gives the minute and i % 2
    // picks the half. For i = 9 that is minute 4 and "30".
    for (int i = 0; i < 10; ++i)
        lines.push_back(infoLine("l" + std::to_string(i),
                                 "00:0" + std::to_string(i / 2) + ":" + (i % 2 ? "30" : "00"), "me",
                                 "Talking at length"));
    lines.push_back(infoLine("l10", "00:05:00", "s2", "Bye"));
    InfoRig rig(meeting, lines);
    InfoTabOf shown(rig);
    DetailInfoTabModel& tab = shown.tab;
    const auto& talk = tab.talk()->rows();
    ASSERT_EQ(talk.size(), 2u);
    EXPECT_EQ(talk[0].lines, "10 lines");
    EXPECT_EQ(talk[1].lines, "1 line");
    EXPECT_EQ(talk[1].percent, "0%");
    EXPECT_EQ(talk[1].clock, "00:01");
}

// A meeting recorded without its speech models has only its audio until a
// transcript is made from it: its audio is not offered for deletion, and is
// again once its lines are there.
TEST(DetailInfoTabModel, AudioWaitingForItsTranscriptIsNotOfferedForDeletion) {
    InfoRig rig(TestMeetings::ready("m1", "Recorded without models"));
    rig.store.addAudio("m1", {1});
    InfoTabOf shown(rig);
    DetailInfoTabModel& tab = shown.tab;
    // A reference to the navigation's own sheet, so each later get() reads the current state.
    const auto& sheet = navigationOf(*rig.testing).sheet;
    // Having audio and no lines does not block deletion by itself; it takes an entry in the
    // transcript progress as well.
    EXPECT_TRUE(tab.canDeleteAudio()) << "waiting for nothing";

    // Zero is tested too, because a transcript that has not advanced yet still counts as waiting:
    // the entry matters, not its amount.
    for (const double fraction : {0.0, 0.42}) {
        SCOPED_TRACE(fraction);
        QSignalSpy content(&tab, &DetailInfoTabModel::contentChanged);
        Staging::set(recordingOf(*rig.testing).transcriptProgress, {{"m1", fraction}});
        EXPECT_GE(content.count(), 1);
        EXPECT_TRUE(tab.hasAudio());
        EXPECT_TRUE(tab.waitsForTranscript());
        EXPECT_FALSE(tab.canDeleteAudio());
        // The request is made even though it is not on offer, to show that the model itself
        // refuses it and does not rely on a disabled button.
        tab.requestDeleteAudio();
        EXPECT_FALSE(sheet.get().has_value()) << "no alert that promises a transcript";
        EXPECT_TRUE(rig.store.hasAudio("m1"));
    }

    // Its lines are in: the audio can go and the transcript stays.
    rig.store.setTranscript("m1", {infoLine("l1", "00:00:00", "me", "Let us start")});
    // The progress entry from the loop is still set here, so it is the arrival of the lines that
    // ends the waiting.
    EXPECT_FALSE(tab.waitsForTranscript());
    EXPECT_TRUE(tab.canDeleteAudio());
    Staging::set(recordingOf(*rig.testing).transcriptProgress, {});
    tab.requestDeleteAudio();
    EXPECT_EQ(sheet.get(), Model::SheetKind::deleteAudio("m1"));
}

// The meeting being recorded is not offered for deletion until its recording
// finished, its finishing included.
TEST(DetailInfoTabModel, TheMeetingBeingRecordedIsNotOfferedForDeletion) {
    InfoRig rig;
    rig.store.addAudio("m1", {1});
    InfoTabOf shown(rig);
    DetailInfoTabModel& tab = shown.tab;
    const auto& sheet = navigationOf(*rig.testing).sheet;
    EXPECT_TRUE(tab.canDeleteMeeting());
    EXPECT_TRUE(tab.canDeleteAudio());

    QSignalSpy content(&tab, &DetailInfoTabModel::contentChanged);
    rig.testing.live->setSpeechModels(Model::SpeechModelState::ready());
    // This holds the recording in its finishing state after the stop, so that the test can look at
    // the tab in between.
    rig.testing.live->holdFinish = true;
    recordingOf(*rig.testing).startRecording(Model::RecordingTrigger::manual);
    // The recording is tied to this tab's meeting only here; the checks below depend on the two
    // ids being the same.
    rig.testing.live->setRecordedMeetingID("m1");
    EXPECT_GE(content.count(), 1);
    EXPECT_FALSE(tab.canDeleteMeeting());
    tab.requestDeleteMeeting();
    EXPECT_FALSE(sheet.get().has_value());
    // Its audio is still being written.
    EXPECT_FALSE(tab.canDeleteAudio());
    tab.requestDeleteAudio();
    EXPECT_FALSE(sheet.get().has_value());

    recordingOf(*rig.testing).stopRecording();
    EXPECT_FALSE(tab.canDeleteMeeting()) << "finishing";
    rig.testing.live->releaseFinish();
    // Releasing the finish leaves work queued on the test executor. It has to run before the tab
    // is read, or the recording would not yet count as finished.
    rig.testing.executor.runQueued();
    EXPECT_TRUE(tab.canDeleteMeeting());
    EXPECT_TRUE(tab.canDeleteAudio());
    // Clearing the sheet first means the last expectation can only be met by the request that
    // follows.
    Staging::set(navigationOf(*rig.testing).sheet, std::nullopt);
    tab.requestDeleteMeeting();
    EXPECT_EQ(sheet.get(), Model::SheetKind::deleteMeeting("m1"));
}

// The tab in a window of one width.
QByteArray infoTabQml(double width) {
    // The Loader stays inactive until "entered" is set, so the page can be loaded and its window
    // prepared before the tab is created. Until then the page's "tab" property is null.
    return QByteArray(R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: page
        width: )") +
           QByteArray::number(width) + R"(; height: 760
        color: Tok.win
        property bool entered: false
        readonly property Item tab: host.item
        MeetingDetailModel {
            id: detailModel
            bridge: AppBridge
            meetingID: "m1"
        }
        Loader {
            id: host
            anchors.fill: parent
            active: page.entered
            sourceComponent: DetailInfoTab { detail: detailModel }
        }
    })";
}

// The order of the members matters: they are destroyed in reverse, so the harness with its QML
// engine goes first, then the bridge that QML uses, then the model behind the bridge.
struct InfoTabViewRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    // Builds a ten-minute meeting, loads the page and only then lets the tab in. A constructor
    // cannot use ASSERT, so a failed load leaves root null and each test has to check it before
    // anything else.
    InfoTabViewRig(double width, bool withAudio,
                   DesignSystem::EnvironmentOverrides environment = {}) {
        auto& store = *testing.store;
        // Only "me" and "s1" are added as people; "s2" speaks in the last line without a person of
        // its own.
        store.addPerson({"me", "Me", "ME", "", 0});
        store.addPerson({"s1", "Zofia Marsk", "ZM", "", 2});
        Model::Meeting meeting = TestMeetings::ready("m1", "Weekly sync");
        meeting.durationSeconds = 600;
        meeting.speakerEngine = Model::SpeakerEngine::unified;
        store.addMeeting(meeting, {infoLine("l1", "00:00:00", "me", "Let us start"),
                                   infoLine("l2", "00:00:20", "s1", "Sure, the deck is ready"),
                                   infoLine("l3", "00:00:40", "me", "Great"),
                                   infoLine("l4", "00:09:59", "s2", "Thanks")});
        if (withAudio) {
            store.addAudio("m1", {1});
            // The last flag is true here, so the file counts as present and its size is shown
            // without the missing mark.
            store.setAudioFiles("m1", {{"mic.m4a", Model::Track::me, 1'500'000, 600, {}, true}});
        }
        harness.setEnvironment(environment);
        // The bridge has to be in the engine before the page is loaded, since the page refers to
        // AppBridge by name as it is created.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(infoTabQml(width));
        if (!root) return;
        root->setProperty("width", width);
        // The layout is written before the tab is entered, so the tab is created with the right
        // width class. The height of 760 matches the one in the page's QML.
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 760}));
        root->setProperty("entered", true);
        harness.settle();
        harness.grab();
    }
    // Needs a loaded root, and gives null as long as the Loader has not created the tab.
    QQuickItem* tab() const { return root->property("tab").value<QQuickItem*>(); }
};

TEST(DetailInfoTabQml, CardsGridAndDeletionButtons) {
    InfoTabViewRig rig(1200, true);
    ASSERT_NE(rig.root, nullptr);
    for (const char* id : {"audio", "transcription", "ai", "storage", "speakers"})
        EXPECT_NE(rig.harness.findItem(QString("detail.info.card.") + id), nullptr) << id;
    // The tab exposes its grid as a property, and the column count follows the width: two columns
    // at 1200 and one at 700, tested further down.
    auto* grid = rig.tab()->property("grid").value<QQuickItem*>();
    EXPECT_EQ(grid->property("columns").toInt(), 2);
    // The cards of one grid row are equally tall.
    EXPECT_EQ(rig.harness.findItem("detail.info.card.audio")->height(),
              rig.harness.findItem("detail.info.card.transcription")->height());

    QQuickItem* deleteAudio = rig.harness.findItem("detail.info.deleteAudio");
    ASSERT_NE(deleteAudio, nullptr);
    EXPECT_TRUE(deleteAudio->isEnabled());
    rig.harness.click(deleteAudio);
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), Model::SheetKind::deleteAudio("m1"));
    // The sheet is emptied so that the keyboard check below cannot pass on what the click left
    // behind.
    Staging::set(navigationOf(*rig.testing).sheet, std::nullopt);
    // Keyboard: focus and Space.
    QQuickItem* deleteMeeting = rig.harness.findItem("detail.info.deleteMeeting");
    // The key press goes to the item that has focus, so focus has to be set before Space is sent.
    deleteMeeting->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), Model::SheetKind::deleteMeeting("m1"));

    InfoTabViewRig narrow(700, false);
    ASSERT_NE(narrow.root, nullptr);
    EXPECT_EQ(narrow.tab()->property("grid").value<QQuickItem*>()->property("columns").toInt(), 1);
    // Without audio the button is disabled but still present: findItem has to return it for this
    // line to work.
    EXPECT_FALSE(narrow.harness.findItem("detail.info.deleteAudio")->isEnabled());
}

// What a screen reader reads of the window, shown parts only, in tree order.
std::vector<std::pair<QAccessible::Role, QString>> readAloud(QQuickWindow* window) {
    std::vector<std::pair<QAccessible::Role, QString>> read;
    // Hidden items stay in the accessible tree with their invisible state set, so they are
    // filtered out here. The role is kept beside the name so that a match needs both.
    for (QAccessibleInterface* at : Testing::accessibleTree(window))
        if (!at->state().invisible) read.emplace_back(at->role(), at->text(QAccessible::Name));
    return read;
}

TEST(DetailInfoTabQml, AListenerHearsEveryFigureWithItsKey) {
    InfoTabViewRig rig(1200, true);
    ASSERT_NE(rig.root, nullptr);
    const auto read = readAloud(rig.harness.window());
    // Exactly one match is wanted: none means the text is not read out, and two mean a listener
    // hears it twice, for example once from a row and again from a label inside it.
    const auto heard = [&](const QString& name) {
        return std::count(read.begin(), read.end(), std::pair{QAccessible::StaticText, name}) == 1;
    };
    // The rig's 600 s shown as minutes and seconds.
    EXPECT_TRUE(heard("Duration, 10:00"));
    // Every key and value line of every card, as one text.
    const std::vector<QQuickItem*> rows = rig.harness.itemsOfType("InfoRow");
    // Keeps the loop below from passing on an empty list, for instance after the InfoRow type is
    // renamed.
    ASSERT_GT(rows.size(), 5u);
    for (QQuickItem* row : rows) {
        const QString name =
            row->property("key").toString() + ", " + row->property("value").toString();
        EXPECT_TRUE(heard(name)) << name.toStdString();
    }
}

TEST(DetailInfoTabQml, RendersNarrowAndWideInLightAndDark) {
    // The folder has a fixed name, so each run writes over the pictures of the last one.
    const QString folder = QDir::tempPath() + "/orvo-detail-info";
    QDir().mkpath(folder);
    for (const double width : {600.0, 1200.0}) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            InfoTabViewRig rig(width, true, environment);
            ASSERT_NE(rig.root, nullptr);
            const QImage image = rig.harness.grab();
            // Width and scheme make up the name, giving four files from "600-light.png" to
            // "1200-dark.png".
            image.save(folder + "/" + QString::number(width) + (dark ? "-dark" : "-light") +
                       ".png");
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
