/*
 * Builds rich text from a passage and its citations, and finds the citation again from a link that
 * was clicked. The two directions meet in the link: its host carries the line id, which the lookup
 * compares with each citation's own. Text from outside goes through the escaper as it is joined,
 * while the spans, anchors and styles are written around it unescaped. The chip text and the link
 * are therefore built raw and escaped once, at the point where they enter the markup.
 */
#include "OrvoUI/DesignSystem/Components/CitationMarkup.h"

#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <charconv>

namespace OrvoUI::DesignSystem {

namespace {

constexpr std::string_view noBreakSpace = "\u00A0";
constexpr std::string_view narrowNoBreakSpace = "\u202F";

// #AARRGGBB, the form the rich-text colour parser takes with an alpha.
std::string cssColor(const RGBA& rgba) {
    return toQColor(rgba).name(QColor::HexArgb).toStdString();
}

}  // namespace

// Works byte by byte on UTF-8. The special characters are ASCII, and no byte of a longer sequence
// equals an ASCII one, so other characters pass through the default case whole. The no-break
// spaces span several bytes and have to be matched before the switch.
std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(noBreakSpace)) {
            escaped += "&nbsp;";
            // The loop's own increment takes the last byte, so one less is skipped here: U+00A0 is
            // two bytes in UTF-8, and i moves on by one.
            i += noBreakSpace.size() - 1;
            continue;
        }
        if (rest.starts_with(narrowNoBreakSpace)) {
            escaped += "&#8239;";
            i += narrowNoBreakSpace.size() - 1;
            continue;
        }
        switch (text[i]) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            case '\n':
                escaped += "<br/>";
                break;
            default:
                escaped += text[i];
        }
    }
    return escaped;
}

// Not escaped here: the caller that puts it into an attribute does that, and the validity check
// needs the raw form.
std::string citationLink(const Model::Citation& citation) {
    return "orvo-cite://" + citation.lineID + "?t=" + citation.time;
}

// A label "Anna Berg" with the time "12:34" gives the caption "Anna Berg · 12:34", whose spaces
// all turn into no-break ones, so the chip offers no ordinary space to wrap at. Without a label
// the caption is the time alone.
std::string citationChipText(const Model::Citation& citation) {
    std::string caption = citation.label ? *citation.label + " · " : std::string();
    caption += citation.time;
    std::string chip(narrowNoBreakSpace);
    chip += "▸";
    chip += narrowNoBreakSpace;
    for (const char c : caption) {
        if (c == ' ') {
            chip += noBreakSpace;
        } else {
            chip += c;
        }
    }
    chip += narrowNoBreakSpace;
    return chip;
}

std::string citationMarkup(std::string_view lead, std::string_view text,
                           const std::vector<Model::Citation>& cites, std::string_view trailing,
                           const CitationMarkupStyle& style) {
    // Runs of spaces stay as written, and still offer their breaks.
    std::string markup = "<span style=\"white-space:pre-wrap\">";
    markup += escapeHtml(lead);
    markup += escapeHtml(text);
    if (!cites.empty()) {
        // "%.4g" without the process locale, which would make it "10,5pt".
        char points[32];
        // Four significant digits: 10.5 is written "10.5" and 10.12345 as "10.12". to_chars adds
        // no terminating zero, so the string below has to end at written.ptr.
        const auto written = std::to_chars(points, points + sizeof points, style.chipPoints,
                                           std::chars_format::general, 4);
        const std::string font =
            "font-family:'JetBrains Mono';font-size:" + std::string(points, written.ptr) +
            "pt;font-weight:500;";
        const std::string chipStyle =
            font + "color:" + cssColor(Tok::accentText().rgba(style.scheme)) +
            ";background-color:" + cssColor(Tok::accentSoft().rgba(style.scheme));
        const std::string focusedStyle =
            font + "color:" + FixedColor::onAccent().name(QColor::HexArgb).toStdString() +
            ";background-color:" + cssColor(Tok::accentButton().rgba(style.scheme));
        for (std::size_t at = 0; at < cites.size(); ++at) {
            const Model::Citation& cite = cites[at];
            // These spaces stand outside the chip's span, so they carry no background and the line
            // can break before the chip.
            markup += "  ";
            // The sign is tested before the cast, since -1 as a size_t would be a huge index. An
            // index past the end matches no chip.
            const bool focused =
                style.focusedChip >= 0 && at == static_cast<std::size_t>(style.focusedChip);
            const std::string chip = "<span style=\"" + (focused ? focusedStyle : chipStyle) +
                                     "\">" + escapeHtml(citationChipText(cite)) + "</span>";
            const std::string link = citationLink(cite);
            // A line id that makes no valid URL, such as one with a space in it, still shows its
            // chip, but without an anchor to click.
            if (QUrl(QString::fromStdString(link), QUrl::StrictMode).isValid()) {
                markup += "<a href=\"" + escapeHtml(link) + "\" style=\"text-decoration:none\">" +
                          chip + "</a>";
            } else {
                markup += chip;
            }
        }
    }
    markup += escapeHtml(trailing);
    markup += "</span>";
    return markup;
}

std::optional<Model::Citation> citationForLink(const QUrl& link,
                                               const std::vector<Model::Citation>& cites) {
    if (!link.isValid()) {
        return std::nullopt;
    }
    // Compared as text with the raw line id; scheme and query play no part, so a changed time in
    // the link still finds the citation.
    const std::string host = link.host(QUrl::FullyEncoded).toStdString();
    const auto found = std::find_if(cites.begin(), cites.end(), [&](const Model::Citation& cite) {
        return cite.lineID == host;
    });
    if (found == cites.end()) {
        return std::nullopt;
    }
    return *found;
}

}  // namespace OrvoUI::DesignSystem
