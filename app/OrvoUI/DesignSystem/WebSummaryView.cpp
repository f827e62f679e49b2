/*
 * Assembles a complete HTML page for a summary as one string: policy header, stylesheet, sanitized
 * body, and a script preceded by its data as constants. The colours come mostly from the Tok
 * tokens and are written as CSS variables ahead of the fixed rules; data for the script passes
 * through a JSON encoding made fit for a script element. The resource texts and the nonce are
 * computed once and shared by later pages.
 */
#include "OrvoUI/DesignSystem/WebSummaryView.h"

#include "Crypto/Crypto.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include <QFile>

#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

std::string resourceText(const char* path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing resource means a broken build, so the program stops instead of showing a page
        // without its rules or script.
        std::fprintf(stderr, "%s is missing from the program's resources\n", path);
        std::abort();
    }
    std::string text = file.readAll().toStdString();
    // The files end in a line break that is not part of the text.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

const std::string& fixedRules() {
    static const std::string text = resourceText(":/orvo/web/WebSummaryPage.css");
    return text;
}

// The alpha through std::to_chars: printf would write "0,500" under a
// decimal-comma locale, which the page's CSS cannot read.
std::string cssColor(const RGBA& color) {
    // The cast truncates rather than rounds, so 0.5 becomes 127; channels are expected in the
    // range 0 to 1.
    const auto channel = [](double value) { return std::to_string(static_cast<int>(value * 255)); };
    char alpha[64];
    // to_chars writes no terminating null, so the string below is cut at written.ptr. An alpha of
    // 0.08 is written as 0.080.
    const auto written =
        std::to_chars(alpha, alpha + sizeof alpha, color.a, std::chars_format::fixed, 3);
    return "rgba(" + channel(color.r) + "," + channel(color.g) + "," + channel(color.b) + "," +
           std::string(alpha, written.ptr) + ")";
}

// Every number must be finite: JSON has no spelling for the others, and a
// page handed "null" for a number would draw nonsense.
bool allFinite(const nlohmann::json& json) {
    if (json.is_number_float()) return std::isfinite(json.get<double>());
    if (json.is_structured()) {
        // Iterating an object visits its values, so nested arrays and objects are both searched to
        // the end.
        for (const auto& item : json) {
            if (!allFinite(item)) return false;
        }
    }
    return true;
}

std::string boolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

const std::string& WebSummaryView::nonce() {
    // Sixteen random bytes become 32 hex digits, high half first: 0xA7 gives A7. Such text needs
    // no escaping in the policy or the attribute.
    static const std::string value = [] {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string text;
        for (const std::uint8_t byte : platform::crypto::randomBytes(16)) {
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
        return text;
    }();
    return value;
}

const std::string& WebSummaryView::scriptBody() {
    static const std::string text = resourceText(":/orvo/web/WebSummaryPage.js");
    return text;
}

std::string WebSummaryView::encodedScriptJSON(const nlohmann::json& json,
                                              std::string_view fallback) {
    // One non-finite number anywhere discards the whole value in favour of the fallback.
    if (!allFinite(json)) return Model::scriptSafeJSON(fallback);
    // Compact output with non-ASCII text kept; invalid UTF-8 is replaced, where the default
    // handler would throw.
    return Model::scriptSafeJSON(
        json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string WebSummaryView::stylesheet(bool dark, bool increasedContrast) {
    const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;
    const auto& palette = Tok::speakers();
    assert(!palette.empty() && "the speaker palette is empty");
    const OrvoColor border(RGBA(0, 0, 0, 0.09), RGBA(1, 1, 1, 0.08),
                           ColorPair{RGBA(0, 0, 0, 0.46), RGBA(1, 1, 1, 0.42)});
    const OrvoColor fill(RGBA(0, 0, 0, 0.05), RGBA(1, 1, 1, 0.08));
    const OrvoColor dangerSoft(RGBA(196.0 / 255, 39.0 / 255, 27.0 / 255, 0.08),
                               RGBA(1, 107.0 / 255, 95.0 / 255, 0.12));
    // The names are the page's, not always those of Token: accent, local and warn take the text
    // variants. The border, fill and dangerSoft above are the page's own values, so changing those
    // tokens in Tok does not alter them here.
    std::vector<std::pair<std::string, OrvoColor>> tokens = {
        {"win", Tok::color(Token::win)},
        {"surface", Tok::color(Token::surface)},
        {"t1", Tok::color(Token::t1)},
        {"t2", Tok::color(Token::t2)},
        {"t3", Tok::color(Token::t3)},
        {"border", border},
        {"fill", fill},
        {"accent", Tok::color(Token::accentText)},
        {"accentSoft", Tok::color(Token::accentSoft)},
        {"local", Tok::color(Token::localText)},
        {"localSoft", Tok::color(Token::localSoft)},
        {"warn", Tok::color(Token::warnText)},
        {"warnSoft", Tok::color(Token::warnSoft)},
        {"danger", Tok::color(Token::danger)},
        {"dangerSoft", dangerSoft},
        {"info", Tok::color(Token::info)},
        {"infoSoft", Tok::color(Token::infoSoft)},
        {"me", Tok::color(Token::me)},
    };
    // Variables count from 1 and the palette from 0, so s1 is entry 0 and s8 is entry 7.
    for (std::size_t n = 1; n <= 8; ++n)
        tokens.emplace_back("s" + std::to_string(n), palette[(n - 1) % palette.size()]);

    std::string css = ":root{";
    for (const auto& [name, color] : tokens)
        css += "--" + name + ":" + cssColor(color.rgba(scheme, increasedContrast, false)) + ";";
    css += "color-scheme:";
    // Neither the declaration nor the :root block is closed here, so the fixed rules that follow
    // have to begin by closing them.
    css += dark ? "dark" : "light";
    css += fixedRules();
    return css;
}

std::string WebSummaryView::page(const PageInput& input) {
    // The body is inserted below as raw markup, so the summary's HTML must pass through here
    // first. When there is no result, the page shows the rejection text instead.
    const auto sanitized = Model::WebSummarySanitizer::sanitize(
        input.summary.html, input.allowedLines, input.summary.version, true);
    const std::string body =
        sanitized ? sanitized->html : "<p class=\"muted\">" + std::string(rejectedText) + "</p>";
    const std::string labels = scriptJSON(input.labels, "{}");
    std::map<std::string, std::string> allowedQuotes;
    for (const auto& [line, words] : input.quotes) {
        // Keeps quotes of lines the summary may not refer to out of the page altogether.
        if (input.allowedLines.contains(line)) allowedQuotes.emplace(line, words);
    }
    const std::string quotes = scriptJSON(allowedQuotes, "{}");
    // Absent facts become a literal null, so the script constant still has an initializer.
    const std::string facts = input.facts ? scriptJSON(*input.facts, "null") : "null";
    const std::string& key = nonce();

    std::string document;
    // Room for the body plus the stylesheet, script and data; a longer page merely makes the
    // string grow.
    document.reserve(body.size() + 64000);
    document += "<!doctype html><html><head><meta charset=\"utf-8\">\n";
    document +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'nonce-" +
        key + "'; img-src data:; base-uri 'none'; form-action 'none'\">\n<style>";
    document += stylesheet(input.dark, input.increasedContrast);
    document += "</style></head>\n<body class=\"";
    document += input.editing ? "editing" : "";
    document += "\"><main id=\"page\">";
    document += body;
    // Must carry the same nonce as the policy, or the browser refuses to run the script. It stands
    // after the main element, so that element is already parsed when the script runs.
    document += "</main><script nonce=\"" + key + "\">";
    // The strict directive counts only as the function's first statement, so declarations go after
    // it. The constants are local to this function and in scope for the script body.
    document += "(function(){\n  'use strict';\n  const labels = " + labels +
                ", quotes = " + quotes + ", facts = " + facts + ";";
    document += "\n  const EDITING = " + boolText(input.editing) + ";";
    document += "\n  const PART = " + boolText(input.partEdit) + ";";
    // The sense is inverted: animate true gives reduce = false. The statement and the enclosing
    // function are left open, so the script resource has to continue from here and close the
    // function.
    document += "\n  const reduce = " + boolText(!input.animate);
    document += scriptBody();
    document += "</script></body></html>";
    return document;
}

}  // namespace OrvoUI::DesignSystem
