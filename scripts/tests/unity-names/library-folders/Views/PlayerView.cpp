// In one unity batch with Player.cpp, describe("x") could quietly pick the
// other file's helper.
#include <string>

namespace Media {
namespace {

std::string describe(const std::string& what) {
    return "view: " + what;
}

}  // namespace

std::string title(const std::string& name) {
    return describe(name);
}

}  // namespace Media
