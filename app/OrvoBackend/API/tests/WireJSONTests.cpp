// The codec rules every wire record relies on: strict types, key paths in
// errors, the timestamp rule, and the compact encoding.

#include "OrvoBackend/API/SharedRecords.h"
#include "OrvoBackend/API/SummaryRecords.h"
#include "OrvoBackend/API/WireJSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OrvoBackend::API {
namespace {

// Turns a decoding failure into its text so that tests can compare messages. A read that succeeds
// gives "decoded", which matches no expected message, and an exception of another type passes
// through and fails the test.
std::string failure(std::string_view body, const std::function<void(std::string_view)>& read) {
    try {
        read(body);
    } catch (const DecodingError& error) {
        return error.what();
    }
    return "decoded";
}

TEST(WireJSON, NumbersReadOnlyAsTheirWireType) {
    struct Case {
        const char* value;
        const char* expected;  // the integer read, or the failure
    };
    // What counts is the value, not the spelling: 12.0 and 1e3 are whole and are read.
    // 9223372036854775808 is one above the largest 64-bit integer and is reported as out of range,
    // while 1e300 is reported as no integer.
    const Case cases[] = {
        {"12", "12"},
        {"12.0", "12"},
        {"1e3", "1000"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "n: integer out of range"},
        {"12.5", "n: expected an integer"},
        {"1e300", "n: expected an integer"},
        {"\"12\"", "n: expected an integer"},
        {"true", "n: expected an integer"},
        {"null", "n: null"},
    };
    for (const auto& c : cases) {
        const Json json = Json::parse(std::string("{\"n\":") + c.value + "}");
        // One table covers both outcomes: a value that is read is compared as text, and a failure
        // by its message. A value that should have failed but was read shows up as a mismatch.
        try {
            EXPECT_EQ(std::to_string(Reader(json, "").required<std::int64_t>("n")), c.expected)
                << c.value;
        } catch (const DecodingError& error) {
            EXPECT_EQ(std::string(error.what()), c.expected) << c.value;
        }
    }
    const Json json = Json::parse(R"({"d":12,"b":1,"s":7,"t":true})");
    const Reader reader(json, "");
    // The strictness has one widening: a whole number is accepted where a double is wanted.
    EXPECT_EQ(reader.required<double>("d"), 12.0);
    EXPECT_THROW(reader.required<bool>("b"), DecodingError);  // 1 is no boolean
    EXPECT_THROW(reader.required<std::string>("s"), DecodingError);
    EXPECT_TRUE(reader.required<bool>("t"));
}

TEST(WireJSON, AFailureNamesTheWholePathOfTheMember) {
    // The first two action items are complete and the third has no owner, so the path must say
    // index 2, counted from zero. A failure at the top level has no key to name and says "(body)"
    // instead.
    const char* body = R"({"summary":{"schema_version":"1","template":"standup","decisions":[],
        "open_questions":[],"action_items":[
          {"owner":"a","task":"t","citations":[]},
          {"owner":"b","task":"t","citations":[]},
          {"task":"t","citations":[]}]},
      "verification":{"schema_valid":true,"repaired":false},
      "usage":{"model":"m","input_tokens":1,"output_tokens":2}})";
    EXPECT_EQ(failure(body, [](auto b) { decode<SummaryResponse>(b); }),
              "summary.action_items[2].owner: missing");
    EXPECT_EQ(failure("[1]", [](auto b) { decode<SummaryResponse>(b); }),
              "(body): expected an object");
    // Text that is cut off must also surface as a DecodingError, so callers have one exception
    // type to handle for bad bodies.
    EXPECT_EQ(failure("{\"summary\":", [](auto b) { decode<SummaryResponse>(b); }),
              "(body): not JSON");
}

TEST(WireJSON, TimestampsFollowTheOneDateRule) {
    const double base = 1741064767;  // 2025-03-04T05:06:07Z
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Offsets are subtracted to reach UTC: 12:06:07+07:00 is 05:06:07Z, and 23:36:07-05:30 on the
    // 3rd is 05:06:07Z on the 4th. One to nine fraction digits are taken; none after the point, or
    // ten, fail the whole text.
    const Case cases[] = {
        {"2025-03-04T05:06:07Z", base},
        {"2025-03-04T05:06:07.250Z", base + 0.25},
        {"2025-03-04T05:06:07.123456789Z", base + 0.123456789},
        {"2025-03-04T12:06:07+0700", base},
        {"2025-03-04T12:06:07+07:00", base},
        {"2025-03-03T23:36:07-05:30", base},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"1969-12-31T23:59:59Z", -1},
        {"2025-03-04", std::nullopt},
        {"2025-13-01T00:00:00Z", std::nullopt},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2025-03-04T24:00:00Z", std::nullopt},
        {"2025-03-04T05:06:07", std::nullopt},
        {"2025-03-04T05:06:07.Z", std::nullopt},
        {"2025-03-04T05:06:07.1234567890Z", std::nullopt},
        {"2025-03-04t05:06:07z", std::nullopt},
        {"2025-03-04T05:06:07+07", std::nullopt},
        {"2025-03-04 05:06:07Z", std::nullopt},
        {"0000-01-01T00:30:00+01:00", std::nullopt},  // before year 0 in UTC
        {"9999-12-31T23:30:00-01:00", std::nullopt},  // after year 9999 in UTC
        {"0000-01-01T00:00:00Z", -62167219200},
    };
    for (const auto& c : cases) {
        const auto parsed = parseTimestamp(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            // Near this date neighbouring doubles lie about 0.24 microseconds apart, so nine
            // fraction digits cannot be held exactly and the comparison needs a tolerance.
            EXPECT_NEAR(*parsed, *c.expected, 1e-6) << c.text;
        }
    }
    // Whole seconds are written without a fraction and others with six digits, so .250 comes back
    // as .250000.
    EXPECT_EQ(formatTimestamp(base), "2025-03-04T05:06:07Z");
    EXPECT_EQ(formatTimestamp(base + 0.25), "2025-03-04T05:06:07.250000Z");
    EXPECT_EQ(formatTimestamp(-1), "1969-12-31T23:59:59Z");

    const Json number = Json::parse(R"({"at":1741064767})");
    const Json date = Json::parse(R"({"at":"2025-03-04"})");
    // The body argument is unused here, as the lambdas read the documents they capture. The number
    // equals the base time above and is still refused, because a timestamp must be a string.
    EXPECT_EQ(failure("", [&](auto) { Reader(number, "").requiredTimestamp("at"); }),
              "at: expected a string");
    EXPECT_EQ(failure("", [&](auto) { Reader(date, "").requiredTimestamp("at"); }),
              "at: not an RFC 3339 timestamp");
}

TEST(WireJSON, EncodingIsCompactUTF8AndRefusesWhatJSONCannotHold) {
    APITranscriptLine line{"l/1", 1.5, 2, "Zoé", "a/b \"quoted\""};
    // The whole number 2 is written as 2.0, and neither the accent nor the slash is escaped.
    EXPECT_EQ(encode(line),
              R"({"id":"l/1","start":1.5,"end":2.0,"speaker":"Zoé","text":"a/b \"quoted\""})");
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        line.end = bad;
        EXPECT_THROW(encode(line), EncodingError);
        // The same bad line is tried inside a request, so the refusal also has to hold for nested
        // values.
        SummaryRequest request =
            SummaryRequest::make("m1", TemplateID::standup(), {}, {}, {}, {line});
        EXPECT_THROW(encode(request), EncodingError);
    }
    // The end is made valid again first, so that the invalid UTF-8 in the text is the one reason
    // left to refuse the line.
    line.end = 2;
    line.text = "\xff\xfe";
    EXPECT_THROW(encode(line), EncodingError);
}

}  // namespace
}  // namespace OrvoBackend::API
