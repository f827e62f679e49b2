#pragma once
// A side panel of the main window that the user resizes and collapses: the
// sidebar and the three inspectors. Each has a default width per width class
// and a range its stored widths are clamped to; a user's width is kept per
// panel and class under `key`.

#include "OrvoUI/Model/ClosedRange.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/RawValues.h"

#include <optional>
#include <string>

namespace OrvoUI::Model {

enum class Panel { sidebar, liveInspector, transcriptInspector, askSources };

constexpr auto rawValueTable(Panel) {
    return platform::rawValues<Panel>({
        {Panel::sidebar, "sidebar"},
        {Panel::liveInspector, "liveInspector"},
        {Panel::transcriptInspector, "transcriptInspector"},
        {Panel::askSources, "askSources"},
    });
}

// In points.
double defaultWidth(Panel panel, SizeClass sizeClass);
ClosedRange range(Panel panel);
// The width a panel shows for a stored one: within the range; none, or a
// width that is not a finite number, gives the default.
double shownWidth(Panel panel, SizeClass sizeClass, std::optional<double> stored);
// The raw value, ".", and the class's label: "sidebar.M".
std::string key(Panel panel, SizeClass sizeClass);

}  // namespace OrvoUI::Model
