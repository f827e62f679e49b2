#pragma once
// A meeting as an A4 PDF: a title block, optionally the summary and the
// action items, and the transcript as speaker turns with a time column,
// marks and translations. `blocks` turns the meeting's parts into a flat
// list of blocks and `data` lays them out top to bottom on as many pages as
// they need. No running headers, footers or page numbers.
//
// Main thread only, inside a running QGuiApplication; `data` gives none
// without one. Geometry in points: margins 48 left and right, 52 top and
// bottom; a layout's `y` is the distance below the top margin.

#include "OrvoUI/Model/AttributedText.h"
#include "OrvoUI/Model/Export/MeetingExportLook.h"
#include "OrvoUI/Model/Export/TranscriptExport.h"

#include <QColor>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace OrvoUI::Model::PdfDrawing {
class Canvas;
class TextFlow;
}  // namespace OrvoUI::Model::PdfDrawing

namespace OrvoUI::Model::TranscriptPDF {

// The document title and the line beneath it.
struct Title {
    std::string title;
    std::string subtitle;
    bool operator==(const Title&) const = default;
};

// A section heading, drawn in upper case over a hairline.
struct Heading {
    std::string text;
    bool operator==(const Heading&) const = default;
};

// Rich text drawn with its own fonts and paragraph values, all in one colour.
struct Body {
    AttributedText text;
    QColor foreground;
    bool operator==(const Body&) const = default;
};

// The start of a speaker turn; the tag (the speaker's presence) follows the name.
struct TurnHeader {
    std::string initials;
    std::string name;
    std::optional<std::string> tag;
    std::int64_t slot = 1;
    bool operator==(const TurnHeader&) const = default;
};

struct Paragraph {
    std::optional<std::string> time;  // absent when timestamps are not wanted
    std::string text;
    std::optional<std::string> translation;
    bool bookmarked = false;
    bool highlighted = false;
    bool operator==(const Paragraph&) const = default;
};

using Block = std::variant<Title, Heading, Body, TurnHeader, Paragraph>;

namespace Style {
QColor text();             // title, names, paragraph, summary and action text
QColor muted();            // subtitle, headings, tags, plain times, translations
QColor accent();           // times of bookmarked paragraphs, the translation bar
QColor highlight();        // behind highlighted paragraph text
QColor hairline();         // the rule under a heading
QColor translationFill();  // behind a translation
// The look's colour of the slot's speaker; the user (slot 0) is grey.
QColor speaker(const MeetingExportLook& look, std::int64_t slot);
}  // namespace Style

// Only `timestamps` and `speakerNames` of the options are read.
std::vector<Block> blocks(const std::string& title, const std::string& subtitle,
                          const std::optional<std::string>& summaryMarkdown,
                          const std::vector<std::string>& actionLines,
                          const std::optional<TranscriptExport>& transcript,
                          const TranscriptExport::Options& options);

// The PDF's bytes in the look; none when no PDF can be drawn.
std::optional<std::vector<std::uint8_t>> data(const std::vector<Block>& blocks,
                                              const MeetingExportLook& look);

// The layout state while one document is drawn.
class Layout {
  public:
    static constexpr double contentWidth = 499;
    static constexpr double usableHeight = 738;
    // No piece of text starts closer than this to the bottom margin.
    static constexpr double minimumRoom = 24;

    // A document in the look with its first page begun; none when no PDF
    // can be drawn.
    static std::unique_ptr<Layout> begin(const MeetingExportLook& look);
    ~Layout();

    // Where the next block starts, below the top margin.
    double y = 0;

    void place(const Block& block);
    // The blocks in order, each heading and speaker's header kept on one
    // page with the start of what follows it.
    void place(std::span<const Block> blocks);
    // What `draw` paints behind each page's piece of the text.
    struct Backdrop {
        std::optional<QColor> fill;  // 6 pt beside the text, 2 pt above and below
        std::optional<QColor> bar;   // 2 pt wide at page x 107, as tall as the piece
    };
    // Draws laid-out text at an offset from the left margin, flowing onto new
    // pages as needed; returns the total height drawn. A line taller than a
    // whole page is drawn clipped on a page of its own, so drawing always ends.
    double draw(const PdfDrawing::TextFlow& text, double x, double width, const Backdrop& backdrop);
    void newPage();
    int pageCount() const;
    // Ends the document; none when the writer failed.
    std::optional<std::vector<std::uint8_t>> finish();

  private:
    Layout(std::unique_ptr<PdfDrawing::Canvas> canvas, const MeetingExportLook& look);
    // If `y` > 0 and a block of `height` would pass the bottom, a new page.
    void breakBefore(double height);
    // The room below `y` that the first of `blocks` needs to start on this
    // page, together with the blocks it is kept with; 0 for none.
    double roomToStart(std::span<const Block> blocks) const;
    PdfDrawing::TextFlow headingText(const Heading& block) const;
    PdfDrawing::TextFlow paragraphText(const Paragraph& block) const;
    void place(const Block& block, std::span<const Block> following);
    void placeTitle(const Title& block);
    void placeHeading(const Heading& block, std::span<const Block> following);
    void placeTurnHeader(const TurnHeader& block, std::span<const Block> following);
    void placeParagraph(const Paragraph& block);

    std::unique_ptr<PdfDrawing::Canvas> canvas_;
    MeetingExportLook look_;
};

}  // namespace OrvoUI::Model::TranscriptPDF
