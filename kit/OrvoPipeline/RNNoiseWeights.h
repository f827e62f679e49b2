#pragma once
// The recurrent noise suppressor's weights in their text model format,
// parsed and checked in full so that a bad file is refused before the
// suppressor (which trusts the layer sizes it reads) ever sees it.

#include "Error/Error.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoPipeline {

struct RNNoiseWeights {
    enum class Activation { tanh = 0, sigmoid = 1, relu = 2 };

    enum class LayerKind { dense, gru };

    // One layer as the file stores it. Dense layers have no recurrent weights.
    // Input weights are ordered input by input; GRU weights and biases hold the
    // update, reset and candidate gates in that order.
    struct Layer {
        int inputs = 0;
        int neurons = 0;
        Activation activation = Activation::tanh;
        std::vector<int> inputWeights;
        std::vector<int> recurrentWeights;
        std::vector<int> bias;
    };

    // The six layers in file order.
    enum LayerIndex : std::size_t {
        inputDense,
        vadGru,
        noiseGru,
        denoiseGru,
        denoiseOutput,
        vadOutput,
        layerCount
    };

    static constexpr std::string_view header = "rnnoise-nu model file version 1";
    static constexpr int featureCount = 42;
    static constexpr int bandCount = 22;
    static constexpr int maxCount = 128;

    class FormatError : public platform::Error {
      public:
        explicit FormatError(const std::string& reason)
            : platform::Error("malformed RNNoise weights: " + reason,
                              "The noise filter's weights file is damaged."),
              reason_(reason) {}
        const std::string& reason() const { return reason_; }

      private:
        std::string reason_;
    };

    std::array<Layer, layerCount> layers;

    static LayerKind kind(std::size_t index);

    // Parses a whole file; throws FormatError for anything but a well-formed,
    // correctly wired model followed by nothing but white space.
    static RNNoiseWeights parse(std::string_view text);

    // Checks the counts, wiring and array lengths; throws FormatError.
    void validate() const;

    // The file text, one header line then three or four lines per layer.
    std::string text() const;
};

}  // namespace OrvoPipeline
