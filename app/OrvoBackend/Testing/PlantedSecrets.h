#pragma once
// Property checks that nothing identifying leaves the machine: seeded texts
// with planted e-mail addresses and phone numbers (several digit scripts,
// mixed separators, a line break inside a number, addresses touching
// digits), and a scan of every body the fake service recorded.

#include "OrvoBackend/Testing/FakeOrvoService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoBackend::Testing {

struct PlantedTexts {
    std::vector<std::string> texts;    // one per transcript line
    std::vector<std::string> planted;  // every address and number put in them
};

PlantedTexts plantedTexts(std::uint32_t seed, std::size_t count = 8);

// The planted strings found in any recorded body, as written, JSON-escaped,
// or (numbers) as their digits alone.
std::vector<std::string> leakedSecrets(const FakeOrvoService& service,
                                       const std::vector<std::string>& planted);

}  // namespace OrvoBackend::Testing
