/*
 * Turns a summary selection into clipboard data, as HTML and as plain text. For the HTML, `Writer`
 * goes through the text paragraph by paragraph and remembers which quotes, lists, code block and
 * table are open. A paragraph first closes what it does not share with the one before, then opens
 * what it needs and writes its runs. The nesting is fixed: quotes hold lists, and lists hold code
 * blocks and tables, so closing goes in the reverse order.
 */
#include "OrvoUI/Screens/Summary/SummaryClipboard.h"

#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Screens/Summary/SummaryTextDocument.h"

#include <QMimeData>

#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Screens::SummaryClipboard {
namespace {

using Model::AttributedText;
using Model::TextAttributes;

// A line break inside a paragraph, whereas a newline ends the paragraph. HTML shows it as a break
// tag, plain text as a newline.
constexpr char16_t lineSeparator = u'\u2028';

QString qs(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

QString escaped(std::u16string_view text) {
    // Escaping comes first; done after the replacement, it would turn the break tags into visible
    // text.
    QString out = qs(text).toHtmlEscaped();
    out.replace(QChar(lineSeparator), QStringLiteral("<br>"));
    return out;
}

// Where a paragraph stands: in how many quotes, and in which list level.
struct Placement {
    int quotes = 0;
    int depth = 0;  // 0 outside lists
    bool ordered = false;
};

// Takes the quote marks out of the prefix and counts them, then reads the list level from the
// spaces left in front, two to a level. A quote mark, two spaces and a list marker give one quote
// and depth 2 / 2 + 1 = 2.
Placement placementOf(std::string_view prefix) {
    Placement p;
    std::string rest;
    for (std::size_t at = 0; at < prefix.size();) {
        if (prefix.substr(at, 2) == "> ") {
            ++p.quotes;
            at += 2;
        } else {
            rest.push_back(prefix[at++]);
        }
    }
    if (SummaryTextDocument::isListPrefix(rest)) {
        const std::size_t spaces = rest.find_first_not_of(' ');
        p.depth = static_cast<int>((spaces == std::string::npos ? 0 : spaces) / 2) + 1;
        p.ordered = SummaryTextDocument::isNumberedPrefix(rest);
    }
    return p;
}

class Writer {
  public:
    explicit Writer(const AttributedText& text) : text_(text) {}

    QString page() {
        const std::u16string& units = text_.string();
        std::size_t begin = 0;
        // `begin` may equal the size, for an empty selection or after a final newline; that last
        // paragraph is empty and writes nothing.
        while (begin <= units.size()) {
            std::size_t end = units.find(u'\n', begin);
            if (end == std::u16string::npos) end = units.size();
            paragraph(begin, end);
            if (end == units.size()) break;
            begin = end + 1;
        }
        // Innermost first, so the tags nest properly.
        closeBlocks();
        closeLists(0);
        closeQuotes(0);
        return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") + out_ +
               QStringLiteral("</body></html>");
    }

  private:
    void paragraph(std::size_t begin, std::size_t end) {
        // What the paragraph shows besides its list marker.
        std::size_t first = begin;
        while (first < end && text_.attributesAt(first).marker == true) ++first;
        // Past this check `first` is a real character of the paragraph, and its attributes stand
        // for the whole paragraph.
        if (first == end) return;
        const TextAttributes& a = text_.attributesAt(first);
        const std::string block = a.block.value_or("body");
        const Placement place = placementOf(a.prefix.value_or(""));

        // Neighbouring code paragraphs in the same place share one block, and so do table rows.
        // Any other paragraph ends the block before quotes or lists change around it.
        if (block != "code" || place.quotes != quotes_ || place.depth != depth()) closeCode();
        if (block != "table" || place.quotes != quotes_ || place.depth != depth()) closeTable();
        // Lists lie inside quotes, so they all end before the quote level changes. Going from two
        // quotes to one closes one; going from none to two opens both.
        if (place.quotes != quotes_) {
            closeLists(0);
            closeQuotes(place.quotes);
            while (quotes_ < place.quotes) {
                out_ += QStringLiteral("<blockquote>");
                ++quotes_;
            }
        }
        // A paragraph in a list without a marker of its own continues the open item if the depth
        // matches. If it does not, as when the selection starts in the middle of an item, an item
        // is opened for it anyway.
        const bool newItem = place.depth > 0 && text_.attributesAt(begin).marker == true;
        if (place.depth > 0 && (newItem || place.depth != depth())) item(place);
        if (place.depth == 0) closeLists(0);

        if (block == "code") {
            // Later lines of a code block are joined by a newline inside the same element.
            out_ += code_ ? QStringLiteral("\n") : QStringLiteral("<pre><code>");
            code_ = true;
            out_ += escaped(std::u16string_view(text_.string()).substr(first, end - first));
        } else if (block == "table") {
            if (!table_) out_ += QStringLiteral("<table>");
            table_ = true;
            row(first, end, a.tableHeader.value_or(false));
        } else if (block == "rule") {
            out_ += QStringLiteral("<hr>");
        } else if (const int level = Model::SummaryRichText::headingLevel(block); level > 0) {
            const QString tag = QStringLiteral("h%1").arg(level);
            out_ += QLatin1Char('<') + tag + QLatin1Char('>');
            inline_(first, end);
            out_ += QStringLiteral("</") + tag + QLatin1Char('>');
        } else {
            out_ += QStringLiteral("<p>");
            inline_(first, end);
            out_ += QStringLiteral("</p>");
        }
    }

    // Opens the list item of `place`, closing or opening lists to reach
    // its level; a deeper list stays inside the item above it.
    void item(const Placement& place) {
        // From depth 2 to 1, the inner list is closed and then the outer item, before the new item
        // starts. From 1 to 2, the outer item stays open and the new list goes inside it. At the
        // same depth, a change between numbered and bulleted ends the old list and starts another.
        closeBlocks();
        closeLists(place.depth);
        if (depth() == place.depth && lists_.back() != place.ordered) closeLists(place.depth - 1);
        if (depth() == place.depth) out_ += QStringLiteral("</li>");
        while (depth() < place.depth) {
            out_ += place.ordered ? QStringLiteral("<ol>") : QStringLiteral("<ul>");
            lists_.push_back(place.ordered);
        }
        out_ += QStringLiteral("<li>");
    }

    void row(std::size_t begin, std::size_t end, bool header) {
        const QString cell = header ? QStringLiteral("th") : QStringLiteral("td");
        out_ += QStringLiteral("<tr>");
        const std::u16string& units = text_.string();
        for (std::size_t at = begin;;) {
            // The search runs over the whole text and may find a tab in a later paragraph, so it
            // is cut at `end`. A row of "a", a tab and "b" gives two cells; a row ending in a tab
            // gets an empty last cell.
            std::size_t next = units.find(u'\t', at);
            if (next == std::u16string::npos || next > end) next = end;
            out_ += QLatin1Char('<') + cell + QLatin1Char('>');
            inline_(at, next);
            out_ += QStringLiteral("</") + cell + QLatin1Char('>');
            if (next == end) break;
            at = next + 1;
        }
        out_ += QStringLiteral("</tr>");
    }

    void inline_(std::size_t begin, std::size_t end) {
        for (const AttributedText::Run& run : text_.runs(begin, end)) {
            const TextAttributes& a = *run.attributes;
            // The HTML list draws its own bullet or number, so a copied marker would show twice.
            if (a.marker == true) continue;
            const std::u16string_view part =
                std::u16string_view(text_.string()).substr(run.start, run.end - run.start);
            QString open;
            QString close;
            // Start tags are appended and end tags prepended, so they mirror each other: strong
            // then em on the way in, em then strong on the way out.
            const auto wrap = [&](bool on, const char* tag) {
                if (!on) return;
                open += QStringLiteral("<%1>").arg(QLatin1String(tag));
                close.prepend(QStringLiteral("</%1>").arg(QLatin1String(tag)));
            };
            // Has to come before the `wrap` calls, because it assigns `close` outright. A link
            // whose target is not allowed keeps its text and loses the anchor.
            if (a.link && Model::SummaryDocument::isAllowedLinkTarget(*a.link)) {
                open += QStringLiteral("<a href=\"%1\">")
                            .arg(QString::fromStdString(*a.link).toHtmlEscaped());
                close = QStringLiteral("</a>");
            }
            wrap(a.strong == true, "strong");
            wrap(a.emphasis == true, "em");
            wrap(a.strikethrough.value_or(0) != 0, "s");
            wrap(a.code == true, "code");
            out_ += open + escaped(part) + close;
        }
    }

    int depth() const { return static_cast<int>(lists_.size()); }

    void closeCode() {
        if (code_) out_ += QStringLiteral("</code></pre>");
        code_ = false;
    }
    void closeTable() {
        if (table_) out_ += QStringLiteral("</table>");
        table_ = false;
    }
    void closeBlocks() {
        closeCode();
        closeTable();
    }
    void closeLists(int keep) {
        while (depth() > keep) {
            // A code block or table may still be open in the item that ends here.
            closeBlocks();
            out_ += lists_.back() ? QStringLiteral("</li></ol>") : QStringLiteral("</li></ul>");
            lists_.pop_back();
        }
    }
    void closeQuotes(int keep) {
        while (quotes_ > keep) {
            closeBlocks();
            out_ += QStringLiteral("</blockquote>");
            --quotes_;
        }
    }

    // Held by reference, so the text must outlive the writer.
    const AttributedText& text_;
    QString out_;
    std::vector<bool> lists_;  // open lists, outermost first: ordered or not
    int quotes_ = 0;
    bool code_ = false;
    bool table_ = false;
};

}  // namespace

QString plainText(const AttributedText& selection) {
    QString text = qs(selection.string());
    text.replace(QChar(lineSeparator), QLatin1Char('\n'));
    return text;
}

QString html(const AttributedText& selection) {
    return Writer(selection).page();
}

// The object has no parent, so the caller has to take ownership. It carries both forms, and the
// paste target picks the one it can use.
QMimeData* mimeData(const AttributedText& selection) {
    auto* data = new QMimeData;
    data->setHtml(html(selection));
    data->setText(plainText(selection));
    return data;
}

}  // namespace OrvoUI::Screens::SummaryClipboard
