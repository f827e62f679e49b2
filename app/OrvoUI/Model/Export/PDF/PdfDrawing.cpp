#include "OrvoUI/Model/Export/PDF/PdfDrawing.h"

#include <QGuiApplication>
#include <QList>
#include <QPageSize>
#include <QTextCharFormat>
#include <QTextOption>

#include <algorithm>

namespace OrvoUI::Model::PdfDrawing {
namespace {

QString qstring(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

int cssWeight(FontDescriptor::Weight weight) {
    switch (weight) {
        case FontDescriptor::Weight::regular:
            return 400;
        case FontDescriptor::Weight::semiBold:
            return 600;
        case FontDescriptor::Weight::bold:
            return 700;
    }
    return 400;
}

QFont fontOf(const TextAttributes& attributes, const MeetingExportLook& look) {
    const FontDescriptor descriptor = attributes.font.value_or(FontDescriptor{});
    QFont f =
        font(look, descriptor.size, cssWeight(descriptor.weight),
             descriptor.family == FontDescriptor::Family::jetBrainsMono ? Face::mono : Face::sans,
             descriptor.italic);
    if (attributes.strikethrough.value_or(0) != 0) f.setStrikeOut(true);
    return f;
}

// Scripts whose letters the bundled faces draw alike in any neighbourhood;
// shaping them would only bring in alternates.
bool formsStandAlone(QChar::Script script) {
    switch (script) {
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            return true;
        default:
            return false;
    }
}

// For each UTF-16 unit of `text`, whether it is shaped: letters of a script
// that joins or reorders (Arabic, Devanagari, Thai, ...), the marks and
// joiners on them, and the Arabic joining stroke. Spaces, digits and
// punctuation stay plain everywhere, so a time keeps its colon findable even
// inside an Arabic sentence; none of them joins its neighbours.
std::vector<bool> shapedUnits(const QString& text) {
    constexpr char32_t tatweel = 0x0640;
    const auto size = static_cast<std::size_t>(text.size());
    std::vector<bool> shaped(size, false);
    bool previous = false;
    for (std::size_t i = 0; i < size;) {
        char32_t code = text[static_cast<qsizetype>(i)].unicode();
        std::size_t length = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < size &&
            text[static_cast<qsizetype>(i + 1)].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(static_cast<char16_t>(code),
                                          text[static_cast<qsizetype>(i + 1)].unicode());
            length = 2;
        }
        const QChar::Script script = QChar::script(code);
        bool is = false;
        if (script == QChar::Script_Inherited)
            is = previous;  // a mark or joiner goes with its base
        else if (script == QChar::Script_Common)
            is = code == tatweel;
        else
            is = !formsStandAlone(script);
        for (std::size_t k = i; k < i + length; ++k) shaped[k] = is;
        previous = is;
        i += length;
    }
    return shaped;
}

// `run`'s format ranges from `start`, its shaped stretches in a copy of
// its font that shapes.
void appendFormats(const TextRun& run, int start, QList<QTextLayout::FormatRange>& formats) {
    const std::vector<bool> shaped = shapedUnits(run.text);
    QFont shapingFont = run.font;
    shapingFont.setStyleStrategy(
        QFont::StyleStrategy(run.font.styleStrategy() & ~QFont::PreferNoShaping));
    for (std::size_t i = 0; i < shaped.size();) {
        std::size_t end = i;
        while (end < shaped.size() && shaped[end] == shaped[i]) ++end;
        QTextLayout::FormatRange range;
        range.start = start + static_cast<int>(i);
        range.length = static_cast<int>(end - i);
        range.format.setFont(shaped[i] ? shapingFont : run.font);
        range.format.setForeground(run.color);
        formats.push_back(range);
        i = end;
    }
}

}  // namespace

QFont font(const MeetingExportLook& look, double size, int weight, Face face, bool italic) {
    QFont f(QString::fromStdString(face == Face::mono ? look.mono : look.sans));
    f.setPointSizeF(size);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    // Outlines at their design metrics: a PDF is scaled by whoever reads it.
    f.setHintingPreference(QFont::PreferNoHinting);
    // A shaped alternate (Inter's colon between digits, its arrows) has no
    // character behind it in the PDF's text, so "00:12" could not be found
    // or copied; plain glyphs keep every character. TextFlow shapes the
    // scripts that cannot be read without it.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

StyledText plainText(std::string_view utf8, const QFont& font, const QColor& color,
                     double lineSpacing) {
    if (utf8.empty()) return {};
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return joinedText({{text, font, color}}, lineSpacing);
}

StyledText joinedText(std::vector<TextRun> runs, double lineSpacing) {
    TextParagraph paragraph;
    paragraph.runs = std::move(runs);
    paragraph.lineSpacing = lineSpacing;
    return {std::move(paragraph)};
}

StyledText richText(const AttributedText& text, const QColor& foreground,
                    const MeetingExportLook& look) {
    if (text.empty()) return {};
    StyledText paragraphs;
    const std::u16string& units = text.string();
    std::size_t start = 0;
    while (start <= units.size()) {
        const std::size_t newline = units.find(u'\n', start);
        const std::size_t end = newline == std::u16string::npos ? units.size() : newline;
        TextParagraph paragraph;
        const TextAttributes& first = text.attributesAt(std::min(start, units.size() - 1));
        const ParagraphValues values = first.paragraph.value_or(ParagraphValues{});
        paragraph.lineSpacing = values.lineSpacing;
        paragraph.spacingBefore = values.spacingBefore;
        paragraph.spacingAfter = values.spacingAfter;
        paragraph.headIndent = values.headIndent;
        paragraph.firstLineHeadIndent = values.firstLineHeadIndent;
        paragraph.tabStops.assign(ParagraphValues::tabStops.begin(),
                                  ParagraphValues::tabStops.end());
        for (const AttributedText::Run& run : text.runs(start, end)) {
            paragraph.runs.push_back(
                {qstring(std::u16string_view(units).substr(run.start, run.end - run.start)),
                 fontOf(*run.attributes, look), foreground});
        }
        if (paragraph.runs.empty())
            paragraph.runs.push_back({QString(), fontOf(first, look), foreground});
        paragraphs.push_back(std::move(paragraph));
        if (newline == std::u16string::npos) break;
        start = newline + 1;
    }
    return paragraphs;
}

TextFlow::TextFlow(const StyledText& text, double width, const QPaintDevice* device) {
    double cursor = 0;  // where the next paragraph's first line may start
    const TextParagraph* previous = nullptr;
    for (const TextParagraph& paragraph : text) {
        QString string;
        QList<QTextLayout::FormatRange> formats;
        for (const TextRun& run : paragraph.runs) {
            appendFormats(run, static_cast<int>(string.size()), formats);
            string += run.text;
        }
        // Every paragraph made here has a run; one without would take the
        // application's font.
        const QFont base = paragraph.runs.empty() ? QFont() : paragraph.runs.front().font;
        auto layout = std::make_unique<QTextLayout>(string, base, device);
        layout->setFormats(formats);
        QTextOption option;
        // A token wider than the column breaks anywhere rather than running off the page.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        if (!paragraph.tabStops.empty())
            option.setTabArray(QList<qreal>(paragraph.tabStops.begin(), paragraph.tabStops.end()));
        layout->setTextOption(option);
        layout->setCacheEnabled(true);

        if (previous) cursor += previous->spacingAfter + paragraph.spacingBefore;
        double top = cursor;
        layout->beginLayout();
        for (int index = 0;; ++index) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            const double indent = index == 0 ? paragraph.firstLineHeadIndent : paragraph.headIndent;
            line.setLineWidth(std::max(1.0, width - indent));
            line.setPosition(QPointF(indent, top));
            const double height = line.ascent() + line.descent();
            lines_.push_back({layouts_.size(), index, top, height});
            cursor = top + height;
            top = cursor + paragraph.lineSpacing;
        }
        layout->endLayout();
        layouts_.push_back(std::move(layout));
        previous = &paragraph;
    }
}

std::size_t TextFlow::fitting(std::size_t first, double room) const {
    std::size_t end = first;
    while (end < lines_.size() && bottom(end) - top(first) <= room) ++end;
    return end - first;
}

void TextFlow::draw(QPainter& painter, std::size_t first, std::size_t end, QPointF origin) const {
    const double shift = origin.y() - top(first);
    for (std::size_t i = first; i < end; ++i) {
        const QTextLine line = layouts_[lines_[i].layout]->lineAt(lines_[i].index);
        line.draw(&painter, QPointF(origin.x(), shift));
    }
}

Canvas::Canvas() : buffer_(&bytes_), writer_(&buffer_) {}

Canvas::~Canvas() {
    if (painter_.isActive()) painter_.end();
}

std::unique_ptr<Canvas> Canvas::begin() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    std::unique_ptr<Canvas> canvas(new Canvas);
    if (!canvas->buffer_.open(QIODevice::WriteOnly)) return nullptr;
    QPdfWriter& writer = canvas->writer_;
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QString());
    writer.setCreator(QString());
    if (!canvas->painter_.begin(&writer)) return nullptr;
    canvas->painter_.setRenderHint(QPainter::Antialiasing);
    return canvas;
}

void Canvas::newPage() {
    writer_.newPage();
    ++pages_;
}

std::optional<std::vector<std::uint8_t>> Canvas::finish() {
    if (!painter_.end()) return std::nullopt;
    buffer_.close();
    return std::vector<std::uint8_t>(bytes_.begin(), bytes_.end());
}

}  // namespace OrvoUI::Model::PdfDrawing
