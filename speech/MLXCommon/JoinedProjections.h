#pragma once
// Projections of one input (a layer's queries, keys and values; its gate and
// up projections) whose parameters are kept as row ranges of one matrix
// each, so that a decoder step reads them in one product: one hand-over to
// the worker pool instead of several, each of which costs microseconds
// beside the weights it reads.

#include "MLXCommon/Layers.h"
#include "MLXCommon/QuantizedProduct.h"

#include <ATen/ATen.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MLXCommon {

class JoinedProjections {
  public:
    // Parts of the same kind (all quantized alike, or all plain) and the
    // same input size; they are joined by join(), not here.
    explicit JoinedProjections(std::vector<std::shared_ptr<Linear>> parts);

    // Stores the parts' parameters one after another in one matrix per
    // parameter, which the parts then view. Done again whenever their
    // weights are replaced: a replaced part no longer views the matrix.
    void join();
    // True while every part still views the joined matrices.
    bool joined() const;
    // x [..., inputs] -> [..., sum of the parts' outputs]: the parts' products
    // without their biases, in one product while joined(), else one each.
    at::Tensor product(const at::Tensor& x) const;
    // While quantized parts are joined and x has no more rows than the row
    // kernels take: hands product()'s chunks to `epilogue` on the threads
    // that make them, and returns true. Else makes nothing and returns false.
    bool productInto(const at::Tensor& x, const RowProductEpilogue& epilogue) const;
    // Two parts of as many outputs, gate and up: silu(gate(x)) * up(x)
    // without their biases; while quantized parts are joined, one product
    // whose threads each gate the outputs they made.
    at::Tensor gatedProduct(const at::Tensor& x) const;

    // Lets go of the joined matrices (the parts' parameters were cleared):
    // else they would keep the weights' memory after the model is unloaded.
    void clear() { joined_.clear(); }

  private:
    std::vector<std::shared_ptr<Linear>> parts_;
    // Parameter name -> the parts' parameters one after another.
    std::map<std::string, at::Tensor> joined_;
};

// The product of a layer's weight alone, without its bias.
at::Tensor productWithoutBias(const Linear& layer, const at::Tensor& x);

}  // namespace MLXCommon
