/*
 * Supplies the display texts of the summary layouts and styles, and the hash that lets web
 * summaries be keys in unordered containers. Equality compares the same fields that the hash
 * reads, so equal summaries hash alike.
 */
#include "OrvoUI/Model/WebSummary.h"

namespace OrvoUI::Model {

std::string_view label(WebSummaryLayout layout) {
    switch (layout) {
        case WebSummaryLayout::brief:
            return "Brief";
        case WebSummaryLayout::report:
            return "Report";
        case WebSummaryLayout::dashboard:
            return "Dashboard";
        case WebSummaryLayout::free:
            return "Free layout";
    }
    // Reached only by a value outside the four enumerators, which gets an empty text.
    return {};
}

std::string_view detailText(WebSummaryLayout layout) {
    switch (layout) {
        case WebSummaryLayout::brief:
            return "One screen: the outcome, decisions, actions and questions";
        case WebSummaryLayout::report:
            return "By subject, with decisions and an action table";
        case WebSummaryLayout::dashboard:
            return "Key numbers first, then cards and a timeline";
        case WebSummaryLayout::free:
            return "The AI picks the structure that fits the meeting";
    }
    return {};
}

std::string_view label(SummaryStyle style) {
    return style == SummaryStyle::text ? "Text" : "Web";
}

}  // namespace OrvoUI::Model

namespace {

void combine(std::size_t& seed, std::size_t value) {
    // Mixing in shifted copies of the running seed makes the order of the calls count, so a title
    // and a body that trade places normally hash differently.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::size_t std::hash<OrvoUI::Model::WebSummary>::operator()(
    const OrvoUI::Model::WebSummary& s) const noexcept {
    std::size_t seed = 0;
    const std::hash<std::string_view> text;
    combine(seed, text(OrvoUI::Model::rawValue(s.layout)));
    combine(seed, text(s.title));
    combine(seed, text(s.html));
    // The count goes in ahead of the ids, so the list's length affects the hash as well as its
    // contents.
    combine(seed, s.citations.size());
    for (const std::string& c : s.citations) combine(seed, text(c));
    combine(seed, std::hash<std::int64_t>()(s.version));
    return seed;
}
