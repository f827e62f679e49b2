/*
 * Checks a forgiving HTML tokenizer that turns markup into a flat stream of text, open and close
 * tokens and does not reject broken input. HTMLTokens is pulled with next() until it returns
 * nothing, and the tests compare the whole stream with one built from small helpers. The static
 * decode, which resolves character references, is also tested on its own.
 */
#include "OrvoUI/Model/HTMLTokens.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;
using Token = HTMLTokens::Token;
using TokenKind = Token::Kind;

namespace {

std::vector<Token> tokens(std::string_view html) {
    HTMLTokens t(html);
    std::vector<Token> out;
    while (auto token = t.next()) out.push_back(*token);
    return out;
}

Token text(std::string s) {
    return {TokenKind::text, std::move(s), {}, false};
}
// Attributes are held in a map, so their order in the markup is not part of what a test compares.
Token open(std::string name, std::map<std::string, std::string> attributes = {},
           bool selfClosing = false) {
    return {TokenKind::open, std::move(name), std::move(attributes), selfClosing};
}
// Attributes and the self-closing flag are left empty, which is also what "</p class=x>" must
// produce: anything after the name of a closing tag is dropped.
Token close(std::string name) {
    return {TokenKind::close, std::move(name), {}, false};
}

}  // namespace

TEST(HTMLTokens, Streams) {
    struct Case {
        std::string html;
        std::vector<Token> expected;
    };
    // A "<" that starts no tag becomes a text token by itself and reading resumes after it, hence
    // three tokens for "a < b". Unfinished tags still count, and an unclosed quote takes the rest
    // of the input as its value. The first of two equal attributes wins. Script and style content
    // stays raw, whereas title and textarea content has its references decoded but its tags left
    // as text. The end of raw text is matched by prefix, so "</scriptx>" ends a script and is
    // reported under its own name.
    const std::vector<Case> cases = {
        {"a < b", {text("a "), text("<"), text(" b")}},
        {"<b", {open("b")}},
        {"</", {text("<"), text("/")}},
        {"<", {text("<")}},
        {"</ p>", {text("<"), text("/ p>")}},
        {"<1>", {text("<"), text("1>")}},
        {"<P CLASS=x>", {open("p", {{"class", "x"}})}},
        {"<p class=a class=b>", {open("p", {{"class", "a"}})}},
        {"<script>if (a<b) x()</SCRIPT>", {open("script"), text("if (a<b) x()"), close("script")}},
        {"<script>x</scriptx>y", {open("script"), text("x"), close("scriptx"), text("y")}},
        {"<script>a &amp; b", {open("script"), text("a &amp; b")}},
        {"<script></script>", {open("script"), close("script")}},
        {"<script/>x", {open("script", {}, true), text("x")}},
        {"<title>a &amp; b</title>", {open("title"), text("a & b"), close("title")}},
        {"<style>a &amp; b</style>", {open("style"), text("a &amp; b"), close("style")}},
        {"<textarea><b>&lt;</textarea>", {open("textarea"), text("<b><"), close("textarea")}},
        {"<!-- x --> y", {text(" y")}},
        {"<!-->x-->z", {text("z")}},
        {"a<!-- never closed", {text("a")}},
        {"<!DOCTYPE html>", {}},
        {"<?xml version='1.0'?><p>", {open("p")}},
        {"<p ='x' class=a>", {open("p", {{"class", "a"}})}},
        {"x<br/>y", {text("x"), open("br", {}, true), text("y")}},
        {"<a href=\"x\" title='y z' data-v = w>",
         {open("a", {{"href", "x"}, {"title", "y z"}, {"data-v", "w"}})}},
        {"<a b=\"unterminated>", {open("a", {{"b", "unterminated>"}})}},
        {"<a b c=1>", {open("a", {{"b", ""}, {"c", "1"}})}},
        {"<img src=x onerror=alert(1)//>",
         {open("img", {{"src", "x"}, {"onerror", "alert(1)//"}})}},
        {"</p class=x>", {close("p")}},
        {"<DIV-X1>", {open("div-x1")}},
        {"<\xC3\x89L>", {open("\xC3\x89l")}},  // only A-Z are lower-cased
        {"<a title=\"&lt;b&gt;\">", {open("a", {{"title", "<b>"}})}},
        {"<p\n\tclass\n=\n'k'\n>", {open("p", {{"class", "k"}})}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.html), c.expected) << c.html;
}

TEST(HTMLTokens, RawTextEndUsesFullLowerCasing) {
    // U+0130 lower-cases to two code points, so it never ends "script"; the
    // Kelvin sign lower-cases to "k".
    EXPECT_EQ(tokens("<script>a</scr\xC4\xB0pt>b"),
              (std::vector<Token>{open("script"), text("a</scr\xC4\xB0pt>b")}));
    // The end tag is found whatever its letter case, and its name is reported in lower case.
    EXPECT_EQ(tokens("<xmp>a</XMP>"), (std::vector<Token>{open("xmp"), text("a"), close("xmp")}));
}

TEST(HTMLTokens, Decoding) {
    struct Case {
        std::string in, out;
    };
    // Decoding is a single pass: "&amp;lt;" becomes "&lt;" and is not read again. Names are
    // case-sensitive and "&copy;" is not among the known ones. Numeric references outside
    // Unicode's range, or naming a surrogate, stay as written; 4294967296 is 2 to the power 32 and
    // would wrap to 0 in 32 bits. When "&" begins no reference it is kept and the search goes on
    // at the next character, so "&&amp;" gives "&&".
    const std::vector<Case> cases = {
        {"&amp;lt;", "&lt;"},
        {"&copy;", "&copy;"},
        {"& x;", "& x;"},
        {"&#65;&#x41;&#X41;", "AAA"},
        {"&#+65;", "A"},
        {"&nbsp;", "\xC2\xA0"},
        {"&NBSP;", "&NBSP;"},
        {"&#x2014;", "\xE2\x80\x94"},
        {"&#xD800;", "&#xD800;"},
        {"&#x110000;", "&#x110000;"},
        {"&#4294967296;", "&#4294967296;"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&quot;&apos;&#39;&lt;&gt;&ndash;&mdash;", "\"''<>\xE2\x80\x93\xE2\x80\x94"},
        {"&#000000065;", "A"},               // a name of ten characters
        {"&#0000000065;", "&#0000000065;"},  // eleven: no ";" within reach
        {"&&amp;", "&&"},
        {"&amp;\xCC\x81", "&\xCC\x81"},  // a combining mark after the reference
        {"no references", "no references"},
        {"&", "&"},
        {"&#;", "&#;"},
        {"&#x;", "&#x;"},
        {"&#-1;", "&#-1;"},
    };
    for (const auto& c : cases) EXPECT_EQ(HTMLTokens::decode(c.in), c.out) << c.in;
}

TEST(HTMLTokens, ManyCommentsReadInConstantStackDepth) {
    std::string page;
    // Comments yield no token, so one call to next() has to pass over all 30000 of them before it
    // reaches "end". Doing that by recursion would take a stack frame for each.
    for (int i = 0; i < 30000; ++i) page += "<!---->";
    page += "end";
    EXPECT_EQ(tokens(page), std::vector<Token>{text("end")});
    std::string empties;
    for (int i = 0; i < 20000; ++i) empties += "<style></style>";
    // Two tokens for each of the 20000 pairs: the empty content between the tags must not add an
    // empty text token.
    EXPECT_EQ(tokens(empties).size(), 40000u);
}
