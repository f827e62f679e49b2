#pragma once
// The paragraph styles the summary editor's formatting controls offer, each
// with the block name and line prefix it gives a paragraph.

#include "OrvoUI/Model/RawValues.h"

#include <string_view>

namespace OrvoUI::Model {

enum class SummaryBlockStyle { body, heading1, heading2, heading3, bullet, numbered, quote, code };

constexpr auto rawValueTable(SummaryBlockStyle) {
    return platform::rawValues<SummaryBlockStyle>({{SummaryBlockStyle::body, "body"},
                                                   {SummaryBlockStyle::heading1, "heading1"},
                                                   {SummaryBlockStyle::heading2, "heading2"},
                                                   {SummaryBlockStyle::heading3, "heading3"},
                                                   {SummaryBlockStyle::bullet, "bullet"},
                                                   {SummaryBlockStyle::numbered, "numbered"},
                                                   {SummaryBlockStyle::quote, "quote"},
                                                   {SummaryBlockStyle::code, "code"}});
}

// The block name a paragraph of this style carries ("body", "h1", ...).
constexpr std::string_view blockName(SummaryBlockStyle style) {
    switch (style) {
        case SummaryBlockStyle::heading1:
            return "h1";
        case SummaryBlockStyle::heading2:
            return "h2";
        case SummaryBlockStyle::heading3:
            return "h3";
        case SummaryBlockStyle::code:
            return "code";
        default:
            return "body";
    }
}

// The Markdown line prefix of this style, empty for most.
constexpr std::string_view linePrefix(SummaryBlockStyle style) {
    switch (style) {
        case SummaryBlockStyle::bullet:
            return "- ";
        case SummaryBlockStyle::numbered:
            return "1. ";
        case SummaryBlockStyle::quote:
            return "> ";
        default:
            return "";
    }
}

}  // namespace OrvoUI::Model
