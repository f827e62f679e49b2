// Names that only look alike: another namespace, a member, a macro-made
// test, and one function brought in by two using-declarations.
#include <vector>

namespace Pipeline::testing {
std::vector<float> tone(std::size_t count);
}

namespace Pipeline {
namespace {

using testing::tone;

struct Recorder {
    void record(int value);
    int last = 0;
};

void Recorder::record(int value) {
    last = value;
}

}  // namespace
}  // namespace Pipeline

namespace Capture {
namespace {
int record(int value) {
    return value;
}
}  // namespace
}  // namespace Capture
