#pragma once
// What a copy from the summary text puts on the clipboard: the selected
// text as plain text, and as HTML that keeps its structure (headings,
// paragraphs, lists, quotes, tables, code, bold, italic, struck text and
// links) but none of the editor's look. The editor's colours follow its
// scheme and would make dark-mode text near-white wherever it is pasted;
// its sizes are the page's, not the target's. Pure functions, main thread
// for the QMimeData.

#include "OrvoUI/Model/AttributedText.h"

#include <QString>

class QMimeData;

namespace OrvoUI::Screens::SummaryClipboard {

// The text as it reads: list markers and table tabs kept, one line per
// paragraph.
QString plainText(const Model::AttributedText& selection);
// A whole HTML page holding the selection, without colours or sizes.
QString html(const Model::AttributedText& selection);
// Both flavours, for QClipboard::setMimeData; owned by the caller.
QMimeData* mimeData(const Model::AttributedText& selection);

}  // namespace OrvoUI::Screens::SummaryClipboard
