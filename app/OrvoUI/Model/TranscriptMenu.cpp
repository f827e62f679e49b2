/*
 * Builds a line's context menu from the facts in its Context, and lists its titles. The
 * constructor appends the sections in the order they are shown: line commands, translation, then
 * speakers. Small helpers wrap each entry into an Item, and every command carries its action as a
 * value, so menus can be compared without running anything.
 */
#include "OrvoUI/Model/TranscriptMenu.h"

#include <array>
#include <utility>

namespace OrvoUI::Model {

namespace {

using Menu = TranscriptMenu;
using Item = TranscriptMenu::Item;

Item command(std::string title, Menu::Action action, bool checked = false, bool enabled = true) {
    return Item{Menu::Command{std::move(title), std::move(action), checked, enabled}};
}

Item separator() {
    return Item{Menu::Separator{}};
}

// One speaker menu: every choice, the clicked line's own speaker checked and
// not choosable, then "New Speaker…" when a speaker can be made.
template <typename Move>
Item speakerMenu(std::string title, const Menu::Context& c, Menu::Action newSpeaker) {
    std::vector<Item> items;
    // Reads `speakers` without a check, so the caller must first make sure it holds a list. An
    // empty list is allowed and leaves at most the "New Speaker…" entry.
    for (const SpeakerChoice& choice : *c.speakers) {
        const bool current = choice.id == c.currentSpeakerID;
        // The template argument picks the action, which lets the line menu and the paragraph menu
        // share this code.
        items.push_back(command(choice.name, Move{choice.id}, current, !current));
    }
    if (c.canAddSpeaker) {
        items.push_back(separator());
        items.push_back(command("New Speaker\u2026", std::move(newSpeaker)));
    }
    return Item{Menu::Submenu{std::move(title), std::move(items)}};
}

// Adds a nested menu's title before going into its items; separators have no title and leave no
// gap in the list.
void collectTitles(const std::vector<Item>& items, std::vector<std::string>& out) {
    for (const Item& item : items) {
        if (auto title = item.title()) out.push_back(std::move(*title));
        if (const auto* sub = item.submenu()) collectTitles(sub->items, out);
    }
}

}  // namespace

// Written out here because Item is still incomplete where the header declares Submenu. Comparing
// the items comes back here for menus nested deeper.
bool TranscriptMenu::Submenu::operator==(const Submenu& other) const {
    return title == other.title && items == other.items;
}

std::optional<std::string> TranscriptMenu::Item::title() const {
    if (const auto* c = command()) return c->title;
    if (const auto* s = submenu()) return s->title;
    return std::nullopt;
}

// With every flag off and no speakers, the menu is just "Bookmark" and "Copy Line".
TranscriptMenu::TranscriptMenu(const Context& c) {
    if (c.playable) items.push_back(command("Play from Here", Play{}));
    items.push_back(command(c.bookmarked ? "Remove Bookmark" : "Bookmark", Bookmark{}));
    items.push_back(command(c.highlighted ? "Remove Highlight" : "Highlight", Highlight{}));
    // The selection, when there is one, beside the whole line.
    if (c.hasSelection) items.push_back(command("Copy", Copy{}));
    items.push_back(command("Copy Line", CopyLine{}));
    if (c.canAsk) items.push_back(command("Ask About This", Ask{}));

    // `hasTranslation` and `liveTranslation` count only inside this block; without `translation`
    // they change nothing.
    if (c.translation) {
        items.push_back(separator());
        items.push_back(command("Translate Paragraph", TranslateParagraph{}));
        if (c.hasSelection) items.push_back(command("Translate Selection", TranslateSelection{}));
        items.push_back(command("Translate All", TranslateAll{}));
        if (c.hasTranslation) {
            items.push_back(command("Copy Translation", CopyTranslation{}));
            items.push_back(command("Retranslate", Retranslate{}));
            items.push_back(command("Hide Translation", HideTranslation{}));
        }
        items.push_back(command("Live Translation", ToggleLiveTranslation{}, c.liveTranslation));
        using M = TranslationDisplayMode;
        const std::array<std::pair<const char*, M>, 4> modes = {{
            {"Inline", M::inline_},
            {"Side by side", M::sideBySide},
            {"Translation only", M::translationOnly},
            {"Off", M::off},
        }};
        std::vector<Item> display;
        // The mode in use is checked but stays choosable, unlike the current speaker in a speaker
        // menu.
        for (const auto& [title, mode] : modes)
            display.push_back(command(title, Display{mode}, mode == c.displayMode));
        items.push_back(Item{Submenu{"Display", std::move(display)}});
    }

    if (c.speakers) {
        items.push_back(separator());
        items.push_back(speakerMenu<MoveLine>("Speaker", c, NewSpeakerForLine{}));
        // For a paragraph of one line, moving the paragraph would do the same as moving the line,
        // so the second menu is left out.
        if (c.paragraphLineCount > 1)
            items.push_back(
                speakerMenu<MoveParagraph>("Move Paragraph to", c, NewSpeakerForParagraph{}));
    }
}

std::vector<std::string> TranscriptMenu::titles() const {
    std::vector<std::string> out;
    collectTitles(items, out);
    return out;
}

}  // namespace OrvoUI::Model
