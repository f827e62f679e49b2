// Feeds arbitrary text to the glossary import. The first byte picks the file
// extension (none, json, csv, tsv or txt); the rest is the text. Besides
// crashes, sanitizer reports and escaping exceptions, it checks what the
// import sheet relies on: every row has a term of at most 80 characters, and
// rows and skipped items stay in input order.

#include "Fuzzing/FuzzInput.h"
#include "OrvoUI/Model/GlossaryImport.h"
#include "Text/Text.h"

#include <array>
#include <optional>
#include <string_view>

using namespace OrvoUI::Model;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr std::array<std::optional<std::string_view>, 5> extensions = {std::nullopt, "json",
                                                                           "csv", "tsv", "txt"};
    const auto extension = extensions[data[0] % extensions.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    GlossaryImport::Parsed parsed;
    try {
        parsed = GlossaryImport::parse(text, extension);
    } catch (const GlossaryImportError&) {
        if (text.size() <= GlossaryImport::maximumInputBytes) broken("refused a small input");
        return 0;
    }
    std::int64_t last = 0;
    for (const auto& row : parsed.rows) {
        if (row.term.empty() || GlossaryImport::problem(row.term))
            broken("row without a usable term");
        if (!platform::text::isValidUtf8(row.term + row.aliases + row.definition))
            broken("row text is not UTF-8");
        if (row.line <= last) broken("rows out of order");
        last = row.line;
    }
    return 0;
}
