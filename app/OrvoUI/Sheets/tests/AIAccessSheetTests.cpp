// The AI consent views on an offscreen window over the model: the status
// button's three looks and its press, the sheet for each target with its
// reason and problem lines, the picker's rows, the slide dragged with the
// mouse and stepped with the keyboard to its "Allow" button and the press
// feedback of that button, and the ways out (backdrop, card, Escape).

#include "SheetRig.h"

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Sheets/AIAccess/AIConsentRules.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

using Target = Model::AIAccessTarget;

// Each test case builds its own rig, so the model, the store and the window start fresh and no
// consent carries over. The usual order is to prepare the store, call loadHost, put a request to
// the model, settle, and then read items by their objectName. Reading before settle can show the
// sheet as it was before the change.
struct AIAccessRig {
    SheetRig sheets;

    // Both accessors return references into sheets, so what they return is good only while the rig
    // lives.
    Model::AppModel& model() { return *sheets.testing; }
    Testing::QmlHarness& harness() { return sheets.harness; }

    // The host over a window of that size; the scene's own items in `body`.
    QObject* loadHost(int width = 1000, int height = 700, const QString& body = {}) {
        // The body sits before the host, so the host, a later sibling, is stacked above it and the
        // sheet covers the scene's own items. The body can use the id hostAccess, which makes a
        // button in it share the presenter with the sheet. It is the last arg, so a percent marker
        // inside it would not be filled by the width or the height.
        const QByteArray scene = QStringLiteral(R"(
            import QtQuick
            import Orvo.App
            import Orvo.Sheets
            import Orvo.DesignSystem
            Item {
                width: %1; height: %2
                Rectangle { anchors.fill: parent; color: Tok.win }
                AIAccessPresenter { id: hostAccess; bridge: AppBridge }
                %3
                AIAccessHost { objectName: "host"; anchors.fill: parent; access: hostAccess }
            })")
                                     .arg(width)
                                     .arg(height)
                                     .arg(body)
                                     .toUtf8();
        QObject* root = harness().loadInline(scene);
        settle();
        return root;
    }
    // The model's watches run on its own executor.
    void settle() {
        // The queued work of the model runs first, so that what its watches change has reached the
        // scene before the harness settles it and grabs a frame.
        sheets.testing.executor.runQueued();
        harness().settle();
        harness().grab();
    }
    QString text(const char* name) { return sheets.textOf(name); }
    bool shows(const char* name) { return sheets.shows(name); }
    QQuickItem* item(const QString& name) { return harness().findItem(name); }
    QQuickItem* item(const char* name) { return item(QString::fromLatin1(name)); }

    // Sends one left button event straight to the window, in scene coordinates. sendEvent returns
    // after delivery, so a test can check its effect on the next line. For a move the button must
    // be passed as NoButton, since no button changed, while the held buttons still say left;
    // without that the move would be a hover and not a drag. A release reports nothing held.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, at, at, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(harness().window(), &event);
    }
    // Items of that name shown on screen, in the visual tree.
    int shownCount(const QString& name) { return shownIn(harness().window()->contentItem(), name); }
    // Counts the item itself and then its children. A hidden item returns 0 for its whole subtree,
    // because its children cannot show either. Only visibility is asked: an item scrolled out of a
    // clipped area or fully transparent is still counted.
    static int shownIn(QQuickItem* item, const QString& name) {
        if (!item->isVisible()) return 0;
        int count = item->objectName() == name ? 1 : 0;
        for (QQuickItem* child : item->childItems()) count += shownIn(child, name);
        return count;
    }
    // The result is in scene coordinates, the ones mouse() takes.
    QPointF centreOf(QQuickItem* target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }
};

// One state of the button with the strings expected in it. The flag on is written to both m1 and
// m2, also when the target is a scope.
struct Look {
    const char* name;
    Target target;
    bool on;
    std::string text;
    std::string tooltip;
    std::string accessibleName;
    std::string value;
};

TEST(AIStatusButton, ShowsItsThreeLooksAndAPressWithAIOnTurnsItOff) {
    const std::vector<Look> looks = {
        {"on",
         {Target::Meeting{"m1"}},
         true,
         "AI on",
         "Turn off AI for this meeting",
         "AI access",
         "AI on"},
        {"off",
         {Target::Meeting{"m1"}},
         false,
         "AI off",
         "Review and enable AI access",
         "AI access",
         "AI off"},
        {"scope, even with its meetings on",
         {Target::Scope{Model::AskScope::folder("f1")}},
         true,
         "AI access",
         "Review and enable AI access",
         "Manage AI access",
         "Per-meeting permissions"},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        AIAccessRig rig;
        // m1 and m2 are the meetings of folder f1, so with both on the scope button has every
        // reason to say "AI on". It must still read "AI access", as a scope has no single state of
        // its own.
        rig.sheets.testing.store->setAIAllowed("m1", look.on);
        rig.sheets.testing.store->setAIAllowed("m2", look.on);
        // The target kind picks one of two scenes, whose ids are written out in QML. A new look
        // with another id needs its scene changed as well.
        const bool scope = std::holds_alternative<Target::Scope>(look.target.kind);
        rig.loadHost(
            600, 400,
            scope ? QStringLiteral(
                        "AIStatusButton { presenter: hostAccess; targetKind: AIAccessArea.Scope; "
                        "targetID: \"f1\" }")
                  : QStringLiteral(
                        "AIStatusButton { presenter: hostAccess; targetKind: AIAccessArea.Meeting; "
                        "targetID: \"m1\" }"));
        QQuickItem* button = rig.item("meeting.aiAccess");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(rig.text("aiStatus.text").toStdString(), look.text);
        EXPECT_EQ(button->property("help").toString().toStdString(), look.tooltip);
        EXPECT_EQ(button->property("accessibleValue").toString().toStdString(), look.value);
        EXPECT_EQ(button->height(), 28);
        rig.harness().click(button);
        rig.settle();
        // Only a meeting with AI on is switched by the press itself: turning off needs no consent,
        // so no request is made and no sheet opens. The other two looks must open the sheet, with
        // the title of the picker for the scope and of the consent for the meeting.
        if (look.on && !scope) {
            EXPECT_FALSE(rig.sheets.testing.store->isAIAllowed("m1"));
            EXPECT_FALSE(aiAccessOf(rig.model()).aiAccessRequest.get().has_value());
            EXPECT_FALSE(rig.shows("aiAccess.sheet"));
            // The button follows the model.
            EXPECT_EQ(rig.text("aiStatus.text"), "AI off");
        } else {
            EXPECT_TRUE(rig.shows("aiAccess.sheet"));
            EXPECT_EQ(rig.text("aiAccess.title"),
                      scope ? "Choose meetings for AI" : "Allow AI for this meeting?");
        }
    }
}

// Clicked before its tooltip's delay ran out, the button turns AI off, and
// the tooltip then opening under the resting pointer names what a press
// does now, not what it did when the pointer came.
TEST(AIStatusButton, ItsTooltipFollowsTheSwitchItMakes) {
    AIAccessRig rig;
    rig.sheets.testing.store->setAIAllowed("m1", true);
    rig.loadHost(600, 400,
                 QStringLiteral("TooltipHost {}\n"
                                "AIStatusButton { x: 40; y: 40; presenter: hostAccess; "
                                "targetKind: AIAccessArea.Meeting; targetID: \"m1\" }"));
    QQuickItem* button = rig.item("meeting.aiAccess");
    ASSERT_NE(button, nullptr);
    const QPoint centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    // The pointer is first put in the far corner of the 600 by 400 window, off the button, so that
    // the second move enters the button and starts its hover.
    QTest::mouseMove(rig.harness().window(), QPoint(590, 390));
    QTest::mouseMove(rig.harness().window(), centre);
    rig.settle();
    // The click comes without a wait after the pointer enters, so the tooltip is still pending
    // when AI goes off. A wait here would test a tooltip that is already open.
    QTest::mouseClick(rig.harness().window(), Qt::LeftButton, {}, centre);
    rig.settle();
    // These two are assertions because the tooltip's text proves nothing unless the switch has
    // happened first.
    ASSERT_FALSE(rig.sheets.testing.store->isAIAllowed("m1"));
    ASSERT_EQ(rig.text("aiStatus.text"), "AI off");

    // Qt's own delay timer opens the tooltip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.shows("tooltip.text"); }, 3000));
    EXPECT_EQ(rig.text("tooltip.text"), "Review and enable AI access");
}

TEST(AIAccessConfirmation, EachTargetSaysWhatAICanReadAndTheReasonOnlyWhenGiven) {
    // The reason goes into the request and is expected back unchanged in the sheet. The other
    // strings are what the sheet must work out from the target.
    struct Case {
        Target target;
        std::string reason;
        std::string title, subtitle, canRead, footer;
    };
    const std::string thisMeeting =
        "This meeting\u2019s transcript and the questions you ask about it.";
    const std::string anyTime =
        "You can turn AI off any time. Anything already sent can\u2019t be recalled.";
    const std::vector<Case> cases = {
        {{Target::Meeting{"m1"}},
         "",
         "Allow AI for this meeting?",
         "Meeting m1",
         thisMeeting,
         anyTime},
        {{Target::Live{}},
         "Your question stays in the composer. Send it after enabling AI.",
         "Allow AI for this recording?",
         "Design review",
         thisMeeting,
         anyTime},
        {{Target::NextRecording{}},
         "",
         "Allow AI for your next meeting?",
         "Applies when you start recording",
         "The transcript of your next meeting and the questions you ask about it.",
         anyTime},
        {{Target::NewMeetings{}},
         "",
         "Allow AI in new meetings?",
         "Applies to meetings you start from now on",
         "The transcript of each new meeting and the questions you ask about it.",
         "Existing meetings keep their own choice. You can change this any time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        AIAccessRig rig;
        // The live title is set in every case but may show up only for the Live target. The
        // meeting must show its own title, "Meeting m1", and the two targets without a meeting a
        // fixed line.
        rig.sheets.testing.live->setTitle("Design review");
        rig.loadHost();
        // The request is made after the scene is loaded, so the sheet has to open by following the
        // model and not by reading it once at creation.
        aiAccessOf(rig.model()).requestAIChange(c.target, c.reason);
        rig.settle();
        EXPECT_EQ(rig.text("aiAccess.title").toStdString(), c.title);
        EXPECT_EQ(rig.text("aiAccess.subtitle").toStdString(), c.subtitle);
        QQuickItem* fact = rig.item("aiAccess.canRead");
        ASSERT_NE(fact, nullptr);
        EXPECT_EQ(fact->property("detail").toString().toStdString(), c.canRead);
        EXPECT_EQ(rig.item("aiAccess.staysLocal")->property("title").toString(),
                  "Stays on your computer");
        EXPECT_EQ(rig.text("aiAccess.footer").toStdString(), c.footer);
        // The line must be hidden when the reason is empty, not just blank, so visibility is
        // compared with the reason in both directions.
        EXPECT_EQ(rig.shows("aiAccess.reason"), !c.reason.empty());
        if (!c.reason.empty()) {
            EXPECT_EQ(rig.text("aiAccess.reason").toStdString(), c.reason);
        }
        // The problem line follows the model.
        EXPECT_FALSE(rig.shows("aiAccess.problem"));
        // Staging writes the model's field directly, which shows the problem line without having
        // to make a save fail. Setting nullopt then proves that the line goes away again while the
        // sheet stays open.
        Staging::set(aiAccessOf(rig.model()).aiConsentProblem,
                     std::string("Couldn\u2019t save AI access."));
        rig.settle();
        EXPECT_TRUE(rig.shows("aiAccess.problem"));
        EXPECT_EQ(rig.text("aiAccess.problem").toStdString(), "Couldn\u2019t save AI access.");
        Staging::set(aiAccessOf(rig.model()).aiConsentProblem, std::nullopt);
        rig.settle();
        EXPECT_FALSE(rig.shows("aiAccess.problem"));
    }
}

TEST(AIAccessConfirmation, ThePickerListsTheScopesMeetingsWithTheirButtons) {
    // Separators stand between rows, so n rows have n - 1 of them: four rows give 3, one row gives
    // 0, and an empty list also gives 0.
    struct Case {
        Model::AskScope scope;
        std::vector<std::string> rows;
        int separators;
    };
    const std::vector<Case> cases = {
        {Model::AskScope::folder("gone"), {}, 0},
        {Model::AskScope::folder("f2"), {"m3"}, 0},
        {Model::AskScope::allMeetings(), {"m1", "m2", "m3", "u1"}, 3},
        {Model::AskScope::folder("f1"), {"m1", "m2"}, 1},
    };
    // The number of rows names the case in a failure. It differs in each of the four, so a new
    // case with a count already used would be hard to tell apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        AIAccessRig rig;
        rig.loadHost();
        aiAccessOf(rig.model()).requestAIChange(Target{Target::Scope{c.scope}}, "");
        rig.settle();
        EXPECT_EQ(rig.text("aiAccess.title"), "Choose meetings for AI");
        EXPECT_EQ(rig.shows("aiAccess.empty"), c.rows.empty());
        if (c.rows.empty()) {
            EXPECT_EQ(rig.text("aiAccess.empty"), "There are no meetings in this scope.");
        }
        // Each row's button carries its meeting's id in its name. The loop finds missing rows
        // only; in the longer lists a surplus row would show up in the separator count below.
        for (const std::string& id : c.rows)
            EXPECT_TRUE(rig.shows(("aiAccess.meeting." + id).c_str())) << id;
        EXPECT_EQ(rig.shownCount(QStringLiteral("aiAccess.separator")), c.separators);
        // The picker grants nothing by itself, so it has no slide. Consent is given one meeting at
        // a time, through the row's button.
        EXPECT_FALSE(rig.shows("aiAccess.slider"));
        EXPECT_FALSE(rig.shows("aiAccess.notNow"));
    }

    {
        // A long title wraps to two lines and is cut there; the button keeps
        // its size.
        AIAccessRig rig;
        // The title is 30 times 26 characters, 780 in all, far more than two lines hold. The
        // meeting gets a folder of its own because aiAccess.rowTitle, unlike the button's name,
        // has no id to tell rows apart.
        Model::Meeting meeting;
        meeting.id = "long";
        meeting.folderID = "f9";
        for (int i = 0; i < 30; ++i) meeting.title += "Quarterly planning review ";
        rig.sheets.testing.store->addMeeting(meeting);
        rig.loadHost();
        aiAccessOf(rig.model())
            .requestAIChange(Target{Target::Scope{Model::AskScope::folder("f9")}}, "");
        rig.settle();
        QQuickItem* button = rig.item("aiAccess.meeting.long");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->height(), 28);
        // A width equal to the implicit one shows that the title gives way and the button is not
        // squeezed.
        EXPECT_NEAR(button->width(), button->implicitWidth(), 1);
        QQuickItem* title = rig.item("aiAccess.rowTitle");
        ASSERT_NE(title, nullptr);
        // Both checks are needed: two lines alone could be a title that just fits, and truncated
        // alone could be a title cut after one line.
        EXPECT_EQ(title->property("lineCount").toInt(), 2);
        EXPECT_TRUE(title->property("truncated").toBool());
    }
    // A row's button on a meeting with AI off becomes that meeting's consent.
    AIAccessRig rig;
    rig.loadHost();
    aiAccessOf(rig.model())
        .requestAIChange(Target{Target::Scope{Model::AskScope::folder("f1")}}, "");
    rig.settle();
    // m2 is the second row, so the subtitle "Meeting m2" proves that the request took the id of
    // the pressed row and not the first of the list.
    rig.harness().click(rig.item("aiAccess.meeting.m2"));
    rig.settle();
    EXPECT_EQ(rig.text("aiAccess.title"), "Allow AI for this meeting?");
    EXPECT_EQ(rig.text("aiAccess.subtitle"), "Meeting m2");
}

TEST(AIConsentSlide, AMouseDragAcrossCompletesAndTheAllowButtonGrants) {
    AIAccessRig rig;
    rig.loadHost();
    aiAccessOf(rig.model()).requestAIChange(Target{Target::NewMeetings{}}, "");
    rig.settle();
    QQuickItem* slider = rig.item("aiAccess.slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(rig.shows("aiAccess.key"));
    // At rest the knob is 44 square with an inset of 4, so its centre is at 4 + 22 = 26 both ways.
    // A drag has to begin near it to take hold.
    const QPointF start = slider->mapToScene(QPointF(26, 26));
    rig.mouse(QEvent::MouseButtonPress, start);
    // The pointer goes 400 to the right in steps of 20. A slide no wider than the 400 point card
    // has at most 400 - 52 = 348 of travel, so the drag overshoots and the progress has to be held
    // at 1.
    for (int x = 0; x <= 400; x += 20)
        rig.mouse(QEvent::MouseMove, start + QPointF(x, 3), Qt::NoButton);
    // Read while the button is still down: the progress is full, but the slide completes only with
    // the release that follows.
    EXPECT_EQ(aiAccessOf(rig.model()).aiConsentProgress.get(), 1.0);
    rig.mouse(QEvent::MouseButtonRelease, start + QPointF(400, 3));
    rig.settle();
    QQuickItem* confirm = rig.item("aiAccess.confirm");
    ASSERT_NE(confirm, nullptr);
    // Merging into the button, which takes the clicks now.
    EXPECT_EQ(rig.harness().find(QStringLiteral("aiAccess.slideModel"))->property("merge"), 1.0);
    EXPECT_TRUE(confirm->isEnabled());
    // Reaching the end is not consent. The setting must still be off here and change only through
    // the click on the button.
    EXPECT_FALSE(Model::newMeetingsAIOnOf(rig.model()));
    rig.harness().click(confirm);
    rig.settle();
    EXPECT_TRUE(Model::newMeetingsAIOnOf(rig.model()));
    EXPECT_FALSE(rig.shows("aiAccess.sheet"));
}

TEST(AIConsentSlide, PressingAllowSinksItOrOnlyDarkensWithoutMotion) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        AIAccessRig rig;
        DesignSystem::EnvironmentOverrides overrides;
        overrides.reduceMotion = reduce;
        // The environment is set before the scene loads, so the control is created with the motion
        // setting under test.
        rig.harness().setEnvironment(overrides);
        rig.loadHost();
        aiAccessOf(rig.model()).requestAIChange(Target{Target::NewMeetings{}}, "");
        // The model is put at full slide before the sheet is first settled, so the control starts
        // complete and the button takes the press without a drag.
        aiAccessOf(rig.model()).updateAIConsentSlide(1);
        rig.settle();
        QQuickItem* confirm = rig.item("aiAccess.confirm");
        ASSERT_NE(confirm, nullptr);
        QQuickItem* label = rig.item("aiAccess.knobLabel");
        ASSERT_NE(label, nullptr);
        QObject* slide = rig.harness().find(QStringLiteral("aiAccess.slideRoot"));
        ASSERT_NE(slide, nullptr);
        const QColor before = slide->property("metal").value<AIConsentMetal>().mid;
        rig.mouse(QEvent::MouseButtonPress, rig.centreOf(confirm));
        const QColor pressed = slide->property("metal").value<AIConsentMetal>().mid;
        // Pressing takes 0.08 of 255, or 20.4, off the channel, which is 20 after rounding: 212
        // becomes 191.6 and then 192. The darkening is the same with and without motion, since it
        // is the only feedback left when motion is reduced.
        EXPECT_EQ(pressed.red(), before.red() - 20);
        EXPECT_TRUE(confirm->property("pressed").toBool());
        // These are the values the label is heading for, not the animated ones, so they can be
        // read right after the press without waiting for an animation.
        EXPECT_EQ(label->property("targetScale").toReal(), reduce ? 1.0 : 0.965);
        EXPECT_EQ(label->property("targetDrop").toReal(), reduce ? 0.0 : 1.5);
        // The release is 200 below the button's centre, so the press ends away from the button and
        // not as a click on it.
        rig.mouse(QEvent::MouseButtonRelease, rig.centreOf(confirm) + QPointF(0, 200));
    }
}

TEST(AIAccessConfirmation, TheBackdropCancelsTheCardDoesNotAndATallCardScrolls) {
    {
        AIAccessRig rig;
        rig.loadHost();
        aiAccessOf(rig.model()).requestAIChange(Target{Target::NewMeetings{}}, "");
        rig.settle();
        QQuickItem* card = rig.item("aiAccess.sheet");
        ASSERT_NE(card, nullptr);
        // A press on the card itself must not fall through to the backdrop behind it, which would
        // cancel the request.
        rig.harness().click(card, QPointF(card->width() / 2, 70));
        rig.settle();
        EXPECT_TRUE(aiAccessOf(rig.model()).aiAccessRequest.get().has_value());
        QQuickItem* scroller = rig.item("aiAccess.scroller");
        EXPECT_FALSE(scroller->property("interactive").toBool());
        // In a window 700 high the card begins at 84, so a point 10 from the top left corner is
        // clear of it.
        rig.harness().click(rig.item("aiAccess.backdrop"), QPointF(10, 10));
        rig.settle();
        EXPECT_FALSE(aiAccessOf(rig.model()).aiAccessRequest.get().has_value());
        EXPECT_FALSE(rig.shows("aiAccess.sheet"));
    }
    AIAccessRig small;
    // A window 300 high has less room than the card needs. The card keeps its full height and the
    // shorter scroller moves it, whereas at 700 high above the scroller had to stay still.
    small.loadHost(500, 300);
    aiAccessOf(small.model()).requestAIChange(Target{Target::NewMeetings{}}, "");
    small.settle();
    QQuickItem* clipped = small.item("aiAccess.scroller");
    ASSERT_NE(clipped, nullptr);
    EXPECT_TRUE(clipped->property("interactive").toBool());
    EXPECT_LT(clipped->height(), small.item("aiAccess.sheet")->height());
}

TEST(AIAccessConfirmation, TheKeyboardAloneGrantsAndEscapeClosesAtAnyPoint) {
    {
        AIAccessRig rig;
        rig.loadHost();
        aiAccessOf(rig.model()).requestAIChange(Target{Target::NewMeetings{}}, "");
        rig.settle();
        // Tab until the slider holds the focus, as a new user would.
        QQuickItem* slider = rig.item("aiAccess.slider");
        // The slider's place in the tab order is left open. The limit of six keeps the loop
        // finite, and the assertion after it reports a slider that Tab never reaches.
        for (int i = 0; i < 6 && !slider->hasActiveFocus(); ++i) rig.harness().key(Qt::Key_Tab);
        ASSERT_TRUE(slider->hasActiveFocus());
        rig.harness().key(Qt::Key_Return);  // nothing before completion
        // Each arrow press adds a quarter, so four of them go from 0 to 1. The check after them
        // also covers the early Return, which must have granted nothing.
        for (int i = 0; i < 4; ++i) rig.harness().key(Qt::Key_Right);
        rig.settle();
        EXPECT_TRUE(rig.shows("aiAccess.confirm"));
        EXPECT_FALSE(Model::newMeetingsAIOnOf(rig.model()));
        // No Tab comes between the last arrow and this Return, so the keyboard must reach the
        // button as soon as the slide completes.
        rig.harness().key(Qt::Key_Return);
        rig.settle();
        EXPECT_TRUE(Model::newMeetingsAIOnOf(rig.model()));
        EXPECT_FALSE(rig.shows("aiAccess.sheet"));
    }
    // The steps put the progress at 0, 0.5 and 1: untouched, halfway and complete. At 1 the button
    // is one press from granting, and Escape must still leave the setting off.
    for (const int steps : {0, 2, 4}) {
        SCOPED_TRACE(steps);
        AIAccessRig rig;
        rig.loadHost();
        aiAccessOf(rig.model()).requestAIChange(Target{Target::NewMeetings{}}, "");
        rig.settle();
        rig.item("aiAccess.slider")->forceActiveFocus();
        for (int i = 0; i < steps; ++i) rig.harness().key(Qt::Key_Right);
        rig.harness().key(Qt::Key_Escape);
        rig.settle();
        EXPECT_FALSE(aiAccessOf(rig.model()).aiAccessRequest.get().has_value());
        EXPECT_FALSE(Model::newMeetingsAIOnOf(rig.model()));
        EXPECT_FALSE(rig.shows("aiAccess.sheet"));
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
