// The rename speaker popover and its merge list on an offscreen window
// over the bridge and the kit's fakes: what each commit does to the
// transcript, the hint and the sections each key shows, the saved people,
// the prefill, and the keys.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/SpeakerChoiceFaces.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// The popover stands at (40, 20), and its height limit is the scene's height less that 20 and 8
// more: 672 here, 392 once a test sets the height to 420. The scope follows `live`, so setting
// that flag after the load moves the open popover from meeting "m1" to the live session. The
// lineCount of 2 is simply handed in; s2 has one line in the rig's transcript.
constexpr const char* popoverScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: scene
        width: 420; height: 700
        color: Tok.win
        property bool live: false
        readonly property Item popover: loader.item
        SpeakersPresenter { id: speakerEditing; bridge: AppBridge }
        // Made as the speaker popover layer makes it: by file, with the
        // transcript's speaker editing.
        Loader {
            id: loader
            x: 40; y: 20
            Component.onCompleted: loader.setSource(
                "qrc:/Orvo/Screens/Speakers/RenameSpeakerPopover.qml",
                {speakers: speakerEditing, speakerID: "s2", lineCount: 2})
        }
        Binding {
            target: loader.item
            property: "maximumHeight"
            value: scene.height - loader.y - 8
        }
        Binding {
            target: loader.item
            property: "scope"
            value: scene.live ? speakerEditing.liveScope() : speakerEditing.meetingScope("m1")
        }
        TooltipHost {}
    })";

// Meeting "m1": "Dong Ho" (s1, 2 lines), "Speaker 2" (s2), "Café Sữa"
// (s3), the user without lines, "unknown" and "pending" lines; a saved
// person "Lan" beside them. The popover is open on s2's turn.
struct PopoverRig {
    // The order of these members matters: the bridge is built from testing.model, and destruction
    // runs backwards, so the harness with its engine goes first, then the bridge, then the model
    // they work on.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Both pointers belong to the loaded scene. They stay null when it fails to load, which is why
    // the tests assert on popover before they use the rig.
    QObject* root = nullptr;
    QQuickItem* popover = nullptr;

    // `key` is the speaker the popover is switched to after loading, `live` picks the live session
    // over the meeting, and `prepare` runs once the fakes are filled but before the scene loads.
    // With `others` false only the user and s2 are saved people.
    explicit PopoverRig(const char* key = "s2", bool live = false,
                        const std::function<void(AppModelTesting&)>& prepare = {},
                        bool others = true) {
        Model::Meeting meeting;
        meeting.id = "m1";
        // The lines differ only in id and speaker; the time, the language and the words play no
        // part in these tests.
        const auto line = [](std::string id, std::string speaker) {
            return Model::TranscriptLine{std::move(id), "00:00:01", std::move(speaker),
                                         Model::LineLanguage::en, "words"};
        };
        const std::vector<Model::TranscriptLine> lines{
            line("l1", "s1"), line("l2", "s2"),      line("l3", "s1"),
            line("l4", "s3"), line("l5", "unknown"), line("l6", "pending")};
        testing.store->addMeeting(meeting, lines);
        testing.store->addPerson(Model::Person{"me", "Me", "ME", "You", 0});
        testing.store->addPerson(Model::Person{"s2", "Speaker 2", "S2", "", 2});
        if (others) {
            testing.store->addPerson(Model::Person{"s1", "Dong Ho", "DH", "", 1});
            testing.store->addPerson(Model::Person{"s3", "Café Sữa", "CS", "", 3});
            testing.store->addPerson(Model::Person{"p9", "Lan", "L", "Designer", 4});
        }
        // The live session gets the same six lines, but there s2 is called "Guest" while the store
        // says "Speaker 2", so a test can tell from the name which scope the popover reads.
        if (live) {
            testing.live->start();
            for (const auto& l : lines) testing.live->addLine(l);
            testing.live->rename("s1", "Dong Ho");
            testing.live->rename("s3", "Café Sữa");
            testing.live->rename("s2", "Guest");
        }
        // Running this after the seeding lets a test switch on failing writes without touching the
        // people and lines added above.
        if (prepare) prepare(testing);
        // Marks the popover on line l2 as open in the model. The scene loads the popover by
        // itself, so this value is what open() reads, and a finished commit or a cancel is seen by
        // its being cleared.
        Staging::set(speakersOf(*testing).renamePopoverGroup, "t.l2");
        // The engine must know the bridge before the scene loads, because the scene's
        // SpeakersPresenter binds to AppBridge as it is created.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(popoverScene);
        if (!root) return;
        popover = root->property("popover").value<QQuickItem*>();
        // The scene always starts on s2 in the meeting; scope and speaker are changed on the
        // loaded popover, and the layout that follows lets its bindings catch up before a test
        // reads anything.
        root->setProperty("live", live);
        popover->setProperty("speakerID", QString::fromLatin1(key));
        layOut();
        // Drops what the setup itself recorded, such as the live renames above, so that a test can
        // compare the whole list of calls with what its own action caused.
        testing.store->speakerCalls.clear();
        testing.live->speakerCalls.clear();
    }
    // Settles pending work and then grabs a frame, so positions, sizes and visibility read
    // afterwards are those of a drawn scene. Call it after a change and before reading geometry.
    void layOut() {
        harness.settle();
        harness.grab();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    QQuickItem* field() const { return item(QStringLiteral("speaker.rename.field")); }
    // An item that was never created counts as not shown, so callers need not tell a missing item
    // from a hidden one.
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // Replaces the field's text as typing would, letters beyond ASCII
    // included, which an input method commits.
    void typeName(const QString& text) {
        // The order counts: the field takes the focus, everything in it is selected, and the
        // committed string then takes the selection's place. Without selectAll the text would be
        // added to the prefilled name.
        field()->forceActiveFocus();
        QMetaObject::invokeMethod(field(), "selectAll");
        QInputMethodEvent typing;
        typing.setCommitString(text);
        QCoreApplication::sendEvent(field(), &typing);
        layOut();
    }
    bool open() const { return speakersOf(*testing).renamePopoverGroup.get().has_value(); }
    // Keeps the store's rename and merge calls in the order they were made and skips whatever else
    // it logged; rfind with position 0 is a test for the prefix. Edits in the live session are not
    // here but in testing.live->speakerCalls.
    std::vector<std::string> edits() const {
        std::vector<std::string> kept;
        for (const auto& call : testing.store->speakerCalls)
            if (call.rfind("renameSpeaker(", 0) == 0 || call.rfind("mergeSpeaker(", 0) == 0)
                kept.push_back(call);
        return kept;
    }
};

TEST(RenameSpeakerPopover, ReturnMergesIntoTheSpeakerWhoBearsTheNameOrRenames) {
    struct Case {
        const char* key;
        const char* typed;
        std::vector<std::string> edits;
        const char* toast;  // "" for none
    };
    // The typed name is matched without regard to case, accents or extra spaces: "  ĐỒNG   hồ "
    // finds "Dong Ho", so s2 merges into s1. The user and the pending speaker may not merge, so
    // the same text renames them, trimmed at both ends but with its three inner spaces kept.
    const std::vector<Case> cases{
        {"s2", "  ĐỒNG   hồ ", {"mergeSpeaker(m1, s2, s1)"}, "Merged Speaker 2 into Dong Ho"},
        {"me", "  ĐỒNG   hồ ", {"renameSpeaker(m1, me, ĐỒNG   hồ)"}, ""},
        {"pending", "  ĐỒNG   hồ ", {"renameSpeaker(m1, pending, ĐỒNG   hồ)"}, ""},
        // Spaces only clear the custom name.
        {"s2", "   ", {"renameSpeaker(m1, s2, none)"}, ""},
        // Its own name is set again, with no toast.
        {"s2", "Speaker 2", {"renameSpeaker(m1, s2, Speaker 2)"}, ""},
        // A speaker without lines cannot be merged: it takes the name.
        {"s9", "Dong Ho", {"renameSpeaker(m1, s9, Dong Ho)"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.typed);
        // Each case needs a rig of its own, since a commit changes the transcript and closes the
        // popover.
        PopoverRig rig(c.key);
        ASSERT_NE(rig.popover, nullptr);
        rig.typeName(QString::fromUtf8(c.typed));
        rig.harness.key(Qt::Key_Return);
        rig.layOut();
        std::vector<std::string> edits = rig.edits();
        EXPECT_EQ(edits, c.edits);
        EXPECT_EQ(toastsOf(*rig.testing).toast().value_or(""), c.toast);
        // The countdown comes with the merge toast alone; a plain rename shows neither. The cast
        // to std::string makes this compare the text rather than two pointers.
        EXPECT_EQ(toastsOf(*rig.testing).toastCountdown().has_value(), std::string(c.toast) != "");
        EXPECT_FALSE(rig.open());
    }
}

TEST(RenameSpeakerPopover, EveryCommittingControlCommitsAndCancelAndEscapeDoNot) {
    struct Case {
        const char* control;
        bool commits;
    };
    // Naming Case in each element gives the braced list a type the loop can deduce. "Host" is
    // nobody's name here, so Apply and the new person row both end in the same plain rename.
    for (const Case& c :
         {Case{"speaker.rename.apply", true}, Case{"speaker.rename.newPerson", true},
          Case{"speaker.rename.cancel", false}}) {
        SCOPED_TRACE(c.control);
        PopoverRig rig("s2");
        ASSERT_NE(rig.popover, nullptr);
        rig.typeName(QStringLiteral("Host"));
        rig.harness.click(rig.item(QString::fromLatin1(c.control)));
        EXPECT_EQ(rig.edits(), c.commits ? std::vector<std::string>{"renameSpeaker(m1, s2, Host)"}
                                         : std::vector<std::string>{});
        // The popover closes whether or not the control commits, so only the recorded edits tell
        // Cancel from Apply.
        EXPECT_FALSE(rig.open());
    }
    {
        PopoverRig rig("s2");
        ASSERT_NE(rig.popover, nullptr);
        rig.typeName(QStringLiteral("Host"));
        rig.harness.key(Qt::Key_Escape);
        EXPECT_TRUE(rig.edits().empty());
        EXPECT_FALSE(rig.open());
    }

    // A saved person's row commits that person's name, which merges when a
    // speaker of the transcript bears it.
    PopoverRig saved("s2");
    ASSERT_NE(saved.popover, nullptr);
    // Nothing is typed first: the field still holds "Speaker 2", so the name that merges can only
    // have come from the row.
    saved.harness.click(saved.item(QStringLiteral("speaker.rename.savedPerson.s3")));
    EXPECT_EQ(saved.edits(), std::vector<std::string>{"mergeSpeaker(m1, s2, s3)"});
    EXPECT_EQ(toastsOf(*saved.testing).toast().value_or(""), "Merged Speaker 2 into Café Sữa");
}

TEST(RenameSpeakerPopover, TheHintNamesTheBearerOfTheTypedNameForSpeakersThatMayMerge) {
    struct Case {
        const char* key;
        const char* typed;
        bool hint;
        bool mergeSection;
    };
    // The hint depends on both the speaker and the text, the merge section on the speaker alone.
    // For s2 "  cafe  sua " matches "Café Sữa" and shows the hint, while blanks or "Nobody" hide
    // it and leave the section. For the user and the pending speaker both stay hidden, even with a
    // matching name.
    for (const Case& c :
         {Case{"s2", "  cafe  sua ", true, true}, Case{"s2", "   ", false, true},
          Case{"s2", "Nobody", false, true}, Case{"me", "  cafe  sua ", false, false},
          Case{"pending", "  cafe  sua ", false, false}}) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.typed);
        PopoverRig rig(c.key);
        ASSERT_NE(rig.popover, nullptr);
        rig.typeName(QString::fromUtf8(c.typed));
        EXPECT_EQ(rig.shows(QStringLiteral("speaker.rename.hint")), c.hint);
        EXPECT_EQ(rig.shows(QStringLiteral("speaker.rename.chooseSpeaker")), c.mergeSection);
        if (c.hint) {
            QQuickItem* hint = rig.item(QStringLiteral("speaker.rename.hint"));
            // Accessible is an attached property, so QQmlProperty needs the item's QML context to
            // resolve the name; a plain property() call would not find it.
            EXPECT_EQ(QQmlProperty(hint, QStringLiteral("Accessible.name"), qmlContext(hint))
                          .read()
                          .toString(),
                      QString::fromUtf8("Café Sữa is already a speaker here. Press Return to "
                                        "merge into them"));
            // The hint is a control as well: a click on it makes the same merge that Return would.
            rig.harness.click(hint);
            EXPECT_EQ(rig.edits(), std::vector<std::string>{"mergeSpeaker(m1, s2, s3)"});
        }
    }
}

TEST(RenameSpeakerPopover, SavedPeopleAreTheStoresWithoutTheUserAndTheSpeakerInOrder) {
    {
        PopoverRig rig("s2");
        ASSERT_NE(rig.popover, nullptr);
        const auto saved = rig.popover->property("saved").value<App::SavedPeopleFace>();
        EXPECT_FALSE(saved.sample);
        QStringList names;
        for (const App::SpeakerPersonFace& person : saved.people) names.push_back(person.name);
        // Of the five people stored, the user and s2 are left out. Lan stays although she has no
        // line in the meeting: the list comes from the saved people, not from the transcript.
        EXPECT_EQ(names, (QStringList{"Dong Ho", QString::fromUtf8("Café Sữa"), "Lan"}));
        EXPECT_TRUE(rig.shows(QStringLiteral("speaker.rename.savedPerson.p9")));
        EXPECT_TRUE(rig.shows(QStringLiteral("speaker.rename.savedHeader")));
    }

    // Only the user and the speaker: no header, no rows.
    PopoverRig alone("s2", false, {}, false);
    ASSERT_NE(alone.popover, nullptr);
    EXPECT_TRUE(alone.popover->property("saved").value<App::SavedPeopleFace>().people.isEmpty());
    EXPECT_FALSE(alone.shows(QStringLiteral("speaker.rename.savedHeader")));
}

TEST(RenameSpeakerPopover, TheDemoLibraryOffersItsOneSuggestionForTheSpeaker) {
    AppModelTesting::Options options;
    // The rig is not used here because it would add its own people; this test needs the sample
    // store's content as it stands. The scene's defaults, s2 in "m1", choose the speaker.
    options.sampleStore = true;
    AppModelTesting testing(options);
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    App::AppBridge::install(harness.engine(), bridge);
    QObject* root = harness.loadInline(popoverScene);
    ASSERT_NE(root, nullptr);
    harness.settle();
    harness.grab();
    auto* popover = root->property("popover").value<QQuickItem*>();
    const auto saved = popover->property("saved").value<App::SavedPeopleFace>();
    EXPECT_TRUE(saved.sample);
    // This must stop the test on a wrong size, because the next line reads the first entry.
    ASSERT_EQ(saved.people.size(), 1);
    const QString id = saved.people[0].id;
    QQuickItem* row = harness.findItem(QStringLiteral("speaker.rename.savedPerson.") + id);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(harness.findItem(QStringLiteral("speaker.rename.savedHeader"))->isVisible());
    EXPECT_EQ(row->property("detailText").toString(),
              QString::fromUtf8("Voice match 86% · 3 past meetings"));
}

TEST(RenameSpeakerPopover, TheHeaderCountsLinesAndTheFieldOpensFocusedOnTheCurrentName) {
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "meeting");
        PopoverRig rig("s2", live);
        ASSERT_NE(rig.popover, nullptr);
        // The 2 comes from the scene's lineCount, so the header is the same in both scopes.
        // Setting it to 1 below checks that an open popover follows the change and drops the
        // plural.
        EXPECT_EQ(rig.popover->property("headerText").toString(),
                  QString::fromUtf8("RENAME SPEAKER · 2 lines"));
        rig.popover->setProperty("lineCount", 1);
        rig.layOut();
        QQuickItem* field = rig.field();
        EXPECT_TRUE(field->hasActiveFocus());
        const QString name = live ? QStringLiteral("Guest") : QStringLiteral("Speaker 2");
        EXPECT_EQ(field->property("text").toString(), name);
        // The whole name has to be selected, not merely shown: that is why typing "Q" further down
        // commits "Q" and not "GuestQ".
        EXPECT_EQ(field->property("selectedText").toString(), name);
        EXPECT_EQ(rig.popover->property("headerText").toString(),
                  QString::fromUtf8("RENAME SPEAKER · 1 line"));
        // The first keystroke replaces the name.
        rig.harness.type(QStringLiteral("Q"));
        rig.harness.key(Qt::Key_Return);
        // The scope decides where the commit lands: a live rename is logged by the live session
        // without a meeting id, a meeting's rename by the store with "m1".
        if (live) {
            EXPECT_EQ(rig.testing.live->speakerCalls, std::vector<std::string>{"rename(s2, Q)"});
        } else {
            EXPECT_EQ(rig.edits(), std::vector<std::string>{"renameSpeaker(m1, s2, Q)"});
        }
    }
}

TEST(RenameSpeakerPopover, TabRunsFromTheFieldThroughEveryControlInOrder) {
    PopoverRig rig("s2");
    ASSERT_NE(rig.popover, nullptr);
    // The name must match a speaker, or the hint would be hidden and could not be the first stop
    // after the field.
    rig.typeName(QStringLiteral("dong ho"));
    // One Tab is pressed per entry, so an extra stop or a missing one shifts the focus and fails
    // from that entry on.
    const std::vector<const char*> order{
        "speaker.rename.hint",           "speaker.rename.savedPerson.s1",
        "speaker.rename.savedPerson.s3", "speaker.rename.savedPerson.p9",
        "speaker.rename.newPerson",      "speaker.rename.chooseSpeaker",
        "speaker.rename.cancel",         "speaker.rename.apply"};
    for (const char* name : order) {
        rig.harness.key(Qt::Key_Tab);
        EXPECT_TRUE(rig.item(QString::fromLatin1(name))->hasActiveFocus()) << name;
    }
    // Space on Apply commits, as Return did in the field.
    rig.harness.key(Qt::Key_Space);
    // The field still holds "dong ho" after the walk, so Apply merges into s1.
    EXPECT_EQ(rig.edits(), std::vector<std::string>{"mergeSpeaker(m1, s2, s1)"});
}

TEST(RenameSpeakerPopover, ManySavedPeopleScrollAndKeepTheControlsInAShortWindow) {
    // Seventeen saved people, every other one with a role.
    PopoverRig rig("s2", false, [](AppModelTesting& testing) {
        for (int i = 1; i <= 14; ++i) {
            const std::string n = std::to_string(i);
            testing.store->addPerson(Model::Person{"x" + n, "Person " + n, "P" + n,
                                                   i % 2 == 0 ? "Product lead" : "", 4 + i});
        }
    });
    ASSERT_NE(rig.popover, nullptr);
    constexpr int height = 420;
    // The scene's height drives the popover's limit, here 420 - 20 - 8 = 392, and the window is
    // resized with it so that the two agree.
    rig.root->setProperty("height", height);
    rig.harness.window()->resize(420, height);
    rig.layOut();
    // Maps an item's box into scene coordinates, since the controls, the list and its rows have
    // different parents and could not be compared otherwise.
    const auto sceneRect = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    for (const char* name : {"speaker.rename.newPerson", "speaker.rename.chooseSpeaker",
                             "speaker.rename.cancel", "speaker.rename.apply"}) {
        QQuickItem* control = rig.item(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(control->isVisible()) << name;
        EXPECT_LE(sceneRect(control).bottom(), height) << name;
    }
    auto* list = rig.popover->property("peopleList").value<QQuickItem*>();
    ASSERT_NE(list, nullptr);
    // The list must give way, not the controls: it scrolls, and its view is shorter than its
    // content.
    EXPECT_TRUE(list->property("interactive").toBool());
    EXPECT_LT(list->height(), list->property("contentHeight").toReal());

    // Tab reaches the last of them, scrolled into the list's view.
    QQuickItem* last = rig.item(QStringLiteral("speaker.rename.savedPerson.x14"));
    ASSERT_NE(last, nullptr);
    rig.field()->forceActiveFocus();
    // Seventeen rows follow the field, so 40 presses are ample. The bound ends the loop if the
    // focus never arrives, and the assertion after it reports that.
    for (int i = 0; i < 40 && !last->hasActiveFocus(); ++i) rig.harness.key(Qt::Key_Tab);
    ASSERT_TRUE(last->hasActiveFocus());
    rig.layOut();
    const QRectF shown = sceneRect(list);
    EXPECT_GE(sceneRect(last).top(), shown.top());
    EXPECT_LE(sceneRect(last).bottom(), shown.bottom());
}

// Ten saved people in windows of several heights: where the list is cut
// short, its edge runs through the middle of a row, never between two, and
// its scroll bar shows at rest, beside the rows.
TEST(RenameSpeakerPopover, ASavedPeopleListCutShortShowsThatMoreRowsFollow) {
    // The popover's limits here are 472, 492, 512 and 532. Several heights are tried because at a
    // single one the edge might cross a row's middle by chance.
    for (int height : {500, 520, 540, 560}) {
        SCOPED_TRACE(height);
        PopoverRig rig("s2", false, [](AppModelTesting& testing) {
            for (int i = 1; i <= 7; ++i) {
                const std::string n = std::to_string(i);
                testing.store->addPerson(Model::Person{"x" + n, "Person " + n, "P" + n,
                                                       i % 2 == 0 ? "Product lead" : "", 4 + i});
            }
        });
        ASSERT_NE(rig.popover, nullptr);
        rig.root->setProperty("height", height);
        rig.harness.window()->resize(420, height);
        rig.layOut();
        auto* list = rig.popover->property("peopleList").value<QQuickItem*>();
        ASSERT_NE(list, nullptr);
        // Without this the test would prove nothing at a height where all ten rows fit.
        ASSERT_TRUE(list->property("interactive").toBool());
        const auto sceneRect = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        const QRectF shown = sceneRect(list);
        int cut = 0;
        for (const char* id : {"p9", "s1", "s3", "x1", "x2", "x3", "x4", "x5", "x6", "x7"}) {
            QQuickItem* row = rig.item(QStringLiteral("speaker.rename.savedPerson.") + id);
            ASSERT_NE(row, nullptr) << id;
            const QRectF at = sceneRect(row);
            // True only for a row that starts above the list's lower edge and ends below it. The
            // share seen is then the visible part of its height: a row 40 high with 20 showing
            // gives 0.5, within the 0.25 to 0.75 that counts as the middle.
            if (at.top() < shown.bottom() && at.bottom() > shown.bottom()) {
                ++cut;
                const double seen = (shown.bottom() - at.top()) / at.height();
                EXPECT_GT(seen, 0.25) << id;
                EXPECT_LT(seen, 0.75) << id;
            }
        }
        // Zero would mean that the edge falls exactly between two rows, which makes a shortened
        // list look complete.
        EXPECT_EQ(cut, 1) << "the edge through one row";
        QQuickItem* bar = nullptr;
        // The bar is found by its class name among the list's direct children. With several
        // matches the last one is taken.
        for (QQuickItem* child : list->childItems())
            if (child->inherits("QQuickScrollBar")) bar = child;
        ASSERT_NE(bar, nullptr);
        auto* handle = bar->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(handle, nullptr);
        EXPECT_GT(handle->opacity(), 0) << "drawn with nothing scrolling";
        // x2 has a role, so this checks a row with a detail text against the bar.
        QQuickItem* role = rig.item(QStringLiteral("speaker.rename.savedPerson.x2"));
        EXPECT_LE(sceneRect(role).right(), sceneRect(bar).left()) << "the rows beside the bar";
    }
}

// "Choose speaker" shows its help under a resting pointer; once a click on
// it opened the merge list, right under it, the pointer on it no longer
// opens the help, which would stand over the list.
TEST(RenameSpeakerPopover, TheChoosersHelpDoesNotOpenOverTheMergeList) {
    PopoverRig rig;
    ASSERT_NE(rig.popover, nullptr);
    QQuickItem* chooser = rig.item(QStringLiteral("speaker.rename.chooseSpeaker"));
    ASSERT_NE(chooser, nullptr);
    const auto helpShown = [&rig] {
        return rig.harness.shownTooltip().startsWith("All of this speaker");
    };
    // Gives back the point where the pointer rests, so the click below lands there without moving
    // off the control first.
    const auto restOnChooser = [&rig, chooser] { return rig.harness.restPointer(chooser); };
    const QPoint centre = restOnChooser();
    // Qt's own delay timer opens it.
    ASSERT_TRUE(QTest::qWaitFor(helpShown, 3000)) << "the help under a resting pointer";

    QTest::mouseClick(rig.harness.window(), Qt::LeftButton, {}, centre);
    rig.layOut();
    ASSERT_TRUE(rig.popover->property("mergeChoicesPresented").toBool());
    // Away and back: the press no longer holds the help back.
    QTest::mouseMove(rig.harness.window(), centre - QPoint(0, 60));
    rig.layOut();
    restOnChooser();
    // Well past the help's delay.
    QTest::qWait(2 * QGuiApplication::styleHints()->mousePressAndHoldInterval());
    EXPECT_FALSE(helpShown());
    EXPECT_TRUE(rig.popover->property("mergeChoicesPresented").toBool());
}

TEST(MergeSpeakerChoices, TheListOffersTheUserFirstWithCountsAndAChoiceMergesAndCloses) {
    PopoverRig rig("s2");
    ASSERT_NE(rig.popover, nullptr);
    QQuickItem* chooser = rig.item(QStringLiteral("speaker.rename.chooseSpeaker"));
    // The control toggles the list: its press is no press outside.
    for (const bool presented : {true, false, true}) {
        rig.harness.click(chooser);
        rig.layOut();
        EXPECT_EQ(rig.popover->property("mergeChoicesPresented").toBool(), presented);
        EXPECT_EQ(rig.shows(QStringLiteral("speaker.rename.mergeChoice.me")), presented);
    }
    struct Row {
        const char* id;
        const char* name;
        const char* count;
    };
    // The user is offered first even with no lines in the meeting; the counts of 2 and 1 are those
    // of s1 and s3 in the rig's transcript.
    const std::vector<Row> rows{
        {"me", "Me", "0 lines"}, {"s1", "Dong Ho", "2 lines"}, {"s3", "Café Sữa", "1 line"}};
    double lastY = -1;
    for (const Row& row : rows) {
        QQuickItem* item =
            rig.item(QStringLiteral("speaker.rename.mergeChoice.") + QLatin1String(row.id));
        ASSERT_NE(item, nullptr) << row.id;
        const auto accessible = [&](const char* property) {
            return QQmlProperty(item, QStringLiteral("Accessible.") + QLatin1String(property),
                                qmlContext(item))
                .read()
                .toString();
        };
        EXPECT_EQ(accessible("name"), QStringLiteral("Merge into ") + QString::fromUtf8(row.name));
        EXPECT_EQ(accessible("description"), QString::fromLatin1(row.count));
        const double y = item->mapToScene(QPointF()).y();
        // Each row must lie strictly below the one before. Starting from -1 lets the first row sit
        // anywhere in the scene.
        EXPECT_GT(y, lastY) << row.id;
        lastY = y;
        EXPECT_DOUBLE_EQ(item->height(), 32);
    }

    // The pointer from row to row lights only the row under it.
    QQuickItem* me = rig.item(QStringLiteral("speaker.rename.mergeChoice.me"));
    QQuickItem* s1 = rig.item(QStringLiteral("speaker.rename.mergeChoice.s1"));
    // Climbs four visual parents from the row and then goes on through the QObject parents to the
    // first object that has a hoveredID. An object without that property answers with a null
    // variant, so the search passes over it.
    QObject* list = me->parentItem()->parentItem()->parentItem()->parentItem();
    while (list && list->property("hoveredID").isNull()) list = list->parent();
    ASSERT_NE(list, nullptr);
    const auto centre = [](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    QTest::mouseMove(rig.harness.window(), centre(me));
    rig.harness.settle();
    EXPECT_EQ(list->property("hoveredID").toString(), "me");
    QTest::mouseMove(rig.harness.window(), centre(s1));
    rig.harness.settle();
    EXPECT_EQ(list->property("hoveredID").toString(), "s1");
    // Should the next row's enter come before this row's leave, the leave
    // keeps the newer row lit.
    QTest::mouseMove(rig.harness.window(), centre(me));
    rig.harness.settle();
    // Plays the reversed order by hand: the pointer is on "me" while the list already names s3.
    // Moving to (2, 2), outside the popover, sends only the leave of "me", which may clear the id
    // only if it is still its own.
    list->setProperty("hoveredID", QStringLiteral("s3"));
    QTest::mouseMove(rig.harness.window(), QPoint(2, 2));
    rig.harness.settle();
    EXPECT_EQ(list->property("hoveredID").toString(), "s3");
    QTest::mouseMove(rig.harness.window(), centre(s1));
    rig.harness.settle();
    EXPECT_EQ(list->property("hoveredID").toString(), "s1");

    // Choosing merges with an undo toast and closes the list and the popover.
    rig.harness.click(s1);
    rig.layOut();
    EXPECT_EQ(rig.edits(), std::vector<std::string>{"mergeSpeaker(m1, s2, s1)"});
    EXPECT_EQ(toastsOf(*rig.testing).toast().value_or(""), "Merged Speaker 2 into Dong Ho");
    EXPECT_TRUE(toastsOf(*rig.testing).toastCountdown().has_value());
    EXPECT_FALSE(rig.open());
}

TEST(MergeSpeakerChoices, ARefusedChoiceChangesNothingAndKeepsThePopover) {
    // The failure is switched on in `prepare`, after the rig has stored its lines and people, so
    // only the merge chosen in the test is refused.
    PopoverRig rig("s2", false, [](AppModelTesting& testing) { testing.store->failWrites = true; });
    ASSERT_NE(rig.popover, nullptr);
    rig.harness.click(rig.item(QStringLiteral("speaker.rename.chooseSpeaker")));
    rig.layOut();
    rig.harness.click(rig.item(QStringLiteral("speaker.rename.mergeChoice.s1")));
    rig.layOut();
    // A refused merge must not announce itself, and the popover stays for another try. The list of
    // choices closes all the same, so it must not be taken as a sign of success.
    EXPECT_FALSE(toastsOf(*rig.testing).toast().has_value());
    EXPECT_TRUE(rig.open());
    EXPECT_FALSE(rig.popover->property("mergeChoicesPresented").toBool());
}

// Builds the merge list directly with no choices, without the popover around it. The objectName is
// what lets the harness find it.
constexpr const char* emptyListScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.Screens
    Item {
        width: 300; height: 100
        SpeakersPresenter { id: speakerEditing; bridge: AppBridge }
        MergeSpeakerChoices { objectName: "list"; choices: []; speakers: speakerEditing }
    })";

TEST(MergeSpeakerChoices, WithoutChoicesTheCardKeepsItsHeaderAndItsLeastHeight) {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    App::AppBridge::install(harness.engine(), bridge);
    ASSERT_NE(harness.loadInline(emptyListScene), nullptr);
    harness.settle();
    QQuickItem* list = harness.findItem(QStringLiteral("list"));
    // The width is fixed at 246 even in a scene 300 wide, whereas the height is only checked
    // against its lower bound of 52.
    EXPECT_DOUBLE_EQ(list->width(), 246);
    EXPECT_GE(list->height(), 52);
}

}  // namespace
}  // namespace OrvoUI::Screens
