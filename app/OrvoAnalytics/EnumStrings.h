#pragma once
// String forms of the analytics enumerations: one table per enumeration, in
// case order, so raw values, parsing and case lists cannot drift apart.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace OrvoAnalytics {

// Specialised per enumeration with `static constexpr std::array<std::string_view, N> names`.
template <class E>
struct EnumStrings;

template <class E>
concept StringEnum = requires {
    EnumStrings<E>::names;
};

template <StringEnum E>
constexpr std::string_view rawValue(E value) {
    return EnumStrings<E>::names[static_cast<std::size_t>(value)];
}

// Exact, case-sensitive match against the string forms.
template <StringEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    const auto& names = EnumStrings<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
}

template <StringEnum E>
constexpr auto allCases() {
    constexpr std::size_t count = EnumStrings<E>::names.size();
    std::array<E, count> cases{};
    for (std::size_t i = 0; i < count; ++i) cases[i] = static_cast<E>(i);
    return cases;
}

}  // namespace OrvoAnalytics

// Declares the string table of an enumeration, inside namespace
// OrvoAnalytics; the strings must be listed in case order.
#define ORVO_ANALYTICS_ENUM_STRINGS(Type, ...)                                        \
    template <>                                                                       \
    struct EnumStrings<Type> {                                                        \
        static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__}); \
    }
