// The speaker editing views on an offscreen window over the bridge and the
// kit's fakes: headers of every key, drags and drops between them, the
// header menu from the pointer and the keyboard, the rename popover's layer
// and the same-voice hint card.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/ScreenModels/SpeakerEditing.h"
#include "OrvoUI/App/ScreenModels/SpeakersPresenter.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

namespace Payload = DesignSystem::DragPayload;
using Model::ContractKit::AppModelTesting;

// Six turns, one for each kind of key, each an anchor for the popover around an editable header.
// Reading `revision` with `void` ties a binding to the presenter's revision, so names, people and
// choices are worked out again when it changes. A turn's ID is "t." and its line, such as "t.l2".
// The turn of s3 is offered itself alone, to test a menu with nobody to merge into. The Loader
// makes a seventh turn, l7, once `lateTurn` is set. `popoverFile` stays empty until the rig fills
// it.
constexpr const char* transcript = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Item {
        id: screen
        width: 640; height: 520
        SpeakersPresenter { id: speakerEditing; bridge: AppBridge }
        property speakerScope scope: speakerEditing.meetingScope("m1")
        property bool lateTurn: false
        property url popoverFile
        property list<speakerChoiceFace> choices: { void speakerEditing.revision; return speakerEditing.choices(scope) }

        component Turn: SpeakerPopoverAnchor {
            id: turn
            required property string key
            required property string line
            property list<speakerChoiceFace> offered: screen.choices
            popoverLayer: transcriptLayer
            turnID: "t." + line
            speakerID: key
            lineCount: () => 2
            SpeakerHeaderEditing {
                speakerID: turn.key
                scope: screen.scope
                speakers: speakerEditing
                turnID: turn.turnID
                firstLineID: turn.line
                choices: turn.offered
                SpeakerHeader {
                    person: { void speakerEditing.revision; return speakerEditing.person(turn.key) }
                    name: { void speakerEditing.revision; return speakerEditing.displayName(turn.key, screen.scope) }
                    avatarSize: 22
                    pending: turn.key === "pending"
                }
            }
        }

        Column {
            x: 40; y: 24; spacing: 18
            Turn { key: "s1"; line: "l1" }
            Turn { key: "s2"; line: "l2" }
            Turn { key: "me"; line: "l3" }
            Turn { key: "unknown"; line: "l4" }
            Turn { key: "pending"; line: "l5" }
            Turn {
                key: "s3"; line: "l6"
                offered: Array.from(screen.choices).filter((choice) => choice.id === "s3")
            }
            Loader {
                active: screen.lateTurn
                sourceComponent: Turn { key: "s1"; line: "l7" }
            }
        }
        SpeakerPopoverLayer {
            id: transcriptLayer
            anchors.fill: parent
            scope: screen.scope
            speakers: speakerEditing
            popover: screen.popoverFile
        }
    })";

// What the layer makes in place of the rename popover.
constexpr const char* popoverStandIn = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    Rectangle {
        objectName: "renameStandIn"
        required property SpeakersPresenter speakers
        property string speakerID
        property speakerScope scope
        property var lineCount
        property real maximumHeight
        implicitWidth: 260
        implicitHeight: 120
        color: Tok.pop
        Text { x: 10; y: 10; textFormat: Text.PlainText; text: parent.speakerID + " · " + parent.lineCount }
    })";

// Speakers "Ann" (s1), "Speaker 2", "Speaker 3" and the user in "m1".
struct ScreenRig {
    // First, because the bridge below is built from its model and both must outlast the engine.
    AppModelTesting testing;
    // Outlives the engine, whose bindings read it until they go.
    App::AppBridge bridge{testing.model};
    platform::testing::TemporaryFolder folder{"orvo-speaker-editing"};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    // The order of the steps is the contract: the meeting and its people, then `prepare`, which
    // can add to them, then a cleared call log, then the bridge and at last the QML that reads it
    // all.
    explicit ScreenRig(const char* qml = transcript,
                       DesignSystem::EnvironmentOverrides environment = {},
                       const std::function<void(AppModelTesting&)>& prepare = {}) {
        Model::Meeting meeting;
        meeting.id = "m1";
        // The lines differ just in their ID and speaker; the other values are filler.
        const auto line = [](std::string id, std::string speaker) {
            return Model::TranscriptLine{std::move(id), "00:00:01", std::move(speaker),
                                         Model::LineLanguage::en, "words"};
        };
        // The IDs and speakers repeat the `line` and `key` values of the transcript's QML and must
        // be kept in step with them. "unknown" and "pending" get no person below, as they stand
        // for no particular speaker.
        testing.store->addMeeting(
            meeting, {line("l1", "s1"), line("l2", "s2"), line("l3", "me"), line("l4", "unknown"),
                      line("l5", "pending"), line("l6", "s3")});
        testing.store->addPerson(Model::Person{"me", "Me", "ME", "You", 0});
        testing.store->addPerson(Model::Person{"s1", "Ann", "A", "", 1});
        testing.store->addPerson(Model::Person{"s2", "Speaker 2", "S2", "", 2});
        testing.store->addPerson(Model::Person{"s3", "Speaker 3", "S3", "", 3});
        if (prepare) prepare(testing);
        // Forgets what the staging recorded, so a test can compare the whole log with the calls it
        // caused itself.
        testing.store->speakerCalls.clear();
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(qml);
        if (root && root->property("popoverFile").isValid())
            root->setProperty("popoverFile",
                              QUrl::fromLocalFile(QString::fromStdString(
                                  folder.write("PopoverStandIn.qml", popoverStandIn).string())));
        harness.settle();
    }

    // Headers are named after their first line, not their speaker, because two turns can share a
    // speaker, as l1 and l7 do. Null while the header hasn't been made.
    QQuickItem* header(const char* line) {
        return harness.findItem(QStringLiteral("speaker.header.") + QLatin1String(line));
    }
    // In scene coordinates, which are what events sent to the window use.
    QPointF centreOf(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    // Enter, move and drop at `item`'s centre; whether the enter and the
    // drop were accepted.
    std::pair<bool, bool> dropOn(QQuickItem* item, QMimeData* data) {
        // The events go straight to the window, so no real drag is needed. They merely point at
        // `data`: the caller keeps it and must not free it before this returns.
        QQuickWindow* window = harness.window();
        const QPoint at = centreOf(item).toPoint();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        // Acceptance is read from the move, after the window has seen both events.
        const bool entered = move.isAccepted();
        // Sent even when the drag was refused, so a refused payload is also shown to do nothing
        // when dropped.
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        harness.settle();
        return {entered, drop.isAccepted()};
    }
    // Leaves the drag hanging over the item, so the highlight can be looked at. End it with
    // `leave`.
    void hover(QQuickItem* item, QMimeData* data) {
        QDragEnterEvent enter(centreOf(item).toPoint(), Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(harness.window(), &enter);
        harness.settle();
    }
    void leave() {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(harness.window(), &event);
        harness.settle();
    }
    void closeMenu() {
        QMetaObject::invokeMethod(harness.find("speaker.menu"), "close");
        harness.settle();
        // A deferred deletion normally waits for the event loop to take over again. Forcing it
        // here makes the closed menu really go, or the next lookup of "speaker.menu" could find
        // the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void openMenuOf(const char* line) {
        QQuickItem* item = header(line);
        // The Menu key goes to whatever has the focus, so the header has to take it first. A
        // header that allows no menu stays without one, and the callers look for that.
        item->forceActiveFocus();
        harness.key(Qt::Key_Menu);
        harness.settle();
    }
};

// Builds the data of a drag by hand. With the default token it passes for a drag of this process;
// a test gives another token to imitate a foreign one.
std::unique_ptr<QMimeData> sealed(std::string_view type, const QStringList& texts,
                                  const QString& token = Payload::token()) {
    auto data = std::make_unique<QMimeData>();
    // The size is passed along because a string_view needn't end in a null character.
    data->setData(QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())),
                  Payload::encode(texts, token));
    return data;
}

TEST(SpeakerHeaderEditingQml, EveryHeaderCarriesItsFirstLinesIdentifier) {
    ScreenRig rig;
    ASSERT_NE(rig.root, nullptr);
    for (const char* line : {"l1", "l2", "l3", "l4", "l5", "l6"}) {
        QQuickItem* header = rig.header(line);
        ASSERT_NE(header, nullptr) << line;
        EXPECT_GT(header->width(), 0) << line;
        // Null for an item without accessibility support. The role is checked too, since an
        // interface can exist and still say nothing about what the item is.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(header);
        ASSERT_NE(spoken, nullptr) << line;
        EXPECT_NE(spoken->role(), QAccessible::NoRole) << line;
    }
}

TEST(SpeakerHeaderEditingQml, ADraggedSpeakerMergesIntoTheHeaderItIsDroppedOn) {
    ScreenRig rig;
    ASSERT_NE(rig.root, nullptr);
    const std::unique_ptr<QMimeData> s2 = App::SpeakerEditing::speakerDragData("s2");

    // Over its own header the drag is let in but the drop is refused, hence true and then false.
    // The missing toast confirms that no merge was announced.
    EXPECT_EQ(rig.dropOn(rig.header("l2"), s2.get()), std::make_pair(true, false));  // its own
    EXPECT_FALSE(toastsOf(*rig.testing).toast().has_value());

    EXPECT_EQ(rig.dropOn(rig.header("l1"), s2.get()), std::make_pair(true, true));
    // The arguments are the meeting, the speaker that goes away and the speaker that stays: s2 was
    // dragged, s1 was dropped on.
    EXPECT_EQ(rig.testing.store->speakerCalls,
              std::vector<std::string>{"mergeSpeaker(m1, s2, s1)"});
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "Merged Speaker 2 into Ann");
    EXPECT_TRUE(toastsOf(*rig.testing).toastCountdown().has_value());
    // The drop has to end the highlight itself, as no leave event follows it.
    EXPECT_FALSE(rig.header("l1")->property("targeted").toBool());

    // Lines dropped on the user.
    rig.testing.store->speakerCalls.clear();
    // The type decides what a drop does: lines move to the user with `reassignLines`, and their
    // old speaker, s3, isn't merged.
    const auto lines = sealed(Payload::linesType, {"orvo-lines:l6"});
    EXPECT_EQ(rig.dropOn(rig.header("l3"), lines.get()), std::make_pair(true, true));
    EXPECT_EQ(rig.testing.store->speakerCalls,
              std::vector<std::string>{"reassignLines(m1, [l6], me)"});
}

// The drags the app starts while it is installed. Offscreen, a drag ends
// as soon as it starts and is deleted afterwards, so what it offered is
// copied when its deletion comes.
class StartedDrags : public QObject {
  public:
    struct Drag {
        // Not owned. It points into the rig's scene, so it may be used just while that rig is
        // alive.
        QObject* source = nullptr;
        // Owned here, as a copy: the original belongs to the QDrag and is deleted with it.
        std::unique_ptr<QMimeData> data = std::make_unique<QMimeData>();
        QPixmap preview;
    };
    std::vector<Drag> drags;

    // A filter on the application sees events for other objects too, before they do. That catches
    // a QDrag whose creation the test has no hand in.
    StartedDrags() { QCoreApplication::instance()->installEventFilter(this); }
    ~StartedDrags() override { QCoreApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The deletion event arrives before the object is destroyed, so the cast and the reads
        // below still find a whole QDrag. Other events and objects give null and pass through.
        auto* drag =
            event->type() == QEvent::DeferredDelete ? qobject_cast<QDrag*>(watched) : nullptr;
        if (drag) {
            Drag copy{drag->source(), std::make_unique<QMimeData>(), drag->pixmap()};
            // QMimeData can't be copied, so its bytes are carried over format by format.
            for (const QString& format : drag->mimeData()->formats())
                copy.data->setData(format, drag->mimeData()->data(format));
            drags.push_back(std::move(copy));
        }
        // False lets the event go on to the drag. Returning true would swallow it and the QDrag
        // would never be deleted.
        return false;
    }
};

TEST(SpeakerHeaderEditingQml, DraggingAHeaderWithThePointerOffersItsSpeakerUnderAPreview) {
    struct Case {
        const char* from;
        const char* onto;
        // Whether a drag should start at all. When it is false, the test ends before the calls and
        // the toast are compared.
        bool drags;
        std::vector<std::string> calls;
        const char* toast;
    };
    const Case cases[] = {
        {"l2", "l1", true, {"mergeSpeaker(m1, s2, s1)"}, "Merged Speaker 2 into Ann"},
        {"l6", "l3", true, {"mergeSpeaker(m1, s3, me)"}, "Merged Speaker 3 into Me"},
        {"l3", "l1", false, {}, ""},  // me
        {"l5", "l1", false, {}, ""},  // pending
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        ScreenRig rig;
        ASSERT_NE(rig.root, nullptr);
        // Made after the rig, so it is destroyed first and its source pointers don't outlive the
        // scene, and before the press, so it misses no drag.
        StartedDrags started;
        QQuickItem* from = rig.header(c.from);
        QQuickWindow* window = rig.harness.window();
        const QPoint at = rig.centreOf(from).toPoint();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        // Six moves of 8 add up to 48, well past the distance at which a press turns into a drag.
        // Small steps with a settle between them let the handler follow the pointer as it would a
        // hand.
        for (int step = 1; step <= 6; ++step) {
            QTest::mouseMove(window, at + QPoint(step * 8, 0));
            rig.harness.settle();
        }
        // The preview is grabbed when the scene is next drawn.
        rig.harness.grab();
        rig.harness.settle();
        // Released where the last step ended, 6 * 8 = 48 to the right.
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at + QPoint(48, 0));
        rig.harness.settle();

        if (!c.drags) {
            EXPECT_TRUE(started.drags.empty());
            continue;
        }
        // One drag in all: the further moves must not start another.
        ASSERT_EQ(started.drags.size(), 1U);
        const StartedDrags::Drag& drag = started.drags.front();
        auto* source = qobject_cast<QQuickItem*>(drag.source);
        ASSERT_NE(source, nullptr);
        // The drag may start from an item within the header, so its source is looked for below the
        // header and not compared with it.
        EXPECT_TRUE(from->isAncestorOf(source));
        // The speaker's private type alone.
        EXPECT_EQ(drag.data->formats().join(","), "application/x-orvo-speaker");
        // A capsule wider than it is tall.
        EXPECT_FALSE(drag.preview.isNull());
        EXPECT_GT(drag.preview.width(), drag.preview.height());

        // The offscreen drag ended without a drop, so the copied data is dropped here by hand.
        // This joins both halves: what the header offers is what another header takes.
        EXPECT_EQ(rig.dropOn(rig.header(c.onto), drag.data.get()), std::make_pair(true, true));
        EXPECT_EQ(rig.testing.store->speakerCalls, c.calls);
        // With the merge's undo.
        EXPECT_EQ(toastsOf(*rig.testing).toast(), c.toast);
        EXPECT_TRUE(toastsOf(*rig.testing).toastCountdown().has_value());
    }
}

TEST(SpeakerHeaderEditingQml, OutsideTextForeignDragsAndSecondPayloadsAreRefusedOrIgnored) {
    ScreenRig rig;
    ASSERT_NE(rig.root, nullptr);
    auto plain = std::make_unique<QMimeData>();
    // The same words as a real payload, but as plain text. The prefix alone must not be enough.
    plain->setText("orvo-speaker:s2");
    // The right type with the wrong token, as from another running copy of the app.
    const auto foreign = sealed(Payload::speakerType, {"orvo-speaker:s2"}, "another process");
    // The right token and text under the wrong type. With the two above, each payload fails for
    // one reason of its own.
    const auto meeting = sealed(Payload::meetingType, {"orvo-speaker:s2"});
    for (QMimeData* data : {plain.get(), foreign.get(), meeting.get()}) {
        EXPECT_EQ(rig.dropOn(rig.header("l1"), data), std::make_pair(false, false))
            << data->formats().join(",").toStdString();
    }
    EXPECT_TRUE(rig.testing.store->speakerCalls.empty());
    EXPECT_FALSE(toastsOf(*rig.testing).toast().has_value());

    // Only the first of two payloads counts.
    const auto two = sealed(Payload::speakerType, {"orvo-speaker:s3", "orvo-speaker:s2"});
    // Both speakers could merge into Ann, so the single call with s3 shows that the order within
    // the payload decides.
    EXPECT_EQ(rig.dropOn(rig.header("l1"), two.get()), std::make_pair(true, true));
    EXPECT_EQ(rig.testing.store->speakerCalls,
              std::vector<std::string>{"mergeSpeaker(m1, s3, s1)"});
}

TEST(SpeakerHeaderEditingQml, EachKeyGetsTheDropTargetDragAndMenuItAllows) {
    ScreenRig rig;
    ASSERT_NE(rig.root, nullptr);
    const auto s2 = App::SpeakerEditing::speakerDragData("s2");
    struct Case {
        const char* line;
        // Whether the header lets the drag in. The drop itself can still be refused, as on l2,
        // which is the dragged speaker's own header.
        bool drop;
        bool menu;
        bool merge;
        bool rename;
    };
    const Case cases[] = {
        {"l5", false, false, false, false},  // pending
        {"l4", false, true, true, false},    // unknown
        {"l3", true, false, false, false},   // me
        {"l2", true, true, true, true},
    };
    for (const Case& c : cases) {
        QQuickItem* header = rig.header(c.line);
        // Just the first of the pair is compared: l2 lets s2 in but then refuses to merge it with
        // itself.
        EXPECT_EQ(rig.dropOn(header, s2.get()).first, c.drop) << c.line;
        EXPECT_EQ(header->property("targeted").toBool(), false) << c.line;
        const QVariant allowance = header->property("allowance");
        // Dragging follows other rules than dropping: "unknown" may be dragged away though nothing
        // can be dropped on it, while the user takes drops and can't be dragged.
        EXPECT_EQ(allowance.value<App::SpeakerAllowance>().drag(),
                  std::string(c.line) != "l5" && std::string(c.line) != "l3")
            << c.line;
        rig.openMenuOf(c.line);
        QObject* menu = rig.harness.find("speaker.menu");
        EXPECT_EQ(menu != nullptr, c.menu) << c.line;
        EXPECT_EQ(rig.harness.find("speaker.menu.merge") != nullptr, c.merge) << c.line;
        EXPECT_EQ(rig.harness.find("speaker.menu.rename") != nullptr, c.rename) << c.line;
        // An open menu left behind would be found in the next case and hide that its header has
        // none.
        if (menu) rig.closeMenu();
    }
    // Only the user's header took the speaker.
    EXPECT_EQ(rig.testing.store->speakerCalls,
              std::vector<std::string>{"mergeSpeaker(m1, s2, me)"});
}

TEST(SpeakerHeaderEditingQml, TheHighlightCoversTheHeaderPlusThreePointsWhileADragHovers) {
    ScreenRig rig;
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* header = rig.header("l1");
    QQuickItem* fill = nullptr;
    QQuickItem* ring = nullptr;
    // The two parts are told apart by object name among all the header's descendants. Had either
    // been missing, its pointer would stay null and the asserts below would stop the test.
    for (QQuickItem* item : header->findChildren<QQuickItem*>()) {
        if (item->objectName() == "speaker.dropHighlight.fill") fill = item;
        if (item->objectName() == "speaker.dropHighlight.ring") ring = item;
    }
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(ring, nullptr);
    const QRectF bounds = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
    for (QQuickItem* part : {fill, ring}) {
        // Three more on each side: a header of 100 by 22 gets a highlight of 106 by 28, around the
        // same centre.
        EXPECT_EQ(part->mapRectToScene(QRectF(0, 0, part->width(), part->height())),
                  bounds.adjusted(-3, -3, 3, 3));
        // The highlight lies across the header, so if it took the left button, the header could no
        // longer be pressed or dragged.
        EXPECT_FALSE(part->acceptedMouseButtons() & Qt::LeftButton);
    }
    const QColor restingFill = fill->property("color").value<QColor>();
    // At rest the fill is transparent, not hidden, so its geometry could be measured above without
    // a drag.
    EXPECT_EQ(restingFill.alpha(), 0);

    const auto s2 = App::SpeakerEditing::speakerDragData("s2");
    rig.hover(header, s2.get());
    EXPECT_TRUE(header->property("targeted").toBool());
    EXPECT_GT(fill->property("color").value<QColor>().alpha(), 0);
    EXPECT_GT(ring->property("borderColor").value<QColor>().alpha(), 0);
    // Leaving without a drop must clear the highlight just as a drop does.
    rig.leave();
    EXPECT_FALSE(header->property("targeted").toBool());
    EXPECT_EQ(fill->property("color").value<QColor>().alpha(), 0);
    EXPECT_EQ(ring->property("borderColor").value<QColor>().alpha(), 0);
}

TEST(SpeakerHeaderEditingQml, TheMenuMergesIntoAChoiceAndIsDisabledWithNoneButItsOwn) {
    ScreenRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.openMenuOf("l6");  // offered only itself
    QObject* lonely = rig.harness.find("speaker.menu.merge");
    ASSERT_NE(lonely, nullptr);
    // The entry is still there when nobody is left to merge into; it is greyed out, not removed.
    EXPECT_FALSE(lonely->property("enabled").toBool());
    rig.closeMenu();

    // Shift+F10 opens it too.
    rig.header("l2")->forceActiveFocus();
    rig.harness.key(Qt::Key_F10, Qt::ShiftModifier);
    rig.harness.settle();
    QObject* merge = rig.harness.find("speaker.menu.merge");
    ASSERT_NE(merge, nullptr);
    EXPECT_TRUE(merge->property("enabled").toBool());
    // Merging a speaker with itself makes no sense, so the menu of s2 doesn't list s2.
    EXPECT_EQ(rig.harness.find("speaker.menu.choice.s2"), nullptr);
    QObject* ann = rig.harness.find("speaker.menu.choice.s1");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->property("text").toString(), "Ann");
    // Sets off the entry's signal directly, which spares opening the submenu and aiming at it.
    QMetaObject::invokeMethod(ann, "triggered");
    rig.harness.settle();
    EXPECT_EQ(rig.testing.store->speakerCalls,
              std::vector<std::string>{"mergeSpeaker(m1, s2, s1)"});
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "Merged Speaker 2 into Ann");
}

TEST(SpeakerPopoverLayerQml, RenameOpensThePopoverUnderItsHeaderAndClearingHidesIt) {
    DesignSystem::EnvironmentOverrides still;
    // Without motion the popover shows and hides at once, so its visibility can be checked right
    // after a settle.
    still.staticMotion = true;
    ScreenRig rig(transcript, still);
    ASSERT_NE(rig.root, nullptr);
    // The box exists from the start and is merely hidden, so this one pointer serves for the whole
    // test.
    QQuickItem* box = rig.harness.findItem("speaker.rename");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());

    rig.openMenuOf("l2");
    QQuickItem* rename = rig.harness.findItem("speaker.menu.rename");
    ASSERT_NE(rename, nullptr);
    rig.harness.click(rename);
    rig.harness.settle();
    // The model holds the turn's ID, not the speaker's. A speaker with several turns therefore
    // gets the popover at the one that was used.
    EXPECT_EQ(speakersOf(*rig.testing).renamePopoverGroup.get(), "t.l2");
    EXPECT_TRUE(box->isVisible());
    QQuickItem* header = rig.header("l2");
    const QRectF bounds = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
    // The left edges line up, with a gap of 4 below the header.
    EXPECT_EQ(box->mapToScene(QPointF(0, 0)), QPointF(bounds.left(), bounds.bottom() + 4));
    EXPECT_EQ(box->width(), 300);
    EXPECT_EQ(box->z(), 100);
    QQuickItem* standIn = rig.harness.findItem("renameStandIn");
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->property("speakerID").toString(), "s2");
    // The count comes from the turn's `lineCount` function, which returns 2 in the test's QML.
    EXPECT_EQ(standIn->property("lineCount").toInt(), 2);
    // Bounded by the layer's bottom edge, less its margin.
    EXPECT_EQ(standIn->property("maximumHeight").toDouble(), 520 - (bounds.bottom() + 4) - 8);
    EXPECT_EQ(standIn->property("speakers").value<QObject*>(),
              rig.root->findChild<App::SpeakersPresenter*>())
        << "made with the transcript's speaker editing";

    // Clearing the model's value is enough to close the popover; nothing tells the layer directly.
    Staging::set(speakersOf(*rig.testing).renamePopoverGroup, std::nullopt);
    rig.harness.settle();
    EXPECT_FALSE(box->isVisible());

    // A turn with no header laid out shows nothing until its header comes.
    Staging::set(speakersOf(*rig.testing).renamePopoverGroup, "t.l7");
    rig.harness.settle();
    EXPECT_FALSE(box->isVisible());
    rig.root->setProperty("lateTurn", true);
    rig.harness.settle();
    EXPECT_TRUE(box->isVisible());
    QQuickItem* late = rig.header("l7");
    ASSERT_NE(late, nullptr);
    const QRectF lateBounds = late->mapRectToScene(QRectF(0, 0, late->width(), late->height()));
    // The popover may not start lower than 520 - 368 = 152. Under a header ending at 300 it would
    // want to start at 304, so it is moved up to 152; under one ending at 100 it would stay at
    // 104.
    EXPECT_EQ(box->mapToScene(QPointF(0, 0)),
              QPointF(lateBounds.left(), std::min(lateBounds.bottom() + 4, 520.0 - 368)));
}

TEST(SpeakerPopoverLayerQml, ThePopoverFadesWithMotionOn) {
    ScreenRig rig;
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* box = rig.harness.findItem("speaker.rename");
    // Set directly in the model, since the way through the menu is tested above.
    Staging::set(speakersOf(*rig.testing).renamePopoverGroup, "t.l1");
    rig.harness.settle();
    EXPECT_NE(rig.harness.findItem("renameStandIn"), nullptr);
    // This rig keeps motion on, so right after the settle the popover is made but not yet opaque.
    EXPECT_LT(box->opacity(), 1.0);  // fading in
}

// One card for each hint of the meeting. The list depends on the presenter's revision, so a
// declined hint drops out of it and the Repeater removes its card.
constexpr const char* hintCard = R"(
    import QtQuick
    import Orvo.App
    import Orvo.Screens
    Item {
        width: 560; height: 120
        SpeakersPresenter { id: speakerEditing; bridge: AppBridge }
        property speakerScope scope: speakerEditing.meetingScope("m1")
        property list<speakerHint> hints: { void speakerEditing.revision; return speakerEditing.hints(scope) }
        Repeater {
            model: parent.hints
            delegate: SpeakerHintCard {
                required property speakerHint modelData
                x: 10; y: 10; width: 540
                hint: modelData
                scope: parent.scope
                speakers: speakerEditing
            }
        }
    })";

TEST(SpeakerHintCardQml, MergeMergesDropIntoKeepAndNotTheSameDeclinesWithoutAToast) {
    for (const bool merge : {true, false}) {
        ScreenRig rig(hintCard, {}, [](AppModelTesting& testing) {
            // The first speaker is kept and the second is merged into it. Their two IDs joined by
            // a plus sign name the card and its buttons, here "s1+s3", and 0.82 is shown as 82%.
            testing.store->setSpeakerHints("m1", {Model::SpeakerHint{"s1", "s3", {1, 3}, 0.82}});
        });
        // A pointer to the kit, so the model itself takes two stars below: one for the pointer and
        // one for the kit's own operator.
        AppModelTesting* testing = &rig.testing;
        QQuickItem* card = rig.harness.findItem("speaker.hint.s1+s3");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->property("title").toString(), "Speaker 3 may be the same person as Ann");
        EXPECT_EQ(card->property("detail").toString(),
                  "Their voices are 82% alike. Merge them if it is one person.");
        QQuickItem* button =
            rig.harness.findItem(merge ? "speaker.hint.merge.s1+s3" : "speaker.hint.decline.s1+s3");
        ASSERT_NE(button, nullptr);
        // Focus and the space bar press the button, so this also shows that the card works without
        // a pointer.
        button->forceActiveFocus();
        rig.harness.key(Qt::Key_Space);
        rig.harness.settle();
        // Reading the hints is logged as well, and how often that happens is of no interest here.
        // What is left is the call of the button.
        std::erase_if(testing->store->speakerCalls,
                      [](const std::string& call) { return call.starts_with("speakerHints("); });
        if (merge) {
            // The order turns round from the hint's: s3, named second there, goes first here
            // because it is the one that goes away.
            EXPECT_EQ(testing->store->speakerCalls,
                      std::vector<std::string>{"mergeSpeaker(m1, s3, s1)"});
            EXPECT_EQ(toastsOf(**testing).toast(), "Merged Speaker 3 into Ann");
        } else {
            EXPECT_EQ(testing->store->speakerCalls,
                      std::vector<std::string>{"declineSpeakerHint(m1, s1+s3)"});
            EXPECT_FALSE(toastsOf(**testing).toast().has_value());
            // Declining says nothing in a toast; the vanished card is the sign that it worked.
            EXPECT_EQ(rig.harness.findItem("speaker.hint.s1+s3"), nullptr);
        }
    }
}

TEST(SpeakerHintCardQml, LongNamesWrapToTwoLines) {
    ScreenRig rig(hintCard, {}, [](AppModelTesting& testing) {
        // `prepare` runs after the usual people are added, so s4 joins Ann and the others instead
        // of replacing them.
        testing.store->addPerson(Model::Person{
            "s4", "Bartholomew Maximilian Featherstonehaugh-Wolfeschlegel of the Northern Office",
            "BM", "", 4});
        testing.store->setSpeakerHints("m1", {Model::SpeakerHint{"s1", "s4", {1, 4}, 0.625}});
    });
    QQuickItem* title = rig.harness.findItem("speaker.hintText.title");
    ASSERT_NE(title, nullptr);
    // The title would need more than two lines: it wraps once and is then cut off, which is why
    // `truncated` is true as well.
    EXPECT_EQ(title->property("lineCount").toInt(), 2);
    EXPECT_TRUE(title->property("truncated").toBool());
    QQuickItem* detail = rig.harness.findItem("speaker.hintText.detail");
    // The detail keeps its full text beside a cut title. 0.625 is 62.5%, which is rounded up to
    // 63.
    EXPECT_EQ(detail->property("text").toString(),
              "Their voices are 63% alike. Merge them if it is one person.");
}

}  // namespace
}  // namespace OrvoUI::Screens
