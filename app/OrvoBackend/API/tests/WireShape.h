#pragma once
// The fixture check every wire record's test runs: from one valid body, each
// required key missing, null and mistyped fails naming the key; each
// optional key absent or null reads as absent and is not written; lenient
// lists read as [] and are always written; extra keys are ignored; what is
// written reads back as the same record.

#include "OrvoBackend/API/WireJSON.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace OrvoBackend::API::wire_testing {

// A value of another JSON type than the one given.
inline Json mistyped(const Json& value) {
    return value.is_string() ? Json(12) : Json("x");
}

struct Shape {
    std::vector<std::string> required;
    std::vector<std::string> optional;
    std::vector<std::string> lenient = {};  // missing or null read as [], always written
};

template <class T>
inline void checkShape(const std::string& fixture, const Shape& shape) {
    const Json valid = Json::parse(fixture);
    const T original = T::read(Reader(valid, ""));
    for (const auto& key : shape.required) {
        ASSERT_TRUE(valid.contains(key)) << "fixture lacks " << key;
        for (const auto& [form, reason] : std::vector<std::pair<std::string, std::string>>{
                 {"missing", "missing"}, {"null", "null"}, {"mistyped", ""}}) {
            Json broken = valid;
            if (form == "missing") broken.erase(key);
            if (form == "null") broken[key] = nullptr;
            if (form == "mistyped") broken[key] = mistyped(valid[key]);
            try {
                T::read(Reader(broken, ""));
                ADD_FAILURE() << key << " " << form << " decoded";
            } catch (const DecodingError& error) {
                EXPECT_EQ(error.path().substr(0, key.size()), key) << form << ": " << error.what();
                if (!reason.empty()) {
                    EXPECT_EQ(error.reason(), reason) << key;
                }
            }
        }
    }
    for (const auto& key : shape.optional) {
        ASSERT_TRUE(valid.contains(key)) << "fixture lacks " << key;
        Json absent = valid;
        absent.erase(key);
        Json null = valid;
        null[key] = nullptr;
        const T fromAbsent = T::read(Reader(absent, ""));
        EXPECT_EQ(T::read(Reader(null, "")), fromAbsent) << key;
        EXPECT_NE(fromAbsent, original) << key << " was not read";
        if constexpr (requires { fromAbsent.toJSON(); }) {
            EXPECT_FALSE(fromAbsent.toJSON().contains(key)) << key << " written when absent";
        }
        Json wrong = valid;
        wrong[key] = mistyped(valid[key]);
        EXPECT_THROW(T::read(Reader(wrong, "")), DecodingError) << key;
    }
    for (const auto& key : shape.lenient) {
        for (bool null : {false, true}) {
            Json relaxed = valid;
            if (null) {
                relaxed[key] = nullptr;
            } else {
                relaxed.erase(key);
            }
            const T read = T::read(Reader(relaxed, ""));
            if constexpr (requires { read.toJSON(); }) {
                EXPECT_EQ(read.toJSON().at(key), Json::array()) << key;
            }
        }
    }
    Json extra = valid;
    extra["not_a_key_of_ours"] = Json::object({{"deep", 1}});
    EXPECT_EQ(T::read(Reader(extra, "")), original);
    // What is written reads back as the same record.
    if constexpr (requires { original.toJSON(); }) {
        EXPECT_EQ(T::read(Reader(original.toJSON(), "")), original);
    }
}

}  // namespace OrvoBackend::API::wire_testing
