/*
 * Checks the menu that is built for a transcript line from a Context: which entries appear and in
 * what order, which are checked or enabled, and which action each command carries. A menu is built
 * in one step from its context and afterwards only read. Tests on the top level compare title
 * lists made by titlesOf, while those on a nested menu first look it up with submenu. Several
 * start from everything(), a context with all its options on, and change the one field under test.
 */
#include "OrvoUI/Model/TranscriptMenu.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

using Menu = TranscriptMenu;
using Titles = std::vector<std::string>;

// The result refers into the given menu, so the menu must be a named object that outlives it; with
// a temporary the reference would dangle. An unknown title records a failure and returns an empty
// submenu, and the calling test carries on from there.
const Menu::Submenu& submenu(const Menu& menu, std::string_view title) {
    for (const auto& item : menu.items)
        if (const auto* sub = item.submenu(); sub && sub->title == title) return *sub;
    ADD_FAILURE() << "no submenu " << title;
    // Static, so the returned reference stays valid after the function ends.
    static const Menu::Submenu none;
    return none;
}

// Goes through one level only: a submenu adds its own title but not its entries. This differs from
// menu.titles(), which goes into submenus and leaves separators out.
Titles titlesOf(const std::vector<Menu::Item>& items) {
    Titles out;
    // A separator has no title, so it must be recognised before the optional is dereferenced.
    for (const auto& item : items) out.push_back(item.isSeparator() ? "---" : *item.title());
    return out;
}

const std::vector<SpeakerChoice> twoSpeakers = {{"s1", "A", 4}, {"s2", "B", 2}};

// Returns a new context on each call, so a test can alter its copy without touching the others.
// The current speaker is "s1", which leaves "s2" as the one to move to.
Menu::Context everything() {
    return {.playable = true,
            .bookmarked = true,
            .highlighted = true,
            .canAsk = true,
            .translation = true,
            .hasSelection = true,
            .hasTranslation = true,
            .liveTranslation = true,
            .displayMode = TranslationDisplayMode::sideBySide,
            .speakers = twoSpeakers,
            .currentSpeakerID = "s1",
            .paragraphLineCount = 3,
            .canAddSpeaker = true};
}

TEST(TranscriptMenu, TopLevelByContext) {
    struct Case {
        std::string name;
        Menu::Context context;
        Titles topLevel;
    };
    // Translation entries need the translation flag; without it a selection still adds Copy, but
    // nothing else from that group shows. The speaker menus need a speaker list, and canAddSpeaker
    // alone does not bring them in. Moving a paragraph also needs at least two lines, so counts of
    // 0 and 1 leave just the Speaker menu.
    const std::vector<Case> cases = {
        {"nothing", {}, {"Bookmark", "Highlight", "Copy Line"}},
        {"marked",
         {.bookmarked = true, .highlighted = true},
         {"Remove Bookmark", "Remove Highlight", "Copy Line"}},
        {"playable and askable",
         {.playable = true, .canAsk = true},
         {"Play from Here", "Bookmark", "Highlight", "Copy Line", "Ask About This"}},
        {"translation off hides its whole group",
         {.hasSelection = true,
          .hasTranslation = true,
          .liveTranslation = true,
          .displayMode = TranslationDisplayMode::translationOnly},
         {"Bookmark", "Highlight", "Copy", "Copy Line"}},
        {"a selection is offered to copy before the line",
         {.hasSelection = true},
         {"Bookmark", "Highlight", "Copy", "Copy Line"}},
        {"translation without selection or translation",
         {.translation = true},
         {"Bookmark", "Highlight", "Copy Line", "---", "Translate Paragraph", "Translate All",
          "Live Translation", "Display"}},
        {"no speakers leaves the speaker menus out",
         {.paragraphLineCount = 4, .canAddSpeaker = true},
         {"Bookmark", "Highlight", "Copy Line"}},
        {"one line gets no paragraph move",
         {.speakers = twoSpeakers, .currentSpeakerID = "s1", .paragraphLineCount = 1},
         {"Bookmark", "Highlight", "Copy Line", "---", "Speaker"}},
        {"no lines gets no paragraph move",
         {.speakers = twoSpeakers, .paragraphLineCount = 0},
         {"Bookmark", "Highlight", "Copy Line", "---", "Speaker"}},
        {"two lines get the paragraph move right after",
         {.speakers = twoSpeakers, .paragraphLineCount = 2},
         {"Bookmark", "Highlight", "Copy Line", "---", "Speaker", "Move Paragraph to"}},
    };
    for (const auto& c : cases) EXPECT_EQ(titlesOf(Menu(c.context).items), c.topLevel) << c.name;
}

// Only the title follows the current state. "Remove Bookmark" carries the same Bookmark action as
// "Bookmark", so whoever handles the action has to work out the direction.
TEST(TranscriptMenu, MarksKeepTheirActions) {
    const Menu menu({.bookmarked = true, .highlighted = true});
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].command()->action, Menu::Action{Menu::Bookmark{}});
    EXPECT_EQ(menu.items[1].command()->action, Menu::Action{Menu::Highlight{}});
    EXPECT_EQ(menu.items[2].command()->action, Menu::Action{Menu::CopyLine{}});
}

TEST(TranscriptMenu, EverythingOn) {
    const Menu menu(everything());
    EXPECT_EQ(menu.titles(), (Titles{"Play from Here",
                                     "Remove Bookmark",
                                     "Remove Highlight",
                                     "Copy",
                                     "Copy Line",
                                     "Ask About This",
                                     "Translate Paragraph",
                                     "Translate Selection",
                                     "Translate All",
                                     "Copy Translation",
                                     "Retranslate",
                                     "Hide Translation",
                                     "Live Translation",
                                     "Display",
                                     "Inline",
                                     "Side by side",
                                     "Translation only",
                                     "Off",
                                     "Speaker",
                                     "A",
                                     "B",
                                     "New Speaker\u2026",
                                     "Move Paragraph to",
                                     "A",
                                     "B",
                                     "New Speaker\u2026"}));
    // The 18 top-level items less 2 separators give 16 titles; Display adds 4 and the two speaker
    // menus add 3 each, which makes 26.
    EXPECT_EQ(menu.titles().size(), 26u);
    ASSERT_EQ(menu.items.size(), 18u);
    int separators = 0;
    for (const auto& item : menu.items) separators += item.isSeparator() ? 1 : 0;
    // The loop sees only the top level, so the separators inside the two speaker menus are not
    // counted.
    EXPECT_EQ(separators, 2);
    EXPECT_TRUE(menu.items[6].isSeparator());
    EXPECT_TRUE(menu.items[15].isSeparator());
    EXPECT_EQ(menu.items[3].command()->action, Menu::Action{Menu::Copy{}});

    const auto* live = menu.items[13].command();
    // command() gives a null pointer for an item of another kind, so this stops the test before
    // the pointer is used.
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->title, "Live Translation");
    EXPECT_TRUE(live->checked);
    EXPECT_EQ(live->action, Menu::Action{Menu::ToggleLiveTranslation{}});
}

TEST(TranscriptMenu, DisplayChecksOnlyTheCurrentMode) {
    using M = TranslationDisplayMode;
    for (const M current : {M::inline_, M::sideBySide, M::translationOnly, M::off}) {
        Menu::Context context = everything();
        context.displayMode = current;
        const Menu menu(context);
        const auto& display = submenu(menu, "Display");
        ASSERT_EQ(display.items.size(), 4u);
        for (const auto& item : display.items) {
            const auto* command = item.command();
            ASSERT_NE(command, nullptr);
            // std::get throws if the command holds another kind of action, so this also checks
            // that each entry is a Display action.
            const auto mode = std::get<Menu::Display>(command->action).mode;
            EXPECT_EQ(command->checked, mode == current) << command->title;
            // The current mode stays enabled although it is checked, unlike the current speaker in
            // the speaker menus.
            EXPECT_TRUE(command->enabled);
        }
    }
}

TEST(TranscriptMenu, CurrentSpeakerIsCheckedAndDisabledInBothMenus) {
    const Menu menu(everything());
    struct Expect {
        std::string menu;
        Menu::Action moveToB;
        Menu::Action newSpeaker;
    };
    // Both menus have the same layout but must carry different action types, so moving a single
    // line cannot be mixed up with moving the whole paragraph.
    for (const auto& e :
         {Expect{"Speaker", Menu::MoveLine{"s2"}, Menu::NewSpeakerForLine{}},
          Expect{"Move Paragraph to", Menu::MoveParagraph{"s2"}, Menu::NewSpeakerForParagraph{}}}) {
        const auto& sub = submenu(menu, e.menu);
        // Fixing the full list first makes the indexes below sound: 0 and 1 are the speakers, 2 is
        // the separator and 3 is the new speaker entry.
        ASSERT_EQ(titlesOf(sub.items), (Titles{"A", "B", "---", "New Speaker\u2026"})) << e.menu;
        const auto& a = *sub.items[0].command();
        const auto& b = *sub.items[1].command();
        EXPECT_TRUE(a.checked);
        EXPECT_FALSE(a.enabled);
        EXPECT_FALSE(b.checked);
        EXPECT_TRUE(b.enabled);
        EXPECT_EQ(b.action, e.moveToB);
        EXPECT_NE(a.action, e.moveToB);
        EXPECT_EQ(sub.items[3].command()->action, e.newSpeaker);
    }
}

// "S1" differs from the listed "s1" only in case, so no entry counts as the current speaker and
// none is disabled.
TEST(TranscriptMenu, SpeakerIdsCompareExactly) {
    Menu::Context context = everything();
    context.currentSpeakerID = "S1";
    const Menu menu(context);
    for (const auto& item : submenu(menu, "Speaker").items) {
        if (const auto* command = item.command()) {
            EXPECT_TRUE(command->enabled) << command->title;
        }
    }
}

// An empty list is not the same as an absent one: the Speaker menu still appears, whereas a
// context without a list leaves it out. It then holds a separator and the new speaker entry, or
// nothing at all when adding is not allowed.
TEST(TranscriptMenu, EmptySpeakerList) {
    struct Case {
        bool canAddSpeaker;
        Titles speakerMenu;
    };
    for (const auto& c : {Case{true, {"---", "New Speaker\u2026"}}, Case{false, {}}}) {
        const Menu menu({.speakers = std::vector<SpeakerChoice>{},
                         .currentSpeakerID = "me",
                         .paragraphLineCount = 1,
                         .canAddSpeaker = c.canAddSpeaker});
        EXPECT_EQ(titlesOf(menu.items),
                  (Titles{"Bookmark", "Highlight", "Copy Line", "---", "Speaker"}));
        EXPECT_EQ(titlesOf(submenu(menu, "Speaker").items), c.speakerMenu) << c.canAddSpeaker;
    }
}

TEST(TranscriptMenu, MenusCompareByItems) {
    EXPECT_EQ(Menu(everything()), Menu(everything()));
    Menu::Context other = everything();
    // The visible names stay "A" and "B" and only the second id changes, so the menus read alike
    // and differ in the speaker their actions point to.
    other.speakers = std::vector<SpeakerChoice>{{"s1", "A", 4}, {"s3", "B", 2}};
    EXPECT_NE(Menu(everything()), Menu(other));
    EXPECT_EQ(Menu::Item{Menu::Separator{}}.title(), std::nullopt);
}

}  // namespace
}  // namespace OrvoUI::Model
