/*
 * Appends headers to a list, so a repeated name keeps its own entries, and finds them by a linear
 * scan through sameName.
 */
#include "Http/Response.h"

#include <strings.h>

namespace platform::http {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    // Sizes are compared first because string views need not end in a null byte; strncasecmp then
    // stays inside both.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void Headers::add(std::string name, std::string value) {
    entries_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> Headers::value(std::string_view name) const {
    for (const auto& [key, value] : entries_) {
        if (sameName(key, name)) return value;
    }
    return std::nullopt;
}

std::vector<std::string> Headers::values(std::string_view name) const {
    std::vector<std::string> result;
    for (const auto& [key, value] : entries_) {
        if (sameName(key, name)) result.push_back(value);
    }
    return result;
}

}  // namespace platform::http
