/*
 * Pins how Mermaid text is recognised, wrapped in a Markdown fence and found again in a document.
 * Recognition and fencing are checked on fixed strings, block search on documents with expected
 * line positions. The last test joins the two directions: whatever the fencing writes for its
 * sources, the block search has to read back as one block holding the trimmed text.
 */
#include "OrvoUI/Model/MermaidDiagram.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;
namespace M = MermaidDiagram;

TEST(MermaidDiagram, LooksLikeDiagram) {
    struct Case {
        std::string text;
        bool diagram;
    };
    // The first line has to be a header with arguments it accepts, and the body has to contain
    // something of that kind: `graph TD` passes with `A --> B` but not with `A - B`. Case is
    // ignored, and a leading `%%{...}%%` directive or blank line is skipped.
    const std::vector<Case> cases = {
        {"graph TD\n  A --> B", true},
        {"graph TD\n  A - B", false},
        {"flowchart LR\n  A ==> B", true},
        {"graph\nA --- B", true},
        {"graph TD;\n  A --> B", false},
        {"graph XY\n  A --> B", false},
        {"sequenceDiagram\n  A->>B: hi", true},
        {"sequenceDiagram autonumber\n  A->>B: hi", false},
        {"sequenceDiagram", false},
        {"%%{init: {}}%%\n\ngantt\n  task1 :a1, 2024-01-01, 3d", true},
        {"pie title Pets\n  \"Dogs\" : 3", true},
        {"pie showData\n  \"Dogs\" : 3", true},
        {"pie SHOWDATA\n  \"Dogs\" : 3", true},
        {"pie chart\n  \"Dogs\" : 3", false},
        {"pie\n  Dogs 3", false},
        {"timeline\n  2024 : launch", true},
        {"timeline\n  2024 launch", false},
        {"STATEDIAGRAM-V2\n  [*] --> A", true},
        {"classDiagram-v2\n  A <|-- B", false},
        {"---\ntitle: x\n---\ngraph TD\nA-->B", false},
        {"graph TD\r\nA --> B", true},
        {"Just a sentence.\nAnd another --> one.", false},
    };
    for (const Case& c : cases) EXPECT_EQ(M::looksLikeDiagram(c.text), c.diagram) << c.text;
}

TEST(MermaidDiagram, Fenced) {
    EXPECT_EQ(M::fenced("  graph TD\nA --> B\n\n"), "```mermaid\ngraph TD\nA --> B\n```");
    // The fence is one backtick longer than the longest run inside, here 4 + 1 = 5, with three as
    // the minimum. A run of equal length on its own line would otherwise close the block early.
    EXPECT_EQ(M::fenced("graph TD\nA[````] --> B"), "`````mermaid\ngraph TD\nA[````] --> B\n`````");
    EXPECT_EQ(M::fenced(""), "```mermaid\n\n```");
    EXPECT_EQ(M::fenced("\u2028 x \t"), "```mermaid\nx\n```");
}

TEST(MermaidDiagram, Blocks) {
    struct Case {
        std::string name;
        std::string markdown;
        std::vector<M::Block> blocks;
    };
    const std::vector<Case> cases = {
        {"six lines",
         "Intro\n```mermaid\ngraph TD\nA --> B\n```\nOutro",
         {{"graph TD\nA --> B", 1, 4}}},
        {"four backticks not closed by three",
         "````mermaid\na\n```\nb\n`````\n",
         {{"a\n```\nb", 0, 4}}},
        {"tilde fence not closed by backticks",
         "~~~ MERMAID\na\n```\n~~~   \n",
         {{"a\n```", 0, 3}}},
        {"info with a title", "```mermaid Flow\n  a\n```", {{"  a", 0, 2}}},
        {"longer word", "```mermaidx\na\n```", {}},
        {"other fences do not hide", "```js\n```mermaid\na\n```\n```", {{"a", 1, 3}}},
        {"unclosed", "```mermaid\na\nb", {}},
        {"crlf",
         "x\r\n```mermaid\r\ngraph TD\r\nA --> B\r\n```\r\n",
         {{"graph TD\nA --> B", 1, 4}}},
        {"two blocks", "```mermaid\na\n```\n\n~~~mermaid\nb\n~~~", {{"a", 0, 2}, {"b", 4, 6}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M::blocks(c.markdown), c.blocks) << c.name;
        std::vector<std::string> sources;
        for (const M::Block& b : c.blocks) sources.push_back(b.source);
        EXPECT_EQ(M::sources(c.markdown), sources) << c.name;
    }
}

TEST(MermaidDiagram, FencedSourceReadsBackAsOneBlock) {
    for (const std::string source :
         {"graph TD\nA --> B", "a ``` b\n```\n````", "", "  padded  ", "~~~\nx\n~~~"}) {
        const std::vector<M::Block> blocks = M::blocks(M::fenced(source));
        ASSERT_EQ(blocks.size(), 1u) << source;
        std::string trimmed = source;
        // For the empty source both searches return npos: this erase has nothing to remove, and
        // npos + 1 wraps to 0, so the next one starts at a valid position.
        trimmed.erase(0, trimmed.find_first_not_of(" \n"));
        trimmed.erase(trimmed.find_last_not_of(" \n") + 1);
        EXPECT_EQ(blocks.front().source, trimmed);
    }
}
