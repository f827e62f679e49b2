// Functions for the rest of the program may share a name across files (the
// library's headers declare them all); file-local helpers have their own.
#include <string>

namespace Media {
namespace {

std::string playerText(int code) {
    return std::to_string(code);
}

}  // namespace

std::string text(int code) {
    return playerText(code);
}

}  // namespace Media
