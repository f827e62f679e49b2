/*
 * Checks the sanitizer's lower layers one at a time: escaping, the yes-or-no checks on a value,
 * single HTML attributes, and the attribute text of a whole tag. These build on each other, since
 * attributes() decides with such checks what to write and returns escaped text that starts with a
 * space, ready to follow the tag name. HTML and SVG treat a bad value differently: HTML leaves the
 * attribute out, while SVG gives no result at all. Comparing exact strings also fixes the order
 * and spelling of the output.
 */
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;
namespace S = WebSummarySanitizer;

TEST(WebSummaryAttributes, Escape) {
    EXPECT_EQ(S::escape("<a href='x'>"), "&lt;a href=&#39;x&#39;&gt;");
    EXPECT_EQ(S::escape("\"&"), "&quot;&amp;");
    // Control characters, DEL and the noncharacters U+FFFE and U+FFFF vanish instead of turning
    // into a replacement character, which is kept for invalid bytes.
    EXPECT_EQ(S::escape("a\x07"
                        "b\xEF\xBF\xBF"
                        "c\xEF\xBF\xBE"
                        "d\x7F"
                        "e\x01"),
              "abcde");
    // Tab, line feed and carriage return are the control characters that survive escaping.
    EXPECT_EQ(S::escape("t\tn\nr\r"), "t\tn\nr\r");
    EXPECT_EQ(S::escape("caf\xC3\xA9 \xF0\x9F\x99\x82"), "caf\xC3\xA9 \xF0\x9F\x99\x82");
    EXPECT_EQ(S::escape("bad\xFF"), "bad\xEF\xBF\xBD");  // invalid bytes never pass through
}

TEST(WebSummaryAttributes, ValueChecks) {
    struct Case {
        // Rows name just the checks that accept the text, so a check that wrongly starts to accept
        // something fails here too.
        std::string text;
        // What each check accepts; unnamed ones refuse.
        bool label = false, value = false, paint = false, fontWeight = false, transform = false;
    };
    // Numbers must stay below 10^12 in size: 999999999999 passes as a value, while 1000000000000
    // and "1e12" do not. "1." fails for want of a digit after the point, and "1e1000" is too large
    // for a double. Font weights are compared as text, so "0600" is refused where "600" passes. A
    // label takes up to 80 characters, may be empty, and refuses "<" and "&".
    const std::vector<Case> cases = {
        {.text = "1e3", .label = true, .value = true},
        {.text = "-.5", .label = true, .value = true},
        {.text = "1e12", .label = true},
        {.text = "1.", .label = true},
        {.text = "1e1000", .label = true},
        {.text = "1000000000000", .label = true},
        {.text = "999999999999", .label = true, .value = true},
        {.text = "600", .label = true, .value = true, .fontWeight = true},
        {.text = "650", .label = true, .value = true},
        {.text = "1000", .label = true, .value = true},
        {.text = "0600", .label = true, .value = true},
        {.text = "bold", .label = true, .paint = true, .fontWeight = true},
        {.text = "#fff", .label = true, .paint = true},
        {.text = "#ggg", .label = true},
        {.text = "rgba(1, 2, 3, 50%)", .label = true, .paint = true},
        {.text = "var(--accent-1)", .label = true, .paint = true},
        {.text = "url(#grad)", .label = true, .paint = true},
        {.text = "url(x.svg)", .label = true},
        {.text = "url(#Grad)", .label = true},
        {.text = "currentColor", .label = true, .paint = true, .fontWeight = true},
        {.text = "translate(10, 20) scale(2)", .label = true, .transform = true},
        {.text = "translate(10,20)rotate(5)", .label = true, .transform = true},
        {.text = "translate()", .label = true},
        {.text = "url(javascript:alert(1))", .label = true},
        {.text = "a<b"},
        {.text = "a&b"},
        {.text = "", .label = true},
        {.text = std::string(80, 'x'), .label = true},
        {.text = std::string(81, 'x')},
    };
    // Each text goes through all five checks, because one text can be good for one use and bad for
    // another: "650" is a value but no font weight.
    for (const auto& c : cases) {
        EXPECT_EQ(S::label(c.text), c.label) << c.text;
        EXPECT_EQ(S::value(c.text), c.value) << c.text;
        EXPECT_EQ(S::paint(c.text), c.paint) << c.text;
        EXPECT_EQ(S::fontWeight(c.text), c.fontWeight) << c.text;
        EXPECT_EQ(S::transform(c.text), c.transform) << c.text;
    }
}

TEST(WebSummaryAttributes, HTMLComponents) {
    struct Case {
        std::string element, attribute, value;
        // No value means the attribute is left out; an empty string means it is written with an
        // empty value, as for "open".
        std::optional<std::string> written;
    };
    // Spans must be whole numbers from 1 to 12, but the text is written as it came, so "+3" stays
    // "+3". The element matters as much as the name: colspan is refused on p and data-tab on span.
    // For flags such as open and data-tabs the given value is discarded, so "no" still turns the
    // flag on.
    const std::vector<Case> cases = {
        {"td", "colspan", "3", "3"},
        {"td", "colspan", "+3", "+3"},
        {"th", "rowspan", "12", "12"},
        {"td", "colspan", "0", std::nullopt},
        {"td", "colspan", "13", std::nullopt},
        {"td", "colspan", "-1", std::nullopt},
        {"td", "colspan", "3.0", std::nullopt},
        {"p", "colspan", "3", std::nullopt},
        {"figure", "data-unit", "123456789012", "123456789012"},
        {"figure", "data-unit", "1234567890123", std::nullopt},
        {"figure", "data-chart", "donut", "donut"},
        {"figure", "data-chart", "pie", std::nullopt},
        {"pre", "data-diagram", "mermaid", "mermaid"},
        {"pre", "data-diagram", "dot", std::nullopt},
        {"pre", "data-side", "for", "for"},  // pre continues with the later rows
        {"details", "open", "no", ""},
        {"div", "data-tabs", "whatever", ""},
        {"span", "data-tabs", "", std::nullopt},
        {"section", "data-tab", "Overview", "Overview"},
        {"section", "data-tab", "", std::nullopt},
        {"span", "data-tab", "x", std::nullopt},
        {"abbr", "title", "Know Your Customer", "Know Your Customer"},
        {"abbr", "title", "<b>", std::nullopt},
        {"p", "title", "x", std::nullopt},
        {"data", "value", "1e3", "1e3"},
        {"meter", "min", "-.5", "-.5"},
        {"progress", "min", "1", std::nullopt},
        {"data", "data-group", "Q1", "Q1"},
        {"li", "data-who", "Anna", "Anna"},
        {"li", "data-side", "maybe", std::nullopt},
        {"p", "onclick", "x()", std::nullopt},
        {"p", "style", "color:red", std::nullopt},
        {"p", "href", "https://x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::component(c.element, c.attribute, c.value), c.written)
            << c.element << " " << c.attribute;
}

TEST(WebSummaryAttributes, AttributeTexts) {
    struct Case {
        std::string element;
        // Names are stored in lower case and the spelling SVG needs is restored on writing, so
        // viewbox comes out as viewBox and refx as refX.
        std::map<std::string, std::string> attributes;
        std::int64_t version;
        bool svg;
        // An empty text means there is nothing to write and the tag stays; no value means a bad
        // SVG value, which the caller must treat as a refusal.
        std::optional<std::string> text;
    };
    // Unknown classes are dropped one by one: "lead  zz-x kpi" leaves "lead kpi", and with none
    // left the attribute goes too. Ids and url(#...) references both gain the prefix "w-", so they
    // still find each other, and an id that already has it is left alone, which lets output be
    // processed again. An unknown SVG attribute such as onload is skipped, whereas a bad value of
    // a known one, such as id "Chart", gives no result. In the last row, dropping the control
    // character leaves three numbers where viewBox takes four.
    const std::vector<Case> cases = {
        {"p", {{"class", "lead  zz-x kpi"}}, 2, false, " class=\"lead kpi\""},
        {"p", {{"class", "figure lead"}}, 1, false, " class=\"lead\""},
        {"p", {{"class", "zz"}}, 2, false, ""},
        {"p", {{"class", "lead lead"}}, 1, false, " class=\"lead lead\""},
        {"figure", {{"data-chart", "bar"}, {"class", "figure"}}, 1, false, ""},
        {"li", {{"data-side", "for"}, {"title", "x"}, {"data-tab", "t"}}, 1, false, ""},
        {"section",
         {{"title", "t"}, {"class", "card"}, {"data-tab", "A"}, {"data-side", "for"}},
         2,
         false,
         " class=\"card\" data-side=\"for\" data-tab=\"A\""},
        {"details", {{"open", "no"}}, 2, false, " open=\"\""},
        {"cite", {{"data-line", "L1"}}, 2, false, ""},
        {"p", {{"data-who", " \t Anna \n"}}, 2, false, " data-who=\"Anna\""},
        {"rect", {{"id", "chart1"}}, 2, true, " id=\"w-chart1\""},
        {"rect", {{"id", "w-chart1"}}, 2, true, " id=\"w-chart1\""},
        {"rect", {{"id", "Chart"}}, 2, true, std::nullopt},
        {"rect", {{"id", "1chart"}}, 2, true, std::nullopt},
        {"rect", {{"fill", "url(#grad)"}}, 2, true, " fill=\"url(#w-grad)\""},
        {"rect", {{"fill", "url(#w-grad)"}}, 2, true, " fill=\"url(#w-grad)\""},
        {"rect", {{"fill", "url(x.svg)"}}, 2, true, std::nullopt},
        {"rect", {{"onload", "alert(1)"}, {"href", "#x"}, {"style", "x"}}, 2, true, ""},
        {"text", {{"font-weight", "600"}}, 2, true, " font-weight=\"600\""},
        {"text", {{"font-weight", "650"}}, 2, true, std::nullopt},
        {"svg",
         {{"viewbox", "0 0 10 10"}, {"preserveaspectratio", "xMidYMid"}},
         2,
         true,
         " preserveAspectRatio=\"xMidYMid\" viewBox=\"0 0 10 10\""},
        {"svg", {{"preserveaspectratio", "xMidYMid meet"}}, 2, true, std::nullopt},
        {"marker", {{"refx", "5"}}, 2, true, " refX=\"5\""},
        {"rect",
         {{"class", "c1 bogus"}, {"width", "1e2px"}},
         2,
         true,
         " class=\"c1\" width=\"1e2px\""},
        {"rect",
         {{"width", "1E2"}},
         2,
         true,
         std::nullopt},  // lengths admit a lower-case exponent only
        {"polyline", {{"points", "1E2,3"}}, 2, true, " points=\"1E2,3\""},
        // A form feed inside a value is dropped by escaping; the check sees the written value.
        {"rect", {{"fill", "rgba(\f)"}}, 2, true, std::nullopt},
        {"path", {{"d", "M0 0\fL1 1"}}, 2, true, " d=\"M0 0L1 1\""},
        {"svg", {{"viewbox", "\x14 0 10 10"}}, 2, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::attributes(c.element, c.attributes, c.version, c.svg), c.text) << c.element;
}
