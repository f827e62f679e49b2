#pragma once
// The context menu of a transcript line as a plain value: built from the
// facts of the clicked line and its paragraph, an ordered list of commands,
// nested menus and separators. It performs nothing; the paragraph text view
// builds one on each request, shows it and runs the chosen action.

#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace OrvoUI::Model {

struct TranscriptMenu {
    struct Play {
        bool operator==(const Play&) const = default;
    };
    struct Bookmark {
        bool operator==(const Bookmark&) const = default;
    };
    struct Highlight {
        bool operator==(const Highlight&) const = default;
    };
    // Copies the paragraph's selected text as shown.
    struct Copy {
        bool operator==(const Copy&) const = default;
    };
    struct CopyLine {
        bool operator==(const CopyLine&) const = default;
    };
    struct Ask {
        bool operator==(const Ask&) const = default;
    };
    struct TranslateParagraph {
        bool operator==(const TranslateParagraph&) const = default;
    };
    struct TranslateSelection {
        bool operator==(const TranslateSelection&) const = default;
    };
    struct TranslateAll {
        bool operator==(const TranslateAll&) const = default;
    };
    struct CopyTranslation {
        bool operator==(const CopyTranslation&) const = default;
    };
    struct Retranslate {
        bool operator==(const Retranslate&) const = default;
    };
    struct HideTranslation {
        bool operator==(const HideTranslation&) const = default;
    };
    struct ToggleLiveTranslation {
        bool operator==(const ToggleLiveTranslation&) const = default;
    };
    struct Display {
        TranslationDisplayMode mode = TranslationDisplayMode::inline_;

        bool operator==(const Display&) const = default;
    };
    // Gives the clicked line to a speaker.
    struct MoveLine {
        std::string speakerID{};

        bool operator==(const MoveLine&) const = default;
    };
    // Gives every line of the paragraph to a speaker.
    struct MoveParagraph {
        std::string speakerID{};

        bool operator==(const MoveParagraph&) const = default;
    };
    struct NewSpeakerForLine {
        bool operator==(const NewSpeakerForLine&) const = default;
    };
    struct NewSpeakerForParagraph {
        bool operator==(const NewSpeakerForParagraph&) const = default;
    };

    using Action = std::variant<Play, Bookmark, Highlight, Copy, CopyLine, Ask, TranslateParagraph,
                                TranslateSelection, TranslateAll, CopyTranslation, Retranslate,
                                HideTranslation, ToggleLiveTranslation, Display, MoveLine,
                                MoveParagraph, NewSpeakerForLine, NewSpeakerForParagraph>;

    struct Item;
    struct Command {
        std::string title{};
        Action action{};
        bool checked = false;
        bool enabled = true;

        bool operator==(const Command&) const = default;
    };
    struct Submenu {
        std::string title{};
        std::vector<Item> items{};

        bool operator==(const Submenu&) const;
    };
    struct Separator {
        bool operator==(const Separator&) const = default;
    };

    struct Item {
        std::variant<Command, Submenu, Separator> value;

        // The title of a command or a nested menu; none for a separator.
        std::optional<std::string> title() const;
        bool isSeparator() const { return std::holds_alternative<Separator>(value); }
        const Command* command() const { return std::get_if<Command>(&value); }
        const Submenu* submenu() const { return std::get_if<Submenu>(&value); }

        bool operator==(const Item&) const = default;
    };

    struct Context {
        bool playable = false;
        bool bookmarked = false;
        bool highlighted = false;
        bool canAsk = false;
        // Translation commands are offered for the paragraph.
        bool translation = false;
        bool hasSelection = false;
        bool hasTranslation = false;
        bool liveTranslation = false;
        TranslationDisplayMode displayMode = defaultTranslationDisplayMode;
        // None where speakers cannot be changed.
        std::optional<std::vector<SpeakerChoice>> speakers{};
        std::string currentSpeakerID{};
        int paragraphLineCount = 0;
        bool canAddSpeaker = false;

        bool operator==(const Context&) const = default;
    };

    explicit TranscriptMenu(const Context& context);

    std::vector<Item> items;

    // Every title in depth-first order: a nested menu's own, then its items'.
    std::vector<std::string> titles() const;

    bool operator==(const TranscriptMenu&) const = default;
};

}  // namespace OrvoUI::Model
