#pragma once
// Renders sample web summary pages to PNG files for review by eye: every
// AI page in a folder goes through the app's sanitizer and page shell with
// made-up labels, quotes and recording facts, in light and dark, and is
// drawn by the same web engine in a window of its own that never shows.

#include "OrvoUI/Model/MeetingFacts.h"

#include <QVariant>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::App::WebSummaryPreview {

inline constexpr std::string_view sampleQuote = "Speaker 1, 12:41\nWhat was said on this line.";

// The written files, in the order written. Throws platform::Error ("no
// display") when there is no display to render on, and when a picture
// cannot be drawn or written (a full disk, a read-only folder).
std::vector<std::filesystem::path> renderAll(const std::filesystem::path& folder, double width);

// Facts of a made-up 40-minute meeting whose cited moments fall on its
// lines; none when the measurement gives none.
std::optional<Model::MeetingFacts> sampleFacts(const std::vector<std::string>& cited);

// Renders one document at this width; whether the PNG was written, whole
// (it replaces the file at `target` only once it is).
bool render(const std::string& document, double width, bool dark,
            const std::filesystem::path& target);

// The pages of a folder, by file name: ".html" files other than the
// "-light.html" and "-dark.html" ones.
std::vector<std::filesystem::path> sources(const std::filesystem::path& folder);
// The distinct non-empty data-line values of a page, in order of first use.
std::vector<std::string> citedLines(std::string_view html);
// The document of one page as the preview renders it.
std::string document(const std::string& html, bool dark);
// The rendered height for the page's reported scroll height.
int pageHeight(const QVariant& scrollHeight);

}  // namespace OrvoUI::App::WebSummaryPreview
