#pragma once
// The noise suppressor's network written out layer by layer on libtorch from
// the safetensors checkpoint: normalised ERB features and low spectrum of a
// run of frames in, ERB gains and deep-filter coefficients out, in the
// compiled model's layouts. Recurrent layers start from zero on every call.
// This header stays free of torch.

#include "Error/Error.h"
#include "SpeechEnhancement/DeepFilterNet3Config.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace at {
class Tensor;
}

namespace SpeechEnhancement {

class MLXDeepFilterNet3Error : public platform::Error {
  public:
    enum class Kind { missingWeight, badShape, unexpectedWeight, unsupportedType };

    static MLXDeepFilterNet3Error missingWeight(const std::string& name);
    static MLXDeepFilterNet3Error badShape(const std::string& name,
                                           const std::vector<std::int64_t>& shape);
    static MLXDeepFilterNet3Error unexpectedWeight(const std::string& name);
    // An element type other than the three float widths.
    static MLXDeepFilterNet3Error unsupportedType(const std::string& name, const std::string& type);

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::vector<std::int64_t>& shape() const { return shape_; }

  private:
    MLXDeepFilterNet3Error(Kind kind, std::string name, std::vector<std::int64_t> shape,
                           const std::string& text)
        : platform::Error(text), kind_(kind), name_(std::move(name)), shape_(std::move(shape)) {}
    Kind kind_;
    std::string name_;
    std::vector<std::int64_t> shape_;
};

struct DeepFilterNet3Output {
    std::vector<float> erbMask;  // T x E, frame-major
    std::vector<float> coefs;    // O x T x D x 2: tap, frame, bin, (real, imaginary)
};

class MLXDeepFilterNet3Network {
  public:
    struct Layers;  // DeepFilterNet3Network.cpp

    // Every tensor of deepFilterNet3Weights(config) with exactly its shape
    // (F32, F16 or BF16, converted to F32), and nothing else. Throws
    // MLXDeepFilterNet3Error.
    MLXDeepFilterNet3Network(const std::map<std::string, at::Tensor>& weights,
                             const DeepFilterNet3Config& config);
    ~MLXDeepFilterNet3Network();
    MLXDeepFilterNet3Network(const MLXDeepFilterNet3Network&) = delete;
    MLXDeepFilterNet3Network& operator=(const MLXDeepFilterNet3Network&) = delete;

    // erbFeats T x E, specReal and specImag T x D, all frame-major. Lengths
    // that do not match numFrames are a programming error.
    DeepFilterNet3Output predict(const std::vector<float>& erbFeats,
                                 const std::vector<float>& specReal,
                                 const std::vector<float>& specImag, std::int64_t numFrames) const;

    const DeepFilterNet3Config& config() const { return config_; }
    // Bytes of every weight held.
    std::int64_t parameterBytes() const;

  private:
    std::unique_ptr<Layers> layers_;
    DeepFilterNet3Config config_;
};

}  // namespace SpeechEnhancement
