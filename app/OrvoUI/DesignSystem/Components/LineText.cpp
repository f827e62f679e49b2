#include "OrvoUI/DesignSystem/Components/LineText.h"

#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/DesignSystem/Tok.h"

#include <QTextCharFormat>

namespace OrvoUI::DesignSystem {

namespace {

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
    const QString needle = wanted.trimmed();
    std::vector<TextMatch> matches;
    if (needle.isEmpty()) return matches;
    // Case folding keeps UTF-16 lengths, so a match is as long as the needle.
    const int length = static_cast<int>(needle.size());
    for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(needle, at + length, Qt::CaseInsensitive))
        matches.push_back({static_cast<int>(at), length});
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
