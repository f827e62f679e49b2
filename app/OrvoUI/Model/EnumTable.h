#pragma once
// Raw-value tables for the app's text-valued enumerations. An enumeration
// specialises RawValueTable beside its declaration, listing its cases in
// declaration order; rawValue(x) and allCases<E>() then come from the table,
// and ORVO_RAW_VALUE_LOOKUP(E) defines fromRawValue<E>(text): an exact,
// case-sensitive match of the whole text.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace OrvoUI::Model {

// The app-wide reader of raw values (also declared in RawValue.h).
template <class T>
std::optional<T> fromRawValue(std::string_view raw);

template <class E>
struct RawValueEntry {
    E value;
    std::string_view raw;
};

// Specialised with `static constexpr std::array<RawValueEntry<E>, N> entries`.
template <class E>
struct RawValueTable;

template <class E>
concept HasRawValueTable = requires {
    RawValueTable<E>::entries;
};

template <HasRawValueTable E>
constexpr std::string_view rawValue(E value) {
    for (const auto& entry : RawValueTable<E>::entries) {
        if (entry.value == value) return entry.raw;
    }
    return {};
}

template <HasRawValueTable E>
constexpr std::optional<E> valueForRaw(std::string_view text) {
    for (const auto& entry : RawValueTable<E>::entries) {
        if (entry.raw == text) return entry.value;
    }
    return std::nullopt;
}

namespace enum_table {
template <class E, std::size_t N>
constexpr std::array<E, N> casesOf(const std::array<RawValueEntry<E>, N>& entries) {
    std::array<E, N> cases{};
    for (std::size_t i = 0; i < N; ++i) cases[i] = entries[i].value;
    return cases;
}
template <class E>
inline constexpr auto kAllCases = casesOf(RawValueTable<E>::entries);
}  // namespace enum_table

template <HasRawValueTable E>
constexpr std::span<const E> allCases() {
    return enum_table::kAllCases<E>;
}

}  // namespace OrvoUI::Model

// Defines fromRawValue<E> from E's table; use at namespace OrvoUI::Model scope.
#define ORVO_RAW_VALUE_LOOKUP(E)                                    \
    template <>                                                     \
    inline std::optional<E> fromRawValue<E>(std::string_view raw) { \
        return valueForRaw<E>(raw);                                 \
    }
