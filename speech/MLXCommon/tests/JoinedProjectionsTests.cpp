#include "MLXCommon/JoinedProjections.h"
#include "MLXCommon/Quantization.h"
#include "TensorTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace MLXCommon;
using MLXCommon::testing::allCloseRelative;

// Parts of unequal widths, as a layer's queries are wider than its keys.
std::vector<std::shared_ptr<Linear>> partsOf(int bits) {
    std::vector<std::shared_ptr<Linear>> parts;
    for (std::int64_t rows : {64, 32, 32}) {
        auto part = makeMaybeQuantizedLinear(128, rows, false, 64, bits);
        const at::Tensor weight = at::randn({rows, 128});
        if (bits == 0) {
            part->updateParameters({{"weight", weight}});
        } else {
            const QuantizedTensor q = quantize(weight, 64, bits);
            part->updateParameters(
                {{"weight", q.weight}, {"scales", q.scales}, {"biases", q.biases}});
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

at::Tensor separately(const std::vector<std::shared_ptr<Linear>>& parts, const at::Tensor& x) {
    std::vector<at::Tensor> products;
    for (const auto& part : parts) products.push_back(productWithoutBias(*part, x));
    return at::cat(products, -1);
}

// One product over the joined matrices gives what the parts give one by one
// (bit for bit where the rows are computed alike); a part whose weight is
// replaced afterwards is read on its own; clearing lets the memory go.
TEST(JoinedProjections, OneProductEqualsThePartsAndFollowsReplacedWeights) {
    for (int bits : {0, 8, 4}) {
        SCOPED_TRACE(bits);
        const auto parts = partsOf(bits);
        JoinedProjections joined(parts);
        const at::Tensor x = at::randn({3, 128});
        const at::Tensor expected = separately(parts, x);
        EXPECT_FALSE(joined.joined());
        EXPECT_TRUE(at::equal(joined.product(x), expected));

        joined.join();
        ASSERT_TRUE(joined.joined());
        if (bits == 0) {
            EXPECT_TRUE(allCloseRelative(joined.product(x), expected, 1e-6));
        } else {
            EXPECT_TRUE(at::equal(joined.product(x), expected));
            EXPECT_TRUE(
                at::equal(joined.product(x.reshape({3, 1, 128})).reshape({3, 128}), expected));
        }

        // Doubling the middle part's weight (for packed rows, its scales and
        // offsets) doubles its columns only.
        std::map<std::string, at::Tensor> copies;
        for (const auto& [name, tensor] : parts[1]->namedParameters())
            copies[name] = tensor.clone();
        for (const char* name : {"weight", "scales", "biases"}) {
            if (copies.count(name) && (bits == 0 || std::string(name) != "weight")) {
                copies[name] = copies[name] * 2;
            }
        }
        parts[1]->updateParameters(copies);
        EXPECT_FALSE(joined.joined());
        at::Tensor changed = expected.clone();
        changed.narrow(1, 64, 32).mul_(2);
        EXPECT_TRUE(allCloseRelative(joined.product(x), changed, 1e-5));

        joined.join();
        const c10::Storage storage = parts[0]->parameter("weight").storage();
        for (const auto& part : parts) part->clearParameters();
        joined.clear();
        EXPECT_EQ(storage.use_count(), 1) << "the joined weights outlive their parts";
    }
}

// Gate and up parts give silu(gate) * up, joined or apart (quantized ones
// bit for bit, through the same gating).
TEST(JoinedProjections, GatedProductIsTheGatedPartsJoinedOrApart) {
    for (int bits : {0, 8, 4}) {
        SCOPED_TRACE(bits);
        std::vector<std::shared_ptr<Linear>> parts = partsOf(bits);
        parts.resize(2);
        parts[1] = partsOf(bits)[0];  // as many rows as the first
        JoinedProjections gateUp(parts);
        for (std::int64_t rows : {1, 3}) {
            const at::Tensor x = at::randn({rows, 1, 128});
            const at::Tensor gates = productWithoutBias(*parts[0], x);
            const at::Tensor ups = productWithoutBias(*parts[1], x);
            const at::Tensor expected =
                bits == 0 ? at::silu(gates) * ups : gateProducts(gates, ups);
            gateUp.clear();
            EXPECT_TRUE(allCloseRelative(gateUp.gatedProduct(x), expected, 1e-6));
            gateUp.join();
            ASSERT_TRUE(gateUp.joined());
            if (bits == 0) {
                EXPECT_TRUE(allCloseRelative(gateUp.gatedProduct(x), expected, 1e-5));
            } else {
                EXPECT_TRUE(gateUp.gatedProduct(x).equal(expected));
            }
        }
    }
}

}  // namespace
