#pragma once
// The compiled variant of the noise suppressor's network, run through the
// model runner: "feat_erb" [1, 1, T, E] and "feat_spec" [1, 2, T, D] in,
// "erb_mask" and "df_coefs" out, for any frame count T.

#include "Error/Error.h"
#include "MLXCommon/MLModel.h"

#include <memory>
#include <utility>

namespace SpeechEnhancement {

class DeepFilterNet3Error : public platform::Error {
  public:
    enum class Kind { predictionFailed };

    static DeepFilterNet3Error predictionFailed();

    Kind kind() const { return kind_; }
    friend bool operator==(const DeepFilterNet3Error& a, const DeepFilterNet3Error& b) {
        return a.kind_ == b.kind_;
    }

  private:
    DeepFilterNet3Error(Kind kind, const std::string& text) : platform::Error(text), kind_(kind) {}
    Kind kind_;
};

struct DeepFilterNet3Prediction {
    MLXCommon::MLMultiArray erbMask;  // T x E values
    MLXCommon::MLMultiArray dfCoefs;  // O x T x D x 2 values
};

class DeepFilterNet3Network {
  public:
    explicit DeepFilterNet3Network(std::shared_ptr<MLXCommon::MLModel> model)
        : model_(std::move(model)) {}

    // The model's own errors pass through; a missing output, or one that is
    // not half or single precision, is DeepFilterNet3Error::predictionFailed.
    DeepFilterNet3Prediction predict(const MLXCommon::MLMultiArray& featErb,
                                     const MLXCommon::MLMultiArray& featSpec) const;

    const std::shared_ptr<MLXCommon::MLModel>& model() const { return model_; }

  private:
    std::shared_ptr<MLXCommon::MLModel> model_;
};

}  // namespace SpeechEnhancement
