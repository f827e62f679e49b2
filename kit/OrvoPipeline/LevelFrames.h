#pragma once
// What the two level stages share: cutting the input into 20 ms analysis
// frames while each sample is mapped as it passes, the slowly rising noise
// floor, and the soft knee that keeps boosted peaks under the ceiling.

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace OrvoPipeline {

inline constexpr int levelFrameLength = 320;  // 20 ms at 16 kHz
inline constexpr float levelFrameSeconds = 0.02f;

// Collects the input, as given, into frames of levelFrameLength samples.
class LevelFrames {
  public:
    LevelFrames() { frame_.reserve(levelFrameLength); }

    // Replaces each sample by map(sample, position in its frame) in place and
    // calls analyse(frame) with every frame the input completes. The frame is
    // the unmapped input.
    template <class Map, class Analyse>
    void process(std::vector<float>& samples, Map&& map, Analyse&& analyse) {
        for (float& sample : samples) {
            const float x = sample;
            sample = map(x, frame_.size());
            frame_.push_back(x);
            if (frame_.size() == levelFrameLength) {
                analyse(std::span<const float>(frame_));
                frame_.clear();
            }
        }
    }

  private:
    std::vector<float> frame_;
};

// The lowest level heard, rising by 0.02 dB a frame (1 dB a second) so a
// floor that was too low is forgotten.
class RisingFloor {
  public:
    float track(float levelDB) {
        if (!floorDB_ || levelDB < *floorDB_) {
            floorDB_ = levelDB;
        } else {
            *floorDB_ += 0.02f;
        }
        return *floorDB_;
    }

  private:
    std::optional<float> floorDB_;
};

// Magnitudes above `knee` bend toward knee + width instead of growing on.
inline float softKnee(float sample, float knee, float width) {
    const float magnitude = std::fabs(sample);
    if (magnitude <= knee) return sample;
    return std::copysign(knee + width * std::tanh((magnitude - knee) / width), sample);
}

}  // namespace OrvoPipeline
