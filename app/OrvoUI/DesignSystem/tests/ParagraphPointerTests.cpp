// The paragraph text item under the pointer: two paragraphs in a window
// driven by mouse events on hand-fired timers, for hover and its dwell, a
// click that plays a line, selections and drags.

#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Components/ItemTimer.h"
#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "ParagraphTextFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Model::LineState;
using Model::ParagraphRender;
using Model::TranscriptLine;
using Model::TranscriptMetrics;
using namespace ParagraphTesting;

// Two paragraphs in a window, driven by mouse events, on hand-fired timers.
class ParagraphPointer : public ParagraphText {
  protected:
    // Both pointers stay null if the scene fails to load, because the assertion then leaves SetUp
    // early. TearDown checks for that.
    ParagraphTextItem* a = nullptr;
    ParagraphTextItem* b = nullptr;
    ManualTimers timers;
    // Both paragraphs append here, whereas hovers, selections and clearedA record the first
    // paragraph only.
    std::vector<std::string> taps;
    // An empty optional stands for the end of a hover.
    std::vector<std::optional<std::string>> hovers;
    // An empty optional means no selection, while an empty string means a selection made of blanks
    // alone. The tests depend on the difference.
    std::vector<std::optional<std::string>> selections;
    int clearedA = 0;

    void SetUp() override {
        QObject* root = harness.loadInline(R"(
            import QtQuick
            import Orvo.DesignSystem
            Item {
                width: 500; height: 200
                property alias a: a
                property alias b: b
                ParagraphTextItem { id: a; width: 500 }
                ParagraphTextItem { id: b; y: 100; width: 500 }
            })");
        ASSERT_NE(root, nullptr);
        a = qobject_cast<ParagraphTextItem*>(root->property("a").value<QQuickItem*>());
        b = qobject_cast<ParagraphTextItem*>(root->property("b").value<QQuickItem*>());
        for (ParagraphTextItem* item : {a, b}) {
            // Replaces the real timers, so a dwell ends when a test says so and no test has to
            // wait.
            item->setTimerFactory(timers.factory());
            Model::ParagraphActions actions;
            actions.onTap = [this](const std::string& id) { taps.push_back(id); };
            item->setActions(actions);
            ParagraphRender render = paragraphRenderOf({"Hello world", "again and again"});
            render.tappable = true;
            // Tips and translations run parallel to the lines. Line "l0" has both and "l1"
            // neither, so their tooltips differ: three parts for the first, only "Play from here"
            // for the second.
            render.tips = {"roadmap: the plan", ""};
            render.translatedLines = {"Xin chào", std::nullopt};
            item->apply(render);
            // The rectangles that lineCentre reads come from this layout.
            item->layOut(500);
        }
        a->setOnHover([this](const std::optional<Model::ParagraphHover>& hover) {
            hovers.push_back(hover ? std::optional<std::string>(hover->lineID) : std::nullopt);
        });
        a->setOnHoverCleared([this] { ++clearedA; });
        a->setOnSelectionChanged(
            [this](const std::optional<std::string>& text) { selections.push_back(text); });
    }
    // The base's harness ends the scene after these members are gone, and
    // the items report the hover they lose then: they stop reporting first.
    void TearDown() override {
        for (ParagraphTextItem* item : {a, b}) {
            if (!item) continue;
            item->setOnHover({});
            item->setOnHoverCleared({});
            item->setOnSelectionChanged({});
            // The manual timers are a member of this class and go before the base's harness too,
            // so the items are switched back to Qt's timers while both still exist.
            item->setTimerFactory(qtItemTimers());
        }
    }

    QPointF inWindow(ParagraphTextItem* item, QPointF at) { return item->mapToScene(at); }
    // Takes the first of the line's rectangles, so the point lies on the text even if the line
    // continues on another row.
    QPointF lineCentre(ParagraphTextItem* item, int line) {
        return item->lineRects()[static_cast<std::size_t>(line)].front().center();
    }
    // The event goes through the window, so Qt's own delivery decides which item is hovered. The
    // position is rounded to whole pixels.
    void move(ParagraphTextItem* item, QPointF at) {
        QTest::mouseMove(harness.window(), inWindow(item, at).toPoint());
    }
    // The dwell timer is the last one made before firing.
    void fireDwell() {
        // Fires each timer still marked as running, whichever item made it. A timer stopped
        // beforehand does nothing here.
        for (auto* timer : timers.made)
            if (timer->running) {
                // Cleared before firing, so that a callback which starts the timer again leaves it
                // marked as running.
                timer->running = false;
                timer->fire();
            }
    }
};

TEST_F(ParagraphPointer, HoverShowsAfterTheDwell) {
    move(a, lineCentre(a, 0));
    // The hovered line changes at once. Only the report and the tooltip wait for the dwell.
    EXPECT_EQ(a->hovered(), 0);
    EXPECT_TRUE(hovers.empty());
    EXPECT_EQ(a->toolTip(), QString());
    fireDwell();
    EXPECT_EQ(hovers, (std::vector<std::optional<std::string>>{"l0"}));
    // The parts are separated by blank lines: the click hint, the line's tip, and the original
    // text because this line has a translation.
    EXPECT_EQ(a->toolTip(),
              QStringLiteral("Play from here\n\nroadmap: the plan\n\nOriginal: Hello world"));
    // Once shown, the next line shows at once.
    move(a, lineCentre(a, 1));
    // No timer is fired between the move and this check, so the second line's report cannot have
    // come from a dwell.
    EXPECT_EQ(hovers.back(), std::optional<std::string>("l1"));
    EXPECT_EQ(a->toolTip(), QStringLiteral("Play from here"));
}

TEST_F(ParagraphPointer, LeavingBeforeTheDwellReportsOnlyTheEnd) {
    move(a, lineCentre(a, 0));
    // This point lies in the item but outside its lines, so the hover ends before the timer is
    // fired.
    move(a, QPointF(5, 5));
    fireDwell();
    // The end is reported even though no start was, so a listener must accept an empty hover
    // without a line before it. Firing afterwards adds nothing.
    EXPECT_EQ(hovers, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(a->toolTip(), QString());
}

TEST_F(ParagraphPointer, HoveringAnotherParagraphClearsTheFirst) {
    move(a, lineCentre(a, 0));
    fireDwell();
    ASSERT_EQ(clearedA, 0);
    // Set directly, without moving the pointer, so the first paragraph is cleared by the other
    // one's hover and not by a leave event.
    b->setHovered(1);
    EXPECT_EQ(clearedA, 1);
    EXPECT_EQ(a->hovered(), std::nullopt);
    EXPECT_EQ(b->hovered(), 1);
}

TEST_F(ParagraphPointer, AClickPlaysTheLine) {
    QTest::mouseClick(harness.window(), Qt::LeftButton, Qt::NoModifier,
                      inWindow(a, lineCentre(a, 1)).toPoint());
    EXPECT_EQ(taps, std::vector<std::string>{"l1"});
}

class ParagraphSelection : public ParagraphPointer {
  protected:
    // Builds on the base scene, then gives the first paragraph new actions and text. The shown
    // text is "Hello world a      b": "world" fills 6 to 10, "a" is 12 and the six blanks are 13
    // to 18.
    void SetUp() override {
        ParagraphPointer::SetUp();
        Model::ParagraphActions actions;
        // setActions replaces the whole set, so the tap callback has to be given again along with
        // the translation.
        actions.onTap = [this](const std::string& id) { taps.push_back(id); };
        actions.translation = Model::ParagraphActions::Translation{};
        a->setActions(actions);
        ParagraphRender render = paragraphRenderOf({"Hello world", "a      b"});
        render.tappable = true;
        a->apply(render);
        a->layOut(500);
    }
    // The middle of character `index` on the first row.
    QPoint at(int index) {
        // Lays the text out again on a single row, wide enough not to wrap, to learn where each
        // character falls. The font must be the one the item draws with, or the points would drift
        // off their characters.
        QTextLayout probe(a->text(), ParagraphFonts::text(15).font);
        probe.beginLayout();
        QTextLine line = probe.createLine();
        line.setLineWidth(1000);
        probe.endLayout();
        // Halfway between the character's two edges, so rounding to a pixel does not land on its
        // neighbour.
        const double x = (line.cursorToX(index) + line.cursorToX(index + 1)) / 2;
        // The probe measures from the start of the text, so the text's left offset within the item
        // is added before mapping to the window.
        return inWindow(a, QPointF(62 + x, 15)).toPoint();
    }
    // Equal ends make a plain click, which several tests use.
    void drag(int from, int to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(harness.window(), Qt::LeftButton, modifiers, at(from));
        QTest::mouseMove(harness.window(), at(to));
        QTest::mouseRelease(harness.window(), Qt::LeftButton, modifiers, at(to));
    }
};

TEST_F(ParagraphSelection, TwoCharactersEitherWay) {
    struct Case {
        int from;
        int to;
    };
    // The characters at both ends belong to the selection, so 5 to 6 and 6 to 5 both give start 5
    // and length 2.
    for (const Case c : {Case{5, 6}, Case{6, 5}}) {
        selections.clear();
        drag(c.from, c.to);
        EXPECT_EQ(a->selectedRange(), (CharRange{5, 2})) << c.from;
        // Characters 5 and 6 are a blank and "w". The range keeps both, but the reported text is
        // trimmed, and it is reported once per drag.
        EXPECT_EQ(selections, (std::vector<std::optional<std::string>>{"w"})) << c.from;
    }
    EXPECT_TRUE(taps.empty());
}

TEST_F(ParagraphSelection, AClickReportsNoneAndPlays) {
    drag(2, 2);
    // A click still sends one report, an empty optional, so a listener can drop an earlier
    // selection. The line then plays and the range stays empty.
    EXPECT_EQ(selections, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(taps, std::vector<std::string>{"l0"});
    EXPECT_EQ(a->selectedRange(), CharRange{});
}

TEST_F(ParagraphSelection, SpacesReportEmptyAndPlayNothing) {
    // Characters 14 to 16 lie within the run of blanks. The report is an empty string and not an
    // empty optional, and the release does not count as a click.
    drag(14, 16);
    EXPECT_EQ(selections, (std::vector<std::optional<std::string>>{""}));
    EXPECT_TRUE(taps.empty());
}

TEST_F(ParagraphSelection, ASelectionBecomesThePrimarySelection) {
    struct Recording final : Clipboard {
        std::vector<QString> copies;
        std::vector<QString> selections;
        void setPlainText(const QString& text) override { copies.push_back(text); }
        void setSelectionText(const QString& text) override { selections.push_back(text); }
    };
    const auto clipboard = std::make_shared<Recording>();
    a->setClipboard(clipboard);
    // Characters 6 to 10 are "world", the only one of the three gestures with text to offer.
    drag(6, 10);
    // A click and a stretch of blanks select nothing to offer.
    drag(2, 2);
    drag(14, 16);
    // One entry means that the later click and blank drag did not overwrite the primary selection
    // with an empty string.
    EXPECT_EQ(clipboard->selections, std::vector<QString>{QStringLiteral("world")});
    // Selecting is not copying.
    EXPECT_TRUE(clipboard->copies.empty());
}

TEST_F(ParagraphSelection, AltSkipsSelection) {
    // With Alt held the click sends no selection report at all, not even the empty one a plain
    // click gives, but it still plays the line.
    drag(2, 2, Qt::AltModifier);
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(taps, std::vector<std::string>{"l0"});
}

class ParagraphDrag : public ParagraphPointer {
  protected:
    std::vector<QByteArray> dragged;
    std::vector<QStringList> formats;

    void SetUp() override {
        ParagraphPointer::SetUp();
        Model::ParagraphActions actions;
        actions.onTap = [this](const std::string& id) { taps.push_back(id); };
        // Does nothing when called: these tests look at how a drag starts and what it carries, not
        // at the drop.
        actions.onMoveLines = [](const std::vector<std::string>&, const std::string&) {};
        a->setActions(actions);
        ParagraphRender render = paragraphRenderOf({"first line", "second", "third"});
        render.lines[0].id = "a";
        render.lines[1].id = "b";
        render.lines[2].id = "c";
        a->apply(render);
        a->layOut(500);
        // Stands in for the platform's drag, which would run its own event loop. The data is owned
        // by this call and gone when it returns, so the formats and bytes are taken out here.
        a->setDragStarter([this](std::unique_ptr<QMimeData> data, const QImage&) {
            formats.push_back(data->formats());
            dragged.push_back(data->data(QStringLiteral("application/x-orvo-lines")));
        });
    }
};

TEST_F(ParagraphDrag, StartsStrictlyBeyondFivePoints) {
    struct Case {
        double travel;
        bool drags;
    };
    for (const Case c : {Case{5.0, false}, Case{5.1, true}}) {
        dragged.clear();
        taps.clear();
        const QPointF start = lineCentre(a, 0);
        // Sent straight to the item because QTest's mouse helpers take whole pixels, which could
        // not tell 5.0 from 5.1.
        QMouseEvent press(QEvent::MouseButtonPress, start, a->mapToScene(start),
                          a->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(a, &press);
        // The factors 0.6 and 0.8 make the diagonal exactly as long as the travel: 5.0 moves by
        // (3, 4) and 5.1 by (3.06, 4.08). Neither axis alone passes five, so the distance has to
        // be measured along the diagonal.
        const QPointF end = start + QPointF(c.travel * 0.6, c.travel * 0.8);
        // A move has no button of its own. The held left button is given in the second button
        // argument, which marks this as a drag and not a hover.
        QMouseEvent motion(QEvent::MouseMove, end, a->mapToScene(end), a->mapToGlobal(end),
                           Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(a, &motion);
        QMouseEvent release(QEvent::MouseButtonRelease, end, a->mapToScene(end),
                            a->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(a, &release);
        EXPECT_EQ(dragged.size(), c.drags ? 1u : 0u) << c.travel;
        // A gesture is either a drag or a click: the line plays only when no drag started.
        EXPECT_EQ(taps.empty(), c.drags) << c.travel;
    }
    // Formats are not cleared between the cases, so a single entry covers both.
    ASSERT_EQ(formats.size(), 1u);
    // Only the private type is offered, with no plain text that another kind of drop target could
    // take.
    EXPECT_EQ(formats[0], QStringList{QStringLiteral("application/x-orvo-lines")});
    const auto lines = DragPayload::decode(QStringLiteral("application/x-orvo-lines"), dragged[0]);
    // The press was on line "a" alone, but the payload names all three lines, one id per row after
    // the prefix.
    EXPECT_EQ(lines, QStringList{QStringLiteral("orvo-lines:a\nb\nc")});
    // The same bytes read under a different process identity give nothing, so line ids are not
    // accepted where they have no meaning.
    EXPECT_EQ(DragPayload::decode(QStringLiteral("application/x-orvo-lines"), dragged[0],
                                  QStringLiteral("another process")),
              std::nullopt);
}

TEST_F(ParagraphDrag, PressesOutsideLinesPassOn) {
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(5, 5), a->mapToScene(QPointF(5, 5)),
                        a->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(a, &outside);
    // An ignored press lets Qt offer it to the item beneath or the parent, so the margins do not
    // swallow clicks.
    EXPECT_FALSE(outside.isAccepted());
    // With no actions left, even a press on the middle of a line has nothing to do and must pass
    // on in the same way.
    a->setActions(Model::ParagraphActions{});
    const QPointF start = lineCentre(a, 0);
    QMouseEvent inert(QEvent::MouseButtonPress, start, a->mapToScene(start), a->mapToGlobal(start),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(a, &inert);
    EXPECT_FALSE(inert.isAccepted());
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
