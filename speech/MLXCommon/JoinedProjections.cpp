/*
 * Runs several linear layers on the same input as one matrix product. join() concatenates the
 * parts' parameters by rows and gives the slices back as views, so the parts and joined_ share
 * storage. joined() then checks by address that this still holds. The product methods ask it at
 * call time: productInto() refuses when the answer is no, while product() and gatedProduct() fall
 * back to one product per part.
 */
#include "MLXCommon/JoinedProjections.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/TensorThreads.h"

#include <cstdint>
#include <utility>

namespace MLXCommon {

// The cast tells the two kinds apart, since quantizedMatmul also needs scales, biases and the
// packing. Those `biases` are the offsets of the quantized weight, not the layer's own `bias`,
// which is left out here.
at::Tensor productWithoutBias(const Linear& layer, const at::Tensor& x) {
    if (const auto* packed = dynamic_cast<const QuantizedLinear*>(&layer)) {
        return quantizedMatmul(x, packed->weight(), packed->scales(), packed->biases(),
                               packed->groupSize(), packed->bits());
    }
    // As Linear does: a plain weight stored in another type is read in x's.
    return at::matmul(x, layer.weight().to(x.scalar_type()).t());
}

JoinedProjections::JoinedProjections(std::vector<std::shared_ptr<Linear>> parts)
    : parts_(std::move(parts)) {}

void JoinedProjections::join() {
    joined_.clear();
    if (parts_.empty()) return;
    for (const auto& [name, first] : parts_.front()->namedParameters()) {
        std::vector<at::Tensor> pieces;
        for (const auto& part : parts_) pieces.push_back(part->parameter(name));
        const at::Tensor whole = at::cat(pieces, 0);
        std::int64_t offset = 0;
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            // Parts of 4 and 6 rows become rows 0-3 and 4-9 of `whole`, in the order of parts_,
            // which is also the order of the outputs in product().
            parts_[i]->updateParameters({{name, whole.narrow(0, offset, pieces[i].size(0))}});
            offset += pieces[i].size(0);
        }
        joined_.emplace(name, whole);
    }
}

bool JoinedProjections::joined() const {
    // Nothing joined yet, or clear() was called: without this test the loop below would pass
    // vacuously.
    if (joined_.empty()) return false;
    for (const auto& [name, whole] : joined_) {
        // Pointer arithmetic rather than narrowed views: this runs for every
        // layer at every step.
        const auto* start = static_cast<const char*>(whole.data_ptr());
        // With 8 float32 columns a row takes 32 bytes, so after a part of 4 rows the next must
        // start 128 bytes further on.
        const std::int64_t rowBytes =
            whole.stride(0) * static_cast<std::int64_t>(whole.element_size());
        for (const auto& part : parts_) {
            const at::Tensor& mine = part->parameter(name);
            if (!mine.defined() || !mine.is_contiguous() || mine.data_ptr() != start) return false;
            start += mine.size(0) * rowBytes;
        }
    }
    return true;
}

at::Tensor JoinedProjections::product(const at::Tensor& x) const {
    if (!joined()) {
        std::vector<at::Tensor> products;
        for (const auto& part : parts_) products.push_back(productWithoutBias(*part, x));
        return at::cat(products, -1);
    }
    if (const auto* packed = dynamic_cast<const QuantizedLinear*>(parts_.front().get())) {
        return quantizedMatmul(x, joined_.at("weight"), joined_.at("scales"), joined_.at("biases"),
                               packed->groupSize(), packed->bits());
    }
    return at::matmul(x, joined_.at("weight").to(x.scalar_type()).t());
}

bool JoinedProjections::productInto(const at::Tensor& x, const RowProductEpilogue& epilogue) const {
    const std::int64_t columns = x.dim() > 0 ? x.size(-1) : 0;
    // All leading axes count as rows: x of [2, 3, 64] has 6. The zero test must precede the
    // division, and joined() comes last because it walks the parameters.
    if (columns == 0 || x.numel() / columns > quantizedRowKernelLimit || !joined()) return false;
    const auto* packed = dynamic_cast<const QuantizedLinear*>(parts_.front().get());
    if (packed == nullptr) return false;
    quantizedRowProduct(x, joined_.at("weight"), joined_.at("scales"), joined_.at("biases"),
                        packed->groupSize(), packed->bits(), fastestQuantizedKernel(),
                        tensorThreads(), epilogue);
    return true;
}

at::Tensor JoinedProjections::gatedProduct(const at::Tensor& x) const {
    if (parts_.size() != 2) platform::programmingError("a gated product takes two parts");
    const auto* packed = dynamic_cast<const QuantizedLinear*>(parts_.front().get());
    if (packed == nullptr) {
        const at::Tensor both = product(x);
        // Two parts of 16 outputs give 32 columns: 0-15 are the gate, 16-31 the up projection.
        // mul_ may write in place because silu returned a fresh tensor.
        const std::int64_t width = both.size(-1) / 2;
        return at::silu(both.narrow(-1, 0, width)).mul_(both.narrow(-1, width, width));
    }
    if (!joined()) {
        return gateProducts(productWithoutBias(*parts_[0], x), productWithoutBias(*parts_[1], x));
    }
    return quantizedGatedMatmul(x, joined_.at("weight"), joined_.at("scales"), joined_.at("biases"),
                                packed->groupSize(), packed->bits());
}

}  // namespace MLXCommon
