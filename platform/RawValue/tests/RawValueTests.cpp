/*
 * Checks the mapping between enum cases and their texts, partly while compiling and partly at run
 * time. Each enum with texts has a rawValueTable overload beside it, whose unnamed parameter
 * serves only to pick the table by type. The static_asserts run the counting and table checks on
 * well-formed and deliberately malformed tables, so a change in those checks stops the build. The
 * two tests then write and read the texts themselves.
 */
#include "RawValue/RawValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace raw_value_test {

enum class Colour { red, darkGreen, blue };
constexpr auto rawValueTable(Colour) {
    return platform::rawValues<Colour>(
        {{Colour::red, "red"}, {Colour::darkGreen, "dark_green"}, {Colour::blue, "blue"}});
}

struct Holder {
    enum class Kind { only };
};
constexpr auto rawValueTable(Holder::Kind) {
    return platform::rawValues<Holder::Kind>({{Holder::Kind::only, "only"}});
}

// Tables the compiler must reject once a raw value is asked for.
enum class Short { a, b, c };
constexpr auto rawValueTable(Short) {
    return platform::rawValues<Short>({{Short::a, "a"}, {Short::b, "b"}});
}
enum class Swapped { a, b };
constexpr auto rawValueTable(Swapped) {
    return platform::rawValues<Swapped>({{Swapped::b, "b"}, {Swapped::a, "a"}});
}
enum class Twice { a, b };
constexpr auto rawValueTable(Twice) {
    // Complete and in order, so only the check for distinct texts turns this table down: "same"
    // could not be read back to one case.
    return platform::rawValues<Twice>({{Twice::a, "same"}, {Twice::b, "same"}});
}

}  // namespace raw_value_test

namespace {

namespace detail = platform::raw_value_detail;
using platform::allCases;
using platform::fromRawValue;
using platform::rawValue;
using raw_value_test::Colour;

// Has no table, as counting the cases needs none.
enum class Numbered { zero, one, two, three, four, five, six, seven, eight, nine, ten, eleven };
enum class Empty {};

static_assert(detail::caseCount<Colour>() == 3);
static_assert(detail::caseCount<Numbered>() == 12);
static_assert(detail::caseCount<Empty>() == 0);
static_assert(detail::caseCount<raw_value_test::Holder::Kind>() == 1);
static_assert(detail::listsEveryCaseInOrder<Colour>());
static_assert(!detail::listsEveryCaseInOrder<raw_value_test::Short>());
static_assert(!detail::listsEveryCaseInOrder<raw_value_test::Swapped>());
static_assert(detail::listsEveryCaseInOrder<raw_value_test::Twice>());
static_assert(!detail::textsAreDistinct<raw_value_test::Twice>());
static_assert(rawValue(Colour::darkGreen) == "dark_green");
static_assert(fromRawValue<Colour>("blue") == Colour::blue);

TEST(RawValue, TextsRoundTripForEveryCase) {
    std::vector<std::string> texts;
    for (Colour colour : allCases<Colour>()) {
        texts.emplace_back(rawValue(colour));
        EXPECT_EQ(fromRawValue<Colour>(rawValue(colour)), colour);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"red", "dark_green", "blue"}));
    const auto& raw = platform::allRawValues<Colour>();
    EXPECT_EQ(std::vector<std::string>(raw.begin(), raw.end()), texts);
    EXPECT_EQ(rawValue(raw_value_test::Holder::Kind::only), "only");
}

TEST(RawValue, OnlyTheExactWholeTextIsRead) {
    for (const char* text : {"Red", "RED", "red ", " red", "", "darkGreen", "dark", "bluegreen"}) {
        EXPECT_EQ(fromRawValue<Colour>(text), std::nullopt) << text;
    }
    // The explicit length keeps the trailing NUL in the view. Passed as a plain C string, the text
    // would end at "red" and match.
    EXPECT_EQ(fromRawValue<Colour>(std::string_view("red\0", 4)), std::nullopt);
}

}  // namespace
