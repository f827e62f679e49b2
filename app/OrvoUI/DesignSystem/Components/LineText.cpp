#include "OrvoUI/DesignSystem/Components/LineText.h"

#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <QTextCharFormat>

#include <algorithm>
#include <string_view>

namespace OrvoUI::DesignSystem {

namespace {

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// foldCaseAndDiacritics of one character, without the round trip through
// ICU for ASCII, which has no marks and folds by A-Z to a-z alone: most
// transcript text is ASCII, and every line shown is searched on each key.
void appendFolded(std::string& out, std::string_view character) {
    if (isASCII(character)) {
        for (const char c : character)
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    } else {
        out += platform::text::foldCaseAndDiacritics(character);
    }
}

// The UTF-16 units of well-formed UTF-8: one per code point, two for those
// written in four bytes.
int utf16Length(std::string_view utf8) {
    int units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

void append(StyledLineText& line, const QString& run, const QTextCharFormat& format) {
    if (run.isEmpty()) return;
    line.formats.append({static_cast<int>(line.text.size()), static_cast<int>(run.size()), format});
    line.text += run;
}

}  // namespace

StyledLineText makeLineText(const std::vector<Model::LineSegment>& segments, bool showFiller,
                            const LineTextColors& colors) {
    using Kind = Model::LineSegment::Kind;
    StyledLineText line;
    for (const auto& segment : segments) {
        const QString run = QString::fromStdString(segment.text);
        QTextCharFormat format;
        switch (segment.kind) {
            case Kind::plain:
                format.setForeground(colors.base);
                break;
            case Kind::glossary:
                format.setForeground(colors.base);
                format.setUnderlineStyle(QTextCharFormat::DotLine);
                format.setUnderlineColor(Tok::t3().color(colors.scheme));
                break;
            case Kind::filler:
                if (!showFiller) continue;
                format.setForeground(colors.faded);
                break;
        }
        append(line, run, format);
    }
    return line;
}

void appendLangSuffix(StyledLineText& line, const QString& code, const LineTextColors& colors) {
    QTextCharFormat format;
    const ParagraphFont& tag = ParagraphFonts::mono(langTagSize, QFont::DemiBold);
    format.setFont(tag.font);
    // The offset is a share of the face's height.
    format.setBaselineOffset(langTagRise / tag.metrics.height() * 100);
    format.setForeground(colors.faded);
    line.tagStart = static_cast<int>(line.text.size());
    append(line, QStringLiteral("  ") + code, format);
}

QString shownLineText(const std::vector<Model::LineSegment>& segments, bool showFiller) {
    QString text;
    for (const auto& segment : segments) {
        if (segment.kind == Model::LineSegment::Kind::filler && !showFiller) continue;
        text += QString::fromStdString(segment.text);
    }
    return text;
}

std::vector<TextMatch> findMatches(const QString& text, const QString& wanted) {
    std::vector<TextMatch> matches;
    const std::string needle =
        platform::text::foldCaseAndDiacritics(wanted.trimmed().toStdString());
    if (needle.empty()) return matches;
    // Folded as the library's search folds, so that "khach hang" finds
    // "Khách hàng". Folding changes lengths, so the text is folded character
    // by character, keeping where each character's folded form starts and
    // where the character stands in `text`; a match maps back onto whole
    // characters. ASCII text needs no cluster breaks: each byte is one.
    const std::string utf8 = text.toStdString();
    std::vector<std::string_view> characters;
    if (isASCII(utf8)) {
        characters.reserve(utf8.size());
        for (std::size_t i = 0; i < utf8.size(); ++i)
            characters.push_back(std::string_view(utf8).substr(i, 1));
    } else {
        characters = Model::unicode::graphemes(utf8);
    }
    std::string folded;
    std::vector<std::size_t> foldedStart;  // per character, then the end
    std::vector<int> shownStart;
    int at = 0;
    for (const std::string_view character : characters) {
        foldedStart.push_back(folded.size());
        shownStart.push_back(at);
        appendFolded(folded, character);
        at += utf16Length(character);
    }
    foldedStart.push_back(folded.size());
    shownStart.push_back(at);

    const std::size_t count = characters.size();
    std::size_t first = 0;
    for (std::size_t from = folded.find(needle); from != std::string::npos;
         from = folded.find(needle, from + 1)) {
        const std::size_t to = from + needle.size();
        while (first < count && foldedStart[first] < from) ++first;
        if (first == count || foldedStart[first] != from) continue;
        // Characters that fold to nothing (a lone mark) before the match
        // stay outside it.
        while (first + 1 < count && foldedStart[first + 1] == from) ++first;
        std::size_t last = first;
        while (foldedStart[last] < to) ++last;
        if (foldedStart[last] != to) continue;
        matches.push_back({shownStart[first], shownStart[last] - shownStart[first]});
        // The next match starts after this one.
        from = to - 1;
    }
    return matches;
}

std::string glossaryTooltip(const std::vector<Model::LineSegment>& segments,
                            const std::map<std::string, std::string, std::less<>>& tips) {
    std::string out;
    for (const auto& segment : segments) {
        if (segment.kind != Model::LineSegment::Kind::glossary) continue;
        const auto found = tips.find(segment.text);
        if (found == tips.end()) continue;
        if (!out.empty()) out += '\n';
        out += segment.text + ": " + found->second;
    }
    return out;
}

}  // namespace OrvoUI::DesignSystem
