// The other overload of text(), declared beside the first in a header.
#include <string>

namespace Media {
namespace {

std::string recorderText(double seconds) {
    return std::to_string(seconds);
}

}  // namespace

std::string text(double seconds) {
    return recorderText(seconds);
}

}  // namespace Media
