#pragma once
// Counts input values a stage had to drop because a model adapter handed it
// something unusable (a non-finite time or frame level). A live recording
// must go on, so the value is dropped rather than stopping the process; the
// first drop of each stage is logged at error level, the rest only counted.

#include <cstdint>
#include <string>
#include <string_view>

namespace OrvoPipeline {

class DroppedInput {
  public:
    explicit DroppedInput(std::string component) : component_(std::move(component)) {}

    void record(std::string_view what);
    std::int64_t count() const { return count_; }

  private:
    std::string component_;
    std::int64_t count_ = 0;
};

}  // namespace OrvoPipeline
