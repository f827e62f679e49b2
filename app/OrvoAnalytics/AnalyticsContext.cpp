/*
 * Describes the running installation in the limited set of values that events may carry. current()
 * gathers raw text from build macros, uname, system files and the environment; the raw helpers cut
 * it down to short candidates. The constructor then tests each candidate against its accepted form
 * and puts a fixed fallback in place of what doesn't fit. Unreadable sources therefore end as
 * fallbacks rather than errors.
 */
#include "OrvoAnalytics/AnalyticsContext.h"

#include "Files/Files.h"

#include <sys/utsname.h>

#include <cstdlib>

#ifndef ORVO_APP_VERSION
// Applies only when the build defines no version. Either way the text passes through version(), so
// a malformed stamp ends as the fallback.
#define ORVO_APP_VERSION ""
#endif
#ifndef ORVO_APP_BUILD
#define ORVO_APP_BUILD ""
#endif
#ifndef ORVO_APP_CHANNEL
#define ORVO_APP_CHANNEL "dev"
#endif

namespace OrvoAnalytics {
namespace {

// This and the next two are plain ASCII range tests. Unlike the <cctype> functions they ignore the
// C locale and accept negative char values.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

// Returns at least one piece, even for empty text, and keeps empty pieces: "a..b" gives "a", ""
// and "b". parseLocale() relies on the first and version() on the second. The pieces are views
// into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// True for empty text, so callers test the length themselves.
template <class Predicate>
bool all(std::string_view text, Predicate predicate) {
    for (const char c : text) {
        if (!predicate(c)) return false;
    }
    return true;
}

bool oneOf(std::string_view value, std::initializer_list<std::string_view> accepted) {
    for (const auto item : accepted) {
        if (value == item) return true;
    }
    return false;
}

// major.minor, then .patch when the patch is at least 1, from the leading
// dot-separated numbers of the text.
std::string versionFromNumbers(std::string_view text) {
    std::vector<std::string> numbers;
    std::size_t pos = 0;
    while (numbers.size() < 3) {
        std::size_t end = pos;
        while (end < text.size() && isDigit(text[end])) ++end;
        // No digit here ends the scan with what was found: "6.x" keeps only the 6 and yields
        // "6.0".
        if (end == pos) break;
        std::string_view number = text.substr(pos, end - pos);
        while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
        // Leading zeros are gone by now, but a lone zero stays: "04" is stored as "4" and "00" as
        // "0".
        numbers.emplace_back(number);
        if (end >= text.size() || text[end] != '.') break;
        pos = end + 1;
    }
    if (numbers.empty()) return {};
    // A missing minor becomes 0, so "12" yields "12.0".
    std::string result = numbers[0] + "." + (numbers.size() > 1 ? numbers[1] : "0");
    // "6.1.0" yields "6.1" and "24.04.1" yields "24.4.1". The comparison works because zeros were
    // already reduced to a single "0".
    if (numbers.size() > 2 && numbers[2] != "0") result += "." + numbers[2];
    return result;
}

// Needed for files whose value ends in a newline; a carriage return goes as well.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Gives the value of the first line with this key, as a view into osRelease, or an empty view when
// there is none.
std::string_view osReleaseValue(std::string_view osRelease, std::string_view key) {
    for (auto line : split(osRelease, '\n')) {
        line = trimmed(line);
        // The length test comes first so that indexing at key.size() stays in bounds. Requiring
        // "=" there keeps a longer key with the same beginning from matching.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != '=') {
            continue;
        }
        auto value = line.substr(key.size() + 1);
        // Quotes go only as a matching pair. The size test stops a single quote character from
        // counting as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

struct PosixLocale {
    std::string language;
    std::string region;
};

// vi_VN.UTF-8@euro -> language vi, region VN. C and POSIX have no language.
PosixLocale parsePosixLocale(std::string_view identifier) {
    // Encoding and modifier are cut before the next test, so "C.UTF-8" is recognised as C too.
    const auto cut = identifier.find_first_of(".@");
    if (cut != std::string_view::npos) identifier = identifier.substr(0, cut);
    if (identifier == "C" || identifier == "POSIX") return {};
    const auto separator = identifier.find_first_of("_-");
    if (separator == std::string_view::npos) return {std::string(identifier), {}};
    return {std::string(identifier.substr(0, separator)),
            std::string(identifier.substr(separator + 1))};
}

// An unset variable and an empty one look the same to callers. The null test is needed because
// building a std::string from null is undefined.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A read that throws becomes empty text, so a machine lacking the file carries on with the
// fallbacks.
std::string readSmallFile(const char* path) {
    try {
        return platform::files::readFile(path);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// Parameters share the members' names; inside each initialiser's parentheses the name means the
// parameter, so the raw argument is what gets tested.
AnalyticsContext::AnalyticsContext(std::string_view appVersion, std::string_view appBuild,
                                   std::string_view channel, std::string_view osVersion,
                                   std::string_view arch, std::string_view deviceClass,
                                   std::string_view locale)
    : appVersion(version(appVersion).value_or("0.0.0")),
      appBuild(!appBuild.empty() && appBuild.size() <= 10 && all(appBuild, isDigit)
                   ? std::string(appBuild)
                   : "0"),
      channel(oneOf(channel, {"dev", "beta", "release"}) ? std::string(channel) : "dev"),
      osVersion(version(osVersion).value_or("0.0")),
      arch(oneOf(arch, {"arm64", "x86_64"}) ? std::string(arch) : "arm64"),
      deviceClass(oneOf(deviceClass, {"laptop", "desktop", "unknown"}) ? std::string(deviceClass)
                                                                       : "unknown"),
      locale(parseLocale(locale).value_or("en")) {}

std::optional<std::string> AnalyticsContext::version(std::string_view text) {
    const auto pieces = split(text, '.');
    if (pieces.size() < 2 || pieces.size() > 4) return std::nullopt;
    for (const auto piece : pieces) {
        // "6.1" passes, while "6", "1..2" and "6.1.20240" are refused: too few groups, an empty
        // group and one of five digits.
        if (piece.empty() || piece.size() > 4 || !all(piece, isDigit)) return std::nullopt;
    }
    return std::string(text);
}

std::optional<std::string> AnalyticsContext::parseLocale(std::string_view text) {
    std::string normalised(text);
    for (char& c : normalised) {
        if (c == '_') c = '-';
    }
    const auto pieces = split(normalised, '-');
    // split() returns at least one piece, so this index is valid; empty text then fails the length
    // test.
    const auto language = pieces[0];
    if (language.size() < 2 || language.size() > 3 || !all(language, isLower)) return std::nullopt;
    // The region is kept only when it is the sole extra piece and two capitals: "vi_VN" gives
    // "vi-VN", but "zh-Hant-TW" gives "zh" and "en-us" gives "en".
    if (pieces.size() == 2 && pieces[1].size() == 2 && all(pieces[1], isUpper)) {
        return std::string(language) + "-" + std::string(pieces[1]);
    }
    return std::string(language);
}

std::string AnalyticsContext::rawOSVersion(std::string_view osRelease,
                                           std::string_view kernelRelease) {
    std::string version = versionFromNumbers(osReleaseValue(osRelease, "VERSION_ID"));
    // Reached when VERSION_ID is absent or doesn't start with a digit.
    if (version.empty()) version = versionFromNumbers(kernelRelease);
    return version;
}

// Unknown machine names pass through here; the constructor applies its fallback to them later.
std::string AnalyticsContext::rawArch(std::string_view machine) {
    if (machine == "aarch64" || machine == "arm64") return "arm64";
    return std::string(machine);
}

std::string AnalyticsContext::deviceClassForChassis(std::optional<std::string_view> chassisType) {
    if (!chassisType) return "unknown";
    const auto text = trimmed(*chassisType);
    // Three digits at most keep the number within 999, well inside what atoi can hold.
    if (text.empty() || text.size() > 3 || !all(text, isDigit)) return "unknown";
    // atoi needs a terminated string, which a view doesn't promise, hence the copy. "10" with a
    // newline is trimmed to 10 and gives "laptop".
    switch (std::atoi(std::string(text).c_str())) {
        // Portable, laptop, notebook, hand held, sub notebook, tablet,
        // convertible, detachable.
        case 8:
        case 9:
        case 10:
        case 11:
        case 14:
        case 30:
        case 31:
        case 32:
            return "laptop";
        // Desktop, low-profile desktop, pizza box, mini tower, tower,
        // all in one, space-saving, lunch box, mini PC, stick PC.
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 13:
        case 15:
        case 16:
        case 35:
        case 36:
            return "desktop";
        default:
            return "unknown";
    }
}

std::string AnalyticsContext::currentDeviceClass() {
    const std::string chassis = readSmallFile("/sys/class/dmi/id/chassis_type");
    // An unreadable file and an empty one both count as no chassis type.
    return deviceClassForChassis(chassis.empty() ? std::nullopt
                                                 : std::optional<std::string_view>(chassis));
}

// Language and region may come from different places: a preferred "de_AT" with a current
// "en_US.UTF-8" gives "de-US".
std::string AnalyticsContext::rawLocale(const std::vector<std::string>& preferredLanguages,
                                        std::string_view currentLocale) {
    const PosixLocale current = parsePosixLocale(currentLocale);
    std::string language;
    if (!preferredLanguages.empty())
        language = parsePosixLocale(preferredLanguages.front()).language;
    // Also covers a first preference of C or POSIX, which parses to no language.
    if (language.empty()) language = current.language;
    if (language.empty()) language = "en";
    return current.region.empty() ? language : language + "-" + current.region;
}

AnalyticsContext AnalyticsContext::current() {
    utsname names{};
    // When uname fails, empty text is passed on instead of its fields.
    const bool haveNames = ::uname(&names) == 0;
    const std::string osVersion =
        rawOSVersion(readSmallFile("/etc/os-release"), haveNames ? names.release : "");
    const std::string arch = rawArch(haveNames ? names.machine : "");

    std::vector<std::string> preferred;
    for (const auto piece : split(environment("LANGUAGE"), ':')) {
        if (!piece.empty()) preferred.emplace_back(piece);
    }
    // Follows the POSIX order for messages: LC_ALL overrides LC_MESSAGES, which overrides LANG. An
    // empty value counts as unset and lets the next one speak.
    std::string currentLocale = environment("LC_ALL");
    if (currentLocale.empty()) currentLocale = environment("LC_MESSAGES");
    if (currentLocale.empty()) currentLocale = environment("LANG");

    return AnalyticsContext(ORVO_APP_VERSION, ORVO_APP_BUILD, ORVO_APP_CHANNEL, osVersion, arch,
                            currentDeviceClass(), rawLocale(preferred, currentLocale));
}

}  // namespace OrvoAnalytics
