#pragma once
// Turns the block-local speaker slots of successive blocks of one track into
// global speaker ids: each global speaker keeps a duration-weighted sum of
// unit voice embeddings, and a block's speakers join those sums one-to-one,
// best cosine first, at or above a threshold. A block's speakers are matched
// against the sums as they stood before it, so two speakers of one block
// never become one.

#include "OrvoPipeline/BlockDiarization.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace OrvoPipeline {

class SpeakerLinker {
  public:
    explicit SpeakerLinker(double threshold) : threshold_(threshold) {}

    double threshold() const { return threshold_; }
    void setThreshold(double threshold) { threshold_ = threshold; }

    // Global speakers created so far; ids are 0 ..< count() in creation order.
    std::size_t count() const { return sums_.size(); }

    // Block-local slot -> global id, for every slot that has a span.
    std::map<std::int64_t, std::int64_t> link(const BlockDiarization& block);

    // Unit direction of every global speaker whose sum has one.
    std::map<std::int64_t, std::vector<float>> centroids() const;

  private:
    double threshold_;
    // Indexed by global id; empty for a speaker that never had a usable
    // embedding.
    std::vector<std::vector<double>> sums_;
};

}  // namespace OrvoPipeline
