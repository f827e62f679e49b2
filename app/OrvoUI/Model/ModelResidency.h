#pragma once
// How much memory the on-device models may hold together (a setting), and
// the plan that follows from it with fixed size estimates: whether
// translation runs during a recording or waits for its end, and whether the
// background-speaker models fit.

#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

enum class ModelMemoryBudget { automatic, gb2, gb3, gb4, gb6, gb8, unlimited };

constexpr auto rawValueTable(ModelMemoryBudget) {
    return platform::rawValues<ModelMemoryBudget>({
        {ModelMemoryBudget::automatic, "auto"},
        {ModelMemoryBudget::gb2, "gb2"},
        {ModelMemoryBudget::gb3, "gb3"},
        {ModelMemoryBudget::gb4, "gb4"},
        {ModelMemoryBudget::gb6, "gb6"},
        {ModelMemoryBudget::gb8, "gb8"},
        {ModelMemoryBudget::unlimited, "unlimited"},
    });
}

inline constexpr std::string_view modelMemoryBudgetKey = "OrvoModelMemoryBudget";

// The budgets the settings offer, in order.
constexpr std::span<const ModelMemoryBudget> modelMemoryBudgetStops() {
    return allCases<ModelMemoryBudget>();
}

std::string_view label(ModelMemoryBudget budget);  // "Automatic", "2 GB", ..., "No limit"
// Binary bytes ("2 GB" is 2 x 2^30); none for `unlimited`. `physicalMemory`
// is the machine's, as sysconf(_SC_PHYS_PAGES) x _SC_PAGESIZE.
std::optional<std::uint64_t> bytes(ModelMemoryBudget budget, std::uint64_t physicalMemory);

// A missing or unknown stored code reads as `automatic`.
ModelMemoryBudget savedModelMemoryBudget(const Settings& settings);
void saveModelMemoryBudget(ModelMemoryBudget budget, Settings& settings);

struct ModelResidency {
    enum class TranslationPlan { run, afterRecording };

    static constexpr std::uint64_t speechBytes = 1900ULL << 20;
    static constexpr std::uint64_t translationBytes = 1000ULL << 20;
    static constexpr std::uint64_t backgroundSpeakersBytes = 1500ULL << 20;
    static constexpr double idleUnloadSeconds = 600;

    ModelMemoryBudget budget = ModelMemoryBudget::automatic;
    std::uint64_t physicalMemory = 0;

    std::optional<std::uint64_t> budgetBytes() const { return bytes(budget, physicalMemory); }
    TranslationPlan translation(bool speechResident) const;
    bool speakersInBackground(TranslationPlan translation) const;
    // The settings' text for the plan.
    std::string describe(TranslationPlan plan) const;

    bool operator==(const ModelResidency&) const = default;
};

}  // namespace OrvoUI::Model
