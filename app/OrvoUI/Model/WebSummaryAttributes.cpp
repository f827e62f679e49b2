// Which attributes of a kept web summary element survive, in what form, and
// the escaping of text and attribute values.
#include "OrvoUI/Model/HTMLTokens.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace OrvoUI::Model::WebSummarySanitizer {
namespace {

using unicode::Regex;

bool matches(const Regex& pattern, std::string_view text) {
    // A pattern ICU gave up on counts as no match, so the value is refused rather than let
    // through.
    return pattern.find(text).value_or(false);
}

const Regex& urlRef() {
    // Ends in \z because $ would also match before a final line break. The 41 characters allowed
    // for the id exclude the "w-", so an id at the limit still passes after namespacedID() has
    // lengthened it.
    static const Regex r(R"(^url\(#((?:w-)?[a-z][a-z0-9-]{0,40})\)\z)");
    return r;
}

bool numberList(std::string_view v) {
    static const Regex r("^[-+0-9.,eE%\\t\\n\\f\\r ]+\\z");
    // The size is tested first, so the matcher never runs on a longer text. The pattern checks the
    // characters alone, not how they form numbers.
    return v.size() <= 1000 && matches(r, v);
}

bool length(std::string_view v) {
    // A unit must touch the number and a point needs a digit after it: "-.5em" and "1e3px" pass,
    // "5." and "5 px" do not.
    static const Regex r(R"(^[-+]?([0-9]+(\.[0-9]+)?|\.[0-9]+)(e[-+]?[0-9]+)?(px|em|%)?\z)");
    return v.size() <= 64 && matches(r, v);
}

bool fraction(std::string_view v) {
    static const Regex r(R"(^[-+]?([0-9]+(\.[0-9]+)?|\.[0-9]+)(e[-+]?[0-9]+)?%?\z)");
    return v.size() <= 64 && matches(r, v);
}

bool keyword(std::string_view v) {
    static const Regex r("^[a-zA-Z-]{1,24}\\z");
    return v.size() <= 64 && matches(r, v);
}

bool pathData(std::string_view v) {
    static const Regex r("^[MmLlHhVvCcSsQqTtAaZz0-9.,eE+\\-\\t\\n\\f\\r ]+\\z");
    return v.size() <= 4096 && matches(r, v);
}

using Check = bool (*)(std::string_view);

// Maps each SVG attribute that may survive to the check for its value; the lower-case keys must
// match the token's name exactly. attributes() drops a name missing here, but rejects the page
// when a listed one fails its check, so adding a name also makes bad values of it fatal.
const std::unordered_map<std::string_view, Check>& svgAttributes() {
    static const std::unordered_map<std::string_view, Check> table = [] {
        std::unordered_map<std::string_view, Check> t;
        for (std::string_view n : {"viewbox", "points", "stroke-dasharray", "dx", "dy"})
            t.emplace(n, numberList);
        for (std::string_view n :
             {"width", "height",       "x",      "y",         "x1",          "y1",
              "x2",    "y2",           "cx",     "cy",        "r",           "rx",
              "ry",    "stroke-width", "offset", "font-size", "markerwidth", "markerheight",
              "refx",  "refy"})
            t.emplace(n, length);
        for (std::string_view n : {"opacity", "fill-opacity", "stroke-opacity", "stop-opacity"})
            t.emplace(n, fraction);
        for (std::string_view n : {"fill", "stroke", "stop-color", "clip-path", "marker-start",
                                   "marker-end", "marker-mid"})
            t.emplace(n, paint);
        t.emplace("font-weight", fontWeight);
        for (std::string_view n :
             {"stroke-linecap", "stroke-linejoin", "text-anchor", "dominant-baseline", "font-style",
              "gradientunits", "orient", "markerunits", "preserveaspectratio", "role", "fill-rule"})
            t.emplace(n, keyword);
        t.emplace("d", pathData);
        t.emplace("transform", transform);
        t.emplace("gradienttransform", transform);
        return t;
    }();
    return table;
}

// Restores the mixed-case spelling that SVG defines, since lookups use lower case. A name without
// an entry comes back as it is, so the result may view the argument and must not outlive it.
std::string_view svgAttributeCase(std::string_view name) {
    static const std::unordered_map<std::string_view, std::string_view> table = {
        {"viewbox", "viewBox"},
        {"gradientunits", "gradientUnits"},
        {"gradienttransform", "gradientTransform"},
        {"markerwidth", "markerWidth"},
        {"markerheight", "markerHeight"},
        {"refx", "refX"},
        {"refy", "refY"},
        {"markerunits", "markerUnits"},
        {"preserveaspectratio", "preserveAspectRatio"},
    };
    const auto it = table.find(name);
    return it == table.end() ? name : it->second;
}

bool inSet(std::string_view word, std::initializer_list<std::string_view> set) {
    for (std::string_view w : set)
        if (w == word) return true;
    return false;
}

const std::unordered_set<std::string_view>& classes() {
    static const std::unordered_set<std::string_view> set = {
        "lead",     "headline", "card",     "cards", "grid",  "kpi",     "kpi-value", "kpi-label",
        "decision", "action",   "question", "risk",  "owner", "due",     "tag",       "muted",
        "callout",  "timeline", "step",     "done",  "open",  "two-col", "subject",   "note"};
    return set;
}

const std::unordered_set<std::string_view>& classes2() {
    static const std::unordered_set<std::string_view> set = {
        "figure", "wide",   "hero",   "quote", "for",    "against", "neutral", "highlight",
        "good",   "bad",    "warn",   "info",  "accent", "c1",      "c2",      "c3",
        "c4",     "c5",     "c6",     "c7",    "c8",     "label",   "axis",    "faint",
        "strong", "center", "matrix", "scale", "stance", "flow",    "chips",   "big"};
    return set;
}

// A decimal integer (optional sign, then digits) from 1 to 12.
bool spanCount(std::string_view v) {
    std::string_view digits = v;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    // Only digits may follow the sign, since from_chars would itself take a minus: "--5" would be
    // read as -5 and then negated to 5.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    if (v[0] == '-') n = -n;
    return n >= 1 && n <= 12;
}

// An id inside SVG content moves into the page's own "w-" namespace, so it
// cannot point at ids of the page shell around it.
std::string namespacedID(std::string_view id) {
    // An id that already has the prefix is unchanged, so sanitizing a page twice does not add it
    // twice. Ids and url(#...) references both go through here and still meet: "a" becomes "w-a"
    // in both.
    return id.starts_with("w-") ? std::string(id) : "w-" + std::string(id);
}

}  // namespace

std::string_view trimAttributeSpace(std::string_view s) {
    const auto first = s.find_first_not_of(attributeSpace);
    // Without this return, text made only of space would reach substr with npos and throw.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(attributeSpace) - first + 1);
}

// Used for text and for double-quoted attribute values alike, so quotes are replaced as well as
// the markup characters. The input must be unescaped text, because an ampersand that already
// starts a character reference would be escaped again. Invalid UTF-8 arrives from scalars() as
// U+FFFD.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char32_t c : unicode::scalars(text)) {
        switch (c) {
            case U'"':
                out += "&quot;";
                continue;
            case U'&':
                out += "&amp;";
                continue;
            case U'\'':
                out += "&#39;";
                continue;
            case U'<':
                out += "&lt;";
                continue;
            case U'>':
                out += "&gt;";
                continue;
            case U'\t':
            case U'\n':
            case U'\r':
                out.push_back(static_cast<char>(c));
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF) continue;
        unicode::appendUtf8(out, c);
    }
    return out;
}

// Refuses markup characters instead of escaping them. The limit counts code points, not bytes, and
// empty text passes, so a caller that needs a name tests for that itself, as component() does for
// data-tab.
bool label(std::string_view text) {
    const std::u32string s = unicode::scalars(text);
    if (s.size() > 80) return false;
    for (char32_t c : s)
        if (c == U'<' || c == U'>' || c == U'"' || c == U'&' || c < 0x20 || c == 0x7F) return false;
    return true;
}

bool value(std::string_view text) {
    static const Regex r(R"(^[-+]?([0-9]+(\.[0-9]+)?|\.[0-9]+)([eE][-+]?[0-9]{1,3})?\z)");
    // The pattern runs before the conversion because from_chars also reads words such as "inf" and
    // "nan". A match guarantees the first character that the next test reads.
    if (text.size() > 64 || !matches(r, text)) return false;
    std::string_view number = text;
    // from_chars accepts a leading minus but no plus.
    if (number[0] == '+') number.remove_prefix(1);
    double v = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), v);
    // Out-of-range exponents report an error instead of an infinity.
    if (error != std::errc() || end != number.data() + number.size()) return false;
    // The bound is exclusive and applies to both signs: "9e11" passes, "1e12" and "-1e12" do not.
    return std::isfinite(v) && std::fabs(v) < 1e12;
}

// Serves clip paths and markers as well as colours, hence the url form, which can point only at an
// id in the page. Colour names are checked for shape, not against a list: a word of up to 24
// letters passes.
bool paint(std::string_view text) {
    if (text.size() > 64) return false;
    if (text == "none" || text == "currentColor" || text == "transparent") return true;
    static const Regex hex("^#[0-9a-fA-F]{3,8}\\z");
    static const Regex rgb("^rgba?\\([0-9.,%\\t\\n\\f\\r ]{1,40}\\)\\z");
    static const Regex var("^var\\(--[a-zA-Z0-9-]{1,24}\\)\\z");
    static const Regex name("^[a-zA-Z]{1,24}\\z");
    return matches(hex, text) || matches(rgb, text) || matches(var, text) ||
           matches(urlRef(), text) || matches(name, text);
}

// "bold" passes as a keyword and "700" as a number; "450" fails because only multiples of 100
// count.
bool fontWeight(std::string_view text) {
    if (keyword(text)) return true;
    if (text.size() != 3) return false;
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 3, n);
    return error == std::errc() && end == text.data() + 3 && n >= 100 && n <= 900 && n % 100 == 0;
}

bool transform(std::string_view text) {
    // One or more functions in a row, with space allowed after each but no comma between them:
    // "rotate(45) scale(2)" passes. Function names are case-sensitive.
    static const Regex r(std::string("^((translate|scale|rotate|matrix|skewX|skewY)\\([-+0-9.,eE") +
                         "\\t\\n\\f\\r " + "]{1,200}\\)[" + "\\t\\n\\f\\r " + "]*)+\\z");
    return text.size() <= 400 && matches(r, text);
}

// Decides one attribute of an HTML element: the result is the value to write, and nothing means
// that this attribute alone is dropped while the page goes on. A pair that no rule names gets
// nothing too.
std::optional<std::string> component(std::string_view element, std::string_view attribute,
                                     std::string_view v) {
    const auto accept = [&](bool ok) -> std::optional<std::string> {
        if (!ok) return std::nullopt;
        return std::string(v);
    };
    // For attributes that work by being present: the given value is discarded, so data-tabs="x" on
    // a div is written as data-tabs="".
    const auto empty = [](bool ok) -> std::optional<std::string> {
        if (!ok) return std::nullopt;
        return std::string();
    };
    if (element == "figure" && attribute == "data-chart")
        return accept(inSet(v, {"bar", "stacked", "donut", "gauge", "compare", "line"}));
    // Twelve counts what a reader sees as characters, while label() still limits the code points,
    // as one cluster may hold many.
    if ((element == "figure" || element == "data") && attribute == "data-unit")
        return accept(unicode::graphemes(v).size() <= 12 && label(v));
    if (element == "pre" && attribute == "data-diagram") return accept(v == "mermaid");
    if (element == "data" && attribute == "value") return accept(value(v));
    if (element == "progress" && (attribute == "value" || attribute == "max"))
        return accept(value(v));
    if (element == "meter" && (attribute == "value" || attribute == "max" || attribute == "min"))
        return accept(value(v));
    if (element == "data" && (attribute == "data-label" || attribute == "data-group"))
        return accept(label(v));
    if (attribute == "data-tabs" || attribute == "data-steps" || attribute == "data-debate")
        return empty(inSet(element, {"div", "section", "ol", "ul"}));
    if (attribute == "data-tab")
        return accept((element == "section" || element == "div") && !v.empty() && label(v));
    if (attribute == "data-side") return accept(inSet(v, {"for", "against", "neutral"}));
    if (attribute == "data-who") return accept(label(v));
    if (element == "details" && attribute == "open") return empty(true);
    if (element == "abbr" && attribute == "title") return accept(label(v));
    if ((element == "td" || element == "th") && (attribute == "colspan" || attribute == "rowspan"))
        return accept(spanCount(v));
    return std::nullopt;
}

// Builds the attribute text of one start tag, each entry led by a space; nothing means the whole
// page must be rejected, which only SVG ids and values can cause. The map is sorted by name, so
// the output order does not depend on the order in the page.
std::optional<std::string> attributes(std::string_view element,
                                      const std::map<std::string, std::string>& map,
                                      std::int64_t version, bool svg) {
    std::string out;
    for (const auto& [name, raw] : map) {
        const std::string_view v = trimAttributeSpace(raw);
        if (name == "class") {
            std::string kept;
            for (std::string_view word : unicode::wordsSeparatedByWhiteSpace(v)) {
                if (classes().contains(word) || (version >= 2 && classes2().contains(word))) {
                    if (!kept.empty()) kept.push_back(' ');
                    kept.append(word);
                }
            }
            if (!kept.empty()) out += " class=\"" + escape(kept) + "\"";
            continue;
        }
        // data-line is skipped because Run::open writes it itself, after checking the id of a
        // cite. Below version 2 only class survives.
        if (name == "data-line" || version < 2) continue;
        if (!svg) {
            if (const auto written = component(element, name, v))
                out += " " + name + "=\"" + escape(*written) + "\"";
            continue;
        }
        if (name == "id") {
            static const Regex idPattern("^(?:w-)?[a-z][a-z0-9-]{0,40}\\z");
            if (!matches(idPattern, v)) return std::nullopt;
            out += " id=\"" + namespacedID(v) + "\"";
            continue;
        }
        const auto check = svgAttributes().find(name);
        // A name outside the table, onclick or style for example, costs only the attribute and not
        // the page.
        if (check == svgAttributes().end()) continue;
        // Checked also as it will be written: escaping drops a form feed,
        // and the page must read the same when it is sanitized again.
        std::string written = escape(v);
        if (!check->second(v) || !check->second(written)) return std::nullopt;
        // Five characters precede the id and one follows: "url(#a)" has length 7, so substr(5, 1)
        // gives "a" and "url(#w-a)" is written.
        if (matches(urlRef(), written))
            written = "url(#" +
                      namespacedID(std::string_view(written).substr(5, written.size() - 6)) + ")";
        out += " " + std::string(svgAttributeCase(name)) + "=\"" + written + "\"";
    }
    return out;
}

}  // namespace OrvoUI::Model::WebSummarySanitizer
