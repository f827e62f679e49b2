/*
 * Builds a transcript line's text along with the format ranges that style it, and finds matches
 * and glossary tips for the same line. makeLineText joins the segments and appendLangSuffix then
 * adds the tag at the end, both through append. shownLineText follows the same filler rule without
 * formats, so with the same `showFiller` a match found in its text has the same offsets in the
 * styled line, tag or no tag.
 */
#include "OrvoUI/DesignSystem/Components/LineText.h"

#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/FoldedSearch.h"
#include "OrvoUI/Model/Utf16Text.h"

#include <QTextCharFormat>

#include <string>

namespace OrvoUI::DesignSystem {

namespace {

void append(StyledLineText& line, const QString& run, const QTextCharFormat& format) {
    if (run.isEmpty()) return;
    // Must come before the text grows, since the range starts at the old length: after "ab", the
    // run "cde" gets start 2 and length 3.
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
                // Goes on to the next segment, past the append below; a `break` here would add the
                // hidden word without a colour.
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
    // Taken before the append, so it marks the two blanks ahead of the code: after 10 units of
    // text it is 10, and the code itself starts at 12.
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
    const std::string needle = wanted.trimmed().toStdString();
    if (needle.empty()) return matches;
    const std::string utf8 = text.toStdString();
    const auto found = Model::foldedMatches(utf8, needle);
    // Built only once something matched, so a text without a match skips the conversion.
    if (found.empty()) return matches;
    // The view counts UTF-16 units.
    const Model::utf16::Index units(utf8);
    for (const auto& range : found) {
        // Both ends are converted and the length is their difference, as bytes and units differ:
        // "é" as one composed character is two bytes but one unit, so a match on it at the start
        // of a text gets start 0 and length 1.
        const auto begin = static_cast<int>(units.unitOfByte[range.begin]);
        matches.push_back({begin, static_cast<int>(units.unitOfByte[range.end]) - begin});
    }
    return matches;
}

std::string glossaryTooltip(const std::vector<Model::LineSegment>& segments,
                            const std::map<std::string, std::string, std::less<>>& tips) {
    std::string out;
    for (const auto& segment : segments) {
        if (segment.kind != Model::LineSegment::Kind::glossary) continue;
        // Looked up for each run, so a term that stands twice in the line gives its tip twice.
        const auto found = tips.find(segment.text);
        if (found == tips.end()) continue;
        if (!out.empty()) out += '\n';
        out += segment.text + ": " + found->second;
    }
    return out;
}

}  // namespace OrvoUI::DesignSystem
