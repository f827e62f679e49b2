/*
 * Lays a meeting out as a transcript PDF in two steps: `blocks` turns the gathered pieces into a
 * flat list, and `Layout` places that list from top to bottom on a canvas. The shared state is
 * `y`, the distance from the top of the usable area: drawing moves it down and a new page sets it
 * back to 0. Headings and speaker headers look ahead through `roomToStart`, so that they move to
 * the next page together with the start of what follows them. Long text is split between lines by
 * `Layout::draw`. `finish` comes last, as it closes the canvas.
 */
#include "OrvoUI/Model/Export/PDF/TranscriptPDF.h"

#include "OrvoUI/Model/Export/PDF/PdfDrawing.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace OrvoUI::Model::TranscriptPDF {
namespace {

using PdfDrawing::TextFlow;
namespace draw = PdfDrawing;

// Constants marked "page x" count from the paper's edge, the others from the 48 pt margin. The
// avatar thus starts 8 pt inside the column, and paragraph text at page x 106.
constexpr double avatarLeft = 56;  // page x
constexpr double avatarSize = 16;
constexpr double paragraphTextX = 58;  // from the left margin
constexpr double paragraphTextWidth = PdfDrawing::contentWidth - paragraphTextX;
constexpr double translationBarX = 107;  // page x
constexpr double translationBarWidth = 2;
// What a title, a heading and a speaker's header ask for below them at the
// least before they start a page; a speaker's header itself takes
// `turnHeaderHeight`.
constexpr double titleRoom = 70;
constexpr double headingRoom = 60;
constexpr double turnHeaderRoom = 70;
// 28 pt: the gap above the avatar, the avatar and the gap below. `placeTurnHeader` moves `y` by
// the same amounts when the name is no taller than the avatar, so change both together.
constexpr double turnHeaderHeight = 10 + avatarSize + 2;
// Above a heading's text, from it to its rule, and below the rule.
constexpr double headingAbove = 8;
constexpr double headingToRule = 3;
constexpr double headingBelowRule = 8;
constexpr double headingBelow = headingToRule + headingBelowRule;

// What a paragraph asks for below it before it starts a page: all of it, up
// to 120 pt.
double paragraphRoom(const TextFlow& body) {
    // Text 40.3 pt high asks for 41 + 6 = 47; text 300 pt high asks for 126 and may then be split
    // over pages.
    return std::min(std::ceil(body.height()), 120.0) + 6;
}

Body bodyOf(const std::string& markdown) {
    return {SummaryRichText::render(markdown).attributed, Style::text()};
}

}  // namespace

namespace Style {
QColor text() {
    return QColor::fromRgbF(0.1f, 0.1f, 0.12f);
}
QColor muted() {
    return QColor::fromRgbF(0.45f, 0.45f, 0.5f);
}
QColor accent() {
    return QColor::fromRgbF(0.36f, 0.31f, 0.8f);
}
QColor highlight() {
    return QColor::fromRgbF(1, 0.93f, 0.55f);
}
QColor hairline() {
    return QColor::fromRgbF(0.88f, 0.88f, 0.9f);
}
QColor translationFill() {
    return QColor::fromRgbF(0.95f, 0.95f, 0.99f);
}
// Slot 0 and an empty speaker list give no colour in the look and fall back to this dark grey.
QColor speaker(const MeetingExportLook& look, std::int64_t slot) {
    const MeetingExportLook::Colour* colour = look.speaker(slot);
    if (!colour) return QColor::fromRgbF(0.16f, 0.16f, 0.18f);
    return QColor::fromRgbF(static_cast<float>(colour->r), static_cast<float>(colour->g),
                            static_cast<float>(colour->b));
}
}  // namespace Style

std::vector<Block> blocks(const std::string& title, const std::string& subtitle,
                          const std::optional<std::string>& summaryMarkdown,
                          const std::vector<std::string>& actionLines,
                          const std::optional<TranscriptExport>& transcript,
                          const TranscriptExport::Options& options) {
    // The order of the pushes below is the order on paper. The title is there even when all else
    // is left out, and a section without content gets no heading.
    std::vector<Block> out = {Title{title, subtitle}};
    if (summaryMarkdown && !summaryMarkdown->empty()) {
        out.push_back(Heading{"Summary"});
        out.push_back(bodyOf(*summaryMarkdown));
    }
    if (!actionLines.empty()) {
        out.push_back(Heading{"Action items"});
        // One Markdown document with a line per item, so the "- [x]" marks go through the same
        // renderer as the summary.
        out.push_back(bodyOf(unicode::join(actionLines, "\n")));
    }
    if (transcript && !transcript->turns.empty()) {
        std::string heading = "Transcript";
        if (transcript->translationLanguage)
            heading += " \u00B7 with " + *transcript->translationLanguage + " translation";
        out.push_back(Heading{heading});
        for (const TranscriptExport::Turn& turn : transcript->turns) {
            // Without speaker names the paragraphs of successive turns simply follow one another,
            // with nothing to mark the change of speaker.
            if (options.speakerNames)
                out.push_back(TurnHeader{turn.initials, turn.name, turn.presence, turn.slot});
            for (const TranscriptExport::Paragraph& p : turn.paragraphs) {
                out.push_back(Paragraph{options.timestamps ? std::optional(p.time) : std::nullopt,
                                        p.text, p.translation, p.mark.bookmarked,
                                        p.mark.highlighted});
            }
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> data(const std::vector<Block>& blocks,
                                              const MeetingExportLook& look) {
    std::unique_ptr<Layout> layout = Layout::begin(look);
    if (!layout) return std::nullopt;
    layout->place(blocks);
    return layout->finish();
}

Layout::Layout(std::unique_ptr<draw::Canvas> canvas, const MeetingExportLook& look)
    : canvas_(std::move(canvas)), look_(look) {}
Layout::~Layout() = default;

std::unique_ptr<Layout> Layout::begin(const MeetingExportLook& look) {
    std::unique_ptr<draw::Canvas> canvas = draw::Canvas::begin();
    if (!canvas) return nullptr;
    return std::unique_ptr<Layout>(new Layout(std::move(canvas), look));
}

// The canvas page and `y` have to change together: a page begun on the canvas alone would be drawn
// on from the old height.
void Layout::newPage() {
    canvas_->newPage();
    y = 0;
}

int Layout::pageCount() const {
    return canvas_->pageCount();
}

std::optional<std::vector<std::uint8_t>> Layout::finish() {
    return canvas_->finish();
}

// On a fresh page nothing is broken, however tall the block, as a further page would offer no more
// room and leave this one blank. At y = 700 a block of 38 still stays, one of 39 moves on.
void Layout::breakBefore(double height) {
    if (y > 0 && y + height > usableHeight) newPage();
}

// Draws text from `y` down, going on to new pages as needed, and leaves `y` below the last line.
// The result is the height drawn on all pages together, which `y` cannot tell after a page break.
// Text without lines draws nothing, moves nothing and gives 0.
double Layout::draw(const TextFlow& text, double x, double width, const Backdrop& backdrop) {
    QPainter& painter = canvas_->painter();
    double total = 0;
    std::size_t line = 0;
    while (line < text.lineCount()) {
        const double room = usableHeight - y;
        if (room < minimumRoom) {
            newPage();
            continue;
        }
        std::size_t count = text.fitting(line, room);
        // Zero lines can mean two things: further down a page the line may still fit on the next
        // one, but at the top of a page it will not fit anywhere.
        const bool clipped = count == 0 && y == 0;
        if (count == 0 && !clipped) {
            newPage();
            continue;
        }
        // Nothing fits even a fresh page: its first line goes there clipped,
        // so that every pass moves on.
        if (clipped) count = 1;
        const std::size_t end = line + count;
        const double height = std::min(std::ceil(text.bottom(end - 1) - text.top(line)), room);
        const double top = draw::marginY + y;
        // Painted before the text, so it lies beneath it, and once for the lines on this page, so
        // a split paragraph keeps its backdrop on both. The 6 pt at the sides and 2 pt above and
        // below are not counted in `y`.
        if (backdrop.fill)
            painter.fillRect(QRectF(draw::marginX + x - 6, top - 2, width + 12, height + 4),
                             *backdrop.fill);
        if (backdrop.bar)
            painter.fillRect(QRectF(translationBarX, top, translationBarWidth, height),
                             *backdrop.bar);
        // The saved state is what ends the clip below; without it later drawing would be cut to
        // this strip as well.
        painter.save();
        if (clipped) painter.setClipRect(QRectF(0, top, draw::pageWidth, room));
        text.draw(painter, line, end, QPointF(draw::marginX + x, top));
        painter.restore();
        y += height;
        total += height;
        line = end;
        // What did not fit goes on at the top of a new page; after the last line the page stays
        // open for the next block.
        if (line < text.lineCount()) newPage();
    }
    return total;
}

// The height the first block needs to begin on a page. A heading or speaker header adds the need
// of what follows it, so the recursion runs down to a block with content of its own. With a
// paragraph 200 pt high the chain is 126 for the paragraph, 28 + 126 = 154 for its speaker header,
// and 8 + 12 + 11 + 154 = 185 for a heading of 12 pt text above both.
double Layout::roomToStart(std::span<const Block> blocks) const {
    if (blocks.empty()) return 0;
    const std::span<const Block> following = blocks.subspan(1);
    return std::visit(
        [&](const auto& b) -> double {
            using B = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<B, Title>) {
                return titleRoom;
            } else if constexpr (std::is_same_v<B, Heading>) {
                return std::max(headingRoom, headingAbove + headingText(b).height() + headingBelow +
                                                 roomToStart(following));
            } else if constexpr (std::is_same_v<B, Body>) {
                const TextFlow text(draw::richText(b.text, b.foreground, look_), contentWidth,
                                    canvas_->device());
                // A body can be split after its first line, so that line is enough. Empty text
                // asks for nothing, which leaves the heading above it with its own minimum.
                return text.lineCount() == 0 ? 0 : std::max(minimumRoom, text.bottom(0));
            } else if constexpr (std::is_same_v<B, TurnHeader>) {
                return std::max(turnHeaderRoom, turnHeaderHeight + roomToStart(following));
            } else {
                // Uses the same `paragraphRoom` as `placeParagraph`. If the two differed, a header
                // could stay on a page that its paragraph then leaves.
                return std::max(minimumRoom, paragraphRoom(paragraphText(b)));
            }
        },
        blocks.front());
}

void Layout::place(std::span<const Block> blocks) {
    // Each block is handed the rest of the list, which is what lets headers look ahead.
    for (std::size_t i = 0; i < blocks.size(); ++i) place(blocks[i], blocks.subspan(i + 1));
}

void Layout::place(const Block& block) {
    // With nothing known to follow, a heading or speaker header reserves just its own height or
    // its minimum.
    place(block, {});
}

void Layout::place(const Block& block, std::span<const Block> following) {
    std::visit(
        [&](const auto& b) {
            using B = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<B, Title>) {
                placeTitle(b);
            } else if constexpr (std::is_same_v<B, Heading>) {
                placeHeading(b, following);
            } else if constexpr (std::is_same_v<B, Body>) {
                // Before `::` the name `draw` is looked up among namespaces and types, so it means
                // the alias there; the bare call is the member function.
                draw(TextFlow(draw::richText(b.text, b.foreground, look_), contentWidth,
                              canvas_->device()),
                     0, contentWidth, {});
                y += 6;
            } else if constexpr (std::is_same_v<B, TurnHeader>) {
                placeTurnHeader(b, following);
            } else {
                placeParagraph(b);
            }
        },
        block);
}

void Layout::placeTitle(const Title& block) {
    const QPaintDevice* device = canvas_->device();
    // Keeps the title and the meta line below it from starting near the foot of a page that is
    // already in use.
    breakBefore(titleRoom);
    draw(TextFlow(draw::plainText(block.title, draw::font(look_, 22, 700), Style::text(), 2),
                  contentWidth, device),
         0, contentWidth, {});
    y += 2;
    draw(TextFlow(draw::plainText(block.subtitle, draw::font(look_, 11, 400), Style::muted(), 3),
                  contentWidth, device),
         0, contentWidth, {});
    y += 10;
}

// Also called by `roomToStart`, so the height reserved is that of the very text drawn, capitals
// included.
TextFlow Layout::headingText(const Heading& block) const {
    return TextFlow(draw::plainText(platform::text::uppercased(block.text),
                                    draw::font(look_, 9.5, 600), Style::muted(), 3),
                    contentWidth, canvas_->device());
}

TextFlow Layout::paragraphText(const Paragraph& block) const {
    // The star is part of the text, so it wraps with the last words and counts in the measured
    // height.
    const std::string text = block.bookmarked ? block.text + "  \u2605" : block.text;
    return TextFlow(draw::plainText(text, draw::font(look_, 10.5, 400), Style::text(), 3.2),
                    paragraphTextWidth, canvas_->device());
}

void Layout::placeHeading(const Heading& block, std::span<const Block> following) {
    // A heading is never left alone at the foot of a page: it starts one
    // when what it heads would not start below it.
    const TextFlow text = headingText(block);
    // The same sum as in `roomToStart` for a heading; the two have to stay equal.
    breakBefore(std::max(headingRoom,
                         headingAbove + text.height() + headingBelow + roomToStart(following)));
    y += headingAbove;
    draw(text, 0, contentWidth, {});
    y += headingToRule;
    QPainter& painter = canvas_->painter();
    painter.save();
    painter.setPen(QPen(Style::hairline(), 0.6));
    // Taken after the text is drawn, as that moves `y`, so the rule sits below a heading of any
    // number of lines.
    const double ruleY = draw::marginY + y;
    painter.drawLine(QPointF(draw::marginX, ruleY),
                     QPointF(draw::pageWidth - draw::marginX, ruleY));
    painter.restore();
    y += headingBelowRule;
}

void Layout::placeTurnHeader(const TurnHeader& block, std::span<const Block> following) {
    double top = y + 10;
    // Nor is a speaker's name left without the start of their first paragraph.
    const double room = std::max(turnHeaderRoom, turnHeaderHeight + roomToStart(following));
    // Written out instead of calling `breakBefore`, because `top` has to be set again on the new
    // page. At y = 650 with a room of 94, 744 exceeds 738, so the header moves on and starts at
    // 10.
    if (y > 0 && y + room > usableHeight) {
        newPage();
        top = 10;
    }
    const QColor colour = Style::speaker(look_, block.slot);
    QPainter& painter = canvas_->painter();
    const QRectF circle(avatarLeft, draw::marginY + top, avatarSize, avatarSize);
    painter.save();
    QColor fill = colour;
    fill.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1.1));
    // The pen straddles its path, so the ring is drawn half a point inward to keep its 1.1 pt
    // stroke within the avatar's square but for a hair.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));

    const QString initials = QString::fromStdString(
        platform::text::uppercased(platform::text::graphemePrefix(block.initials, 2)));
    if (!initials.isEmpty()) {
        const QFont font = draw::font(look_, 6.5, 700);
        // The box of the ink itself, relative to the baseline, where `top` is negative. With the
        // centre at 100, a top of -5 and a height of 5, the baseline lands at 100 - 2.5 + 5 =
        // 102.5 and the ink spans 97.5 to 102.5.
        const QRectF bounds = QFontMetricsF(font, canvas_->device()).tightBoundingRect(initials);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(circle.center().x() - bounds.width() / 2 - bounds.left(),
                                 circle.center().y() - bounds.height() / 2 - bounds.top()),
                         initials);
    }
    painter.restore();

    // Name and tag are runs of one paragraph, so the tag follows the name on its line and a long
    // pair wraps as one text.
    std::vector<draw::TextRun> runs = {
        {QString::fromStdString(block.name), draw::font(look_, 11.5, 600), Style::text()}};
    if (block.tag)
        runs.push_back({QStringLiteral("   ") + QString::fromStdString(*block.tag),
                        draw::font(look_, 8.5, 400), Style::muted()});
    y = top + 1;
    draw(TextFlow(draw::joinedText(std::move(runs), 3), contentWidth - 64, canvas_->device()), 64,
         contentWidth - 64, {});
    // The taller of name and avatar counts: a 14 pt name ends at top + 15, so the avatar's 16
    // decides and `y` becomes top + 18; a name of two lines pushes it further.
    y = std::max(y, top + avatarSize) + 2;
}

void Layout::placeParagraph(const Paragraph& block) {
    const QPaintDevice* device = canvas_->device();
    const TextFlow body = paragraphText(block);
    // Only the text is measured here. The translation is left out, so it may start on the page
    // after its paragraph.
    breakBefore(paragraphRoom(body));
    // The time and its text begin on one line, so the page a short paragraph
    // would leave for its text is left by both.
    if (usableHeight - y < minimumRoom) newPage();
    if (block.time) {
        // The time is drawn first and `y` then put back, so both start at one height. Drawing the
        // text first could already have moved on to another page.
        const double top = y;
        draw(TextFlow(draw::plainText(*block.time, draw::font(look_, 8.5, 400),
                                      block.bookmarked ? Style::accent() : Style::muted(), 3),
                      54, device),
             0, 54, {});
        y = top;
    }
    draw(body, paragraphTextX, paragraphTextWidth,
         {block.highlighted ? std::optional(Style::highlight()) : std::nullopt, std::nullopt});
    if (block.translation) {
        y += 3;
        // Starts 68 pt into the column, and 68 + 431 = 499 reaches its right edge. The bar covers
        // page x 107 to 109 and the fill begins at 48 + 68 - 6 = 110, so they stand side by side.
        draw(TextFlow(draw::plainText(*block.translation, draw::font(look_, 9.5, 400),
                                      Style::muted(), 2.6),
                      431, device),
             68, 431, {Style::translationFill(), Style::accent()});
    }
    // This gap may carry `y` past the foot of the page; the next block's own check then starts a
    // new one.
    y += 7;
}

}  // namespace OrvoUI::Model::TranscriptPDF
