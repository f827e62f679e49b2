#pragma once
// A time zone given as a POSIX TZ rule with its own daylight-saving dates
// ("CET-1CEST,M3.5.0,M10.5.0/3"), which ICU's zone ids cannot name: the
// user's TZ may be one, and a single fixed offset would put every date of
// the other season an hour off.

#include <unicode/timezone.h>

#include <memory>
#include <string_view>

namespace OrvoUI::Model {

// The zone of a rule with a daylight-saving part and its start and end
// dates (Mm.w.d, Jn or n, each with an optional /time); none for any other
// text, including plain zone ids, and for dates ICU's yearly rules cannot
// follow (a shifted last week of February). The n form counts 29 February;
// from 1 March on, its date is taken as in a common year.
std::unique_ptr<icu::TimeZone> timeZoneFromRule(std::string_view rule);

// The zone a `Calendar::timeZone` text names: such a rule, else an ICU id
// (ICU's unknown zone when it knows none).
std::unique_ptr<icu::TimeZone> makeTimeZone(std::string_view zone);

}  // namespace OrvoUI::Model
