/*
 * Loads a weights file into a network and forwards generation to it. load reads the configuration
 * and the tensors, drops the tied copies, compares file and layout in both directions, and only
 * then builds and fills the network. The layout comes from the function the converter plans with,
 * so a change there moves both sides together. The public constructor skips these steps and keeps
 * the network's initial parameters.
 */
#include "OrvoTranslation/M2M100Model.h"

#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/WeightLoadingError.h"
#include "OrvoTranslation/M2M100Error.h"
#include "OrvoTranslation/M2M100Network.h"

#include <map>
#include <sstream>

namespace OrvoTranslation {
namespace {

std::string shapeText(at::IntArrayRef shape) {
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < shape.size(); ++i) out << (i ? ", " : "") << shape[i];
    out << ']';
    return out.str();
}

// load relies on this not returning: it reads the found entry right after the test that refuses an
// unknown name.
[[noreturn]] void refuseModel(const std::filesystem::path& file, const std::string& problem,
                              const std::string& name) {
    throw MLXCommon::WeightLoadingError::incompatibleWeights(file.filename().string() + ": " +
                                                             problem + " \"" + name + "\"");
}

}  // namespace

M2M100Model::M2M100Model(const M2M100Config& config, int bits)
    : network_(std::make_unique<M2MNetwork>(config, bits)) {}

M2M100Model::M2M100Model(std::unique_ptr<M2MNetwork> network) : network_(std::move(network)) {}

// Defined here because the header only declares M2MNetwork, and the unique_ptr needs the complete
// type to delete it.
M2M100Model::~M2M100Model() = default;

std::unique_ptr<M2M100Model> M2M100Model::load(const std::filesystem::path& directory,
                                               const std::filesystem::path& weights, int bits) {
    const M2M100Config config = M2M100Config::load(directory);
    MLXCommon::TensorMap tensors = MLXCommon::readSafeTensors(weights);
    // The output projection and both stacks use the shared embedding.
    for (const char* tied : {"lm_head.weight", "model.encoder.embed_tokens.weight",
                             "model.decoder.embed_tokens.weight"}) {
        // Erasing an absent name does nothing. A copy left in the map would be refused below as
        // unexpected.
        tensors.erase(tied);
    }
    // Tested ahead of the full comparison, which would report the same gap as a WeightLoadingError
    // instead.
    if (!tensors.contains("model.shared.weight")) {
        throw M2M100Error::missingWeight("model.shared.weight");
    }
    // Everything is checked before the network is built or a weight is set,
    // so a bad file costs no allocation and leaves nothing half-loaded.
    std::map<std::string, std::vector<std::int64_t>> expected;
    for (auto& [name, shape] : m2m100WeightLayout(config)) expected.emplace(name, std::move(shape));
    for (const auto& [name, tensor] : tensors) {
        const auto found = expected.find(name);
        if (found == expected.end()) refuseModel(weights, "unexpected tensor", name);
        if (!tensor.is_floating_point()) refuseModel(weights, "tensor that is not float", name);
        // Rank and order both count: [2, 3] matches neither [3, 2] nor [6].
        if (tensor.sizes() != at::IntArrayRef(found->second)) {
            refuseModel(weights,
                        "tensor of shape " + shapeText(tensor.sizes()) + " instead of " +
                            shapeText(found->second) + " for",
                        name);
        }
    }
    // The loop above cannot notice an absent tensor, since it visits only what the file holds.
    for (const auto& [name, shape] : expected) {
        if (!tensors.contains(name)) refuseModel(weights, "missing tensor", name);
    }
    auto network = std::make_unique<M2MNetwork>(config, bits);
    // assignWeights answers an unknown name with a failed precondition, so the checks above are
    // what turn a bad file into an error that names it.
    network->assignWeights(tensors);
    // make_unique cannot reach the private constructor, so the object is created with new inside
    // this member.
    return std::unique_ptr<M2M100Model>(new M2M100Model(std::move(network)));
}

const M2M100Config& M2M100Model::config() const {
    return network_->config();
}

int M2M100Model::bits() const {
    return network_->bits();
}

float M2M100Model::embedScale() const {
    return network_->embedScale();
}

std::vector<std::vector<std::int64_t>> M2M100Model::generate(
    const std::vector<std::vector<std::int64_t>>& sources, std::int64_t target,
    std::optional<std::int64_t> maxNew) const {
    return network_->generate(sources, target, maxNew);
}

}  // namespace OrvoTranslation
