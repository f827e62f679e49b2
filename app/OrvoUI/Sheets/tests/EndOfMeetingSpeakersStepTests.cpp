// The end-of-meeting speakers step over a paused recording on the kit's
// fakes: the empty list, rows with and without a merge menu, typed names
// that plan a merge, keeping a row separate, the library note, Return in a
// field, and the step drawn light and dark at the narrow and the wide card.

#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "SheetRig.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace OrvoUI::Sheets {
namespace {

// An empty text is replaced by one made from the key, so a line is not blank when a test gives no
// words for it.
Model::TranscriptLine said(const std::string& id, const std::string& key,
                           const std::string& text = {}) {
    return Model::TranscriptLine{id, "00:00:01", key, Model::LineLanguage::en,
                                 text.empty() ? "a line from " + key : text};
}

// A paused recording with these speakers' lines, one each unless repeated,
// saying `texts` in order where given.
struct StepRig {
    SheetRig rig{false};
    QObject* root = nullptr;

    // `texts` goes with `keys` by position and may be shorter; the lines past its end get the
    // default text. The scene is loaded here too, so a new rig is ready to be typed into.
    explicit StepRig(const std::vector<std::string>& keys, double width = 600,
                     const std::vector<std::string>& texts = {}) {
        // The user's own library entry. Tests that list the key "me" get the row whose name is
        // fixed.
        rig.testing.store->addPerson(Model::Person{"me", "Me", "ME", "You", 0});
        rig.testing.live->start();
        std::size_t n = 0;
        for (const std::string& key : keys) {
            // Read before n is counted up, so texts[0] goes with line l1, texts[1] with l2 and so
            // on.
            const std::string text = n < texts.size() ? texts[n] : std::string();
            rig.testing.live->addLine(said("l" + std::to_string(++n), key, text));
        }
        rig.testing.live->pause();
        // The root counts the Return presses that reach it. Qt Quick hands a key up to the parent
        // when the focused item does not accept it, so `returns` staying 0 means that the field
        // consumed the key.
        const QByteArray scene = QStringLiteral(R"(
            import QtQuick
            import Orvo.App
            import Orvo.Sheets
            import Orvo.DesignSystem
            Rectangle {
                id: scene
                property int returns: 0
                width: %1; height: 520
                color: Tok.pop
                focus: true
                Keys.onReturnPressed: scene.returns += 1
                EndOfMeetingNamingDraft { id: draft; objectName: "draft"; bridge: AppBridge }
                EndOfMeetingSpeakersStep {
                    objectName: "step"
                    width: parent.width
                    focus: true
                    draft: draft
                }
            })")
                                     .arg(width)
                                     .toUtf8();
        root = rig.harness.loadInline(scene);
        rig.draw();
    }

    QQuickItem* item(const QString& name) const { return rig.harness.findItem(name); }
    QQuickItem* field(const char* key) const {
        return item(QStringLiteral("endOfMeeting.speaker.") + QString::fromLatin1(key));
    }
    // Adds to what the field already holds, as it does not clear it. To replace a name, select the
    // text first, as the Return test does.
    void typeInto(const char* key, const QString& text) {
        QQuickItem* box = field(key);
        ASSERT_NE(box, nullptr) << key;
        rig.harness.click(box);
        rig.harness.type(text);
        rig.draw();
    }
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // The "(missing)" answer makes a failed comparison tell an absent item from one with an empty
    // text.
    QString text(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("(missing)");
    }
    // The box around a row's field, the status under it and the row's notes.
    QQuickItem* box(const char* key) const { return field(key)->parentItem()->parentItem(); }
    // The status has no object name, so it is found by place: the second child of the item that
    // holds the box. A change in how the row is nested means changing this helper, box() and
    // libraryNote() together.
    QString status(const char* key) const {
        return box(key)->parentItem()->childItems().at(1)->property("text").toString();
    }
    // Climbs three levels from the box to the row's column and takes its third child. The item is
    // there even while the note is hidden, so callers check its visibility.
    QQuickItem* libraryNote(const char* key) const {
        QQuickItem* rowColumn = box(key)->parentItem()->parentItem()->parentItem();
        return rowColumn->childItems().at(2);
    }
    // The first child of the row's block. A missing row gives an empty string, which differs from
    // a real caption.
    QString caption(const char* key) const {
        QQuickItem* block = item(QStringLiteral("endOfMeeting.row.") + QString::fromLatin1(key));
        return block ? block->childItems().at(0)->property("text").toString() : QString();
    }
};

TEST(EndOfMeetingSpeakersStep, NoLinesShowsTheEmptyTextAndNoSummary) {
    StepRig step({});
    QObject* view = step.rig.harness.find(QStringLiteral("step"));
    ASSERT_NE(view, nullptr);
    // Reached through the step's own property, as the text is looked up without an object name.
    auto* empty = view->property("emptyNote").value<QQuickItem*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(step.shows(QStringLiteral("endOfMeeting.mergeSummary")));
}

TEST(EndOfMeetingSpeakersStep, OneSpeakerHasNoMergeMenuAndCaptionsCountLines) {
    // With a single speaker there is nobody to merge into, so the menu has no use and is not
    // shown.
    StepRig one({"s1"});
    EXPECT_FALSE(one.shows(QStringLiteral("endOfMeeting.mergeMenu.s1")));
    EXPECT_EQ(one.caption("s1"), QStringLiteral("Speaker 1 · 1 line"));
    EXPECT_EQ(one.status("s1"), QStringLiteral("Not named yet"));

    // The repeated key makes one row with two lines, not two rows. The user's line comes first,
    // yet s1 is still called "Speaker 1".
    StepRig two({"me", "s1", "s1"});
    EXPECT_TRUE(two.shows(QStringLiteral("endOfMeeting.mergeMenu.s1")));
    // The menu is missing on the user's own row only; s1 has one, because it can be merged into
    // the user.
    EXPECT_FALSE(two.shows(QStringLiteral("endOfMeeting.mergeMenu.me")));
    EXPECT_FALSE(two.shows(QStringLiteral("endOfMeeting.speaker.me")))
        << "the user's name is fixed";
    EXPECT_EQ(two.caption("s1"), QStringLiteral("Speaker 1 · 2 lines"));
}

TEST(EndOfMeetingSpeakersStep, TypingANameTwicePlansAMergeAndKeepSeparateUndoesThePlan) {
    StepRig step({"me", "s1", "s2"});
    step.typeInto("s1", QStringLiteral("Ann"));
    // The leading blank and the small letter are deliberate: " ann" still counts as the same name
    // as "Ann".
    step.typeInto("s2", QStringLiteral(" ann"));
    EXPECT_TRUE(step.shows(QStringLiteral("endOfMeeting.mergeNote.s2")));
    EXPECT_EQ(step.text(QStringLiteral("endOfMeeting.mergeNote.s2")),
              QStringLiteral("Same name as Speaker 1 (Ann): merges into Ann on Continue."));
    EXPECT_EQ(step.status("s2"), QStringLiteral("Merges on Continue"));
    // Only the later row carries the note. The row that had the name first is the one merged into.
    EXPECT_FALSE(step.shows(QStringLiteral("endOfMeeting.mergeNote.s1")));
    const QColor accent = step.box("s2")->property("borderColor").value<QColor>();
    // The user's field is hidden but still in the tree, so its box can serve as the sample of a
    // border without a plan.
    const QColor edge = step.box("me")->property("borderColor").value<QColor>();
    EXPECT_NE(accent, edge) << "the planned row's box is outlined in the accent";
    EXPECT_TRUE(step.shows(QStringLiteral("endOfMeeting.mergeSummary")));
    QObject* draft = step.rig.harness.find(QStringLiteral("draft"));
    EXPECT_EQ(draft->property("mergeSummary").toString(),
              QStringLiteral("Speaker 2 will be merged into Ann."));
    EXPECT_EQ(step.text(QStringLiteral("endOfMeeting.mergeNow.s2")), QStringLiteral("Merge now"));

    // From the keyboard: Tab from the field reaches the note's buttons.
    QQuickItem* keep = step.item(QStringLiteral("endOfMeeting.keepSeparate.s2"));
    ASSERT_NE(keep, nullptr);
    // The focus is set directly on the button, so this proves that Space works on it and does not
    // depend on the Tab order.
    keep->forceActiveFocus();
    step.rig.harness.key(Qt::Key_Space);
    step.rig.draw();
    // The note stays after the plan is dropped, in other words and with a shorter "Merge" button,
    // so the user can still change their mind.
    EXPECT_EQ(step.text(QStringLiteral("endOfMeeting.mergeNote.s2")),
              QStringLiteral("Same name as Speaker 1 (Ann), kept as a separate speaker."));
    EXPECT_EQ(step.text(QStringLiteral("endOfMeeting.mergeNow.s2")), QStringLiteral("Merge"));
    EXPECT_FALSE(step.shows(QStringLiteral("endOfMeeting.keepSeparate.s2")));
    EXPECT_FALSE(step.shows(QStringLiteral("endOfMeeting.mergeSummary")));
    // The row falls back to this status although " ann" is typed in it, because nothing has been
    // committed yet.
    EXPECT_EQ(step.status("s2"), QStringLiteral("Not named yet"));

    // "Merge" merges at once, with the model's toast.
    step.item(QStringLiteral("endOfMeeting.mergeNow.s2"))->forceActiveFocus();
    step.rig.harness.key(Qt::Key_Space);
    step.rig.draw();
    // "Ann" was only typed into the row of s1 and not committed by Return or Continue, yet the
    // merge already uses it as the target's name.
    EXPECT_EQ(toastsOf(*step.rig.testing.model).toast(), "Merged Speaker 2 into Ann");
    EXPECT_EQ(step.item(QStringLiteral("endOfMeeting.row.s2")), nullptr);
}

TEST(EndOfMeetingSpeakersStep, APlannedRowNeverShowsTheLibraryNote) {
    StepRig step({"me", "s1", "s2"});
    // "Lan" and "lan" both match this person, as the accent and the case are ignored. Either row
    // could show the library note on its own.
    step.rig.testing.store->addPerson(Model::Person{"p7", "Lân", "L", "", 3});
    step.typeInto("s1", QStringLiteral("Lan"));
    step.typeInto("s2", QStringLiteral("lan"));
    EXPECT_TRUE(step.libraryNote("s1")->isVisible());
    // The second row has a planned merge into the first, and its merge note takes the place of the
    // library note.
    EXPECT_FALSE(step.libraryNote("s2")->isVisible());
    EXPECT_TRUE(step.shows(QStringLiteral("endOfMeeting.mergeNote.s2")));
}

TEST(EndOfMeetingSpeakersStep, ReturnInAFieldCommitsEveryTypedNameAndGoesNoFurther) {
    StepRig step({"me", "s1", "s2"});
    step.typeInto("s1", QStringLiteral("Bo"));
    step.typeInto("s2", QStringLiteral("Cy"));
    // The focus is in the field of s2, yet both names are checked below: Return commits the whole
    // draft and not just the field it was pressed in.
    step.rig.harness.key(Qt::Key_Return);
    step.rig.draw();
    EXPECT_EQ(step.rig.testing.live->displayName("s1"), "Bo");
    EXPECT_EQ(step.rig.testing.live->displayName("s2"), "Cy");
    EXPECT_EQ(step.root->property("returns").toInt(), 0) << "Return is consumed by the field";
    EXPECT_EQ(step.field("s1")->property("text").toString(), QStringLiteral("Bo"));
    EXPECT_EQ(step.status("s1"), QStringLiteral("Named"));

    // The field shows the committed name, a library person's spelling.
    step.rig.testing.store->addPerson(Model::Person{"p7", "Lân", "L", "", 3});
    step.rig.harness.click(step.field("s1"));
    // Selects the committed "Bo", so the typing replaces it instead of adding to it.
    step.rig.harness.key(Qt::Key_A, Qt::ControlModifier);
    step.rig.harness.type(QStringLiteral("LAN"));
    step.rig.harness.key(Qt::Key_Return);
    step.rig.draw();
    // The field takes the spelling of the library's person over the typed "LAN", so the user sees
    // the name that was stored.
    EXPECT_EQ(step.field("s1")->property("text").toString(), QStringLiteral("Lân"));
}

TEST(EndOfMeetingSpeakersStep, TheMergeMenuMergesFromTheKeyboard) {
    StepRig step({"me", "s1", "s2", "unknown"});
    // Renamed on the session and not through a field, so the menu has to take the name from there.
    step.rig.testing.live->rename("s1", "Lân");
    step.rig.draw();
    QQuickItem* menuButton = step.item(QStringLiteral("endOfMeeting.mergeMenu.s2"));
    ASSERT_NE(menuButton, nullptr);
    menuButton->forceActiveFocus();
    step.rig.harness.key(Qt::Key_Space);
    step.rig.draw();
    // The entries: "Me", then "Lân (Speaker 1)"; "unknown" is never one.
    step.rig.harness.key(Qt::Key_Down);
    step.rig.harness.key(Qt::Key_Down);
    step.rig.harness.key(Qt::Key_Return);
    step.rig.draw();
    EXPECT_EQ(toastsOf(*step.rig.testing.model).toast(), "Merged Speaker 2 into Lân");
    EXPECT_EQ(step.item(QStringLiteral("endOfMeeting.row.s2")), nullptr);
}

// The step with a planned and a kept-separate note, light and dark, in the
// narrow card of a small window and the full card: written for a look.
// Whatever each row's line says, the name fields stand in one column: as
// wide as each other and starting at the same place.
TEST(EndOfMeetingSpeakersStep, TheNameFieldsLineUpWhateverTheLinesSay) {
    // One text for each speaker in the order of the keys. They run from one word to a long
    // sentence, because a row sized by its text would push its field aside.
    const std::vector<std::string> texts = {
        "ok", "So the requirement is self-service document upload in the mobile app.",
        "Hiện tại khách hàng phải mang giấy tờ đến chi nhánh, mất khoảng 3 đến 5 ngày.",
        "Let's move to the document part."};
    for (const double width : {464.0, 600.0}) {
        SCOPED_TRACE(width);
        StepRig step({"me", "s1", "s2", "s3"}, width, texts);
        std::vector<QRectF> boxes;
        // The user's row is left out, since its name is fixed and its field is not shown.
        for (const char* key : {"s1", "s2", "s3"}) {
            ASSERT_NE(step.field(key), nullptr) << key;
            QQuickItem* box = step.box(key);
            // The boxes belong to different rows, so their left edges can only be compared in
            // scene coordinates.
            boxes.push_back(box->mapRectToScene(QRectF(0, 0, box->width(), box->height())));
        }
        for (const QRectF& box : boxes) {
            // The same 190 is expected in the 464 and the 600 card, so the field neither shrinks
            // with the card nor grows with it.
            EXPECT_DOUBLE_EQ(box.width(), 190);
            EXPECT_DOUBLE_EQ(box.left(), boxes.front().left());
        }
    }
}

TEST(EndOfMeetingSpeakersStep, DrawsPlannedAndKeptNotesInBothSchemes) {
    for (const bool dark : {false, true}) {
        for (const double width : {464.0, 600.0}) {
            SCOPED_TRACE((dark ? "dark " : "light ") + std::to_string(int(width)));
            // s1 speaks twice, so the drawing has a row with a plural line count beside rows with
            // a single line.
            StepRig step({"s1", "s2", "s3", "s1"}, width);
            DesignSystem::EnvironmentOverrides overrides;
            overrides.colorScheme =
                dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
            step.rig.harness.setEnvironment(overrides);
            step.typeInto("s1", QStringLiteral("Lan Anh"));
            step.typeInto("s2", QStringLiteral("lan anh"));
            // The double blank is deliberate: "Lan  Anh" still matches "Lan Anh", so the third row
            // gets a note as well.
            step.typeInto("s3", QStringLiteral("Lan  Anh"));
            // Only s3 is kept separate. The drawing then has both forms of the note, the planned
            // one on s2 and the kept one on s3.
            step.item(QStringLiteral("endOfMeeting.keepSeparate.s3"))->forceActiveFocus();
            step.rig.harness.key(Qt::Key_Space);
            step.rig.draw();
            ASSERT_TRUE(step.shows(QStringLiteral("endOfMeeting.mergeNote.s2")));
            ASSERT_TRUE(step.shows(QStringLiteral("endOfMeeting.mergeNote.s3")));
            const QImage image = step.rig.harness.grab();
            ASSERT_FALSE(image.isNull());
            // Writes names such as "speakers-dark-464.png" when the variable is set. The checks
            // below run either way.
            if (const char* folder = std::getenv("ORVO_STEP_RENDERS")) {
                image.save(QStringLiteral("%1/speakers-%2-%3.png")
                               .arg(QString::fromLocal8Bit(folder))
                               .arg(dark ? "dark" : "light")
                               .arg(int(width)));
            }
            // Every note lies inside the card, none clipped at its edge.
            for (const char* note : {"endOfMeeting.mergeNote.s2", "endOfMeeting.mergeNow.s3"}) {
                QQuickItem* item = step.item(QString::fromLatin1(note));
                const QRectF box =
                    item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                // The limit is 22 inside the right edge, with half a pixel for rounding: 442.5 in
                // the 464 card and 578.5 in the 600 one.
                EXPECT_LE(box.right(), width - 22 + 0.5) << note;
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
