#pragma once
// The text work both on-device engines do around the model: each item is
// grammar-corrected and its protected terms swapped for placeholders before
// translation, and the terms put back and the result corrected after it.
// Blank texts and items whose languages are equal never reach the model:
// they come back exactly as given.

#include "Orvo/LocalTranslationEngine.h"
#include "OrvoDomain/TranslationTerminology.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Orvo {

struct LocalTranslationBatch {
    // One per item; already final for the items the model does not see.
    std::vector<LocalTranslationEngine::Result> results;
    // What goes to the model, and where each of those items stands in the batch.
    std::vector<LocalTranslationItem> sent;
    std::vector<std::size_t> positions;
    std::vector<OrvoDomain::TranslationTerminology::PreparedText> prepared;

    static LocalTranslationBatch prepare(const std::vector<LocalTranslationItem>& items,
                                         const OrvoDomain::TranslationTerminology& terminology);

    // Puts the model's answer for sent item `k` in its place: a translation
    // with its terms restored and corrected for the target language, a
    // failure as it came.
    void finish(std::size_t k, const LocalTranslationEngine::Result& outcome);
};

}  // namespace Orvo
