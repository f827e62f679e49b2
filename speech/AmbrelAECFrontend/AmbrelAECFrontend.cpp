// The echo canceller's linear stage. Built with -ffp-contract=off: the float
// steps keep their written order and rounding, so results do not depend on
// the compiler's choice of fused multiply-adds.
#include "AmbrelAECFrontend/AmbrelAECFrontend.h"

#include "AmbrelAECFrontend/AmbrelAECFrontendCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <utility>

namespace AmbrelAECFrontend {
namespace {

// Work vectors of the transforms, apart from the block's working arrays so
// that the transforms can be used (and timed) on their own.
struct TransformWork {
    std::vector<float> real = std::vector<float>(delayFFTSize);
    std::vector<float> imag = std::vector<float>(delayFFTSize);
    std::vector<float> inverseReal = std::vector<float>(delayFFTSize);
    std::vector<float> inverseImag = std::vector<float>(delayFFTSize);
};

// Each thread gets its own work vectors, made on first use, so transforms on different threads
// need no lock. A later transform of the same direction on that thread overwrites them.
TransformWork& transformWork() {
    thread_local TransformWork work;
    return work;
}

float sigmoid(float v) {
    return 1.0f / (1.0f + std::exp(-v));
}

float power(float re, float im) {
    return re * re + im * im;
}

// Cosine of the angle between two complex values taken as plane vectors: (3, 4) with itself gives
// 1, and (1, 0) with (0, 1) gives 0. The small term makes a silent spectrum give 0 instead of
// dividing by zero.
float coherence(float ar, float ai, float br, float bi) {
    return (ar * br + ai * bi) / (std::sqrt(power(ar, ai)) * std::sqrt(power(br, bi)) + 1e-9f);
}

// Layer norm over the six level features; the four coherences pass as they are.
void normalizeFeatures(const float* in, float* out, const float* weight, const float* bias) {
    float mean = 0;
    for (int i = 0; i < 6; ++i) mean += in[i];
    mean /= 6.0f;
    float variance = 0;
    for (int i = 0; i < 6; ++i) variance += (in[i] - mean) * (in[i] - mean);
    variance /= 6.0f;
    const float scale = std::sqrt(variance + 1e-5f);
    for (int i = 0; i < 6; ++i) out[i] = (in[i] - mean) / scale * weight[i] + bias[i];
    for (int i = 6; i < 10; ++i) out[i] = in[i];
}

float dot(const float* a, const float* b, std::size_t n) {
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// One GRU step in the gate order reset, update, candidate.
void gruStep(const float* x, std::size_t inputSize, float* h, std::size_t hiddenSize,
             const float* inputWeights, const float* hiddenWeights, const float* inputBias,
             const float* hiddenBias, float* inputGates, float* hiddenGates) {
    // Both products are taken for the three gates before h changes, since the loop below
    // overwrites h in place. Rows run gate by gate: reset from 0, update from u, candidate from c.
    for (std::size_t row = 0; row < 3 * hiddenSize; ++row) {
        inputGates[row] = dot(inputWeights + row * inputSize, x, inputSize);
        hiddenGates[row] = dot(hiddenWeights + row * hiddenSize, h, hiddenSize);
    }
    const std::size_t u = hiddenSize, c = 2 * hiddenSize;
    for (std::size_t j = 0; j < hiddenSize; ++j) {
        const float r = sigmoid(inputGates[j] + inputBias[j] + hiddenGates[j] + hiddenBias[j]);
        const float z =
            sigmoid(inputGates[u + j] + inputBias[u + j] + hiddenGates[u + j] + hiddenBias[u + j]);
        // The reset gate scales the finished hidden product with its bias, not h before the
        // product. The two forms give different results, so the weights must suit this one.
        const float n = std::tanh(inputGates[c + j] + inputBias[c + j] +
                                  r * (hiddenGates[c + j] + hiddenBias[c + j]));
        h[j] = (1.0f - z) * n + z * h[j];
    }
}

// c is the sample count before the block. The first estimate falls at 16256, when a block of 128
// completes 16384 samples of history. After that one block in about 8000 samples passes, although
// 8000 is no multiple of 128: c = 24320 gives 8064 % 8000 = 64, while the block before it gives
// 7936.
bool onDelaySchedule(std::uint64_t c) {
    return c >= 16256 && (c - 16256) % 8000 <= 127;
}

void fill(std::vector<float>& v, std::size_t n, float value) {
    v.assign(n, value);
}

}  // namespace

// Radix-2 transform: the first loop puts the samples in bit-reversed order, then butterflies join
// blocks of 2, 4, 8 up to n, which must be a power of two. The inverse alone is scaled, so a
// forward and an inverse pass return the input up to rounding.
void fftInPlace(float* real, float* imag, std::size_t n, bool inverse) {
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(real[i], real[j]);
            std::swap(imag[i], imag[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = (inverse ? 2.0 : -2.0) * std::numbers::pi / static_cast<double>(len);
        const double stepReal = std::cos(angle), stepImag = std::sin(angle);
        const std::size_t half = len / 2;
        for (std::size_t start = 0; start < n; start += len) {
            double wr = 1.0, wi = 0.0;
            for (std::size_t j = 0; j < half; ++j) {
                const std::size_t a = start + j, b = a + half;
                const double br = real[b], bi = imag[b];
                const double vr = br * wr - bi * wi;
                const double vi = br * wi + bi * wr;
                const double ar = real[a], ai = imag[a];
                real[a] = static_cast<float>(ar + vr);
                imag[a] = static_cast<float>(ai + vi);
                real[b] = static_cast<float>(ar - vr);
                imag[b] = static_cast<float>(ai - vi);
                const double next = wr * stepReal - wi * stepImag;
                wi = wr * stepImag + wi * stepReal;
                wr = next;
            }
        }
    }
    if (inverse) {
        // 1/n is a power of two, so the float product is exact in either precision.
        const float scale = 1.0f / static_cast<float>(n);
        for (std::size_t i = 0; i < n; ++i) {
            real[i] *= scale;
            imag[i] *= scale;
        }
    }
}

// Runs the real signal as a complex one with a zero imaginary part and returns bins 0 to n / 2.
// The rest are mirrored conjugates, which inverseRealFFT rebuilds.
void realFFT(const float* x, std::size_t n, float* outReal, float* outImag) {
    TransformWork& w = transformWork();
    std::copy(x, x + n, w.real.begin());
    std::fill(w.imag.begin(), w.imag.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    fftInPlace(w.real.data(), w.imag.data(), n, false);
    std::copy(w.real.begin(), w.real.begin() + static_cast<std::ptrdiff_t>(n / 2 + 1), outReal);
    std::copy(w.imag.begin(), w.imag.begin() + static_cast<std::ptrdiff_t>(n / 2 + 1), outImag);
}

void inverseRealFFT(const float* real, const float* imag, std::size_t n, float* out) {
    TransformWork& w = transformWork();
    float* re = w.inverseReal.data();
    float* im = w.inverseImag.data();
    for (std::size_t k = 0; k <= n / 2; ++k) {
        re[k] = real[k];
        im[k] = imag[k];
    }
    for (std::size_t k = 1; k < n / 2; ++k) {
        re[n - k] = real[k];
        im[n - k] = -imag[k];
    }
    fftInPlace(re, im, n, true);
    std::copy(re, re + n, out);
}

// Multiplies filter and reference spectra partition by partition and sums the products, so
// partition p applies to the reference p blocks back. That pairing relies on processBlock keeping
// the newest spectrum in partition 0.
void accumulateEcho(const float* filterReal, const float* filterImag, const float* referenceReal,
                    const float* referenceImag, float* echoReal, float* echoImag) {
    std::fill(echoReal, echoReal + binCount, 0.0f);
    std::fill(echoImag, echoImag + binCount, 0.0f);
    for (std::size_t p = 0; p < partitionCount; ++p) {
        const float* wr = filterReal + p * binCount;
        const float* wi = filterImag + p * binCount;
        const float* xr = referenceReal + p * binCount;
        const float* xi = referenceImag + p * binCount;
        for (std::size_t k = 0; k < binCount; ++k) {
            echoReal[k] += wr[k] * xr[k] - wi[k] * xi[k];
            echoImag[k] += wr[k] * xi[k] + wi[k] * xr[k];
        }
    }
}

// The gate buffers are sized by the bin controller, but gruStep fills them for the global and
// partition controllers too, so binHiddenSize must not be smaller than their hidden sizes.
Scratch::Scratch()
    : fftInput(fftSize),
      timeBuffer(fftSize),
      delayedReference(blockSize),
      referenceReal(binCount),
      referenceImag(binCount),
      echoReal(binCount),
      echoImag(binCount),
      errorReal(binCount),
      errorImag(binCount),
      microphoneReal(binCount),
      microphoneImag(binCount),
      refreshedEchoReal(binCount),
      refreshedEchoImag(binCount),
      refreshedErrorReal(binCount),
      refreshedErrorImag(binCount),
      referencePower(binCount),
      meanCovariance(binCount),
      features(binCount * featureCount),
      globalFeatures(featureCount),
      normalizedFeatures(featureCount + globalHiddenSize),
      inputGates(3 * binHiddenSize),
      hiddenGates(3 * binHiddenSize),
      binGain(binCount),
      partitionGain(partitionCount),
      stepSize(filterSize),
      delayReferenceReal(delayBinCount),
      delayReferenceImag(delayBinCount),
      delayMicrophoneReal(delayBinCount),
      delayMicrophoneImag(delayBinCount),
      padded(delayFFTSize),
      correlation(delayFFTSize) {}

// One set of buffers per thread, shared by the handles that run there. This works because a block
// writes them before reading them; what must last from block to block lives in the handle.
Scratch& threadScratch() {
    thread_local Scratch scratch;
    // The transforms' work vectors are made with the block's, so a thread's
    // first delay estimate, deep in steady state, allocates nothing.
    transformWork();
    return scratch;
}

}  // namespace AmbrelAECFrontend

using namespace AmbrelAECFrontend;

bool ambrel_aec_daf::loadWeights(const float* source, std::size_t count) {
    if (source == nullptr || count != controllerWeightCount) return false;
    weights.assign(source, source + count);
    return true;
}

// Returns the handle to its state before the first sample and gives the vectors their lengths, so
// it must have run before process. The weights and prealignmentEnabled are kept.
void ambrel_aec_daf::reset() {
    fill(filterReal, filterSize, 0);
    fill(filterImag, filterSize, 0);
    fill(referenceSpectraReal, filterSize, 0);
    fill(referenceSpectraImag, filterSize, 0);
    fill(stateCovariance, filterSize, 1000.0f);
    fill(previousReference, blockSize, 0);
    constraintPartition = 0;
    fill(globalHidden, globalHiddenSize, 0);
    fill(binHidden, binCount * binHiddenSize, 0);
    fill(partitionHidden, partitionCount * partitionHiddenSize, 0);
    fill(delayCrossReal, delayBinCount, 0);
    fill(delayCrossImag, delayBinCount, 0);
    fill(delayMicrophoneHistory, delayHistorySize, 0);
    fill(delayReferenceHistory, delayHistorySize, 0);
    samplesSeen = 0;
    peakReferenceRms = 1e-12f;
    estimateConfidence = 0;
    delaySamples = 0;
    delayLocked = false;
    fill(referenceRing, ringSize, 0);
    ringWrite = 0;
}

// Drops the oldest block at the front and appends the new one, so the histories stay in time order
// and aligned with each other. The ranges overlap, hence memmove.
void ambrel_aec_daf::pushHistories(const float* microphone, const float* reference) {
    constexpr std::size_t keep = delayHistorySize - blockSize;
    std::memmove(delayMicrophoneHistory.data(), delayMicrophoneHistory.data() + blockSize,
                 keep * sizeof(float));
    std::memmove(delayReferenceHistory.data(), delayReferenceHistory.data() + blockSize,
                 keep * sizeof(float));
    std::copy(microphone, microphone + blockSize, delayMicrophoneHistory.begin() + keep);
    std::copy(reference, reference + blockSize, delayReferenceHistory.begin() + keep);
}

// Finds the delay from a recording by replaying its blocks through the histories and the estimate
// schedule without filtering, then keeps the delay with the highest confidence. Samples after the
// last whole block are ignored. The learned filter is cleared too, so this belongs before process,
// not in midstream.
void ambrel_aec_daf::primeDelay(const float* microphone, const float* reference,
                                std::size_t count) {
    reset();
    if (count < blockSize) {
        reset();
        return;
    }
    float bestConfidence = 0;
    std::int32_t bestDelay = 0;
    for (std::size_t start = 0; start + blockSize <= count; start += blockSize) {
        pushHistories(microphone + start, reference + start);
        const std::uint64_t c = samplesSeen;
        samplesSeen += blockSize;
        if (!onDelaySchedule(c)) continue;
        updateDelay();
        // updateDelay can lock once 56000 samples are seen and would then return at once;
        // unlocking lets the rest of the recording be judged too.
        delayLocked = false;
        if (estimateConfidence > bestConfidence) {
            bestConfidence = estimateConfidence;
            bestDelay = delaySamples;
        }
    }
    // Clears what the trial run left behind, which is why the best result is held in locals. A
    // confidence of 8 or less leaves delay 0, unlocked, so process can still estimate for itself.
    reset();
    if (bestConfidence > 8.0f) {
        delaySamples = bestDelay;
        estimateConfidence = bestConfidence;
        delayLocked = true;
    }
}

// Works block by block: record the inputs, refresh the delay when due, read the delayed reference
// from the ring and filter. count must be a multiple of blockSize, which the C entry point checks.
// residual must not overlap microphone, which is read again after residual is written.
void ambrel_aec_daf::process(const float* microphone, const float* reference, std::size_t count,
                             float* residual, float* echo) {
    Scratch& s = threadScratch();
    float* delayed = s.delayedReference.data();
    for (std::size_t start = 0; start < count; start += blockSize) {
        const float* m = microphone + start;
        const float* x = reference + start;
        // The histories take the reference before it is delayed, so an estimate measures the full
        // delay and not what is left after alignment.
        pushHistories(m, x);
        // Written before the read below so that a delay of 0 returns the current block. The copy
        // does not wrap, so ringSize must be a multiple of blockSize.
        std::copy(x, x + blockSize, referenceRing.begin() + static_cast<std::ptrdiff_t>(ringWrite));
        const std::uint64_t c = samplesSeen;
        samplesSeen += blockSize;
        if (prealignmentEnabled && onDelaySchedule(c)) updateDelay();
        const auto delay = static_cast<std::uint64_t>(delaySamples);
        // Samples from before the stream began read as silence: with a delay of 768 the first six
        // blocks are zeros. Adding ringSize keeps the unsigned index from falling below zero.
        for (std::size_t i = 0; i < blockSize; ++i)
            delayed[i] =
                c + i < delay ? 0.0f : referenceRing[(ringWrite + ringSize - delay + i) % ringSize];
        ringWrite = (ringWrite + blockSize) % ringSize;
        processBlock(m, delayed, residual + start);
    }
    for (std::size_t n = 0; n < count; ++n) echo[n] = microphone[n] - residual[n];
}

// Correlates the two histories through their spectra, whitened so that phase counts and level does
// not, and takes the highest peak as the delay. The cross spectrum is summed over the estimates
// since the last reset, so evidence builds up.
void ambrel_aec_daf::updateDelay() {
    if (delayLocked) return;
    Scratch& s = threadScratch();
    float sum = 0;
    for (const float v : delayReferenceHistory) sum += v * v;
    const float rms = std::sqrt(sum * 0x1p-14f);
    peakReferenceRms = std::max(peakReferenceRms, rms);
    // Gathers nothing when the reference is about 26 dB or more below its loudest history so far,
    // since whitening would give faint noise full weight. The peak is still searched below, from
    // what was gathered earlier.
    if (rms > 0.05011873f * peakReferenceRms) {
        // Half of the transform stays zero so that the circular correlation does not wrap negative
        // lags onto positive ones. The microphone copy below overwrites just the first half and
        // relies on these zeros.
        const auto padHalf = s.padded.begin() + static_cast<std::ptrdiff_t>(delayHistorySize);
        std::fill(padHalf, s.padded.end(), 0.0f);
        std::copy(delayReferenceHistory.begin(), delayReferenceHistory.end(), s.padded.begin());
        realFFT(s.padded.data(), delayFFTSize, s.delayReferenceReal.data(),
                s.delayReferenceImag.data());
        std::copy(delayMicrophoneHistory.begin(), delayMicrophoneHistory.end(), s.padded.begin());
        realFFT(s.padded.data(), delayFFTSize, s.delayMicrophoneReal.data(),
                s.delayMicrophoneImag.data());
        for (std::size_t k = 0; k < delayBinCount; ++k) {
            const float mr = s.delayMicrophoneReal[k], mi = s.delayMicrophoneImag[k];
            const float rr = s.delayReferenceReal[k], ri = s.delayReferenceImag[k];
            const float cr = mr * rr + mi * ri;
            const float ci = mi * rr - mr * ri;
            const float magnitude = std::sqrt(power(cr, ci)) + 1e-9f;
            delayCrossReal[k] += cr / magnitude;
            delayCrossImag[k] += ci / magnitude;
        }
    }
    float* r = s.correlation.data();
    inverseRealFFT(delayCrossReal.data(), delayCrossImag.data(), delayFFTSize, r);
    std::size_t peak = 0;
    float magnitudes = 0;
    for (std::size_t lag = 0; lag < delayHistorySize; ++lag) {
        if (r[lag] > r[peak]) peak = lag;
        magnitudes += std::fabs(r[lag]);
    }
    // Peak height over the mean magnitude of the lags searched, so overall scale cancels out.
    // Before anything has been gathered, r is zero and so is the confidence.
    estimateConfidence = r[peak] / (magnitudes * 0x1p-14f + 1e-12f);
    if (estimateConfidence > 8.0f) {
        // Rounds the peak down to a whole block, then leaves one block more to the filter, so the
        // echo still starts within its reach if the estimate is a little late. A peak at 1000
        // gives 128 * 7 - 128 = 768 and leaves 232 samples; a peak at 200 gives 0.
        delaySamples = peak <= blockSize
                           ? 0
                           : static_cast<std::int32_t>(blockSize * (peak / blockSize) - blockSize);
        // On the schedule, the sixth estimate, at c = 56320, is the first that can lock. From then
        // on the reference no longer jumps, which would spoil what the filter has learned.
        if (samplesSeen >= 56000) delayLocked = true;
    } else {
        delaySamples = 0;
    }
}

// Runs one step of a partitioned frequency-domain adaptive filter. The residual comes from the
// filter as it stood before this block; both weight updates and the constraint serve the next one.
// The controllers must run before the updates, because they read the old weights and covariance
// and supply the gains for the step sizes.
void ambrel_aec_daf::processBlock(const float* m, const float* x, float* e) {
    Scratch& s = threadScratch();
    constexpr std::size_t K = binCount, P = partitionCount, B = blockSize;

    // 1-2: the new reference spectrum becomes partition 0.
    std::copy(previousReference.begin(), previousReference.end(), s.fftInput.begin());
    std::copy(x, x + B, s.fftInput.begin() + B);
    realFFT(s.fftInput.data(), fftSize, s.referenceReal.data(), s.referenceImag.data());
    std::copy(x, x + B, previousReference.begin());
    // Moves the partitions one place back and drops the oldest. The ranges overlap toward higher
    // addresses, so a forward copy could overwrite spectra not yet moved.
    std::copy_backward(referenceSpectraReal.begin(), referenceSpectraReal.end() - K,
                       referenceSpectraReal.end());
    std::copy_backward(referenceSpectraImag.begin(), referenceSpectraImag.end() - K,
                       referenceSpectraImag.end());
    std::copy(s.referenceReal.begin(), s.referenceReal.end(), referenceSpectraReal.begin());
    std::copy(s.referenceImag.begin(), s.referenceImag.end(), referenceSpectraImag.begin());

    // 3-4: echo estimate and the block's residual.
    accumulateEcho(filterReal.data(), filterImag.data(), referenceSpectraReal.data(),
                   referenceSpectraImag.data(), s.echoReal.data(), s.echoImag.data());
    inverseRealFFT(s.echoReal.data(), s.echoImag.data(), fftSize, s.timeBuffer.data());
    // The first B samples are spoiled by circular wrap-around, so just the second half is taken as
    // the echo.
    for (std::size_t i = 0; i < B; ++i) e[i] = m[i] - s.timeBuffer[B + i];

    // 5: error and microphone spectra, each after 128 zeros.
    std::fill(s.fftInput.begin(), s.fftInput.begin() + B, 0.0f);
    std::copy(e, e + B, s.fftInput.begin() + B);
    realFFT(s.fftInput.data(), fftSize, s.errorReal.data(), s.errorImag.data());
    std::copy(m, m + B, s.fftInput.begin() + B);
    realFFT(s.fftInput.data(), fftSize, s.microphoneReal.data(), s.microphoneImag.data());

    // 6: reference power and mean state covariance per bin.
    std::fill(s.referencePower.begin(), s.referencePower.end(), 0.0f);
    std::fill(s.meanCovariance.begin(), s.meanCovariance.end(), 0.0f);
    for (std::size_t p = 0; p < P; ++p) {
        const float* xr = referenceSpectraReal.data() + p * K;
        const float* xi = referenceSpectraImag.data() + p * K;
        const float* sp = stateCovariance.data() + p * K;
        for (std::size_t k = 0; k < K; ++k) {
            s.referencePower[k] += power(xr[k], xi[k]);
            s.meanCovariance[k] += sp[k];
        }
    }
    for (std::size_t k = 0; k < K; ++k) s.meanCovariance[k] /= static_cast<float>(P);

    // 7-8: per-bin features and their means.
    std::fill(s.globalFeatures.begin(), s.globalFeatures.end(), 0.0f);
    for (std::size_t k = 0; k < K; ++k) {
        float* f = s.features.data() + k * featureCount;
        const float x0r = s.referenceReal[k], x0i = s.referenceImag[k];
        const float mr = s.microphoneReal[k], mi = s.microphoneImag[k];
        const float er = s.errorReal[k], ei = s.errorImag[k];
        const float yr = s.echoReal[k], yi = s.echoImag[k];
        // Levels go first and coherences last because normalizeFeatures splits them at index 6.
        // The 1e-10 puts a floor of -10 under the logarithm for silent bins.
        f[0] = std::log10(power(x0r, x0i) + 1e-10f);
        f[1] = std::log10(s.referencePower[k] + 1e-10f);
        f[2] = std::log10(power(mr, mi) + 1e-10f);
        f[3] = std::log10(power(er, ei) + 1e-10f);
        f[4] = std::log10(power(yr, yi) + 1e-10f);
        f[5] = std::log10(s.meanCovariance[k] + 1e-10f);
        f[6] = coherence(er, ei, mr, mi);
        f[7] = coherence(mr, mi, yr, yi);
        f[8] = coherence(er, ei, yr, yi);
        f[9] = coherence(x0r, x0i, mr, mi);
        for (std::size_t i = 0; i < featureCount; ++i) s.globalFeatures[i] += f[i];
    }
    for (std::size_t i = 0; i < featureCount; ++i) s.globalFeatures[i] /= static_cast<float>(K);

    // 9: global controller.
    float* in = s.normalizedFeatures.data();
    normalizeFeatures(s.globalFeatures.data(), in, tensor(globalNormWeight),
                      tensor(globalNormBias));
    gruStep(in, featureCount, globalHidden.data(), globalHiddenSize, tensor(globalInputWeights),
            tensor(globalHiddenWeights), tensor(globalInputBias), tensor(globalHiddenBias),
            s.inputGates.data(), s.hiddenGates.data());

    // 10: per-bin controller and gains.
    constexpr std::size_t binInputSize = featureCount + globalHiddenSize;
    for (std::size_t k = 0; k < K; ++k) {
        // The bins share one set of weights but keep their own slice of binHidden. Their input
        // joins the bin's features with the global state just updated.
        normalizeFeatures(s.features.data() + k * featureCount, in, tensor(binNormWeight),
                          tensor(binNormBias));
        std::copy(globalHidden.begin(), globalHidden.end(), in + featureCount);
        float* h = binHidden.data() + k * binHiddenSize;
        gruStep(in, binInputSize, h, binHiddenSize, tensor(binInputWeights),
                tensor(binHiddenWeights), tensor(binInputBias), tensor(binHiddenBias),
                s.inputGates.data(), s.hiddenGates.data());
        // Keeps the gain between 0 and 2; a head output of 0 gives 1, which leaves the step size
        // unchanged.
        s.binGain[k] =
            2.0f * sigmoid(dot(tensor(binHeadWeight), h, binHiddenSize) + tensor(binHeadBias)[0]);
    }

    // 11: per-partition controller and gains.
    constexpr std::size_t partitionInputSize = 2 + globalHiddenSize;
    for (std::size_t p = 0; p < P; ++p) {
        const float* wr = filterReal.data() + p * K;
        const float* wi = filterImag.data() + p * K;
        const float* sp = stateCovariance.data() + p * K;
        float filterPower = 0, covariance = 0;
        for (std::size_t k = 0; k < K; ++k) {
            filterPower += power(wr[k], wi[k]);
            covariance += sp[k];
        }
        const float a = std::log10(filterPower / static_cast<float>(K) + 1e-10f);
        const float b = std::log10(covariance / static_cast<float>(K) + 1e-10f);
        // Layer norm over just two values. In the first block after a reset the filter is zero and
        // the covariance 1000, so a = -10, b = 3, mean -3.5, variance 42.25 and scale about 6.5:
        // the pair becomes -1 and 1 before weight and bias.
        const float mean = (a + b) / 2.0f;
        const float variance = ((a - mean) * (a - mean) + (b - mean) * (b - mean)) / 2.0f;
        const float scale = std::sqrt(variance + 1e-5f);
        const float* lnWeight = tensor(partitionNormWeight);
        const float* lnBias = tensor(partitionNormBias);
        in[0] = (a - mean) / scale * lnWeight[0] + lnBias[0];
        in[1] = (b - mean) / scale * lnWeight[1] + lnBias[1];
        std::copy(globalHidden.begin(), globalHidden.end(), in + 2);
        float* h = partitionHidden.data() + p * partitionHiddenSize;
        gruStep(in, partitionInputSize, h, partitionHiddenSize, tensor(partitionInputWeights),
                tensor(partitionHiddenWeights), tensor(partitionInputBias),
                tensor(partitionHiddenBias), s.inputGates.data(), s.hiddenGates.data());
        s.partitionGain[p] =
            2.0f * sigmoid(dot(tensor(partitionHeadWeight), h, partitionHiddenSize) +
                           tensor(partitionHeadBias)[0]);
    }

    // 12-13: step sizes, covariance (from the weights before the update) and
    // the first update. Each element's covariance reads only its own weight,
    // so both run in one pass.
    for (std::size_t p = 0; p < P; ++p) {
        float* wr = filterReal.data() + p * K;
        float* wi = filterImag.data() + p * K;
        const float* xr = referenceSpectraReal.data() + p * K;
        const float* xi = referenceSpectraImag.data() + p * K;
        float* sp = stateCovariance.data() + p * K;
        float* mu = s.stepSize.data() + p * K;
        const float partitionGain = s.partitionGain[p];
        for (std::size_t k = 0; k < K; ++k) {
            const float phi = s.referencePower[k];
            const float er = s.errorReal[k], ei = s.errorImag[k];
            const float S = sp[k];
            // The step falls as the error grows and rises with the uncertainty S. With S = 1000,
            // phi = 1, no error and both gains at 1 it is 1000 / 500 = 2.
            float step = S / (power(er, ei) / 128.0f + 0.5f * S * phi + 1e-10f) * s.binGain[k] *
                         partitionGain;
            // Bounds step * phi to 2, so 1 - 0.5 * step * phi below does not go negative beyond
            // rounding. With phi = 0 the test fails, so there is no division by zero.
            if (step * phi > 2.0f) step = 2.0f / phi;
            // Uncertainty shrinks by what this step has learned and grows with the weight's power.
            // With phi = 0 and a zero weight, S = 1000 becomes 998.001. The floor limits how far
            // S, and with it the step, can sink.
            sp[k] = std::max(0.998001f * std::max(0.0f, 1.0f - 0.5f * step * phi) * S +
                                 0.001998961f * power(wr[k], wi[k]),
                             minimumCovariance);
            // Kept for the second pass, which must not derive it again from the covariance just
            // changed.
            mu[k] = step;
            const float ser = step * er, sei = step * ei;
            wr[k] += ser * xr[k] + sei * xi[k];
            wi[k] += sei * xr[k] - ser * xi[k];
        }
    }

    // 14: a second pass with the refreshed error and the same step sizes.
    accumulateEcho(filterReal.data(), filterImag.data(), referenceSpectraReal.data(),
                   referenceSpectraImag.data(), s.refreshedEchoReal.data(),
                   s.refreshedEchoImag.data());
    inverseRealFFT(s.refreshedEchoReal.data(), s.refreshedEchoImag.data(), fftSize,
                   s.timeBuffer.data());
    std::fill(s.fftInput.begin(), s.fftInput.begin() + B, 0.0f);
    // The refreshed error goes into the transform buffer and not into e, so the caller's residual
    // is unaffected.
    for (std::size_t i = 0; i < B; ++i) s.fftInput[B + i] = m[i] - s.timeBuffer[B + i];
    realFFT(s.fftInput.data(), fftSize, s.refreshedErrorReal.data(), s.refreshedErrorImag.data());
    for (std::size_t p = 0; p < P; ++p) {
        float* wr = filterReal.data() + p * K;
        float* wi = filterImag.data() + p * K;
        const float* xr = referenceSpectraReal.data() + p * K;
        const float* xi = referenceSpectraImag.data() + p * K;
        const float* mu = s.stepSize.data() + p * K;
        for (std::size_t k = 0; k < K; ++k) {
            const float ser = mu[k] * s.refreshedErrorReal[k];
            const float sei = mu[k] * s.refreshedErrorImag[k];
            wr[k] += ser * xr[k] + sei * xi[k];
            wi[k] += sei * xr[k] - ser * xi[k];
        }
    }

    // 15: one partition's gradient constraint per block, so every partition
    // keeps a causal 128-tap impulse response.
    const auto c = static_cast<std::size_t>(constraintPartition);
    float* wr = filterReal.data() + c * K;
    float* wi = filterImag.data() + c * K;
    inverseRealFFT(wr, wi, fftSize, s.timeBuffer.data());
    // Clears the taps past the first B, which would otherwise wrap around into the echo. Taking
    // the partitions in turn costs two transforms per block, and a partition is constrained once
    // in P blocks.
    std::fill(s.timeBuffer.begin() + B, s.timeBuffer.end(), 0.0f);
    realFFT(s.timeBuffer.data(), fftSize, wr, wi);
    constraintPartition = static_cast<std::int32_t>((c + 1) % P);
}

extern "C" {

size_t ambrel_aec_daf_weight_count(void) {
    return controllerWeightCount;
}

// Returns a handle that the caller must release with ambrel_aec_daf_destroy, or null on a null
// pointer, a wrong count or a failed allocation. The weights are copied.
ambrel_aec_daf* ambrel_aec_daf_create(const float* weights, size_t count) {
    if (weights == nullptr || count != controllerWeightCount) return nullptr;
    auto* handle = new (std::nothrow) ambrel_aec_daf;
    if (handle == nullptr) return nullptr;
    try {
        if (!handle->loadWeights(weights, count)) {
            delete handle;
            return nullptr;
        }
        handle->reset();
    } catch (...) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void ambrel_aec_daf_destroy(ambrel_aec_daf* handle) {
    delete handle;
}

void ambrel_aec_daf_reset(ambrel_aec_daf* handle) {
    if (handle == nullptr) return;
    try {
        handle->reset();
    } catch (...) {
    }
}

void ambrel_aec_daf_set_prealignment(ambrel_aec_daf* handle, bool enabled) {
    // This switches the estimates in process; a delay already set, for example by priming, is
    // still applied.
    if (handle != nullptr) handle->prealignmentEnabled = enabled;
}

// 1 means that the pass ran, not that a delay was found: a recording shorter than a block also
// returns 1. Afterwards ambrel_aec_daf_delay_confidence tells them apart, above 8 for a find and 0
// otherwise.
int32_t ambrel_aec_daf_prime_delay(ambrel_aec_daf* handle, const float* microphone,
                                   const float* reference, size_t count) {
    if (handle == nullptr || microphone == nullptr || reference == nullptr) return 0;
    try {
        handle->primeDelay(microphone, reference, count);
        return 1;
    } catch (...) {
        return 0;
    }
}

// Calls refused by the first test leave both outputs untouched. The handle carries its state from
// call to call, so its audio must arrive in stream order and not from two threads at once.
bool ambrel_aec_daf_process(ambrel_aec_daf* handle, const float* microphone, const float* reference,
                            size_t count, float* residual, float* echo_estimate) {
    if (handle == nullptr || microphone == nullptr || reference == nullptr || residual == nullptr ||
        echo_estimate == nullptr || count == 0 || count % blockSize != 0)
        return false;
    try {
        handle->process(microphone, reference, count, residual, echo_estimate);
        return true;
    } catch (...) {
        return false;
    }
}

// 0 can mean that no delay was found as well as that none is needed.
int32_t ambrel_aec_daf_current_delay_samples(const ambrel_aec_daf* handle) {
    return handle == nullptr ? 0 : handle->delaySamples;
}

float ambrel_aec_daf_delay_confidence(const ambrel_aec_daf* handle) {
    return handle == nullptr ? 0.0f : handle->estimateConfidence;
}

}  // extern "C"
