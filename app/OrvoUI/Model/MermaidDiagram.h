#pragma once
// Mermaid diagrams in summary Markdown: whether pasted text is diagram
// source, how a source is fenced so that nothing inside closes the fence,
// and where the diagram blocks of a text are. Pure functions, any thread.
// Characters are grapheme clusters; white space is the space separators and
// the tab.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::MermaidDiagram {

// The longest source, in characters, that is ever drawn.
inline constexpr std::size_t maximumSourceCharacters = 20000;

struct Block {
    // The lines between the fences, joined with "\n", untrimmed.
    std::string source;
    // Indices of the opening and closing fence lines, both included, over the
    // text split at "\n".
    std::size_t firstLine = 0;
    std::size_t lastLine = 0;
    bool operator==(const Block&) const = default;
};

bool looksLikeDiagram(std::string_view text);

// The trimmed source between fences of "mermaid" with more backticks than
// any run inside it (at least three); no line feed after the closing fence.
std::string fenced(std::string_view source);

// The closed Mermaid blocks, in order. A "\r\n" ends a line as "\n" does.
std::vector<Block> blocks(std::string_view markdown);
std::vector<std::string> sources(std::string_view markdown);

}  // namespace OrvoUI::Model::MermaidDiagram
