// The glossary import sheet over the bridge and the kit's fakes: when the
// text is planned (once per turn, long texts after a pause), files chosen
// through the dialog's stand-in and read on a worker (too large, cancelled,
// answered after the sheet closed), applying with its undo, the keyboard
// path through the card and "Set all conflicts", the card in windows too
// short for it as the window's sheet host shows it, and renders of a
// preview with conflicts, a duplicate and skipped lines in light and dark at
// two widths.

#include "GlossarySheetHostRig.h"
#include "SheetRig.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/NavigationArea.h"
#include "OrvoUI/App/Drafts/GlossaryImportDraft.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/SheetKind.h"
#include "testing/ScopedVariable.h"
#include "testing/TemporaryFolder.h"

#include <QDir>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

using Model::GlossaryTerm;

// Holds the fakes, the QML harness and the bridge for one sheet made by a Loader. The bridge is
// built from the fakes' model, so `testing` has to stay declared before it; members are destroyed
// in reverse order, so the bridge also goes before the model it uses.
struct ImportSheetRig {
    Model::ContractKit::AppModelTesting testing;
    Testing::QmlHarness harness;
    App::AppBridge bridge{testing.model};
    QObject* root = nullptr;

    // Unless `scripted` is false, the page's `chosen` stands in for the file dialog.
    explicit ImportSheetRig(double width = 640, DesignSystem::EnvironmentOverrides environment = {},
                            bool scripted = true) {
        // The tests count on this order and these aliases: Alpha is entry 0 with "a", Same already
        // has "s", and a newly imported term lands at index 3.
        testing.store->setGlossary({{"Alpha", "Term", "a", "", "EN|VI", "2"},
                                    {"Beta", "Term", "b", "Second letter", "EN", "1"},
                                    {"Same", "Term", "s", "", "EN", "0"}});
        // The model has to believe the sheet is open, or open() would be false from the start. The
        // Loader does not follow this value: its own `shown` decides whether the sheet exists.
        Staging::set(navigationOf(*testing.model).sheet,
                     Model::SheetKind::of(Model::SheetKind::Kind::glossaryImport));
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        // The width fills %1 and the script %2. The script is a function that reads `chosen` when
        // it is called, so choose() can change the answer long after the scene was loaded.
        const QByteArray scene =
            QStringLiteral(R"(
            import QtQuick
            import Orvo.App
            import Orvo.Sheets
            import Orvo.DesignSystem
            Rectangle {
                id: page
                width: %1; height: 760
                color: Tok.win
                WindowLayout.size: Qt.size(width, height)
                property var chosen: ""
                property bool shown: true
                Loader {
                    id: host
                    active: page.shown
                    x: (page.width - width) / 2
                    y: 16
                    sourceComponent: GlossaryImportSheet {
                        script: %2 ? () => page.chosen : null
                    }
                }
            })")
                .arg(width)
                .arg(scripted ? QStringLiteral("true") : QStringLiteral("false"))
                .toUtf8();
        root = harness.loadInline(scene);
        harness.settle();
        harness.grab();
    }

    // Looks the sheet up anew on each call and gives null once the Loader has dropped it. get()
    // and setText() use the result unchecked, so a test asserts the draft before it calls them.
    QObject* draft() const {
        QObject* sheet = harness.find("glossary.import.sheet");
        return sheet ? sheet->property("draft").value<QObject*>() : nullptr;
    }
    QVariant get(const char* name) const { return draft()->property(name); }
    void setText(const QString& text) { draft()->setProperty("text", text); }
    // Runs the model's queued work first and lets QML settle after it, so that bindings have taken
    // up the results before a test reads them.
    void turn() {
        testing.executor.runQueued();
        harness.settle();
    }
    // An empty name stands for a cancelled dialog. The answer is stored before chooseFile runs,
    // since the script reads it during that call. A file's contents arrive only after
    // finishReads().
    void choose(const QString& file) {
        root->setProperty("chosen",
                          file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString());
        QMetaObject::invokeMethod(harness.find("glossary.import.sheet"), "chooseFile");
        harness.settle();
    }
    // Held background work is let go first and the queue is run after it, so whatever a read posts
    // back is handled within the same call.
    void finishReads() {
        testing.executor.releaseBackground();
        turn();
    }
    // Asks the model, not the scene: this can be false while the Loader still holds the sheet.
    bool open() const { return navigationOf(*testing.model).sheet.get().has_value(); }
};

// Binary mode keeps line ends as given, which the carriage return cases need. The stream is a
// temporary that closes at the end of its statement, so the file is complete before its path is
// returned.
std::string writeGlossaryFile(const std::filesystem::path& folder, const std::string& name,
                              const std::string& bytes) {
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// Against the rig's terms, Alpha and Beta bring other aliases and so conflict, Same brings the
// alias it already has, and Gamma and Delta are new. The second gamma differs from the first only
// in case, and the last line has an empty term.
const char* previewText =
    "Alpha,x\nBeta,y\nSame,s\nGamma\ngamma\nDelta,,,vi\n"
    "\"\",no term\n";

TEST(GlossaryImportSheet, TheTextIsPlannedOncePerTurnAndLongTextsAfterAPause) {
    ImportSheetRig rig;
    ASSERT_NE(rig.draft(), nullptr);
    EXPECT_FALSE(rig.get("hasPlan").toBool());
    // The editor is 130 high while there is no plan and shrinks to 64 once there is one.
    EXPECT_EQ(rig.get("editorHeight").toInt(), 130);
    // Two edits come before the queue runs. Neither is planned on the spot, and the one plan that
    // follows is of the second text, with its two terms.
    rig.setText("Gamma\n");
    rig.setText("Gamma\nDelta\n");
    EXPECT_FALSE(rig.get("hasPlan").toBool());
    rig.turn();
    EXPECT_TRUE(rig.get("hasPlan").toBool());
    EXPECT_EQ(rig.get("editorHeight").toInt(), 64);
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 2 terms");

    const QString longText = QString("Term\n").repeated(14000);  // 70,000 bytes
    rig.setText(longText);
    // For a text this long a turn is not enough: the title still belongs to the plan of Gamma and
    // Delta.
    rig.turn();
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 2 terms");
    // The edit after 0.1 s starts the pause again. At the second check 0.2 s have gone by since
    // the first long text but only 0.1 s since the last edit, so nothing is planned yet; 0.06 s
    // more brings it to 0.16 s and the plan is there.
    rig.testing.executor.advance(0.1);
    rig.setText(longText + "More\n");
    rig.testing.executor.advance(0.1);
    rig.harness.settle();
    // The title cannot tell the old plan from the new one, since both import 2 terms. The
    // duplicates can: the short text has none.
    EXPECT_EQ(rig.get("counts").value<App::GlossaryImportCounts>().duplicateCount(), 0);
    rig.testing.executor.advance(0.06);
    rig.harness.settle();
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 2 terms");  // one new, one repeated 14000×
    // Of the 14,000 equal lines the first counts as the new term and the other 13,999 as
    // duplicates.
    EXPECT_EQ(rig.get("counts").value<App::GlossaryImportCounts>().duplicateCount(), 13999);

    // Blank text takes the plan away without a complaint, unlike an empty file, which is reported
    // as a problem.
    rig.setText(" \n ");
    rig.turn();
    EXPECT_FALSE(rig.get("hasPlan").toBool());
    EXPECT_EQ(rig.get("problem").toString(), "");
}

TEST(GlossaryImportSheet, FilesAreReadOnAWorkerAndAFailureKeepsWhatWasThere) {
    platform::testing::TemporaryFolder dir;
    ImportSheetRig rig;
    ASSERT_NE(rig.draft(), nullptr);
    const std::string good = writeGlossaryFile(dir.path(), "terms.tsv", "Gamma\tgam ma\n");
    rig.choose(QString::fromStdString(good));
    // The label has not changed yet because the read is still held on the worker. This would fail
    // if the file were read during the call.
    EXPECT_EQ(rig.get("fileLabel").toString(), "Choose a file\u2026");
    rig.finishReads();
    EXPECT_EQ(rig.get("fileLabel").toString(), "terms.tsv");
    EXPECT_EQ(rig.harness.findItem("glossary.import.text")->property("text").toString(),
              "Gamma\tgam ma\n");
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 1 term");

    // The limit is 2 × 1024 × 1024 = 2,097,152 bytes, and this file is one byte longer.
    const std::string big =
        writeGlossaryFile(dir.path(), "big.csv", std::string(2 * 1024 * 1024 + 1, 'a'));
    rig.choose(QString::fromStdString(big));
    rig.finishReads();
    EXPECT_EQ(rig.get("problem").toString(),
              "That file is over 2 MB: a glossary is a list of words.");
    // A refused file adds the problem line and nothing else: the label, the text and the plan of
    // the earlier file all stay.
    EXPECT_EQ(rig.get("fileLabel").toString(), "terms.tsv");
    EXPECT_EQ(rig.get("text").toString(), "Gamma\tgam ma\n");
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 1 term");

    // A cancelled dialog reads nothing.
    rig.choose(QString());
    // The earlier reads were released by finishReads(), so a held one here could only have come
    // from the cancelled choice.
    EXPECT_EQ(rig.testing.executor.heldCount(), 0u);

    // Typing keeps the file's name and its format.
    rig.setText("Delta\tdel ta\n");
    rig.turn();
    EXPECT_EQ(rig.get("fileLabel").toString(), "terms.tsv");
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 1 term");
}

TEST(GlossaryImportSheet, TheFileDialogOpensAtHomeThenWhereAFileWasLastChosen) {
    // Without a desktop's own dialog Qt draws one in the window, which needs
    // the folder list module.
    const QDir imports(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    if (!imports.exists(QStringLiteral("Qt/labs/folderlistmodel")))
        GTEST_SKIP() << "Qt.labs.folderlistmodel is not installed";
    platform::testing::TemporaryFolder dir("glossary-dialog");
    std::filesystem::create_directories(dir / "home");
    std::filesystem::create_directories(dir / "lists");
    // HOME is set before the rig exists, so the folder the first dialog opens in is one the test
    // controls.
    const platform::testing::ScopedVariable home("HOME", (dir / "home").string());
    // Canonical paths on both sides keep a symbolic link in the temporary path from making equal
    // folders look different. The path is empty for a folder that does not exist, which is why
    // both are created first.
    const auto folderOf = [&](const char* name) {
        return QDir(QString::fromStdString((dir / name).string())).canonicalPath();
    };
    const QString terms =
        QString::fromStdString(writeGlossaryFile(dir / "lists", "terms.txt", "Gamma\n"));
    // With no script the sheet has to use its real file dialog.
    ImportSheetRig rig(640, {}, false);
    // Fetches the dialog from the sheet on every call, because a sheet made again brings a dialog
    // of its own and the earlier pointer must not be used for it.
    const auto dialogOpened = [&] {
        QObject* sheet = rig.harness.find("glossary.import.sheet");
        QObject* dialog = sheet->property("fileDialog").value<QObject*>();
        // Qt's in-window dialog needs the window, which the sheet, made by a
        // Loader, did not have yet when its dialog was made.
        dialog->setProperty("parentWindow",
                            QVariant::fromValue(qobject_cast<QQuickItem*>(rig.root)->window()));
        QMetaObject::invokeMethod(sheet, "chooseFile");
        rig.harness.settle();
        EXPECT_TRUE(dialog->property("visible").toBool());
        return dialog;
    };
    const auto shownFolder = [](QObject* dialog) {
        return QDir(dialog->property("currentFolder").toUrl().toLocalFile()).canonicalPath();
    };
    QObject* first = dialogOpened();
    EXPECT_EQ(shownFolder(first), folderOf("home"));
    // The user goes to the file's folder and picks the file: the dialog
    // answers it and closes.
    first->setProperty("currentFolder", QUrl::fromLocalFile(folderOf("lists")));
    rig.harness.settle();
    first->setProperty("selectedFile", QUrl::fromLocalFile(terms));
    // No button is pressed here, so the signal is raised by hand. The folder and the file are set
    // before it, so that whatever answers the signal finds both.
    QMetaObject::invokeMethod(first, "accepted");
    QMetaObject::invokeMethod(first, "close");
    rig.harness.settle();
    rig.finishReads();
    EXPECT_EQ(rig.get("fileLabel").toString(), "terms.txt");
    // The folder is kept by the bridge's navigation under the key "glossaryImport", outside the
    // sheet. That lets it outlast the sheet that is dropped next.
    EXPECT_EQ(
        QDir(rig.bridge.navigation()->dialogFolder("glossaryImport").toLocalFile()).canonicalPath(),
        folderOf("lists"));

    // The sheet opened again makes a new dialog, which opens where the file was.
    rig.root->setProperty("shown", false);
    rig.harness.settle();
    rig.root->setProperty("shown", true);
    rig.harness.settle();
    QObject* second = dialogOpened();
    EXPECT_EQ(shownFolder(second), folderOf("lists"));
    // The second dialog is closed without choosing a file before the rig goes away.
    QMetaObject::invokeMethod(second, "reject");
    rig.harness.settle();
}

TEST(GlossaryImportSheet, FilesWithCarriageReturnLineEndsLoadIntoTheEditor) {
    // The rig fails on any QML warning, a binding loop included.
    platform::testing::TemporaryFolder dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // One file has lone carriage returns and the other has pairs. Both hold the same two terms and
    // end with a line end.
    const Case cases[] = {
        {"cr.csv", "Gamma,gam ma\rDelta,del ta\r"},
        {"crlf.csv", "Gamma,gam ma\r\nDelta,del ta\r\n"},
    };
    for (const Case& c : cases) {
        ImportSheetRig rig;
        ASSERT_NE(rig.draft(), nullptr);
        rig.choose(QString::fromStdString(writeGlossaryFile(dir.path(), c.name, c.bytes)));
        rig.finishReads();
        EXPECT_EQ(rig.get("fileLabel").toString(), c.name);
        const QString shown =
            rig.harness.findItem("glossary.import.text")->property("text").toString();
        // The editor may hand line ends back in another form, U+2029 being Qt's paragraph
        // separator. A run of them counts as one break, so "\r\n" does not make an empty line, and
        // the empty piece after the last line end is skipped.
        EXPECT_EQ(shown.split(QRegularExpression("[\r\n\u2029]+"), Qt::SkipEmptyParts),
                  (QStringList{"Gamma,gam ma", "Delta,del ta"}))
            << c.name;
        // The draft is compared with what the editor shows, not with the file's bytes. If the two
        // held different line ends, they would keep differing after every load.
        EXPECT_EQ(rig.get("text").toString(), shown) << c.name;
        rig.turn();
        EXPECT_EQ(rig.get("applyTitle").toString(), "Import 2 terms") << c.name;
        // Typing still reaches the draft.
        rig.harness.findItem("glossary.import.text")->setProperty("text", "Epsilon\n");
        rig.turn();
        EXPECT_EQ(rig.get("text").toString(), "Epsilon\n") << c.name;
        EXPECT_EQ(rig.get("applyTitle").toString(), "Import 1 term") << c.name;
    }
}

// An empty file counts as read, unlike one that is too large: its name replaces the earlier one
// and the editor is emptied. The plan of the first file is asserted beforehand, so that its
// absence afterwards is a real change.
TEST(GlossaryImportSheet, AnEmptyFileTakesTheEarlierFilesPlace) {
    platform::testing::TemporaryFolder dir;
    ImportSheetRig rig;
    ASSERT_NE(rig.draft(), nullptr);
    rig.choose(QString::fromStdString(writeGlossaryFile(dir.path(), "terms.tsv", "Gamma\tg\n")));
    rig.finishReads();
    ASSERT_EQ(rig.get("applyTitle").toString(), "Import 1 term");
    rig.choose(QString::fromStdString(writeGlossaryFile(dir.path(), "empty.csv", "")));
    rig.finishReads();
    EXPECT_EQ(rig.get("fileLabel").toString(), "empty.csv");
    EXPECT_EQ(rig.get("problem").toString(), "That file is empty");
    EXPECT_FALSE(rig.get("hasPlan").toBool());
    EXPECT_FALSE(rig.get("canApply").toBool());
    EXPECT_EQ(rig.harness.findItem("glossary.import.text")->property("text").toString(), "");
}

TEST(GlossaryImportSheet, AFileAnsweredAfterTheSheetClosedLoadsNothing) {
    platform::testing::TemporaryFolder dir;
    ImportSheetRig rig;
    ASSERT_NE(rig.draft(), nullptr);
    rig.choose(QString::fromStdString(writeGlossaryFile(dir.path(), "t.txt", "Gamma\n")));
    // The read is still held on the worker when Escape closes the sheet.
    rig.harness.key(Qt::Key_Escape);
    rig.harness.settle();
    EXPECT_FALSE(rig.open());
    // Closing in the model does not remove the item here, so the Loader is told to drop it. Only
    // then is the read released, and its answer finds no sheet: the three stored terms stay and no
    // toast appears.
    rig.root->setProperty("shown", false);
    rig.harness.settle();
    rig.finishReads();
    EXPECT_EQ(rig.testing.store->glossary().size(), 3u);
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), std::nullopt);
}

TEST(GlossaryImportSheet, ApplyWritesClosesAndUndoRestoresTheGlossary) {
    ImportSheetRig rig;
    ASSERT_NE(rig.draft(), nullptr);
    const auto before = rig.testing.store->glossary();
    rig.setText("Alpha,x\nBeta,y\n");
    rig.turn();
    // Both lines conflict with stored terms, and a conflict starts out keeping the stored entry,
    // so there is nothing to write.
    EXPECT_FALSE(rig.get("canApply").toBool());
    EXPECT_EQ(rig.get("applyTitle").toString(), "Nothing to import");
    // Calls the draft directly, past the button. With nothing to import the call has to leave both
    // the sheet and the store as they are.
    QMetaObject::invokeMethod(rig.draft(), "apply");
    EXPECT_TRUE(rig.open());
    EXPECT_EQ(rig.testing.store->glossary(), before);

    // Choice 2 merges both sides, where 0 keeps the stored entry and 1 takes the imported one.
    // Alpha's "a" and the imported "x" become "a, x".
    QMetaObject::invokeMethod(rig.draft(), "setAll", Q_ARG(int, 2));
    rig.harness.settle();
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 2 terms");
    QMetaObject::invokeMethod(rig.draft(), "apply");
    EXPECT_FALSE(rig.open());
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "Imported 2 terms \u00B7 2 updated");
    EXPECT_EQ(rig.testing.store->glossary()[0].aliases, "a, x");
    // Passing true takes the toast's undo. The whole glossary is compared with the copy made at
    // the start, so a change to a field other than the aliases would show as well.
    toastsOf(*rig.testing.model).dismissToast(true);
    EXPECT_EQ(rig.testing.store->glossary(), before);
}

TEST(GlossaryImportSheet, TheKeyboardReachesEveryPartAndImports) {
    ImportSheetRig rig;
    ASSERT_NE(rig.draft(), nullptr);
    EXPECT_TRUE(rig.harness.findItem("glossary.import.file")->hasActiveFocus());
    rig.harness.key(Qt::Key_Tab);  // the default language
    // The new default reaches the store further down: Gamma names no language of its own and is
    // saved with "VI".
    rig.harness.key(Qt::Key_Down);
    EXPECT_EQ(rig.get("defaultLanguage").toString(), "VI");
    rig.harness.key(Qt::Key_Tab);  // the text
    EXPECT_TRUE(rig.harness.findItem("glossary.import.text")->hasActiveFocus());
    rig.harness.type("Alpha,x");
    // In the text Return starts a new line and does not press Import, so the text becomes
    // "Alpha,x" and "Gamma".
    rig.harness.key(Qt::Key_Return);
    rig.harness.type("Gamma");
    rig.turn();
    // Gamma alone counts, since Alpha's conflict still keeps the stored entry.
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 1 term");
    rig.harness.key(Qt::Key_Tab);  // the filter
    // The filter is on from the start, so the first Space turns it off and the second turns it on
    // again. The list is then back to problems, with Alpha's conflict for the next Tab to reach.
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    EXPECT_FALSE(rig.get("onlyProblems").toBool());
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    EXPECT_TRUE(rig.get("onlyProblems").toBool());
    rig.harness.key(Qt::Key_Tab);  // the list, on the conflict
    // One step right moves Alpha from keeping its entry to using the import, which raises the
    // count from 1 to 2.
    rig.harness.key(Qt::Key_Right);
    rig.harness.settle();
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 2 terms");
    EXPECT_EQ(rig.harness.findItem("glossary.import.choice.Alpha")->property("selection").toInt(),
              1);
    // With a single conflict "Set all conflicts" is no stop, so Tab goes from the list straight to
    // Cancel.
    rig.harness.key(Qt::Key_Tab);  // Cancel
    rig.harness.key(Qt::Key_Tab);  // Import
    EXPECT_TRUE(rig.harness.findItem("glossary.import.apply")->hasActiveFocus());
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_FALSE(rig.open());
    const auto glossary = rig.testing.store->glossary();
    ASSERT_EQ(glossary.size(), 4u);
    // The imported alias has replaced "a". A merge would have given "a, x".
    EXPECT_EQ(glossary[0].aliases, "x");
    EXPECT_EQ(glossary[3], (GlossaryTerm{"Gamma", "Term", "", "", "VI", "0"}));
}

// Three conflicts (Alpha's and Same's aliases, Beta's) and a new term.
const char* threeConflicts = "Alpha,x\nBeta,y\nSame,t\nGamma\n";

// With two conflicts or more "Set all conflicts" is a stop between the list
// and Cancel, both ways; Space or Return opens its menu, the arrows go
// through its entries and Return sets every conflict to the one reached.
TEST(GlossaryImportSheet, SetAllConflictsIsAKeyboardStopWhoseMenuTheKeysWork) {
    ImportSheetRig rig;
    ASSERT_NE(rig.draft(), nullptr);
    rig.setText(threeConflicts);
    rig.turn();
    ASSERT_TRUE(rig.get("setAllShown").toBool());
    // Gamma is the one term, as all three conflicts start by keeping what is stored.
    ASSERT_EQ(rig.get("applyTitle").toString(), "Import 1 term");
    // The list, or its current row.
    const auto inList = [](QQuickItem* item) {
        // Climbs from the focused item through its parents, because the focus may be on a row
        // inside the list. The class is matched by name since its header is private to Qt. A null
        // item gives false.
        for (; item; item = item->parentItem())
            if (item->inherits("QQuickListView")) return true;
        return false;
    };
    QQuickItem* editor = rig.harness.findItem("glossary.import.text");
    editor->forceActiveFocus();
    rig.harness.key(Qt::Key_Tab);  // the filter
    rig.harness.key(Qt::Key_Tab);  // the list
    ASSERT_TRUE(inList(rig.harness.window()->activeFocusItem()));
    rig.harness.key(Qt::Key_Tab);  // Set all conflicts
    QQuickItem* setAll = rig.harness.window()->activeFocusItem();
    ASSERT_NE(setAll, nullptr);
    EXPECT_EQ(setAll->property("text").toString(), "Set all conflicts");
    // Qt Quick Controls set this only when the focus came by keyboard, so it shows that the button
    // draws its focus mark.
    EXPECT_TRUE(setAll->property("visualFocus").toBool());
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.harness.window()->activeFocusItem()->property("text").toString(), "Cancel");
    // Qt reports Shift+Tab as a key of its own, Backtab, with the modifier still held.
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(rig.harness.window()->activeFocusItem(), setAll);
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(inList(rig.harness.window()->activeFocusItem()));
    rig.harness.key(Qt::Key_Tab);
    ASSERT_EQ(rig.harness.window()->activeFocusItem(), setAll);

    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    rig.harness.key(Qt::Key_Down);  // from "Keep mine" to "Use import"
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    // The three conflicts now use the import and Gamma is new: 3 + 1 = 4.
    EXPECT_EQ(rig.get("applyTitle").toString(), "Import 4 terms");
    for (const char* term : {"Alpha", "Beta", "Same"}) {
        EXPECT_EQ(rig.harness.findItem(QString("glossary.import.choice.") + term)
                      ->property("selection")
                      .toInt(),
                  1)
            << term;
    }
    // Return on the button opens the menu too; Escape leaves it unchanged.
    setAll->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    rig.harness.key(Qt::Key_Up);  // round to "Merge both"
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_EQ(rig.harness.findItem("glossary.import.choice.Beta")->property("selection").toInt(),
              2);
    // Working the menu with Return must not reach the Import button and close the sheet.
    EXPECT_TRUE(rig.open());
}

// A text with three conflicts in content areas of the windows 690 by 600,
// 690 by 500 and 500 by 480 (each less the menu bar): the list box gives up
// height so that the card fits below its 60 points, with 16 to spare; where
// even the least list box leaves the card too tall it rises and scrolls,
// and every stop the keys reach comes into sight.
TEST(GlossaryImportSheet, TheCardFitsAShortWindowOrScrollsToEveryStop) {
    struct Case {
        double width, height;
        bool scrolls;
    };
    // Each height is the window's less 28 for the menu bar: 600 gives 572, 500 gives 472 and 480
    // gives 452.
    const Case cases[] = {{690, 572, false}, {690, 472, false}, {500, 452, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // This rig is used because the place and the scrolling of the card come from the window's
        // sheet host, which the Loader scene does not have.
        GlossarySheetHostRig rig(c.width, c.height,
                                 Model::SheetKind::of(Model::SheetKind::Kind::glossaryImport));
        QQuickItem* sheet = rig.sheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(rig.frame(), nullptr);
        QObject* draft = sheet->property("draft").value<QObject*>();
        draft->setProperty("text", QString::fromLatin1(threeConflicts));
        rig.turn();
        ASSERT_TRUE(draft->property("setAllShown").toBool());
        QQuickItem* apply = rig.harness.findItem("glossary.import.apply");
        QQuickItem* file = rig.harness.findItem("glossary.import.file");
        // Measured after the text is planned, since the preview and its conflicts change the
        // card's height.
        const QRectF card = GlossarySheetHostRig::boxOf(sheet);
        EXPECT_EQ(rig.frame()->property("interactive").toBool(), c.scrolls);
        EXPECT_GE(rig.shown().top(), 16);
        EXPECT_LE(rig.shown().bottom(), c.height - 16);
        if (!c.scrolls) {
            EXPECT_EQ(card.top(), 60);
            EXPECT_TRUE(rig.shown().contains(GlossarySheetHostRig::boxOf(apply)));
            EXPECT_TRUE(rig.shown().contains(GlossarySheetHostRig::boxOf(file)));
        }
        // From the file button round to it again.
        file->forceActiveFocus(Qt::TabFocusReason);
        rig.harness.settle();
        QStringList reached;
        // The walk ends when the focus is back on the file button. Twelve presses are an upper
        // bound, so that a focus chain that never returns there cannot hang the test.
        for (int stop = 0; stop < 12; ++stop) {
            rig.harness.key(Qt::Key_Tab);
            rig.harness.settle();
            QQuickItem* focused = rig.harness.window()->activeFocusItem();
            ASSERT_NE(focused, nullptr);
            reached.push_back(focused->property("text").toString());
            const QRectF box = GlossarySheetHostRig::boxOf(focused);
            // A stop taller than the frame shows its top.
            EXPECT_GE(box.top(), rig.shown().top()) << stop;
            // In the 452 high window the frame may reach from 16 to 436, 420 high. A stop 500 high
            // with its top at 16 is then judged by 16 + 420 = 436 instead of 516 and passes. The
            // half point allows for rounding.
            EXPECT_LE(std::min(box.bottom(), box.top() + rig.shown().height()),
                      rig.shown().bottom() + 0.5)
                << stop;
            if (focused == file) break;
        }
        EXPECT_TRUE(reached.contains("Cancel"));
        EXPECT_TRUE(reached.contains("Set all conflicts"));
    }
}

TEST(GlossaryImportSheet, RendersAPreviewWithConflictsADuplicateAndSkippedLines) {
    const QString folder = QDir::tempPath() + "/orvo-glossary-import";
    // QImage::save does not create folders. The pictures are there to be looked at: the checks in
    // this test cover the draft and the conflicts, not the pixels.
    QDir().mkpath(folder);
    for (const double width : {640.0, 1100.0}) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            SCOPED_TRACE(std::to_string(width) + (dark ? " dark" : " light"));
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            ImportSheetRig rig(width, environment);
            ASSERT_NE(rig.draft(), nullptr);
            // Taken before any text is set, so it shows the sheet without a plan. The names come
            // out like "empty-640-dark.png", one for each width and scheme.
            rig.harness.grab().save(
                folder + QString("/empty-%1-%2.png").arg(width).arg(dark ? "dark" : "light"));
            rig.setText(previewText);
            rig.turn();
            EXPECT_TRUE(rig.get("setAllShown").toBool());
            const QImage image = rig.harness.grab();
            image.save(folder +
                       QString("/preview-%1-%2.png").arg(width).arg(dark ? "dark" : "light"));
        }
    }
}

// The narrowest window: every part of the card, a conflict's choice too,
// lies inside it.
TEST(GlossaryImportSheet, TheCardAndItsPreviewFitANarrowWindow) {
    constexpr double windowWidth = 420;
    ImportSheetRig rig(windowWidth);
    ASSERT_NE(rig.draft(), nullptr);
    rig.setText(previewText);
    rig.turn();
    // A frame, for the list's rows.
    rig.harness.grab();
    auto* page = qobject_cast<QQuickItem*>(rig.root);
    for (const char* name :
         {"glossary.import.sheet", "glossary.import.file", "glossary.import.text",
          "glossary.import.summary", "glossary.import.apply", "glossary.import.choice.Alpha"}) {
        SCOPED_TRACE(name);
        QQuickItem* item = rig.harness.findItem(name);
        ASSERT_NE(item, nullptr);
        // The items sit at different depths, the choice inside a list row, so each box is turned
        // into the page's coordinates before it is held against the window's edges.
        const QRectF box = item->mapRectToItem(page, QRectF(0, 0, item->width(), item->height()));
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), windowWidth);
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
