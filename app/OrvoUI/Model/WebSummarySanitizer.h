#pragma once
// The one gate every AI-written web summary page passes before it is stored
// or shown: the page is rebuilt from an allow-list, element by element, into
// a well-nested fragment that cannot run script, load anything or cite lines
// that do not exist — or it is rejected as a whole.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace OrvoUI::Model::WebSummarySanitizer {

inline constexpr std::size_t maxBytes = 60000;    // versions 1 and below
inline constexpr std::size_t maxBytes2 = 120000;  // versions 2 and above
inline constexpr std::size_t maxOpenElements = 256;
inline constexpr std::size_t maxSVGElements = 400;
inline constexpr std::size_t maxDiagramBytes = 4000;

struct Result {
    std::string html;                    // trimmed of white space at both ends
    std::vector<std::string> citations;  // distinct cited line ids, in order of first appearance

    bool operator==(const Result&) const = default;
};

// The sanitized page, or nothing when it is rejected: too long for its
// version (before or after rebuilding), containing U+0000, nested too deep,
// too many SVG elements, too much diagram text, an SVG id or checked SVG
// attribute value that fails its rule, a citation of a line not in
// `allowedLines` (or without one), nothing left, or no citation although one
// is required. Everything else is repaired silently.
std::optional<Result> sanitize(std::string_view html,
                               const std::unordered_set<std::string>& allowedLines,
                               std::int64_t version, bool requireCitation);

// Attribute rules (also used on their own by tests and the page view).

// Space, tab, line feed, carriage return, form feed and vertical tab.
inline constexpr std::string_view attributeSpace = " \t\n\r\f\v";
std::string_view trimAttributeSpace(std::string_view value);

// HTML-safe text: " & ' < > become references; control characters other than
// tab and line breaks, U+007F, U+FFFE and U+FFFF are removed.
std::string escape(std::string_view text);
// At most 80 code points, none of < > " & or control characters.
bool label(std::string_view text);
// A plain decimal number below 1e12 in magnitude.
bool value(std::string_view text);
bool paint(std::string_view text);
bool fontWeight(std::string_view text);
bool transform(std::string_view text);
// The value to write for an HTML element's attribute: empty for an attribute
// written without a value, nothing to leave it out.
std::optional<std::string> component(std::string_view element, std::string_view attribute,
                                     std::string_view value);
// The attribute text of a kept element (" name=\"value\"" each, in name
// order), or nothing when the element, and with it the page, is rejected.
std::optional<std::string> attributes(std::string_view element,
                                      const std::map<std::string, std::string>& attributes,
                                      std::int64_t version, bool svg);

}  // namespace OrvoUI::Model::WebSummarySanitizer
