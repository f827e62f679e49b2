// Inside the adaptive echo filter: the instance, its per-thread working
// arrays and the transforms. Only the filter's own source, its tests and its
// benchmark include this; everyone else goes through the C interface.
#pragma once

#include "AmbrelAECFrontend/AmbrelAECFrontend.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace AmbrelAECFrontend {

inline constexpr std::size_t blockSize = 128;
inline constexpr std::size_t fftSize = 256;
inline constexpr std::size_t binCount = 129;
inline constexpr std::size_t partitionCount = 128;
inline constexpr std::size_t filterSize = partitionCount * binCount;
inline constexpr std::size_t delayHistorySize = 16384;
inline constexpr std::size_t delayFFTSize = 32768;
inline constexpr std::size_t delayBinCount = delayFFTSize / 2 + 1;
inline constexpr std::size_t ringSize = delayHistorySize + blockSize;
inline constexpr std::size_t controllerWeightCount = 2742;
inline constexpr std::size_t featureCount = 10;
inline constexpr std::size_t globalHiddenSize = 8;
inline constexpr std::size_t binHiddenSize = 16;
inline constexpr std::size_t partitionHiddenSize = 8;
// The smallest state covariance. With a floor near zero, a block in which the
// microphone hears nothing while the reference plays (every echo path with a
// delay starts so) drives the covariance of every bin to the floor, and as
// the covariance only grows back through the filter's own weights, which are
// still zero, the filter never adapts. 1e-7 (in squared filter gain, so
// independent of the signal level) lets it adapt within a second or two and
// still allows about 40 dB of echo return loss enhancement.
inline constexpr float minimumCovariance = 1e-7f;

// The controller's tensors in the order of the flat weight array.
enum Tensor : std::size_t {
    globalNormWeight,
    globalNormBias,
    globalInputWeights,
    globalHiddenWeights,
    globalInputBias,
    globalHiddenBias,
    binNormWeight,
    binNormBias,
    binInputWeights,
    binHiddenWeights,
    binInputBias,
    binHiddenBias,
    partitionNormWeight,
    partitionNormBias,
    partitionInputWeights,
    partitionHiddenWeights,
    partitionInputBias,
    partitionHiddenBias,
    binHeadWeight,
    binHeadBias,
    partitionHeadWeight,
    partitionHeadBias,
    tensorCount
};

inline constexpr std::array<std::size_t, tensorCount> tensorSizes = {
    6, 6, 240, 192, 24, 24, 6, 6, 864, 768, 48, 48, 2, 2, 240, 192, 24, 24, 16, 1, 8, 1};

constexpr std::size_t tensorOffset(std::size_t tensor) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < tensor; ++i) offset += tensorSizes[i];
    return offset;
}
static_assert(tensorOffset(tensorCount) == controllerWeightCount);

// In-place radix-2 complex FFT of a power-of-two length; twiddles and
// butterflies in double precision. The inverse is scaled by 1/n.
void fftInPlace(float* real, float* imag, std::size_t n, bool inverse);
// Bins 0 to n/2 of the forward transform of n real samples.
void realFFT(const float* x, std::size_t n, float* outReal, float* outImag);
// n real samples from bins 0 to n/2 of a conjugate-symmetric spectrum.
void inverseRealFFT(const float* real, const float* imag, std::size_t n, float* out);
// Echo spectrum: the sum over partitions of filter times reference spectra.
void accumulateEcho(const float* filterReal, const float* filterImag, const float* referenceReal,
                    const float* referenceImag, float* echoReal, float* echoImag);

// Working arrays of one thread, made on its first call and kept until it ends.
struct Scratch {
    Scratch();

    std::vector<float> fftInput, timeBuffer, delayedReference;
    std::vector<float> referenceReal, referenceImag;    // X0
    std::vector<float> echoReal, echoImag;              // Y, first pass
    std::vector<float> errorReal, errorImag;            // E
    std::vector<float> microphoneReal, microphoneImag;  // M
    std::vector<float> refreshedEchoReal, refreshedEchoImag;
    std::vector<float> refreshedErrorReal, refreshedErrorImag;
    std::vector<float> referencePower, meanCovariance;
    std::vector<float> features, globalFeatures, normalizedFeatures;
    std::vector<float> inputGates, hiddenGates;
    std::vector<float> binGain, partitionGain, stepSize;
    std::vector<float> delayReferenceReal, delayReferenceImag;
    std::vector<float> delayMicrophoneReal, delayMicrophoneImag;
    std::vector<float> padded, correlation;
};

// The calling thread's working arrays; after a block they hold its values.
Scratch& threadScratch();

}  // namespace AmbrelAECFrontend

struct ambrel_aec_daf {
    bool prealignmentEnabled = true;
    std::vector<float> weights;

    std::vector<float> filterReal, filterImag;
    std::vector<float> referenceSpectraReal, referenceSpectraImag;
    std::vector<float> stateCovariance;
    std::vector<float> previousReference;
    std::int32_t constraintPartition = 0;
    std::vector<float> globalHidden, binHidden, partitionHidden;
    std::vector<float> delayCrossReal, delayCrossImag;
    std::vector<float> delayMicrophoneHistory, delayReferenceHistory;
    std::uint64_t samplesSeen = 0;
    float peakReferenceRms = 1e-12f;
    float estimateConfidence = 0;
    std::int32_t delaySamples = 0;
    bool delayLocked = false;
    std::vector<float> referenceRing;
    std::size_t ringWrite = 0;

    bool loadWeights(const float* source, std::size_t count);
    void reset();
    void primeDelay(const float* microphone, const float* reference, std::size_t count);
    void process(const float* microphone, const float* reference, std::size_t count,
                 float* residual, float* echo);
    void updateDelay();
    void processBlock(const float* microphone, const float* reference, float* residual);

    const float* tensor(AmbrelAECFrontend::Tensor t) const {
        return weights.data() + AmbrelAECFrontend::tensorOffset(t);
    }

  private:
    void pushHistories(const float* microphone, const float* reference);
};
