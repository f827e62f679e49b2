// Helpers that another file of this program defines again under one name.
#include <string>
#include <vector>

namespace Pipeline {
namespace {

std::vector<float> tone(std::size_t count) {
    return std::vector<float>(count, 0.5f);
}

template <class T>
T twice(T value) {
    return value + value;
}

using Shared::format;

}  // namespace
}  // namespace Pipeline

static int counted(int n) {
    return n;
}
