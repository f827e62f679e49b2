#pragma once
// Changes the speed of mono float audio while keeping its pitch (FFmpeg's
// atempo filter), one stream at a time: push blocks, take what is ready.

#include "Media/MediaError.h"

#include <memory>
#include <span>
#include <vector>

namespace platform::media {

class TempoFilter {
  public:
    // Speeds from 0.5 to 100 times; throws MediaError::resamplerFailed for
    // others or when the filter cannot be built.
    TempoFilter(int sampleRate, double tempo);
    ~TempoFilter();
    TempoFilter(const TempoFilter&) = delete;
    TempoFilter& operator=(const TempoFilter&) = delete;

    double tempo() const { return tempo_; }
    // Feeds samples and appends the output that is ready.
    void process(std::span<const float> samples, std::vector<float>& output);
    // Ends the input and appends what the filter still holds.
    void flush(std::vector<float>& output);

  private:
    void drain(std::vector<float>& output);

    struct Graph;
    std::unique_ptr<Graph> graph_;
    int rate_;
    double tempo_;
};

}  // namespace platform::media
