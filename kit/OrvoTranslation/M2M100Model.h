#pragma once
// The on-device translation network (an encoder-decoder transformer) and its
// batched greedy search. Loaded once from the base folder's "config.json"
// and a float16 safetensors file, optionally quantised to 8 or 4 bits; then
// immutable. Not safe for concurrent use: its owner serialises calls.

#include "OrvoTranslation/M2M100Config.h"
#include "OrvoTranslation/TranslationNetwork.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace OrvoTranslation {

class M2MNetwork;

class M2M100Model : public TranslationNetwork {
  public:
    // Fresh (random) parameters; bits 8 or 4 quantise, anything else keeps float.
    M2M100Model(const M2M100Config& config, int bits);
    ~M2M100Model() override;
    M2M100Model(const M2M100Model&) = delete;
    M2M100Model& operator=(const M2M100Model&) = delete;

    // Checks every tensor's name and shape against the configuration before
    // anything is set ("lm_head.weight" and the two stacks' "embed_tokens"
    // copies of the shared embedding are dropped). Throws FileError or
    // M2M100Error::badFile for config.json, SafeTensorsError for the weights
    // file, M2M100Error::missingWeight("model.shared.weight"), and
    // MLXCommon::WeightLoadingError naming the file and the tensor for any
    // other missing, extra, misshapen or non-float tensor.
    static std::unique_ptr<M2M100Model> load(const std::filesystem::path& directory,
                                             const std::filesystem::path& weights, int bits);

    const M2M100Config& config() const;
    int bits() const;
    float embedScale() const;

    // One id list per source, in order: the target token, then the generated
    // ids, ending with the end id when the row produced it within the limit
    // (maxNew, else min(2 * longest + 16, 400), counting the target). No token
    // runs four times in a row (start and target tokens included) unless the
    // row's source holds a run of three. Sources that are all empty give one
    // empty list each. The caller keeps sources and the limit within the
    // position table.
    std::vector<std::vector<std::int64_t>> generate(
        const std::vector<std::vector<std::int64_t>>& sources, std::int64_t target,
        std::optional<std::int64_t> maxNew = std::nullopt) const override;

    // For the tests and benchmarks that look inside.
    M2MNetwork& network() const { return *network_; }

  private:
    explicit M2M100Model(std::unique_ptr<M2MNetwork> network);

    std::unique_ptr<M2MNetwork> network_;
};

}  // namespace OrvoTranslation
