// The two dates the settings tables show, in the calendar's zone and with
// its locale's words and order.

#include "OrvoUI/Model/TimeZoneRule.h"
#include "OrvoUI/Surfaces/Settings/SettingsTables.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace OrvoUI::Surfaces::SettingsTables {

std::string lastCheckedText(std::optional<double> at, const Model::Calendar& calendar) {
    if (!at) return "Never";
    const icu::Locale locale(calendar.locale.c_str());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    if (!format) return "Never";
    // The format takes ownership of the zone it is given, so release() gives up this side's hold;
    // keeping it would delete the zone twice.
    format->adoptTimeZone(Model::makeTimeZone(calendar.timeZone).release());
    icu::UnicodeString text;
    // ICU counts dates in milliseconds since 1970, so `at`, in seconds, is scaled first: 1.5
    // becomes 1500.
    format->format(*at * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string resetDayText(double at, const Model::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(calendar.locale.c_str());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return {};
    // The skeleton only names the fields wanted: short weekday, day and short month. ICU picks
    // their order and punctuation for the locale, so the order of the letters here does not set
    // the order shown. If ICU fails, the caller gets an empty string.
    const auto pattern = generator->getBestPattern(icu::UnicodeString("EEEdMMM"), status);
    if (U_FAILURE(status)) return {};
    std::string patternText;
    pattern.toUTF8String(patternText);
    return Model::formatDate(at, calendar, patternText, calendar.locale);
}

}  // namespace OrvoUI::Surfaces::SettingsTables
