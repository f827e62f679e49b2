// A library file whose file-local helper another file of the library
// defines again with other parameters, and a function for the rest of the
// program whose name another file keeps to itself.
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
