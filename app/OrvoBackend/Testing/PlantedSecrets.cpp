/*
 * Makes texts with known addresses and phone numbers in them, and searches recorded request bodies
 * for those same strings. plantedTexts returns the texts together with the exact secrets, and that
 * second list is what leakedSecrets expects. It looks for each secret in more than one spelling,
 * since a body may carry it escaped or with its separators gone. The digit scripts serve both
 * sides: they build the numbers and later pick the digits out again.
 */
#include "OrvoBackend/Testing/PlantedSecrets.h"

#include <nlohmann/json.hpp>

#include <random>

namespace OrvoBackend::Testing {

namespace {

// Ten digits each: ASCII, Arabic-Indic, full-width.
const std::vector<std::vector<std::string>>& digitScripts() {
    // Indexed by script, then by digit value. A digit is a whole UTF-8 string because only the
    // ASCII ones fit in one char.
    static const std::vector<std::vector<std::string>> scripts = [] {
        std::vector<std::vector<std::string>> all(3);
        for (int d = 0; d < 10; ++d) {
            all[0].push_back(std::string(1, static_cast<char>('0' + d)));
            all[1].push_back(std::string{'\xD9', static_cast<char>('\xA0' + d)});
            all[2].push_back(std::string{'\xEF', '\xBC', static_cast<char>('\x90' + d)});
        }
        return all;
    }();
    return scripts;
}

bool isPhone(const std::string& planted) {
    // Enough for planted strings: the addresses all contain an @ and the numbers never do.
    return planted.find('@') == std::string::npos;
}

// The digit characters of a planted number, in order.
std::string digitsOnly(const std::string& number) {
    std::string digits;
    for (std::size_t i = 0; i < number.size();) {
        const unsigned char lead = static_cast<unsigned char>(number[i]);
        // The lead byte gives the length of the UTF-8 character: 0xD9 means two bytes, 0xEF three.
        // This needs valid UTF-8, as the loop must land on a lead byte each time.
        const std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string character = number.substr(i, width);
        for (const auto& script : digitScripts()) {
            for (const auto& digit : script) {
                // Digits stay in their own script, and whatever matches none is dropped, so "+1
                // (415) 555-0100" gives "14155550100".
                if (digit == character) digits += character;
            }
        }
        i += width;
    }
    return digits;
}

}  // namespace

const std::vector<std::string>& plantedForms() {
    static const std::vector<std::string> forms = {
        "ann.lee@mail.example.com",
        "nguy\u1EC5n.v\u0103n@c\u00F4ng-ty.vn",
        "e\u0301mile@exemple.fr",
        "\u7528\u6237@\u4F8B\u5B50.\u5E7F\u544A",
        "+1 (415) 555-0100",
        "0903.123.456",
        "090-312-3456",
        "0903 123\n456",
        "0912/345/678",
        "0912\u2013345\u2013678",
        "+84\u2013912\u2013345\u2013678",
        "\xD9\xA0\xD9\xA9\xD9\xA0\xD9\xA3/\xD9\xA1\xD9\xA2\xD9\xA3/"
        "\xD9\xA4\xD9\xA5\xD9\xA6",
        "\xEF\xBC\x90\xEF\xBC\x99\xEF\xBC\x90\xEF\xBC\x93 \xEF\xBC\x91\xEF\xBC\x92"
        "\xEF\xBC\x93 \xEF\xBC\x94\xEF\xBC\x95\xEF\xBC\x96",
    };
    return forms;
}

PlantedTexts plantedTexts(std::uint32_t seed, std::size_t count) {
    // Every draw comes from this one engine, so adding or removing a draw changes all that follows
    // for the same seed.
    std::mt19937 random(seed);
    const std::vector<std::string> separators = {" ",  ".",  "-", "\n",    "",
                                                 " (", ") ", "/", "\u2013"};
    PlantedTexts made;
    // Seeds take turns with the fixed forms, planted first, so a test that
    // spreads the first secret over every field puts each form in each.
    const auto& form = plantedForms()[seed % plantedForms().size()];
    // Planted even when count is 0, so both lists always have a first entry.
    made.planted.push_back(form);
    made.texts.push_back("point " + form + " noted");
    for (std::size_t i = 1; i < count; ++i) {
        std::string text = "point " + std::to_string(i) + " ";
        // Two separate coin flips decide on an address and a number, so a text may hold both, one
        // or neither.
        if (random() % 2 == 0) {
            const std::string local = random() % 2 == 0 ? "p" : "ph\u01B0\u01A1ng";
            const std::string address = local + std::to_string(random() % 1000) + ".x@mail" +
                                        std::to_string(random() % 10) +
                                        (random() % 2 == 0 ? ".com" : ".vi\u1EC7t");
            // Listed without the digits that touch it, so those digits left behind in a body do
            // not count as a leak.
            made.planted.push_back(address);
            // Digits right before and after the address.
            text += std::to_string(random() % 10) + address + std::to_string(random() % 10) + " ";
        }
        if (random() % 2 == 0) {
            const auto& script = digitScripts()[random() % digitScripts().size()];
            const auto& separator = separators[random() % separators.size()];
            std::string number = random() % 2 == 0 ? "+" : "";
            // Nine to twelve digits, with the separator after the third and sixth: ten digits and
            // "-" give the shape 012-345-6789. An empty separator leaves one unbroken run.
            const std::size_t digits = 9 + random() % 4;
            for (std::size_t d = 0; d < digits; ++d) {
                number += script[random() % 10];
                if (d == 2 || d == 5) number += separator;
            }
            made.planted.push_back(number);
            text += "call " + number + " today";
        }
        made.texts.push_back(std::move(text));
    }
    return made;
}

std::vector<std::string> leakedSecrets(const FakeOrvoService& service,
                                       const std::vector<std::string>& planted) {
    std::vector<std::string> forms;
    for (const auto& secret : planted) {
        forms.push_back(secret);
        // dump writes a quoted JSON string, in which a line break becomes a backslash and an n.
        // The outer quotes are cut off because in a body the secret may stand in the middle of a
        // longer string.
        const std::string escaped = nlohmann::json(secret).dump();
        forms.push_back(escaped.substr(1, escaped.size() - 2));
        if (isPhone(secret)) forms.push_back(digitsOnly(secret));
    }
    std::vector<std::string> leaked;
    for (const auto& request : service.requests()) {
        for (const auto& form : forms) {
            // An empty form would be found in every body. Matches are not merged: a plain address
            // has two equal forms, so one body containing it adds it twice.
            if (!form.empty() && request.body.find(form) != std::string::npos)
                leaked.push_back(form);
        }
    }
    return leaked;
}

}  // namespace OrvoBackend::Testing
