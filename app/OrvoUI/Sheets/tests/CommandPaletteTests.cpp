// The command palette in a window: the keys of its field, the pointer over
// its rows, its width and field, its height in short windows, and how it
// draws in light and dark at two window widths.

#include "SheetRig.h"

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Sheets/Palette/PaletteState.h"

#include <QAccessible>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

using ModelScreen = Model::Screen;
using ModelSheet = Model::SheetKind;

// Builds a window holding the palette over a coloured backdrop and opens it, so that each test
// starts from an open palette with its first row highlighted. The environment and the model's
// sheet are set before the scene loads, and the popup is opened last. If the popup isn't found,
// `popup` and `state` stay null. `shown` and `isOpen` use these pointers without a check, so a
// test asserts on one of them first.
struct PaletteRig {
    SheetRig rig;
    QObject* popup = nullptr;
    PaletteState* state = nullptr;

    // `pointer`: where the mouse pointer rests, in the window, as the palette opens.
    explicit PaletteRig(double width = 900, double height = 640,
                        DesignSystem::ColorScheme scheme = DesignSystem::ColorScheme::light,
                        std::optional<QPoint> pointer = std::nullopt) {
        // The scheme goes in ahead of the scene, so that the palette is created in the colours
        // under test instead of changing to them later.
        DesignSystem::EnvironmentOverrides overrides;
        overrides.colorScheme = scheme;
        rig.harness.setEnvironment(overrides);
        // The model's sheet and the popup's own open state are two separate things, set here and
        // by the call to `open` below. Tests that close the palette check both.
        Staging::set(navigationOf(*rig.testing).sheet, ModelSheet::of(ModelSheet::Kind::palette));
        // `%1` and `%2` become the content's width and height. The scene hands the same size to
        // WindowLayout, so a test changes the layout by the rig's width and height alone.
        const QByteArray scene = QStringLiteral(R"(
            import QtQuick
            import Orvo.App
            import Orvo.Sheets
            import Orvo.DesignSystem
            Rectangle {
                objectName: "backdrop"
                width: %1; height: %2
                color: Tok.win
                WindowLayout.size: Qt.size(width, height)
                Text { x: 20; y: 20; text: "Meetings"; color: Tok.t1; font.pixelSize: 22 }
                CommandPalette {}
            })")
                                     .arg(width)
                                     .arg(height)
                                     .toUtf8();
        rig.harness.loadInline(scene);
        popup = rig.harness.find(QStringLiteral("palette"));
        // A constructor can't use the fatal assertions of GoogleTest, so it stops here with
        // `state` null and leaves the failure to the test's own ASSERT_NE.
        if (!popup) return;
        state = popup->property("paletteState").value<PaletteState*>();
        // The pointer has to be in place before `open`: the rows then appear under a pointer that
        // is at rest, which is a different case from a pointer moving onto a row.
        if (pointer) {
            QTest::mouseMove(rig.harness.window(), *pointer);
            rig.harness.settle();
        }
        QMetaObject::invokeMethod(popup, "open");
        rig.draw();
    }

    // Reads the ids from the state in row order, not from the drawn items, so rows scrolled out of
    // view are in it too. A position in this list can be compared directly with `index()`.
    QStringList shown() const {
        QStringList ids;
        for (const PaletteCommand& c : state->rows()) ids.push_back(QString::fromStdString(c.id));
        return ids;
    }
    bool isOpen() const { return popup->property("opened").toBool(); }
    void key(Qt::Key key) { rig.harness.key(key); }
};

// Runs each list of steps on a palette of its own, then compares the highlight, the model's sheet
// and the popup with what the case expects. The overlay must stay unset in every case, so a Return
// on an empty list has to leave it alone as well.
TEST(CommandPalette, TheFieldsKeysMoveRunAndLeave) {
    // One action on the field: a key press or a piece of text entered in one go, repeated `times`
    // times. `kind` decides which of `pressed` and `text` is read; the other keeps a filler value.
    struct Step {
        enum Kind { key, type } kind;
        Qt::Key pressed = Qt::Key_unknown;
        const char* text = "";
        int times = 1;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int index;  // -2: the last row
        bool open;
    };
    // These two build a Step by position, so their values must follow the order of its members:
    // kind, key, text, times.
    const auto press = [](Qt::Key key, int times = 1) { return Step{Step::key, key, "", times}; };
    const auto type = [](const char* text) { return Step{Step::type, Qt::Key_unknown, text, 1}; };
    // The expected index counts from 0: three Downs from the first row reach 3, and one Up then
    // gives 2. With no matching row Down gives -1, and Up from there gives 0 although the list is
    // still empty.
    const std::vector<Case> cases = {
        {"down twenty times stays on the last row", {press(Qt::Key_Down, 20)}, -2, true},
        {"up on the first row stays", {press(Qt::Key_Up)}, 0, true},
        {"down then up", {press(Qt::Key_Down, 3), press(Qt::Key_Up)}, 2, true},
        {"no match: down highlights nothing", {type("zzzz"), press(Qt::Key_Down)}, -1, true},
        {"no match: up comes back to the first",
         {type("zzzz"), press(Qt::Key_Down), press(Qt::Key_Up)},
         0,
         true},
        {"no match: return does nothing",
         {type("zzzz"), press(Qt::Key_Down), press(Qt::Key_Return)},
         -1,
         true},
        {"typing puts the highlight back on the first row",
         {press(Qt::Key_Down, 2), type("e")},
         0,
         true},
        {"escape closes", {press(Qt::Key_Escape)}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaletteRig palette;
        // A fatal assertion leaves the whole test, so the cases after a failed one don't run. The
        // expectations further down let the loop go on.
        ASSERT_NE(palette.state, nullptr);
        for (const Step& step : c.steps) {
            for (int i = 0; i < step.times; ++i) {
                if (step.kind == Step::key)
                    palette.key(step.pressed);
                else
                    palette.rig.harness.type(QString::fromLatin1(step.text));
            }
        }
        // Counted after the steps, because typing changes how many rows there are.
        const int count = static_cast<int>(palette.state->rows().size());
        // The last row has -2 as its mark since -1 is already a real result, the index when
        // nothing is highlighted. With 12 rows, for example, -2 would stand for 11.
        EXPECT_EQ(palette.state->index(), c.index == -2 ? count - 1 : c.index);
        // Closing has to reach both sides: the model drops its sheet and the popup reports that it
        // is no longer open.
        EXPECT_EQ(navigationOf(*palette.rig.testing).sheet.get().has_value(), c.open);
        EXPECT_EQ(palette.isOpen(), c.open);
        // Nothing ran.
        EXPECT_FALSE(navigationOf(*palette.rig.testing).overlay.get().has_value());
    }
}

// The caret stays in the field while Up and Down move the highlight: a
// screen reader hears the highlighted row in the field's description, and
// finds that row, alone, selected in the list.
TEST(CommandPalette, TheHighlightedRowIsToldWhileTheFieldKeepsTheCaret) {
    // `typed` is entered before the `downs` presses. The other way round, typing would put the
    // highlight back on the first row and undo them.
    struct Case {
        const char* what;
        int downs;
        const char* typed;
    };
    const std::vector<Case> cases = {
        {"as it opens", 0, ""},
        {"down twice", 2, ""},
        {"narrowed, then down", 1, "re"},
        {"no match", 1, "zzzz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaletteRig palette;
        ASSERT_NE(palette.state, nullptr);
        palette.rig.harness.type(QString::fromLatin1(c.typed));
        for (int i = 0; i < c.downs; ++i) palette.key(Qt::Key_Down);
        palette.rig.harness.settle();
        // Looked up after the keys, so the focus check below tells whether the field still has the
        // caret once the highlight has moved.
        QQuickItem* field = palette.rig.harness.findItem(QStringLiteral("palette.field"));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->hasActiveFocus());
        const QStringList ids = palette.shown();
        const int index = palette.state->index();
        // Stays empty unless the highlighted row is found among the drawn items. The checks after
        // the loop depend on that.
        QString told;
        for (int row = 0; row < ids.size(); ++row) {
            QQuickItem* item =
                palette.rig.harness.findItem(QStringLiteral("palette.row.") + ids[row]);
            if (!item) continue;  // scrolled out of the list
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item);
            ASSERT_NE(access, nullptr);
            // Compares every drawn row, not just the highlighted one, so a second selected row
            // fails the test too. With index -1 no row may be selected.
            EXPECT_EQ(access->state().selected, row == index) << ids[row].toStdString();
            if (row == index) told = Testing::accessibleName(item);
        }
        // The name must be empty exactly when there is no highlight. This also fails if the
        // highlighted row was skipped above as scrolled out, since `told` would be empty with an
        // index of 0 or more.
        EXPECT_EQ(index < 0, told.isEmpty());
        // When nothing matches, `told` is empty, so the field's description must be empty too and
        // not keep the last row's name.
        EXPECT_EQ(Testing::accessibleDescription(field).toStdString(), told.toStdString());
    }
}

// The query leaves a single row, which is the highlighted one, so Return has just one command it
// can run. Its effect shows in the model's overlay, and both the sheet and the popup must be
// closed afterwards.
TEST(CommandPalette, ReturnRunsTheHighlightedRowAndClosesThePalette) {
    PaletteRig palette;
    ASSERT_NE(palette.state, nullptr);
    palette.rig.harness.type(QStringLiteral("overlay"));
    EXPECT_EQ(palette.shown(), QStringList{"ov"});
    palette.key(Qt::Key_Return);
    EXPECT_EQ(navigationOf(*palette.rig.testing).overlay.get(), Model::OverlayMode::standard);
    EXPECT_FALSE(navigationOf(*palette.rig.testing).sheet.get().has_value());
    EXPECT_FALSE(palette.isOpen());
}

// "templ" is also in the recording's "Auto-detect template" and "privacy" in
// the AI switch's "Privacy", both higher in the list.
TEST(CommandPalette, ReturnRunsTheEntryTheQueryNamesNotOneItMeetsInASubText) {
    {
        // The inner block ends this palette before the second one below is built, so the two
        // queries don't share a model or a window.
        PaletteRig palette;
        ASSERT_NE(palette.state, nullptr);
        // With the speech models ready, running the recording row would start a recording. The
        // idle state checked below therefore shows that Return didn't pick that row.
        palette.rig.testing.live->setSpeechModels(Model::SpeechModelState::ready());
        palette.rig.harness.type(QStringLiteral("templ"));
        palette.key(Qt::Key_Return);
        palette.rig.harness.settle();
        EXPECT_EQ(palette.rig.testing.live->state(), Model::LiveState::idle);
        EXPECT_EQ(navigationOf(*palette.rig.testing).screen.get(),
                  ModelScreen{ModelScreen::Kind::templates});
    }
    PaletteRig palette;
    ASSERT_NE(palette.state, nullptr);
    // The switch starts on, so that running its row by mistake would show as a change. It must
    // still be on after Return, while the settings screen opens at its privacy tab.
    palette.rig.testing.live->setAIEnabled(true);
    palette.rig.harness.settle();
    palette.rig.harness.type(QStringLiteral("privacy"));
    palette.key(Qt::Key_Return);
    palette.rig.harness.settle();
    EXPECT_TRUE(palette.rig.testing.live->aiEnabled());
    EXPECT_EQ(navigationOf(*palette.rig.testing).settingsTab.get(), Model::SettingsTab::privacy);
    EXPECT_EQ(navigationOf(*palette.rig.testing).screen.get(),
              ModelScreen{ModelScreen::Kind::settings});
    EXPECT_FALSE(palette.isOpen());
}

// Follows the palette into its second list, where a workspace is chosen for a meeting, and back
// out. Return on the move row changes the list in place instead of closing, and Escape then takes
// two presses: one back to the commands, one to close.
TEST(CommandPalette, WorkspaceModeKeepsThePaletteAndEscapeLeavesItFirst) {
    PaletteRig palette;
    ASSERT_NE(palette.state, nullptr);
    // The move command takes its meeting from the screen, so a meeting's detail screen is staged
    // first. Its id, m3, is what `moving()` holds further down.
    Staging::set(navigationOf(*palette.rig.testing).screen,
                 ModelScreen::detail("m3", Model::DetailTab::summary));
    palette.rig.harness.settle();
    palette.rig.harness.type(QStringLiteral("workspace"));
    // Typing left the highlight on row 0, so one Down reaches row 1, the move command.
    palette.key(Qt::Key_Down);
    // "New workspace…" first, then "Move to workspace…".
    ASSERT_EQ(palette.shown(), (QStringList{"newFolder", "moveToFolder"}));
    palette.key(Qt::Key_Return);
    // Entering the second list has to reset everything the first one left behind: the query in the
    // state, the text in the field and the highlight. An old query left in place would filter the
    // workspaces by the word typed for the commands.
    EXPECT_EQ(palette.state->moving(), QStringLiteral("m3"));
    EXPECT_EQ(palette.state->query(), QString());
    EXPECT_EQ(palette.rig.textOf("palette.field"), QString());
    EXPECT_EQ(palette.state->index(), 0);
    EXPECT_EQ(palette.shown(),
              (QStringList{"folder:unfiled", "folder:f1", "folder:f2", "folder:new"}));
    EXPECT_EQ(palette.state->placeholder(), QStringLiteral("Move \u201C\u201D to\u2026"));
    EXPECT_TRUE(palette.isOpen());

    // The filter applies here too.
    palette.rig.harness.type(QStringLiteral("pla"));
    EXPECT_EQ(palette.shown(), (QStringList{"folder:f2"}));
    // The first Escape drops both the meeting being moved and the filter typed for it, and the
    // full command list is back with `rec` on top. The second Escape closes the palette.
    palette.key(Qt::Key_Escape);
    EXPECT_EQ(palette.state->moving(), QString());
    EXPECT_EQ(palette.state->query(), QString());
    EXPECT_EQ(palette.shown().front(), QStringLiteral("rec"));
    EXPECT_TRUE(palette.isOpen());
    palette.key(Qt::Key_Escape);
    EXPECT_FALSE(navigationOf(*palette.rig.testing).sheet.get().has_value());
    EXPECT_FALSE(palette.isOpen());
}

TEST(CommandPalette, HoveringARowHighlightsItAndLeavingKeepsTheHighlight) {
    PaletteRig palette;
    ASSERT_NE(palette.state, nullptr);
    QQuickItem* row = palette.rig.harness.findItem(QStringLiteral("palette.row.ov"));
    ASSERT_NE(row, nullptr);
    QQuickWindow* window = palette.rig.harness.window();
    // Item positions are relative to their parents while the pointer works in window coordinates,
    // so the middle of the row is mapped to the scene and rounded to a whole point.
    const QPoint inside = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    // The pointer comes in over the field on its way to the row: the first
    // place the palette sees it is where it may only have rested.
    QQuickItem* field = palette.rig.harness.findItem(QStringLiteral("palette.field"));
    ASSERT_NE(field, nullptr);
    QTest::mouseMove(window, field->mapToScene(QPointF(4, field->height() / 2)).toPoint());
    QTest::mouseMove(window, inside);
    palette.rig.harness.settle();
    // The expected index comes from the list itself, so the test holds when commands are added
    // above this one.
    const int at = palette.shown().indexOf(QStringLiteral("ov"));
    EXPECT_EQ(palette.state->index(), at);
    EXPECT_TRUE(row->property("highlighted").toBool());
    // A point near the window's lower left corner, away from the row. The highlight must stay on
    // the row the pointer left, so that Return still has something to run.
    QTest::mouseMove(window, QPoint(4, window->height() - 4));
    palette.rig.harness.settle();
    EXPECT_EQ(palette.state->index(), at);

    // A click runs the row.
    palette.rig.harness.click(row);
    EXPECT_EQ(navigationOf(*palette.rig.testing).overlay.get(), Model::OverlayMode::standard);
    EXPECT_FALSE(palette.isOpen());
}

// A pointer left where the palette opens hovers a lower row, but only moving
// it picks that row: until then Return runs the first row.
TEST(CommandPalette, APointerRestingWhereThePaletteOpensPicksARowOnlyOnceItMoves) {
    // The row's place is measured in a palette of its own, because the pointer must be there
    // before the palette under test opens. Both use a 900 by 640 window; with different sizes the
    // point could miss the row.
    QPoint overlayRow;
    {
        PaletteRig measured;
        ASSERT_NE(measured.state, nullptr);
        QQuickItem* row = measured.rig.harness.findItem(QStringLiteral("palette.row.ov"));
        ASSERT_NE(row, nullptr);
        overlayRow = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    }
    // Return has a different result in each run: at rest it runs the first row, which starts a
    // recording, and after a move of one point it runs the hovered row, which sets the overlay.
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved a point" : "at rest");
        PaletteRig palette(900, 640, DesignSystem::ColorScheme::light, overlayRow);
        ASSERT_NE(palette.state, nullptr);
        // The first row's command needs a visible effect here, and with the models ready it is the
        // recording state checked at the end.
        palette.rig.testing.live->setSpeechModels(Model::SpeechModelState::ready());
        palette.rig.harness.settle();
        QQuickItem* row = palette.rig.harness.findItem(QStringLiteral("palette.row.ov"));
        ASSERT_NE(row, nullptr);
        // The window system hovers the row that came under the resting
        // pointer, at the pointer's place. The window may or may not have
        // sent its own hover there already as the card appeared (it does on a
        // slow machine); the event goes straight to the window, as the test
        // moves drop a move to where the pointer already is.
        QMouseEvent rest(QEvent::MouseMove, QPointF(overlayRow),
                         palette.rig.harness.window()->mapToGlobal(QPointF(overlayRow)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // `sendEvent` delivers at once and doesn't take ownership, so an event on the stack is
        // fine.
        QCoreApplication::sendEvent(palette.rig.harness.window(), &rest);
        palette.rig.harness.settle();
        // Hovered and highlighted are separate states: the row is under the pointer, yet the
        // highlight is still on row 0.
        EXPECT_TRUE(row->property("hovered").toBool());
        EXPECT_EQ(palette.state->index(), 0);
        if (moved) {
            // One point to the right is still on the same row but is a new position, so the move
            // isn't dropped and counts as the pointer really moving.
            QTest::mouseMove(palette.rig.harness.window(), overlayRow + QPoint(1, 0));
            palette.rig.harness.settle();
            EXPECT_EQ(palette.state->index(), palette.shown().indexOf(QStringLiteral("ov")));
        }
        palette.key(Qt::Key_Return);
        palette.rig.harness.settle();
        // Both effects are checked in both runs, so running the wrong row fails on two counts: the
        // overlay is set exactly when the pointer moved, and the recording runs exactly when it
        // didn't.
        EXPECT_EQ(navigationOf(*palette.rig.testing).overlay.get().has_value(), moved);
        EXPECT_EQ(palette.rig.testing.live->state(),
                  moved ? Model::LiveState::idle : Model::LiveState::recording);
        EXPECT_FALSE(palette.isOpen());
    }
}

TEST(CommandPalette, TheCardFollowsTheContentWidthAndTheFieldHasTheFocus) {
    // The widths show a lower and an upper limit. A content width of 200 gives a card of 280,
    // wider than the content itself; 2000 gives 580; 600 falls between them at 576, which leaves
    // 24 over.
    for (const auto& [content, card] :
         std::vector<std::pair<double, double>>{{200, 280}, {600, 576}, {2000, 580}}) {
        SCOPED_TRACE(content);
        PaletteRig palette(content, 640);
        ASSERT_NE(palette.popup, nullptr);
        EXPECT_EQ(palette.popup->property("width").toDouble(), card);
        QQuickItem* field = palette.rig.harness.findItem(QStringLiteral("palette.field"));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->hasActiveFocus());
        // `QObject::property` doesn't resolve attached properties such as `Accessible.name`.
        // QQmlProperty does, with the field's own context supplying the imports.
        EXPECT_EQ(QQmlProperty(field, QStringLiteral("Accessible.name"), qmlContext(field))
                      .read()
                      .toString(),
                  QStringLiteral("Command"));
        // This scene has no menu bar, so the distance is a plain 70 at each width. The test with a
        // menu bar adds the bar's height to the same number.
        EXPECT_EQ(palette.popup->property("y").toDouble(), 70);
    }
}

// The palette opened in a window with the app's menu bar, whose commands
// it runs.
struct MenuBarPaletteRig {
    MenuBarPaletteRig() : commands(rig.testing.model) {
        Staging::set(navigationOf(*rig.testing).sheet, ModelSheet::of(ModelSheet::Kind::palette));
        // The root is an ApplicationWindow here, not a Rectangle, since the menu bar belongs to
        // the window and takes its height from the top of it.
        rig.harness.loadInline(R"(
            import QtQuick
            import QtQuick.Controls.Basic
            import Orvo.App
            import Orvo.Sheets
            ApplicationWindow {
                width: 800; height: 500; visible: true
                WindowLayout.size: Qt.size(width, height)
                menuBar: OrvoMenuBar { objectName: "bar" }
                CommandPalette {}
            })");
        bar = rig.harness.find(QStringLiteral("bar"));
        popup = rig.harness.find(QStringLiteral("palette"));
        // Leaves at least one of the two pointers null, which the tests assert on before they use
        // the rig.
        if (!bar || !popup) return;
        // The bar gets its commands before the palette opens, so that its shortcuts already have
        // something to act on when a test presses them.
        bar->setProperty("commands", QVariant::fromValue(&commands));
        QMetaObject::invokeMethod(popup, "open");
        rig.draw();
    }
    // Must stay above `commands`: members are built in the order of their declaration, whatever
    // the initializer list says, and `commands` is built from this rig's model.
    SheetRig rig;
    App::OrvoCommands commands;
    QObject* bar = nullptr;
    QObject* popup = nullptr;
};

// The shortcut belongs to the menu bar, but the key arrives while the palette's text field has the
// focus. It has to get past the field and close the open palette.
TEST(CommandPalette, CtrlKFromItsOwnFieldClosesIt) {
    MenuBarPaletteRig palette;
    ASSERT_TRUE(palette.bar && palette.popup);
    SheetRig& rig = palette.rig;
    QQuickItem* field = rig.harness.findItem(QStringLiteral("palette.field"));
    ASSERT_NE(field, nullptr);
    // Without the focus in the field the shortcut wouldn't have to pass through it, and the checks
    // below would show nothing about that.
    ASSERT_TRUE(field->hasActiveFocus());
    // Some text goes in first, so that the last check can notice both a letter added by the
    // shortcut and text cleared by it.
    rig.harness.type(QStringLiteral("ov"));
    rig.harness.key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(navigationOf(*rig.testing).sheet.get().has_value());
    EXPECT_FALSE(palette.popup->property("opened").toBool());
    // The field took nothing of it.
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("ov"));
}

// The window's own menu bar is above the content the palette's place is
// measured from.
TEST(CommandPalette, SitsSeventyBelowTheWindowsMenuBar) {
    MenuBarPaletteRig palette;
    ASSERT_TRUE(palette.bar && palette.popup);
    // Read from the bar as it was laid out, so the test doesn't depend on a fixed height. The
    // check that it is above 0 matters because a bar of no height would make the expected place
    // 70, the same as without one.
    const double barHeight = palette.bar->property("height").toDouble();
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(palette.popup->property("y").toDouble(), barHeight + 70);
}

// In the smallest window, and in a short one under the menu bar, the list
// gives up height so that the footer stays in the window, 16 above its
// bottom; the list scrolls to the row the keys reach.
TEST(CommandPalette, InAShortWindowTheListShortensAndTheFooterStaysInIt) {
    // Works on both kinds of rig, as it takes the popup and the window's height separately. A
    // fatal assertion in here leaves just this lambda, not the test that calls it.
    const auto expectFits = [](SheetRig& rig, QObject* popup, double windowHeight) {
        // The popup's lower edge is its y plus its height: 464 in a window 480 high, 484 in one
        // 500 high.
        EXPECT_EQ(popup->property("y").toDouble() + popup->property("height").toDouble(),
                  windowHeight - 16);
        QQuickItem* list = popup->property("list").value<QQuickItem*>();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->property("scrolls").toBool());
        // More presses than the list needs. Down stops at the last row, so the extra ones change
        // nothing and the highlight ends at the bottom, which takes the most scrolling.
        for (int n = 0; n < 30; ++n) rig.harness.key(Qt::Key_Down);
        rig.draw();
        QQuickItem* highlighted = nullptr;
        // The rows are children of the list's content item. Hidden children are passed over, and
        // so are children without a `highlighted` property, whose missing value reads as false.
        for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems())
            if (row->isVisible() && row->property("highlighted").toBool()) highlighted = row;
        ASSERT_NE(highlighted, nullptr);
        // Mapped into the list's own coordinates, which takes the scroll position into account. A
        // top of at least 0 and a bottom within the list's height mean that the whole row can be
        // seen.
        const QRectF row = highlighted->mapRectToItem(
            list, QRectF(0, 0, highlighted->width(), highlighted->height()));
        EXPECT_GE(row.top(), 0);
        EXPECT_LE(row.bottom(), list->height());
    };
    {
        SCOPED_TRACE("420 by 480");
        PaletteRig palette(420, 480);
        ASSERT_NE(palette.popup, nullptr);
        expectFits(palette.rig, palette.popup, 480);
    }
    {
        SCOPED_TRACE("800 by 500 under the menu bar");
        MenuBarPaletteRig palette;
        ASSERT_TRUE(palette.bar && palette.popup);
        expectFits(palette.rig, palette.popup, 500);
    }
}

// Compares red, green and blue one by one and ignores alpha. A difference of 3 still counts as
// near, so 100 and 103 match while 100 and 104 don't; one channel too far apart is enough for
// false.
bool paletteNearColor(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

TEST(CommandPalette, DrawsTheHighlightInTheAccentAndTheTextInTheSchemesColours) {
    // With ORVO_PALETTE_RENDERS set to a folder, the images are written there.
    const char* folder = std::getenv("ORVO_PALETTE_RENDERS");
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        for (const double width : {600.0, 1400.0}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            SCOPED_TRACE(std::to_string(width) + (dark ? " dark" : " light"));
            PaletteRig palette(width, 640, scheme);
            ASSERT_NE(palette.state, nullptr);
            // With a session started, one Down leads to the row `ask`, while `rec` is drawn
            // without the highlight. The test needs one row of each kind to compare.
            palette.rig.testing.live->start();
            palette.rig.harness.settle();
            palette.key(Qt::Key_Down);
            // Both colours are read from this one image, so they come from the same moment. Scene
            // points are used directly as pixel positions, which takes one image pixel for each
            // point.
            const QImage image = palette.rig.harness.grab();
            if (folder) {
                // Gives names such as palette-600-dark.png, one for each width and scheme. The
                // folder has to exist already, since saving an image doesn't create it.
                image.save(QDir(QString::fromLocal8Bit(folder))
                               .filePath(QStringLiteral("palette-%1-%2.png")
                                             .arg(width)
                                             .arg(dark ? "dark" : "light")));
            }
            QQuickItem* highlighted =
                palette.rig.harness.findItem(QStringLiteral("palette.row.ask"));
            ASSERT_NE(highlighted, nullptr);
            EXPECT_TRUE(highlighted->property("highlighted").toBool());
            // Inside the highlight, left of its icon.
            const QPoint left = highlighted->mapToScene(QPointF(4, 19)).toPoint();
            const QColor fill = image.pixelColor(left);
            // Sampled at the same offset within its row as the highlighted one, so the two colours
            // differ by the rows' fill and not by the place chosen.
            const QQuickItem* other =
                palette.rig.harness.findItem(QStringLiteral("palette.row.rec"));
            ASSERT_NE(other, nullptr);
            const QColor plain = image.pixelColor(other->mapToScene(QPointF(4, 19)).toPoint());
            EXPECT_FALSE(paletteNearColor(fill, plain)) << fill.name().toStdString();
            // The accent is a blue violet in both schemes.
            EXPECT_GT(fill.blue(), fill.green() + 60) << fill.name().toStdString();
        }
    }
}

// The pixels inside `card`, inset past its rounded corners, that differ
// between two images.
int paletteCardPixelsThatDiffer(const QImage& a, const QImage& b, const QQuickItem& card,
                                double radius) {
    // A rounded corner's curve lies within 0.3 of its radius of the edges
    // along the diagonal; one pixel more keeps its edge's smoothing out.
    const double inset = 0.3 * radius + 1;
    // For a radius of 14 the inset is 0.3 * 14 + 1 = 5.2 on each side, so a card 580 wide is
    // compared over 569.6 of its width.
    const QRectF inner = card.mapRectToScene(
        QRectF(inset, inset, card.width() - 2 * inset, card.height() - 2 * inset));
    // Image pixels for each window point: an image 1800 wide from a window 900 wide gives 2. The
    // size comes from the first image, so both must be equally large.
    const double scale = double(a.width()) / card.window()->width();
    // `toAlignedRect` grows the area outwards to whole pixels, so an edge at 5.2 starts at pixel
    // 5. The loops include the last row and column because `QRect::bottom` and `right` are the
    // last pixels inside, not one past them.
    const QRect pixels(QRectF(inner.topLeft() * scale, inner.size() * scale).toAlignedRect());
    int differ = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differ;
    return differ;
}

TEST(CommandPalette, ItsCardHidesWhatLiesBehindItInLightAndDark) {
    // No compositor blurs behind the window, so a translucent card would let
    // the text behind it show through.
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == DesignSystem::ColorScheme::dark ? "dark" : "light");
        PaletteRig palette(900, 640, scheme);
        ASSERT_NE(palette.state, nullptr);
        // The card is the popup's background item, without the space around it, where the backdrop
        // does change.
        auto* card = palette.popup->property("background").value<QQuickItem*>();
        QObject* backdrop = palette.rig.harness.find(QStringLiteral("backdrop"));
        ASSERT_TRUE(card && backdrop);
        // Magenta and green are opposite in all three channels, each going from 0 to 255 or back.
        // Even a card that let 1% through would shift a channel by about 2.5 levels, enough to
        // count as a difference.
        backdrop->setProperty("color", QColor(Qt::magenta));
        const QImage magenta = palette.rig.harness.grab();
        backdrop->setProperty("color", QColor(Qt::green));
        const QImage green = palette.rig.harness.grab();
        // A card without a real size would leave no pixels to compare, and the count of 0 below
        // would then pass without showing anything.
        ASSERT_GT(card->width(), 100);
        EXPECT_EQ(paletteCardPixelsThatDiffer(magenta, green, *card, 14), 0);
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
