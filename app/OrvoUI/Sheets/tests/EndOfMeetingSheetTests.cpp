// The end-of-meeting sheet over a paused recording on the kit's fakes: the
// footer of each step, what each button does, Return and Escape, the step
// indicator, the step transition with and without reduce motion, the
// model's toast inside the card, the template step's order and choice, the
// generate block with AI on and off, and the template a finish stores when
// the session resets under it. Set ORVO_END_SHEET_PNG to a folder to keep
// the drawings of each step, light and dark, at xs and m.

#include "SheetRig.h"

#include "OrvoUI/App/Window/RootLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/SummaryTemplate.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Sheets/EndOfMeeting/EndOfMeetingSheetModel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

using Model::SheetKind;
using Texts = std::vector<std::string>;

// Fills only the fields the tests read; the id and whatever else the type holds keep their
// defaults, so tests tell these templates apart by name. The sections come by value and are moved
// in, which lets callers pass a braced list.
Model::SummaryTemplate endTemplate(const std::string& name, std::vector<std::string> sections = {},
                                   const std::string& description = "") {
    Model::SummaryTemplate t;
    t.name = name;
    t.kind = "Built-in";
    t.description = description;
    t.sections = std::move(sections);
    return t;
}

// The id must differ per line, while time and language are the same for all. The text comes from
// the speaker key, so "s1" says "a line from s1".
Model::TranscriptLine endLine(const std::string& id, const std::string& speaker) {
    return Model::TranscriptLine{id, "00:00:01", speaker, Model::LineLanguage::en,
                                 "a line from " + speaker};
}

// A paused recording "Weekly standup" of stored meeting m1 with its lines,
// the library's templates and the sheet open at `step`.
struct EndSheetRig {
    SheetRig rig{false};
    // Borrowed from the scene that open() loads, and null until then. Tests that read it directly
    // have to call open() first.
    QQuickItem* sheet = nullptr;

    // The default library puts "Standup" last although it matches the recording's title "Weekly
    // standup", so a test can tell the sheet's own order from the library's. An empty speaker list
    // gives a recording without lines.
    explicit EndSheetRig(std::vector<Model::SummaryTemplate> templates =
                             {endTemplate("General", {"Summary"}), endTemplate("Interview"),
                              endTemplate("Standup", {"Wins", "Blockers"}, "Daily check-in.")},
                         std::vector<std::string> speakers = {"s1", "s2"}, bool aiOn = true) {
        auto& t = rig.testing;
        t.store->templateList = std::move(templates);
        Model::Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Weekly standup";
        // The stored meeting starts on "General", which differs from the template the title
        // suggests. A test can therefore see which of the two sources a result came from.
        meeting.template_ = "General";
        t.store->addMeeting(meeting);
        t.live->start();
        t.live->setTitle("Weekly standup");
        t.live->setAIEnabled(aiOn);
        // 245 seconds is 4 * 60 + 5, which the sheet's count line shows as "04:05".
        t.live->setElapsedSeconds(245);
        // Counted up before use, so the ids run l1, l2 and so on. A speaker listed twice still
        // gets two separate lines.
        int n = 0;
        for (const std::string& key : speakers)
            t.live->addLine(endLine("l" + std::to_string(++n), key));
        // The sheet shows itself only over a paused recording, so the pause is part of the setup.
        // A test that needs a running one resumes it before open().
        t.live->pause();
        t.live->setRecordedMeetingID("m1");
        // Drops whatever the setup calls recorded, so a test can compare the whole list with just
        // the commands that the sheet caused.
        t.live->commandCalls.clear();
    }
    // A test may end with a finish or an AI request still held. This body runs before the members
    // are destroyed, so the held work is let go while the model, the store and the session still
    // exist.
    ~EndSheetRig() {
        while (rig.testing.live->heldFinishes() > 0) rig.testing.live->releaseFinish();
        while (rig.testing.store->heldAICount() > 0) rig.testing.store->finishAI();
        // Comes after the two loops, so that work queued by letting the held calls go is run as
        // well.
        rig.testing.executor.runQueued();
    }

    Model::AppModel& model() { return *rig.testing.model; }

    // The sheet as the host shows it, following the model's sheet slot, in
    // a window of that size.
    void open(int step, double width = 1100, double height = 760) {
        // The slot is filled before the scene loads because the sheet's step is bound to it.
        // Writing the slot again later moves the same sheet item to another step, which the
        // transition test uses.
        Staging::set(navigationOf(model()).sheet, SheetKind::endOfMeeting(step));
        // The root exposes the accent token so that tests can compare resolved colours. %1 and %2
        // become the window's width and height, and the same size goes to WindowLayout, so a
        // narrow window is laid out as a narrow one.
        const QByteArray scene = QStringLiteral(R"(
            import QtQuick
            import Orvo.App
            import Orvo.DesignSystem
            import Orvo.Sheets
            Rectangle {
                property alias sheet: sheet
                property color accent: Tok.accent
                width: %1; height: %2
                color: Tok.win
                WindowLayout.size: Qt.size(width, height)
                EndOfMeetingSheet {
                    id: sheet
                    x: Math.round((parent.width - width) / 2)
                    step: AppBridge.navigation.sheet.step
                }
            })")
                                     .arg(width)
                                     .arg(height)
                                     .toUtf8();
        QObject* root = rig.harness.loadInline(scene);
        // A fatal assertion returns from this helper only. The calling test runs on, with `sheet`
        // still null if the scene did not load.
        ASSERT_NE(root, nullptr);
        sheet = root->property("sheet").value<QQuickItem*>();
        ASSERT_NE(sheet, nullptr);
        rig.draw();
    }

    QQuickItem* item(const QString& name) const { return rig.harness.findItem(name); }
    // isVisible() on a Qt Quick item is also false when an ancestor is hidden, so an item inside a
    // hidden step counts as not shown. A missing item gives false too.
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // The footer's visible buttons, left to right, as "text=objectName".
    Texts footer() const {
        // Pairs sort by their first member, so the x position decides the order and the text only
        // breaks a tie. The order of the names below has no effect on the result.
        std::vector<std::pair<double, std::string>> found;
        for (const char* name :
             {"endOfMeeting.skipAI", "endOfMeeting.skipNaming", "endOfMeeting.back",
              "endOfMeeting.resume", "endOfMeeting.continue", "endOfMeeting.openMeeting"}) {
            QQuickItem* button = item(QString::fromLatin1(name));
            if (!button || !button->isVisible()) continue;
            // Taken in scene coordinates, because buttons under different parents could not be
            // compared by their own x.
            const double x = button->mapToScene(QPointF(0, 0)).x();
            found.emplace_back(x, button->property("text").toString().toStdString() + "=" + name);
        }
        std::sort(found.begin(), found.end());
        Texts texts;
        for (const auto& entry : found) texts.push_back(entry.second);
        return texts;
    }
    // Draws after the click, so that a check on the next line sees the step the click led to. If
    // the button is missing the failure carries its name, but only this helper returns.
    void press(const char* name) {
        QQuickItem* button = item(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        rig.harness.click(button);
        rig.draw();
    }
    // Gives 0 both when no sheet is open and when a sheet of another kind is. Tests use 0 to mean
    // that this sheet has closed.
    int step() const {
        const auto& shown = navigationOf(*rig.testing.model).sheet.get();
        return shown && shown->kind == SheetKind::Kind::endOfMeeting ? int(shown->step) : 0;
    }
    // Reads the order from the sheet's model and not from the drawn entries. An index past the end
    // gives an empty string, so a short list fails the comparison instead of being read out of
    // range.
    QString templateName(int index) const {
        const auto list = sheet->property("sheetModel")
                              .value<QObject*>()
                              ->property("templates")
                              .value<QList<EndOfMeetingEntryFace>>();
        return index < list.size() ? list[index].name() : QString();
    }
    // Null when the library has no template of that name or its entry is not made. Callers that
    // use the result at once depend on the name being in their library.
    QQuickItem* entry(const char* name) const {
        return item(QStringLiteral("endOfMeeting.template.") + QString::fromUtf8(name));
    }
};

// Each expected list is in left-to-right order and complete, so an extra visible button fails a
// case just as a missing one does.
TEST(EndOfMeetingSheet, FooterOfEachStep) {
    struct Case {
        int step;
        bool aiOn;
        Texts expected;
    };
    // AI changes only the last button's text on step 3. The object name stays
    // "endOfMeeting.openMeeting", so tests can press it without knowing whether AI is on.
    const std::vector<Case> cases{
        {1,
         true,
         {"Skip naming=endOfMeeting.skipNaming", "Resume recording=endOfMeeting.resume",
          "Continue=endOfMeeting.continue"}},
        {2, true, {"Back=endOfMeeting.back", "Continue=endOfMeeting.continue"}},
        {3,
         true,
         {"Skip AI, keep transcript only=endOfMeeting.skipAI", "Back=endOfMeeting.back",
          "Write summary=endOfMeeting.openMeeting"}},
        {3,
         false,
         {"Skip AI, keep transcript only=endOfMeeting.skipAI", "Back=endOfMeeting.back",
          "Open meeting=endOfMeeting.openMeeting"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << (c.aiOn ? " AI on" : " AI off"));
        // A new rig for each case keeps the step and the AI setting of one case out of the next.
        EndSheetRig rig({endTemplate("General")}, {"s1"}, c.aiOn);
        rig.open(c.step);
        EXPECT_EQ(rig.footer(), c.expected);
    }

    // AI turned off while step 3 shows changes the button and the block.
    EndSheetRig rig;
    rig.open(3);
    EXPECT_EQ(rig.item(QStringLiteral("endOfMeeting.openMeeting"))->property("text").toString(),
              QStringLiteral("Write summary"));
    // Switched on the session while the sheet stays open, so the texts below can only be right if
    // they follow the session's change.
    rig.rig.testing.live->setAIEnabled(false);
    rig.rig.draw();
    EXPECT_EQ(rig.item(QStringLiteral("endOfMeeting.openMeeting"))->property("text").toString(),
              QStringLiteral("Open meeting"));
    QObject* sheetModel = rig.sheet->property("sheetModel").value<QObject*>();
    EXPECT_EQ(sheetModel->property("generateTitle").toString(),
              QStringLiteral("AI is off for this meeting"));
    EXPECT_EQ(sheetModel->property("privacy").toString(),
              QStringLiteral("Nothing leaves this computer"));
}

// Each block builds its own rig, because the buttons change the session, the store and the
// navigation for good.
TEST(EndOfMeetingSheet, EachButtonDoesItsPart) {
    {
        SCOPED_TRACE("skip naming drops the typed names");
        EndSheetRig rig;
        rig.open(1);
        // The click gives the field the focus, and the typed keys then go to whichever item has
        // it.
        rig.rig.harness.click(rig.item(QStringLiteral("endOfMeeting.speaker.s1")));
        rig.rig.harness.type(QStringLiteral("Lan"));
        rig.press("endOfMeeting.skipNaming");
        EXPECT_EQ(rig.step(), 2);
        // "Speaker 1" is the name shown for s1 while it has none, so the typed "Lan" did not reach
        // the session.
        EXPECT_EQ(rig.rig.testing.live->displayName("s1"), "Speaker 1");
        // Going back shows that the draft was emptied too. Without this a "Lan" left in the field
        // could still be committed by a later Continue.
        rig.press("endOfMeeting.back");
        EXPECT_EQ(rig.step(), 1);
        EXPECT_EQ(rig.item(QStringLiteral("endOfMeeting.speaker.s1"))->property("text").toString(),
                  QString());
    }
    {
        SCOPED_TRACE("continue commits, back keeps what was committed");
        EndSheetRig rig;
        rig.open(1);
        rig.rig.harness.click(rig.item(QStringLiteral("endOfMeeting.speaker.s1")));
        rig.rig.harness.type(QStringLiteral("Lan"));
        rig.press("endOfMeeting.continue");
        EXPECT_EQ(rig.step(), 2);
        // Leaving step 1 by Continue is what writes the name, already before the finish. The two
        // Back presses further down go from 3 to 1 and must not take it away.
        EXPECT_EQ(rig.rig.testing.live->displayName("s1"), "Lan");
        rig.press("endOfMeeting.continue");
        EXPECT_EQ(rig.step(), 3);
        rig.press("endOfMeeting.back");
        rig.press("endOfMeeting.back");
        EXPECT_EQ(rig.step(), 1);
        EXPECT_EQ(rig.rig.testing.live->displayName("s1"), "Lan");
    }
    {
        SCOPED_TRACE("resume closes the sheet first, then resumes once");
        EndSheetRig rig;
        rig.open(1);
        // Gets one entry for each change of the session's state, telling whether the sheet slot
        // was still filled at that moment. The single false expected below proves two things: the
        // slot was empty before the state changed, and the state changed once.
        std::vector<bool> sheetOpenAtResume;
        // Connected after the rig is built, so the start and the pause of the setup are not
        // counted.
        QObject::connect(rig.rig.testing.live.get(), &Model::LiveSession::changed,
                         [&](Model::LiveSession::Topic topic) {
                             if (topic == Model::LiveSession::Topic::state)
                                 sheetOpenAtResume.push_back(
                                     navigationOf(*rig.rig.testing.model).sheet.get().has_value());
                         });
        rig.press("endOfMeeting.resume");
        EXPECT_EQ(rig.rig.testing.live->commandCalls, Texts{"resume"});
        EXPECT_EQ(sheetOpenAtResume, std::vector<bool>{false});
    }
    // `summaries` is the full list of AI requests the store should have recorded. Empty means that
    // none was made.
    struct Finish {
        const char* button;
        bool aiOn;
        Texts summaries;
    };
    for (const Finish& f : std::vector<Finish>{{"endOfMeeting.skipAI", true, {}},
                                               {"endOfMeeting.openMeeting", true, {"summary m1 "}},
                                               {"endOfMeeting.openMeeting", false, {}}}) {
        SCOPED_TRACE(::testing::Message() << f.button << (f.aiOn ? " AI on" : " AI off"));
        EndSheetRig rig({endTemplate("General")}, {"s1"}, f.aiOn);
        // Allowed in all three cases, so where no summary is requested the reason is the button or
        // the session's AI setting, and not the stored meeting's permission.
        rig.rig.testing.store->setAIAllowed("m1", true);
        rig.open(3);
        rig.press(f.button);
        // Checked before runAll(), so the sheet has to close on the press itself and not when the
        // queued finish work is done.
        EXPECT_EQ(rig.step(), 0);
        rig.rig.runAll();
        EXPECT_EQ(rig.rig.testing.live->commandCalls, Texts{"finish"});
        EXPECT_EQ(rig.rig.testing.store->aiRequests, f.summaries);
        // The three ways out lead to the same place, the summary tab of m1, even when no summary
        // was asked for.
        EXPECT_EQ(navigationOf(*rig.rig.testing.model).screen.get(),
                  Model::Screen::detail("m1", Model::DetailTab::summary));
    }
}

// One walk through the three steps with the keyboard. The state carries over from part to part, so
// the order of the key presses matters.
TEST(EndOfMeetingSheet, ReturnPressesThePrimaryButtonButNotInANameField) {
    EndSheetRig rig;
    rig.open(1);
    rig.rig.harness.click(rig.item(QStringLiteral("endOfMeeting.speaker.s1")));
    rig.rig.harness.type(QStringLiteral("Lan"));
    rig.rig.harness.key(Qt::Key_Return);
    rig.rig.draw();
    // The field's Return commits the names and goes no further.
    EXPECT_EQ(rig.step(), 1);
    // The name is already in the session while the step is still 1, so this Return did the commit
    // without the move that Continue adds to it.
    EXPECT_EQ(rig.rig.testing.live->displayName("s1"), "Lan");

    // Escape does nothing; neither does a click on the dim layer.
    rig.rig.harness.key(Qt::Key_Escape);
    EXPECT_EQ(rig.step(), 1);
    // Asks the window's rule directly, because the scene loaded here has the sheet alone and no
    // dim layer to click.
    EXPECT_FALSE(App::scrimCloses(SheetKind::endOfMeeting(1)));

    // Out of the field, Return is the card's.
    rig.rig.harness.key(Qt::Key_Tab);
    EXPECT_FALSE(rig.item(QStringLiteral("endOfMeeting.speaker.s1"))->hasActiveFocus());
    rig.rig.harness.key(Qt::Key_Return);
    rig.rig.draw();
    EXPECT_EQ(rig.step(), 2);
    // Tab reaches the templates; Return there still moves on.
    rig.rig.harness.key(Qt::Key_Tab);
    // Focus lands on "Standup" because the title match makes it the first entry and the chosen
    // one.
    EXPECT_TRUE(rig.entry("Standup")->hasActiveFocus());
    // The entries stand as Standup, General, Interview, so one Down goes to "General", and after
    // Space that is the model's choice.
    rig.rig.harness.key(Qt::Key_Down);
    rig.rig.harness.key(Qt::Key_Space);
    EXPECT_EQ(recordingOf(*rig.rig.testing.model).endOfMeetingTemplate.get(),
              std::optional<std::string>("General"));
    EXPECT_TRUE(rig.entry("General")->hasActiveFocus());
    // The focus is on an entry here. Return must pass it by and reach the card, or the keyboard
    // user would be stuck on step 2.
    rig.rig.harness.key(Qt::Key_Return);
    rig.rig.draw();
    EXPECT_EQ(rig.step(), 3);
    rig.rig.harness.key(Qt::Key_Return);
    EXPECT_EQ(rig.step(), 0);
    rig.rig.runAll();
    EXPECT_EQ(rig.rig.testing.live->commandCalls, Texts{"finish"});
}

TEST(EndOfMeetingSheet, IsNotShownOverARecordingThatIsNotPaused) {
    EndSheetRig rig;
    // Undoes the pause of the setup before the sheet opens, so the sheet meets a recording that is
    // running.
    rig.rig.testing.live->resume();
    rig.open(1);
    // The item exists, since open() found it, but it hides itself at once. The slot is emptied
    // only after the event loop has run, which is why the step is checked after settle().
    EXPECT_FALSE(rig.sheet->isVisible());
    // Nobody could leave it: the sheet closes itself once it is made.
    rig.rig.harness.settle();
    EXPECT_EQ(rig.step(), 0);
}

TEST(EndOfMeetingSheet, IndicatorAndTransition) {
    EndSheetRig rig;
    rig.open(2);
    QQuickItem* indicator = rig.item(QStringLiteral("endOfMeeting.indicator"));
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->property("spoken").toString(), QStringLiteral("Step 2 of 3"));
    std::vector<QQuickItem*> segments;
    // The indicator may have other child items. Only those that declare `segmentStep` are
    // segments, and the count is asserted before their looks are compared.
    for (QQuickItem* child : indicator->childItems())
        if (child->property("segmentStep").isValid()) segments.push_back(child);
    ASSERT_EQ(segments.size(), 3u);
    // The sheet's parent is the scene's root rectangle, which carries the accent token. Comparing
    // with it avoids a fixed colour in the test.
    const QColor accent = rig.sheet->parentItem()->property("accent").value<QColor>();
    Texts look;
    for (QQuickItem* segment : segments) {
        const auto* bar = segment->property("bar").value<QQuickItem*>();
        const auto* label = segment->property("label").value<QQuickItem*>();
        // "fill" stands for any colour other than the accent. On step 2 the first two bars are
        // accented, as reached, and only the current step's label is bold.
        look.push_back(
            (bar->property("color").value<QColor>() == accent ? "accent " : "fill ") +
            std::string(label->property("font").value<QFont>().bold() ? "bold" : "plain"));
    }
    EXPECT_EQ(look, (Texts{"accent plain", "accent bold", "fill plain"}));

    // The two rounds go from step 2 to 3 and then from 3 back to 2. Both have to change the step,
    // because a slot set to the step already shown would start no transition.
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "full motion");
        DesignSystem::EnvironmentOverrides motion;
        // With static motion the content is drawn settled, as the drawing test asks for, and there
        // would be no running transition to look at.
        motion.staticMotion = false;
        motion.reduceMotion = reduce;
        rig.rig.harness.setEnvironment(motion);
        Staging::set(navigationOf(rig.model()).sheet, SheetKind::endOfMeeting(reduce ? 2 : 3));
        rig.rig.harness.settle();
        QQuickItem* area = rig.item(QStringLiteral("endOfMeeting.content"));
        auto* rise = area->property("rise").value<QObject*>();
        // Rising from +8 toward its place (the animation may have begun),
        // or not moving at all.
        const double y = rise->property("y").toDouble();
        if (reduce) {
            EXPECT_EQ(y, 0.0);
        } else {
            EXPECT_GT(y, 0.0);
            EXPECT_LE(y, 8.0);
        }
        // Holds in both rounds: reduced motion takes away the rise but keeps the fade.
        EXPECT_LT(area->opacity(), 1.0);
    }
}

TEST(EndOfMeetingSheet, AMergeToastShowsInTheCardAndUndoes) {
    EndSheetRig rig;
    rig.open(1);
    auto* draft = rig.sheet->property("draft").value<QObject*>();
    // Called on the draft by name, past the row's menu, because the toast is the subject here. The
    // argument types must match the method's for the call to be found.
    QMetaObject::invokeMethod(draft, "mergeNow", Q_ARG(QString, QStringLiteral("s2")),
                              Q_ARG(QString, QStringLiteral("s1")));
    rig.rig.draw();
    QQuickItem* toast = rig.item(QStringLiteral("toast"));
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->isVisible());
    // The toast has to be in the sheet's own item tree. Being visible somewhere in the window is
    // not enough.
    EXPECT_TRUE(rig.sheet->isAncestorOf(toast));
    // The merged speaker's row is removed and not just hidden, so the lookup finds nothing. After
    // the undo the row is back under the same key.
    EXPECT_EQ(rig.item(QStringLiteral("endOfMeeting.row.s2")), nullptr);
    rig.rig.harness.click(rig.item(QStringLiteral("toast.undo")));
    rig.rig.runAll();
    rig.rig.draw();
    EXPECT_NE(rig.item(QStringLiteral("endOfMeeting.row.s2")), nullptr);
}

TEST(EndOfMeetingSheet, TemplateStepOrdersAndChooses) {
    EndSheetRig rig;
    rig.open(2);
    // "Standup" matches the title and comes first though last in the library.
    EXPECT_EQ(rig.templateName(0), QStringLiteral("Standup"));
    EXPECT_EQ(rig.templateName(1), QStringLiteral("General"));
    EXPECT_EQ(rig.templateName(2), QStringLiteral("Interview"));
    // Packs two looks into one number: ten times the border width, plus 1 for a filled mark. A 1.5
    // border with the mark gives 15 + 1 = 16, a 1.0 border without it 10, and a 1.0 border with it
    // 11.
    auto look = [&](const char* name) {
        QQuickItem* e = rig.entry(name);
        auto* face = e->property("background").value<QQuickItem*>();
        return face->property("borderWidth").toDouble() * 10 +
               (e->property("markIcon").toString() == "radio_button_checked" ? 1 : 0);
    };
    EXPECT_EQ(look("Standup"), 16.0);  // 1.5 accent border, filled mark
    EXPECT_EQ(look("General"), 10.0);
    EXPECT_TRUE(rig.entry("Standup")->property("chosen").toBool());
    rig.rig.harness.click(rig.entry("Interview"));
    rig.rig.draw();
    EXPECT_EQ(look("Standup"), 10.0);
    // The chosen "Interview" has the filled mark but keeps the 1.0 border, 10 + 1. "Standup" gets
    // its 1.5 border back only when it is chosen again.
    EXPECT_EQ(look("Interview"), 11.0);
    EXPECT_FALSE(rig.entry("Standup")->property("chosen").toBool());
    rig.rig.harness.click(rig.entry("Standup"));
    rig.rig.draw();
    EXPECT_EQ(look("Standup"), 16.0);
    EXPECT_FALSE(rig.entry("Interview")->property("chosen").toBool());
}

TEST(EndOfMeetingSheet, EmptyLibraryAndLineCounts) {
    {
        EndSheetRig rig({}, {"s1"});
        rig.open(2);
        EXPECT_TRUE(rig.shows(QStringLiteral("endOfMeeting.noTemplates")));
        // An empty library must not block the way: Continue still leads to step 3.
        rig.press("endOfMeeting.continue");
        QObject* sheetModel = rig.sheet->property("sheetModel").value<QObject*>();
        // The library holds nothing, so this name and the four sections below are what the sheet
        // falls back on.
        EXPECT_EQ(sheetModel->property("templateName").toString(), QStringLiteral("General"));
        EXPECT_EQ(sheetModel->property("sections").toStringList(),
                  (QStringList{"Topics", "Decisions", "Open questions", "Action items"}));
        // One line takes the singular, and the recording without lines further down reads "0
        // lines".
        EXPECT_EQ(sheetModel->property("countLine").toString(), QStringLiteral("1 line · 04:05"));
    }
    {
        EndSheetRig rig({endTemplate("General")}, {});
        rig.open(3);
        QObject* sheetModel = rig.sheet->property("sheetModel").value<QObject*>();
        EXPECT_EQ(sheetModel->property("countLine").toString(), QStringLiteral("0 lines · 04:05"));
        EXPECT_FALSE(rig.shows(QStringLiteral("endOfMeeting.noTemplates")));
    }
}

// The session forgets its title and the stored meeting's template moves
// while the finish runs: the meeting still gets what step 2 suggested.
TEST(EndOfMeetingSheet, FinishKeepsTheTemplateSuggestedOnStepTwo) {
    EndSheetRig rig;
    // Set before the finish starts, so the finish waits at the session and the test can change
    // things under it.
    rig.rig.testing.live->holdFinish = true;
    rig.open(2);
    EXPECT_EQ(rig.templateName(0), QStringLiteral("Standup"));
    // Continue is pressed without choosing an entry, so the finish has only the suggestion to go
    // by.
    rig.press("endOfMeeting.continue");
    rig.press("endOfMeeting.skipAI");
    rig.rig.harness.settle();
    // An empty title matches no template and the stored meeting now says "Interview", so a
    // suggestion worked out from here on is a different one. The next check confirms that, which
    // gives the last one its force.
    rig.rig.testing.live->setTitle("");
    rig.rig.testing.store->setTemplate("m1", "Interview");
    EXPECT_EQ(recordingOf(*rig.rig.testing.model).suggestedEndTemplate(),
              std::optional<std::string>("Interview"));
    rig.rig.testing.live->releaseFinish();
    rig.rig.runAll();
    // "Standup" overwrites the "Interview" set during the wait, so the template was settled before
    // the finish was released.
    EXPECT_EQ(rig.rig.testing.store->meeting("m1")->template_, "Standup");
}

// Four shots in two schemes and two window widths make 16 drawings, each on a rig of its own. The
// layout checks run whether or not the drawings are kept.
TEST(EndOfMeetingSheet, DrawsEachStepInBothSchemesAndSizes) {
    struct Shot {
        const char* name;
        int step;
        bool aiOn;
    };
    for (const Shot& shot : std::vector<Shot>{{"step1", 1, true},
                                              {"step2", 2, true},
                                              {"step3", 3, true},
                                              {"step3-ai-off", 3, false}}) {
        for (const bool dark : {false, true}) {
            for (const double width : {520.0, 1100.0}) {
                SCOPED_TRACE(::testing::Message()
                             << shot.name << (dark ? " dark " : " light ") << width);
                EndSheetRig rig({endTemplate("General", {"Summary"}, "Everything that was said."),
                                 endTemplate("Interview"),
                                 endTemplate("Standup", {"Wins", "Blockers"}, "Daily check-in.")},
                                {"s1", "s2", "s1"}, shot.aiOn);
                DesignSystem::EnvironmentOverrides overrides;
                overrides.colorScheme =
                    dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
                // Drawn settled, not halfway through the step's fade.
                overrides.staticMotion = true;
                // Set before open(), so the sheet is created in the right scheme and without
                // motion.
                rig.rig.harness.setEnvironment(overrides);
                rig.open(shot.step, width, 700);
                EXPECT_EQ(rig.item(QStringLiteral("endOfMeeting.content"))->opacity(), 1.0);
                const QImage image = rig.rig.harness.grab();
                ASSERT_FALSE(image.isNull());
                // Names are built from shot, scheme and width, as in "step3-ai-off-dark-520.png".
                // Without the variable nothing is written.
                if (const char* folder = std::getenv("ORVO_END_SHEET_PNG"))
                    image.save(QStringLiteral("%1/%2-%3-%4.png")
                                   .arg(QString::fromLocal8Bit(folder),
                                        QString::fromLatin1(shot.name), dark ? "dark" : "light")
                                   .arg(int(width)));
                // The footer's last button ends inside the card.
                QQuickItem* last =
                    rig.item(shot.step == 3 ? QStringLiteral("endOfMeeting.openMeeting")
                                            : QStringLiteral("endOfMeeting.continue"));
                const QRectF box =
                    last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
                // The card is centred in the window, so its box and the button's are both mapped
                // to the scene before their edges are compared.
                const QRectF card = rig.sheet->mapRectToScene(
                    QRectF(0, 0, rig.sheet->width(), rig.sheet->height()));
                // Stricter than lying inside the card: the button must leave at least 21.5 free at
                // the right, so a footer too wide for the 520 window fails here.
                EXPECT_LE(box.right(), card.right() - 21.5);
                EXPECT_LE(box.bottom(), card.bottom());
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
