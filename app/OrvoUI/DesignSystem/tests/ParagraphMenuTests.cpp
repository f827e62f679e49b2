// The paragraph text item's line menu: its context for the clicked line,
// the commands it runs, the clipboard it copies to, and the keys that open
// it.

#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Model::ParagraphRender;
using Model::TranscriptMenu;

// Keeps each write in call order, so a test can compare the whole history and an extra or missing
// copy fails it.
struct FakeClipboard final : Clipboard {
    std::vector<QString> writes;
    void setPlainText(const QString& text) override { writes.push_back(text); }
};

// Gives lines with ids "a", "b" and "c". The text of line "a" is "{Um, }line a  ": the braces mark
// filler, which is shown as "line a  " or "Um, line a  " depending on showFiller. The two trailing
// blanks let tests tell trimmed text from untrimmed text.
ParagraphRender threeLines() {
    ParagraphRender render;
    for (const char* id : {"a", "b", "c"}) {
        Model::TranscriptLine line;
        line.id = id;
        line.time = "00:03:07";
        line.speakerID = "S1";
        line.text = std::string("{Um, }line ") + id + "  ";
        render.lines.push_back(line);
    }
    // States and tips run parallel to the lines by index, so both need an entry per line. The
    // default entries carry no bookmark or highlight until a test sets one.
    render.states.resize(3);
    render.tips.resize(3);
    render.tappable = true;
    return render;
}

// Searches depth first and returns the first command with exactly this title, or null. A submenu's
// own title never matches, only the commands inside it. The pointer leads into the given items, so
// the menu must stay alive while it is used.
const TranscriptMenu::Command* find(const std::vector<TranscriptMenu::Item>& items,
                                    const std::string& title) {
    for (const auto& item : items) {
        if (const auto* command = item.command(); command && command->title == title)
            return command;
        if (const auto* submenu = item.submenu())
            if (const auto* inner = find(submenu->items, title)) return inner;
    }
    return nullptr;
}

// Finds a submenu at any depth, or null. A speaker's name can stand under more than one submenu,
// so a test narrows the search to the right submenu first and then calls find on its items.
const TranscriptMenu::Submenu* findSubmenu(const std::vector<TranscriptMenu::Item>& items,
                                           const std::string& title) {
    for (const auto& item : items) {
        if (const auto* submenu = item.submenu()) {
            if (submenu->title == title) return submenu;
            if (const auto* inner = findSubmenu(submenu->items, title)) return inner;
        }
    }
    return nullptr;
}

// Compares whole titles, so "Bookmark" does not match an entry named "Remove Bookmark".
bool hasTitle(const TranscriptMenu& menu, const std::string& title) {
    const auto titles = menu.titles();
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

class ParagraphMenu : public ::testing::Test {
  protected:
    // Declared before the item because members are built in this order and destroyed in reverse:
    // the application exists before the item and outlives it.
    Testing::QmlHarness harness;  // the application the fonts need
    ParagraphTextItem item;
    // Shared with the item, so a test can read the writes after running a command.
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();

    void SetUp() override { item.setClipboard(clipboard); }
};

TEST_F(ParagraphMenu, MarksFollowTheClickedLine) {
    ParagraphRender render = threeLines();
    render.states[1].bookmarked = true;
    render.states[1].highlighted = true;
    item.apply(render);
    const auto marked = item.menuForLine(1);
    ASSERT_TRUE(marked);
    EXPECT_TRUE(hasTitle(*marked, "Remove Bookmark"));
    EXPECT_TRUE(hasTitle(*marked, "Remove Highlight"));
    const auto plain = item.menuForLine(0);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(hasTitle(*plain, "Remove Bookmark"));
    EXPECT_FALSE(hasTitle(*plain, "Remove Highlight"));
    EXPECT_TRUE(hasTitle(*plain, "Bookmark"));
    // Valid indexes are 0 to 2 here. One past the end and a negative index both give no menu
    // instead of one for a neighbouring line.
    EXPECT_FALSE(item.menuForLine(3));
    EXPECT_FALSE(item.menuForLine(-1));
}

TEST_F(ParagraphMenu, TranslateSelectionSendsTheTrimmedText) {
    std::vector<std::string> sent;
    Model::ParagraphActions actions;
    actions.translation = Model::ParagraphActions::Translation{};
    actions.translation->onTranslateSelection = [&](const std::string& s) { sent.push_back(s); };
    item.setActions(actions);
    TranscriptMenu::Context context;
    context.translation = true;
    context.paragraphLineCount = 3;
    item.setMenuContext(context);
    item.apply(threeLines());
    // "line a  line b": the blanks between the lines alone.
    item.select({6, 2});
    // A range is a start and a length, so {6, 2} covers characters 6 and 7, both blanks. Trimming
    // leaves nothing, and the command is not offered.
    ASSERT_EQ(item.selectedText(), QString());
    EXPECT_FALSE(hasTitle(*item.menuForLine(0), "Translate Selection"));
    // Eight characters from the start take in "line a" and the two blanks after it. The callback
    // must receive only the six characters of "line a".
    item.select({0, 8});
    // The menu is held in a local because the command found next points into it.
    const auto menu = item.menuForLine(0);
    const auto* command = find(menu->items, "Translate Selection");
    ASSERT_NE(command, nullptr);
    item.run(command->action, item.render()->lines[0]);
    EXPECT_EQ(sent, std::vector<std::string>{"line a"});
}

TEST_F(ParagraphMenu, SpeakersNeedAMoveCallback) {
    Model::ParagraphActions actions;
    actions.speakers = [] {
        return std::vector<Model::SpeakerChoice>{{"S1", "Ana", 3}, {"S2", "Bao", 1}};
    };
    item.setActions(actions);
    item.apply(threeLines());
    // A list of speakers alone is not enough: without onMoveLines there is nothing to run, so the
    // submenu is left out.
    EXPECT_FALSE(hasTitle(*item.menuForLine(0), "Speaker"));

    std::vector<std::pair<std::vector<std::string>, std::string>> moves;
    actions.onMoveLines = [&](const std::vector<std::string>& ids, const std::string& speaker) {
        moves.emplace_back(ids, speaker);
    };
    // The actions are handed over again now that they hold the move callback, and the menu is then
    // requested anew.
    item.setActions(actions);
    TranscriptMenu::Context context;
    context.paragraphLineCount = 3;
    item.setMenuContext(context);
    const auto menu = item.menuForLine(1);
    ASSERT_TRUE(hasTitle(*menu, "Speaker"));
    // Ana is "S1", the speaker of the clicked line, so her entry is ticked as the current one and
    // cannot be chosen.
    const auto* current = find(menu->items, "Ana");
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->checked);
    EXPECT_FALSE(current->enabled);
    // The search for "Bao" starts from this submenu so that it yields the command for the whole
    // paragraph, not one for the single line.
    const auto* paragraph = findSubmenu(menu->items, "Move Paragraph to");
    ASSERT_NE(paragraph, nullptr);
    const auto* other = find(paragraph->items, "Bao");
    ASSERT_NE(other, nullptr);
    item.run(other->action, item.render()->lines[1]);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(moves[0].second, "S2");
}

TEST_F(ParagraphMenu, CopyLineFollowsTheFillerSetting) {
    ParagraphRender render = threeLines();
    for (const bool showFiller : {false, true}) {
        render.showFiller = showFiller;
        // The render is changed locally, so each pass applies it again before the copy. The
        // command is run directly, without opening a menu.
        item.apply(render);
        item.run(TranscriptMenu::CopyLine{}, item.render()->lines[0]);
    }
    // The same line gives "line a  " with filler hidden and "Um, line a  " with it shown. The
    // trailing blanks stay: copying a line does not trim it, unlike sending a selection to
    // translation.
    EXPECT_EQ(clipboard->writes, (std::vector<QString>{"line a  ", "Um, line a  "}));
}

TEST_F(ParagraphMenu, CopyIsOfferedOverASelectionAndCopiesItAsShown) {
    ParagraphRender render = threeLines();
    render.lines[0].text = "[Roadmap] is {um, }ready";
    item.apply(render);
    // Checks the shown text before any range is used, since the cases count characters in it.
    // "Roadmap is ready" fills 0 to 15, the blank between the lines is 16, and "line b" starts at
    // 17.
    ASSERT_TRUE(item.text().startsWith(QStringLiteral("Roadmap is ready line b")));
    struct Case {
        const char* name;
        CharRange selected;
        bool offered;
    };
    // The empty range and the lone blank at 16 offer no Copy, while {0, 10} covers "Roadmap is"
    // and does.
    for (const Case c : {Case{"none", {}, false}, Case{"a blank between lines", {16, 1}, false},
                         Case{"words", {0, 10}, true}}) {
        SCOPED_TRACE(c.name);
        item.select(c.selected);
        const auto menu = item.menuForLine(2);
        ASSERT_TRUE(menu);
        const auto* command = find(menu->items, "Copy");
        EXPECT_EQ(command != nullptr, c.offered);
        // Runs in all three cases, even where the menu does not offer it. The single write
        // expected below therefore also shows that Copy without selected words leaves the
        // clipboard alone.
        item.run(TranscriptMenu::Copy{}, item.render()->lines[2]);
    }
    // The words as the paragraph shows them: no glossary brackets, no hidden
    // filler, whichever line the menu was opened on.
    EXPECT_EQ(clipboard->writes, std::vector<QString>{QStringLiteral("Roadmap is")});
}

TEST_F(ParagraphMenu, CopyTranslationCopiesExactlyTheShownTranslation) {
    item.apply(threeLines());
    // With no translation set, the command must write nothing, not even an empty string, which
    // would replace what the user had copied.
    item.run(TranscriptMenu::CopyTranslation{}, item.render()->lines[0]);
    EXPECT_TRUE(clipboard->writes.empty());
    item.setTranslationText(QStringLiteral("Dòng a, dòng b"));
    item.run(TranscriptMenu::CopyTranslation{}, item.render()->lines[0]);
    EXPECT_EQ(clipboard->writes, std::vector<QString>{QStringLiteral("Dòng a, dòng b")});
}

TEST_F(ParagraphMenu, KeysOpenTheMenuUnderTheLine) {
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 500; height: 100
            property alias text: text
            ParagraphTextItem { id: text; width: 500; focus: true }
        })");
    ASSERT_NE(root, nullptr);
    // This item lives in the loaded scene and is separate from the fixture's own, which has no
    // window to receive keys.
    auto* text = qobject_cast<ParagraphTextItem*>(root->property("text").value<QQuickItem*>());
    text->apply(threeLines());
    // Key events go to the focused item, so without this the presses below might not reach it.
    text->forceActiveFocus();
    QSignalSpy requests(text, &ParagraphTextItem::menuRequested);
    // The row rectangles come from the layout, so it is done at a known width before they are
    // read.
    text->layOut(500);
    const QRectF first = text->lineRects()[0].front();
    harness.key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(requests.size(), 1);
    // Nothing is hovered yet, so the key falls back to the first line.
    EXPECT_EQ(requests[0][0].toInt(), 0);
    // The menu's anchor is the left edge of the line's first row, two units below its bottom, so
    // the menu does not cover that row.
    EXPECT_EQ(requests[0][1].toPointF(), QPointF(first.left(), first.bottom() + 2));
    text->setHovered(2);
    harness.key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1][0].toInt(), 2);
    // Without their modifiers the same keys must ask for no menu, so the count stays at two.
    harness.key(Qt::Key_F10);
    harness.key(Qt::Key_Return);
    EXPECT_EQ(requests.size(), 2);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
