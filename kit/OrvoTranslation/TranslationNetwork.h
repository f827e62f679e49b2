#pragma once
// What the batching translator needs of a translation network: batched
// generation into one target language. The loaded model is one; tests give
// the translator stand-ins that count and script their calls.

#include <cstdint>
#include <optional>
#include <vector>

namespace OrvoTranslation {

class TranslationNetwork {
  public:
    virtual ~TranslationNetwork() = default;
    // One id list per source, in order (see M2M100Model::generate).
    virtual std::vector<std::vector<std::int64_t>> generate(
        const std::vector<std::vector<std::int64_t>>& sources, std::int64_t target,
        std::optional<std::int64_t> maxNew = std::nullopt) const = 0;
};

}  // namespace OrvoTranslation
