/*
 * Gives tensor tests a scratch folder that is removed with its object, and two closeness checks
 * that return a gtest AssertionResult, so that a failed expectation prints the shapes or the
 * largest difference. Both checks compare shapes first and then the largest elementwise difference
 * in double precision, one against a fixed bound and the other against one that grows with the
 * expected values.
 */
#pragma once
// Helpers for the tensor tests: a temporary folder and closeness checks.

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace MLXCommon::testing {

class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo-mlx-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so pattern holds the real folder name
        // afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryFolder() {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline ::testing::AssertionResult allClose(const at::Tensor& actual, const at::Tensor& expected,
                                           double tolerance) {
    // Checked first because subtraction would broadcast, say, shape {1, 3} against {3}.
    if (actual.sizes() != expected.sizes()) {
        return ::testing::AssertionFailure()
               << "shape " << actual.sizes() << " vs " << expected.sizes();
    }
    double difference =
        (actual.to(at::kDouble) - expected.to(at::kDouble)).abs().max().item<double>();
    if (difference > tolerance) {
        return ::testing::AssertionFailure() << "largest difference " << difference;
    }
    return ::testing::AssertionSuccess();
}

// |actual - expected| <= tolerance * (1 + max |expected|): sums taken in
// another order differ by rounding that grows with the size of their terms.
inline ::testing::AssertionResult allCloseRelative(const at::Tensor& actual,
                                                   const at::Tensor& expected, double tolerance) {
    if (actual.sizes() != expected.sizes()) {
        return ::testing::AssertionFailure()
               << "shape " << actual.sizes() << " vs " << expected.sizes();
    }
    at::Tensor a = actual.to(at::kDouble);
    at::Tensor e = expected.to(at::kDouble);
    // The added 1 keeps the divisor above zero when every expected value is 0; with a largest of
    // 99, a difference of 0.5 counts as 0.005.
    double worst = (a - e).abs().max().item<double>() / (1 + e.abs().max().item<double>());
    if (worst > tolerance) {
        return ::testing::AssertionFailure() << "largest relative difference " << worst;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace MLXCommon::testing
