#pragma once
// The summary's styled text in a QTextDocument and back. The summary
// attributes ride on character formats under user properties, so that the
// text read back from the document serialises to the same Markdown; the look
// (font, colour token, paragraph spacing) is resolved for the theme's scheme
// when the text goes in. Main thread, like the document.

#include "OrvoUI/DesignSystem/EnvironmentValues.h"
#include "OrvoUI/Model/AttributedText.h"

#include <QTextCharFormat>
#include <QTextFormat>

#include <string_view>

class QTextDocument;

namespace OrvoUI::Screens {

namespace SummaryTextProperty {
inline constexpr int block = QTextFormat::UserProperty + 1;
inline constexpr int prefix = QTextFormat::UserProperty + 2;
inline constexpr int strong = QTextFormat::UserProperty + 3;
inline constexpr int emphasis = QTextFormat::UserProperty + 4;
inline constexpr int code = QTextFormat::UserProperty + 5;
inline constexpr int marker = QTextFormat::UserProperty + 6;
inline constexpr int language = QTextFormat::UserProperty + 7;
inline constexpr int tableHeader = QTextFormat::UserProperty + 8;
inline constexpr int strikethrough = QTextFormat::UserProperty + 9;
inline constexpr int link = QTextFormat::UserProperty + 10;
inline constexpr int foreground = QTextFormat::UserProperty + 11;
inline constexpr int font = QTextFormat::UserProperty + 12;
inline constexpr int paragraph = QTextFormat::UserProperty + 13;
}  // namespace SummaryTextProperty

namespace SummaryTextDocument {

QTextCharFormat charFormat(const Model::TextAttributes& attributes,
                           DesignSystem::ColorScheme scheme);
Model::TextAttributes attributes(const QTextCharFormat& format);

// Replaces the whole content of `document` with `text`.
void fill(QTextDocument& document, const Model::AttributedText& text,
          DesignSystem::ColorScheme scheme);
// Makes `document` hold `text` as fill would, rewriting only the
// paragraphs between those it already shows at either end, in one edit.
// The document's formats must be `scheme`'s.
void update(QTextDocument& document, const Model::AttributedText& text,
            DesignSystem::ColorScheme scheme);
// Lays every paragraph touching [from, to] out in its own text's direction.
void followTextDirection(QTextDocument& document, int from, int to);
// Shows every paragraph touching [from, to] as its Markdown line reads
// it, as a fill of the text read back would: each of its units takes the
// paragraph's attributes (block, prefix, spacing, code language, table
// header) of the paragraph's first unit, with the font they give its own
// marks, and the block takes that unit's spacing, in its text's direction.
// For what an edit in the text edit leaves: typed text, a joined line.
void followParagraphs(QTextDocument& document, int from, int to, DesignSystem::ColorScheme scheme);
// The document's text with the summary attributes of every run.
Model::AttributedText read(const QTextDocument& document);

// The one test of a line prefix that makes a list item: it holds "- "
// anywhere or a number followed by ". ".
bool isListPrefix(std::string_view prefix);
bool isNumberedPrefix(std::string_view prefix);

}  // namespace SummaryTextDocument
}  // namespace OrvoUI::Screens
