#pragma once
// A folder under the system's temporary directory, removed with its contents.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include "testing/TemporaryFolder.h"

namespace ZadidiRIR::testing {

// The shared self-removing folder, named after this module's tests.
struct TemporaryFolder : ::platform::testing::TemporaryFolder {
    TemporaryFolder() : ::platform::testing::TemporaryFolder("orvo-vad") {}
};

}  // namespace ZadidiRIR::testing
