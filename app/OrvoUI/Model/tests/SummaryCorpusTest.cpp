// Invariants of the rich text model and the outline over the checked-in
// summaries.

#include "OrvoUI/Model/MermaidDiagram.h"
#include "OrvoUI/Model/SummaryOutline.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/Utf16Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace OrvoUI::Model;
namespace RT = SummaryRichText;

namespace {

// Returns name and content pairs sorted by file name, because directory iteration has no defined
// order and failures should come in the same order on every machine. Subdirectories are not
// entered, and a missing directory throws.
std::vector<std::pair<std::string, std::string>> corpusDocuments() {
    std::vector<std::pair<std::string, std::string>> docs;
    for (const auto& entry : std::filesystem::directory_iterator(ORVO_SUMMARY_CORPUS_DIR)) {
        if (entry.path().extension() != ".md") continue;
        // Binary mode keeps line endings as stored, so offsets into the source are the same on
        // every platform.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        docs.emplace_back(entry.path().filename().string(), content.str());
    }
    std::sort(docs.begin(), docs.end());
    return docs;
}

// One paragraph without its offsets or inline attributes, so two renderings compare equal when
// block, prefix and text agree even if the Markdown behind them differs in length.
struct CorpusLine {
    std::string block;
    std::string prefix;
    std::u16string text;
    bool operator==(const CorpusLine&) const = default;
};

// Splits at newlines and takes block and prefix from the first unit of the paragraph, which for an
// empty paragraph is the newline itself. A final newline adds no empty entry: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<CorpusLine> corpusLines(const AttributedText& t) {
    std::vector<CorpusLine> lines;
    std::size_t pos = 0;
    while (pos < t.length()) {
        std::size_t end = t.string().find(u'\n', pos);
        if (end == std::u16string::npos) end = t.length();
        const TextAttributes& a = t.attributesAt(pos);
        lines.push_back(
            {a.block.value_or(""), a.prefix.value_or(""), t.string().substr(pos, end - pos)});
        pos = end + 1;
    }
    return lines;
}

bool corpusIsSpace(char16_t c) {
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\u2028';
}

}  // namespace

TEST(SummaryCorpus, HasDocuments) {
    // Without this an empty directory would let the loops below pass without checking a document.
    EXPECT_GE(corpusDocuments().size(), 5u);
}

TEST(SummaryCorpus, RenderAndSerializeInvariants) {
    for (const auto& [name, markdown] : corpusDocuments()) {
        SCOPED_TRACE(name);
        const RT::Snapshot rendered = RT::render(markdown);
        const std::size_t length = rendered.attributed.length();
        const std::size_t sourceLength = utf16::fromUtf8(markdown).size();
        // There is one start and one end for each UTF-16 unit of the rendered text. These are
        // fatal assertions because the loop indexes both arrays up to length.
        ASSERT_EQ(rendered.starts.size(), length);
        ASSERT_EQ(rendered.ends.size(), length);
        for (std::size_t i = 0; i < length; ++i) {
            EXPECT_LE(rendered.starts[i], rendered.ends[i]) << i;
            EXPECT_LE(rendered.ends[i], sourceLength) << i;
        }

        // Each word (within one run) maps to exactly its Markdown: rendered
        // after a letter it gives the word back, code as it stands.
        const std::u16string& text = rendered.attributed.string();
        for (const AttributedText::Run& run : rendered.attributed.runs()) {
            if (run.attributes->marker.value_or(false)) continue;
            std::size_t i = run.start;
            while (i < run.end) {
                while (i < run.end && corpusIsSpace(text[i])) ++i;
                std::size_t j = i;
                while (j < run.end && !corpusIsSpace(text[j])) ++j;
                // False when the run ends in spaces; i and j are then both at run.end and the
                // outer loop stops.
                if (j > i) {
                    const std::string word = utf16::toUtf8(text.substr(i, j - i));
                    const std::string source =
                        rendered
                            .sourceSelection(
                                {static_cast<std::int64_t>(i), static_cast<std::int64_t>(j - i)})
                            .text;
                    const bool code =
                        run.attributes->code.value_or(false) || run.attributes->block == "code";
                    if (code) {
                        EXPECT_EQ(source, word);
                    } else if (run.attributes->block != "rule") {
                        // The leading x keeps the source off the start of a line, where a word
                        // such as "#" or "1." would be read as block syntax. Words in a rule block
                        // are compared in neither branch.
                        EXPECT_EQ(utf16::toUtf8(RT::render("x" + source).attributed.string()),
                                  "x" + word)
                            << source;
                    }
                }
                i = j;
            }
        }

        const RT::Snapshot written = RT::serialize(rendered.attributed);
        ASSERT_EQ(written.starts.size(), length);
        ASSERT_EQ(written.ends.size(), length);
        for (std::size_t i = 0; i < length; ++i) EXPECT_LE(written.starts[i], written.ends[i]) << i;
        const RT::Snapshot again = RT::render(written.markdown);
        // The comparison is with the first rendering and the next one with the first written
        // Markdown, not with the file. Serializing may thus normalize the source once, but a
        // second round must change nothing.
        EXPECT_EQ(corpusLines(again.attributed), corpusLines(rendered.attributed));
        EXPECT_EQ(RT::serialize(again.attributed).markdown, written.markdown);
    }
}

TEST(SummaryCorpus, OutlineDiagramsAreTheMermaidSources) {
    std::size_t diagrams = 0;
    for (const auto& [name, markdown] : corpusDocuments()) {
        SCOPED_TRACE(name);
        std::vector<std::string> fromOutline;
        for (const SummaryOutline::Section& section : SummaryOutline::parse(markdown))
            fromOutline.insert(fromOutline.end(), section.diagrams.begin(), section.diagrams.end());
        // Vector equality makes order and repeats count: the sections' diagrams, joined in section
        // order, must match the sources found in the whole document.
        EXPECT_EQ(fromOutline, MermaidDiagram::sources(markdown));
        diagrams += fromOutline.size();
    }
    // Two empty lists are equal too, so the total proves that diagrams were compared at all.
    EXPECT_GE(diagrams, 3u);
}
