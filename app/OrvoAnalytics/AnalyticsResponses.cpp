// Reading the service's answer to one batch: the Retry-After header, the
// summary of an accepted batch and its log line.

#include "OrvoAnalytics/AnalyticsClient.h"

#include "Http/HttpDate.h"

#include <nlohmann/json.hpp>

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <set>

namespace OrvoAnalytics {

using platform::pub;

namespace {

std::string_view trimmedWhitespace(std::string_view text) {
    constexpr std::string_view spaces = " \t\n\r\v\f";
    const auto begin = text.find_first_not_of(spaces);
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(spaces);
    return text.substr(begin, end - begin + 1);
}

// The whole text as a double, read as in the POSIX locale.
std::optional<double> parseDouble(std::string_view text) {
    // Created once and kept for the life of the process. With a user locale that writes decimals
    // with a comma, plain strtod could stop at the point in "1.5".
    static const locale_t posix = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    const std::string copy(text);
    char* end = nullptr;
    const double value = ::strtod_l(copy.c_str(), &end, posix);
    // Rejects text with no number and text with anything after it: "120" gives 120, while "120s"
    // and "Wed, 21 Oct" give nothing.
    if (end == copy.c_str() || *end != '\0') return std::nullopt;
    return value;
}

}  // namespace

// Returns a delay in seconds from either form of the header. With now at 1000, " 120 " gives 120,
// a date that parses to 1030 gives 30, and one that parses to 990 gives 0, meaning no wait.
std::optional<double> AnalyticsClient::retryAfter(std::optional<std::string_view> header,
                                                  double now) {
    if (!header) return std::nullopt;
    const auto text = trimmedWhitespace(*header);
    if (text.empty()) return std::nullopt;
    if (const auto seconds = parseDouble(text)) {
        if (*seconds >= 0) return *seconds;
        // A negative number ends here and is not tried as a date. A NaN also fails the comparison
        // above and gives nothing.
        return std::nullopt;
    }
    const auto date = platform::http::parseHTTPDate(text);
    if (!date) return std::nullopt;
    return *date > now ? *date - now : 0.0;
}

// All or nothing: a missing key, a wrong type or malformed JSON gives no summary, even if earlier
// fields were read.
std::optional<AnalyticsClient::IngestSummary> AnalyticsClient::summary(std::string_view body) {
    static const std::set<std::string, std::less<>> reasons{
        "invalid_event",    "unknown_event", "unknown_property", "missing_property",
        "invalid_property", "too_old",       "install_mismatch"};
    try {
        const auto json = nlohmann::json::parse(body);
        const auto integer = [](const nlohmann::json& value) {
            // Checked explicitly because get() would quietly turn 2.5 into 2. The throw lands in
            // the catch below, as do the exceptions of at() and parse().
            if (!value.is_number_integer()) throw std::invalid_argument("not an integer");
            return value.get<std::int64_t>();
        };
        IngestSummary result;
        result.accepted = integer(json.at("accepted"));
        result.duplicates = integer(json.at("duplicates"));
        const auto& rejected = json.at("rejected");
        if (!rejected.is_array()) return std::nullopt;
        for (const auto& rejection : rejected) {
            // Called for its check alone; the index is not kept.
            integer(rejection.at("index"));
            const auto& reason = rejection.at("reason");
            if (!reason.is_string()) return std::nullopt;
            const auto text = reason.get<std::string>();
            // Reasons outside the list become "other", so the log line below carries words from a
            // fixed set and not arbitrary text from the response.
            result.rejected.push_back(reasons.contains(text) ? text : "other");
        }
        return result;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void AnalyticsClient::log(const std::optional<IngestSummary>& summary, std::size_t sent) {
    if (!summary) return;
    if (summary->rejected.empty()) {
        AnalyticsLog::log().debug("analytics batch: {} accepted, {} duplicates",
                                  pub(summary->accepted), pub(summary->duplicates));
        return;
    }
    // The set removes repeats and sorts. If 10 events were sent and the reasons are too_old,
    // invalid_event and too_old, the line reads "3 of 10 rejected (invalid_event,too_old)".
    const std::set<std::string> distinct(summary->rejected.begin(), summary->rejected.end());
    std::string joined;
    for (const auto& reason : distinct) joined += (joined.empty() ? "" : ",") + reason;
    AnalyticsLog::log().error("analytics batch: {} of {} rejected ({})",
                              pub(summary->rejected.size()), pub(sent), pub(joined));
}

}  // namespace OrvoAnalytics
