#pragma once
// A memory-pressure source the test fires by hand; counts its starts.

#include "Orvo/MemoryPressureSource.h"

#include <utility>

namespace Orvo::testing {

class FakePressureSource final : public MemoryPressureSource {
  public:
    Handler handler;
    int starts = 0;
    void start(Handler h) override {
        ++starts;
        handler = std::move(h);
    }
};

}  // namespace Orvo::testing
