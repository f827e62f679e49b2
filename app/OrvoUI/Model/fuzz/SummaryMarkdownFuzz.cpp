// Feeds arbitrary bytes (valid UTF-8 or not) to the summary Markdown readers:
// the rich text render and serialize, the outline and the Mermaid reader.
// Besides crashes and sanitizer reports, it checks what callers rely on: a
// source map has one entry per unit with each start at most its end and
// inside the Markdown, and a fenced source reads back as exactly one block
// holding that source, trimmed.

#include "OrvoUI/Model/MermaidDiagram.h"
#include "OrvoUI/Model/SummaryOutline.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "OrvoUI/Model/Utf16Text.h"
#include "Text/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace OrvoUI::Model;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void checkMap(const SummaryRichText::Snapshot& s, const char* what) {
    const std::size_t units = s.attributed.length();
    const std::size_t markdownUnits = utf16::fromUtf8(s.markdown).size();
    if (s.starts.size() != units || s.ends.size() != units) fail(what);
    for (std::size_t i = 0; i < units; ++i) {
        if (s.starts[i] > s.ends[i] || s.ends[i] > markdownUnits) fail(what);
    }
    // Any selection maps inside the Markdown or to nothing.
    const auto all = s.sourceSelection({0, static_cast<std::int64_t>(units)});
    if (all.range.location + all.range.length > static_cast<std::int64_t>(markdownUnits))
        fail(what);
}

// The source without white space and newline characters at its ends, with
// "\r\n" read as one line end as the block reader reads it.
std::string trimmedSource(std::string_view text) {
    const auto ranges = platform::text::scalarRanges(text);
    const auto trimmed = [](char32_t c) {
        return c == U'\t' || unicode::isSpaceSeparator(c) || c == U'\n' || c == U'\v' ||
               c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
    };
    std::size_t begin = 0;
    std::size_t end = ranges.size();
    while (begin < end && trimmed(ranges[begin].scalar)) ++begin;
    while (end > begin && trimmed(ranges[end - 1].scalar)) --end;
    if (begin == end) return {};
    const std::string_view inner = text.substr(
        ranges[begin].range.begin, ranges[end - 1].range.end - ranges[begin].range.begin);
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\r' && i + 1 < inner.size() && inner[i + 1] == '\n') continue;
        out.push_back(inner[i]);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const SummaryRichText::Snapshot rendered = SummaryRichText::render(text);
    checkMap(rendered, "render broke its source map");
    const SummaryRichText::Snapshot written = SummaryRichText::serialize(rendered.attributed);
    checkMap(written, "serialize broke its source map");

    for (const SummaryOutline::Section& section : SummaryOutline::parse(text)) {
        for (const SummaryOutline::Item& item : section.items) {
            (void)item.due();
            (void)item.task();
            (void)item.headline();
        }
    }
    (void)SummaryOutline::normalized(text);
    (void)MermaidDiagram::looksLikeDiagram(text);

    const std::vector<MermaidDiagram::Block> blocks =
        MermaidDiagram::blocks(MermaidDiagram::fenced(text));
    if (blocks.size() != 1) fail("a fenced source did not read back as one block");
    if (blocks.front().source != trimmedSource(text))
        fail("a fenced source changed on reading back");
    return 0;
}
