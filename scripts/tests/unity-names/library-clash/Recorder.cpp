// In one unity batch with Player.cpp, describe("x") and label("x") could
// quietly pick the other file's function.
#include <string>

namespace Media {
namespace {

std::string describe(const std::string& what) {
    return "recorder: " + what;
}

}  // namespace

static std::string label(const char* name) {
    return describe(name);
}

}  // namespace Media
