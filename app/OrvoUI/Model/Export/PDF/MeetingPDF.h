#pragma once
// The PDF forms of a meeting export: the meeting as the transcript PDF
// (title, summary, action items, transcript), any export format as the
// bytes of its file, and a Markdown document alone laid out on A4 pages.
//
// Main thread only, inside a running QGuiApplication; without one no PDF
// can be drawn and the result is none.

#include "OrvoUI/Model/Export/MeetingExport.h"
#include "OrvoUI/Model/Export/MeetingExportLook.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

namespace MeetingExport {

// None when the meeting does not exist or no PDF can be drawn.
std::optional<std::vector<std::uint8_t>> pdf(const std::string& meetingID,
                                             const MeetingStore& store,
                                             const ExportOptions& options,
                                             const MeetingExportLook& look);
// The file's content: the PDF in the look for `pdf`, else the UTF-8 bytes
// of `render`.
std::optional<std::vector<std::uint8_t>> data(ExportFormat format, const std::string& meetingID,
                                              const MeetingStore& store,
                                              const ExportOptions& options,
                                              const MeetingExportLook& look);

}  // namespace MeetingExport

namespace MeetingPDF {

// The Markdown rendered as the summary's rich text in the look's faces, in black, a page per
// 499 x 738 pt frame inset 48 and 52 pt; "" gives one empty page. A page on
// which not even one line fits ends the document.
std::optional<std::vector<std::uint8_t>> data(std::string_view markdown,
                                              const MeetingExportLook& look);

}  // namespace MeetingPDF
}  // namespace OrvoUI::Model
