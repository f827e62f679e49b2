#pragma once
// Joins a fast live diarizer and a slow final one behind one Diarizer: every
// block goes to both (the final one first), pushes answer with the live view,
// finish() answers with the final result.

#include "OrvoPipeline/Diarizer.h"

#include <memory>

namespace OrvoPipeline {

class HybridDiarizer final : public Diarizer {
  public:
    HybridDiarizer(std::shared_ptr<Diarizer> live, std::shared_ptr<Diarizer> final)
        : live_(std::move(live)), final_(std::move(final)) {}

    // A throw of the final part keeps the block from the live part too.
    OrvoDomain::DiarizationSnapshot push(std::span<const float> samples) override {
        final_->push(samples);
        return live_->push(samples);
    }

    // A throw of the live part leaves the final part unfinished.
    OrvoDomain::DiarizationSnapshot finish() override {
        live_->finish();
        return final_->finish();
    }

  private:
    std::shared_ptr<Diarizer> live_;
    std::shared_ptr<Diarizer> final_;
};

}  // namespace OrvoPipeline
