#pragma once
// What the export PDFs are drawn with: an A4 page canvas over Qt's PDF
// writer (72 dpi, so one unit is one point, no margins, no title or
// creator), styled text in the bundled faces, and that text laid out by
// QTextLayout into lines that a caller places a page at a time.
//
// Main thread only, inside a running QGuiApplication (fonts need one), with
// the look's families installed.

#include "OrvoUI/Model/AttributedText.h"
#include "OrvoUI/Model/Export/MeetingExportLook.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QTextLayout>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::PdfDrawing {

inline constexpr double pageWidth = 595;
inline constexpr double pageHeight = 842;
inline constexpr double marginX = 48;
inline constexpr double marginY = 52;
inline constexpr double contentWidth = pageWidth - 2 * marginX;   // 499
inline constexpr double usableHeight = pageHeight - 2 * marginY;  // 738

enum class Face { sans, mono };

// The look's family of `face` at `size` points; `weight` is a CSS weight.
QFont font(const MeetingExportLook& look, double size, int weight, Face face = Face::sans,
           bool italic = false);

// A stretch of text in one look.
struct TextRun {
    QString text;
    QFont font;
    QColor color;
};

// One paragraph; U+2028 inside a run breaks a line. Spacing in points:
// `lineSpacing` between its lines, the others around and beside it.
struct TextParagraph {
    std::vector<TextRun> runs;
    double lineSpacing = 0;
    double spacingBefore = 0;
    double spacingAfter = 0;
    double headIndent = 0;
    double firstLineHeadIndent = 0;
    std::vector<double> tabStops;
};

using StyledText = std::vector<TextParagraph>;

// One paragraph in one look, "\n" breaking lines; the empty text is no
// paragraph at all, so it draws nothing and takes no height.
StyledText plainText(std::string_view utf8, const QFont& font, const QColor& color,
                     double lineSpacing);
// A run of each look after another in one paragraph (a name and its tag).
StyledText joinedText(std::vector<TextRun> runs, double lineSpacing);
// The summary editor's styled text with its fonts, marks and paragraph
// values in the look's families, every run in `foreground`. Links stay
// text: the document carries no actions and loads nothing.
StyledText richText(const AttributedText& text, const QColor& foreground,
                    const MeetingExportLook& look);

// Styled text broken into lines for one column width. Line tops count from
// the top of the first line; `lineSpacing` is added between lines, the
// paragraph spacing between paragraphs.
class TextFlow {
  public:
    TextFlow(const StyledText& text, double width, const QPaintDevice* device);
    TextFlow(TextFlow&&) = default;
    TextFlow& operator=(TextFlow&&) = default;

    std::size_t lineCount() const { return lines_.size(); }
    double top(std::size_t line) const { return lines_[line].top; }
    double bottom(std::size_t line) const { return lines_[line].top + lines_[line].height; }
    // Of all lines together; 0 for none.
    double height() const { return lines_.empty() ? 0 : bottom(lines_.size() - 1); }
    // How many lines from `first` fit into `room` points.
    std::size_t fitting(std::size_t first, double room) const;
    // Lines [first, end) with the top of `first` at `origin` (page points).
    void draw(QPainter& painter, std::size_t first, std::size_t end, QPointF origin) const;

  private:
    struct Line {
        std::size_t layout = 0;
        int index = 0;
        double top = 0;
        double height = 0;
    };
    std::vector<std::unique_ptr<QTextLayout>> layouts_;
    std::vector<Line> lines_;
};

// An A4 document being drawn; the first page is begun.
class Canvas {
  public:
    // None when no PDF can be drawn here (no GUI application, or the writer
    // refuses to start).
    static std::unique_ptr<Canvas> begin();

    QPainter& painter() { return painter_; }
    const QPaintDevice* device() const { return &writer_; }
    int pageCount() const { return pages_; }
    void newPage();
    // Ends the document and gives its bytes; none when the writer failed.
    std::optional<std::vector<std::uint8_t>> finish();

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

  private:
    Canvas();

    QByteArray bytes_;
    QBuffer buffer_;
    QPdfWriter writer_;
    QPainter painter_;
    int pages_ = 1;
};

}  // namespace OrvoUI::Model::PdfDrawing
