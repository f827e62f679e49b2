#pragma once
// Property checks that nothing identifying leaves the machine: seeded texts
// with planted e-mail addresses and phone numbers (several digit scripts,
// mixed separators, a line break inside a number, addresses touching
// digits or in other scripts), and a scan of every body the fake service
// recorded.

#include "OrvoBackend/Testing/FakeOrvoService.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoBackend::Testing {

struct PlantedTexts {
    std::vector<std::string> texts;    // one per transcript line
    std::vector<std::string> planted;  // every address and number put in them
};

// One of every form: addresses in several scripts, numbers with spaces,
// dots, hyphens, parentheses, a line break, slashes or en dashes, in
// several digit scripts.
const std::vector<std::string>& plantedForms();

// The first text holds plantedForms()[seed % size], the first secret listed;
// the others random addresses and numbers.
PlantedTexts plantedTexts(std::uint32_t seed, std::size_t count = 8);

// The planted strings found in any recorded body, as written, JSON-escaped,
// or (numbers) as their digits alone.
std::vector<std::string> leakedSecrets(const FakeOrvoService& service,
                                       const std::vector<std::string>& planted);

}  // namespace OrvoBackend::Testing
