/*
 * Turns "<index>/<count>" from the environment into a TestShard, throwing unless both are whole
 * numbers and index is below count.
 */
#include "testing/TestShard.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace platform::testing {

namespace {

bool readCount(const char* first, const char* last, std::size_t& out) {
    const auto [end, error] = std::from_chars(first, last, out);
    // Requiring end == last refuses trailing characters: "2x" stops at the x.
    return error == std::errc{} && end == last && first != last;
}

}  // namespace

TestShard testShardFromText(const std::string& text) {
    const auto slash = text.find('/');
    TestShard shard;
    const char* begin = text.data();
    // The npos test comes first because the pointers after it are built from slash.
    if (slash == std::string::npos || !readCount(begin, begin + slash, shard.index) ||
        !readCount(begin + slash + 1, begin + text.size(), shard.count) || shard.count == 0 ||
        shard.index >= shard.count) {
        throw std::invalid_argument("ORVO_TEST_SHARD is not <index>/<count>: \"" + text + "\"");
    }
    return shard;
}

TestShard testShard() {
    const char* text = std::getenv("ORVO_TEST_SHARD");
    // Unset or empty gives the default, shard 0 of 1.
    if (text == nullptr || *text == '\0') return {};
    return testShardFromText(text);
}

}  // namespace platform::testing
