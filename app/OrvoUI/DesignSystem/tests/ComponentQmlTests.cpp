/*
 * Loads small QML scenes of the design system's components and checks what they show, report and
 * do, by reading their properties, sending mouse and key input, asking Qt's accessible interface
 * and looking at drawn pixels. Each test builds its own harness, so no focus, hover or counter
 * passes from one test to the next; only the scene strings at namespace scope are shared. Control
 * runs from C++ input through a component's signal into a handler in the scene, which writes to a
 * property of the root that the test then reads. The order of calls matters: environment and
 * context properties go in before the scene is loaded, and a scene settles before checks that
 * depend on pending events or drawing.
 */
#include "OrvoUI/DesignSystem/Components/AvatarPersonFace.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// Goes through QQmlProperty because Accessible is an attached type: the plain property() call
// would not find "Accessible.name", and the object's own QML context is needed to resolve the type
// name. A property that cannot be read gives an invalid QVariant, which toBool() turns into false
// and toString() into an empty string.
QVariant accessibleOf(QObject* object, const char* property) {
    return QQmlProperty(object, QStringLiteral("Accessible.") + property, qmlContext(object))
        .read();
}

// The light value is the expected one in tests that set no colour scheme, so those tests count on
// the harness starting in light.
QColor lightColor(const OrvoColor& color) {
    return toQColor(color.light());
}

// The children a row shows, left to right, by their text (or their
// objectName, or "avatar" for a speaker avatar); like the row, it passes
// over hidden and empty ones (a repeater that makes parts in place).
std::vector<QString> visibleParts(QQuickItem* row) {
    std::vector<QString> parts;
    for (QQuickItem* child : row->childItems()) {
        if (!child->isVisible() || child->width() <= 0 || child->height() <= 0) {
            continue;
        }
        // The first match wins, so the order of these branches is part of the result. The avatar
        // test comes first so that an avatar gets the same word whatever its objectName or
        // children.
        if (child->property("initials").isValid()) {
            parts.push_back("avatar");
        } else if (!child->objectName().isEmpty()) {
            // A name goes before a text, which is why the presence part is listed as
            // "speaker.presence.p1" and not by any words it may show.
            parts.push_back(child->objectName());
        } else if (child->property("text").isValid()) {
            // The test is for a text property, not for a text: an item whose text is empty but
            // which still has a size adds an empty string to the list.
            parts.push_back(child->property("text").toString());
        } else if (child->property("renameButton").isValid() || child->childItems().size() > 0) {
            // What makes a part a "button" is that Tab can reach it. A plain container with
            // children in it is listed as "shape", the same as a leaf.
            parts.push_back(child->property("activeFocusOnTab").toBool() ? "button" : "shape");
        } else {
            parts.push_back("shape");
        }
    }
    return parts;
}

// A dot pulses only if it is animated and neither motion setting holds it back. The first row is
// the one that pulses, and each of the others changes a single input from it, so a failure points
// to the input that was ignored.
TEST(LiveDotQml, PulsesOnlyWhenAnimatedAndMotionIsAllowed) {
    struct Case {
        const char* name;
        bool animated;
        bool reduceMotion;
        bool staticMotion;
        bool pulses;
    };
    const std::vector<Case> cases{{"motion", true, false, false, true},
                                  {"static motion", true, false, true, false},
                                  {"reduce motion", true, true, false, false},
                                  {"not animated", false, false, false, false}};
    for (const Case& c : cases) {
        // A fresh harness for each case, because the dot decides once whether to pulse; a scene
        // kept from the case before would carry its decision along.
        Testing::QmlHarness harness;
        EnvironmentOverrides motion;
        motion.reduceMotion = c.reduceMotion;
        motion.staticMotion = c.staticMotion;
        // Has to come before loadInline(), since the dot reads the motion settings as it starts
        // and takes no notice of them later.
        harness.setEnvironment(motion);
        // The flag is pasted into the source as a literal, so the first case loads "LiveDot {
        // size: 9; animated: true }". The value is there from creation, which setting the property
        // afterwards would not give.
        const QByteArray qml = QByteArray(R"(
            import QtQuick
            import Orvo.DesignSystem
            LiveDot { size: 9; animated: )") +
                               (c.animated ? "true" : "false") + " }";
        QObject* dot = harness.loadInline(qml);
        // An ASSERT leaves the whole test, so a scene that fails to load also ends the cases after
        // it; the case name in the message tells which one it was.
        ASSERT_NE(dot, nullptr) << c.name;
        harness.settle();
        EXPECT_EQ(dot->property("pulsing").toBool(), c.pulses) << c.name;
        // Only a still dot is held to full opacity, so that it cannot be left faded. Nothing is
        // expected of the opacity of a pulsing one.
        if (!c.pulses) {
            EXPECT_EQ(dot->property("opacity").toReal(), 1.0) << c.name;
        }
        // The decision is taken once: motion allowed later starts nothing.
        harness.setEnvironment({});
        harness.settle();
        EXPECT_EQ(dot->property("pulsing").toBool(), c.pulses) << c.name;
        // The dot is decoration to a screen reader, whether it pulses or not; the state has to be
        // spoken by what surrounds it, as the recording pill does with its name.
        EXPECT_TRUE(accessibleOf(dot, "ignored").toBool());
    }
}

// The scene asks for animated and paused together, so the checks show that paused wins: the dot
// neither pulses nor stays faded.
TEST(RecordingPillQml, APausedPillHoldsItsDotAndSaysPaused) {
    Testing::QmlHarness harness;
    QObject* pill = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        RecordingPill { time: "00:12:41"; paused: true; animated: true })");
    ASSERT_NE(pill, nullptr);
    // The pill hands out its dot through a property, so the test needs no objectName inside the
    // component.
    QObject* dot = pill->property("dot").value<QObject*>();
    EXPECT_FALSE(dot->property("pulsing").toBool());
    EXPECT_EQ(dot->property("opacity").toReal(), 1.0);
    // The state is the accessible name and the time is the description, so the changing time does
    // not become part of what the pill is called.
    EXPECT_EQ(accessibleOf(pill, "name").toString(), "Paused");
    EXPECT_EQ(accessibleOf(pill, "description").toString(), "00:12:41");
    EXPECT_EQ(pill->property("height").toReal(), 24);
}

// Only the plain chip has a handler, so a press that landed on the selected one would leave
// presses at 0.
constexpr const char* chips = R"(
    import QtQuick
    import Orvo.DesignSystem
    Column {
        property int presses: 0
        Chip { objectName: "selected"; label: "Mine"; selected: true }
        Chip { objectName: "plain"; label: "All"; selected: false; onAction: parent.presses++ }
    })";

TEST(ChipQml, FillAndBorderFollowSelectionAndHover) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(chips);
    ASSERT_NE(root, nullptr);
    QQuickItem* selected = harness.findItem("selected");
    QQuickItem* plain = harness.findItem("plain");
    EXPECT_EQ(selected->property("fillColor").value<QColor>(), lightColor(Tok::accentSoft()));
    // Only the alpha is compared: a border that is fully transparent may have any red, green and
    // blue.
    EXPECT_EQ(selected->property("borderColor").value<QColor>().alpha(), 0);
    EXPECT_TRUE(accessibleOf(selected, "selected").toBool());
    EXPECT_FALSE(accessibleOf(plain, "selected").toBool());
    EXPECT_EQ(plain->property("fillColor").value<QColor>().alpha(), 0);
    EXPECT_EQ(plain->property("borderColor").value<QColor>(), lightColor(Tok::border()));

    // The move is sent to the window, so the point inside the chip, 10 across and 12 down, is
    // first mapped to the scene. The plain chip sits below the selected one in the column, and its
    // own coordinates would hit the wrong chip.
    QTest::mouseMove(harness.window(), plain->mapToScene(QPointF(10, 12)).toPoint());
    harness.settle();
    EXPECT_TRUE(plain->property("hovering").toBool());
    // Hover changes the fill and nothing else: the border checked on the next line is the same
    // colour as before the pointer came.
    EXPECT_EQ(plain->property("fillColor").value<QColor>(), lightColor(Tok::hover()));
    EXPECT_EQ(plain->property("borderColor").value<QColor>(), lightColor(Tok::border()));
    harness.click(plain);
    EXPECT_EQ(root->property("presses").toInt(), 1);
}

// Both of the first two avatars are unassigned, but slot 0 keeps its solid colour. In slot 3 the
// speaker's colour moves to the ring, over a faint black fill.
TEST(SpeakerAvatarQml, ColoursBySlot) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Row {
            SpeakerAvatar { objectName: "me"; initials: "AB"; slot: 0; size: 40; unassigned: true }
            SpeakerAvatar { objectName: "three"; initials: "CD"; slot: 3; size: 40; unassigned: true }
            SpeakerAvatar { objectName: "empty"; initials: ""; slot: 2; size: 40 }
        })"),
              nullptr);
    QObject* me = harness.find("me");
    EXPECT_EQ(me->property("fillColor").value<QColor>(), lightColor(Tok::me()));
    EXPECT_EQ(me->property("ringColor").value<QColor>(), lightColor(Tok::me()));
    QObject* three = harness.find("three");
    EXPECT_EQ(three->property("ringColor").value<QColor>(), lightColor(Tok::speaker(3)));
    // QColor compares its stored components exactly, so the expected value is built from the same
    // fraction. With an 8-bit alpha, 0.05 * 255 = 12.75 would round to 13, which is about 0.051
    // and not equal.
    EXPECT_EQ(three->property("fillColor").value<QColor>(), QColor::fromRgbF(0, 0, 0, 0.05));
    // An empty avatar is still a disc of its slot's fill.
    const QImage image = harness.grab().convertToFormat(QImage::Format_RGB32);
    // The row has no spacing, so the third avatar begins at 2 * 40 = 80, and its centre is 20
    // further on and 20 down. Its initials are empty, so no letter covers that pixel.
    const QColor centre = image.pixelColor(80 + 20, 20);
    const QColor fill = lightColor(Tok::speakerFill(2));
    // Each channel may be off by 3, since a drawn pixel can differ a little from the token by
    // rounding.
    EXPECT_NEAR(centre.red(), fill.red(), 3);
    EXPECT_NEAR(centre.green(), fill.green(), 3);
    EXPECT_NEAR(centre.blue(), fill.blue(), 3);
}

// Four headers, each for one way of showing a person. The pending one also sets a name, a hint,
// unnamed and renameable, so that it shows which of these give way while the speaker is being
// identified. The long one has a name of 200 letters.
constexpr const char* headers = R"(
    import QtQuick
    import Orvo.DesignSystem
    Column {
        property int renames: 0
        SpeakerHeader {
            objectName: "pending"
            person: ({id: "p0", name: "Anna", initials: "AB", slot: 2})
            name: "Anna"; pending: true; renameable: true; speaking: true; avatarSize: 22
            hint: "in the room"; unnamed: true
        }
        SpeakerHeader {
            objectName: "unnamed"
            person: ({id: "p1", name: "Speaker 2", initials: "S2", slot: 3})
            name: "Speaker 2"; unnamed: true; hint: "remote"; avatarSize: 22
        }
        SpeakerHeader {
            objectName: "renameable"
            person: ({id: "p2", name: "Ben", initials: "B", slot: 4})
            name: "Ben"; renameable: true; avatarSize: 22
            onAction: parent.renames++
        }
        SpeakerHeader {
            objectName: "long"
            person: ({id: "p3", name: "", initials: "L", slot: 5})
            name: "x".repeat(200); avatarSize: 22
        }
    })";

TEST(SpeakerHeaderQml, PartsShowInOrder) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(headers), nullptr);
    // Pending takes over the header: a shape stands in for the avatar and a fixed text for "Anna",
    // and the hint, the unknown voice mark and the rename button are all left out. Only
    // "speaking…" still shows beside it.
    EXPECT_EQ(visibleParts(harness.findItem("pending")),
              (std::vector<QString>{"shape", "Identifying speaker…", "speaking…"}));
    // The presence part ends its objectName with the person's id, here p1, so headers of different
    // people in one scene can be told apart.
    EXPECT_EQ(
        visibleParts(harness.findItem("unnamed")),
        (std::vector<QString>{"avatar", "Speaker 2", "speaker.presence.p1", "unknown voice"}));
    EXPECT_NE(harness.find("speaker.presence.p1"), nullptr);
    // A renameable name has no text part of its own: a button that Tab can reach stands where the
    // name would be.
    EXPECT_EQ(visibleParts(harness.findItem("renameable")),
              (std::vector<QString>{"avatar", "button"}));
}

TEST(SpeakerHeaderQml, RenameButtonTakesSpaceAndEnter) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(headers);
    ASSERT_NE(root, nullptr);
    // The button is reached through the header's renameButton property, as harness.find() needs an
    // objectName and the scene gives the button none.
    auto* button = harness.findItem("renameable")->property("renameButton").value<QQuickItem*>();
    // Keys go to the item with active focus, so without this the Space and Return below would not
    // reach the button.
    button->forceActiveFocus();
    harness.key(Qt::Key_Space);
    // The count runs on through the test, 1 then 2 then 3, so an input that fires twice is caught
    // at the step where it happens.
    EXPECT_EQ(root->property("renames").toInt(), 1);
    harness.key(Qt::Key_Return);
    EXPECT_EQ(root->property("renames").toInt(), 2);
    harness.click(button);
    EXPECT_EQ(root->property("renames").toInt(), 3);
}

TEST(SpeakerHeaderQml, ALongNameElidesOnOneLine) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(headers), nullptr);
    QQuickItem* header = harness.findItem("long");
    bool found = false;
    for (QQuickItem* child : header->childItems()) {
        // The header does not name its text item, so it is found by its length: 200 is the length
        // of the full name, which the text property keeps even when the drawn line is cut short.
        if (child->isVisible() && child->property("text").toString().size() == 200) {
            found = true;
            EXPECT_TRUE(child->property("truncated").toBool());
            EXPECT_EQ(child->property("lineCount").toInt(), 1);
            EXPECT_LT(child->width(), 500);
        }
    }
    // Without this the test would pass when no child matched, as the checks in the loop would
    // never run.
    EXPECT_TRUE(found);
}

TEST(CitationChipQml, FilledIsActiveAClickActsOnceAndTheKeyboardShowsItsRing) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Column {
            property int jumps: 0
            CitationChip { objectName: "filled"; time: "12:41"; size: 11; filled: true }
            CitationChip {
                objectName: "soft"; time: "3:05"; label: "Anna"; prefix: "Q3"; size: 11
                showsPlay: true; onAction: parent.jumps++
            }
        })");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(harness.find("filled")->property("active").toBool());
    QQuickItem* soft = harness.findItem("soft");
    EXPECT_FALSE(soft->property("active").toBool());
    // The spoken name is put together from prefix, time and label: "Q3", "3:05" and "Anna" give
    // "Source in Q3 at 3:05, Anna". A chip without a prefix drops the "in Q3" part, as the tests
    // of CitationText below show.
    EXPECT_EQ(accessibleOf(soft, "name").toString(), "Source in Q3 at 3:05, Anna");
    harness.click(soft);
    EXPECT_EQ(root->property("jumps").toInt(), 1);
    // The keyboard reaches it with a ring, and Space jumps.
    EXPECT_FALSE(soft->property("showsFocusRing").toBool());
    // Two Tabs end on the soft chip whether or not the click gave it focus: from no focus they go
    // to filled and then soft, and from soft they wrap round to filled and come back.
    harness.key(Qt::Key_Tab);
    harness.key(Qt::Key_Tab);
    // Stops here if the focus is elsewhere, since Space would then go to another item and the
    // count below would say nothing about this chip.
    ASSERT_TRUE(soft->hasActiveFocus());
    EXPECT_TRUE(soft->property("showsFocusRing").toBool());
    harness.key(Qt::Key_Space);
    EXPECT_EQ(root->property("jumps").toInt(), 2);
}

TEST(CitationTextQml, WrapsAndAChipClickReportsItsCitation) {
    Testing::QmlHarness harness;
    // The name cites is used twice in this scene: on the outer Item it counts the reports, on
    // CitationText it is the list of citations handed in. The handler writes to the outer one
    // through parent.
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 300; height: 300
            property var cited: null
            property int cites: 0
            CitationText {
                objectName: "text"
                width: 300
                passage: "The team agreed to ship the export on Friday, after the review of the new layout and the last round of fixes."
                cites: [{lineID: "l1", time: "12:41", meetingID: "m1", label: "Anna"}]
                size: 13.5; extraLineSpacing: 4
                onCite: citation => { parent.cited = citation; parent.cites++; }
            }
        })");
    ASSERT_NE(root, nullptr);
    QQuickItem* text = harness.findItem("text");
    // Three lines of 13.5-point text and 4 points between them at least.
    EXPECT_GE(text->height(), 3 * 17.5);
    EXPECT_EQ(text->width(), 300);
    // The chip is part of the text, so there is no item to click; the click needs a point in the
    // text's own coordinates that lies on the link. A negative x ends the test before a click that
    // could not land.
    const QPointF chip = Testing::firstLinkPoint(text);
    ASSERT_GE(chip.x(), 0);
    harness.click(text, chip);
    EXPECT_EQ(root->property("cites").toInt(), 1);
    // The whole citation comes back, not just its line, so an owner can act on the report without
    // looking anything up in the list.
    const QVariantMap cited = root->property("cited").toMap();
    EXPECT_EQ(cited.value("lineID").toString(), "l1");
    EXPECT_EQ(cited.value("time").toString(), "12:41");
    EXPECT_EQ(cited.value("meetingID").toString(), "m1");
    EXPECT_EQ(cited.value("label").toString(), "Anna");
}

// The chips are runs of the text, not items: the keys still stop at each
// chip in order, ring the text while one is on a chip, and with Return or
// Space report what a click reports, the first citation of the chip's line.
TEST(CitationTextQml, TheKeysStopAtEachChipAndReportItsCitation) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Column {
            width: 300
            property string cited: ""
            CitationChip { objectName: "before"; time: "0:01"; size: 11 }
            CitationText {
                objectName: "text"
                width: 300
                passage: "We ship the export on Friday."
                cites: [{lineID: "l1", time: "12:41", meetingID: "m1", label: "Anna"},
                        {lineID: "l1", time: "12:50", meetingID: "m2"},
                        {lineID: "l3", time: "13:02", meetingID: "m1"}]
                size: 13.5; extraLineSpacing: 4
                onCite: citation => parent.cited += citation.time + " "
            }
        })");
    ASSERT_NE(root, nullptr);
    QQuickItem* text = harness.findItem("text");
    // The ring has no objectName, so it is known by its type. QML adds a suffix to the class names
    // of its own types, so only the start of the name can be compared. With no such child the
    // answer is false.
    const auto ringShows = [&] {
        for (QQuickItem* child : text->childItems()) {
            if (QString::fromLatin1(child->metaObject()->className()).startsWith("FocusRing"))
                return child->isVisible();
        }
        return false;
    };
    // The name of the chip that has the keys, "" when none of the text's has.
    const auto onChip = [&] {
        // While a chip has the keys, the active focus item is a child of the text, and its
        // accessible name tells which chip it is. Focus on the "before" chip gives an empty
        // string, as its parent is the column.
        QQuickItem* focused = harness.window()->activeFocusItem();
        return focused && focused->parentItem() == text ? Testing::accessibleName(focused)
                                                        : QString();
    };
    EXPECT_FALSE(ringShows());
    // Starts from the chip ahead of the text, so that the next Tab enters the text from outside
    // and has to stop at its first chip.
    harness.findItem("before")->forceActiveFocus(Qt::TabFocusReason);
    harness.key(Qt::Key_Tab);
    EXPECT_EQ(onChip(), "Source at 12:41, Anna");
    // focusedChip counts from 0 in the order of cites, and is -1 while no chip of the text has the
    // keys.
    EXPECT_EQ(text->property("focusedChip").toInt(), 0);
    EXPECT_TRUE(ringShows());
    harness.key(Qt::Key_Return);
    harness.key(Qt::Key_Tab);
    EXPECT_EQ(onChip(), "Source at 12:50");
    harness.key(Qt::Key_Space);
    harness.key(Qt::Key_Tab);
    EXPECT_EQ(onChip(), "Source at 13:02");
    EXPECT_EQ(text->property("focusedChip").toInt(), 2);
    harness.key(Qt::Key_Enter);
    // Shift+Tab reaches Qt as Key_Backtab with the Shift modifier, so both are given. It steps
    // back from the third chip to the second and reports nothing.
    harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(onChip(), "Source at 12:50");
    // Return on the first chip gives 12:41. Space on the second, 12:50, gives 12:41 again, because
    // both have lineID l1 and the first citation of the line is reported. Enter on the third, on
    // line l3, gives 13:02.
    EXPECT_EQ(root->property("cited").toString(), "12:41 12:41 13:02 ");

    harness.findItem("before")->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ringShows());
    EXPECT_EQ(text->property("focusedChip").toInt(), -1);
}

// Every component on the window colour, in light and dark; with
// ORVO_RENDER_DIR set, the images are kept there to look at.
constexpr const char* gallery = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        width: 520; height: column.implicitHeight + 24
        color: Tok.win
        Column {
            id: column
            x: 12; y: 12; spacing: 10
            Row {
                spacing: 8
                LiveDot { size: 9; animated: false; anchors.verticalCenter: parent.verticalCenter }
                RecordingPill { time: "00:12:41"; paused: false; animated: false }
                RecordingPill { time: "00:12:41"; paused: true; animated: false }
                Chip { label: "Mine"; selected: true }
                Chip { label: "All meetings"; selected: false }
            }
            Row {
                spacing: 8
                TagView { text: "design"; size: 10.5; tint: Tok.t2 }
                TagView { text: "planning"; size: 11; tint: Tok.accentText }
                TemplatePill { text: "1:1"; tint: Tok.accentText }
                PrivacyBadge { aiOn: true; badgeHeight: 22 }
                PrivacyBadge { aiOn: true; label: ""; badgeHeight: 22 }
                PrivacyBadge { aiOn: false; badgeHeight: 22 }
                LangTag { text: "EN"; anchors.verticalCenter: parent.verticalCenter }
                KeyHint { keys: "⌘K"; size: 11; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 10
                Repeater {
                    model: ["Local", "AI on", "Queued", "Generating", "Failed", "Synced"]
                    StatusLabel { required property string modelData; word: modelData; size: 11 }
                }
            }
            SectionLabel { text: "Action items"; icon: "check_circle"; tint: Tok.t2; weight: Font.DemiBold }
            Row {
                spacing: 8
                SpeakerAvatar { initials: "ME"; slot: 0; size: 28 }
                SpeakerAvatar { initials: "AB"; slot: 1; size: 28 }
                SpeakerAvatar { initials: "S3"; slot: 3; size: 28; unassigned: true }
                SpeakerAvatar { initials: "CD"; slot: 4; size: 56; outline: Tok.win }
                AvatarStack {
                    anchors.verticalCenter: parent.verticalCenter
                    people: galleryPeople
                    max: 3; size: 22; outline: Tok.win; avatarSpacing: -6
                }
            }
            SpeakerHeader {
                person: ({id: "p1", name: "Speaker 2", initials: "S2", slot: 2})
                name: "Speaker 2"; unnamed: true; renameable: true; speaking: true
                hint: "remote"; avatarSize: 22
            }
            SpeakerHeader {
                person: ({id: "p2", name: "", initials: "", slot: 3})
                name: ""; pending: true; speaking: true; avatarSize: 22
            }
            Row {
                spacing: 8
                CitationChip { time: "12:41"; size: 11 }
                CitationChip { time: "12:41"; size: 11; filled: true; showsPlay: true }
                CitationChip { time: "3:05"; label: "Anna"; prefix: "Q3"; size: 11 }
            }
            CitationText {
                width: 480
                passage: "We ship the export on Friday, after the review of the layout & the <b>fixes</b>."
                cites: [{lineID: "l1", time: "12:41", meetingID: "m1", label: "Anna Berg"},
                        {lineID: "l2", time: "13:02", meetingID: "m1"}]
                size: 13.5; extraLineSpacing: 4
            }
        }
    })";

// Five people against the stack's max of 3, so the gallery draws a stack that has more people than
// it may show. The scene sees this list only under the name that the render test sets on the root
// context.
const QList<AvatarPersonFace> galleryPeople{
    {"1", "Anna", "A", 1}, {"2", "Ben", "B", 2}, {"3", "Cleo", "C", 3},
    {"4", "Dan", "D", 4},  {"5", "Eve", "E", 5},
};

// One of each of the kit's controls, every action counted by its
// objectName, as a screen reader reaches them through Qt's accessible
// interface (not the Accessible properties QML writes, which Qt 6.4 passes
// over for a control's role and checked state).
// Controls are imported for the tooltip's attached properties to be read.
constexpr const char* accessScene = R"(
    import QtQuick
    import QtQuick.Controls
    import Orvo.DesignSystem
    Column {
        id: scene
        property var hits: ({})
        property bool synced: true
        function hit(name) {
            const next = Object.assign({}, scene.hits);
            next[name] = (next[name] || 0) + 1;
            scene.hits = next;
        }
        IconButton { objectName: "icon"; iconName: "settings"; help: "Settings  Ctrl+,"; onActivated: scene.hit(objectName) }
        IconButton { objectName: "plainIcon"; iconName: "close"; help: "Close"; onActivated: scene.hit(objectName) }
        OrvoButton { objectName: "button"; text: "Save"; onActivated: scene.hit(objectName) }
        OrvoButton { objectName: "disabled"; text: "Save"; enabled: false; onActivated: scene.hit(objectName) }
        SmallButton { objectName: "small"; text: "Copy"; onActivated: scene.hit(objectName) }
        ListRow { objectName: "row"; iconName: "inbox"; title: "Inbox"; onActivated: scene.hit(objectName) }
        PopoverRow { objectName: "popoverRow"; title: "English"; onActivated: scene.hit(objectName) }
        LinkButton { objectName: "link"; title: "Learn more"; onActivated: scene.hit(objectName) }
        ToolbarTextButton { objectName: "toolbar"; title: "Share"; onActivated: scene.hit(objectName) }
        OrvoToggle { objectName: "toggle"; label: "Sync"; isOn: scene.synced; onToggled: scene.hit(objectName) }
        OrvoCheckbox { objectName: "checkbox"; label: "Keep"; checked: true; onActivated: scene.hit(objectName) }
        OrvoCheckboxLabel { objectName: "checkboxLabel"; label: "Keep"; onActivated: scene.hit(objectName) }
        SegmentedControl {
            options: [{label: "All"}, {label: "Mine"}]
            segmentIDs: ["segment0", "segment1"]
            onSelected: (index) => scene.hit("segment" + index)
        }
    })";

TEST(KitControlAccess, RolesHoldAndPressAndToggleRunTheClickOnce) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(accessScene);
    ASSERT_NE(root, nullptr);
    struct Case {
        const char* name;
        // The role Qt reports; none where Qt 6.4 has no control of the
        // declared role (a link reads as a button).
        std::optional<QAccessible::Role> role;
        // Controls offer different actions: the toggle and the checkbox are tried with toggle,
        // while checkboxLabel has the check box role but is tried with press.
        QString action;
        int hits;
    };
    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    // All cases run on one scene, which works because hits keeps a count for each name. For
    // segment1 the name is made from the index that onSelected passes, so the case also shows that
    // the second segment reports index 1.
    const std::vector<Case> cases{
        {"icon", QAccessible::Button, press, 1},
        {"button", QAccessible::Button, press, 1},
        {"disabled", QAccessible::Button, press, 0},
        {"small", QAccessible::Button, press, 1},
        {"row", QAccessible::Button, press, 1},
        {"popoverRow", QAccessible::Button, press, 1},
        {"link", std::nullopt, press, 1},
        {"toolbar", QAccessible::Button, press, 1},
        {"toggle", QAccessible::CheckBox, toggle, 1},
        {"checkbox", QAccessible::CheckBox, toggle, 1},
        {"checkboxLabel", QAccessible::CheckBox, press, 1},
        {"segment1", QAccessible::PageTab, press, 1},
    };
    for (const Case& c : cases) {
        QQuickItem* item = harness.findItem(QString::fromLatin1(c.name));
        ASSERT_NE(item, nullptr) << c.name;
        // Qt owns the interface it returns and keeps it in a cache, so it must not be deleted
        // here.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(access, nullptr) << c.name;
        if (c.role) {
            EXPECT_EQ(access->role(), *c.role) << c.name;
        }
        ASSERT_NE(access->actionInterface(), nullptr) << c.name;
        // This holds for the disabled button too: it still lists press, and only the count shows
        // that pressing it does nothing.
        EXPECT_TRUE(access->actionInterface()->actionNames().contains(c.action)) << c.name;
        access->actionInterface()->doAction(c.action);
        harness.settle();
        // A name that was never hit is missing from the map and reads as 0, which is what the
        // disabled button expects.
        EXPECT_EQ(root->property("hits").toMap().value(QString::fromLatin1(c.name)).toInt(), c.hits)
            << c.name << " after " << c.action.toStdString();
    }
    // A press changes no check box by itself: the owner writes it back.
    EXPECT_TRUE(harness.findItem("checkbox")->property("checked").toBool());
    // The scene gives this one no checked value, so false is where it began, and the press above
    // has left it there.
    EXPECT_FALSE(harness.findItem("checkboxLabel")->property("checked").toBool());
}

TEST(KitControlAccess, TheSwitchReportsTheOwnersValueAndItsChange) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(accessScene);
    ASSERT_NE(root, nullptr);
    QQuickItem* toggle = harness.findItem("toggle");
    ASSERT_NE(toggle, nullptr);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(access, nullptr);
    // Qt reads the state, and sends its change, from the control's own
    // `checked`.
    EXPECT_TRUE(toggle->property("checked").toBool());
    EXPECT_TRUE(access->state().checkable);
    EXPECT_TRUE(access->state().checked);
    // The signal is named by string because toggle is held as a QQuickItem, which declares no
    // checkedChanged to point to.
    QSignalSpy changes(toggle, SIGNAL(checkedChanged()));
    // The owner's value reaches the switch through the binding isOn: scene.synced. Bindings are
    // evaluated during the write, so the change can be counted straight away, without settling.
    root->setProperty("synced", false);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_FALSE(access->state().checked);
    // A click the owner does not take leaves the switch as the owner has it.
    harness.click(toggle);
    EXPECT_EQ(root->property("hits").toMap().value("toggle").toInt(), 1);
    EXPECT_FALSE(toggle->property("checked").toBool());
    // Still the one change from the owner's write. A switch that flipped on the click and then
    // went back would have added two.
    EXPECT_EQ(changes.count(), 1);
}

TEST(KitControlAccess, AShortcutIsTheDescriptionNotTheName) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(accessScene), nullptr);
    struct Case {
        const char* name;
        const char* spoken;
        const char* description;
    };
    // The help text "Settings  Ctrl+," is split into the name "Settings" and the description
    // "Ctrl+,". "Close" has no shortcut in it, so it stays whole and its description is empty.
    for (const Case& c : {Case{"icon", "Settings", "Ctrl+,"}, Case{"plainIcon", "Close", ""}}) {
        QAccessibleInterface* access =
            QAccessible::queryAccessibleInterface(harness.findItem(QString::fromLatin1(c.name)));
        ASSERT_NE(access, nullptr) << c.name;
        EXPECT_EQ(access->text(QAccessible::Name), QString::fromLatin1(c.spoken)) << c.name;
        EXPECT_EQ(access->text(QAccessible::Description), QString::fromLatin1(c.description))
            << c.name;
    }
    // The tooltip still shows the keys.
    EXPECT_EQ(attachedOf(harness.findItem("icon"), "ToolTip.text").toString(), "Settings  Ctrl+,");
}

TEST(KitControlAccess, ASliderLookReadsAsASliderWithItsRangeAndValue) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        SliderLook { fraction: 0.25; value: "14 pt"; label: "Font size" })");
    ASSERT_NE(root, nullptr);
    QAccessibleInterface* slider = nullptr;
    // The slider that a screen reader meets is a child of the component, not its root, so the
    // children are searched by role. A child may have no accessible interface, hence the null
    // check before its role is read.
    for (QQuickItem* child : qobject_cast<QQuickItem*>(root)->childItems()) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(child);
        if (access && access->role() == QAccessible::Slider) {
            slider = access;
        }
    }
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->text(QAccessible::Name), "Font size");
    EXPECT_EQ(slider->text(QAccessible::Description), "14 pt");
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    // The range is that of fraction, 0 to 1, and not of the shown value: "14 pt" is only a text
    // and is spoken as the description.
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 1);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 0.25);
    root->setProperty("fraction", 0.5);
    // Read through the interface fetched before the write, which shows that it follows the item's
    // current value and keeps no copy.
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 0.5);
}

TEST(ComponentRender, EveryComponentDrawsInBothSchemes) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides appearance;
        appearance.colorScheme = scheme;
        harness.setEnvironment(appearance);
        // Has to be set before loadInline(), as the gallery's AvatarStack looks up galleryPeople
        // by name when its bindings are first evaluated.
        harness.engine().rootContext()->setContextProperty("galleryPeople",
                                                           QVariant::fromValue(galleryPeople));
        ASSERT_NE(harness.loadInline(gallery), nullptr);
        harness.settle();
        const QImage image = harness.grab();
        // The gallery's column starts 12 in from the left and the top, so the pixel at (2, 2)
        // shows only the window colour, with no component over it.
        const QColor corner = image.pixelColor(2, 2);
        const QColor win = toQColor(Tok::win().rgba(scheme));
        EXPECT_NEAR(corner.red(), win.red(), 2);
        // Empty when the variable is not set, so an ordinary run writes no files.
        const QString folder = qEnvironmentVariable("ORVO_RENDER_DIR");
        if (!folder.isEmpty()) {
            // save() does not create folders, so ORVO_RENDER_DIR has to name one that exists. The
            // scheme is part of the file name, so the dark image does not overwrite the light one.
            image.save(QDir(folder).filePath(scheme == ColorScheme::dark ? "components-dark.png"
                                                                         : "components-light.png"));
        }
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
