/*
 * Pins how a memory budget becomes bytes and how those bytes decide what may run during a
 * recording. A budget gets its limit from its own size or from the machine's memory, and is stored
 * in the settings by its raw code. ModelResidency pairs a budget with the machine's memory and
 * picks a translation plan; the plan is then an input to whether speakers run in the background
 * and to the text that describes it.
 */
#include "OrvoUI/Model/ModelResidency.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

namespace {

constexpr std::uint64_t gib = 1ULL << 30;
using Plan = ModelResidency::TranslationPlan;

TEST(ModelMemoryBudget, BytesAreBinaryAndAutomaticFollowsTheMachine) {
    // Automatic is a quarter of the machine's memory with a floor of 3 GiB: 8 GiB / 4 = 2 GiB is
    // raised to 3, while 24 GiB / 4 gives 6.
    EXPECT_EQ(bytes(ModelMemoryBudget::automatic, 8 * gib), 3'221'225'472U);
    EXPECT_EQ(bytes(ModelMemoryBudget::automatic, 12 * gib), 3'221'225'472U);
    EXPECT_EQ(bytes(ModelMemoryBudget::automatic, 16 * gib), 4'294'967'296U);
    EXPECT_EQ(bytes(ModelMemoryBudget::automatic, 24 * gib), 6'442'450'944U);
    // The quarter is taken in bytes, not in whole gibibytes: (12 GiB + 4) / 4 is 3 GiB + 1, just
    // above the floor.
    EXPECT_EQ(bytes(ModelMemoryBudget::automatic, 12 * gib + 4), 3 * gib + 1);
    // A machine memory of one byte shows that a fixed budget ignores the machine.
    EXPECT_EQ(bytes(ModelMemoryBudget::gb2, 1), 2'147'483'648U);
    EXPECT_EQ(bytes(ModelMemoryBudget::gb8, 1), 8'589'934'592U);
    EXPECT_EQ(bytes(ModelMemoryBudget::unlimited, 64 * gib), std::nullopt);
}

TEST(ModelMemoryBudget, RawCodesAndLabels) {
    const std::pair<const char*, const char*> expected[] = {
        {"auto", "Automatic"}, {"gb2", "2 GB"}, {"gb3", "3 GB"},           {"gb4", "4 GB"},
        {"gb6", "6 GB"},       {"gb8", "8 GB"}, {"unlimited", "No limit"},
    };
    const auto stops = modelMemoryBudgetStops();
    // Has to stop the test on a mismatch, since the loop indexes `expected` by the number of
    // stops.
    ASSERT_EQ(stops.size(), std::size(expected));
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(rawValue(stops[i]), expected[i].first);
        EXPECT_EQ(label(stops[i]), expected[i].second);
        EXPECT_EQ(fromRawValue<ModelMemoryBudget>(expected[i].first), stops[i]);
    }
    for (const char* text : {"AUTO", "Gb2", "", " gb2", "gb2 ", "gb5", "Automatic"}) {
        EXPECT_EQ(fromRawValue<ModelMemoryBudget>(text), std::nullopt) << text;
    }
}

TEST(ModelMemoryBudget, KeptInTheSettings) {
    MemorySettings settings;
    EXPECT_EQ(savedModelMemoryBudget(settings), ModelMemoryBudget::automatic);
    saveModelMemoryBudget(ModelMemoryBudget::gb6, settings);
    EXPECT_EQ(settings.string("OrvoModelMemoryBudget"), "gb6");
    EXPECT_EQ(savedModelMemoryBudget(settings), ModelMemoryBudget::gb6);
    // Raw codes are matched with their case, so `GB6` is as unknown as a value of another type,
    // and both fall back to automatic.
    settings.setString("OrvoModelMemoryBudget", "GB6");
    EXPECT_EQ(savedModelMemoryBudget(settings), ModelMemoryBudget::automatic);
    settings.setBoolean("OrvoModelMemoryBudget", true);
    EXPECT_EQ(savedModelMemoryBudget(settings), ModelMemoryBudget::automatic);
}

TEST(ModelResidency, TranslationPlans) {
    struct Case {
        ModelMemoryBudget budget;
        std::uint64_t memory;
        bool speechResident;
        Plan plan;
    };
    // Translation is put off only for the 2 GiB budget with speech resident. Automatic on 8 GiB
    // comes to 3 GiB, the same as gb3, and that is already enough to run.
    const Case cases[] = {
        {ModelMemoryBudget::gb2, 8 * gib, true, Plan::afterRecording},
        {ModelMemoryBudget::gb2, 8 * gib, false, Plan::run},
        {ModelMemoryBudget::gb3, 8 * gib, true, Plan::run},
        {ModelMemoryBudget::automatic, 8 * gib, true, Plan::run},
        {ModelMemoryBudget::gb4, 8 * gib, true, Plan::run},
        {ModelMemoryBudget::unlimited, 8 * gib, true, Plan::run},
    };
    for (const auto& c : cases) {
        const ModelResidency residency{c.budget, c.memory};
        EXPECT_EQ(residency.translation(c.speechResident), c.plan)
            << rawValue(c.budget) << " resident " << c.speechResident;
    }
}

TEST(ModelResidency, BackgroundSpeakersPerPlan) {
    struct Case {
        ModelMemoryBudget budget;
        std::uint64_t memory;
        bool afterRecording;
        bool run;
    };
    // The bar depends on the plan: 4 GiB is enough when translation waits until after the
    // recording, but not when it runs alongside, where 6 GiB is. Automatic on 16 GiB yields 4 GiB
    // and passes only the first; on 32 GiB it yields 8 and passes both.
    const Case cases[] = {
        {ModelMemoryBudget::gb2, 64 * gib, false, false},
        {ModelMemoryBudget::gb3, 64 * gib, false, false},
        {ModelMemoryBudget::gb4, 64 * gib, true, false},
        {ModelMemoryBudget::gb6, 1, true, true},
        {ModelMemoryBudget::gb8, 1, true, true},
        {ModelMemoryBudget::unlimited, 1, true, true},
        {ModelMemoryBudget::automatic, 12 * gib, false, false},
        {ModelMemoryBudget::automatic, 16 * gib, true, false},
        {ModelMemoryBudget::automatic, 32 * gib, true, true},
    };
    for (const auto& c : cases) {
        const ModelResidency residency{c.budget, c.memory};
        EXPECT_EQ(residency.speakersInBackground(Plan::afterRecording), c.afterRecording)
            << rawValue(c.budget) << " " << c.memory;
        EXPECT_EQ(residency.speakersInBackground(Plan::run), c.run)
            << rawValue(c.budget) << " " << c.memory;
    }
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((ModelResidency{ModelMemoryBudget::unlimited, 8 * gib}.budgetBytes()), std::nullopt);
}

TEST(ModelResidency, DescribeTexts) {
    const ModelResidency gb2{ModelMemoryBudget::gb2, 8 * gib};
    const ModelResidency automatic{ModelMemoryBudget::automatic, 8 * gib};
    EXPECT_EQ(gb2.describe(Plan::run), "While recording");
    EXPECT_EQ(gb2.describe(Plan::afterRecording), "After the meeting, to fit 2 GB");
    // The text quotes the budget's label, not the 3 GiB it resolves to on this machine.
    EXPECT_EQ(automatic.describe(Plan::afterRecording), "After the meeting, to fit Automatic");
}

}  // namespace
