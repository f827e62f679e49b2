// A file beside the CMakeLists whose file-local helper a file of one of the
// module's folders defines again with other parameters.
#include <string>

namespace Media {
namespace {

std::string describe(int code) {
    return "code " + std::to_string(code);
}

}  // namespace

std::string label(int track) {
    return describe(track);
}

}  // namespace Media
