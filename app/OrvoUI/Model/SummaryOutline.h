#pragma once
// A summary's Markdown read as an outline: titled sections with their items
// and diagram sources, each section's theme from its title, and the views of
// an item the overview draws (due date, task, leading sentence). Pure
// functions, any thread. White space here is horizontal: space separators
// and the tab.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::SummaryOutline {

enum class Theme { overview, decisions, actions, risks, requirements, other };

struct Headline {
    std::string first;
    std::string rest;
    bool operator==(const Headline&) const = default;
};

struct Item {
    enum class Kind { bullet, numbered, paragraph };

    int id = 0;  // the number of items its section held before it
    Kind kind = Kind::paragraph;
    std::int64_t number = 0;  // the list number, for numbered items only
    std::optional<std::string> owner;
    std::string text;

    // The date after the last " · due " (else the last " · hạn "), trimmed.
    std::optional<std::string> due() const;
    // The text before that marker, or all of it.
    std::string task() const;
    // A paragraph's first sentence of 12 or more characters and the rest.
    std::optional<Headline> headline() const;

    bool operator==(const Item&) const = default;
};

struct Section {
    // Sections counted when this one was made, dropped ones included, so ids
    // can have gaps.
    int id = 0;
    std::string title;
    std::vector<Item> items;
    std::vector<std::string> diagrams;

    Theme theme() const;
    bool operator==(const Section&) const = default;
};

std::vector<Section> parse(std::string_view markdown);
Theme theme(std::string_view title);
// The comparison key of outline text: marks, backticks and underscores
// removed, words joined by single spaces, lower-cased.
std::string normalized(std::string_view text);

}  // namespace OrvoUI::Model::SummaryOutline
