// Overloads of the first file's helpers: in one unity batch a call could pick
// either.
#include <string>
#include <vector>

namespace Pipeline {
namespace {

std::vector<float> tone(std::size_t count, double hertz) {
    return std::vector<float>(count, static_cast<float>(hertz));
}

std::string twice(const std::string& text) {
    return text + text;
}

std::string format(int value) {
    return std::to_string(value);
}

}  // namespace
}  // namespace Pipeline

namespace {
int counted(double n) {
    return static_cast<int>(n);
}
}  // namespace
