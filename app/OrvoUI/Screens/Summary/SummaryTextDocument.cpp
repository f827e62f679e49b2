#include "OrvoUI/Screens/Summary/SummaryTextDocument.h"

#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "RawValue/RawValue.h"

#include <QBrush>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariantList>

#include <memory>
#include <regex>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Screens::SummaryTextDocument {
namespace {

using Model::FontDescriptor;
using Model::ParagraphValues;
using Model::TextAttributes;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QVariantList fontValue(const FontDescriptor& font) {
    return {static_cast<int>(font.family), static_cast<int>(font.weight), font.size, font.italic};
}

std::optional<FontDescriptor> fontFrom(const QVariant& value) {
    const QVariantList list = value.toList();
    if (list.size() != 4) return std::nullopt;
    FontDescriptor font;
    font.family = static_cast<FontDescriptor::Family>(list[0].toInt());
    font.weight = static_cast<FontDescriptor::Weight>(list[1].toInt());
    font.size = list[2].toDouble();
    font.italic = list[3].toBool();
    return font;
}

QVariantList paragraphValue(const ParagraphValues& p) {
    return {p.lineSpacing, p.spacingBefore, p.spacingAfter, p.headIndent, p.firstLineHeadIndent};
}

std::optional<ParagraphValues> paragraphFrom(const QVariant& value) {
    const QVariantList list = value.toList();
    if (list.size() != 5) return std::nullopt;
    return ParagraphValues{list[0].toDouble(), list[1].toDouble(), list[2].toDouble(),
                           list[3].toDouble(), list[4].toDouble()};
}

QFont qtFont(const FontDescriptor& descriptor) {
    QFont font(descriptor.family == FontDescriptor::Family::jetBrainsMono
                   ? DesignSystem::Fonts::mono()
                   : DesignSystem::Fonts::sans());
    font.setPixelSize(std::max(1, static_cast<int>(descriptor.size + 0.5)));
    switch (descriptor.weight) {
        case FontDescriptor::Weight::regular:
            font.setWeight(QFont::Normal);
            break;
        case FontDescriptor::Weight::semiBold:
            font.setWeight(QFont::DemiBold);
            break;
        case FontDescriptor::Weight::bold:
            font.setWeight(QFont::Bold);
            break;
    }
    font.setItalic(descriptor.italic);
    return font;
}

QTextBlockFormat blockFormat(const TextAttributes& attributes) {
    QTextBlockFormat format;
    const ParagraphValues p = attributes.paragraph.value_or(ParagraphValues{});
    format.setTopMargin(p.spacingBefore);
    format.setBottomMargin(p.spacingAfter);
    format.setLeftMargin(p.headIndent);
    format.setTextIndent(p.firstLineHeadIndent - p.headIndent);
    format.setLineHeight(p.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    // Table cells are parted by tabs; wide stops keep a column's cells
    // lined up where the default ones would push a long cell onward.
    QList<QTextOption::Tab> tabs;
    for (const double stop : ParagraphValues::tabStops)
        tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
    format.setTabPositions(tabs);
    return format;
}

// The way a paragraph reads: that of its first strong letter, so an Arabic
// paragraph runs right to left whatever the rest of the document is; one
// with no letter at all keeps the document's way.
Qt::LayoutDirection directionOf(const QString& text) {
    for (const QChar c : text) {
        switch (c.direction()) {
            case QChar::DirL:
                return Qt::LeftToRight;
            case QChar::DirR:
            case QChar::DirAL:
                return Qt::RightToLeft;
            default:
                break;
        }
    }
    return Qt::LayoutDirectionAuto;
}

QTextBlockFormat directed(QTextBlockFormat format, const QString& text) {
    const Qt::LayoutDirection direction = directionOf(text);
    format.setLayoutDirection(direction);
    // The head indent stands on the side the paragraph starts from.
    const bool rtl = direction == Qt::RightToLeft;
    const qreal indent = std::max(format.leftMargin(), format.rightMargin());
    format.setLeftMargin(rtl ? 0 : indent);
    format.setRightMargin(rtl ? indent : 0);
    return format;
}

template <typename T>
void setIf(QTextCharFormat& format, int property, const std::optional<T>& value) {
    if (value) format.setProperty(property, *value);
}

}  // namespace

QTextCharFormat charFormat(const TextAttributes& a, DesignSystem::ColorScheme scheme) {
    QTextCharFormat format;
    setIf(format, SummaryTextProperty::strong, a.strong);
    setIf(format, SummaryTextProperty::emphasis, a.emphasis);
    setIf(format, SummaryTextProperty::code, a.code);
    setIf(format, SummaryTextProperty::marker, a.marker);
    setIf(format, SummaryTextProperty::tableHeader, a.tableHeader);
    if (a.block) format.setProperty(SummaryTextProperty::block, qs(*a.block));
    if (a.prefix) format.setProperty(SummaryTextProperty::prefix, qs(*a.prefix));
    if (a.language) format.setProperty(SummaryTextProperty::language, qs(*a.language));
    if (a.strikethrough) {
        format.setProperty(SummaryTextProperty::strikethrough, *a.strikethrough);
        format.setFontStrikeOut(*a.strikethrough != 0);
    }
    if (a.link) {
        format.setProperty(SummaryTextProperty::link, qs(*a.link));
        format.setAnchor(true);
        format.setFontUnderline(true);
    }
    if (a.font) {
        format.setProperty(SummaryTextProperty::font, fontValue(*a.font));
        format.setFont(qtFont(*a.font), QTextCharFormat::FontPropertiesSpecifiedOnly);
        format.setFontStrikeOut(a.strikethrough.value_or(0) != 0);
        if (a.link) format.setFontUnderline(true);
    }
    if (a.paragraph)
        format.setProperty(SummaryTextProperty::paragraph, paragraphValue(*a.paragraph));
    if (a.foreground) {
        format.setProperty(SummaryTextProperty::foreground, qs(*a.foreground));
        if (const auto token = platform::fromRawValue<DesignSystem::Token>(*a.foreground))
            format.setForeground(QBrush(DesignSystem::Tok::color(*token).color(scheme)));
    }
    return format;
}

TextAttributes attributes(const QTextCharFormat& format) {
    TextAttributes a;
    auto flag = [&](int property) -> std::optional<bool> {
        const QVariant v = format.property(property);
        if (!v.isValid()) return std::nullopt;
        return v.toBool();
    };
    auto text = [&](int property) -> std::optional<std::string> {
        const QVariant v = format.property(property);
        if (!v.isValid()) return std::nullopt;
        return v.toString().toStdString();
    };
    a.strong = flag(SummaryTextProperty::strong);
    a.emphasis = flag(SummaryTextProperty::emphasis);
    a.code = flag(SummaryTextProperty::code);
    a.marker = flag(SummaryTextProperty::marker);
    a.tableHeader = flag(SummaryTextProperty::tableHeader);
    if (const QVariant v = format.property(SummaryTextProperty::strikethrough); v.isValid())
        a.strikethrough = v.toInt();
    a.block = text(SummaryTextProperty::block);
    a.prefix = text(SummaryTextProperty::prefix);
    a.language = text(SummaryTextProperty::language);
    a.link = text(SummaryTextProperty::link);
    a.foreground = text(SummaryTextProperty::foreground);
    a.font = fontFrom(format.property(SummaryTextProperty::font));
    a.paragraph = paragraphFrom(format.property(SummaryTextProperty::paragraph));
    return a;
}

namespace {

// A summary text as blocks: one paragraph per line, laid into its block
// the same way whether the whole document is filled or only some blocks.
class Paragraphs {
  public:
    Paragraphs(const Model::AttributedText& text, DesignSystem::ColorScheme scheme)
        : text_(text), scheme_(scheme) {
        const std::u16string& units = text.string();
        std::size_t at = 0;
        for (std::size_t end; (end = units.find(u'\n', at)) != std::u16string::npos; at = end + 1)
            bounds_.emplace_back(at, end);
        bounds_.emplace_back(at, units.size());
    }

    int count() const { return static_cast<int>(bounds_.size()); }

    // Whether `block` holds paragraph `index` as a fill would have put it:
    // its text, formats and the separator before it.
    bool shownBy(const QTextBlock& block, int index) {
        const auto [begin, end] = bounds_[static_cast<std::size_t>(index)];
        const QString wanted = textOf(begin, end);
        if (block.text() != wanted || block.charFormat() != separatorFormat(index) ||
            block.blockFormat() != directed(blockFormatOf(index), wanted))
            return false;
        // The document may cut its fragments elsewhere than the runs part.
        const std::vector<Model::AttributedText::Run> runs = text_.runs(begin, end);
        auto run = runs.begin();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const auto fragmentEnd =
                begin + static_cast<std::size_t>(fragment.position() - block.position() +
                                                 fragment.length());
            const QTextCharFormat shown = fragment.charFormat();
            for (; run != runs.end() && run->start < fragmentEnd; ++run) {
                if (formatOf(run->attributes) != shown) return false;
                if (run->end > fragmentEnd) break;
            }
        }
        return true;
    }

    // Puts the paragraphs [first, last) in at `cursor`, which stands in an
    // empty block that becomes the first of them.
    void insert(QTextCursor& cursor, int first, int last) {
        for (int index = first; index < last; ++index) {
            // A later block's char format is its separator's, set by insertBlock.
            if (index > first) {
                cursor.insertBlock(QTextBlockFormat(), separatorFormat(index));
                cursor.setBlockFormat(blockFormatOf(index));
            } else {
                format(cursor, index);
            }
            const auto [begin, end] = bounds_[static_cast<std::size_t>(index)];
            for (const auto& run : text_.runs(begin, end))
                cursor.insertText(textOf(run.start, run.end), formatOf(run.attributes));
        }
    }

    // Gives the block at `cursor` the formats of paragraph `index`.
    void format(QTextCursor& cursor, int index) {
        cursor.setBlockCharFormat(separatorFormat(index));
        cursor.setBlockFormat(blockFormatOf(index));
    }

  private:
    QString textOf(std::size_t begin, std::size_t end) const {
        return QString(reinterpret_cast<const QChar*>(text_.string().data() + begin),
                       static_cast<qsizetype>(end - begin));
    }

    const QTextCharFormat& formatOf(const TextAttributes* attributes) {
        auto it = formats_.find(attributes);
        if (it == formats_.end())
            it = formats_.emplace(attributes, charFormat(*attributes, scheme_)).first;
        return it->second;
    }

    // The separator's attributes go with the next block's char format; the
    // first block takes those of the text's first unit.
    QTextCharFormat separatorFormat(int index) {
        const std::size_t begin = bounds_[static_cast<std::size_t>(index)].first;
        if (index > 0) return formatOf(&text_.attributesAt(begin - 1));
        return text_.empty() ? QTextCharFormat() : formatOf(&text_.attributesAt(0));
    }

    // A paragraph's spacing is that of its first unit, its own line break
    // for an empty one; the empty last line has none.
    QTextBlockFormat blockFormatOf(int index) const {
        const std::size_t begin = bounds_[static_cast<std::size_t>(index)].first;
        return begin < text_.length() ? blockFormat(text_.attributesAt(begin)) : QTextBlockFormat();
    }

    const Model::AttributedText& text_;
    DesignSystem::ColorScheme scheme_;
    // [begin, end) of each paragraph's units, without its line break.
    std::vector<std::pair<std::size_t, std::size_t>> bounds_;
    std::unordered_map<const TextAttributes*, QTextCharFormat> formats_;
};

}  // namespace

void fill(QTextDocument& document, const Model::AttributedText& text,
          DesignSystem::ColorScheme scheme) {
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    if (!text.empty()) {
        Paragraphs paragraphs(text, scheme);
        paragraphs.insert(cursor, 0, paragraphs.count());
    }
    followTextDirection(document, 0, document.characterCount());
    cursor.endEditBlock();
}

void update(QTextDocument& document, const Model::AttributedText& text,
            DesignSystem::ColorScheme scheme) {
    Paragraphs paragraphs(text, scheme);
    const int before = document.blockCount();
    const int after = paragraphs.count();
    const int common = std::min(before, after);
    int lead = 0;
    for (QTextBlock block = document.begin(); lead < common && paragraphs.shownBy(block, lead);
         block = block.next())
        ++lead;
    if (lead == before && lead == after) return;
    int trail = 0;
    for (QTextBlock block = document.lastBlock();
         lead + trail < common && paragraphs.shownBy(block, after - 1 - trail);
         block = block.previous())
        ++trail;
    // Both sides keep at least one block of the span: the cursor below
    // rewrites one in place.
    if (lead + trail == common) {
        if (trail > 0)
            --trail;
        else
            --lead;
    }
    if (lead == 0 && trail == 0) return fill(document, text, scheme);
    const QTextBlock first = document.findBlockByNumber(lead);
    const QTextBlock last = document.findBlockByNumber(before - 1 - trail);
    const int from = first.position();
    const int end = last.position() + last.length() - 1;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // The new paragraphs go in after the old ones before those go: the
    // text edit's caret in them then moves only to their start, where a
    // step mostly leaves it, not to the end of the new ones on its way.
    // With paragraphs kept after them they go in past the old ones' line
    // break, at the start of the first kept one, which goes on in a block
    // of its own formats: a caret at the old ones' very end is then not
    // carried along either. At the text's end there is no such place, and
    // a caret at the end stays at the end.
    if (trail > 0) {
        const QTextBlock kept = last.next();
        cursor.setPosition(end + 1);
        cursor.insertBlock(kept.blockFormat(), kept.charFormat());
        cursor.setPosition(end + 1);
    } else {
        cursor.setPosition(end);
        cursor.insertBlock();
    }
    paragraphs.insert(cursor, lead, after - trail);
    const int added = cursor.position() - (end + 1);
    cursor.setPosition(from);
    cursor.setPosition(end + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The first new block took the place of the first old one, and may
    // have kept its formats.
    paragraphs.format(cursor, lead);
    followTextDirection(document, from, from + added);
    cursor.endEditBlock();
}

void followTextDirection(QTextDocument& document, int from, int to) {
    QTextCursor cursor(&document);
    for (QTextBlock block = document.findBlock(std::max(0, from));
         block.isValid() && block.position() <= to; block = block.next()) {
        const QTextBlockFormat wanted = directed(block.blockFormat(), block.text());
        if (wanted == block.blockFormat()) continue;
        cursor.setPosition(block.position());
        cursor.setBlockFormat(wanted);
    }
}

namespace {

// The spacing a fill gives a block: that of its first unit, its own line
// break's when it is empty; the empty last line has none.
QTextBlockFormat spacingOf(const QTextBlock& block) {
    if (block.length() > 1) return blockFormat(attributes(block.begin().fragment().charFormat()));
    const QTextBlock next = block.next();
    return next.isValid() ? blockFormat(attributes(next.charFormat())) : QTextBlockFormat();
}

bool sameParagraph(const TextAttributes& a, const TextAttributes& b) {
    return a.block == b.block && a.prefix == b.prefix && a.paragraph == b.paragraph &&
           a.language == b.language && a.tableHeader == b.tableHeader;
}

}  // namespace

void followParagraphs(QTextDocument& document, int from, int to, DesignSystem::ColorScheme scheme) {
    QTextCursor cursor(&document);
    for (QTextBlock block = document.findBlock(std::max(0, from));
         block.isValid() && block.position() <= to; block = block.next()) {
        // Restyled after the walk: a new format may join or part fragments.
        struct Restyle {
            int begin;
            int end;
            TextAttributes attributes;
        };
        std::vector<Restyle> restyles;
        if (block.length() > 1) {
            const TextAttributes first = attributes(block.begin().fragment().charFormat());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid()) continue;
                TextAttributes a = attributes(fragment.charFormat());
                if (sameParagraph(a, first)) continue;
                a.block = first.block;
                a.prefix = first.prefix;
                a.paragraph = first.paragraph;
                a.language = first.language;
                a.tableHeader = first.tableHeader;
                a.font =
                    Model::SummaryRichText::attributes(
                        a.block.value_or("body"), a.prefix.value_or(""), a.strong.value_or(false),
                        a.emphasis.value_or(false), a.code.value_or(false))
                        .font;
                restyles.push_back(
                    {fragment.position(), fragment.position() + fragment.length(), std::move(a)});
            }
        }
        for (const Restyle& r : restyles) {
            cursor.setPosition(r.begin);
            cursor.setPosition(r.end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(charFormat(r.attributes, scheme));
        }
        const QTextBlockFormat wanted = directed(spacingOf(block), block.text());
        if (wanted == block.blockFormat()) continue;
        cursor.setPosition(block.position());
        cursor.setBlockFormat(wanted);
    }
}

Model::AttributedText read(const QTextDocument& document) {
    Model::AttributedText text;
    std::unordered_map<int, std::shared_ptr<const TextAttributes>> cache;
    auto attributesOf = [&](int index, const QTextCharFormat& format) {
        auto it = cache.find(index);
        if (it == cache.end())
            it = cache.emplace(index, std::make_shared<const TextAttributes>(attributes(format)))
                     .first;
        return it->second;
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            // A separator is never a list marker, whatever the user's typing left on it.
            auto separator = attributesOf(block.charFormatIndex(), block.charFormat());
            if (separator->marker == true) {
                TextAttributes plain = *separator;
                plain.marker.reset();
                separator = std::make_shared<const TextAttributes>(std::move(plain));
            }
            text.append(u"\n", separator);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QString part = fragment.text();
            text.append(std::u16string_view(reinterpret_cast<const char16_t*>(part.utf16()),
                                            static_cast<std::size_t>(part.size())),
                        attributesOf(fragment.charFormatIndex(), fragment.charFormat()));
        }
    }
    return text;
}

bool isNumberedPrefix(std::string_view prefix) {
    static const std::regex numbered(R"(\d+\. )");
    return std::regex_search(prefix.begin(), prefix.end(), numbered);
}

bool isListPrefix(std::string_view prefix) {
    return prefix.find("- ") != std::string_view::npos || isNumberedPrefix(prefix);
}

}  // namespace OrvoUI::Screens::SummaryTextDocument
