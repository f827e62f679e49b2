/*
 * Reads the duration texts of meetings back into seconds and builds the title of an untitled
 * meeting. Texts with a colon go to the clock reader; the others are read as a number followed by
 * its unit, with a small cursor that moves forward as parts match.
 */
#include "OrvoUI/Model/Meeting.h"

#include "OrvoUI/Model/TextNumbers.h"

namespace OrvoUI::Model {
namespace {

// A cursor over an ASCII duration text; every step either consumes what it
// expects or fails, so only the exact forms are read.
class DurationReader {
  public:
    explicit DurationReader(std::string_view text) : rest_(text) {}

    // A mismatch consumes nothing, so the caller can try another spelling at the same place.
    bool literal(std::string_view expected) {
        if (!rest_.starts_with(expected)) return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    // A run of ASCII digits, from `minDigits` to `maxDigits` long.
    std::optional<std::int64_t> digits(std::size_t minDigits, std::size_t maxDigits) {
        std::size_t n = 0;
        while (n < rest_.size() && rest_[n] >= '0' && rest_[n] <= '9') ++n;
        // The whole run is measured before its length is checked, so an overlong number fails
        // instead of being cut into two fields.
        if (n < minDigits || n > maxDigits) return std::nullopt;
        const auto value = parseInteger(rest_.substr(0, n));
        rest_.remove_prefix(n);
        return value;
    }

    bool atEnd() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

// Keeps the hours small enough for 64 bits: 1,000,000,000 * 3600 is 3.6 trillion.
constexpr std::int64_t kMaxHours = 1'000'000'000;

// "1:30" (minutes and seconds) or "1:02:03" (hours, minutes, seconds): the
// fields after the first are two digits below 60.
std::optional<std::int64_t> clockSeconds(std::string_view text) {
    DurationReader reader(text);
    const auto first = reader.digits(1, 10);
    if (!first) return std::nullopt;
    std::int64_t total = *first;
    int fields = 1;
    while (!reader.atEnd()) {
        if (fields == 3 || !reader.literal(":")) return std::nullopt;
        const auto field = reader.digits(2, 2);
        if (!field || *field >= 60) return std::nullopt;
        // Each further field shifts the total by 60, whatever the first field meant: "1:02:03"
        // goes 1, 62, 3723, while "1:30" ends at 90.
        total = total * 60 + *field;
        ++fields;
    }
    return fields >= 2 ? std::optional<std::int64_t>(total) : std::nullopt;
}

}  // namespace

Meeting Meeting::withDurationFromText(Meeting meeting) {
    meeting.durationSeconds = seconds(meeting.duration).value_or(0);
    return meeting;
}

std::optional<std::int64_t> Meeting::seconds(std::string_view duration) {
    if (duration == "—") return 0;
    if (duration == "<1 min") return 60;
    if (duration.find(':') != std::string_view::npos) return clockSeconds(duration);

    DurationReader reader(duration);
    const auto first = reader.digits(1, 10);
    if (!first) return std::nullopt;
    if (reader.literal(" min") && reader.atEnd()) return *first * 60;
    if (*first > kMaxHours) return std::nullopt;
    const bool hours = reader.literal(" h") || reader.literal("h");
    if (!hours) return std::nullopt;
    if (reader.atEnd()) return *first * 3600;
    if (!reader.literal(" ")) return std::nullopt;
    const auto minutes = reader.digits(1, 2);
    if (!minutes || *minutes >= 60 || !reader.literal(" min") || !reader.atEnd()) {
        return std::nullopt;
    }
    // "1 h 05 min" gives 3600 + 300 = 3900.
    return *first * 3600 + *minutes * 60;
}

std::string Meeting::untitledTitle(double at, const Calendar& calendar) {
    return "Untitled meeting – " + formatDate(at, calendar, "EEE d MMM, HH:mm", "en_GB");
}

}  // namespace OrvoUI::Model
