// The networks under test are tiny: one tensor thread runs them faster than
// a pool that competes with the other test binaries for the cores.

#include "MLXCommon/TensorThreads.h"

#include <gtest/gtest.h>

namespace {

class OneTensorThread : public ::testing::Environment {
  public:
    void SetUp() override { MLXCommon::configureTensorThreads(1); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new OneTensorThread);

}  // namespace
