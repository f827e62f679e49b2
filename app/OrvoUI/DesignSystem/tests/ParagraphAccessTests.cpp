// The paragraph text view as a screen reader and the keyboard meet it: one
// accessible element per line and one for the partial text, kept while the
// lines stay, their press and showMenu actions; and the line menu as a
// popup over the item's menu, opened from keys, a right click and
// accessibility, chosen from the keyboard. ORVO_WRITE_RENDERS=<folder>
// saves the renders of the open menu there to look at.

#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/DesignSystem/Components/ItemTimer.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Model::ParagraphRender;

// Tests a ParagraphTextItem from outside, through Qt's accessibility interfaces, real key and
// mouse events, and the popup's QML properties. Each test builds a ParagraphRender, hands it over
// with apply, lets the harness settle, and then reads the child elements or the open menu. What
// the item does in return arrives in recorders: the tap and bookmark callbacks push line ids, and
// this clipboard keeps the texts written to it. Closed menus and replaced elements go by deferred
// deletion, so tests that check they are gone must have those events delivered first.
struct AccessClipboard final : Clipboard {
    std::vector<QString> writes;
    void setPlainText(const QString& text) override { writes.push_back(text); }
};

// Each line gets the same time and speaker, and a text that opens with filler in braces. For the
// id "a" the item speaks "03:07. line a", or "03:07. Um, line a" when the render shows filler.
ParagraphRender accessRenderOf(const std::vector<std::string>& ids, bool tappable) {
    ParagraphRender render;
    for (const std::string& id : ids) {
        Model::TranscriptLine line;
        line.id = id;
        line.time = "00:03:07";
        line.speakerID = "S1";
        line.text = "{Um, }line " + id;
        render.lines.push_back(line);
    }
    // States and tips are parallel to the lines and indexed by the same number, so they are sized
    // with them; tests then set marks by line index.
    render.states.resize(ids.size());
    render.tips.resize(ids.size());
    render.tappable = tappable;
    return render;
}

// Controls are imported for the tooltip's attached properties to be read.
constexpr const char* accessScene = R"(
    import QtQuick
    import QtQuick.Controls
    import Orvo.DesignSystem
    Item {
        width: 500; height: 600
        property alias text: text
        ParagraphTextView { id: text; width: 500; focus: true; actionKeys: ({bookmark: "Ctrl+B"}) }
    })";

class ParagraphAccess : public ::testing::Test {
  protected:
    // A failed assertion here keeps GoogleTest from running the test body, so the tests may use
    // the item without checking it again.
    void SetUp() override {
        QObject* root = harness.loadInline(accessScene);
        ASSERT_NE(root, nullptr);
        text = qobject_cast<ParagraphTextItem*>(root->property("text").value<QQuickItem*>());
        ASSERT_NE(text, nullptr);
        // The callbacks write into the fixture's vectors. A test that sets its own actions
        // replaces these, and only what it sets again is still recorded.
        Model::ParagraphActions actions;
        actions.onTap = [this](const std::string& id) { taps.push_back(id); };
        actions.onBookmark = [this](const std::string& id) { bookmarks.push_back(id); };
        text->setActions(actions);
        text->setClipboard(clipboard);
    }

    // The interface is asked for on each call and not stored, because the item, and with it the
    // interface, can be gone by the next step.
    QAccessibleInterface* paragraph() { return QAccessible::queryAccessibleInterface(text); }
    QAccessibleInterface* child(int index) {
        QAccessibleInterface* group = paragraph();
        return group ? group->child(index) : nullptr;
    }
    // Gives the objects behind the elements, whose addresses show whether an element was kept or
    // built anew. An item without an interface gives an empty list.
    std::vector<QObject*> childObjects() {
        std::vector<QObject*> out;
        QAccessibleInterface* group = paragraph();
        for (int i = 0; group && i < group->childCount(); ++i)
            out.push_back(group->child(i)->object());
        return out;
    }
    QObject* openMenu() { return text->property("openMenu").value<QObject*>(); }
    // Closed menus go on the next turn of the loop; tests run none.
    void settleDeletions() {
        // Settling comes first, so that deletions it causes are already posted when the next line
        // delivers them.
        harness.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Testing::QmlHarness harness;
    // A guarded pointer, since one test deletes the item while the fixture lives on.
    QPointer<ParagraphTextItem> text;
    // Shared with the item, so the test can read the writes after handing the clipboard over.
    std::shared_ptr<AccessClipboard> clipboard = std::make_shared<AccessClipboard>();
    std::vector<std::string> taps;
    std::vector<std::string> bookmarks;
};

// The entries of a menu popup as titles, "-" for a separator.
std::vector<std::string> popupTitles(QObject* menu) {
    std::vector<std::string> out;
    // The count takes in separators but not the entries of submenus; a submenu is one entry here,
    // and its own titles are read by passing the submenu itself.
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        // The class is matched by its name as a string, which needs no private Qt header. An index
        // without an item also reads as "-".
        if (!entry || entry->inherits("QQuickMenuSeparator"))
            out.emplace_back("-");
        else
            out.push_back(entry->property("text").toString().toStdString());
    }
    return out;
}

// Returns the first entry with that title, or null if there is none. Callers that use the result
// directly rely on the title list having been checked before.
QQuickItem* popupEntry(QObject* menu, const QString& title) {
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        if (entry && entry->property("text").toString() == title) return entry;
    }
    return nullptr;
}

// The accessible rectangle holds whole numbers and the expected one fractions, so each side may
// differ by 1 for rounding.
void expectRectNear(const QRect& actual, const QRectF& expected, const ::testing::Message& which) {
    EXPECT_NEAR(actual.x(), expected.x(), 1) << which;
    EXPECT_NEAR(actual.y(), expected.y(), 1) << which;
    EXPECT_NEAR(actual.width(), expected.width(), 1) << which;
    EXPECT_NEAR(actual.height(), expected.height(), 1) << which;
}

// Whether a paragraph can be tapped is told by its lines' roles; the table
// runs on fresh scenes, since Qt keeps listing press once it was offered.
TEST(ParagraphAccessLines, EachLineIsAnElementOverItsText) {
    struct Case {
        bool tappable;
        QAccessible::Role role;
        QString description;
    };
    // The role and the help text change together: a tappable line is a button that says what
    // pressing does, any other is plain text without a description.
    const Case cases[] = {{true, QAccessible::Button, QStringLiteral("Play from here")},
                          {false, QAccessible::StaticText, QString()}};
    for (const Case& c : cases) {
        const ::testing::Message which = ::testing::Message() << "tappable " << c.tappable;
        Testing::QmlHarness harness;
        QObject* root = harness.loadInline(accessScene);
        ASSERT_NE(root, nullptr) << which;
        auto* text = qobject_cast<ParagraphTextItem*>(root->property("text").value<QQuickItem*>());
        std::vector<std::string> taps;
        Model::ParagraphActions actions;
        actions.onTap = [&taps](const std::string& id) { taps.push_back(id); };
        text->setActions(actions);
        text->apply(accessRenderOf({"a", "b"}, c.tappable));
        harness.settle();
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(text);
        ASSERT_NE(group, nullptr) << which;
        EXPECT_EQ(group->role(), QAccessible::Grouping) << which;
        ASSERT_EQ(group->childCount(), 2) << which;
        for (int i = 0; i < 2; ++i) {
            QAccessibleInterface* line = group->child(i);
            ASSERT_NE(line, nullptr) << which;
            EXPECT_EQ(line->role(), c.role) << which;
            // Filler is left out as the render says.
            EXPECT_EQ(line->text(QAccessible::Name),
                      QStringLiteral("03:07. line ") + QChar(i == 0 ? 'a' : 'b'))
                << which;
            EXPECT_EQ(line->text(QAccessible::Description), c.description) << which;
            EXPECT_EQ(line->object()->objectName(),
                      QStringLiteral("transcript.line.") + QChar(i == 0 ? 'a' : 'b'))
                << which;
            // Compares against the item's own frame for the line in screen coordinates, which is
            // what accessibility rectangles use, so an element left at an old place would fail.
            expectRectNear(line->rect(), text->screenFrameOfLine(i), which);
        }
        QAccessibleActionInterface* second = group->child(1)->actionInterface();
        ASSERT_NE(second, nullptr) << which;
        EXPECT_EQ(second->actionNames().contains(QAccessibleActionInterface::pressAction()),
                  c.tappable)
            << which;
        // The press is sent in both cases. A line that is not tappable must ignore it even when a
        // client asks for an action that was not listed.
        second->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(taps, c.tappable ? std::vector<std::string>{"b"} : std::vector<std::string>{})
            << which;
    }
}

// The paragraph takes the focus, so a screen reader names it: by speaker,
// the time it began and its words, only the first of them when there are
// many (or within a word as long as the limit).
TEST_F(ParagraphAccess, TheFocusedParagraphIsNamedBySpeakerTimeAndWords) {
    // Thirty words and 200 characters without a space are meant to exceed the two limits. The
    // expected names are cut with the item's own constants, so changing a limit does not break the
    // table while it stays below these sizes.
    QStringList many;
    for (int i = 1; i <= 30; ++i) many << QStringLiteral("w%1").arg(i);
    const QString unbroken(200, QChar(0x4F60));
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        bool showFiller;
        QString speaker;
        QString spoken;
    };
    const std::vector<Case> cases = {
        {"two lines",
         {"{Um, }first one.", "Second."},
         false,
         "Thanh Trieu",
         "Thanh Trieu, 03:07: first one. Second."},
        {"filler shown",
         {"{Um, }first one."},
         true,
         "Thanh Trieu",
         "Thanh Trieu, 03:07: Um, first one."},
        {"no speaker", {"Hello."}, false, "", "03:07: Hello."},
        {"many words",
         {many.join(' ').toStdString()},
         false,
         "Me",
         "Me, 03:07: " + many.mid(0, ParagraphTextItem::summaryWords).join(' ') + QChar(0x2026)},
        {"no spaces",
         {unbroken.toStdString()},
         false,
         "Me",
         "Me, 03:07: " + unbroken.left(ParagraphTextItem::summaryCharacters) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphRender render = accessRenderOf({"a"}, true);
        // New lines are copies of the first, which gives them its time and speaker; the loop then
        // replaces id and text, so that no two lines share an id.
        render.lines.resize(c.texts.size(), render.lines.front());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            render.lines[i].id = "l" + std::to_string(i);
            render.lines[i].text = c.texts[i];
        }
        // The number of lines has changed since the render was made, so the parallel lists have to
        // follow before it is applied.
        render.states.resize(c.texts.size());
        render.tips.resize(c.texts.size());
        render.showFiller = c.showFiller;
        text->setProperty("speaker", c.speaker);
        text->apply(render);
        harness.settle();
        ASSERT_NE(paragraph(), nullptr);
        EXPECT_EQ(paragraph()->role(), QAccessible::Grouping);
        EXPECT_EQ(paragraph()->text(QAccessible::Name), c.spoken);
    }
}

// The mark is spoken ahead of the help in the description, while the name holds only time and
// words. With filler shown, the "Um," that is otherwise left out becomes part of the name.
TEST_F(ParagraphAccess, MarksAreToldWithTheHelp) {
    ParagraphRender render = accessRenderOf({"a"}, true);
    render.states[0].bookmarked = true;
    render.showFiller = true;
    text->apply(render);
    harness.settle();
    ASSERT_NE(child(0), nullptr);
    EXPECT_EQ(child(0)->text(QAccessible::Name), QStringLiteral("03:07. Um, line a"));
    EXPECT_EQ(child(0)->text(QAccessible::Description),
              QStringLiteral("Bookmarked. Play from here"));
}

TEST_F(ParagraphAccess, ShowMenuOpensThatLinesMenu) {
    ParagraphRender render = accessRenderOf({"a", "b"}, true);
    render.states[1].bookmarked = true;
    text->apply(render);
    harness.settle();
    QAccessibleActionInterface* second = child(1)->actionInterface();
    ASSERT_NE(second, nullptr);
    second->doAction(QAccessibleActionInterface::showMenuAction());
    harness.settle();
    QObject* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->property("visible").toBool());
    EXPECT_EQ(menu->property("line").toInt(), 1);
    // The state decides the wording: the bookmarked line offers to remove its bookmark, while the
    // unset highlight is offered plainly. No playing entry appears because no menu context was
    // set.
    EXPECT_EQ(popupTitles(menu),
              (std::vector<std::string>{"Remove Bookmark", "Highlight", "Copy Line"}));
    // Without a pointer position the menu hangs from the line's first rectangle: same left edge,
    // and a gap of 2 below its bottom.
    const QRectF first = text->lineRects()[1].front();
    EXPECT_EQ(menu->property("x").toReal(), first.left());
    EXPECT_EQ(menu->property("y").toReal(), first.bottom() + 2);
}

TEST_F(ParagraphAccess, ElementsStayWhileTheLinesDo) {
    ParagraphRender render = accessRenderOf({"a", "b"}, true);
    text->apply(render);
    harness.settle();
    // The objects are kept for comparison. A screen reader holds on to the element it is reading,
    // so a change of marks or words must update that element and not replace it.
    const std::vector<QObject*> before = childObjects();
    ASSERT_EQ(before.size(), 2u);
    render.states[0].highlighted = true;
    render.lines[1].text = "line b, now longer";
    text->apply(render);
    harness.settle();
    EXPECT_EQ(childObjects(), before);
    EXPECT_EQ(child(0)->text(QAccessible::Description),
              QStringLiteral("Highlighted. Play from here"));
    EXPECT_EQ(child(1)->text(QAccessible::Name), QStringLiteral("03:07. line b, now longer"));

    // Watches the old element, so that the end of the test can tell that it was destroyed and not
    // merely left out of the list.
    const QPointer<QObject> first = before[0];
    // The list of ids has changed, and then even the elements of lines that stayed are built anew:
    // the one for "a" must be a different object afterwards.
    render = accessRenderOf({"a", "b", "c"}, true);
    text->apply(render);
    settleDeletions();
    const std::vector<QObject*> after = childObjects();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[2]->objectName(), QStringLiteral("transcript.line.c"));
    EXPECT_TRUE(first.isNull());
}

TEST_F(ParagraphAccess, ThePartialFollowsThePartialText) {
    ParagraphRender render = accessRenderOf({"a"}, false);
    // The partial text is optional, and its element comes after those of the lines. With one line
    // it is therefore child 1, and the count is 2.
    render.partial = "so we";
    text->apply(render);
    harness.settle();
    ASSERT_NE(paragraph(), nullptr);
    ASSERT_EQ(paragraph()->childCount(), 2);
    QAccessibleInterface* partial = child(1);
    EXPECT_EQ(partial->object()->objectName(), QStringLiteral("live.partial"));
    EXPECT_EQ(partial->role(), QAccessible::StaticText);
    EXPECT_EQ(partial->text(QAccessible::Name), QStringLiteral("Still speaking: so we"));
    expectRectNear(partial->rect(), text->screenFrameOfPartial(), ::testing::Message());
    EXPECT_GT(partial->rect().width(), 10);
    // It cannot be pressed.
    EXPECT_FALSE(partial->actionInterface() && partial->actionInterface()->actionNames().contains(
                                                   QAccessibleActionInterface::pressAction()));
    // Kept to show that growing text goes into the same element, which matters most here because
    // partial text changes while someone is speaking.
    QObject* const element = partial->object();

    render.partial = "so we ship";
    text->apply(render);
    harness.settle();
    ASSERT_EQ(paragraph()->childCount(), 2);
    EXPECT_EQ(child(1)->object(), element);
    EXPECT_EQ(child(1)->text(QAccessible::Name), QStringLiteral("Still speaking: so we ship"));

    // An empty partial is still a partial: the element stays, with nothing after the prefix. Only
    // resetting the optional takes it away.
    render.partial = "";
    text->apply(render);
    harness.settle();
    ASSERT_EQ(paragraph()->childCount(), 2);
    EXPECT_EQ(child(1)->text(QAccessible::Name), QStringLiteral("Still speaking: "));

    render.partial.reset();
    text->apply(render);
    harness.settle();
    EXPECT_EQ(paragraph()->childCount(), 1);
}

TEST_F(ParagraphAccess, DestroyingTheItemLeavesNoElementBehind) {
    ParagraphRender render = accessRenderOf({"a", "b"}, true);
    render.partial = "and";
    text->apply(render);
    harness.settle();
    // Ids are noted and not interface pointers, because the interfaces go with the item. An id can
    // still be looked up afterwards and gives null once it is no longer registered.
    std::vector<QAccessible::Id> ids;
    for (int i = 0; i < paragraph()->childCount(); ++i)
        ids.push_back(QAccessible::uniqueId(child(i)));
    // Two lines and the partial make three.
    ASSERT_EQ(ids.size(), 3u);
    text->showMenu(0);
    harness.settle();
    const QPointer<QObject> menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // Deleted directly, with its menu still open, as the hardest order: elements and menu both
    // have to go along with it. The guarded pointer in the fixture becomes null.
    delete text.data();
    harness.settle();
    for (const QAccessible::Id id : ids) EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
    // Nor a menu that would act on it.
    EXPECT_TRUE(menu.isNull());
}

TEST_F(ParagraphAccess, KeysOpenThePopupAndChooseFromIt) {
    text->apply(accessRenderOf({"a", "b"}, true));
    // The keys bring the focus, as Tab does.
    text->setFocus(false);
    text->forceActiveFocus(Qt::TabFocusReason);
    harness.settle();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Shift+F10 and the Menu key are the two usual ways to ask for a context menu from the
    // keyboard; both must open the menu of the first line.
    for (const Case& c :
         {Case{Qt::Key_F10, Qt::ShiftModifier}, Case{Qt::Key_Menu, Qt::NoModifier}}) {
        const ::testing::Message which = ::testing::Message() << "key " << c.key;
        // Cleared for each key, so that the single "a" expected below comes from this round.
        bookmarks.clear();
        harness.key(c.key, c.modifiers);
        harness.settle();
        QPointer<QObject> menu = openMenu();
        ASSERT_NE(menu, nullptr) << which;
        EXPECT_EQ(menu->property("line").toInt(), 0) << which;
        // The first entry is "Bookmark": the paragraph offers no playing
        // here. Opened by the keys, the menu starts on it.
        harness.key(Qt::Key_Return);
        // The guarded menu pointer only becomes null once the deferred deletion has been
        // delivered; plain settling would leave the check below too early.
        settleDeletions();
        EXPECT_EQ(bookmarks, std::vector<std::string>{"a"}) << which;
        EXPECT_EQ(openMenu(), nullptr) << which;
        EXPECT_TRUE(menu.isNull()) << which;
        // The popup had the focus, so it is given back for the next key to reach the paragraph.
        text->forceActiveFocus();
    }
}

TEST_F(ParagraphAccess, ARightClickOpensTheLinesMenuAtThePointer) {
    text->apply(accessRenderOf({"a", "b"}, false));
    harness.settle();
    // Taken in the item's own coordinates, which the menu's x and y use as well. The click is
    // rounded to whole scene pixels, hence the tolerance of 1 below.
    const QPointF onSecond = text->lineRects()[1].front().center();
    QTest::mouseClick(harness.window(), Qt::RightButton, {}, text->mapToScene(onSecond).toPoint());
    harness.settle();
    QObject* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->property("line").toInt(), 1);
    EXPECT_NEAR(menu->property("x").toReal(), onSecond.x(), 1);
    EXPECT_NEAR(menu->property("y").toReal(), onSecond.y(), 1);
    harness.key(Qt::Key_Escape);
    harness.settle();
    // The item lets go of its menu as soon as it closes, so no deferred deletion has to be
    // delivered for this to be null.
    EXPECT_EQ(openMenu(), nullptr);

    // Beside the short line, still on the item, nothing opens.
    QTest::mouseClick(harness.window(), Qt::RightButton, {},
                      text->mapToScene(QPointF(450, onSecond.y())).toPoint());
    harness.settle();
    EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(ParagraphAccess, ThePopupShowsTheMenuWithItsMarksAndKeys) {
    // Replaces the fixture's actions. The speakers and the move callback given here are what the
    // two submenus work with.
    Model::ParagraphActions actions;
    actions.onTap = [this](const std::string& id) { taps.push_back(id); };
    actions.speakers = [] {
        return std::vector<Model::SpeakerChoice>{{"S1", "Anh", 3}, {"S2", "Binh", 1}};
    };
    // Each entry pairs the ids of the moved lines with the id of the speaker they go to.
    std::vector<std::pair<std::vector<std::string>, std::string>> moves;
    actions.onMoveLines = [&](const std::vector<std::string>& ids, const std::string& speaker) {
        moves.emplace_back(ids, speaker);
    };
    text->setActions(actions);
    Model::TranscriptMenu::Context context;
    context.playable = true;
    // Tells the menu that the paragraph has more than one line, which matches the two lines
    // applied below.
    context.paragraphLineCount = 2;
    text->setMenuContext(context);
    text->apply(accessRenderOf({"a", "b"}, true));
    text->showMenu(0);
    harness.settle();
    QObject* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(popupTitles(menu),
              (std::vector<std::string>{"Play from Here", "Bookmark", "Highlight", "Copy Line", "-",
                                        "Speaker", "Move Paragraph to"}));
    // The hint comes from the scene's actionKeys, which names a key for the bookmark only; the
    // highlight entry therefore has an empty hint.
    EXPECT_EQ(popupEntry(menu, QStringLiteral("Bookmark"))->property("hint").toString(),
              QStringLiteral("Ctrl+B"));
    EXPECT_EQ(popupEntry(menu, QStringLiteral("Highlight"))->property("hint").toString(),
              QString());

    QQuickItem* speaker = popupEntry(menu, QStringLiteral("Speaker"));
    ASSERT_NE(speaker, nullptr);
    auto* speakers = speaker->property("subMenu").value<QObject*>();
    ASSERT_NE(speakers, nullptr);
    EXPECT_EQ(popupTitles(speakers), (std::vector<std::string>{"Anh", "Binh"}));
    // The lines were made with speaker S1, which is Anh in the list above. The current speaker is
    // ticked and cannot be chosen again, while Binh can.
    QQuickItem* current = popupEntry(speakers, QStringLiteral("Anh"));
    QQuickItem* other = popupEntry(speakers, QStringLiteral("Binh"));
    EXPECT_TRUE(current->property("checked").toBool());
    EXPECT_FALSE(current->isEnabled());
    EXPECT_FALSE(other->property("checked").toBool());
    EXPECT_TRUE(other->isEnabled());

    auto* paragraphMoves = popupEntry(menu, QStringLiteral("Move Paragraph to"))
                               ->property("subMenu")
                               .value<QObject*>();
    ASSERT_NE(paragraphMoves, nullptr);
    // Emits the entry's signal directly, as a choice would, without first opening the submenu on
    // screen.
    QMetaObject::invokeMethod(popupEntry(paragraphMoves, QStringLiteral("Binh")), "triggered");
    harness.settle();
    ASSERT_EQ(moves.size(), 1u);
    // The menu was opened on line "a" alone, but the paragraph entry moves both lines, and it
    // passes on the speaker's id and not the name shown.
    EXPECT_EQ(moves[0].first, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(moves[0].second, "S2");
}

// The elements over the lines take no pointer: hover, its tooltip and a
// click reach the item beneath.
TEST_F(ParagraphAccess, ThePointerReachesTheItemThroughTheElements) {
    // Stands in for the item's timers: it only notes whether it is running, and the test fires it
    // by hand, so the tooltip needs no real waiting.
    struct Timer final : ItemTimer {
        std::function<void()> fire;
        bool running = false;
        void start(double, bool) override { running = true; }
        void stop() override { running = false; }
        bool active() const override { return running; }
    };
    // Plain pointers to timers that the item owns, so they may be used only while the item keeps
    // them.
    std::vector<Timer*> timers;
    // Set before the pointer moves, so that the timers started by hovering are these.
    text->setTimerFactory([&timers](std::function<void()> fire) -> std::unique_ptr<ItemTimer> {
        auto timer = std::make_unique<Timer>();
        timer->fire = std::move(fire);
        timers.push_back(timer.get());
        return timer;
    });
    text->apply(accessRenderOf({"a", "b"}, true));
    harness.settle();
    const QPoint onSecond = text->mapToScene(text->lineRects()[1].front().center()).toPoint();
    QTest::mouseMove(harness.window(), onSecond);
    EXPECT_EQ(text->hovered(), 1);
    for (Timer* timer : timers) {
        if (!timer->running) continue;
        // Cleared before firing, as for a timer that has run out; if the callback starts it again,
        // that start is not overwritten.
        timer->running = false;
        timer->fire();
    }
    harness.settle();
    EXPECT_EQ(text->toolTip(), QStringLiteral("Play from here"));
    // Reads the attached tooltip the way QML would. The item's context is needed to resolve the
    // name ToolTip, and the text must agree with the item's own property.
    EXPECT_EQ(QQmlProperty::read(text, QStringLiteral("ToolTip.text"), qmlContext(text)).toString(),
              QStringLiteral("Play from here"));
    EXPECT_TRUE(
        QQmlProperty::read(text, QStringLiteral("ToolTip.visible"), qmlContext(text)).toBool());
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, onSecond);
    EXPECT_EQ(taps, std::vector<std::string>{"b"});
}

// A menu acts on the line as it was when it opened.
TEST_F(ParagraphAccess, AChoiceRunsOnTheLineOfItsMenu) {
    ParagraphRender render = accessRenderOf({"a", "b"}, true);
    text->apply(render);
    // Asking for the entries also makes their commands the ones that choose accepts, so the
    // numbers are valid only for the latest list.
    const QList<LineMenuEntry> entries = text->menuEntries(1);
    // No valid command is negative as far as this test goes, so -1 stands for an entry that was
    // not found.
    int copyLine = -1;
    for (const LineMenuEntry& entry : entries)
        if (entry.title == QStringLiteral("Copy Line")) copyLine = entry.command;
    ASSERT_GE(copyLine, 0);
    render.lines[1].text = "changed since";
    text->apply(render);
    text->choose(copyLine);
    // The text is the one from before the change, and without its filler: "{Um, }line b" is copied
    // as "line b".
    EXPECT_EQ(clipboard->writes, std::vector<QString>{QStringLiteral("line b")});
    // Unknown numbers and lines out of range do nothing.
    text->choose(99);
    text->choose(-1);
    EXPECT_EQ(clipboard->writes.size(), 1u);
    // Asking for a line that does not exist gives an empty list and drops the earlier commands as
    // well, so the number that worked before copies nothing now.
    EXPECT_TRUE(text->menuEntries(2).isEmpty());
    text->choose(copyLine);
    EXPECT_EQ(clipboard->writes.size(), 1u);
}

TEST(ParagraphAccessRender, TheOpenMenuInBothSchemes) {
    // Empty when the variable is unset; the pictures are then not written, but all the checks
    // still run.
    const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        // Set before the scene is loaded, so that its colours are resolved for this scheme from
        // the start. The render carries a scheme of its own and is given the same one below.
        harness.setEnvironment(environment);
        QObject* root = harness.loadInline(R"(
            import QtQuick
            import Orvo.DesignSystem
            Rectangle {
                width: 520; height: 420
                color: Tok.win
                property alias text: text
                ParagraphTextView { id: text; x: 10; y: 10; width: 500; actionKeys: ({bookmark: "Ctrl+B"}) }
            })");
        ASSERT_NE(root, nullptr);
        auto* text = qobject_cast<ParagraphTextItem*>(root->property("text").value<QQuickItem*>());
        ParagraphRender render = accessRenderOf({"a", "b", "c"}, true);
        render.lines[0].text = "We agreed to ship the first build on Friday,";
        // The middle line gets the menu and has lines on both sides of it, so the picture shows
        // the popup over text.
        render.lines[1].text = "and the [roadmap] slips a week if the vendor is late.";
        render.lines[2].text = "Then we sign.";
        render.states[1].bookmarked = true;
        render.states[1].playing = true;
        render.scheme = scheme == ColorScheme::dark ? ParagraphRender::Scheme::dark
                                                    : ParagraphRender::Scheme::light;
        text->apply(render);
        Model::TranscriptMenu::Context context;
        // Turns on the optional parts of the menu, so that the picture shows a full one. The
        // display mode chosen here is the one that must be ticked in the submenu at the end.
        context.playable = true;
        context.canAsk = true;
        context.translation = true;
        context.hasTranslation = true;
        context.displayMode = Model::TranslationDisplayMode::sideBySide;
        text->setMenuContext(context);
        // With the focus on the paragraph, the keys sent later go to the menu that it opens.
        text->forceActiveFocus();
        harness.settle();
        text->showMenu(1);
        harness.settle();
        harness.grab();
        const QImage image = harness.grab();
        ASSERT_FALSE(image.isNull());
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath(scheme == ColorScheme::dark
                                                 ? "paragraph-menu-dark.png"
                                                 : "paragraph-menu-light.png"));
        auto* menu = text->property("openMenu").value<QObject*>();
        ASSERT_NE(menu, nullptr);
        // In the second entry: the first shows the keys' highlight.
        const QPointF inside = text->mapToScene(
            QPointF(menu->property("x").toReal() + 12, menu->property("y").toReal() + 6 + 26));
        // The popup's background token resolved for this scheme. A menu that kept the colours of
        // the other scheme would miss it by far more than the 3 steps allowed for each channel.
        const QColor pop = Tok::pop().color(scheme);
        // The point is in scene units and is used directly as a pixel position, so the grab has to
        // have one pixel for each unit.
        const QColor seen = image.pixelColor(inside.toPoint());
        EXPECT_NEAR(seen.red(), pop.red(), 3);
        EXPECT_NEAR(seen.green(), pop.green(), 3);
        EXPECT_NEAR(seen.blue(), pop.blue(), 3);

        // From the keyboard: down to the last entry, then into its menu.
        const int count = menu->property("count").toInt();
        // Stops on the last entry. The limit on the number of presses lets a menu whose highlight
        // is stuck fail in the checks below and not loop forever.
        for (int i = 0; i < count && menu->property("currentIndex").toInt() < count - 1; ++i)
            harness.key(Qt::Key_Down);
        harness.key(Qt::Key_Right);
        const QImage nested = harness.grab();
        if (!folder.isEmpty())
            nested.save(QDir(folder).filePath(scheme == ColorScheme::dark
                                                  ? "paragraph-menu-display-dark.png"
                                                  : "paragraph-menu-display-light.png"));
        QQuickItem* display = popupEntry(menu, QStringLiteral("Display"));
        ASSERT_NE(display, nullptr);
        auto* modes = display->property("subMenu").value<QObject*>();
        ASSERT_NE(modes, nullptr);
        // Only the keys can have opened this submenu, so its being visible shows that Display was
        // the last entry and that Right opens it.
        EXPECT_TRUE(modes->property("visible").toBool());
        EXPECT_EQ(popupTitles(modes),
                  (std::vector<std::string>{"Inline", "Side by side", "Translation only", "Off"}));
        EXPECT_TRUE(
            popupEntry(modes, QStringLiteral("Side by side"))->property("checked").toBool());
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
