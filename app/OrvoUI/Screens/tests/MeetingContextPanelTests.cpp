// The meeting context panel on an offscreen window over the bridge and the
// kit's fakes, in hosts of the live popover's and the start card's widths:
// what each state shows, the note editor, the choosers through their seam,
// the folder review, the picture offers and the keyboard path.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "testing/Deadline.h"
#include "testing/ScopedVariable.h"
#include "testing/TemporaryFolder.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AttachedContext;
using Model::ContractKit::AppModelTesting;

// The panel sits inside the scene with equal margins: 336 is 360 less 12 on each side, and 520 is
// 560 less 20 on each side. The colours are copied from Tok to the root so that C++ can read them
// as properties and compare them with what an item shows. The script reads filePick and folderPick
// when it is called, so a test can set them after loading; left as empty lists, they stand for a
// cancelled dialog.
constexpr const char* panelScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: scene
        // The live popover is 360 wide with the panel inset 12; the start
        // card gives it at most 520.
        property bool popover: false
        property var filePick: []
        property var folderPick: []
        property color danger: Tok.danger
        property color t1: Tok.t1
        property color t3: Tok.t3
        width: popover ? 360 : 560
        height: 900
        color: Tok.win
        ContextChooser {
            id: scripted
            script: function(folder) { return folder ? scene.folderPick : scene.filePick; }
        }
        ContextPanelPresenter {
            id: contextPresenter
            bridge: AppBridge
        }
        MeetingContextPanel {
            objectName: "panel"
            presenter: contextPresenter
            x: scene.popover ? 12 : 20
            y: 12
            width: scene.popover ? 336 : 520
            chooser: scripted
        }
    })";

// Pass a distinct id for each item, since two items may share a name and the tests then tell them
// apart by id alone. An item is a note that counts for the AI unless the caller says otherwise.
AttachedContext::Item panelItem(std::string id, std::string name, bool included = true,
                                AttachedContext::Kind kind = AttachedContext::Kind::note) {
    AttachedContext::Item item;
    item.id = std::move(id);
    item.kind = kind;
    item.name = std::move(name);
    item.text = "Some words for the AI";
    item.included = included;
    return item;
}

// Files are numbered from 0, so proposalOf(12) ends with file11.txt. The path lies under docs/
// while the name is bare, and the panel's rows are looked up by the bare name, as in
// context.proposal.file.file0.txt. All files start ticked, which is why a fresh review of twelve
// offers to add 12.
Model::ContextProposal proposalOf(int files) {
    Model::ContextProposal proposal;
    proposal.folder = "Q3 planning";
    for (int i = 0; i < files; ++i) {
        Model::ContextProposal::File file;
        file.path = "docs/file" + std::to_string(i) + ".txt";
        file.name = "file" + std::to_string(i) + ".txt";
        file.bytes = 1200;
        file.text = std::string(40, 'x');
        file.chosen = true;
        proposal.files.push_back(std::move(file));
    }
    return proposal;
}

// Offers made here differ only in id and picture name; they share one item and one file name. The
// skip buttons are looked up by picture name, so give each offer its own. The 3000 zero bytes give
// the picture a size but are no encoded image.
Model::PictureOffer offerOf(std::string id, std::string name) {
    Model::PictureOffer offer;
    offer.id = std::move(id);
    offer.itemID = "i1";
    offer.fileName = "deck.pdf";
    offer.picture.name = std::move(name);
    offer.picture.jpeg.assign(3000, 0);
    return offer;
}

// The order of the members matters. The bridge is built on the model in testing, and members are
// destroyed in reverse, so the harness with its QML engine goes first, then the bridge, then the
// model they look at.
struct PanelRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    // Sets the model up completely before the scene loads, so the panel's first state is already
    // the prepared one. A constructor cannot use gtest's ASSERT macros, so a scene that fails to
    // load leaves root null, and each test has to assert root before it uses anything else.
    explicit PanelRig(bool aiOn = true, bool popover = false,
                      const std::function<void(AppModelTesting&)>& prepare = {}) {
        testing.live->setAIEnabled(aiOn);
        testing.executor.runQueued();
        // Stands in for reading from disk, so paths handed to the model need not exist. It is set
        // before prepare runs, which lets a test replace it with its own reader.
        testing.readContextFile = [](const std::filesystem::path&) {
            Model::FileToText::Reading reading;
            reading.text = "read";
            return reading;
        };
        if (prepare) prepare(testing);
        // Runs what prepare has queued, so its effects are in the model before the panel is built
        // on it.
        testing.executor.runQueued();
        // Has to come before loading, because the scene binds its presenter to AppBridge while it
        // is being created.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(panelScene);
        if (!root) return;
        // The width can only be chosen once the root exists, so the scene loads at the start
        // card's width and is laid out again by the settle that follows.
        root->setProperty("popover", popover);
        settle();
    }
    // Goes round from the interface to the model and back: the first pass lets input reach its
    // handlers, the queue then runs the work they left, and the second pass lets the changed model
    // reach the items. Reading an item before the second pass could give its old state.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    QQuickItem* item(const char* name) const { return item(QString::fromUtf8(name)); }
    // False both for an item that was never created and for one that is hidden, itself or through
    // a parent. A test that must tell these apart compares item() with null instead.
    bool shows(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // A parent that is disabled makes its children count as disabled too. A missing item also
    // gives false, so a false result says something about the control only where the test knows
    // that it is there.
    bool enabled(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isEnabled();
    }
    // A missing item gives an empty string, the same as an empty field, so check with shows()
    // first where the difference matters.
    QString text(const char* name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // The assertion leaves only this helper and the test carries on after it, so a wrong name is
    // reported here and may bring further failures later. It settles by itself; a click made
    // directly through the harness does not.
    void click(const char* name) {
        QQuickItem* found = item(name);
        ASSERT_NE(found, nullptr) << name;
        harness.click(found);
        settle();
    }
    // Every visible text under the panel, in item order.
    QStringList texts() const {
        // Walks depth first, a parent before its children, and leaves out the whole subtree of a
        // hidden item. Tests compare the full list, so the order of items in the panel is part of
        // what they check. The panel must exist, because the walk starts from it without a null
        // check.
        QStringList found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (!at->isVisible()) return;
            const QVariant text = at->property("text");
            // Matched by class name, as Qt declares QQuickText in a private header. Input fields
            // and editors are not QQuickText, so what the user typed does not turn up in the list.
            if (at->inherits("QQuickText") && !text.toString().isEmpty())
                found.push_back(text.toString());
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(item("panel"));
        return found;
    }
    // Replaces a text field's text as an input method would.
    void enter(const char* name, const QString& value) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr) << name;
        // The event is sent straight to the field, but the selection decides what it replaces:
        // with everything selected, the committed string takes the place of the old text instead
        // of being inserted into it. It arrives in one event, so a text of thousands of characters
        // is entered at once.
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "selectAll");
        QInputMethodEvent typing;
        typing.setCommitString(value);
        QCoreApplication::sendEvent(field, &typing);
        settle();
    }
    // Empty when nothing has focus, and also when the focused item has no object name.
    QString focused() const {
        QQuickItem* at = harness.window()->activeFocusItem();
        return at ? at->objectName() : QString();
    }
};

// The whole list of visible texts is compared, so a label added to this state fails the test even
// if it is not among the names checked as hidden.
TEST(MeetingContextPanel, WithAIOffOnlyTheNoteShowsAndItAsksForAI) {
    for (const bool popover : {false, true}) {
        SCOPED_TRACE(popover ? "popover" : "start card");
        PanelRig rig(false, popover);
        ASSERT_NE(rig.root, nullptr);
        EXPECT_TRUE(rig.shows("context.aiOff"));
        for (const char* hidden : {"context.addFiles", "context.addFolder", "context.addNote",
                                   "context.cost", "context.problem"})
            EXPECT_FALSE(rig.shows(hidden)) << hidden;
        EXPECT_EQ(rig.texts(),
                  QStringList({QStringLiteral("Context is for the AI. Turn on Use AI to add files, "
                                              "folders or notes; turning it off removes them."),
                               QStringLiteral("Turn on AI")}));
        rig.click("context.aiOff.turnOn");
        // The button's effect is read from the model: a request for AI access aimed at the next
        // recording. The assertion must come first, since the next line dereferences the request.
        ASSERT_TRUE(aiAccessOf(*rig.testing).aiAccessRequest.get().has_value());
        EXPECT_TRUE(std::holds_alternative<Model::AIAccessTarget::NextRecording>(
            aiAccessOf(*rig.testing).aiAccessRequest.get()->target.kind));
    }
}

// Two rigs cover the two ends: an idle start card without items, then the popover with a recording
// started and two items. Each has its own scope, so the first is gone before the second is built.
TEST(MeetingContextPanel, TheHeaderEmptyStateListAndFooterFollowTheItems) {
    {
        PanelRig rig;
        ASSERT_NE(rig.root, nullptr);
        // Header, three buttons and the two lines of the empty state, in that order. As the list
        // is exact, it also shows that there is no badge while there are no items.
        EXPECT_EQ(rig.texts(),
                  QStringList({QStringLiteral("Material for the AI, used by the next recording"),
                               QStringLiteral("Add files…"), QStringLiteral("Add folder…"),
                               QStringLiteral("Write a note"),
                               QStringLiteral("An agenda, a brief, notes or a folder of documents "
                                              "helps the AI name things right and keep the "
                                              "summary on topic."),
                               QStringLiteral("Reads text, CSV, PDF, Word, RTF and pictures.")}));
        EXPECT_FALSE(rig.shows("context.cost"));
        // Opening the editor replaces the empty state by the (empty) list.
        rig.click("context.addNote");
        EXPECT_FALSE(
            rig.texts().contains(QStringLiteral("Reads text, CSV, PDF, Word, RTF and pictures.")));
        // The button keeps its object name while its label changes, so the same lookup serves to
        // open and to close the editor.
        EXPECT_EQ(rig.text("context.addNote"), QStringLiteral("Close note"));
    }
    {
        PanelRig rig(true, true, [](AppModelTesting& t) {
            // Once a recording has started, the header says that items are used from now on, not
            // by the next recording.
            t.live->start();
            Staging::set(contextOf(*t).pendingContext,
                         {panelItem("a", "Agenda"), panelItem("b", "Brief")});
        });
        ASSERT_NE(rig.root, nullptr);
        const QStringList texts = rig.texts();
        // Guards the two indexed reads below; with a shorter list they would run past the end.
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[0], QStringLiteral("2"));  // the badge
        EXPECT_EQ(texts[1], QStringLiteral("Used from now on"));
        EXPECT_TRUE(rig.shows("context.item.Agenda"));
        EXPECT_TRUE(rig.shows("context.cost"));
        EXPECT_TRUE(rig.text("context.cost").startsWith("Each AI request carries about "));

        // All left out: the badge still counts, the footer goes, names dim.
        rig.click("context.include.Agenda");
        rig.click("context.include.Brief");
        EXPECT_EQ(rig.texts().first(), QStringLiteral("2"));
        EXPECT_FALSE(rig.shows("context.cost"));
        QQuickItem* row = rig.item("context.item.Agenda");
        ASSERT_NE(row, nullptr);
        const QColor t3 = rig.root->property("t3").value<QColor>();
        // The name is found by its words among the row's children. If no child shows Agenda,
        // dimmed stays false and the test fails, so a renamed or missing label cannot pass
        // unnoticed.
        bool dimmed = false;
        for (QQuickItem* text : row->findChildren<QQuickItem*>())
            if (text->property("text").toString() == QStringLiteral("Agenda"))
                dimmed = text->property("color").value<QColor>() == t3;
        EXPECT_TRUE(dimmed);
        rig.click("context.remove.Brief");
        EXPECT_FALSE(rig.shows("context.item.Brief"));
        // Only Brief was removed. Agenda is left out of the requests but remains in the list, so
        // one item is still pending.
        EXPECT_EQ(contextOf(*rig.testing).pendingContext.get().size(), 1u);
    }
}

TEST(MeetingContextPanel, TheNoteEditorCountsRefusesAndSaves) {
    PanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.click("context.addNote");
    ASSERT_TRUE(rig.shows("context.note.text"));
    EXPECT_FALSE(rig.enabled("context.note.save"));

    // One character over the limit. The editor keeps the text whole instead of cutting it at 4000,
    // so the counter can say 4001, turns to the danger colour, and saving is off until the text is
    // shorter.
    rig.enter("context.note.text", QString(4001, QLatin1Char('a')));
    EXPECT_EQ(rig.text("context.note.counter"), QStringLiteral("4001 of 4000"));
    EXPECT_EQ(rig.item("context.note.counter")->property("color").value<QColor>(),
              rig.root->property("danger").value<QColor>());
    EXPECT_FALSE(rig.enabled("context.note.save"));
    // Spaces and line breaks alone do not make a note: the field is not empty, yet saving stays
    // off.
    rig.enter("context.note.text", QStringLiteral("  \n  "));
    EXPECT_FALSE(rig.enabled("context.note.save"));
    rig.enter("context.note.text", QStringLiteral("Budget first"));
    // Twelve characters are well within the limit, so the counter goes back from the danger colour
    // to its quiet one.
    EXPECT_EQ(rig.item("context.note.counter")->property("color").value<QColor>(),
              rig.root->property("t3").value<QColor>());
    ASSERT_TRUE(rig.enabled("context.note.save"));

    // Refused (AI went off meanwhile): both texts stay, the problem shows.
    rig.enter("context.note.title", QStringLiteral("Agenda"));
    // There is deliberately no settle between this and the click. The panel must still show the
    // editor with its button enabled, so that the save reaches a model that has just turned AI
    // off; settling first would let the panel change to its state without AI.
    rig.testing.live->setAIEnabled(false);
    rig.click("context.note.save");
    rig.testing.live->setAIEnabled(true);
    rig.settle();
    EXPECT_TRUE(rig.shows("context.note.text"));
    EXPECT_EQ(rig.text("context.note.title"), QStringLiteral("Agenda"));
    EXPECT_EQ(rig.text("context.note.text"), QStringLiteral("Budget first"));
    EXPECT_TRUE(rig.shows("context.problem"));

    // The same texts are accepted now that AI is on again. Only a successful save closes the
    // editor and empties it, which the reopening below confirms for both fields.
    rig.click("context.note.save");
    ASSERT_EQ(contextOf(*rig.testing).pendingContext.get().size(), 1u);
    EXPECT_EQ(contextOf(*rig.testing).pendingContext.get()[0].name, "Agenda");
    EXPECT_EQ(contextOf(*rig.testing).pendingContext.get()[0].text, "Budget first");
    EXPECT_FALSE(rig.shows("context.note.text"));
    rig.click("context.addNote");
    EXPECT_EQ(rig.text("context.note.title"), QString());
    EXPECT_EQ(rig.text("context.note.text"), QString());
}

// A click in the note box below its lines still puts the keys in the note,
// not in the title above it.
TEST(MeetingContextPanel, AClickAnywhereInTheNoteBoxWritesInTheNote) {
    PanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.click("context.addNote");
    // Puts the focus in the title first, so that the check at the end can only hold if the click
    // in the box moved it.
    rig.click("context.note.title");
    ASSERT_EQ(rig.focused(), QStringLiteral("context.note.title"));
    // The box is two parents above the text item. This follows the nesting in the panel's QML, so
    // wrapping the text in one more item means changing this line as well.
    QQuickItem* box = rig.item("context.note.text")->parentItem()->parentItem();
    // Eight points above the bottom edge, which lies below the single line of an empty note.
    rig.harness.click(box, QPointF(box->width() / 2, box->height() - 8));
    EXPECT_EQ(rig.focused(), QStringLiteral("context.note.text"));
}

TEST(MeetingContextPanel, AScanDisablesTheActionsButNotTheRowsAndProgressAndProblemsShow) {
    // The whole busy state is staged at once: a folder scan, three files being read, a problem,
    // and two items that differ only in id.
    PanelRig rig(true, false, [](AppModelTesting& t) {
        Staging::set(contextOf(*t).pendingContext,
                     {panelItem("a", "Agenda"), panelItem("b", "Agenda")});
        Staging::set(contextOf(*t).contextDiscovery, "Q3 planning");
        Staging::set(contextOf(*t).contextReading, 3);
        Staging::set(contextOf(*t).contextProblem, "That file holds no text.");
    });
    ASSERT_NE(rig.root, nullptr);
    // With a scan under way all three ways to add material are off, while the rows below can still
    // be switched and removed.
    for (const char* action : {"context.addFiles", "context.addFolder", "context.addNote"})
        EXPECT_FALSE(rig.enabled(action)) << action;
    EXPECT_TRUE(rig.shows("context.discovering"));
    EXPECT_TRUE(rig.texts().contains(
        QStringLiteral("Reading \u201cQ3 planning\u201d and its subfolders\u2026")));
    EXPECT_TRUE(rig.texts().contains(QStringLiteral("Reading 3 files on this computer\u2026")));
    EXPECT_TRUE(rig.shows("context.reading"));

    // Two items of one name share their identifiers; the first is found.
    ASSERT_TRUE(rig.enabled("context.include.Agenda"));
    rig.click("context.include.Agenda");
    // The model is asked by position because the names are equal: the first item has changed and
    // the second has not.
    EXPECT_FALSE(contextOf(*rig.testing).pendingContext.get()[0].included);
    EXPECT_TRUE(contextOf(*rig.testing).pendingContext.get()[1].included);
    rig.click("context.remove.Agenda");
    ASSERT_EQ(contextOf(*rig.testing).pendingContext.get().size(), 1u);
    // The first of the two, with id a, is gone. The row that now answers to the same object names
    // is the one with id b.
    EXPECT_EQ(contextOf(*rig.testing).pendingContext.get()[0].id, "b");

    EXPECT_TRUE(rig.texts().contains(QStringLiteral("That file holds no text.")));
    rig.click("context.problem.dismiss");
    // Dismissing clears the problem in the model and does not merely hide the row.
    EXPECT_FALSE(contextOf(*rig.testing).contextProblem.get().has_value());
    EXPECT_FALSE(rig.shows("context.problem"));
}

TEST(MeetingContextPanel, TheChoosersHandTheirLocalChoicesToTheModel) {
    PanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    // Cancelled: nothing, and no progress row is made.
    rig.click("context.addFiles");
    rig.click("context.addFolder");
    EXPECT_EQ(contextOf(*rig.testing).contextReading.get(), 0);
    EXPECT_FALSE(contextOf(*rig.testing).contextDiscovery.get().has_value());
    // Compared with null instead of using shows(), since a row that exists but is hidden would
    // pass that check too.
    EXPECT_EQ(rig.item("context.reading"), nullptr);
    EXPECT_EQ(rig.item("context.discovering"), nullptr);

    rig.root->setProperty("filePick", QVariant::fromValue(QList<QUrl>{
                                          QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                                          QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf"))}));
    rig.click("context.addFiles");
    // Two files were picked and two are counted as being read. The count is still there after the
    // click has settled, so the progress row can be checked as well.
    EXPECT_EQ(contextOf(*rig.testing).contextReading.get(), 2);
    EXPECT_TRUE(rig.shows("context.reading"));

    rig.root->setProperty(
        "folderPick",
        QVariant::fromValue(QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/Docs"))}));
    rig.click("context.addFolder");
    // The scan is named after the last part of the chosen path: /tmp/Docs gives Docs. While it
    // runs, adding files is off.
    EXPECT_EQ(contextOf(*rig.testing).contextDiscovery.get().value_or(""), "Docs");
    EXPECT_FALSE(rig.enabled("context.addFiles"));
}

// The context chooser alone, over a model `prepare` sets up, with Qt's
// dialogs drawn in the window.
struct ChooserRig {
    // The chooser here gets a presenter and no script, so a choice opens a dialog of Qt's. The
    // window is made large enough for these to be drawn inside it. As in PanelRig, the model is
    // prepared before the scene loads, and a failed load leaves chooser null for the tests to
    // assert.
    explicit ChooserRig(const std::function<void(AppModelTesting&)>& prepare = {}) {
        if (prepare) prepare(testing);
        testing.executor.runQueued();
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(R"(
            import QtQuick
            import Orvo.App
            import Orvo.Screens
            Item {
                width: 1100; height: 780
                ContextPanelPresenter { id: presenter; bridge: AppBridge }
                ContextChooser { objectName: "chooser"; presenter: presenter }
            })");
        chooser = root ? harness.find("chooser") : nullptr;
    }

    // The dialog of Qt's class `type` a choice opened.
    QObject* open(bool folder, const char* type) {
        // The chooser's functions are called by name at run time, so renaming them in QML breaks
        // no build, only the tests.
        QMetaObject::invokeMethod(chooser, folder ? "chooseFolder" : "chooseFiles");
        harness.settle();
        // Dialogs are children of the chooser and can still be there after they close, so the
        // class alone is not enough: the visible one is the one that is open. Null means that the
        // choice opened no such dialog.
        for (QObject* child : chooser->findChildren<QObject*>())
            if (child->inherits(type) && child->property("visible").toBool()) return child;
        return nullptr;
    }

    // Declared in this order so that the harness is destroyed before the bridge, and the bridge
    // before the model it uses.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;
    QObject* chooser = nullptr;
};

TEST(MeetingContextPanel, EachDialogOpensAtHomeThenWhereItsLastChoiceWas) {
    platform::testing::TemporaryFolder tmp("context-dialogs");
    tmp.write("docs/agenda.txt", "agenda");
    std::filesystem::create_directories(tmp / "home");
    std::filesystem::create_directories(tmp / "projects/q3");
    // Set before the rig is built, because the first opening of each dialog is expected at the
    // home folder.
    const platform::testing::ScopedVariable home("HOME", (tmp / "home").string());
    const auto folderOf = [&](const std::string& name) {
        // Both sides of each comparison go through canonicalPath, as the temporary folder may be
        // reached through a symbolic link. Qt gives an empty string for a folder that does not
        // exist, so the folders compared must have been created above; two missing ones would look
        // equal.
        return QDir(QString::fromStdString((tmp / name).string())).canonicalPath();
    };
    ChooserRig rig([](AppModelTesting& testing) {
        testing.live->setAIEnabled(true);
        testing.readContextFile = [](const std::filesystem::path&) {
            Model::FileToText::Reading reading;
            reading.text = "read";
            return reading;
        };
    });
    ASSERT_NE(rig.chooser, nullptr);
    Testing::QmlHarness& harness = rig.harness;
    const auto opened = [&](bool folder, const char* type) { return rig.open(folder, type); };
    const auto shown = [](QObject* dialog) {
        return QDir(dialog->property("currentFolder").toUrl().toLocalFile()).canonicalPath();
    };
    // A file choice is remembered by the folder that holds it: docs/agenda.txt opens docs next
    // time. A folder choice is remembered as itself: projects/q3 opens projects/q3, not projects.
    // goesTo is where the dialog stands when the choice is made.
    struct Case {
        bool folder;
        const char* type;
        const char* answer;  // the dialog's property that holds the choice
        std::string goesTo, chosen;
        std::string opensIn;
    };
    // Files first: the folder dialog still opens at home after them.
    const std::vector<Case> cases = {
        {false, "QQuickFileDialog", "selectedFile", "docs", "docs/agenda.txt", "docs"},
        {true, "QQuickFolderDialog", "selectedFolder", "projects", "projects/q3", "projects/q3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QObject* dialog = opened(c.folder, c.type);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(shown(dialog), folderOf("home"));
        // The user goes to a folder and picks what is in it.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folderOf(c.goesTo)));
        // Entering a folder can make the dialog pick an entry of its own, so the move has to
        // finish before the choice is set, or it could replace it.
        harness.settle();
        dialog->setProperty(c.answer,
                            QUrl::fromLocalFile(QString::fromStdString((tmp / c.chosen).string())));
        // Emits the dialog's signal directly, which runs the chooser's handler without looking for
        // a button to press. The dialog does not close through this, hence the separate close.
        QMetaObject::invokeMethod(dialog, "accepted");
        QMetaObject::invokeMethod(dialog, "close");
        harness.settle();
        // Wherever the dialog was left, the next time opens where the choice was.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folderOf("home")));
        QObject* again = opened(c.folder, c.type);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(shown(again), folderOf(c.opensIn));
        // Closed and settled so that the next case does not find this dialog still open.
        QMetaObject::invokeMethod(again, "close");
        harness.settle();
    }
}

// Qt's in-window folder dialog lists subfolders without regard to case but,
// on entering a folder, takes as chosen the first of a listing with
// capitals first: the folder added is the row it highlights, until the
// user picks another.
TEST(MeetingContextPanel, TheFolderAddedIsTheRowTheDialogHighlights) {
    platform::testing::TemporaryFolder tmp("context-dialogs");
    // Without regard to case the rows are a, Build, docs; with capitals first they would be Build,
    // a, docs. The first row therefore differs between the two orders, which is what the test
    // needs. The hidden folder is not listed, so three rows are expected.
    for (const char* folder : {".hidden", "Build", "a", "docs"})
        tmp.write(std::string("Project/") + folder + "/notes.md", "notes");
    const platform::testing::ScopedVariable home("HOME", tmp.path().string());
    ChooserRig rig([](AppModelTesting& testing) { testing.live->setAIEnabled(true); });
    ASSERT_NE(rig.chooser, nullptr);
    Testing::QmlHarness& harness = rig.harness;
    // The visible item of the window for which `test` holds.
    const auto shown = [&](const std::function<bool(QQuickItem*)>& test) -> QQuickItem* {
        // The list is used as a stack: the item added last is looked at first, so among siblings
        // the later ones come before the earlier.
        std::vector<QQuickItem*> queue{harness.window()->contentItem()};
        while (!queue.empty()) {
            QQuickItem* item = queue.back();
            queue.pop_back();
            if (item->isVisible() && test(item)) return item;
            for (QQuickItem* child : item->childItems()) queue.push_back(child);
        }
        return nullptr;
    };
    struct Case {
        const char* name;
        int moves;  // rows the user goes down before adding
        std::string added;
    };
    const std::vector<Case> cases = {
        {"the first row, as the dialog opens on the folder", 0, "a"},
        {"a row the user goes down to", 2, "docs"},
    };
    // Adding a folder changes the remembered one, so each case first puts it back to Project.
    // Without that, the second case would open in the folder the first had added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog opens in the folder last added.
        navigationOf(*rig.testing).rememberDialogChoice("contextFolder", tmp / "Project");
        QObject* dialog = rig.open(true, "QQuickFolderDialog");
        ASSERT_NE(dialog, nullptr);
        QQuickItem* list = nullptr;
        // The folder is listed in the background, so the state is polled until it is complete. The
        // pointer found in the last round is the one used after the wait.
        ASSERT_TRUE(platform::testing::eventually([&] {
            harness.settle();
            list = shown([](QQuickItem* item) {
                return item->objectName() == QStringLiteral("folderDialogListView");
            });
            if (!list || list->property("count").toInt() != 3) return false;
            // The dialog may list the working folder before it goes to the
            // one asked for, and that can hold three folders too.
            const auto* row = list->property("currentItem").value<QQuickItem*>();
            const QString name = row ? row->property("fileName").toString() : QString();
            // Any of the three names ends the wait, even a wrongly highlighted Build. A wrong
            // highlight then fails in the comparison below with both names shown, not as a wait
            // that ran out.
            return name == QStringLiteral("a") || name == QStringLiteral("Build") ||
                   name == QStringLiteral("docs");
        }));
        // Two steps down lead from a over Build to docs.
        for (int i = 0; i < c.moves; ++i) QMetaObject::invokeMethod(list, "incrementCurrentIndex");
        harness.settle();
        const auto* current = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        // Checked before the button is pressed, so a failure tells whether the highlight or the
        // folder handed on was wrong.
        EXPECT_EQ(current->property("fileName").toString().toStdString(), c.added);
        QQuickItem* add = shown([](QQuickItem* item) {
            return item->inherits("QQuickAbstractButton") &&
                   item->property("text").toString() == QStringLiteral("Add folder");
        });
        ASSERT_NE(add, nullptr);
        harness.click(add);
        harness.settle();
        // What the dialogs hand on is also what they remember as chosen.
        const auto chosen = navigationOf(*rig.testing).dialogFolder("contextFolder");
        ASSERT_TRUE(chosen);
        // Taken relative to Project, so the expected value is just the folder's name; had Project
        // itself been added, this would be a single dot.
        EXPECT_EQ(std::filesystem::relative(*chosen, tmp / "Project"), c.added);
    }
}

// Qt's in-window dialog shows its title on one line, cut at the window's
// width: the message goes under a short heading instead, wrapped.
TEST(MeetingContextPanel, QtsInWindowDialogsShowTheMessageUnderAShortTitle) {
    platform::testing::TemporaryFolder tmp("context-dialogs");
    const platform::testing::ScopedVariable home("HOME", tmp.path().string());
    ChooserRig rig;
    ASSERT_NE(rig.chooser, nullptr);
    Testing::QmlHarness& harness = rig.harness;
    ASSERT_NE(harness.window(), nullptr);
    // The visible item of the window named `name`.
    const auto shown = [&](const QString& name) -> QQuickItem* {
        std::vector<QQuickItem*> queue{harness.window()->contentItem()};
        while (!queue.empty()) {
            QQuickItem* item = queue.back();
            queue.pop_back();
            if (item->objectName() == name && item->isVisible()) return item;
            for (QQuickItem* child : item->childItems()) queue.push_back(child);
        }
        return nullptr;
    };
    // The heading is what the dialog's own title should read, and the message is the longer text
    // placed below it, taken from the presenter so that the wording is kept in one place.
    struct Case {
        bool folder;
        const char* type;
        QString heading, message;
    };
    const std::vector<Case> cases = {
        {false, "QQuickFileDialog", "Add files", ContextPanelPresenter::filesMessage()},
        {true, "QQuickFolderDialog", "Add folder", ContextPanelPresenter::folderMessage()},
        // A second opening of the files dialog has one message, not two.
        {false, "QQuickFileDialog", "Add files", ContextPanelPresenter::filesMessage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QObject* dialog = rig.open(c.folder, c.type);
        ASSERT_NE(dialog, nullptr);
        // This is the object name Qt gives the label in its own dialog. The message is looked for
        // separately, and the count further down expects it to be a direct child of this label.
        QQuickItem* title = shown("dialogTitleBarLabel");
        QQuickItem* message = shown("context.dialogMessage");
        ASSERT_NE(title, nullptr);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(title->property("text").toString(), c.heading);
        EXPECT_EQ(message->property("text").toString(), c.message);
        // Under the title's line, as wide as it, on as many lines as it
        // takes, all within what the dialog's header lays out.
        EXPECT_GE(message->mapToItem(title, QPointF()).y(), title->implicitHeight());
        // The same width as the title and more than one line together mean that the message wraps
        // in the dialog instead of being cut.
        EXPECT_EQ(message->width(), title->width());
        EXPECT_GT(message->property("lineCount").toInt(), 1);
        EXPECT_FALSE(message->property("truncated").toBool());
        // The title's height must have grown to take in the message. Otherwise the header would be
        // laid out for one line and the text would run over what lies below it.
        EXPECT_GE(title->height(), message->mapToItem(title, QPointF(0, message->height())).y());
        // Counts the messages directly under the title. The third case opens the files dialog
        // again, where a message added at each opening would make this 2.
        int messages = 0;
        for (QQuickItem* child : title->childItems())
            messages += child->objectName() == QStringLiteral("context.dialogMessage");
        EXPECT_EQ(messages, 1);
        // Closed before the next case, as the lookup takes whichever visible title it meets first.
        QMetaObject::invokeMethod(dialog, "close");
        harness.settle();
    }
}

// The review is run once for each way of ending it, with a new rig each time because both endings
// remove the proposal from the model.
TEST(MeetingContextPanel, TheReviewTogglesWholeRowsScrollsAndEnds) {
    for (const char* ending : {"context.proposal.cancel", "context.proposal.add"}) {
        SCOPED_TRACE(ending);
        PanelRig rig(true, true, [](AppModelTesting& t) {
            Staging::set(contextOf(*t).contextProposal, proposalOf(12));
        });
        ASSERT_NE(rig.root, nullptr);
        ASSERT_TRUE(rig.shows("context.proposal"));
        EXPECT_TRUE(rig.texts().contains(QStringLiteral("Found in \u201cQ3 planning\u201d")));
        EXPECT_EQ(rig.text("context.proposal.add"), QStringLiteral("Add 12 files"));

        QQuickItem* row = rig.item("context.proposal.file.file0.txt");
        ASSERT_NE(row, nullptr);
        // A screen reader hears the row's state once: from the state, not
        // again in the description.
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(heard, nullptr);
        EXPECT_TRUE(heard->state().checked);
        EXPECT_EQ(heard->text(QAccessible::Description), QString());
        // The empty part near the row's trailing end, short of the scroll bar.
        rig.harness.click(row, QPointF(row->width() - 24, row->height() / 2));
        // Needed because the click went through the harness directly; without it the model and the
        // button's label might not have caught up yet.
        rig.settle();
        EXPECT_FALSE(contextOf(*rig.testing).contextProposal.get()->files[0].chosen);
        EXPECT_FALSE(heard->state().checked);
        EXPECT_EQ(heard->text(QAccessible::Description), QString());
        EXPECT_EQ(rig.text("context.proposal.add"), QStringLiteral("Add 11 files"));

        // Twelve rows scroll within 170 points; the buttons stay in view.
        QQuickItem* list = row->parentItem()->parentItem()->parentItem();
        // The scrolling list is three parents above a row, which depends on how the panel nests
        // them. The exact height checked next would reveal a wrong level.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->height(), 170);
        EXPECT_GT(list->property("contentHeight").toDouble(), 170);
        QQuickItem* add = rig.item("context.proposal.add");
        // Both edges are turned into scene coordinates, since the button and the list have
        // different parents. The button must end inside the window and lower than the list does.
        const QPointF bottom = add->mapToScene(QPointF(0, add->height()));
        EXPECT_LE(bottom.y(), rig.harness.window()->height());
        EXPECT_GT(bottom.y(), list->mapToScene(QPointF(0, list->height())).y());

        rig.click(ending);
        EXPECT_FALSE(contextOf(*rig.testing).contextProposal.get().has_value());
        EXPECT_FALSE(rig.shows("context.proposal"));
        // Both endings clear the proposal, but only adding makes items of it: twelve files less
        // the one unticked above leaves 11.
        if (std::string(ending) == "context.proposal.add") {
            EXPECT_EQ(contextOf(*rig.testing).pendingContext.get().size(), 11u);
        }
    }
    // All unticked: the button is off.
    PanelRig none(true, false, [](AppModelTesting& t) {
        auto proposal = proposalOf(1);
        proposal.files[0].chosen = false;
        // Files left out of the proposal are only counted, not listed, and the panel reports them
        // in a line of its own.
        proposal.leftOut = 3;
        Staging::set(contextOf(*t).contextProposal, proposal);
    });
    ASSERT_NE(none.root, nullptr);
    EXPECT_EQ(none.text("context.proposal.add"), QStringLiteral("Add 0 files"));
    EXPECT_FALSE(none.enabled("context.proposal.add"));
    EXPECT_TRUE(none.texts().contains(QStringLiteral("3 more files were left out.")));
    // The estimate covers ticked files only. The one file here has text but is unticked, so it
    // adds nothing.
    EXPECT_TRUE(none.texts().contains(QStringLiteral("About 0 tokens before squeezing")));
}

TEST(MeetingContextPanel, PictureOffersAreSkippedLeftOrDescribedWhenAllowed) {
    // Shared by both rigs below, so they start from the same three offers and differ only in
    // whether a picture reader is there.
    const auto prepare = [](AppModelTesting& t) {
        Staging::set(
            contextOf(*t).contextPictureOffers,
            {offerOf("o1", "chart.png"), offerOf("o2", "photo.jpg"), offerOf("o3", "scan.png")});
    };
    {
        PanelRig rig(true, false, prepare);
        ASSERT_NE(rig.root, nullptr);
        ASSERT_TRUE(rig.shows("context.pictures"));
        EXPECT_TRUE(rig.texts().contains(QStringLiteral("3 pictures without text")));
        // No picture reader.
        EXPECT_FALSE(rig.enabled("context.pictures.describe"));
        // Skipping takes away one offer, three to two, and leaving takes away the rest. Neither
        // needs a picture reader.
        rig.click("context.pictures.skip.photo.jpg");
        EXPECT_EQ(contextOf(*rig.testing).contextPictureOffers.get().size(), 2u);
        EXPECT_FALSE(rig.shows("context.pictures.skip.photo.jpg"));
        rig.click("context.pictures.leave");
        EXPECT_TRUE(contextOf(*rig.testing).contextPictureOffers.get().empty());
        EXPECT_FALSE(rig.shows("context.pictures"));
    }

    PanelRig reader(true, false, [&](AppModelTesting& t) {
        prepare(t);
        // What matters is that a reader is present, as this enables the button. The test does not
        // press it, so the text returned here is not used.
        hooksOf(*t).pictureReader = [](std::vector<std::uint8_t>,
                                       std::string) -> QCoro::Task<std::string> {
            co_return "A bar chart";
        };
    });
    ASSERT_NE(reader.root, nullptr);
    EXPECT_TRUE(reader.enabled("context.pictures.describe"));
    // Staged directly so that the state stays put while it is checked; a real description could be
    // over before the panel is read. Describing cannot be started a second time, but skipping and
    // leaving remain possible.
    Staging::set(contextOf(*reader.testing).contextDescribing, true);
    reader.settle();
    EXPECT_FALSE(reader.enabled("context.pictures.describe"));
    EXPECT_TRUE(reader.texts().contains(QStringLiteral("Describing…")));
    EXPECT_TRUE(reader.enabled("context.pictures.leave"));
    EXPECT_TRUE(reader.enabled("context.pictures.skip.chart.png"));
}

TEST(MeetingContextPanel, ANewUserAddsANoteFromTheKeyboard) {
    PanelRig rig;
    ASSERT_NE(rig.root, nullptr);
    // Key focus belongs to the active window, so it is requested before the first Tab.
    rig.harness.window()->requestActivate();
    std::vector<QString> reached;
    // The focus is recorded after each press and the whole route compared at once, so a failure
    // shows where the order went wrong.
    for (int press = 0; press < 3; ++press) {
        rig.harness.key(Qt::Key_Tab);
        reached.push_back(rig.focused());
    }
    EXPECT_EQ(reached, (std::vector<QString>{QStringLiteral("context.addFiles"),
                                             QStringLiteral("context.addFolder"),
                                             QStringLiteral("context.addNote")}));
    // Opening the editor leaves the focus on the button, so it takes one more Tab to reach the
    // title.
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    ASSERT_TRUE(rig.shows("context.note.title"));
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.focused(), QStringLiteral("context.note.title"));
    rig.harness.type(QStringLiteral("Agenda"));
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.focused(), QStringLiteral("context.note.text"));
    rig.harness.type(QStringLiteral("Budget first"));
    // In the note, Tab moves on to the save button and does not write a tab character. The saved
    // text compared below would otherwise end with one.
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.focused(), QStringLiteral("context.note.save"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    ASSERT_EQ(contextOf(*rig.testing).pendingContext.get().size(), 1u);
    EXPECT_EQ(contextOf(*rig.testing).pendingContext.get()[0].name, "Agenda");
    EXPECT_EQ(contextOf(*rig.testing).pendingContext.get()[0].text, "Budget first");

    // Keys are back on the toggle; the row's buttons come next.
    EXPECT_EQ(rig.focused(), QStringLiteral("context.addNote"));
    EXPECT_FALSE(rig.shows("context.note.title"));
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.focused(), QStringLiteral("context.include.Agenda"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_FALSE(contextOf(*rig.testing).pendingContext.get()[0].included);
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.focused(), QStringLiteral("context.remove.Agenda"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    // Both buttons of the row have now been used by keyboard alone: Space first left the item out,
    // then removed it.
    EXPECT_TRUE(contextOf(*rig.testing).pendingContext.get().empty());
}

TEST(MeetingContextPanel, TheReviewAndOffersWorkFromTheKeyboard) {
    PanelRig rig(true, true, [](AppModelTesting& t) {
        Staging::set(contextOf(*t).contextProposal, proposalOf(12));
        Staging::set(contextOf(*t).contextPictureOffers, {offerOf("o1", "chart.png")});
    });
    ASSERT_NE(rig.root, nullptr);
    rig.harness.window()->requestActivate();
    // The last row scrolls into view when keys reach it, and Space unticks it.
    QQuickItem* last = rig.item("context.proposal.file.file11.txt");
    ASSERT_NE(last, nullptr);
    // Focus is given with the reason a Tab press would have, which spares eleven presses to get to
    // the last row.
    last->forceActiveFocus(Qt::TabFocusReason);
    rig.settle();
    // The list starts at 0, and twelve rows do not fit in its height, so a position above 0 shows
    // that it has scrolled to the focused row.
    QQuickItem* list = last->parentItem()->parentItem()->parentItem();
    EXPECT_GT(list->property("contentY").toDouble(), 0);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_FALSE(contextOf(*rig.testing).contextProposal.get()->files[11].chosen);
    std::vector<QString> reached;
    // Four presses go from the last row through the review's buttons to the offers. The describe
    // button is not on the route: no picture reader is set, so it is disabled and Tab passes over
    // it.
    for (int press = 0; press < 4; ++press) {
        rig.harness.key(Qt::Key_Tab);
        reached.push_back(rig.focused());
    }
    EXPECT_EQ(reached, (std::vector<QString>{QStringLiteral("context.proposal.cancel"),
                                             QStringLiteral("context.proposal.add"),
                                             QStringLiteral("context.pictures.skip.chart.png"),
                                             QStringLiteral("context.pictures.leave")}));
    // The focus is on the leave button after the fourth Tab, so Space presses it and the only
    // offer goes.
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_TRUE(contextOf(*rig.testing).contextPictureOffers.get().empty());
}

}  // namespace
}  // namespace OrvoUI::Screens
