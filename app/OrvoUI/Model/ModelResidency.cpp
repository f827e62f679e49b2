/*
 * Turns the memory budget setting into bytes and decides what may run beside speech recognition.
 * bytes() resolves the setting against the machine's memory, and translation() and
 * speakersInBackground() compare the result with the fixed estimates. The plan from translation()
 * is meant as input to speakersInBackground(), which counts translation only when it runs during
 * the recording.
 */
#include "OrvoUI/Model/ModelResidency.h"

namespace OrvoUI::Model {
namespace {

constexpr std::uint64_t gib = 1ULL << 30;

}  // namespace

std::string_view label(ModelMemoryBudget budget) {
    switch (budget) {
        case ModelMemoryBudget::automatic:
            return "Automatic";
        case ModelMemoryBudget::gb2:
            return "2 GB";
        case ModelMemoryBudget::gb3:
            return "3 GB";
        case ModelMemoryBudget::gb4:
            return "4 GB";
        case ModelMemoryBudget::gb6:
            return "6 GB";
        case ModelMemoryBudget::gb8:
            return "8 GB";
        case ModelMemoryBudget::unlimited:
            return "No limit";
    }
    return "Automatic";
}

std::optional<std::uint64_t> bytes(ModelMemoryBudget budget, std::uint64_t physicalMemory) {
    switch (budget) {
        case ModelMemoryBudget::automatic:
            // A quarter of the memory, but not under 3 GiB: 8 GiB gives 3, 16 GiB gives 4. Both
            // branches agree at 12 GiB, so there is no jump.
            return physicalMemory <= 12 * gib ? 3 * gib : physicalMemory / 4;
        case ModelMemoryBudget::gb2:
            return 2 * gib;
        case ModelMemoryBudget::gb3:
            return 3 * gib;
        case ModelMemoryBudget::gb4:
            return 4 * gib;
        case ModelMemoryBudget::gb6:
            return 6 * gib;
        case ModelMemoryBudget::gb8:
            return 8 * gib;
        case ModelMemoryBudget::unlimited:
            return std::nullopt;
    }
    return std::nullopt;
}

ModelMemoryBudget savedModelMemoryBudget(const Settings& settings) {
    const auto code = settings.string(modelMemoryBudgetKey);
    if (!code) return ModelMemoryBudget::automatic;
    return fromRawValue<ModelMemoryBudget>(*code).value_or(ModelMemoryBudget::automatic);
}

void saveModelMemoryBudget(ModelMemoryBudget budget, Settings& settings) {
    settings.setString(modelMemoryBudgetKey, rawValue(budget));
}

ModelResidency::TranslationPlan ModelResidency::translation(bool speechResident) const {
    if (!speechResident) return TranslationPlan::run;
    const auto limit = budgetBytes();
    // No limit means that everything fits.
    if (!limit) return TranslationPlan::run;
    // Every finite budget is at least 2 GiB, above the speech estimate, so
    // the difference cannot wrap.
    return *limit - speechBytes < translationBytes ? TranslationPlan::afterRecording
                                                   : TranslationPlan::run;
}

bool ModelResidency::speakersInBackground(TranslationPlan translation) const {
    const auto limit = budgetBytes();
    if (!limit) return true;
    std::uint64_t needed = speechBytes + backgroundSpeakersBytes;
    // Speech and speakers need 3400 MiB, and 4400 with translation running. "4 GB" (4096 MiB) thus
    // fits the speakers only when translation waits.
    if (translation == TranslationPlan::run) needed += translationBytes;
    return *limit >= needed;
}

std::string ModelResidency::describe(TranslationPlan plan) const {
    if (plan == TranslationPlan::run) return "While recording";
    return "After the meeting, to fit " + std::string(label(budget));
}

}  // namespace OrvoUI::Model
