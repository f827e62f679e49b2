#pragma once
// The styled text of a transcript line, for QTextLayout: plain runs in the
// base colour, glossary terms underlined with a dotted line in the
// tertiary text colour of the scheme (never its increased-contrast variant),
// filler words faded or left out, and the language tag after the text in a
// small raised monospaced face. Also the glossary tooltip of a line and
// where a find stands in the text a line shows. The line view and the
// paragraph text item build their text with these.

#include "OrvoUI/DesignSystem/EnvironmentValues.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <map>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {

struct LineTextColors {
    QColor base;
    // Filler words and the language tag: the tertiary text token as the
    // environment resolves it.
    QColor faded;
    ColorScheme scheme = ColorScheme::light;
};

struct StyledLineText {
    QString text;
    // Formats over `text`; runs without one take the layout's font.
    QList<QTextLayout::FormatRange> formats;
    // Where the language tag starts in `text`, -1 for none; drawn raised.
    int tagStart = -1;
};

inline constexpr double langTagSize = 9.5;
inline constexpr double langTagRise = 2;

StyledLineText makeLineText(const std::vector<Model::LineSegment>& segments, bool showFiller,
                            const LineTextColors& colors);
// Appends two blanks and `code` as the language tag.
void appendLangSuffix(StyledLineText& line, const QString& code, const LineTextColors& colors);

// A stretch of a text, in UTF-16 units.
struct TextMatch {
    int start = 0;
    int length = 0;

    bool operator==(const TextMatch&) const = default;
};

// The text a line shows: its segments joined, filler words left out unless
// shown, as makeLineText joins them.
QString shownLineText(const std::vector<Model::LineSegment>& segments, bool showFiller);
// Each place `wanted`, trimmed, stands in `text` without regard to case or
// accents (folded as the library's search folds them), each after the one
// before and covering whole characters; none for a blank `wanted`.
std::vector<TextMatch> findMatches(const QString& text, const QString& wanted);

// One "term: tip" line per glossary run that has a tip (exact match), in
// order, joined by line feeds; empty when none has.
std::string glossaryTooltip(const std::vector<Model::LineSegment>& segments,
                            const std::map<std::string, std::string, std::less<>>& tips);

}  // namespace OrvoUI::DesignSystem
