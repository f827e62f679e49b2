/*
 * Rebuilds a web summary page from its tokens so that only listed elements and checked attributes
 * are written out. sanitize() passes each token to one Run, which appends to the output and keeps
 * a stack of the elements it has opened; closeAll() must come before finish(), which returns the
 * page with its citations. Unknown elements lose their tags and keep their content, some others
 * vanish with their content, and a broken limit, SVG value or citation rejects the whole page.
 */
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include "OrvoUI/Model/HTMLTokens.h"
#include "OrvoUI/Model/UnicodeText.h"

#include <algorithm>

namespace OrvoUI::Model::WebSummarySanitizer {
namespace {

using Set = std::unordered_set<std::string_view>;

const Set& tags() {
    static const Set set = {"h1",     "h2",    "h3",     "h4",   "p",          "ul",
                            "ol",     "li",    "strong", "em",   "blockquote", "table",
                            "thead",  "tbody", "tr",     "th",   "td",         "section",
                            "header", "div",   "span",   "cite", "hr",         "br"};
    return set;
}

const Set& tags2() {
    static const Set set = {"figure",  "figcaption", "details",  "summary", "dl",    "dt",
                            "dd",      "mark",       "small",    "abbr",    "kbd",   "progress",
                            "meter",   "data",       "pre",      "nav",     "aside", "footer",
                            "article", "b",          "i",        "u",       "sub",   "sup",
                            "caption", "tfoot",      "colgroup", "col"};
    return set;
}

const Set& svgTags() {
    static const Set set = {"svg",     "g",        "path",           "rect",
                            "circle",  "ellipse",  "line",           "polyline",
                            "polygon", "text",     "tspan",          "title",
                            "desc",    "defs",     "lineargradient", "radialgradient",
                            "stop",    "clippath", "marker"};
    return set;
}

const Set& dropWithContent() {
    static const Set set = {
        "script",    "style",         "noscript", "template", "iframe",   "object", "embed",
        "svg",       "math",          "head",     "title",    "textarea", "select", "option",
        "frame",     "frameset",      "applet",   "video",    "audio",    "canvas", "xmp",
        "plaintext", "foreignobject", "noembed",  "noframes", "form",     "button", "input"};
    return set;
}

bool isVoid(std::string_view name) {
    return name == "hr" || name == "br" || name == "col";
}

std::string_view writtenName(std::string_view name, bool svg) {
    if (svg) {
        if (name == "lineargradient") return "linearGradient";
        if (name == "radialgradient") return "radialGradient";
        if (name == "clippath") return "clipPath";
    }
    return name;
}

// Works on code points because Unicode white space such as a no-break space can take several
// bytes. Text of white space alone becomes empty, which finish() refuses.
std::string trimWhiteSpace(const std::string& s) {
    const std::u32string scalars = unicode::scalars(s);
    std::size_t begin = 0;
    std::size_t end = scalars.size();
    while (begin < end && unicode::isWhiteSpace(scalars[begin])) ++begin;
    while (end > begin && unicode::isWhiteSpace(scalars[end - 1])) --end;
    return unicode::utf8(std::u32string_view(scalars).substr(begin, end - begin));
}

struct OpenElement {
    std::string name;
    bool svg;
};

// Handles one page and is used once, as finish() moves the citations out. The set of allowed ids
// is held by reference and must outlive it.
class Run {
  public:
    Run(const std::unordered_set<std::string>& allowed, std::int64_t version)
        : allowed_(allowed), version_(version) {}

    // False when the page must be rejected.
    bool text(const std::string& text) {
        if (dropDepth_ > 0) return true;
        if (inDiagram_) {
            // Counts the unescaped bytes over all text tokens of one diagram, so several short
            // pieces add up towards the limit.
            diagramBytes_ += text.size();
            if (diagramBytes_ > maxDiagramBytes) return false;
        }
        output_ += escape(text);
        return true;
    }

    bool open(const HTMLTokens::Token& t) {
        const std::string& n = t.text;
        if (dropDepth_ > 0) {
            // Only elements of the dropped name are counted: for an svg inside a dropped svg the
            // depth goes 1, 2, 1, 0, and output resumes at 0.
            if (n == droppedName_ && !t.selfClosing) ++dropDepth_;
            return true;
        }
        bool svg = false;
        // This test must come before the drop list, which also holds svg and title: from version 2
        // an svg and a title inside it are kept, while an svg in version 1, or a title outside any
        // svg, falls through and is dropped with its content.
        if (version_ >= 2 && svgTags().contains(n) && (svgDepth_ > 0 || n == "svg")) {
            svg = true;
        } else if (dropWithContent().contains(n)) {
            if (!t.selfClosing) {
                droppedName_ = n;
                dropDepth_ = 1;
            }
            return true;
        } else if (tags().contains(n) || (version_ >= 2 && tags2().contains(n))) {
            if (svgDepth_ > 0) return true;  // HTML inside SVG is unwrapped
        } else {
            return true;  // unknown elements are unwrapped
        }
        // A nested pre would end the diagram at its own close tag, since closeDownTo() clears the
        // flag for any pre.
        if (n == "pre" && inDiagram_) return true;
        if (svg && ++svgCount_ > maxSVGElements) return false;
        std::optional<std::string> attrs = attributes(n, t.attributes, version_, svg);
        if (!attrs) return false;
        if (n == "cite") {
            const auto line = t.attributes.find("data-line");
            const std::string id(
                trimAttributeSpace(line == t.attributes.end() ? std::string_view() : line->second));
            if (id.empty() || !allowed_.contains(id)) {
                // finish() rejects the page for this flag; returning true merely lets the
                // remaining tokens run.
                badCitation_ = true;
                return true;
            }
            attrs = " data-line=\"" + escape(id) + "\"" + *attrs;
            if (cited_.insert(id).second) citations_.push_back(id);
        }
        const std::string_view name = writtenName(n, svg);
        if (isVoid(n)) {
            output_.append("<").append(name).append(*attrs).append(">");
            return true;
        }
        // HTML ignores the slash on elements such as div, which would then stay open, so a
        // self-closed one is written with an end tag.
        if (t.selfClosing) {
            if (svg && n != "title" && n != "desc") {
                output_.append("<").append(name).append(*attrs).append("/>");
            } else {
                output_.append("<").append(name).append(*attrs).append("></").append(name).append(
                    ">");
            }
            return true;
        }
        // Tested before the tag is written; void and self-closed elements never reach the stack
        // and do not count.
        if (stack_.size() >= maxOpenElements) return false;
        output_.append("<").append(name).append(*attrs).append(">");
        stack_.push_back({n, svg});
        if (n == "svg") ++svgDepth_;
        // Looks at the attributes as written, so only a data-diagram that component() accepted
        // starts a diagram.
        if (n == "pre" && attrs->find("data-diagram=") != std::string::npos) {
            inDiagram_ = true;
            diagramBytes_ = 0;
        }
        return true;
    }

    void close(const std::string& n) {
        if (dropDepth_ > 0) {
            if (n == droppedName_) --dropDepth_;
            return;
        }
        const bool known =
            tags().contains(n) || (version_ >= 2 && (tags2().contains(n) || svgTags().contains(n)));
        if (!known || isVoid(n)) return;
        const auto it = std::find_if(stack_.rbegin(), stack_.rend(),
                                     [&](const OpenElement& e) { return e.name == n; });
        if (it == stack_.rend()) return;
        // Turns the distance from the top into an index: with 4 open elements and a match one
        // below the top, 4 - 1 - 1 = 2, so the elements at 3 and 2 are closed, the inner one
        // first, and the output stays nested.
        closeDownTo(stack_.size() - 1 - static_cast<std::size_t>(it - stack_.rbegin()));
    }

    void closeAll() { closeDownTo(0); }

    std::optional<Result> finish(bool requireCitation, std::size_t limit) {
        std::string html = trimWhiteSpace(output_);
        if (badCitation_ || html.empty() || (requireCitation && citations_.empty()))
            return std::nullopt;
        // Escaping can make the page longer than its input; a page that would
        // be refused when sanitized again at the next hand-over is refused now.
        if (html.size() > limit) return std::nullopt;
        return Result{std::move(html), std::move(citations_)};
    }

  private:
    // Closes from the innermost outwards until index elements remain, keeping svgDepth_ and
    // inDiagram_ in step with the stack. The reference to the top element is invalid after
    // pop_back().
    void closeDownTo(std::size_t index) {
        while (stack_.size() > index) {
            const OpenElement& e = stack_.back();
            output_.append("</").append(writtenName(e.name, e.svg)).append(">");
            if (e.name == "svg") --svgDepth_;
            if (e.name == "pre") inDiagram_ = false;
            stack_.pop_back();
        }
    }

    const std::unordered_set<std::string>& allowed_;
    const std::int64_t version_;
    std::string output_;
    std::vector<OpenElement> stack_;
    // Above 0 while inside an element dropped with its content; text and tags of other names are
    // then ignored.
    std::size_t dropDepth_ = 0;
    std::string droppedName_;
    std::size_t svgDepth_ = 0;
    // Counts over the whole page and never goes down, unlike svgDepth_.
    std::size_t svgCount_ = 0;
    bool inDiagram_ = false;
    std::size_t diagramBytes_ = 0;
    std::vector<std::string> citations_;
    std::unordered_set<std::string> cited_;
    bool badCitation_ = false;
};

}  // namespace

std::optional<Result> sanitize(std::string_view html,
                               const std::unordered_set<std::string>& allowedLines,
                               std::int64_t version, bool requireCitation) {
    // The same limit holds for the input here and for the finished page in finish().
    const std::size_t limit = version >= 2 ? maxBytes2 : maxBytes;
    if (html.size() > limit || html.find('\0') != std::string_view::npos) return std::nullopt;
    Run run(allowedLines, version);
    HTMLTokens tokens(html);
    while (const std::optional<HTMLTokens::Token> t = tokens.next()) {
        switch (t->kind) {
            case HTMLTokens::Token::Kind::text:
                if (!run.text(t->text)) return std::nullopt;
                break;
            case HTMLTokens::Token::Kind::open:
                if (!run.open(*t)) return std::nullopt;
                break;
            case HTMLTokens::Token::Kind::close:
                run.close(t->text);
                break;
        }
    }
    run.closeAll();
    return run.finish(requireCitation, limit);
}

}  // namespace OrvoUI::Model::WebSummarySanitizer
