/*
 * Reads and writes the JSON that the records are built on, and converts between timestamps and
 * seconds since 1970 in UTC. An incoming body goes through parseBody, then a Reader walks it; a
 * child Reader carries its dotted path, so a DecodingError names the place that failed. Outgoing
 * values are gathered key by key in a Writer and turned to text by encode. Both timestamp
 * functions rest on date helpers that count years from March.
 */
#include "OrvoBackend/API/WireJSON.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace OrvoBackend::API {

namespace {

std::string joined(const std::string& path, std::string_view reason) {
    return (path.empty() ? std::string("(body)") : path) + ": " + std::string(reason);
}

bool allDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return !text.empty();
}

int number(std::string_view text) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March. The five months from March hold 153 days, and the rounding places the
    // 30s and 31s: 1 March gives 0, 1 January 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 era is 4 and doe 135080, and 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

unsigned daysInMonth(int year, int month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The civil date of a day count from 1970-01-01.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days are taken out before dividing by 365, so the last day of a leap year does not
    // spill into the next.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

std::string formatTimestamp(double seconds) {
    // floor, not truncation, keeps the fraction positive before 1970: -0.25 becomes second -1 plus
    // 750000 micros, written 1969-12-31T23:59:59.750000Z.
    const double whole = std::floor(seconds);
    auto micros = static_cast<std::int64_t>(std::llround((seconds - whole) * 1e6));
    auto total = static_cast<std::int64_t>(whole);
    // A fraction such as .9999999 rounds up to a full second, which must carry or it would print
    // as seven digits.
    if (micros == 1000000) {
        micros = 0;
        ++total;
    }
    std::int64_t days = total / 86400;
    std::int64_t rest = total % 86400;
    // Division truncates toward zero, so a time before 1970 needs a borrow: -1 becomes day -1,
    // second 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char text[48];
    int n =
        std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                      static_cast<long long>(year), month, day, static_cast<long long>(rest / 3600),
                      static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    if (micros != 0) {
        n += std::snprintf(text + n, sizeof text - n, ".%06lld", static_cast<long long>(micros));
    }
    return std::string(text, n) + "Z";
}

// The base is built first, so joined reads path and reason before they are moved from.
DecodingError::DecodingError(std::string path, std::string reason)
    : platform::Error(joined(path, reason), "The service sent an answer the app cannot read."),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

// Twenty characters are the fixed 19 and at least one for the zone, so the indexing below stays
// inside the text.
std::optional<double> parseTimestamp(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss
    if (text.size() < 20) return std::nullopt;
    const auto at = [&](std::size_t i, std::size_t n) { return text.substr(i, n); };
    if (!allDigits(at(0, 4)) || text[4] != '-' || !allDigits(at(5, 2)) || text[7] != '-' ||
        !allDigits(at(8, 2)) || text[10] != 'T' || !allDigits(at(11, 2)) || text[13] != ':' ||
        !allDigits(at(14, 2)) || text[16] != ':' || !allDigits(at(17, 2))) {
        return std::nullopt;
    }
    const int year = number(at(0, 4)), month = number(at(5, 2)), day = number(at(8, 2));
    const int hour = number(at(11, 2)), minute = number(at(14, 2)), second = number(at(17, 2));
    // The month test comes first because daysInMonth indexes its table by it. A leap second, 60,
    // is refused.
    if (month < 1 || month > 12 || day < 1 || unsigned(day) > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    std::size_t i = 19;
    double fraction = 0;
    if (text[i] == '.') {
        std::size_t digits = 0;
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            fraction += (text[i] - '0') * scale;
            scale /= 10;
        }
        if (digits == 0 || digits > 9) return std::nullopt;
    }
    const std::string_view zone = text.substr(i);
    int offsetMinutes = 0;
    if (zone != "Z") {
        std::string_view hours, minutes;
        if (zone.size() == 5) {
            hours = zone.substr(1, 2);
            minutes = zone.substr(3, 2);
        } else if (zone.size() == 6 && zone[3] == ':') {
            hours = zone.substr(1, 2);
            minutes = zone.substr(4, 2);
        } else {
            return std::nullopt;
        }
        if ((zone[0] != '+' && zone[0] != '-') || !allDigits(hours) || !allDigits(minutes) ||
            number(hours) > 23 || number(minutes) > 59) {
            return std::nullopt;
        }
        offsetMinutes = (number(hours) * 60 + number(minutes)) * (zone[0] == '-' ? -1 : 1);
    }
    const std::int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
    // A positive offset is ahead of UTC, so it is subtracted: 07:00 at +07:00 is 00:00 UTC.
    const std::int64_t seconds =
        days * 86400 + hour * 3600 + minute * 60 + second - std::int64_t(offsetMinutes) * 60;
    // An offset must not carry the instant out of the four-digit years, so
    // every accepted instant can be written back in the same form.
    static const std::int64_t first = daysFromCivil(0, 1, 1) * 86400;
    static const std::int64_t last = daysFromCivil(9999, 12, 31) * 86400 + 86399;
    // The last second itself is refused: a fraction like .9999999 there would round up in
    // formatTimestamp to a five-digit year.
    if (seconds < first || seconds >= last) return std::nullopt;
    return double(seconds) + fraction;
}

void Reader::fail(std::string_view reason) const {
    throw DecodingError(path_, std::string(reason));
}

std::string Reader::asString() const {
    if (!value_.is_string()) fail(value_.is_null() ? "null" : "expected a string");
    return value_.get_ref<const std::string&>();
}

std::int64_t Reader::asInteger() const {
    // Unsigned first: nlohmann counts unsigned numbers as integers too.
    if (value_.is_number_unsigned()) {
        const auto value = value_.get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            fail("integer out of range");
        }
        return std::int64_t(value);
    }
    if (value_.is_number_integer()) return value_.get<std::int64_t>();
    if (value_.is_number_float()) {
        // The upper bound is exclusive because 2^63 is an exact double but one past the largest
        // int64.
        const double value = value_.get<double>();
        // 2.0 and 1e3 are integers; 2.5 and 1e300 are not.
        if (std::isfinite(value) && std::floor(value) == value && value >= -9223372036854775808.0 &&
            value < 9223372036854775808.0) {
            return std::int64_t(value);
        }
        fail("expected an integer");
    }
    fail(value_.is_null() ? "null" : "expected an integer");
}

double Reader::asNumber() const {
    if (!value_.is_number()) fail(value_.is_null() ? "null" : "expected a number");
    return value_.get<double>();
}

bool Reader::asBoolean() const {
    if (!value_.is_boolean()) fail(value_.is_null() ? "null" : "expected a boolean");
    return value_.get<bool>();
}

double Reader::asTimestamp() const {
    if (!value_.is_string()) fail(value_.is_null() ? "null" : "expected a string");
    const auto parsed = parseTimestamp(value_.get_ref<const std::string&>());
    if (!parsed) fail("not an RFC 3339 timestamp");
    return *parsed;
}

void Reader::requireObject() const {
    if (!value_.is_object()) fail(value_.is_null() ? "null" : "expected an object");
}

Reader Reader::member(std::string_view key) const {
    auto child = memberIfPresent(key);
    if (!child) {
        // memberIfPresent gives nothing for both a missing key and a null, so look again to tell
        // them apart. The Reader below is made just to fail with the child's path, as in
        // "usage.model: missing".
        const bool present = value_.contains(key);
        Reader(value_, path_.empty() ? std::string(key) : path_ + "." + std::string(key))
            .fail(present ? "null" : "missing");
    }
    return *child;
}

std::optional<Reader> Reader::memberIfPresent(std::string_view key) const {
    requireObject();
    auto found = value_.find(key);
    if (found == value_.end() || found->is_null()) return std::nullopt;
    return Reader(*found, path_.empty() ? std::string(key) : path_ + "." + std::string(key));
}

Json parseBody(std::string_view body) {
    // Without exceptions a bad body comes back as a discarded value, so callers see a
    // DecodingError instead of the library's own type. A bare number or string still parses, and
    // is refused once read as an object.
    Json json = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) throw DecodingError("", "not JSON");
    return json;
}

Writer& Writer::put(std::string_view key, const std::string& value) {
    object_[std::string(key)] = value;
    return *this;
}

Writer& Writer::put(std::string_view key, bool value) {
    object_[std::string(key)] = value;
    return *this;
}

Writer& Writer::put(std::string_view key, std::int64_t value) {
    object_[std::string(key)] = value;
    return *this;
}

Writer& Writer::putNumber(std::string_view key, double value) {
    // The library would write NaN or infinity as null, so they are stopped here.
    if (!std::isfinite(value)) {
        throw EncodingError("\"" + std::string(key) + "\" is not a finite number");
    }
    object_[std::string(key)] = value;
    return *this;
}

Writer& Writer::putNull(std::string_view key) {
    object_[std::string(key)] = nullptr;
    return *this;
}

Writer& Writer::putJSON(std::string_view key, Json value) {
    object_[std::string(key)] = std::move(value);
    return *this;
}

std::string encode(const Json& json) {
    try {
        // Strings are stored unchecked; dump is what finds invalid UTF-8.
        return json.dump();
    } catch (const nlohmann::json::type_error&) {
        throw EncodingError("a text is not UTF-8");
    }
}

}  // namespace OrvoBackend::API
