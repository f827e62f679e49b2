#pragma once
// Text forms ("raw values") of enumerations, from one table per enumeration.
// Beside the enumeration, in its namespace, a function found by argument
// lookup lists every case in declaration order:
//
//     enum class Track { me, others };
//     constexpr auto rawValueTable(Track) {
//         return platform::rawValues<Track>({{Track::me, "me"}, {Track::others, "others"}});
//     }
//
// rawValue(x), fromRawValue<E>(text), allCases<E>() and allRawValues<E>() come from the
// table, and the compiler rejects a table that misses a case, lists one out
// of order or gives two cases the same text. The cases must be numbered from
// zero without gaps, as plain `enum class` declarations are.

#include <array>
#include <cassert>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace platform {

template <class E>
struct RawValueEntry {
    E value;
    std::string_view raw;
};

template <class E, std::size_t N>
constexpr std::array<RawValueEntry<E>, N> rawValues(RawValueEntry<E> (&&entries)[N]) {
    return std::to_array(std::move(entries));
}

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires(E value) {
    rawValueTable(value);
};

namespace raw_value_detail {

// Whether V names a case of E: the compiler spells a case by its name and any
// other value as a cast, "(E)7".
template <class E, E V>
constexpr bool isCase() {
    constexpr std::string_view signature = __PRETTY_FUNCTION__;
    constexpr std::size_t start = signature.rfind("V = ");
    static_assert(start != std::string_view::npos, "unexpected function signature");
    constexpr std::string_view rest = signature.substr(start + 4);
    constexpr std::string_view value = rest.substr(0, rest.find_first_of(";]"));
    constexpr std::size_t close = value.rfind(')');
    if (close == std::string_view::npos || close + 1 >= value.size()) return true;
    const char next = value[close + 1];
    return !(next == '-' || (next >= '0' && next <= '9'));
}

inline constexpr std::size_t maxCases = 512;

// The number of cases, counted from zero up to the first value that is not one.
template <class E, std::size_t N = 0>
constexpr std::size_t caseCount() {
    if constexpr (N >= maxCases) {
        return N;
    } else if constexpr (isCase<E, static_cast<E>(N)>()) {
        return caseCount<E, N + 1>();
    } else {
        return N;
    }
}

template <class E>
inline constexpr auto table = rawValueTable(E{});

template <class E>
constexpr bool listsEveryCaseInOrder() {
    if (table<E>.size() != caseCount<E>()) return false;
    for (std::size_t i = 0; i < table<E>.size(); ++i) {
        if (table<E>[i].value != static_cast<E>(i)) return false;
    }
    return true;
}

template <class E>
constexpr bool textsAreDistinct() {
    for (std::size_t i = 0; i < table<E>.size(); ++i) {
        for (std::size_t j = i + 1; j < table<E>.size(); ++j) {
            if (table<E>[i].raw == table<E>[j].raw) return false;
        }
    }
    return true;
}

template <class E>
constexpr bool checked() {
    static_assert(listsEveryCaseInOrder<E>(),
                  "the raw value table must list every case of its enumeration, in order");
    static_assert(textsAreDistinct<E>(), "two cases of an enumeration share a raw value");
    return true;
}

template <class E>
constexpr auto cases() {
    std::array<E, table<E>.size()> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = table<E>[i].value;
    return all;
}

template <class E>
inline constexpr auto allCases = cases<E>();

template <class E>
constexpr auto texts() {
    std::array<std::string_view, table<E>.size()> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = table<E>[i].raw;
    return all;
}

template <class E>
inline constexpr auto allRawValues = texts<E>();

}  // namespace raw_value_detail

template <RawValueEnum E>
constexpr std::string_view rawValue(E value) {
    static_assert(raw_value_detail::checked<E>());
    const auto index = static_cast<std::size_t>(value);
    assert(index < raw_value_detail::table<E>.size() && "a value outside its enumeration");
    if (index >= raw_value_detail::table<E>.size()) return {};
    return raw_value_detail::table<E>[index].raw;
}

// An exact, case-sensitive match of the whole text.
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    static_assert(raw_value_detail::checked<E>());
    for (const auto& entry : raw_value_detail::table<E>) {
        if (entry.raw == text) return entry.value;
    }
    return std::nullopt;
}

// Every case in declaration order.
template <RawValueEnum E>
constexpr const auto& allCases() {
    static_assert(raw_value_detail::checked<E>());
    return raw_value_detail::allCases<E>;
}

// Every case's text, in declaration order.
template <RawValueEnum E>
constexpr const auto& allRawValues() {
    static_assert(raw_value_detail::checked<E>());
    return raw_value_detail::allRawValues<E>;
}

}  // namespace platform
