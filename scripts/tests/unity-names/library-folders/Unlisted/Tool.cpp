// A program of its own beside the library: its helper shares no batch.
#include <string>

namespace Media {

static std::string describe(double level) {
    return std::to_string(level);
}

}  // namespace Media

int main() {
    return Media::describe(1.0).empty() ? 1 : 0;
}
