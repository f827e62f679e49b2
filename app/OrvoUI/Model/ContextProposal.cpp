/*
 * Works out totals over the ticked files afresh on each call, so a changed tick shows at once.
 */
#include "OrvoUI/Model/ContextProposal.h"

#include "Text/Text.h"

#include <algorithm>

namespace OrvoUI::Model {

std::int64_t ContextProposal::chosenCount() const {
    return std::count_if(files.begin(), files.end(), [](const File& file) { return file.chosen; });
}

std::int64_t ContextProposal::chosenCharacters() const {
    std::int64_t total = 0;
    // Graphemes, not bytes: an "e" followed by a combining accent adds one.
    for (const auto& file : files)
        if (file.chosen)
            total += static_cast<std::int64_t>(platform::text::graphemeCount(file.text));
    return total;
}

}  // namespace OrvoUI::Model
