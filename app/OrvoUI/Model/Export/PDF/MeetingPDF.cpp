/*
 * Turns an export into file bytes by two routes: a meeting is gathered from the store, made into
 * blocks and laid out by `TranscriptPDF`, while a lone Markdown document is flowed onto a canvas
 * right here. `MeetingExport::data` chooses between the meeting's PDF and the text of `render`. A
 * meeting the store does not know, or a canvas that cannot start, comes back as an empty optional.
 */
#include "OrvoUI/Model/Export/PDF/MeetingPDF.h"

#include "OrvoUI/Model/Export/PDF/PdfDrawing.h"
#include "OrvoUI/Model/Export/PDF/TranscriptPDF.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SummaryRichText.h"

namespace OrvoUI::Model {

namespace MeetingExport {

std::optional<std::vector<std::uint8_t>> pdf(const std::string& meetingID,
                                             const MeetingStore& store,
                                             const ExportOptions& options,
                                             const MeetingExportLook& look) {
    const std::optional<Meeting> meeting = store.meeting(meetingID);
    if (!meeting) return std::nullopt;
    std::vector<std::string> actionLines;
    if (options.actionItems) {
        for (const ActionItem& item : actionItems(store, meetingID))
            actionLines.push_back(actionItemLine(item, *meeting, store, options.calendar));
    }
    std::optional<std::string> summary;
    if (options.summary) {
        const std::vector<SummarySection> sections = store.summary(meetingID);
        // The stored sections decide whether there is a summary at all: with none,
        // `summaryMarkdown` is not asked, and the empty optional makes `blocks` leave out the
        // heading too.
        if (!sections.empty()) summary = summaryMarkdown(store, meetingID, sections);
    }
    std::optional<TranscriptExport> transcript;
    if (options.transcript) {
        transcript = TranscriptExport::make(meetingID, store, options.transcriptOptions(),
                                            options.translationTarget);
    }
    return TranscriptPDF::data(
        TranscriptPDF::blocks(meeting->title, metaLine(*meeting, options.calendar), summary,
                              actionLines, transcript, options.transcriptOptions()),
        look);
}

std::optional<std::vector<std::uint8_t>> data(ExportFormat format, const std::string& meetingID,
                                              const MeetingStore& store,
                                              const ExportOptions& options,
                                              const MeetingExportLook& look) {
    if (format == ExportFormat::pdf) return pdf(meetingID, store, options, look);
    const std::optional<std::string> text = render(format, meetingID, store, options);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace MeetingExport

namespace MeetingPDF {

std::optional<std::vector<std::uint8_t>> data(std::string_view markdown,
                                              const MeetingExportLook& look) {
    std::unique_ptr<PdfDrawing::Canvas> canvas = PdfDrawing::Canvas::begin();
    if (!canvas) return std::nullopt;
    // Measured against the canvas's own device, so line heights come out in its 72 dpi units,
    // which are points, and can be compared with `usableHeight`.
    const PdfDrawing::TextFlow text(
        PdfDrawing::richText(SummaryRichText::render(markdown).attributed, Qt::black, look),
        PdfDrawing::contentWidth, canvas->device());
    std::size_t line = 0;
    while (line < text.lineCount()) {
        const std::size_t count = text.fitting(line, PdfDrawing::usableHeight);
        // Without this exit a line taller than the page would keep `line` where it is and the loop
        // would not end.
        if (count == 0) break;
        text.draw(canvas->painter(), line, line + count,
                  QPointF(PdfDrawing::marginX, PdfDrawing::marginY));
        line += count;
        // Begun only while lines remain, so a text that just fills its page leaves no blank one
        // after it.
        if (line < text.lineCount()) canvas->newPage();
    }
    return canvas->finish();
}

}  // namespace MeetingPDF
}  // namespace OrvoUI::Model
