/*
 * Converts between room numbers and their text ids, and builds the person shown for such an id.
 * Parsing is the gate: a person is made only when the id yields a positive number, which then
 * supplies the fallback name, fallback initials and colour slot.
 */
#include "OrvoUI/Model/RoomSpeaker.h"

#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <charconv>
#include <vector>

namespace OrvoUI::Model::RoomSpeaker {

std::string id(std::int64_t number) {
    return "r" + std::to_string(number);
}

std::optional<std::int64_t> number(std::string_view id) {
    // Requiring two characters makes reading the first digit below valid.
    if (id.size() < 2 || id[0] != 'r') return std::nullopt;
    std::string_view digits = id.substr(1);
    // An optional sign, as a base-10 integer reader takes it.
    if (digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The reader stops at the first non-digit, so "r3x" is caught by the end check; a number too
    // large for 64 bits is caught by the error.
    if (error != std::errc() || end != digits.data() + digits.size() || value <= 0)
        return std::nullopt;
    return value;
}

std::string defaultName(std::int64_t number) {
    return "Room " + std::to_string(number);
}

std::int64_t slot(std::int64_t number) {
    // For numbers from 1 up the result stays within 1 to 8: room 3 gives 6, and room 9 gives 8
    // again.
    return 8 - ((number - 1) % 8);
}

std::optional<Person> person(std::string_view id, const std::optional<std::string>& name) {
    const std::optional<std::int64_t> n = number(id);
    if (!n) return std::nullopt;
    std::string initials;
    if (name) {
        // Counts words taken rather than bytes, since one initial may be several bytes long.
        int taken = 0;
        std::string_view rest = *name;
        while (!rest.empty() && taken < 2) {
            const auto space = rest.find(' ');
            const std::string_view word = rest.substr(0, space);
            if (!word.empty()) {
                const std::vector<std::string_view> chars = unicode::graphemes(word);
                // Words that do not begin with a letter are passed over without using up an
                // initial: "Anna 2 Lee" gives "AL".
                if (unicode::isAlphabetic(unicode::firstScalar(chars.front()))) {
                    initials.append(chars.front());
                    ++taken;
                }
            }
            if (space == std::string_view::npos) break;
            rest.remove_prefix(space + 1);
        }
        initials = platform::text::uppercased(initials);
    }
    // Covers both an absent name and one with no word starting in a letter, so room 3 shows "R3".
    if (initials.empty()) initials = "R" + std::to_string(*n);
    return Person{std::string(id), name ? *name : defaultName(*n), initials, "Voice near your mic",
                  slot(*n)};
}

}  // namespace OrvoUI::Model::RoomSpeaker
