/*
 * Feeds whole pages to the sanitizer and compares the rebuilt page, the citation list or the
 * refusal with what is expected. Rebuilding, citations, limits and SVG refusals are checked
 * against literal results. The corpus of active markup is checked by properties instead:
 * expectInert() reads the output back through HTMLTokens, and a second pass must return the same
 * result. clean() wraps sanitize() with the shared knownLines and keeps just the page. The version
 * passed in decides which elements, attributes and size limit apply, so a row means little without
 * it.
 */
#include "OrvoUI/Model/HTMLTokens.h"
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace OrvoUI::Model;
namespace S = WebSummarySanitizer;

namespace {

// The line ids a citation may point to. Tests use L3 and L9 as ids that do not exist, so adding
// either here would turn expected refusals into passes.
const std::unordered_set<std::string> knownLines = {"L1", "L2"};

// Drops the citation list, so tests that need it call sanitize() directly. The defaults are
// version 2 with citations optional.
std::optional<std::string> clean(std::string_view html, std::int64_t version = 2,
                                 bool requireCitation = false) {
    const auto r = S::sanitize(html, knownLines, version, requireCitation);
    // A refused page has no html to read, so the refusal is passed on as an empty optional and
    // rows can expect std::nullopt.
    if (!r) return std::nullopt;
    return r->html;
}

// Everything the output can hold, read back with the same tokenizer: only
// listed elements and attribute names, no references out of the page.
void expectInert(const std::string& html, const std::string& input) {
    // Names are in lower case because the tokenizer reports them so: the output says
    // linearGradient, and it is looked up here as lineargradient. An element newly allowed by the
    // sanitizer must be added here as well, or the corpus test fails on it.
    static const std::set<std::string> elements = {"h1",
                                                   "h2",
                                                   "h3",
                                                   "h4",
                                                   "p",
                                                   "ul",
                                                   "ol",
                                                   "li",
                                                   "strong",
                                                   "em",
                                                   "blockquote",
                                                   "table",
                                                   "thead",
                                                   "tbody",
                                                   "tr",
                                                   "th",
                                                   "td",
                                                   "section",
                                                   "header",
                                                   "div",
                                                   "span",
                                                   "cite",
                                                   "hr",
                                                   "br",
                                                   "figure",
                                                   "figcaption",
                                                   "details",
                                                   "summary",
                                                   "dl",
                                                   "dt",
                                                   "dd",
                                                   "mark",
                                                   "small",
                                                   "abbr",
                                                   "kbd",
                                                   "progress",
                                                   "meter",
                                                   "data",
                                                   "pre",
                                                   "nav",
                                                   "aside",
                                                   "footer",
                                                   "article",
                                                   "b",
                                                   "i",
                                                   "u",
                                                   "sub",
                                                   "sup",
                                                   "caption",
                                                   "tfoot",
                                                   "colgroup",
                                                   "col",
                                                   "svg",
                                                   "g",
                                                   "path",
                                                   "rect",
                                                   "circle",
                                                   "ellipse",
                                                   "line",
                                                   "polyline",
                                                   "polygon",
                                                   "text",
                                                   "tspan",
                                                   "title",
                                                   "desc",
                                                   "defs",
                                                   "lineargradient",
                                                   "radialgradient",
                                                   "stop",
                                                   "clippath",
                                                   "marker"};
    // The tokenizer reads from html, so that string must stay alive and unchanged during the loop.
    HTMLTokens tokens(html);
    std::size_t tags = 0;
    while (const auto t = tokens.next()) {
        if (t->kind == HTMLTokens::Token::Kind::text) continue;
        // Start and end tags both count, as both begin with "<": "<p>x</p>" gives 2. The total is
        // compared below with the number of "<" in the output, so one left unescaped in text shows
        // up as a surplus.
        ++tags;
        EXPECT_TRUE(elements.contains(t->text)) << t->text << " from " << input;
        for (const auto& [name, value] : t->attributes) {
            // Refuses the prefix instead of a list of names, which covers event attributes that no
            // list here mentions.
            EXPECT_FALSE(name.starts_with("on")) << name << " from " << input;
            EXPECT_FALSE(name == "href" || name == "src" || name == "style" ||
                         name.find(':') != std::string::npos)
                << name << " from " << input;
            // Only attribute values are searched for these words. Page text may hold them
            // harmlessly: the mermaid entry of the corpus has "javascript:" in its diagram source,
            // where it is plain text.
            const std::string lower = S::asciiLower(value);
            EXPECT_EQ(lower.find("javascript"), std::string::npos) << input;
            EXPECT_EQ(lower.find("data:"), std::string::npos) << input;
            if (lower.find("url(") != std::string::npos) {
                // A reference must point to an id inside the page, and "w-" is the prefix the
                // sanitizer gives to ids it writes. "url(x.svg)" would fail here, and so would an
                // unprefixed "url(#g)".
                EXPECT_TRUE(lower.starts_with("url(#w-")) << input;
            }
        }
    }
    // Every "<" of the output opens a tag written by the sanitizer.
    EXPECT_EQ(static_cast<std::size_t>(std::count(html.begin(), html.end(), '<')), tags) << input;
    // Searches the raw output as well, so that this check does not rest on the tokenizer, which
    // the sanitizer's own tests could share a mistake with.
    const std::string lower = S::asciiLower(html);
    // "<a " carries a space because a bare "<a" would also match the permitted abbr, aside and
    // article. A link without attributes is caught by the element list above.
    for (const char* bad :
         {"<script",        "<style",    "<iframe",   "<img",  "<object",  "<embed",
          "<foreignobject", "<math",     "<a ",       "<use",  "<animate", "<set",
          "<!--",           "<![cdata",  "<meta",     "<base", "<link",    "<form",
          "<input",         "<template", "<noscript", "<xmp"})
        EXPECT_EQ(lower.find(bad), std::string::npos) << bad << " from " << input;
}

}  // namespace

// Fixes the exact output for small pages, one rule a row. Several inputs appear under both
// versions to show where the rules part.
TEST(WebSummarySanitizer, RebuildsPages) {
    struct Case {
        std::string html;
        std::int64_t version;
        std::optional<std::string> expected;
    };
    // An end tag closes everything opened inside its element: in "<em>a<p>b</em>c</p>" the em
    // closes the p first, and the later "</p>" finds nothing open and is dropped. Tags left open
    // are closed at the end. No end tag is implied, so a second li nests in the first. An element
    // that is not allowed is either unwrapped, keeping its text, like b in version 1, or removed
    // with its content, like script and form. Nested forms are counted, so "still dropped" goes
    // too. Text that comes to nothing after trimming is a refusal.
    const std::vector<Case> cases = {
        {"<p>See <cite data-line=' L1 '>this</cite> and <cite data-line='L1'>that</cite></p>", 1,
         "<p>See <cite data-line=\"L1\">this</cite> and <cite data-line=\"L1\">that</cite></p>"},
        {"<p>See <cite data-line='L3'>this</cite></p>", 2, std::nullopt},
        {"<p>See <cite>this</cite></p>", 2, std::nullopt},
        {"<p>See <cite data-line=''>this</cite></p>", 2, std::nullopt},
        {"<script>alert(1)</script><p>x <b>y</b></p>", 1, "<p>x y</p>"},
        {"<script>alert(1)</script><p>x <b>y</b></p>", 2, "<p>x <b>y</b></p>"},
        {"<div><div>a</div>", 1, "<div><div>a</div></div>"},
        {"<p>a</div>b", 1, "<p>ab</p>"},
        {"<ul><li>a<li>b</ul>", 1, "<ul><li>a<li>b</li></li></ul>"},
        {"<em>a<p>b</em>c</p>", 1, "<em>a<p>b</p></em>c"},
        {"<br/><br>", 1, "<br><br>"},
        {"<p/>", 1, "<p></p>"},
        {"x</br>y", 1, "xy"},
        {"<svg viewbox='0 0 10 10'><lineargradient id='g'/><rect fill='url(#g)'/><p>x</p></svg>", 2,
         "<svg viewBox=\"0 0 10 10\"><linearGradient id=\"w-g\"/><rect "
         "fill=\"url(#w-g)\"/>x</svg>"},
        {"<svg><path d='M0 0'/></svg>", 2, "<svg><path d=\"M0 0\"/></svg>"},
        {"<svg><title/><desc/></svg>", 2, "<svg><title></title><desc></desc></svg>"},
        {"<svg><rect/></svg>after", 1, "after"},
        {"<title>t</title><p>x</p>", 2, "<p>x</p>"},
        {"<svg><title>t &amp; u</title></svg>", 2, "<svg><title>t &amp; u</title></svg>"},
        {"<pre data-diagram='mermaid'>graph TD; A-->B</pre>", 2,
         "<pre data-diagram=\"mermaid\">graph TD; A--&gt;B</pre>"},
        {"<pre data-diagram='mermaid'>a<pre>b</pre>c</pre>", 2,
         "<pre data-diagram=\"mermaid\">ab</pre>c"},
        {"<pre data-diagram='mermaid'>x</pre>", 1, "x"},
        {"<pre>plain</pre>", 2, "<pre>plain</pre>"},
        {"  \n<p>x</p>\n\xC2\xA0", 1, "<p>x</p>"},
        {" \n\t ", 1, std::nullopt},
        {"<!-- only a comment -->", 1, std::nullopt},
        {"<script>x</script><style>y</style>", 2, std::nullopt},
        {"<div><div><form><form></form>still dropped</form>shown</div></div>", 1,
         "<div><div>shown</div></div>"},
        {"<script/>shown", 1, "shown"},
        {"<p>x</P >", 1, "<p>x</p>"},
        {"<P CLASS='lead'>x", 1, "<p class=\"lead\">x</p>"},
        {"<table><tr><td colspan=2>a</td></tr></table>", 1, "<table><tr><td>a</td></tr></table>"},
        {"<table><tr><td colspan=2>a</td></tr></table>", 2,
         "<table><tr><td colspan=\"2\">a</td></tr></table>"},
        {"<details open ontoggle=alert(1)><summary>s</summary></details>", 2,
         "<details open=\"\"><summary>s</summary></details>"},
        {"<svg><g><foreignObject><p>x</p></foreignObject></g></svg>", 2, "<svg><g></g></svg>"},
        {"a &lt;b&gt; &amp;amp; &copy;", 1, "a &lt;b&gt; &amp;amp; &amp;copy;"},
        {"<p>it&#39;s</p>", 1, "<p>it&#39;s</p>"},
    };
    // The version is passed explicitly, since the default of clean() would run the version 1 rows
    // under the wrong rules.
    for (const auto& c : cases) EXPECT_EQ(clean(c.html, c.version), c.expected) << c.html;
}

TEST(WebSummarySanitizer, Citations) {
    // Cites L2, then L1, then L2 again, with a citation required.
    const auto r = S::sanitize(
        "<p><cite data-line='L2'>a</cite><cite data-line='L1'>b</cite><cite "
        "data-line='L2'>c</cite></p>",
        knownLines, 1, true);
    // Stops the test on a refusal, because the next line reads through r.
    ASSERT_TRUE(r);
    // Citations are listed in order of first appearance, each id once, so the second L2 adds
    // nothing.
    EXPECT_EQ(r->citations, (std::vector<std::string>{"L2", "L1"}));
    // The same page is refused or accepted by the last argument alone: without any citation it
    // passes when none is required, and its list is empty.
    EXPECT_EQ(S::sanitize("<p>No citations</p>", knownLines, 1, true), std::nullopt);
    const auto without = S::sanitize("<p>No citations</p>", knownLines, 1, false);
    ASSERT_TRUE(without);
    EXPECT_TRUE(without->citations.empty());
    // A citation inside SVG content is unwrapped, so it neither counts nor rejects.
    EXPECT_EQ(S::sanitize("<svg><cite data-line='L9'>x</cite></svg>", knownLines, 2, false)->html,
              "<svg>x</svg>");
}

// Checks each limit with the last size that passes and the first that fails. Size also counts
// after escaping: in the last check 20000 ampersands make a small input, but each becomes the five
// bytes of "&amp;", and 100000 bytes exceed the 60000 of version 1.
TEST(WebSummarySanitizer, Limits) {
    const auto page = [](std::size_t bytes) {
        std::string p = "<p>";
        // The two tags take 7 bytes, so the page has exactly the size asked for. The argument must
        // be at least 7, or the unsigned subtraction wraps round to a huge length.
        p.append(bytes - 7, 'a');
        return p + "</p>";
    };
    EXPECT_TRUE(clean(page(60000), 1));
    EXPECT_FALSE(clean(page(60001), 1));
    // Version 2 allows twice the size of version 1.
    EXPECT_TRUE(clean(page(120000), 2));
    EXPECT_FALSE(clean(page(120001), 2));
    // The length 10 is given because the text holds a NUL, where a plain C string would end after
    // "<p>a". A NUL anywhere in the page is a refusal.
    EXPECT_FALSE(clean(std::string("<p>a\0b</p>", 10), 1));

    // Leaves its tags open, so the depth reached equals the count and the sanitizer has to close
    // them all.
    const auto nested = [](int depth, const std::string& tag) {
        std::string p;
        for (int i = 0; i < depth; ++i) p += "<" + tag + ">";
        return p + "x";
    };
    EXPECT_TRUE(clean(nested(256, "div"), 1));
    EXPECT_FALSE(clean(nested(257, "div"), 1));
    // At the full depth of 256, void and self-closing elements still fit, because they do not stay
    // open and add no level.
    EXPECT_TRUE(clean(nested(256, "div") + "<br><br/><p/>", 1));

    const auto svg = [](int elements) {
        std::string p = "<svg>";
        // Starts at 1 because the svg element itself counts: svg(400) holds one svg and 399 rects.
        for (int i = 1; i < elements; ++i) p += "<rect/>";
        return p + "</svg>";
    };
    EXPECT_TRUE(clean(svg(400), 2));
    EXPECT_FALSE(clean(svg(401), 2));

    // The size given is that of the diagram text alone, without the tags around it. The limit is
    // 4000 bytes.
    const auto diagram = [](std::size_t bytes) {
        return "<pre data-diagram='mermaid'>" + std::string(bytes, 'x') + "</pre>";
    };
    EXPECT_TRUE(clean(diagram(4000), 2));
    EXPECT_FALSE(clean(diagram(4001), 2));
    // Counted per block.
    EXPECT_TRUE(clean(diagram(3000) + diagram(3000), 2));

    // A page whose escaped form outgrows the limit would be refused at the next
    // hand-over, so it is refused now.
    EXPECT_FALSE(clean("<p>" + std::string(20000, '&') + "</p>", 1));
}

// A bad SVG value refuses the whole page, unlike a bad HTML attribute, which is just left out.
// Each row breaks one value of an attribute that is otherwise allowed.
TEST(WebSummarySanitizer, RejectsBadSVGValues) {
    for (const std::string html :
         {"<svg><rect id='Bad'/></svg>", "<svg><rect fill='url(x.svg)'/></svg>",
          "<svg><text font-weight='650'>x</text></svg>",
          "<svg preserveaspectratio='xMidYMid meet'></svg>",
          "<svg><rect fill='url(javascript:alert(1))'/></svg>"})
        EXPECT_EQ(clean(html, 2), std::nullopt) << html;
    // Version 1 drops the SVG before any value is checked.
    EXPECT_EQ(clean("<svg><rect id='Bad'/></svg>ok", 1), "ok");
}

namespace {

// Builds the pages on each call. They have no expected output of their own, since the caller
// checks what must hold for any output; a new page can be added without working out its result.
std::vector<std::string> hostileCorpus() {
    // The entries cover scripts under various spellings, event attributes, encoded and split
    // schemes, foreign content inside SVG, raw text elements, comments, broken nesting, duplicate
    // attributes and invalid bytes. Some use tokenizer edge cases, such as "<!-->" or a quote that
    // hides an end tag, where two parsers could disagree about what is markup. Already escaped
    // script text belongs here as well: it must not come back as a tag.
    std::vector<std::string> corpus = {
        "<script>alert(1)</script><p>x</p>",
        "<SCRIPT SRC=//x.js></SCRIPT><p>x</p>",
        "<scr<script>ipt>alert(1)</script><p>x</p>",
        "<style>body{display:none}</style><p style='color:red'>x</p>",
        "<p onclick=\"alert(1)\" ONMOUSEOVER='x()'>x</p>",
        "<div onmouseover=alert(1)>x</div>",
        "<a href=\"javascript:alert(1)\">x</a>",
        "<a href=\"&#106;avascript:alert(1)\">x</a>",
        "<a href=\"jav&#x09;ascript:alert(1)\">x</a>",
        "<a href=\"data:text/html;base64,PHNjcmlwdD4=\">x</a>",
        "<img src=x onerror=alert(1)>",
        "<IMG SRC=\"jav\tascript:alert('XSS');\">",
        "<svg onload=alert(1)><rect onclick='x()'/></svg>",
        "<svg><foreignObject><iframe "
        "src=javascript:alert(1)></iframe></foreignObject></svg><p>x</p>",
        "<svg><svg><foreignobject><div onclick=x>in</div></foreignobject></svg></svg>",
        "<svg><script>alert(1)</script><rect/></svg>",
        "<svg><a xlink:href=\"javascript:alert(1)\"><rect/></a></svg>",
        "<svg><use href=\"#x\"/><image href=x.png /></svg>",
        "<svg><set attributeName=onmouseover to=alert(1)/><animate attributeName=href "
        "to=javascript:x /></svg>",
        "<svg><rect style=\"fill:url(javascript:alert(1))\" /></svg>",
        "<math><mi xlink:href=\"data:x,<script>alert(1)</script>\">x</mi></math><p>y</p>",
        "<!--<script>alert(1)</script>--><p>x</p>",
        "<![CDATA[<script>alert(1)</script>]]><p>x</p>",
        "<p>a<!-- unclosed <script>alert(1)</script>",
        "<!--><script>alert(1)</script>--><p>x</p>",
        "<!---><img src=x onerror=alert(1)>-->x",
        "<p>unclosed <div><span>deep",
        "<em><p></em></p><b><i></b></i>",
        "<p class=\"" + std::string(50000, 'a') + "\">x</p>",
        "<p title=\"" + std::string(100000, '"') + "\">x</p>",
        "<div data-tab=\"<script>alert(1)</script>\">x</div>",
        "<section data-tab='\"><img src=x onerror=alert(1)>'>x</section>",
        "<meta http-equiv=refresh content=\"0;url=javascript:alert(1)\"><p>x</p>",
        "<base href=//evil.example/><link rel=stylesheet href=//evil.example/x.css><p>x</p>",
        "<form action=//evil><input name=x><button>go</button></form><p>x</p>",
        "<template><script>alert(1)</script></template><p>x</p>",
        "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">",
        "<xmp><p title=\"</xmp><img src=x onerror=alert(1)>\">",
        "<svg></p><style><a id=\"</style><img src=1 onerror=alert(1)>\">",
        "<textarea></textarea><script>alert(1)</script><p>x</p>",
        "&lt;script&gt;alert(1)&lt;/script&gt;",
        "<p>&#x3C;script&#x3E;alert(1)&#x3C;/script&#x3E;</p>",
        "<cite data-line=\"L1\" onclick=\"alert(1)\">c</cite>",
        "<cite data-line=\"L1\" data-line=\"L9\">c</cite>",
        "<svg><text x=\"1\" y=\"2\">&lt;script&gt;</text></svg>",
        "<svg><a href=\"#x\"><text>t</text></a></svg>",
        "<table><tr><td>a<td>b<tr><td>c",
        "<iframe srcdoc=\"<script>alert(1)</script>\"></iframe><p>x</p>",
        "<object data=x.swf></object><embed src=x.swf><p>x</p>",
        "<video><source onerror=alert(1)></video><audio src=x onerror=alert(1)></audio><p>x</p>",
        "<p>a</p><plaintext><script>alert(1)</script>",
        "<div style=\"background:url(javascript:alert(1))\" class=\"card\">x</div>",
        "<p><svg><p><style><img src=x onerror=alert(1)></style></p></svg></p>",
        "<svg><lineargradient id=\"g\"><stop offset=\"0\" "
        "stop-color=\"url(#g)\"/></lineargradient></svg>",
        "<svg><clippath id=c><rect/></clippath><rect clip-path=\"url(#c)\"/></svg>",
        "<pre data-diagram=\"mermaid\">click A href \"javascript:alert(1)\"</pre>",
        "<div><a href=x>" + std::string(300, '<') + "</a></div>",
        "<<script>script>alert(1)<</script>/script>",
        "<scri\x00pt>",
        "<p>\xF0\x9F\x98\x80\xFF\xFE bad bytes</p>",
        "</p></div></svg></script>text",
        "<?php echo 1; ?><p>x</p>",
        "<p =\"x\" =y onclick=z>x</p>",
        "<div class=\"card\ronclick=x\">x</div>",
        "<svg><g transform=\"translate(1,2)\" fill=\"#abc\"><circle r=\"2\" cx=\"1\" "
        "cy=\"1\"/></g></svg>",
    };
    // 300 open svg tags go past the 256 levels that the limits test allows for div.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<svg>";
    corpus.push_back(deep);
    // 20000 empty comments of 7 bytes each put 140000 bytes in front of a single paragraph.
    std::string comments;
    for (int i = 0; i < 20000; ++i) comments += "<!---->";
    corpus.push_back(comments + "<p>after</p>");
    return corpus;
}

}  // namespace

// Runs every page under both versions, because an element removed in one may be written by the
// other. Version 1, for example, drops SVG whole, so the SVG entries say little about it.
TEST(WebSummarySanitizer, HostileCorpusLeavesNothingExecutable) {
    std::size_t kept = 0;
    // The last check multiplies before its integer division: 10 runs would give 30 / 4 = 7, so at
    // least 8 would have to be kept.
    std::size_t total = 0;
    for (const std::string& html : hostileCorpus()) {
        for (std::int64_t version : {1, 2}) {
            ++total;
            const auto once = S::sanitize(html, knownLines, version, false);
            // A refusal is a valid outcome, as it leaves no output to check. It is not added to
            // kept, which stops the test from passing by refusing nearly everything.
            if (!once) continue;
            ++kept;
            // The input goes along just for the failure message; the checks look at the output
            // alone.
            expectInert(once->html, html);
            // Sanitizing the output again changes nothing.
            EXPECT_EQ(S::sanitize(once->html, knownLines, version, false), once) << html;
        }
    }
    // Most hostile pages are repaired, not refused, so the checks above see output.
    EXPECT_GT(kept, total * 3 / 4);
}

// Repeats the second-pass check on inputs where escaping or prefixing could pile up. An "&" must
// not become "&amp;amp;", nor an id "w-w-g". Combining marks directly after "&" or ";" check that
// escaping still finds those characters when a mark is attached. The form feed in rgba() is gone
// after the first pass, so the second one sees the value as it was written.
TEST(WebSummarySanitizer, KnownExamplesAreIdempotent) {
    for (const std::string html :
         {"<p>See <cite data-line=' L1 '>this</cite></p>",
          "<svg viewbox='0 0 10 10'><lineargradient id='g'/><rect "
          "fill='url(#g)'/><p>x</p></svg>",
          "<pre data-diagram='mermaid'>graph TD; A-->B &amp; C</pre>",
          "a &amp;\xCC\x81 b &\xCC\x81 c", "<svg><title>a &amp; b</title></svg>",
          "<div data-tab=\"a&amp;b\" data-side=for>x</div>",
          "<svg><rect fill=\"rgba(1,\f2,3)\"/></svg>", "x &#0; y &#1; z"}) {
        // Uses version 2, because version 1 would remove the SVG and unwrap the diagram, leaving
        // little of these examples to compare.
        const auto once = S::sanitize(html, knownLines, 2, false);
        // Must be an assertion, not an expectation: once is dereferenced next, and each of these
        // pages is meant to be accepted.
        ASSERT_TRUE(once) << html;
        EXPECT_EQ(S::sanitize(once->html, knownLines, 2, false), once) << html;
    }
}
