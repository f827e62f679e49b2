/*
 * Converts real 256-sample frames to packed half spectra and back with two KISS FFT plans, one per
 * direction. Each stream has its own history vector, and synthesis keeps its unfinished second
 * half in the overlap vector, so calls must follow frame order, one per stream and frame. Analysis
 * and synthesis share the same two work vectors, so calls on one object must not overlap in time.
 * A reset returns histories and overlap to silence but keeps the plans and the window.
 */
#include "SpeechEnhancement/AmbrelAECCodec.h"

#include "SpeechEnhancement/AmbrelEchoCancellationError.h"

#include "Error/ProgrammingError.h"

#include <kiss_fft.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace SpeechEnhancement {
namespace {

void requireLength(std::span<const float> values, std::size_t expected, const char* what) {
    if (values.size() == expected) return;
    platform::programmingError("AmbrelAECCodec: ", what, " holds ", std::to_string(values.size()),
                               " values, not ", std::to_string(expected));
}

// Views re, im, re, im floats as KISS FFT complex values without copying. A KISS FFT build with
// double scalars fails the size check at compile time.
kiss_fft_cpx* complexView(std::vector<float>& interleaved) {
    static_assert(sizeof(kiss_fft_cpx) == 2 * sizeof(float));
    return reinterpret_cast<kiss_fft_cpx*>(interleaved.data());
}

}  // namespace

AmbrelAECCodec::AmbrelAECCodec(std::vector<float> window) : window_(std::move(window)) {
    // Checked before any plan exists, so this throw has nothing to free.
    if (window_.size() != fftSize)
        throw AmbrelEchoCancellationError::invalidFrontendArray(
            "analysis_window", static_cast<std::int64_t>(fftSize),
            static_cast<std::int64_t>(window_.size()));
    analysisSetup_ = kiss_fft_alloc(static_cast<int>(fftSize), 0, nullptr, nullptr);
    synthesisSetup_ = kiss_fft_alloc(static_cast<int>(fftSize), 1, nullptr, nullptr);
    if (analysisSetup_ == nullptr || synthesisSetup_ == nullptr) {
        // A destructor does not run when its constructor throws, so the plan that did succeed is
        // freed here; freeing the null one does nothing.
        kiss_fft_free(analysisSetup_);
        kiss_fft_free(synthesisSetup_);
        throw AmbrelEchoCancellationError::fftInitializationFailed();
    }
    input_.assign(2 * fftSize, 0.0f);
    output_.assign(2 * fftSize, 0.0f);
    reset();
}

AmbrelAECCodec::~AmbrelAECCodec() {
    kiss_fft_free(analysisSetup_);
    kiss_fft_free(synthesisSetup_);
}

void AmbrelAECCodec::reset() {
    // assign also gives the vectors their size, which the constructor relies on.
    microphoneHistory_.assign(frameSize, 0.0f);
    referenceHistory_.assign(frameSize, 0.0f);
    overlap_.assign(fftSize, 0.0f);
}

std::vector<float> AmbrelAECCodec::analyzeMicrophone(std::span<const float> frame) {
    return analyze(frame, microphoneHistory_);
}

std::vector<float> AmbrelAECCodec::analyzeReference(std::span<const float> frame) {
    return analyze(frame, referenceHistory_);
}

std::vector<float> AmbrelAECCodec::analyze(std::span<const float> frame,
                                           std::vector<float>& history) {
    requireLength(frame, frameSize, "an analysed frame");
    for (std::size_t n = 0; n < fftSize; ++n) {
        // The old frame fills the first half and the new one the second: n = 255 reads
        // history[255], n = 256 reads frame[0].
        const float x = n < frameSize ? history[n] : frame[n - frameSize];
        input_[2 * n] = window_[n] * x;
        input_[2 * n + 1] = 0.0f;
    }
    // Must follow the loop above, or the new frame would fill both halves.
    std::copy(frame.begin(), frame.end(), history.begin());
    kiss_fft(static_cast<kiss_fft_cfg>(analysisSetup_), complexView(input_), complexView(output_));
    std::vector<float> spectrum(spectrumSize);
    // Bin 1 lands in slots 0 and 256, bin 256 in slots 255 and 511. Bins 257 to 511 mirror the
    // lower ones for real input and are left out.
    for (std::size_t k = 1; k <= frameSize; ++k) {
        spectrum[k - 1] = output_[2 * k];
        spectrum[frameSize + k - 1] = output_[2 * k + 1];
    }
    return spectrum;
}

std::vector<float> AmbrelAECCodec::synthesize(std::span<const float> spectrum) {
    requireLength(spectrum, spectrumSize, "a synthesised spectrum");
    // Clears what the last analysis left; the loop below never writes bin 0 or the imaginary part
    // of bin 256.
    std::fill(input_.begin(), input_.end(), 0.0f);
    // Each bin is paired with its conjugate (k = 1 also fills bin 511, k = 255 bin 257), which
    // makes the inverse real, so only real parts are read afterwards.
    for (std::size_t k = 1; k < frameSize; ++k) {
        const float re = spectrum[k - 1], im = spectrum[frameSize + k - 1];
        input_[2 * k] = re;
        input_[2 * k + 1] = im;
        input_[2 * (fftSize - k)] = re;
        input_[2 * (fftSize - k) + 1] = -im;
    }
    input_[2 * frameSize] = 2.0f * spectrum[frameSize - 1];
    kiss_fft(static_cast<kiss_fft_cfg>(synthesisSetup_), complexView(input_), complexView(output_));
    // KISS FFT does not normalise its inverse, hence the division by 512.
    constexpr float scale = 1.0f / static_cast<float>(fftSize);
    for (std::size_t n = 0; n < fftSize; ++n) overlap_[n] += output_[2 * n] * scale * window_[n];
    // The first half now holds the previous call's tail plus this call's head and is finished. The
    // second half moves forward to wait for the next call, and the cleared tail lets += start from
    // zero.
    std::vector<float> frame(overlap_.begin(), overlap_.begin() + frameSize);
    std::copy(overlap_.begin() + frameSize, overlap_.end(), overlap_.begin());
    std::fill(overlap_.begin() + frameSize, overlap_.end(), 0.0f);
    return frame;
}

}  // namespace SpeechEnhancement
