#pragma once
// The echo canceller's spectral codec: 256-sample frames of two streams to
// 512-value spectra through a windowed 512-point transform (each stream
// against its own previous frame), and one spectrum back to 256 samples by
// windowed overlap-add, one frame late.
//
// Spectrum layout: the real parts of bins 1 to 256, then their imaginary
// parts. Analysis drops bin 0 (DC) and synthesis doubles bin 256 (Nyquist):
// the residual mask was trained on spectra made and read this way, so never
// change one side of this pair alone.

#include <cstddef>
#include <span>
#include <vector>

namespace SpeechEnhancement {

class AmbrelAECCodec {
  public:
    static constexpr std::size_t frameSize = 256;
    static constexpr std::size_t fftSize = 512;
    static constexpr std::size_t spectrumSize = 512;

    // The window is used for analysis and synthesis. Throws
    // AmbrelEchoCancellationError: invalidFrontendArray("analysis_window")
    // unless it holds 512 values, fftInitializationFailed when a transform
    // plan cannot be made.
    explicit AmbrelAECCodec(std::vector<float> window);
    ~AmbrelAECCodec();
    AmbrelAECCodec(const AmbrelAECCodec&) = delete;
    AmbrelAECCodec& operator=(const AmbrelAECCodec&) = delete;

    // A frame of another length than 256 stops the process.
    std::vector<float> analyzeMicrophone(std::span<const float> frame);
    std::vector<float> analyzeReference(std::span<const float> frame);
    // A spectrum of another length than 512 stops the process.
    std::vector<float> synthesize(std::span<const float> spectrum);

    // Histories and overlap back to zeros.
    void reset();
    const std::vector<float>& overlap() const { return overlap_; }

  private:
    std::vector<float> analyze(std::span<const float> frame, std::vector<float>& history);

    void* analysisSetup_ = nullptr;
    void* synthesisSetup_ = nullptr;
    std::vector<float> window_;
    std::vector<float> microphoneHistory_, referenceHistory_, overlap_;
    // Interleaved complex work vectors of the transforms.
    std::vector<float> input_, output_;
};

}  // namespace SpeechEnhancement
