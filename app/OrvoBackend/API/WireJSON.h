#pragma once
// The one strict JSON layer of the service's wire records. Reading never
// coerces: a required member that is missing, null or of another JSON type
// fails with a DecodingError naming its path ("summary.action_items[2].owner:
// missing"); integers come only from integral numbers within int64; booleans
// only from true and false; unknown keys are ignored. Writing leaves absent
// optionals out, writes empty arrays as [], refuses non-finite numbers, and
// encodes compact UTF-8 with "/" unescaped.

#include "OrvoBackend/API/WireJSONFwd.h"

#include "Error/Error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace OrvoBackend::API {

class DecodingError : public platform::Error {
  public:
    DecodingError(std::string path, std::string reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string path_;
    std::string reason_;
};

// A value that JSON cannot hold (a non-finite number, text that is not
// UTF-8); the request is not sent.
class EncodingError : public platform::Error {
  public:
    explicit EncodingError(const std::string& what) : platform::Error(what) {}
};

// Seconds since 1970 from an RFC 3339 date-time: "2025-03-04T05:06:07Z", with
// an optional fraction of 1 to 9 digits, and "Z", "+0700" or "+07:00" for the
// zone. None for anything else (a date alone, out-of-range fields).
std::optional<double> parseTimestamp(std::string_view text);
// The same instant as "yyyy-MM-ddTHH:mm:ss.SSSSSSZ" (the fraction only when
// there is one), which parseTimestamp reads back.
std::string formatTimestamp(double seconds);

// Records read themselves with `static T read(const Reader&)`.
template <class T>
concept ReadableRecord = requires(const Reader& reader) {
    { T::read(reader) } -> std::same_as<T>;
};

// Reads one JSON value (the value a member or array element holds).
class Reader {
  public:
    Reader(const Json& value, std::string path) : value_(value), path_(std::move(path)) {}

    const Json& json() const { return value_; }
    const std::string& path() const { return path_; }
    [[noreturn]] void fail(std::string_view reason) const;

    // This value as one of the wire types.
    std::string asString() const;
    std::int64_t asInteger() const;
    double asNumber() const;
    bool asBoolean() const;
    double asTimestamp() const;
    void requireObject() const;

    // Members of this object. `required` fails when the key is missing or
    // null; `optional` gives none for both; `lenient` arrays read as empty.
    template <class T>
    T required(std::string_view key) const {
        return readAs<T>(member(key));
    }
    template <class T>
    std::optional<T> optional(std::string_view key) const {
        auto child = memberIfPresent(key);
        if (!child) return std::nullopt;
        return readAs<T>(*child);
    }
    template <class T>
    std::vector<T> lenientArray(std::string_view key) const {
        return optional<std::vector<T>>(key).value_or(std::vector<T>{});
    }
    double requiredTimestamp(std::string_view key) const { return member(key).asTimestamp(); }

    Reader member(std::string_view key) const;
    std::optional<Reader> memberIfPresent(std::string_view key) const;

  private:
    template <class T>
    struct IsVector : std::false_type {};
    template <class T>
    struct IsVector<std::vector<T>> : std::true_type {
        using Element = T;
    };

    template <class T>
    static T readAs(const Reader& reader) {
        if constexpr (std::is_same_v<T, std::string>) {
            return reader.asString();
        } else if constexpr (std::is_same_v<T, bool>) {
            return reader.asBoolean();
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return reader.asInteger();
        } else if constexpr (std::is_same_v<T, double>) {
            return reader.asNumber();
        } else if constexpr (std::is_enum_v<T>) {
            // A closed set of strings: anything else fails, no fallback.
            auto parsed = wireEnum(static_cast<T*>(nullptr), reader.asString());
            if (!parsed) reader.fail("unknown value");
            return *parsed;
        } else if constexpr (IsVector<T>::value) {
            return reader.template asArray<typename IsVector<T>::Element>();
        } else {
            static_assert(ReadableRecord<T>, "a wire record reads itself with T::read(Reader)");
            return T::read(reader);
        }
    }

    template <class T>
    std::vector<T> asArray() const {
        if (!value_.is_array()) fail("expected an array");
        std::vector<T> out;
        out.reserve(value_.size());
        for (std::size_t i = 0; i < value_.size(); ++i) {
            out.push_back(readAs<T>(Reader(value_[i], path_ + "[" + std::to_string(i) + "]")));
        }
        return out;
    }

    const Json& value_;
    std::string path_;
};

// Decodes a whole body; a body that is not JSON fails at the root path.
template <ReadableRecord T>
T decode(std::string_view body);
Json parseBody(std::string_view body);

template <ReadableRecord T>
T decode(std::string_view body) {
    const Json json = parseBody(body);
    return T::read(Reader(json, ""));
}

// Builds one JSON object member by member, in the order written.
class Writer {
  public:
    Writer() : object_(Json::object()) {}

    Writer& put(std::string_view key, const std::string& value);
    Writer& put(std::string_view key, const char* value) { return put(key, std::string(value)); }
    Writer& put(std::string_view key, bool value);
    Writer& put(std::string_view key, std::int64_t value);
    Writer& put(std::string_view key, int value) { return put(key, std::int64_t(value)); }
    Writer& putNumber(std::string_view key, double value);  // throws on non-finite
    Writer& putNull(std::string_view key);
    Writer& putJSON(std::string_view key, Json value);
    template <class E>
    requires std::is_enum_v<E> Writer& put(std::string_view key, E value) {
        return put(key, std::string(rawValue(value)));
    }
    template <class T>
    Writer& put(std::string_view key, const std::vector<T>& values) {
        Json array = Json::array();
        for (const auto& value : values) array.push_back(toJSON(value));
        return putJSON(key, std::move(array));
    }
    template <class T>
    Writer& put(std::string_view key, const T& record) requires requires {
        record.toJSON();
    }
    { return putJSON(key, record.toJSON()); }
    // An absent optional is left out: no key, never null.
    template <class T>
    Writer& putIfPresent(std::string_view key, const std::optional<T>& value) {
        if (value) put(key, *value);
        return *this;
    }

    Json take() { return std::move(object_); }

    static Json toJSON(const std::string& value) { return value; }
    template <class T>
    static Json toJSON(const T& record) requires requires {
        record.toJSON();
    }
    { return record.toJSON(); }

  private:
    Json object_;
};

// Compact UTF-8 with "/" as is; throws EncodingError for text that is not
// UTF-8.
std::string encode(const Json& json);

template <class T>
std::string encode(const T& record) requires requires {
    record.toJSON();
}
{ return encode(record.toJSON()); }

}  // namespace OrvoBackend::API
