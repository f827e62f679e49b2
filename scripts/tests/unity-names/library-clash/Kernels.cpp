// Compiled alone (its target pragma would reach the next file of a batch),
// so its helper of a taken name shares no batch.
#pragma GCC target("avx2")
#include <string>

namespace Media {
namespace {

std::string describe(float gain) {
    return std::to_string(gain);
}

}  // namespace
}  // namespace Media
