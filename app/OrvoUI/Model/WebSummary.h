#pragma once
// A web-page summary of a meeting: one sanitized HTML page per layout, the
// four layouts with their stored names, and the choice between the written
// and the web summary.

#include "OrvoUI/Model/RawValues.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

enum class WebSummaryLayout { brief, report, dashboard, free };

// The raw values are the layouts' stored names.
constexpr auto rawValueTable(WebSummaryLayout) {
    return platform::rawValues<WebSummaryLayout>({
        {WebSummaryLayout::brief, "brief"},
        {WebSummaryLayout::report, "report"},
        {WebSummaryLayout::dashboard, "dashboard"},
        {WebSummaryLayout::free, "free"},
    });
}

std::string_view label(WebSummaryLayout layout);
std::string_view detailText(WebSummaryLayout layout);

enum class SummaryStyle { text, web };

constexpr auto rawValueTable(SummaryStyle) {
    return platform::rawValues<SummaryStyle>({
        {SummaryStyle::text, "text"},
        {SummaryStyle::web, "web"},
    });
}

std::string_view label(SummaryStyle style);

struct WebSummary {
    WebSummaryLayout layout = WebSummaryLayout::brief;
    std::string title;
    std::string html;                    // always the output of WebSummarySanitizer
    std::vector<std::string> citations;  // cited line ids, once each, in order of first appearance
    // 1: elements and class names only; 2: figures, charts, tabs, diagrams, inline SVG.
    std::int64_t version = 1;

    bool operator==(const WebSummary&) const = default;
};

}  // namespace OrvoUI::Model

template <>
struct std::hash<OrvoUI::Model::WebSummary> {
    std::size_t operator()(const OrvoUI::Model::WebSummary& s) const noexcept;
};
