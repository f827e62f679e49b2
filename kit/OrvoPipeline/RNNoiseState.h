#pragma once
// One running instance of the recurrent noise suppressor over mono 48 kHz
// audio, in 480-sample frames: an FFmpeg filter graph (buffer source, the
// arnndn filter with the model file, buffer sink) behind a small interface.

#include "Error/Error.h"

#include <memory>
#include <span>
#include <string>

namespace OrvoPipeline {

class RNNoiseState {
  public:
    static constexpr int frameSize = 480;
    static constexpr int sampleRate = 48000;
    // The filter's own delay in 48 kHz samples: its analysis window spans two
    // frames and synthesis overlaps them, so every frame comes out one frame late.
    static constexpr int delay = frameSize;

    class Error : public platform::Error {
      public:
        explicit Error(const std::string& what)
            : platform::Error(what, "The noise filter could not run.") {}
    };

    // Loads the model from a file in the text model format. The file must
    // already have been checked: the filter trusts the layer sizes it reads.
    // Throws Error when the graph cannot be built or the filter refuses the file.
    explicit RNNoiseState(const std::string& checkedModelPath);
    ~RNNoiseState();
    RNNoiseState(const RNNoiseState&) = delete;
    RNNoiseState& operator=(const RNNoiseState&) = delete;

    // Suppresses the noise of one frame. Samples are on the -1..1 scale: the
    // filter itself moves them to the 16-bit scale its network works on. Throws
    // Error only when FFmpeg itself fails (out of memory).
    void processFrame(std::span<const float, frameSize> input, std::span<float, frameSize> output);

  private:
    struct Graph;
    std::unique_ptr<Graph> graph_;
};

}  // namespace OrvoPipeline
