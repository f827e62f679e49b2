// The delete-meeting and delete-audio alerts: each acts on the meeting its
// sheet was opened with, whatever the screen is by then; no meeting names
// "this meeting" and only closes; the audio alert's lead by library, its
// toast after it closed and the undo; buttons, order and keys.

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "SheetRig.h"

#include <QAccessible>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

// Returns QML for either alert type on one meeting, under the object name the helpers search for.
// Passing both values to one `arg` call fills both places in a single pass, so a percent sign in
// the first can't be taken for a place to fill.
QString deletionAlert(const char* type, const char* meetingID) {
    return QStringLiteral(R"(%1 {
        objectName: "popup"
        meetingID: "%2"
    })")
        .arg(QString::fromLatin1(type), QString::fromLatin1(meetingID));
}

// `part` names a property of the alert that holds a text item, such as `title` or `message`. The
// result is the item's full text, even where the drawn text is cut short. A missing alert or item
// gives a text that no test expects.
QString alertText(SheetRig& rig, const char* part) {
    QObject* alert = rig.harness.find("popup");
    QObject* item = alert ? alert->property(part).value<QObject*>() : nullptr;
    return item ? item->property("text").toString() : QStringLiteral("(missing)");
}

// Sets the sheet in the model and nothing more; the alert itself is loaded separately. Tests open
// the sheet so that they can check that the alert clears it.
void openSheetOn(SheetRig& rig, Model::SheetKind sheet) {
    Staging::set(navigationOf(*rig.testing).sheet, std::move(sheet));
}

TEST(DeleteMeetingAlert, DeletesTheMeetingItWasOpenedWithAfterTheScreenMoved) {
    SheetRig rig;
    libraryOf(*rig.testing).renameMeeting("m1", "Weekly sync");
    navigationOf(*rig.testing).go(Model::Screen::detail("m1", Model::DetailTab::info));
    openSheetOn(rig, Model::SheetKind::deleteMeeting("m1"));
    ASSERT_NE(rig.load(deletionAlert("DeleteMeetingAlert", "m1")), nullptr);
    EXPECT_EQ(alertText(rig, "title"), QString::fromUtf8("Delete “Weekly sync”?"));

    // The screen now shows another meeting while the alert is still up for m1. If confirm took its
    // meeting from the screen, m2 would be the one deleted.
    navigationOf(*rig.testing).go(Model::Screen::detail("m2", Model::DetailTab::summary));
    rig.harness.click(rig.harness.findItem("deleteMeeting.confirm"));
    EXPECT_EQ(toastsOf(*rig.testing).toast().value_or(""), "Meeting deleted");
    // The toast is there right after the click, but the store is checked after `runAll`, since a
    // deletion first stays pending while it can still be undone.
    rig.runAll();
    EXPECT_FALSE(rig.testing.store->meeting("m1").has_value());
    EXPECT_TRUE(rig.testing.store->meeting("m2").has_value());
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), std::nullopt);
}

TEST(DeleteMeetingAlert, WithoutAMeetingNamesThisMeetingAndOnlyCloses) {
    SheetRig rig;
    openSheetOn(rig, Model::SheetKind::of(Model::SheetKind::Kind::deleteMeeting));
    ASSERT_NE(rig.load(deletionAlert("DeleteMeetingAlert", "")), nullptr);
    EXPECT_EQ(alertText(rig, "title"), QString::fromUtf8("Delete “this meeting”?"));
    // Compared again after `runAll`, so a deletion that came late would still change the count.
    // The missing toast shows as well that nothing was reported as deleted.
    const auto before = rig.testing.store->meetings().size();
    rig.harness.click(rig.harness.findItem("deleteMeeting.confirm"));
    rig.runAll();
    EXPECT_EQ(rig.testing.store->meetings().size(), before);
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), std::nullopt);
    EXPECT_EQ(toastsOf(*rig.testing).toast(), std::nullopt);
    EXPECT_FALSE(rig.harness.find("popup")->property("opened").toBool());
}

// Titles have no length limit: the alert's title keeps three lines, so
// the alert keeps its buttons in the window; the title held and the
// dialog's name stay whole.
TEST(DeleteMeetingAlert, ALongTitleKeepsTheAlertsButtonsInTheWindow) {
    const auto titleOf = [](SheetRig& rig) {
        return rig.harness.find("popup")->property("title").value<QQuickItem*>();
    };
    // A short title in a rig of its own gives the height of one line, so the limit of three lines
    // below doesn't depend on the font.
    SheetRig shortRig;
    libraryOf(*shortRig.testing).renameMeeting("m1", "Weekly sync");
    openSheetOn(shortRig, Model::SheetKind::deleteMeeting("m1"));
    ASSERT_NE(shortRig.load(deletionAlert("DeleteMeetingAlert", "m1")), nullptr);
    const double oneLine = titleOf(shortRig)->height();
    ASSERT_GT(oneLine, 0);

    // The phrase is 45 characters long with its last space, so the loop adds it 54 times and stops
    // at 2430. Without the final space 2429 remain.
    std::string title;
    while (title.size() < 2400) title += "Quarterly lending operations steering review ";
    title.pop_back();  // a rename trims the title
    SheetRig rig;
    libraryOf(*rig.testing).renameMeeting("m1", title);
    openSheetOn(rig, Model::SheetKind::deleteMeeting("m1"));
    ASSERT_NE(rig.load(deletionAlert("DeleteMeetingAlert", "m1")), nullptr);
    QQuickItem* shown = titleOf(rig);
    // One point more than three lines leaves room for rounding.
    EXPECT_LE(shown->height(), 3 * oneLine + 1);
    // Shows that the title really was too long for its space. Without this, the height check would
    // also pass for a title that simply fitted.
    EXPECT_TRUE(shown->property("truncated").toBool());
    EXPECT_EQ(alertText(rig, "title").toStdString(), "Delete “" + title + "”?");
    const double windowHeight = rig.harness.window()->height();
    // Both buttons are measured in window coordinates and must lie between the window's top and
    // bottom edges, where they can still be clicked.
    for (const char* button : {"deleteMeeting.confirm", "deleteMeeting.cancel"}) {
        SCOPED_TRACE(button);
        QQuickItem* item = rig.harness.findItem(button);
        ASSERT_NE(item, nullptr);
        const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        EXPECT_GE(at.top(), 0);
        EXPECT_LE(at.bottom(), windowHeight);
    }
}

TEST(DeleteAudioAlert, ClosesBeforeItsToastAndTheUndoRestoresTheFiles) {
    SheetRig rig;
    rig.testing.store->addAudio("m1", {7, 8});
    navigationOf(*rig.testing).go(Model::Screen::detail("m1", Model::DetailTab::info));
    openSheetOn(rig, Model::SheetKind::deleteAudio("m1"));
    ASSERT_NE(rig.load(deletionAlert("DeleteAudioAlert", "m1")), nullptr);
    EXPECT_TRUE(alertText(rig, "message").startsWith("The audio will be removed."));

    // Notes at each toast change whether the sheet was still open, which can't be told afterwards.
    // It has to be connected before the click, and it holds references to locals of this test.
    std::vector<bool> sheetOpenAtToast;
    connectChanged(*rig.testing.model, [&](auto topic) {
        if (topic == Model::AppModelToastsTopic::toast)
            sheetOpenAtToast.push_back(navigationOf(*rig.testing).sheet.get().has_value());
    });
    rig.harness.click(rig.harness.findItem("deleteAudio.confirm"));
    EXPECT_FALSE(rig.testing.store->hasAudio("m1"));
    // Must be fatal, because `front()` on an empty vector is undefined.
    ASSERT_FALSE(sheetOpenAtToast.empty());
    // The first entry belongs to the toast that the deletion raised, and by then the sheet must be
    // gone.
    EXPECT_FALSE(sheetOpenAtToast.front());
    EXPECT_EQ(toastsOf(*rig.testing).toast().value_or(""), "Audio deleted · transcript kept");
    // Dismissing the toast with true takes its undo, which brings the audio back into the store.
    toastsOf(*rig.testing).dismissToast(true);
    EXPECT_TRUE(rig.testing.store->hasAudio("m1"));
}

TEST(DeleteAudioAlert, LeadNamesTheDemoLibrarysSize) {
    SheetRig rig;
    // Set before the alert loads. With this flag the message opens with a size, where the test
    // above gets the general wording.
    rig.testing.store->sampleStore = true;
    ASSERT_NE(rig.load(deletionAlert("DeleteAudioAlert", "m1")), nullptr);
    EXPECT_TRUE(alertText(rig, "message").startsWith("55.7 MB of audio will be removed."));
}

TEST(DeletionAlerts, ConfirmStandsAboveCancelFocusStartsOnCancelAndEscapeCancels) {
    struct Case {
        const char* type;
        const char* confirm;
        const char* cancel;
        Model::SheetKind sheet;
    };
    const std::vector<Case> cases = {
        {"DeleteMeetingAlert", "deleteMeeting.confirm", "deleteMeeting.cancel",
         Model::SheetKind::deleteMeeting("m1")},
        {"DeleteAudioAlert", "deleteAudio.confirm", "deleteAudio.cancel",
         Model::SheetKind::deleteAudio("m1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SheetRig rig;
        // Added for both alert types, since the last check expects the audio to be there whichever
        // alert was cancelled.
        rig.testing.store->addAudio("m1", {7});
        openSheetOn(rig, c.sheet);
        ASSERT_NE(rig.load(deletionAlert(c.type, "m1")), nullptr);
        QQuickItem* confirm = rig.harness.findItem(c.confirm);
        QQuickItem* cancel = rig.harness.findItem(c.cancel);
        ASSERT_NE(confirm, nullptr);
        ASSERT_NE(cancel, nullptr);
        // Scene y grows downwards, so the smaller value is the higher button.
        EXPECT_LT(confirm->mapToScene({0, 0}).y(), cancel->mapToScene({0, 0}).y());
        EXPECT_EQ(confirm->width(), cancel->width());
        // Unlike in the delete-workspace alert, the focus starts on cancel, so a key pressed too
        // soon doesn't delete anything.
        EXPECT_TRUE(cancel->hasActiveFocus());

        // Escape cancels; nothing is deleted.
        rig.harness.key(Qt::Key_Escape);
        // Lets pending work finish before the checks, so a deletion that was merely delayed would
        // be noticed.
        rig.runAll();
        EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), std::nullopt);
        EXPECT_TRUE(rig.testing.store->meeting("m1").has_value());
        EXPECT_TRUE(rig.testing.store->hasAudio("m1"));
    }
}

// While a screen reader is on, Qt adds its own interfaces (a popup's frame
// among them); the test puts the state back as it found it.
struct ScreenReaderOn {
    // Initialized before the constructor's body runs, so it holds the state from before the switch
    // to true.
    const bool was = QAccessible::isActive();
    ScreenReaderOn() { QAccessible::setActive(true); }
    ~ScreenReaderOn() { QAccessible::setActive(was); }
    // A copy would have a destructor of its own and put the state back while the first object
    // still needs it on.
    ScreenReaderOn(const ScreenReaderOn&) = delete;
    ScreenReaderOn& operator=(const ScreenReaderOn&) = delete;
};

TEST(DeletionAlerts, AScreenReaderReadsOneAlertWithItsWarning) {
    struct Case {
        const char* type;
        Model::SheetKind sheet;
    };
    const std::vector<Case> cases = {
        {"DeleteMeetingAlert", Model::SheetKind::deleteMeeting("m1")},
        {"DeleteAudioAlert", Model::SheetKind::deleteAudio("m1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SheetRig rig;
        rig.testing.store->addAudio("m1", {7});
        openSheetOn(rig, c.sheet);
        ASSERT_NE(rig.load(deletionAlert(c.type, "m1")), nullptr);
        // A reader that starts while the alert is up.
        const ScreenReaderOn reader;
        rig.harness.settle();
        std::vector<QAccessibleInterface*> windows;
        // Gathers both roles, so that a popup frame announced as a dialog beside the alert makes
        // two entries and fails the count. The fatal check also protects the uses of `windows[0]`
        // below.
        for (QAccessibleInterface* at : Testing::accessibleTree(rig.harness.window()))
            if (at->role() == QAccessible::Dialog || at->role() == QAccessible::AlertMessage)
                windows.push_back(at);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0]->role(), QAccessible::AlertMessage);
        EXPECT_EQ(windows[0]->text(QAccessible::Name), alertText(rig, "title"));
        // Needed for the next line: if the message and the description were both empty, they would
        // be equal and the comparison would pass.
        EXPECT_FALSE(alertText(rig, "message").isEmpty());
        EXPECT_EQ(windows[0]->text(QAccessible::Description), alertText(rig, "message"));
    }
}

// Draws each alert in each scheme, four images in all. The check is on the size of the image; the
// files are there to be looked at and aren't compared with anything.
TEST(DeletionAlerts, RenderInLightAndDark) {
    // A fixed folder under the system's temporary path, so a later run writes over the same file
    // names, such as DeleteAudioAlert-dark.png.
    const QString folder = QDir::tempPath() + "/orvo-delete-alerts";
    QDir().mkpath(folder);
    for (const char* type : {"DeleteMeetingAlert", "DeleteAudioAlert"}) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            SheetRig rig;
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            rig.harness.setEnvironment(environment);
            libraryOf(*rig.testing).renameMeeting("m1", "Weekly sync");
            ASSERT_NE(rig.load(deletionAlert(type, "m1")), nullptr);
            const QImage image = rig.harness.grab();
            EXPECT_EQ(image.size(), QSize(480, 360));
            image.save(folder + "/" + type + (dark ? "-dark" : "-light") + ".png");
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
