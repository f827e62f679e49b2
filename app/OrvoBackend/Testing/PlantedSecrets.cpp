#include "OrvoBackend/Testing/PlantedSecrets.h"

#include <nlohmann/json.hpp>

#include <random>

namespace OrvoBackend::Testing {

namespace {

// Ten digits each: ASCII, Arabic-Indic, full-width.
const std::vector<std::vector<std::string>>& digitScripts() {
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
    return planted.find('@') == std::string::npos;
}

// The digit characters of a planted number, in order.
std::string digitsOnly(const std::string& number) {
    std::string digits;
    for (std::size_t i = 0; i < number.size();) {
        const unsigned char lead = static_cast<unsigned char>(number[i]);
        const std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string character = number.substr(i, width);
        for (const auto& script : digitScripts()) {
            for (const auto& digit : script) {
                if (digit == character) digits += character;
            }
        }
        i += width;
    }
    return digits;
}

}  // namespace

PlantedTexts plantedTexts(std::uint32_t seed, std::size_t count) {
    std::mt19937 random(seed);
    const std::vector<std::string> separators = {" ", ".", "-", "\n", "", " (", ") "};
    PlantedTexts made;
    for (std::size_t i = 0; i < count; ++i) {
        std::string text = "point " + std::to_string(i) + " ";
        if (random() % 2 == 0) {
            const std::string address = "p" + std::to_string(random() % 1000) + ".x@mail" +
                                        std::to_string(random() % 10) + ".com";
            made.planted.push_back(address);
            // Digits right before and after the address.
            text += std::to_string(random() % 10) + address + std::to_string(random() % 10) + " ";
        }
        if (random() % 2 == 0) {
            const auto& script = digitScripts()[random() % digitScripts().size()];
            const auto& separator = separators[random() % separators.size()];
            std::string number = random() % 2 == 0 ? "+" : "";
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
        const std::string escaped = nlohmann::json(secret).dump();
        forms.push_back(escaped.substr(1, escaped.size() - 2));
        if (isPhone(secret)) forms.push_back(digitsOnly(secret));
    }
    std::vector<std::string> leaked;
    for (const auto& request : service.requests()) {
        for (const auto& form : forms) {
            if (!form.empty() && request.body.find(form) != std::string::npos)
                leaked.push_back(form);
        }
    }
    return leaked;
}

}  // namespace OrvoBackend::Testing
