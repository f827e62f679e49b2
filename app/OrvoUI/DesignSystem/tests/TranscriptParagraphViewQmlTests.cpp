// The transcript paragraph view in a window: where its translation goes in
// each display mode and width, the hover toolbar over a hovered line, the
// selection toolbar and the selection card with their presses, its
// identifiers and its dimmed and editing looks. ORVO_WRITE_RENDERS=<folder>
// saves its renders there to look at.

#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/DesignSystem/Components/TranscriptParagraphPresenter.h"
#include "OrvoUI/DesignSystem/Components/TranscriptParagraphValue.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Model::LineState;
using Model::ParagraphActions;
using Model::TranscriptLine;
using Model::TranscriptParagraph;
using Model::TranscriptParagraphView;
using Mode = Model::TranslationDisplayMode;
using Status = Model::LineTranslationStatus;

// Keeps each plain text write in order instead of touching the system clipboard, so a test can
// compare the exact list of copies and also show that none was made.
struct ParagraphViewClipboard final : Clipboard {
    std::vector<QString> writes;
    void setPlainText(const QString& text) override { writes.push_back(text); }
};

// Line i gets the id "l" plus i + 1 and the time 00:04:1 plus 2 + i, so a count of 3 gives l1 at
// 00:04:12 up to l3 at 00:04:14. The texts repeat after four lines. Keep the count at eight or
// less, as a ninth line would read 00:04:110.
std::vector<TranscriptLine> paragraphViewLines(int count) {
    static const char* texts[] = {
        "We should move the launch by two weeks.",
        "The [API] review is not finished and the docs still need a pass.",
        "Can we ask the design team for help with the screens?",
        "Then the beta starts on the first of the month.",
    };
    std::vector<TranscriptLine> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back({.id = "l" + std::to_string(i + 1),
                         .time = "00:04:1" + std::to_string(2 + i),
                         .speakerID = "s1",
                         .text = texts[i % 4]});
    }
    return lines;
}

// The ids follow the same pattern as paragraphViewLines, which pairs each translation with its
// line. germanOf(4, 3) gives l1 to l3 a text and the status done, and l4 no text and the status
// pending; a `done` of 0 leaves every line pending.
Model::ParagraphTranslationState germanOf(int count, int done) {
    static const char* texts[] = {
        "Wir sollten den Start um zwei Wochen verschieben.",
        "Die API-Prüfung ist nicht fertig, die Doku braucht noch einen Durchgang.",
        "Können wir das Designteam um Hilfe bei den Bildschirmen bitten?",
        "Dann beginnt die Beta am Ersten des Monats.",
    };
    Model::ParagraphTranslationState state{.target = "de"};
    for (int i = 0; i < count; ++i) {
        if (i < done)
            state.lines.push_back({"l" + std::to_string(i + 1), texts[i % 4], Status::done});
        else
            state.lines.push_back({"l" + std::to_string(i + 1), std::nullopt, Status::pending});
    }
    return state;
}

// The first visible item under `item` whose `property` reads `value`.
QQuickItem* paragraphChildWith(QQuickItem* item, const char* property, const QString& value) {
    // A null item is allowed, so the result of shown() can be passed straight in; the caller's own
    // null check then reports the missing parent.
    if (!item) return nullptr;
    for (QQuickItem* child : item->childItems()) {
        // A hidden item is skipped together with everything under it.
        if (!child->isVisible()) continue;
        // The search goes depth first and tests an item before its children. An item without the
        // property reads as an empty string, so an empty `value` would match the first visible
        // child that lacks it.
        if (child->property(property).toString() == value) return child;
        if (QQuickItem* found = paragraphChildWith(child, property, value)) return found;
    }
    return nullptr;
}

// WIDTH, HEIGHT and CONTENT are replaced in the bytes before the scene loads; the match is case
// sensitive, so `width` and `contentWidth` stay as they are. The view starts at y 50 to leave room
// for toolbars that sit above its top edge. contentWidth is set apart from the real width, so a
// test can move one without the other.
constexpr const char* paragraphViewScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        width: WIDTH; height: HEIGHT
        color: Tok.win
        property transcriptParagraph value
        property alias view: view
        TranscriptParagraphView {
            id: view
            x: 20; y: 50; width: parent.width - 40
            contentWidth: CONTENT
            paragraph: parent.value
        }
    })";

// Call load() first, since show() writes to the root that load() finds. The presenter's waits, the
// copies and the action callbacks all end up in the members below, where the tests read them.
class TranscriptParagraphViewQml : public ::testing::Test {
  protected:
    QQuickItem* load(double contentWidth = 1000, int width = 1000, int height = 420) {
        const QByteArray scene = QByteArray(paragraphViewScene)
                                     .replace("WIDTH", QByteArray::number(width))
                                     .replace("HEIGHT", QByteArray::number(height))
                                     .replace("CONTENT", QByteArray::number(contentWidth));
        // Fades and slides are instant, so a look is read at once.
        EnvironmentOverrides environment = Testing::QmlHarness::fixedEnvironment();
        environment.staticMotion = true;
        harness.setEnvironment(environment);
        root = harness.loadInline(scene);
        if (!root) return nullptr;
        // A test may load more than once, so the view, presenter and text are read again from each
        // new root. Pointers taken from an earlier scene must not be used after that.
        view = root->property("view").value<QQuickItem*>();
        presenter =
            view ? view->property("presenter").value<TranscriptParagraphPresenter*>() : nullptr;
        if (presenter) {
            // The delay is ignored and the callback only stored, so no test depends on real time:
            // a wait ends when the test calls the stored function itself.
            presenter->setScheduler(
                [this](double, std::function<void()> fire) { waits.push_back(std::move(fire)); });
        }
        text = view ? view->property("textItem").value<ParagraphTextItem*>() : nullptr;
        // From here the text item copies into the recorded list. The same shared object stays with
        // the fixture, which reads its writes.
        if (text) text->setClipboard(clipboard);
        return view;
    }

    // Each call replaces the whole value, so an input left out goes back to its default. That is
    // how show({.actions = bundled()}) takes away a selection card shown by the call before.
    void show(TranscriptParagraphView::Inputs inputs, int lines = 3,
              std::function<LineState(const TranscriptLine&)> state = {}) {
        // Calling an empty std::function throws, so a missing `state` becomes one that gives each
        // line the default look.
        if (!state) state = [](const TranscriptLine&) { return LineState{}; };
        root->setProperty(
            "value",
            QVariant::fromValue(TranscriptParagraphValue(TranscriptParagraphView(
                TranscriptParagraph(paragraphViewLines(lines)), state, std::move(inputs)))));
        harness.settle();
    }

    // Sets the translation callbacks as well as the line ones. The selection toolbar depends on
    // that bundle being present, so a test that wants no toolbar passes no actions at all.
    ParagraphActions bundled() {
        ParagraphActions actions;
        actions.onBookmark = [this](const std::string& id) { bookmarks.push_back(id); };
        actions.onAsk = [this](const std::string& id) { asks.push_back(id); };
        actions.translation = ParagraphActions::Translation{
            .onTranslateSelection = [this](const std::string& s) { translated.push_back(s); },
            .onClearSelection = [this] { ++clears; }};
        return actions;
    }

    // Gives null both for an item that was not made and for one that is there but hidden, so a
    // null check here means "not on screen", whichever way the view does it.
    QQuickItem* shown(const QString& name) {
        QQuickItem* item = harness.findItem(name);
        return item && item->isVisible() ? item : nullptr;
    }

    // The block is made only while it shows; none otherwise.
    QQuickItem* block(QQuickItem* under = nullptr) {
        for (QQuickItem* item : (under ? under : view)->childItems()) {
            // The QML engine gives a component's class a generated suffix after the type name, so
            // only the start of the class name can be compared.
            if (QByteArray(item->metaObject()->className()).startsWith("TranslationBlock"))
                return item;
            // The item passed down is never null here; a null would start the search at the view
            // again and never end.
            if (QQuickItem* found = block(item)) return found;
        }
        return nullptr;
    }
    bool blockShown() {
        QQuickItem* b = block();
        return b && b->isVisible();
    }

    Testing::QmlHarness harness;
    QObject* root = nullptr;
    QQuickItem* view = nullptr;
    TranscriptParagraphPresenter* presenter = nullptr;
    ParagraphTextItem* text = nullptr;
    std::shared_ptr<ParagraphViewClipboard> clipboard = std::make_shared<ParagraphViewClipboard>();
    // Callbacks in the order the presenter asked for them. They stay here after they run, so the
    // size counts all waits since the test began.
    std::vector<std::function<void()>> waits;
    std::vector<std::string> bookmarks, asks, translated;
    int clears = 0;
};

// A paragraph given as the view is made is laid out once, at the width the
// view gives its text, and never at the width its text had before that.
TEST(TranscriptParagraphViewMaking, AParagraphGivenAtTheStartIsLaidOutOnceAtItsWidth) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 540; height: 400
            property transcriptParagraph value
            property alias loader: loader
            Loader {
                id: loader
                active: false
                width: 500
                sourceComponent: TranscriptParagraphView {
                    width: 500
                    paragraph: loader.parent.value
                }
            }
        })");
    ASSERT_NE(root, nullptr);
    // The value is set while the loader is still inactive, so the paragraph is already there when
    // the view's bindings first run. Setting it after the load would test an update instead.
    root->setProperty("value", QVariant::fromValue(TranscriptParagraphValue(TranscriptParagraphView(
                                   TranscriptParagraph(paragraphViewLines(4)),
                                   [](const TranscriptLine&) { return LineState{}; }, {}))));
    auto* loader = root->property("loader").value<QQuickItem*>();
    // Activating the loader makes the view, with its width of 500 and its paragraph both bound
    // from the start.
    loader->setProperty("active", true);
    harness.settle();
    auto* view = loader->property("item").value<QQuickItem*>();
    ASSERT_NE(view, nullptr);
    auto* text = view->property("textItem").value<ParagraphTextItem*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->width(), 500);
    EXPECT_EQ(text->laidOutWidth(), 500);
    EXPECT_EQ(text->layoutCount(), 2) << "its empty text as it was made, then at 500 alone";
    // The height must belong to the layout at 500; one kept from another width could wrap into a
    // different number of lines.
    EXPECT_DOUBLE_EQ(text->implicitHeight(), text->heightForWidth(500));
}

TEST_F(TranscriptParagraphViewQml, TheBlockGoesBesideFromTheLimitWidthOn) {
    struct WidthCase {
        double contentWidth;
        bool beside;
    };
    // The two widths sit on either side of the limit: 759.5 still puts the block below, and 760
    // itself already puts it beside. The window is 1000 wide both times, so contentWidth decides
    // and not the size of the view.
    for (const WidthCase c : {WidthCase{759.5, false}, WidthCase{760, true}}) {
        SCOPED_TRACE(c.contentWidth);
        ASSERT_NE(load(c.contentWidth), nullptr);
        show({.translationDisplayMode = Mode::sideBySide, .translation = germanOf(3, 3)});
        QQuickItem* b = block();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(presenter->blockBeside(), c.beside);
        EXPECT_EQ(presenter->blockBelow(), !c.beside);
        if (c.beside) {
            // The view is 1000 - 40 = 960 wide, so the text must end before 480 and the block must
            // start after it.
            EXPECT_GT(b->x(), view->width() / 2);
            EXPECT_LT(text->width(), view->width() / 2);
        } else {
            // Below the text the block spans from the view's own left edge, and the indent is made
            // inside it by leadingInset. The selection toolbar and card are expected at the same
            // 62.
            EXPECT_EQ(b->x(), 0);
            EXPECT_GE(b->y(), text->height());
            EXPECT_EQ(b->property("leadingInset").toDouble(), 62);
        }
    }
}

TEST_F(TranscriptParagraphViewQml, TranslationOnlyReplacesTheTextAndShowsTheRest) {
    ASSERT_NE(load(), nullptr);
    show({.languageTag = "EN",
          .translationDisplayMode = Mode::translationOnly,
          .translation = germanOf(3, 3)});
    // The render is optional, so it is asserted before the lines below look inside it.
    ASSERT_TRUE(text->render().has_value());
    EXPECT_EQ(text->render()->translatedLines.size(), 3u);
    // The tag "EN" was passed in, yet it must be gone once all three lines are shown in the
    // translation, as it would name the wrong language.
    EXPECT_EQ(text->render()->languageTag, std::nullopt);
    EXPECT_FALSE(blockShown());
    EXPECT_TRUE(text->text().contains("verschieben"));

    // With one line of three translated the text cannot carry the whole translation, so the block
    // has to come back for the pending lines.
    show({.translationDisplayMode = Mode::translationOnly, .translation = germanOf(3, 1)});
    EXPECT_TRUE(blockShown());
    EXPECT_FALSE(text->text().contains("Designteam"));

    // The translation is complete here, so the mode alone has to keep it out of both the block and
    // the text.
    show({.translationDisplayMode = Mode::off, .translation = germanOf(3, 3)});
    EXPECT_FALSE(blockShown());
    EXPECT_FALSE(text->text().contains("verschieben"));
}

TEST_F(TranscriptParagraphViewQml, TheSelectionToolbarNeedsABundleAndASelection) {
    ASSERT_NE(load(), nullptr);
    const QString toolbar = QStringLiteral("transcript.selectionToolbar");
    show({});
    // The presenter is told of the selection directly, which leaves mouse dragging and text layout
    // out of this test.
    presenter->selectionChanged("two weeks");
    harness.settle();
    EXPECT_EQ(shown(toolbar), nullptr) << "without a translation bundle";

    // The bundle is present from here on, so the empty selection is the one reason left for the
    // toolbar to stay away.
    show({.actions = bundled()});
    presenter->selectionChanged("");
    harness.settle();
    EXPECT_EQ(shown(toolbar), nullptr) << "with an empty selection";

    presenter->selectionChanged("two weeks");
    harness.settle();
    QQuickItem* bar = shown(toolbar);
    ASSERT_NE(bar, nullptr);
    // The bar starts at the text's indent and 34 above the view. With the view at y 50 that is y
    // 16 in the scene, still inside the window, so the click below can reach it.
    EXPECT_EQ(bar->mapToItem(view, QPointF(0, 0)), QPointF(62, -34));
    QQuickItem* button = paragraphChildWith(bar, "text", "Translate selection");
    ASSERT_NE(button, nullptr);
    harness.click(button);
    harness.settle();
    // One press hands over the selected text once, and the toolbar goes away although the test did
    // not clear the selection.
    EXPECT_EQ(translated, std::vector<std::string>{"two weeks"});
    EXPECT_EQ(shown(toolbar), nullptr);
}

TEST_F(TranscriptParagraphViewQml, TheSelectionCardCopiesAndClosesThroughItsHost) {
    ASSERT_NE(load(), nullptr);
    const QString cardName = QStringLiteral("transcript.paragraphSelectionTranslation.l1");
    const QString closeName = QStringLiteral("transcript.paragraphSelectionTranslation.delete.l1");
    // The empty second string is a translation that has not arrived: the card is already up, but
    // there is nothing to copy yet.
    show({.selectionTranslation = Model::TranslationSelection{"two weeks", ""},
          .actions = bundled()});
    QQuickItem* card = shown(cardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->mapToItem(view, QPointF(0, 0)).x(), 62);
    QQuickItem* close = shown(closeName);
    ASSERT_NE(close, nullptr);
    // Faded while the pointer is elsewhere, and still pressed.
    EXPECT_DOUBLE_EQ(close->parentItem()->opacity(), 0.35);
    QQuickItem* copy = paragraphChildWith(card, "help", "Copy translation");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled());
    // The click on the disabled button must leave the list empty; an empty string written to the
    // clipboard would wipe what the user had there.
    harness.click(copy);
    EXPECT_TRUE(clipboard->writes.empty());
    EXPECT_EQ(controlAccessible(close, "name").toString(), "Delete selection translation");
    // Two presses must give two calls. The card neither closes nor disables itself, because the
    // host owns the selection translation and decides when it ends.
    harness.click(close);
    harness.click(close);
    EXPECT_EQ(clears, 2);
    EXPECT_NE(shown(cardName), nullptr) << "stays until the host stops passing it";

    show({.selectionTranslation = Model::TranslationSelection{"two weeks", "zwei Wochen"},
          .actions = bundled()});
    // The new value may have remade the card's items, so the button is looked up again instead of
    // using the earlier pointer.
    copy = paragraphChildWith(shown(cardName), "help", "Copy translation");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEnabled());
    harness.click(copy);
    EXPECT_EQ(clipboard->writes, std::vector<QString>{QStringLiteral("zwei Wochen")});

    show({.actions = bundled()});
    EXPECT_EQ(shown(cardName), nullptr);
}

// Tab moves focus on until `item` has it; false when it never comes.
bool paragraphTabTo(Testing::QmlHarness& harness, QQuickItem* item) {
    // Twelve presses are the limit, so an item that Tab cannot reach ends in a failed assertion
    // and not in an endless loop. An item that already has the focus takes no press. `item` must
    // not be null.
    for (int press = 0; press < 12 && !item->hasActiveFocus(); ++press) harness.key(Qt::Key_Tab);
    return item->hasActiveFocus();
}

TEST_F(TranscriptParagraphViewQml, TheSelectionToolsWorkFromTheKeyboard) {
    ASSERT_NE(load(), nullptr);
    show({.selectionTranslation = Model::TranslationSelection{"two weeks", "zwei Wochen"},
          .actions = bundled()});
    // The card comes from the inputs and the toolbar from the selection, so both are on screen
    // together and Tab has to find its way through both.
    presenter->selectionChanged("two weeks");
    harness.settle();
    QQuickItem* translate =
        paragraphChildWith(shown("transcript.selectionToolbar"), "text", "Translate selection");
    ASSERT_NE(translate, nullptr);
    ASSERT_TRUE(paragraphTabTo(harness, translate));
    // Space presses this button and Return the two on the card, so both activation keys are
    // covered.
    harness.key(Qt::Key_Space);
    harness.settle();
    EXPECT_EQ(translated, std::vector<std::string>{"two weeks"});

    QQuickItem* copy = paragraphChildWith(shown("transcript.paragraphSelectionTranslation.l1"),
                                          "help", "Copy translation");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(paragraphTabTo(harness, copy));
    harness.key(Qt::Key_Return);
    EXPECT_EQ(clipboard->writes, std::vector<QString>{QStringLiteral("zwei Wochen")});
    QQuickItem* close = shown("transcript.paragraphSelectionTranslation.delete.l1");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(paragraphTabTo(harness, close));
    harness.key(Qt::Key_Return);
    EXPECT_EQ(clears, 1);
}

TEST_F(TranscriptParagraphViewQml, TheHoverToolbarActsOnTheHoveredLine) {
    ASSERT_NE(load(), nullptr);
    // Only l2 is bookmarked. The toolbar state read below can therefore be true only if it was
    // taken from the hovered line and not from the first one.
    show({.showsActions = true, .actions = bundled()}, 3,
         [](const TranscriptLine& line) { return LineState{.bookmarked = line.id == "l2"}; });
    presenter->hover().hover(Model::ParagraphHover{
        .lineID = "l2", .rect = {.x = 120, .y = 30, .height = 20}, .width = text->width()});
    harness.settle();
    ASSERT_TRUE(presenter->toolbarShown());
    // The toolbar is placed from the hovered rectangle: x 120 gives 116, and y 30 gives 2, which
    // is 28 higher.
    EXPECT_EQ(presenter->toolbarX(), 116);
    EXPECT_EQ(presenter->toolbarY(), 2);
    EXPECT_TRUE(presenter->toolbarLineState().value("bookmarked").toBool());
    // The toolbar is made when it shows, an item of the view's visual tree.
    QQuickItem* bookmark = nullptr;
    // Walks the whole visual tree with its own stack, because the help text is known only by its
    // start and paragraphChildWith compares whole strings. It does not stop at a match, so the
    // last one visited is kept.
    std::vector<QQuickItem*> pending{view};
    while (!pending.empty()) {
        QQuickItem* item = pending.back();
        pending.pop_back();
        if (item->property("help").toString().startsWith("Bookmark") && item->isVisible())
            bookmark = item;
        for (QQuickItem* child : item->childItems()) pending.push_back(child);
    }
    ASSERT_NE(bookmark, nullptr);
    harness.click(bookmark);
    EXPECT_EQ(bookmarks, std::vector<std::string>{"l2"});

    // The click left the pointer on the toolbar: leaving it clears at once.
    EXPECT_TRUE(presenter->hover().toolbarHovered());
    // The point (5, 400) is left of the view, which starts at x 20, and still inside the window,
    // which is 420 high.
    QTest::mouseMove(harness.window(), QPoint(5, 400));
    harness.settle();
    EXPECT_FALSE(presenter->toolbarShown());

    // Gone after the wait, the pointer not on the toolbar.
    presenter->hover().hover(Model::ParagraphHover{
        .lineID = "l1", .rect = {.x = 0, .y = 0, .height = 20}, .width = text->width()});
    // The 28 seen above would give -28 for a line at y 0, but -26 is expected, so the height is
    // not a plain offset for the first line.
    EXPECT_EQ(presenter->toolbarY(), -26);
    presenter->hover().hover(std::nullopt);
    // The size counts from the start of the test, so this also shows that leaving the toolbar
    // earlier cleared it without asking for a wait.
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_TRUE(presenter->toolbarShown());
    waits.front()();
    EXPECT_FALSE(presenter->toolbarShown());
}

TEST_F(TranscriptParagraphViewQml, NamedByItsFirstLineWhateverFollows) {
    ASSERT_NE(load(), nullptr);
    for (const int lines : {2, 4}) {
        // The name comes from l1 at 00:04:12, with the zero hours left off, and two more lines at
        // the end must not change it.
        show({}, lines);
        EXPECT_EQ(view->objectName(), "transcript.paragraph.l1");
        EXPECT_EQ(controlAccessible(view, "name").toString(), "Paragraph at 04:12");
    }
}

TEST_F(TranscriptParagraphViewQml, DimmedAndEditingLooks) {
    ASSERT_NE(load(), nullptr);
    show({.dimmed = true});
    EXPECT_DOUBLE_EQ(view->opacity(), 0.3);
    // `dimmed` is left out, so it falls back to its default and the opacity must return to 1 along
    // with the new look.
    show({.editing = true});
    EXPECT_DOUBLE_EQ(view->opacity(), 1);
    const QImage image = harness.grab();
    // The folder must already exist, since QImage::save does not create one.
    if (const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS"); !folder.isEmpty())
        image.save(QDir(folder).filePath(QStringLiteral("paragraph-editing.png")));
    // The strong border over the window: a mid grey in light.
    const QPointF onFrame = view->mapToScene(QPointF(view->width() / 2, 0));
    // This is the middle of the top edge, at (500, 50) in the scene. A red value from 181 to 234
    // is darker than the light window, but not as dark as text.
    const QColor edge = image.pixelColor(onFrame.toPoint());
    EXPECT_LT(edge.red(), 235);
    EXPECT_GT(edge.red(), 180);
    // This point is 4 in from the right and 8 down, close to the corner but inside the border, so
    // a filled background would show up here.
    const QColor inside =
        image.pixelColor(view->mapToScene(QPointF(view->width() - 4, 8)).toPoint());
    EXPECT_GT(inside.red(), 250) << "only the edge is drawn";
}

TEST(TranscriptParagraphViewRenders, EachModeAndToolInBothSchemesAndWidths) {
    const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS");
    struct Scene {
        // The inputs are built by a function, so each of the 24 renders (two widths, two schemes,
        // six scenes) gets its own. `act` runs once the view is laid out, for looks that need a
        // hover or a selection.
        const char* name;
        std::function<TranscriptParagraphView::Inputs()> inputs;
        std::function<void(TranscriptParagraphPresenter&, double width)> act;
    };
    // A function that does nothing, since `act` is called for every scene and an empty
    // std::function would throw.
    const auto none = [](TranscriptParagraphPresenter&, double) {};
    const std::vector<Scene> scenes = {
        {"below",
         [] {
             return TranscriptParagraphView::Inputs{.translationDisplayMode = Mode::inline_,
                                                    .translation = germanOf(4, 3)};
         },
         none},
        {"beside",
         [] {
             return TranscriptParagraphView::Inputs{.translationDisplayMode = Mode::sideBySide,
                                                    .translation = germanOf(4, 4)};
         },
         none},
        {"inplace",
         [] {
             return TranscriptParagraphView::Inputs{.translationDisplayMode = Mode::translationOnly,
                                                    .translation = germanOf(4, 2)};
         },
         none},
        {"hover", [] { return TranscriptParagraphView::Inputs{.showsActions = true}; },
         [](TranscriptParagraphPresenter& p, double width) {
             p.hover().hover(Model::ParagraphHover{
                 .lineID = "l2", .rect = {.x = 200, .y = 26, .height = 22}, .width = width});
         }},
        {"selection",
         [] {
             ParagraphActions actions;
             // The callbacks are left empty because this scene is only drawn and no button in it
             // is pressed.
             actions.translation = ParagraphActions::Translation{};
             return TranscriptParagraphView::Inputs{
                 .selectionTranslation =
                     Model::TranslationSelection{"move the launch by two weeks",
                                                 "den Start um zwei Wochen verschieben"},
                 .actions = actions};
         },
         [](TranscriptParagraphPresenter& p, double) {
             p.selectionChanged("move the launch by two weeks");
         }},
        {"selection-pending",
         [] {
             return TranscriptParagraphView::Inputs{
                 .selectionTranslation = Model::TranslationSelection{"two weeks", ""}};
         },
         none},
    };
    // 560 is under the side by side limit of 760 and 1100 is over it, so the scene named "beside"
    // is drawn with its block below at the first width.
    for (const int width : {560, 1100}) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            for (const Scene& scene : scenes) {
                SCOPED_TRACE(scene.name);
                // A new harness for each scene keeps a hover or selection from reaching the next
                // picture.
                Testing::QmlHarness harness;
                EnvironmentOverrides environment;
                environment.colorScheme = scheme;
                environment.staticMotion = true;
                harness.setEnvironment(environment);
                QObject* root =
                    harness.loadInline(QByteArray(paragraphViewScene)
                                           .replace("WIDTH", QByteArray::number(width))
                                           .replace("HEIGHT", "340")
                                           .replace("CONTENT", QByteArray::number(width)));
                ASSERT_NE(root, nullptr);
                root->setProperty(
                    "value",
                    QVariant::fromValue(TranscriptParagraphValue(TranscriptParagraphView(
                        TranscriptParagraph(paragraphViewLines(4)),
                        [](const TranscriptLine&) { return LineState{}; }, scene.inputs()))));
                harness.settle();
                auto* view = root->property("view").value<QQuickItem*>();
                auto* presenter =
                    view->property("presenter").value<TranscriptParagraphPresenter*>();
                auto* text = view->property("textItem").value<QQuickItem*>();
                // The text has its real width only after the settle above, and the hover scene
                // passes that width on as the line's.
                scene.act(*presenter, text->width());
                harness.settle();
                const QImage image = harness.grab();
                ASSERT_FALSE(image.isNull());
                // The view starts at y 50 in a scene 340 high, so it may be at most 290 tall
                // before its lower part is cut from the picture.
                EXPECT_LE(view->y() + view->height(), image.height()) << "fits its scene";
                if (!folder.isEmpty()) {
                    image.save(QDir(folder).filePath(
                        QStringLiteral("paragraph-%1-%2-%3.png")
                            .arg(QString::fromUtf8(scene.name))
                            .arg(width)
                            .arg(scheme == ColorScheme::dark ? "dark" : "light")));
                }
                // (2, 2) lies outside the view, so it shows the bare window colour and proves that
                // the scheme reached the render.
                expectPixelNear(image, QPointF(2, 2), Tok::win().color(scheme), "window");
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
