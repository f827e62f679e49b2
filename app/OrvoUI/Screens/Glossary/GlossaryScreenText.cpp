/*
 * Builds the count text, testing the sample flag before choosing singular or plural.
 */
#include "OrvoUI/Screens/Glossary/GlossaryScreenText.h"

namespace OrvoUI::Model {

std::string glossaryCountText(std::size_t count, bool sampleStore) {
    if (sampleStore) return "214 terms";
    return std::to_string(count) + (count == 1 ? " term" : " terms");
}

}  // namespace OrvoUI::Model
