// The export sheet and its card offscreen: the card's width, shape and top
// distance by width and height class, the sheet's identifiers in both
// states, the keyboard path through chips, option boxes, tiles and buttons
// to an export, and a screen reader's press on a chip and a tile. Set
// ORVO_EXPORT_SHEET_PNG to a folder to keep the drawings of each state,
// light and dark, at each width class.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Sheets/Export/ExportSheetModel.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Export/MeetingExport.h"
#include "OrvoUI/Screens/tests/TestMeetings.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "testing/ScopedVariable.h"
#include "testing/TemporaryFolder.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Sheets {
namespace {

using Model::Screen;

// Stands in for the system clipboard and keeps each text handed to it in order, so a test can
// check both what was copied and how many times.
class SheetTestClipboard : public DesignSystem::Clipboard {
  public:
    void setPlainText(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

// A meeting "m1" and the export sheet opened for `meetingID` (none: its
// empty state), over that meeting's detail screen, else over home.
struct ExportSheetRig {
    // The parameter hides the member of the same name and is moved from first, so every later use
    // says this->meetingID. The screen behind the sheet follows from it: "m1" gives that meeting's
    // summary tab, no value gives home.
    explicit ExportSheetRig(std::optional<std::string> meetingID = "m1")
        : meetingID(std::move(meetingID)),
          testing(options(this->meetingID
                              ? Screen::detail(*this->meetingID, Model::DetailTab::summary)
                              : Screen{Screen::Kind::home})) {
        Model::TranscriptLine line;
        line.id = "l1";
        line.time = "00:00:05";
        line.speakerID = "me";
        line.text = "Hello there";
        // The meeting goes into the store whichever state is asked for, so the empty state comes
        // from opening the sheet without an id and not from an empty store.
        testing.store->addMeeting(
            Screens::TestMeetings::ready("m1", "Quarterly planning with the design team"), {line});
        Model::ActionItem item;
        item.id = "a1";
        item.task = "Send the notes";
        item.meetingID = "m1";
        testing.store->addActionItem(item);
        // Opening puts the sheet into the navigation state, which the tests read back: a value
        // there means open, none means closed. It is set before any scene is loaded, because
        // loadHosted() builds its sheet from that state.
        navigationOf(*testing.model).openExport(this->meetingID);
        // The scenes name AppBridge in QML, so it has to be on the engine before the first load.
        App::AppBridge::install(harness.engine(), bridge);
    }

    // The meeting's line in Vietnamese, the translation the sheet offers.
    void translate() {
        // The translation is tied to line "l1" from the constructor. Tests that expect the
        // translations box call this before load().
        testing.store->storeLineTranslations("m1", "vi", {{"l1", {"Xin ch\u00E0o", "k1", "en"}}});
    }

    // Static because the constructor calls it while `testing` is still being built, when the rig's
    // other members are not ready to be used.
    static Model::ContractKit::AppModelTesting::Options options(Screen screen) {
        Model::ContractKit::AppModelTesting::Options o;
        o.screen = std::move(screen);
        return o;
    }

    // The sheet over the window's background, in a window of that size.
    QQuickItem* load(double width, double height) {
        // The sheet is a fixed child of this scene and not bound to the navigation state. Closing
        // it clears that state but leaves the item and its model alive, so tests can still ask the
        // model for its options after an export. Rounding x keeps the sheet on whole pixels: 541
        // spare pixels give 271, not 270.5.
        return loadScene(width, height,
                         QStringLiteral(R"(
                property alias sheet: sheet
                ExportSheet {
                    id: sheet
                    x: Math.round((parent.width - width) / 2)
                    meetingID: "%1"
                })")
                             .arg(QString::fromStdString(meetingID.value_or(std::string{})))
                             .toUtf8());
    }

    // The sheet as the root view hosts it, between two buttons of the
    // window behind.
    QQuickItem* loadHosted(double width, double height) {
        // Here the sheet comes from the navigation state the constructor filled: the host looks up
        // the "export" route, and the sheet takes its meeting from the route's id, not from the
        // rig's. The two named buttons stand before and after the host in the scene, where Tab
        // would reach them if the host let the focus out.
        return loadScene(width, height, R"(
                readonly property Item sheet: host.view
                Button { objectName: "behind.before"; text: "Delete audio, keep transcript" }
                SheetHost {
                    id: host
                    anchors.fill: parent
                    focus: true
                    routes: RootRoutes { sheets: ({ "export": exportSheet }) }
                    sheet: AppBridge.navigation.sheet
                }
                Button { objectName: "behind.after"; y: 40; text: "Delete meeting" }
                Component {
                    id: exportSheet
                    ExportSheet {
                        id: hosted
                        required property sheetKind sheet
                        meetingID: hosted.sheet.id
                    }
                })");
    }

    // `body` inside a window-sized background whose `sheet` is the sheet.
    QQuickItem* loadScene(double width, double height, const QByteArray& body) {
        // The size is filled in first and the body last, so a place marker inside the body could
        // not be taken for one of the scene's own. The body has to give the root a `sheet`
        // property, since that is how the sheet is found below.
        const QByteArray scene = QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls.Basic
            import Orvo.App
            import Orvo.DesignSystem
            import Orvo.Sheets
            Rectangle {
                width: %1; height: %2
                color: Tok.win
                WindowLayout.size: Qt.size(width, height)
                %3
            })")
                                     .arg(width)
                                     .arg(height)
                                     .arg(QString::fromUtf8(body))
                                     .toUtf8();
        QObject* root = harness.loadInline(scene);
        // A scene that fails to load gives null and leaves `model` null too, so callers assert on
        // the result before they go on.
        if (!root) return nullptr;
        auto* sheet = root->property("sheet").value<QQuickItem*>();
        model = sheet ? sheet->property("model").value<ExportSheetModel*>() : nullptr;
        // The recording clipboard goes in before any key or click is sent, so every copy a test
        // makes ends up in it.
        if (model) model->setClipboard(clipboard);
        // Draws a frame, so that the caller finds the scene laid out.
        harness.grab();
        return sheet;
    }

    // The object name of the item with the keyboard focus. It is empty without a window, without a
    // focused item or when that item has no name, so a lost focus shows as a failed comparison and
    // not as a crash.
    QString focused() const {
        QQuickItem* item = harness.window() ? harness.window()->activeFocusItem() : nullptr;
        return item ? item->objectName() : QString();
    }

    // Members are built in the order they are declared: `testing` reads meetingID for its start
    // screen and `bridge` takes testing.model, so this order must stay.
    std::optional<std::string> meetingID;
    Model::ContractKit::AppModelTesting testing;
    Testing::QmlHarness harness;
    App::AppBridge bridge{testing.model};
    // Shared with the sheet's model, so the rig can still read the texts after handing the
    // clipboard over.
    std::shared_ptr<SheetTestClipboard> clipboard = std::make_shared<SheetTestClipboard>();
    // Not owned: it is read from the sheet's `model` property on each load and is null until then.
    ExportSheetModel* model = nullptr;
};

TEST(SheetCard, TakesItsWidthShapeAndTopDistanceFromTheLayout) {
    struct Case {
        const char* what;
        double windowWidth, windowHeight, contentWidth;
        double width;
        bool hanging;
        double topSpace;
    };
    // The window's width and the content's width are set apart, as a window may give its content
    // less room. In the first row 500 of content is too little for a 560 card, which shrinks to
    // 484 and leaves 16. The rows with 1000 or more of content hang from the top edge with no
    // space above. The others keep 46 above, or 34 in a window 500 tall.
    const std::vector<Case> cases = {
        {"narrow content", 800, 700, 500, 484, false, 46},
        {"wide content", 1400, 700, 1000, 560, true, 0},
        {"s regular", 800, 700, 800, 560, false, 46},
        {"s short", 800, 500, 800, 560, false, 34},
        {"l regular", 1400, 700, 1400, 560, true, 0},
        {"l short", 1400, 500, 1400, 560, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new harness for each row, so no layout state is carried over from the row before.
        Testing::QmlHarness harness;
        const QByteArray scene = QStringLiteral(R"(
            import QtQuick
            import Orvo.DesignSystem
            import Orvo.Sheets
            Rectangle {
                property alias card: card
                property color pop: Tok.pop
                width: %1; height: %2
                color: Tok.win
                WindowLayout.size: Qt.size(width, height)
                WindowLayout.contentWidth: %3
                SheetCard {
                    id: card
                    x: 40
                    cardWidth: 560
                    title: "Card"
                    Item { width: 10; height: 120 }
                }
            })")
                                     .arg(c.windowWidth)
                                     .arg(c.windowHeight)
                                     .arg(c.contentWidth)
                                     .toUtf8();
        QObject* root = harness.loadInline(scene);
        ASSERT_NE(root, nullptr);
        auto* card = root->property("card").value<QQuickItem*>();
        ASSERT_NE(card, nullptr);
        // Widths and distances are compared exactly: the card has to land on these whole numbers,
        // not near them.
        EXPECT_EQ(card->width(), c.width);
        EXPECT_EQ(card->property("hanging").toBool(), c.hanging);
        EXPECT_EQ(card->property("topSpace").toDouble(), c.topSpace);
        // The space above is part of the card's own height, while the title adds nothing to it.
        // With 46 above the 120 tall item the card is 166 tall.
        EXPECT_EQ(card->height(), c.topSpace + 120);

        // The card's top-left corner pixel is the card's colour only when
        // the top is square.
        const QImage image = harness.grab();
        // The expected colour is read from the scene itself, so a change of theme colour does not
        // break the test.
        const QColor pop = root->property("pop").value<QColor>();
        // The card stands at x 40, so this is one pixel in from its left edge and one down from
        // its visible top. With 46 above, that is the pixel at 41, 47.
        const QColor corner = image.pixelColor(40 + 1, static_cast<int>(c.topSpace) + 1);
        // Halfway down the 120 tall content and far to the right of the 10 wide item, so the pixel
        // shows the card's plain ground.
        const QColor middle = image.pixelColor(40 + 200, static_cast<int>(c.topSpace) + 60);
        EXPECT_EQ(middle.name(), pop.name());
        // Comparing the two truths checks both directions: a hanging card must have the card's
        // colour in its corner, any other must not.
        EXPECT_EQ(corner.name() == pop.name(), c.hanging) << corner.name().toStdString();
    }
}

TEST(ExportSheet, CarriesItsIdentifiersInBothStates) {
    {
        ExportSheetRig rig;
        // Without a stored translation the list below could not count on the translations box
        // being there.
        rig.translate();
        ASSERT_NE(rig.load(1100, 780), nullptr);
        for (const char* name :
             {"export.format.md", "export.format.pdf", "export.format.txt", "export.format.srt",
              "export.format.json", "export.option.summary", "export.option.transcript",
              "export.option.actionItems", "export.option.timestamps", "export.option.speakerNames",
              "export.option.bookmarksOnly", "export.option.translations",
              "export.option.paragraphs", "export.destination.save", "export.destination.copy",
              "export.cancel", "export.main"}) {
            SCOPED_TRACE(name);
            QQuickItem* item = rig.harness.findItem(QString::fromLatin1(name));
            ASSERT_NE(item, nullptr);
            // Being found is not enough, because a hidden control is still in the item tree, as
            // the close button just below shows.
            EXPECT_TRUE(item->isVisible());
        }
        // The close button belongs to the empty state; with a meeting it exists but is hidden.
        EXPECT_FALSE(rig.harness.findItem(QStringLiteral("export.close"))->isVisible());

        // PDF takes away the copy tile and the SRT/VTT rows.
        rig.harness.click(rig.harness.findItem(QStringLiteral("export.format.pdf")));
        rig.harness.grab();
        // The copy tile is hidden and still found, so visibility is what is checked.
        EXPECT_FALSE(rig.harness.findItem(QStringLiteral("export.destination.copy"))->isVisible());
        rig.harness.click(rig.harness.findItem(QStringLiteral("export.format.srt")));
        rig.harness.grab();
        // With SRT the paragraphs box is gone from the item tree altogether, so the lookup gives
        // null and there is no item to ask for its visibility.
        EXPECT_EQ(rig.harness.findItem(QStringLiteral("export.option.paragraphs")), nullptr);
        // Escape closes it from wherever the focus is.
        rig.harness.key(Qt::Key_Escape);
        EXPECT_FALSE(navigationOf(*rig.testing.model).sheet.get().has_value());
    }
    {
        // The empty state turns the buttons round: close is visible and has the focus from the
        // start, the main button is hidden, and Space closes the sheet without any Tab first.
        ExportSheetRig rig(std::nullopt);
        QQuickItem* sheet = rig.load(1100, 780);
        ASSERT_NE(sheet, nullptr);
        QQuickItem* close = rig.harness.findItem(QStringLiteral("export.close"));
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->isVisible());
        EXPECT_FALSE(rig.harness.findItem(QStringLiteral("export.main"))->isVisible());
        EXPECT_EQ(rig.focused(), QStringLiteral("export.close"));
        rig.harness.key(Qt::Key_Space);
        EXPECT_FALSE(navigationOf(*rig.testing.model).sheet.get().has_value());
    }
}

// Walks the 17 stops once and round to the start, then makes a whole export by keyboard alone.
// Each part begins where the focus was left, so a Tab added or removed shifts everything after it.
TEST(ExportSheet, TheKeyboardWalksEveryControlAndReturnExports) {
    ExportSheetRig rig;
    rig.translate();
    ASSERT_NE(rig.load(1100, 780), nullptr);
    ASSERT_NE(rig.model, nullptr);
    // The order in which Tab must reach the controls. The steps below count by position here: the
    // summary box is 5, the copy tile 14, the main button 16.
    const QStringList path = {
        "export.format.md",
        "export.format.pdf",
        "export.format.txt",
        "export.format.srt",
        "export.format.json",
        "export.option.summary",
        "export.option.transcript",
        "export.option.actionItems",
        "export.option.timestamps",
        "export.option.speakerNames",
        "export.option.bookmarksOnly",
        "export.option.translations",
        "export.option.paragraphs",
        "export.destination.save",
        "export.destination.copy",
        "export.cancel",
        "export.main",
    };
    // The first chip has the focus as soon as the sheet is loaded, before any key.
    EXPECT_EQ(rig.focused(), path.front());
    for (qsizetype i = 1; i < path.size(); ++i) {
        rig.harness.key(Qt::Key_Tab);
        EXPECT_EQ(rig.focused(), path[i]) << "step " << i;
    }
    // Round to the first chip, then on to the summary box: Space turns it off.
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.focused(), path.front());
    // Five steps from position 0 to the summary box at 5.
    for (int i = 0; i < 5; ++i) rig.harness.key(Qt::Key_Tab);
    ASSERT_EQ(rig.focused(), QStringLiteral("export.option.summary"));
    rig.harness.key(Qt::Key_Space);
    // The box has to start ticked for this to hold, as one press of Space flips it once.
    EXPECT_FALSE(rig.model->option(QStringLiteral("summary")));
    // On to the copy tile, chosen by Space, then Return on the main button.
    EXPECT_EQ(rig.focused(), QStringLiteral("export.option.summary"));
    // Nine steps from position 5 pass 6 to 14 and so end on the copy tile.
    for (int i = 0; i < 9; ++i) {
        rig.harness.key(Qt::Key_Tab);
        EXPECT_EQ(rig.focused(), path[6 + i]);
    }
    ASSERT_EQ(rig.focused(), QStringLiteral("export.destination.copy"));
    rig.harness.key(Qt::Key_Space);
    EXPECT_TRUE(rig.model->copy());
    // Past Cancel at 15 to the main button at 16.
    rig.harness.key(Qt::Key_Tab);
    rig.harness.key(Qt::Key_Tab);
    ASSERT_EQ(rig.focused(), QStringLiteral("export.main"));
    rig.harness.key(Qt::Key_Return);
    // Exactly one text: one press of Return must not copy twice, and the line below needs the
    // entry to exist.
    ASSERT_EQ(rig.clipboard->texts.size(), 1u);
    // The expected text is rendered with the model's present options, so it leaves the summary out
    // just as the box was set. The format is still Markdown, since no chip was pressed. If nothing
    // can be rendered, "(none)" stands in and the comparison fails.
    EXPECT_EQ(rig.clipboard->texts[0].toStdString(),
              Model::MeetingExport::render(Model::ExportFormat::markdown, "m1", *rig.testing.store,
                                           rig.model->renderingOptions())
                  .value_or("(none)"));
    EXPECT_FALSE(navigationOf(*rig.testing.model).sheet.get().has_value());
    EXPECT_EQ(toastsOf(*rig.testing.model).toast().value_or(""), "Copied to the clipboard");
}

// Qt 6.4 runs no press action of a button by itself: through the
// accessible interface a format chip and a destination tile take their
// click's path, once.
TEST(ExportSheet, AScreenReadersPressChoosesAFormatAndADestination) {
    ExportSheetRig rig;
    ASSERT_NE(rig.load(1100, 780), nullptr);
    ASSERT_NE(rig.model, nullptr);
    // A failed assertion in here leaves the lambda and not the test, so the checks on the model
    // after each call still run.
    const auto press = [&rig](const QString& name, const char* signature) {
        QQuickItem* button = rig.harness.findItem(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        // The spy is set up before the press so that it hears the signal. The signal is passed in
        // because the tile reports activated() and the chip clicked().
        QSignalSpy runs(button, signature);
        ASSERT_TRUE(Testing::pressAccessibly(button)) << name.toStdString();
        rig.harness.grab();
        // One run exactly: none would mean the press was lost, two that the press and a click both
        // acted.
        EXPECT_EQ(runs.count(), 1) << name.toStdString();
    };
    // Copy has to be off at first, else the check after the press would prove nothing.
    ASSERT_FALSE(rig.model->copy());
    press(QStringLiteral("export.destination.copy"), SIGNAL(activated()));
    EXPECT_TRUE(rig.model->copy());
    press(QStringLiteral("export.format.txt"), SIGNAL(clicked()));
    EXPECT_EQ(rig.model->exportFormat(), Model::ExportFormat::text);
}

TEST(ExportSheet, TabAndShiftTabStayInsideTheHostedSheet) {
    ExportSheetRig rig;
    ASSERT_NE(rig.loadHosted(1100, 780), nullptr);
    ASSERT_NE(rig.model, nullptr);
    EXPECT_EQ(rig.focused(), QStringLiteral("export.format.md"));
    QStringList seen;
    // Forty steps are more than two rounds of the 17 stops at most, so a way out to the buttons
    // behind would be met, wherever the round has its end.
    for (int i = 0; i < 40; ++i) {
        rig.harness.key(Qt::Key_Tab);
        seen.append(rig.focused());
    }
    EXPECT_FALSE(seen.contains(QStringLiteral("behind.before")));
    EXPECT_FALSE(seen.contains(QStringLiteral("behind.after")));
    // From the main button round to the first chip, and back again.
    while (rig.focused() != QStringLiteral("export.main") && seen.size() < 80) {
        rig.harness.key(Qt::Key_Tab);
        seen.append(rig.focused());
    }
    ASSERT_EQ(rig.focused(), QStringLiteral("export.main"));
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.focused(), QStringLiteral("export.format.md"));
    // Qt reports Shift+Tab as a key of its own, Backtab, with Shift held.
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(rig.focused(), QStringLiteral("export.main"));
    // Space on what has the focus acts on the sheet, never behind it.
    rig.harness.key(Qt::Key_Tab);
    // Tab has gone round to the first chip, so the first step back returns to the main button and
    // the second reaches Cancel, still inside the sheet.
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(rig.focused(), QStringLiteral("export.cancel"));
}

TEST(ExportSheet, TheFileDialogSavesUnderExportOffersOneFilterAndCancelsQuietly) {
    // Without a desktop's own dialog Qt draws one in the window, which needs
    // the folder list module.
    const QDir imports(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    if (!imports.exists(QStringLiteral("Qt/labs/folderlistmodel")))
        GTEST_SKIP() << "Qt.labs.folderlistmodel is not installed";
    ExportSheetRig rig;
    QQuickItem* sheet = rig.load(1100, 780);
    ASSERT_NE(sheet, nullptr);
    QObject* dialog = sheet->property("saveDialog").value<QObject*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("fileMode").toInt(), 2);  // FileDialog.SaveFile
    EXPECT_EQ(dialog->property("acceptLabel").toString(), QStringLiteral("Export"));
    // The format is chosen before the dialog opens, because both the filter and the proposed
    // name's extension follow from it.
    rig.harness.click(rig.harness.findItem(QStringLiteral("export.format.txt")));
    rig.harness.click(rig.harness.findItem(QStringLiteral("export.main")));
    // Lets the dialog finish opening before its properties are read.
    rig.harness.settle();
    EXPECT_EQ(dialog->property("nameFilters").toStringList(),
              QStringList{QStringLiteral("TXT (*.txt)")});
    // A whole file URL in the folder the dialog shows, so that a name typed
    // there has a folder to go in.
    const QUrl proposed = dialog->property("selectedFile").toUrl();
    EXPECT_TRUE(proposed.isLocalFile()) << proposed.toString().toStdString();
    EXPECT_FALSE(QFileInfo(proposed.toLocalFile()).isRelative());
    EXPECT_EQ(QFileInfo(proposed.toLocalFile()).fileName(),
              QStringLiteral("Quarterly planning with the design team.txt"));
    // The dialog is known here as a plain QObject, so its QML method is called by name. Rejecting
    // it must leave the sheet open and show no message.
    QMetaObject::invokeMethod(dialog, "reject");
    rig.harness.settle();
    EXPECT_TRUE(navigationOf(*rig.testing.model).sheet.get().has_value());
    EXPECT_EQ(toastsOf(*rig.testing.model).toast().value_or(""), "");
}

// As file dialogs on Linux take it: a name typed from "/" or "~/" is that
// path, any other is taken in the folder the dialog shows.
TEST(ExportSheet, ANameTypedInTheFileDialogIsSavedWhereItPointsWithTheFormatsExtension) {
    const QDir imports(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    if (!imports.exists(QStringLiteral("Qt/labs/folderlistmodel")))
        GTEST_SKIP() << "Qt.labs.folderlistmodel is not installed";
    platform::testing::TemporaryFolder folder("export-dialog");
    // "shown" is the folder the dialog will show, "exp" is reached by a full path and "home"
    // through "~/". Making "shown/sub" makes "shown" as well.
    for (const char* made : {"shown/sub", "exp", "home"})
        std::filesystem::create_directories(folder / made);
    // HOME points into the temporary folder before any sheet is made, so "~/x.md" lands in
    // home/x.md there and not in the user's own home.
    const platform::testing::ScopedVariable home("HOME", (folder / "home").string());
    const QString root = QString::fromStdString(folder.path().string());
    // The extension is added when it is missing and not doubled when it is there: "report" becomes
    // report.md, "minutes.md" stays. "#" and "?" would begin a fragment or a query in a URL, so
    // those rows check that they stay part of the file's name.
    const struct {
        const char* typed;  // "%1" is the temporary folder
        const char* written;
    } cases[] = {
        {"Board notes", "shown/Board notes.md"},
        {"minutes.md", "shown/minutes.md"},
        {"%1/exp/loan.md", "exp/loan.md"},
        {"%1/exp/report", "exp/report.md"},
        {"~/x.md", "home/x.md"},
        {"sub/x.md", "shown/sub/x.md"},
        {"report #3 final", "shown/report #3 final.md"},
        {"notes?v2", "shown/notes?v2.md"},
        {"%1/exp/a?b#c", "exp/a?b#c.md"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each row gets its own sheet but they share the folder. No two rows write the same path,
        // so none runs into the question about replacing a file; a new row has to keep to that.
        ExportSheetRig rig;
        QQuickItem* sheet = rig.load(1100, 780);
        ASSERT_NE(sheet, nullptr);
        QObject* dialog = sheet->property("saveDialog").value<QObject*>();
        ASSERT_NE(dialog, nullptr);
        rig.harness.click(rig.harness.findItem(QStringLiteral("export.main")));
        // Set after the click that opens the dialog, so that names without a full path are taken
        // from here.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(root + QStringLiteral("/shown")));
        rig.harness.settle();
        QQuickItem* field = rig.harness.findItem(QStringLiteral("fileNameTextField"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        field->forceActiveFocus();
        // Selects the whole proposed name, so the typed text replaces it and is not added to it.
        QMetaObject::invokeMethod(field, "selectAll");
        rig.harness.type(QString::fromUtf8(c.typed).replace(QStringLiteral("%1"), root));
        QMetaObject::invokeMethod(dialog, "accept");
        rig.harness.settle();
        // The message gives the file's name without its folder: "sub/x.md" is reported as
        // "Exported x.md".
        EXPECT_EQ(toastsOf(*rig.testing.model).toast().value_or(""),
                  "Exported " + std::filesystem::path(c.written).filename().string());
        const bool saved = std::filesystem::exists(folder / c.written);
        EXPECT_TRUE(saved);
        // Goes on to the next row, as there is no file whose content could be compared.
        if (!saved) continue;
        EXPECT_EQ(folder.read(c.written),
                  Model::MeetingExport::render(Model::ExportFormat::markdown, "m1",
                                               *rig.testing.store, rig.model->renderingOptions())
                      .value_or("(none)"));
    }
}

// Qt's own dialog squeezed the name beside its buttons, showed its end,
// ignored Return and dimmed nothing behind it.
TEST(ExportSheet, TheFileDialogShowsTheWholeNameAndReturnExports) {
    const QDir imports(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    if (!imports.exists(QStringLiteral("Qt/labs/folderlistmodel")))
        GTEST_SKIP() << "Qt.labs.folderlistmodel is not installed";
    platform::testing::TemporaryFolder folder("export-return");
    ExportSheetRig rig;
    QQuickItem* sheet = rig.load(1100, 780);
    ASSERT_NE(sheet, nullptr);
    QObject* dialog = sheet->property("saveDialog").value<QObject*>();
    ASSERT_NE(dialog, nullptr);
    QQuickItem* scrim = rig.harness.findItem(QStringLiteral("export.dialogScrim"));
    ASSERT_NE(scrim, nullptr);
    // The scrim exists from the start but is hidden, so its showing below is due to the dialog
    // opening.
    EXPECT_FALSE(scrim->isVisible());
    rig.harness.click(rig.harness.findItem(QStringLiteral("export.main")));
    rig.harness.settle();
    rig.harness.grab();
    EXPECT_TRUE(scrim->isVisible());

    QQuickItem* field = rig.harness.findItem(QStringLiteral("fileNameTextField"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->property("text").toString(),
              QStringLiteral("Quarterly planning with the design team.md"));
    // The width left for text once the padding on both sides is taken off. A name no wider than
    // this is shown whole, without scrolling.
    const double room = field->width() - field->property("leftPadding").toDouble() -
                        field->property("rightPadding").toDouble();
    EXPECT_LE(field->property("contentWidth").toDouble(), room);
    // The cursor stands at the start although text is selected, so the field shows the beginning
    // of the name.
    EXPECT_EQ(field->property("cursorPosition").toInt(), 0);
    // The selection stops before ".md", so typing at once replaces the name and keeps the
    // extension.
    EXPECT_EQ(field->property("selectedText").toString(),
              QStringLiteral("Quarterly planning with the design team"));
    EXPECT_TRUE(field->hasActiveFocus());

    // Another folder empties the name; a new one typed there goes there.
    dialog->setProperty("currentFolder",
                        QUrl::fromLocalFile(QString::fromStdString(folder.path().string())));
    rig.harness.settle();
    // Typed keys go to whatever has the focus, so the field takes it back after the change of
    // folder.
    field->forceActiveFocus();
    QMetaObject::invokeMethod(field, "selectAll");
    rig.harness.type(QStringLiteral("Board notes"));
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_EQ(toastsOf(*rig.testing.model).toast().value_or(""), "Exported Board notes.md");
    EXPECT_FALSE(folder.read("Board notes.md").empty());
    EXPECT_FALSE(navigationOf(*rig.testing.model).sheet.get().has_value());
}

// Qt's in-window dialog writes over a file without asking: the sheet asks
// first, with the focus on Cancel; Cancel and Escape keep the file and the
// sheet.
TEST(ExportSheet, AFileAlreadyThereIsReplacedOnlyOnceTheAlertSaysReplace) {
    const QDir imports(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    if (!imports.exists(QStringLiteral("Qt/labs/folderlistmodel")))
        GTEST_SKIP() << "Qt.labs.folderlistmodel is not installed";
    enum class Answer { escape, cancel, replace };
    // Each answer starts with a new folder and a new sheet, since Replace changes the file and
    // closes the sheet.
    for (const Answer answer : {Answer::escape, Answer::cancel, Answer::replace}) {
        SCOPED_TRACE(static_cast<int>(answer));
        platform::testing::TemporaryFolder folder("export-replace");
        // A text no export would give, so any write to the file shows.
        folder.write("dup.txt", "OLD\n");
        ExportSheetRig rig;
        QQuickItem* sheet = rig.load(1100, 780);
        ASSERT_NE(sheet, nullptr);
        QObject* dialog = sheet->property("saveDialog").value<QObject*>();
        QObject* alert = sheet->property("replaceAlert").value<QObject*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(alert, nullptr);
        rig.harness.click(rig.harness.findItem(QStringLiteral("export.format.txt")));
        rig.harness.click(rig.harness.findItem(QStringLiteral("export.main")));
        dialog->setProperty("currentFolder",
                            QUrl::fromLocalFile(QString::fromStdString(folder.path().string())));
        rig.harness.settle();
        QQuickItem* field = rig.harness.findItem(QStringLiteral("fileNameTextField"));
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "selectAll");
        rig.harness.type(QStringLiteral("dup.txt"));
        // Return accepts the dialog, but with dup.txt already there it must lead to the alert and
        // not to a write.
        rig.harness.key(Qt::Key_Return);
        rig.harness.settle();

        EXPECT_TRUE(alert->property("opened").toBool());
        const QObject* title = alert->property("title").value<QObject*>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(),
                  QString::fromUtf8("“dup.txt” already exists"));
        QQuickItem* replace = rig.harness.findItem(QStringLiteral("export.replace.confirm"));
        QQuickItem* cancel = rig.harness.findItem(QStringLiteral("export.replace.cancel"));
        ASSERT_NE(replace, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(replace->property("text").toString(), QStringLiteral("Replace"));
        EXPECT_TRUE(cancel->hasActiveFocus());
        // While the question is open nothing has happened yet: the old text is still there and no
        // message is shown.
        EXPECT_EQ(folder.read("dup.txt"), "OLD\n");
        EXPECT_EQ(toastsOf(*rig.testing.model).toast().value_or(""), "");

        if (answer == Answer::escape) rig.harness.key(Qt::Key_Escape);
        if (answer == Answer::cancel) rig.harness.click(cancel);
        if (answer == Answer::replace) rig.harness.click(replace);
        rig.harness.settle();
        const bool replaced = answer == Answer::replace;
        EXPECT_FALSE(alert->property("opened").toBool());
        // The sheet closes after Replace alone; after Escape or Cancel it stays open for another
        // try.
        EXPECT_EQ(navigationOf(*rig.testing.model).sheet.get().has_value(), !replaced);
        EXPECT_EQ(folder.read("dup.txt"),
                  replaced ? Model::MeetingExport::render(Model::ExportFormat::text, "m1",
                                                          *rig.testing.store,
                                                          rig.model->renderingOptions())
                                 .value_or("(none)")
                           : std::string("OLD\n"));
        EXPECT_EQ(toastsOf(*rig.testing.model).toast().value_or(""),
                  replaced ? "Exported dup.txt" : "");
    }
}

TEST(ExportSheet, TheFileDialogTakesTheDarkLook) {
    const QDir imports(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    if (!imports.exists(QStringLiteral("Qt/labs/folderlistmodel")))
        GTEST_SKIP() << "Qt.labs.folderlistmodel is not installed";
    ExportSheetRig rig;
    DesignSystem::EnvironmentOverrides overrides;
    overrides.colorScheme = DesignSystem::ColorScheme::dark;
    // The dark scheme is set before the scene is loaded, so the sheet and its dialog are made with
    // it.
    rig.harness.setEnvironment(overrides);
    ASSERT_NE(rig.load(1100, 780), nullptr);
    rig.harness.click(rig.harness.findItem(QStringLiteral("export.main")));
    QQuickItem* field = rig.harness.findItem(QStringLiteral("fileNameTextField"));
    ASSERT_NE(field, nullptr);
    const QObject* palette = field->property("palette").value<QObject*>();
    ASSERT_NE(palette, nullptr);
    // Its panes and its field: dark grounds under light text.
    const QObject* pane = field->parentItem()->property("palette").value<QObject*>();
    ASSERT_NE(pane, nullptr);
    // Lightness runs from 0 to 1. Wide bounds, below 0.3 for grounds and above 0.7 for text, leave
    // room to adjust the dark colours without breaking the test.
    EXPECT_LT(pane->property("window").value<QColor>().lightnessF(), 0.3);
    EXPECT_LT(palette->property("window").value<QColor>().lightnessF(), 0.3);
    EXPECT_LT(palette->property("base").value<QColor>().lightnessF(), 0.3);
    EXPECT_GT(palette->property("text").value<QColor>().lightnessF(), 0.7);
}

TEST(ExportSheet, DrawsEachStateLightAndDarkAtEveryWidth) {
    // Null when the variable is not set: the states are still drawn and measured, but no picture
    // is written.
    const char* kept = std::getenv("ORVO_EXPORT_SHEET_PNG");
    // `format` is the number given to chooseFormat(). Four states at four widths in two schemes
    // make 32 drawings.
    struct State {
        const char* name;
        bool meeting;
        int format;
    };
    for (const State state : {State{"markdown", true, 0}, State{"pdf", true, 1},
                              State{"srt", true, 3}, State{"empty", false, 0}}) {
        for (const double width : {600.0, 800.0, 1100.0, 1400.0}) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(std::string(state.name) + " " + std::to_string(width) +
                             (dark ? " dark" : " light"));
                ExportSheetRig rig(state.meeting ? std::optional<std::string>("m1") : std::nullopt);
                DesignSystem::EnvironmentOverrides overrides;
                overrides.colorScheme =
                    dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
                rig.harness.setEnvironment(overrides);
                QQuickItem* sheet = rig.load(width, 720);
                ASSERT_NE(sheet, nullptr);
                rig.model->chooseFormat(state.format);
                const QImage image = rig.harness.grab();
                EXPECT_LE(sheet->height(), 720);
                // The sheet is centred, so its x is half the spare width and would fall below 0 if
                // it were wider than the window.
                EXPECT_GE(sheet->x(), 0);
                if (kept) {
                    QDir().mkpath(QString::fromUtf8(kept));
                    // The folder and state fill the first two markers, then come width and scheme,
                    // giving names like export-markdown-600-light.png. Each of the 32 drawings has
                    // its own name, so none overwrites another.
                    image.save(QStringLiteral("%1/export-%2-%3-%4.png")
                                   .arg(QString::fromUtf8(kept), QString::fromUtf8(state.name))
                                   .arg(width)
                                   .arg(dark ? "dark" : "light"));
                }
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
