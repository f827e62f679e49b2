/*
 * Separates a batch into items answered on the spot and items a model has to translate, then
 * merges the model's answers back into item order. prepare() runs first and appends to sent,
 * positions and prepared together, so one index k names the same item in all three. finish()
 * relies on that and on k being below sent.size().
 */
#include "Orvo/LocalTranslationBatch.h"

#include "Orvo/LocalTranslationGrammar.h"
#include "Text/Text.h"

namespace Orvo {

LocalTranslationBatch LocalTranslationBatch::prepare(
    const std::vector<LocalTranslationItem>& items,
    const OrvoDomain::TranslationTerminology& terminology) {
    LocalTranslationBatch batch;
    batch.results.assign(items.size(), LocalTranslationEngine::Result(std::string()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (platform::text::trimmedWhiteSpace(item.text).empty() || item.source == item.target) {
            batch.results[i] = item.text;
            continue;
        }
        const std::string corrected = LocalTranslationGrammar::correct(item.text, item.source);
        batch.prepared.push_back(terminology.prepare(corrected, item.source, item.target));
        batch.sent.push_back({batch.prepared.back().text, item.source, item.target});
        // For items {blank, text} positions becomes {1}, so finish(0, ...) writes results[1].
        batch.positions.push_back(i);
    }
    return batch;
}

void LocalTranslationBatch::finish(std::size_t k, const LocalTranslationEngine::Result& outcome) {
    if (const auto* text = std::get_if<std::string>(&outcome)) {
        results[positions[k]] =
            LocalTranslationGrammar::correct(prepared[k].restoringTerms(*text), sent[k].target);
    } else {
        results[positions[k]] = outcome;
    }
}

}  // namespace Orvo
