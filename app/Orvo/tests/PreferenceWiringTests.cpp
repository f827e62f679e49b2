// Settings into the model and back: each key read when absent, of the wrong
// type, unknown and valid; loading writes nothing; each change writes its
// key; UI tests take fixed values and write nothing. Then the audio
// retention (setting, pass, audio clean-up) and the launch's clean-up of
// model downloads on temporary folders.

#include "Orvo/PreferenceWiring.h"

#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/ThreadBudget.h"
#include "Orvo/ModelThreads.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoEngine/EngineModule.h"
#include "OrvoEngine/Module/LibtorchEngine.h"

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/ModelThreads.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "RawValue/RawValue.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

using OrvoUI::Model::Staging;

namespace {

using namespace Orvo;
using OrvoUI::Model::AppModel;
using OrvoUI::Model::AudioRetention;
using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::CaptureSources;
using OrvoUI::Model::MeetingsLayout;
using OrvoUI::Model::MemorySettings;
using OrvoUI::Model::ModelMemoryBudget;
using OrvoUI::Model::ModelResidency;
using OrvoUI::Model::savedAllowedSpokenLanguages;
using OrvoUI::Model::Settings;
using OrvoUI::Model::SidebarOutlineState;
using OrvoUI::Model::SpokenLanguage;
using OrvoUI::Model::SummaryViewMode;
using OrvoUI::Model::Track;
using OrvoUI::Model::TranslationDestination;
using OrvoUI::Model::TranslationDisplayMode;
using OrvoUI::Model::WebSummaryLayout;
using OrvoUI::Model::ContractKit::AppModelTesting;
using Value = MemorySettings::Value;
namespace fs = std::filesystem;

// The memory settings with a log of every write, as "key:type".
class WriteLoggingSettings final : public Settings {
  public:
    // Tests preset values here directly. That bypasses the setters below, so a preset does not
    // appear in the log and an empty log still means that loading wrote nothing.
    MemorySettings stored;
    // Entries stay in the order of the calls, and the tests compare the whole vector, so an extra,
    // missing or reordered write fails.
    std::vector<std::string> writes;

    // The reading methods pass straight through and leave no log entry. Only changes count as
    // writes.
    bool contains(std::string_view key) const override { return stored.contains(key); }
    std::optional<bool> boolean(std::string_view key) const override { return stored.boolean(key); }
    std::optional<std::int64_t> integer(std::string_view key) const override {
        return stored.integer(key);
    }
    std::optional<double> number(std::string_view key) const override { return stored.number(key); }
    std::optional<std::string> string(std::string_view key) const override {
        return stored.string(key);
    }
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const override {
        return stored.stringArray(key);
    }
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) const override {
        return stored.bytes(key);
    }
    std::optional<std::map<std::string, double>> numberMap(std::string_view key) const override {
        return stored.numberMap(key);
    }
    // Each setter logs before it forwards, with a suffix of its own for the type. Storing false
    // for OrvoGroupParagraphs appends "OrvoGroupParagraphs:bool", so a test also notices a key
    // written with the wrong type.
    void setBoolean(std::string_view key, bool value) override {
        log(key, "bool");
        stored.setBoolean(key, value);
    }
    void setInteger(std::string_view key, std::int64_t value) override {
        log(key, "int");
        stored.setInteger(key, value);
    }
    void setNumber(std::string_view key, double value) override {
        log(key, "double");
        stored.setNumber(key, value);
    }
    void setString(std::string_view key, std::string_view value) override {
        log(key, "string");
        stored.setString(key, value);
    }
    void setStringArray(std::string_view key, const std::vector<std::string>& value) override {
        log(key, "strings");
        stored.setStringArray(key, value);
    }
    void setBytes(std::string_view key, std::span<const std::uint8_t> value) override {
        log(key, "bytes");
        stored.setBytes(key, value);
    }
    void setNumberMap(std::string_view key, const std::map<std::string, double>& value) override {
        log(key, "numbers");
        stored.setNumberMap(key, value);
    }
    std::optional<std::map<std::string, std::vector<std::string>>> stringListMap(
        std::string_view key) const override {
        return stored.stringListMap(key);
    }
    void setStringListMap(std::string_view key,
                          const std::map<std::string, std::vector<std::string>>& value) override {
        log(key, "lists");
        stored.setStringListMap(key, value);
    }
    // A removal counts as a write. A load that deleted a value it could not use would therefore
    // fail the checks for an empty log.
    void remove(std::string_view key) override {
        log(key, "removed");
        stored.remove(key);
    }
    std::vector<std::string> keys() const override { return stored.keys(); }

  private:
    // The key is copied into the entry, because the view may not outlive the call.
    void log(std::string_view key, const char* type) {
        writes.push_back(std::string(key) + ":" + type);
    }
};

// Stores a table value through the setter that matches the alternative the variant holds, so an
// integer stays an integer even under a key that expects a boolean. The wrong type cases depend on
// this. An alternative without a branch fails the test instead of being skipped.
void storeValue(Settings& settings, std::string_view key, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The comparison is exact and needs the decayed type: v is a const reference, and with
            // those qualifiers no branch would match.
            if constexpr (std::is_same_v<T, bool>)
                settings.setBoolean(key, v);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                settings.setInteger(key, v);
            else if constexpr (std::is_same_v<T, double>)
                settings.setNumber(key, v);
            else if constexpr (std::is_same_v<T, std::string>)
                settings.setString(key, v);
            else if constexpr (std::is_same_v<T, std::vector<std::string>>)
                settings.setStringArray(key, v);
            else
                FAIL() << "no such value in these tests";
        },
        value);
}

std::string onOff(bool on) {
    return on ? "true" : "false";
}

// Joins the codes in the order the model's own collection yields them, without sorting. That is
// why the table below expects "ja,fr" and not an alphabetical list.
std::string enabledCodes(const AppModel& model) {
    std::string joined;
    for (const auto destination : translationOf(model).enabledTranslationLanguages.get())
        joined += (joined.empty() ? "" : ",") + std::string(platform::rawValue(destination));
    return joined;
}

// A model over the kit and settings that log their writes.
struct PreferenceRig {
    // Holds the model, reached with the star operator, and the executor whose queued and
    // background work the tests release by hand.
    AppModelTesting rig;
    // Shared, because the wiring is handed the same settings object that the test later inspects.
    std::shared_ptr<WriteLoggingSettings> settings = std::make_shared<WriteLoggingSettings>();

    // Does what a launch does with the settings: both wiring calls see the same object and the
    // same UI test flag, then the queued work is run so that a late write would show in the log.
    // No store or data folder is named here; the tests of the clean-up pass their own.
    void load(bool uiTesting = false) {
        applyCapturePreferences(*rig, settings, uiTesting);
        applyAudioRetention(*rig, rig.executor, settings, {.uiTesting = uiTesting});
        rig.executor.runQueued();
    }
};

// One row for each settings key. A row gives the stored values to try and the text the model must
// then show, so that booleans, enums, numbers and lists can share one loop.
struct KeyCase {
    const char* key;
    // Reads the model, not the settings, and turns the result into text. Numbers go through
    // std::to_string, so a scale of 1.2 compares as "1.200000".
    std::function<std::string(const AppModel&)> read;
    // Expected for an absent key, a wrong type and an unknown value alike.
    std::string fallback;
    // A value of a type the key does not use. Some would convert easily, such as the integer 1 for
    // a boolean, and must still read as the default.
    Value wrongType;
    // Has the right type but is not an accepted value, such as "gb5" for the memory budget. Empty
    // for the boolean keys, where both values are accepted.
    std::optional<Value> unknown;
    // Differs from the default in each row; otherwise a key that was not read at all would pass.
    Value valid;
    std::string validRead;
};

// A new key that the wiring reads needs a row here. The values are spelled with their exact types
// because the variant's alternative decides which setter stores them.
std::vector<KeyCase> keyCases() {
    // The default languages come from a model that has had no settings applied, so this table need
    // not repeat the list.
    const auto defaultCodes = [] {
        AppModelTesting fresh;
        return enabledCodes(*fresh);
    }();
    // In the language row a list made up of unknown codes falls back to the defaults, while a
    // mixed list keeps its known ones: "ja", "xx", "fr" reads as "ja,fr".
    return {
        {"OrvoGroupParagraphs",
         [](const AppModel& m) { return onOff(settingsOf(m).groupTranscriptParagraphs.get()); },
         "true", std::string("false"), std::nullopt, false, "false"},
        {"OrvoShowWebCitations",
         [](const AppModel& m) { return onOff(summariesOf(m).showWebCitations.get()); }, "false",
         std::int64_t{1}, std::nullopt, true, "true"},
        {"OrvoSuggestAnswers",
         [](const AppModel& m) { return onOff(askOf(m).suggestAnswers.get()); }, "true",
         std::int64_t{0}, std::nullopt, false, "false"},
        {"OrvoAgentEnabled", [](const AppModel& m) { return onOff(askOf(m).agentEnabled.get()); },
         "false", std::string("true"), std::nullopt, true, "true"},
        {"OrvoAutoTranslateTranscript",
         [](const AppModel& m) { return onOff(translationOf(m).autoTranslateTranscript.get()); },
         "false", 1.0, std::nullopt, true, "true"},
        {"OrvoTranslationDisplay",
         [](const AppModel& m) {
             return std::string(platform::rawValue(translationOf(m).translationDisplayMode.get()));
         },
         "sideBySide", true, std::string("sideways"), std::string("translationOnly"),
         "translationOnly"},
        {"OrvoTranslationRefineParagraphs",
         [](const AppModel& m) {
             return onOff(translationOf(m).refineParagraphTranslations.get());
         },
         "false", std::string("yes"), std::nullopt, true, "true"},
        {"OrvoModelMemoryBudget",
         [](const AppModel& m) {
             // The budget is read out of the residency value, which also carries the machine's
             // physical memory.
             return std::string(platform::rawValue(OrvoUI::Model::modelResidencyOf(m).budget));
         },
         "auto", std::int64_t{4}, std::string("gb5"), std::string("gb6"), "gb6"},
        {"OrvoTranslationLanguages", enabledCodes, defaultCodes, std::string("fr"),
         std::vector<std::string>{"xx", "tlh"}, std::vector<std::string>{"ja", "xx", "fr"},
         "ja,fr"},
        {"OrvoTranslationDestination",
         [](const AppModel& m) {
             return std::string(platform::rawValue(translationOf(m).translationDestination.get()));
         },
         "vi", false, std::string("tlh"), std::string("ja"), "ja"},
        {"OrvoSidebarWorkspaceExpanded",
         [](const AppModel& m) { return onOff(navigationOf(m).workspaceExpanded.get()); }, "true",
         std::string("no"), std::nullopt, false, "false"},
        {"OrvoSummaryViewMode",
         [](const AppModel& m) {
             return std::string(platform::rawValue(summariesOf(m).summaryViewMode.get()));
         },
         "overview", true, std::string("doc"), std::string("document"), "document"},
        {"OrvoWebSummaryLayout",
         [](const AppModel& m) {
             return std::string(platform::rawValue(summariesOf(m).webSummaryLayout.get()));
         },
         "report", std::int64_t{2}, std::string("poster"), std::string("dashboard"), "dashboard"},
        {"OrvoMeetingsLayout",
         [](const AppModel& m) {
             return std::string(platform::rawValue(navigationOf(m).meetingsLayout.get()));
         },
         "list", true, std::string("grid"), std::string("compact"), "compact"},
        {"OrvoUIScale", [](const AppModel& m) { return std::to_string(layoutOf(m).uiScale.get()); },
         std::to_string(1.0), std::string("1.2"), -0.5, 1.2, std::to_string(1.2)},
        {"OrvoKeepSpeechModelsLoaded",
         [](const AppModel& m) { return onOff(settingsOf(m).keepSpeechModelsLoaded()); }, "true",
         std::string("false"), std::nullopt, false, "false"},
        {"OrvoKeepAudioDays",
         [](const AppModel& m) {
             // The retention is compared as its number of days, with 0 for keeping audio forever.
             // 14 is a plausible count but not one of the choices, so it reads as 0, while 30 is
             // accepted.
             return std::to_string(OrvoUI::Model::rawValue(housekeepingOf(m).audioRetention.get()));
         },
         "0", std::string("30"), std::int64_t{14}, std::int64_t{30}, "30"},
    };
}

TEST(PreferenceWiring, EachKeyReadsItsValueOrItsDefault) {
    for (const auto& c : keyCases()) {
        struct Stored {
            const char* name;
            std::optional<Value> value;
            std::string expected;
        };
        // Absent, wrong type and valid exist for each key. The unknown variant is added below only
        // where the row has one.
        std::vector<Stored> variants{{"absent", std::nullopt, c.fallback},
                                     {"wrong type", c.wrongType, c.fallback},
                                     {"valid", c.valid, c.validRead}};
        if (c.unknown) variants.push_back({"unknown", *c.unknown, c.fallback});
        for (const auto& variant : variants) {
            SCOPED_TRACE(std::string(c.key) + ", " + variant.name);
            // A new rig for each variant, so that neither a stored value nor a log entry carries
            // over from the one before.
            PreferenceRig rig;
            // Written to the inner settings and not through the logging ones, or the check for an
            // empty log below would fail on the test's own preset.
            if (variant.value) storeValue(rig.settings->stored, c.key, *variant.value);
            rig.load();
            EXPECT_EQ(c.read(*rig.rig), variant.expected);
            // Loading must not save what it has just read. If setting the model's values during
            // the load set off the change handlers, their writes would show here.
            EXPECT_TRUE(rig.settings->writes.empty());
            // A value that read as the default stays as it was stored.
            if (variant.value) {
                EXPECT_TRUE(rig.settings->stored.contains(c.key));
            }
        }
    }
}

// Checks the defaults together in one model, including the capture settings and the sidebar
// outline, which the table of keys does not cover.
TEST(PreferenceWiring, AFirstLaunchGetsTheDefaults) {
    PreferenceRig rig;
    // Has had no settings applied; it supplies the expected language list below.
    AppModelTesting fresh;
    rig.load();
    const AppModel& m = *rig.rig;
    // The expected value comes from the same reading function applied to empty settings, so this
    // checks the wiring and not what the default itself is.
    EXPECT_EQ(settingsOf(m).captureSources(), CaptureSources::saved(MemorySettings()));
    EXPECT_EQ(settingsOf(m).allowedLanguages(), savedAllowedSpokenLanguages(MemorySettings()));
    EXPECT_TRUE(settingsOf(m).keepSpeechModelsLoaded());
    EXPECT_EQ(settingsOf(m).captureFrontEnd(), CaptureFrontEnd::standard());
    EXPECT_TRUE(settingsOf(m).groupTranscriptParagraphs.get());
    EXPECT_FALSE(summariesOf(m).showWebCitations.get());
    EXPECT_TRUE(askOf(m).suggestAnswers.get());
    EXPECT_FALSE(askOf(m).agentEnabled.get());
    EXPECT_FALSE(translationOf(m).autoTranslateTranscript.get());
    EXPECT_EQ(translationOf(m).translationDisplayMode.get(), TranslationDisplayMode::sideBySide);
    EXPECT_FALSE(translationOf(m).refineParagraphTranslations.get());
    // Compares the whole value: reading the budget must leave the physical memory as the
    // environment reports it.
    EXPECT_EQ(OrvoUI::Model::modelResidencyOf(m),
              (ModelResidency{.budget = ModelMemoryBudget::automatic,
                              .physicalMemory = environmentOf(m).physicalMemory}));
    EXPECT_EQ(translationOf(m).translationDestination.get(), TranslationDestination::vietnamese);
    EXPECT_EQ(translationOf(m).enabledTranslationLanguages.get(),
              translationOf(*fresh).enabledTranslationLanguages.get());
    EXPECT_TRUE(navigationOf(m).workspaceExpanded.get());
    EXPECT_EQ(summariesOf(m).summaryViewMode.get(), SummaryViewMode::overview);
    EXPECT_EQ(summariesOf(m).webSummaryLayout.get(), WebSummaryLayout::report);
    EXPECT_EQ(navigationOf(m).meetingsLayout.get(), MeetingsLayout::list);
    EXPECT_EQ(workspacesOf(m).sidebarOutline.get(), SidebarOutlineState::saved(MemorySettings()));
    EXPECT_DOUBLE_EQ(layoutOf(m).uiScale.get(), 1.0);
    EXPECT_EQ(housekeepingOf(m).audioRetention.get(), AudioRetention::forever_);
    // A default saved at the first launch could no longer be told from a choice the user made.
    EXPECT_TRUE(rig.settings->writes.empty());
}

// The stored thread choice is the models' budget from the launch on; "auto",
// a missing or an unknown one, and a count above the machine's cores, is the
// machine's automatic count.
TEST(PreferenceWiring, TheStoredThreadChoiceIsTheModelsBudget) {
    // Each pair is the stored code and the expected count on a machine with 8 cores. The "8" sits
    // exactly on the limit and is still accepted.
    for (const auto& [code, threads] : {std::pair{"1", 1}, std::pair{"2", 2}, std::pair{"3", 3},
                                        std::pair{"4", 4}, std::pair{"8", 8}}) {
        MemorySettings stored;
        stored.setString(Orvo::modelThreadsKey, code);
        OrvoEngine::LibtorchEngine engine;
        // The returned count is the one in effect, after the stored code was checked against the
        // number of cores.
        EXPECT_EQ(Orvo::applyModelThreads(stored, engine, 8), threads) << code;
        // The budget and the tensor threads are read without naming an object: they are shared by
        // the whole process, and each round replaces what the round before had set.
        EXPECT_EQ(MLXCommon::threadBudget(), MLXCommon::splitModelThreads(threads)) << code;
        EXPECT_EQ(MLXCommon::tensorThreads(), threads) << code;
    }
    MemorySettings stored;
    // Zero stands for automatic. Here nothing is stored yet.
    EXPECT_EQ(Orvo::savedModelThreads(stored, 8), 0);
    // Only the exact code of a count within the cores is taken. "9" and "16" exceed 8, "0" and
    // "-2" are not positive, "+3" and "4 " are not the plain spelling, and "Automatic" is the
    // label and not a code.
    for (const char* code : {"auto", "9", "16", "0", "-2", "+3", "", "4 ", "Automatic"}) {
        stored.setString(Orvo::modelThreadsKey, code);
        EXPECT_EQ(Orvo::savedModelThreads(stored, 8), 0) << code;
    }
    // "3" would be fine with 8 cores, but the same stored code reads as automatic with 2. The
    // choice is checked against the present machine and not when it is saved.
    stored.setString(Orvo::modelThreadsKey, "3");
    EXPECT_EQ(Orvo::savedModelThreads(stored, 2), 0) << "more than the machine's cores";
    // The count must be stored as text; the integer 4 is a wrong type and reads as automatic.
    stored.setInteger(Orvo::modelThreadsKey, 4);
    EXPECT_EQ(Orvo::savedModelThreads(stored, 8), 0);
    // "Automatic" is the machine's own count.
    OrvoEngine::LibtorchEngine engine;
    // The settings still hold the integer from above, so this applies the automatic choice.
    Orvo::applyModelThreads(stored, engine, 8);
    // The expected count comes from the real machine's cores and not from the 8 passed above,
    // which serves to limit a stored choice.
    const int automatic = MLXCommon::automaticModelThreads(MLXCommon::physicalCores());
    EXPECT_EQ(MLXCommon::threadBudget(), MLXCommon::splitModelThreads(automatic));
}

// The row's "Automatic" follows the same rule as the engine's automatic
// budget (both count the cores with platform::process::physicalCores).
TEST(PreferenceWiring, TheRowCountsTheCoresAsTheEngineDoes) {
    // The rule exists once for the interface and once for the engine. The counts run from 0, an
    // unknown machine, to 64, so that a change to one of them alone is noticed.
    for (const int cores : {0, 1, 2, 3, 4, 8, 9, 10, 16, 64})
        EXPECT_EQ(OrvoUI::Model::automaticModelThreads(cores),
                  MLXCommon::automaticModelThreads(cores))
            << cores;
}

// The launch chooses the threads without opening the engine's module, which
// takes the choice when it opens.
TEST(PreferenceWiring, ChoosingTheThreadsLeavesTheEngineModuleClosed) {
    MemorySettings stored;
    stored.setString(Orvo::modelThreadsKey, "2");
    // The path leads nowhere, so the test cannot depend on a module being installed.
    OrvoEngine::DeferredEngine engine(std::filesystem::path("/nonexistent/orvo-engine.so"));
    // The choice is accepted and returned although nothing has been loaded.
    EXPECT_EQ(Orvo::applyModelThreads(stored, engine, 4), 2);
    EXPECT_FALSE(engine.opened());
}

TEST(PreferenceWiring, EachChangeWritesItsOwnKeys) {
    // A change to one setting of this group saves the whole group, in this order. The agent,
    // display and language cases below each expect the full list.
    const std::vector<std::string> translationGroup{"OrvoSuggestAnswers:bool",
                                                    "OrvoAgentEnabled:bool",
                                                    "OrvoAutoTranslateTranscript:bool",
                                                    "OrvoTranslationDisplay:string",
                                                    "OrvoTranslationDestination:string",
                                                    "OrvoTranslationLanguages:strings",
                                                    "OrvoTranslationRefineParagraphs:bool"};
    // A change to the model and the complete log it must leave, in order.
    struct Case {
        const char* name;
        std::function<void(AppModel&)> change;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"paragraphs",
         [](AppModel& m) { Staging::set(settingsOf(m).groupTranscriptParagraphs, false); },
         {"OrvoGroupParagraphs:bool"}},
        {"web citations",
         [](AppModel& m) { Staging::set(summariesOf(m).showWebCitations, true); },
         {"OrvoShowWebCitations:bool"}},
        {"budget",
         [](AppModel& m) {
             // Takes the present value, replaces the budget and puts it back whole, so that the
             // physical memory stays as it was and the budget is the only difference.
             auto residency = OrvoUI::Model::modelResidencyOf(m);
             residency.budget = ModelMemoryBudget::gb4;
             OrvoUI::Model::ContractKit::AppModelTesting::stageModelResidency(m, residency);
         },
         {"OrvoModelMemoryBudget:string"}},
        {"workspace",
         [](AppModel& m) { Staging::set(navigationOf(m).workspaceExpanded, false); },
         {"OrvoSidebarWorkspaceExpanded:bool"}},
        {"summary view",
         [](AppModel& m) {
             Staging::set(summariesOf(m).summaryViewMode, SummaryViewMode::document);
         },
         {"OrvoSummaryViewMode:string"}},
        {"web layout",
         [](AppModel& m) { Staging::set(summariesOf(m).webSummaryLayout, WebSummaryLayout::free); },
         {"OrvoWebSummaryLayout:string"}},
        {"meetings layout",
         [](AppModel& m) { Staging::set(navigationOf(m).meetingsLayout, MeetingsLayout::cards); },
         {"OrvoMeetingsLayout:string"}},
        {"ui scale",
         [](AppModel& m) { Staging::set(layoutOf(m).uiScale, 1.2); },
         {"OrvoUIScale:double"}},
        {"keep speech models",
         [](AppModel& m) { settingsOf(m).setKeepSpeechModelsLoaded(false); },
         {"OrvoKeepSpeechModelsLoaded:bool"}},
        {"retention",
         [](AppModel& m) { Staging::set(housekeepingOf(m).audioRetention, AudioRetention::month); },
         {"OrvoKeepAudioDays:int"}},
        {"agent", [](AppModel& m) { Staging::set(askOf(m).agentEnabled, true); }, translationGroup},
        {"display",
         [](AppModel& m) {
             Staging::set(translationOf(m).translationDisplayMode, TranslationDisplayMode::off);
         },
         translationGroup},
        {"languages",
         [](AppModel& m) {
             // Three languages replace the default set. The log shows just the key and its type;
             // the stored order is checked further down.
             Staging::set(translationOf(m).enabledTranslationLanguages,
                          {TranslationDestination::spanish, TranslationDestination::arabic,
                           TranslationDestination::german});
         },
         translationGroup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log only grows, so each case needs a rig of its own.
        PreferenceRig rig;
        rig.load();
        c.change(*rig.rig);
        // Runs whatever the change queued, so that a write that comes late is counted too.
        rig.rig.executor.runQueued();
        EXPECT_EQ(rig.settings->writes, c.writes);
    }

    // Languages are kept sorted, the retention as its days.
    PreferenceRig rig;
    rig.load();
    Staging::set(translationOf(*rig.rig).enabledTranslationLanguages,
                 {TranslationDestination::spanish, TranslationDestination::arabic,
                  TranslationDestination::german});
    // Spanish, Arabic and German are set in that order and stored as "ar", "de", "es". The
    // executor is not run in between, so the value must be stored by the time the set call
    // returns.
    EXPECT_EQ(rig.settings->stored.stringArray("OrvoTranslationLanguages"),
              (std::vector<std::string>{"ar", "de", "es"}));
    // The month comes first because a new model already keeps audio forever, and going back must
    // be a real change. Forever is stored as 0 and not by removing the key, which would read as no
    // value.
    for (const auto& [retention, days] :
         {std::pair{AudioRetention::month, 30}, std::pair{AudioRetention::forever_, 0}}) {
        Staging::set(housekeepingOf(*rig.rig).audioRetention, retention);
        EXPECT_EQ(rig.settings->stored.integer("OrvoKeepAudioDays"), days);
    }
}

// Changes settings in one model and loads a second from what the first stored. The check needs no
// knowledge of the key names or of the stored form.
TEST(PreferenceWiring, CaptureSettingsComeBackAsTheyWereChanged) {
    PreferenceRig first;
    first.load();
    settingsOf(*first.rig).setCaptureSources(CaptureSources::microphoneOnly());
    settingsOf(*first.rig).setAllowedLanguages({SpokenLanguage::en});
    auto frontEnd = CaptureFrontEnd::standard();
    // Flipped and not set to a fixed value, so that it differs from the default whichever way that
    // is. The outline below does the same; a default would come back even if nothing had been
    // saved.
    frontEnd.dropBackground = !frontEnd.dropBackground;
    settingsOf(*first.rig).setCaptureFrontEnd(frontEnd);
    auto outline = workspacesOf(*first.rig).sidebarOutline.get();
    outline.foldersExpanded = !outline.foldersExpanded;
    outline.expandedFolderIDs = {"w2", "w1"};
    Staging::set(workspacesOf(*first.rig).sidebarOutline, outline);
    EXPECT_FALSE(first.settings->writes.empty());

    PreferenceRig second;
    // Copies the stored values alone. The second rig keeps its own empty log, so the last check
    // sees only what its load wrote.
    second.settings->stored = first.settings->stored;
    second.load();
    EXPECT_EQ(settingsOf(*second.rig).captureSources(), CaptureSources::microphoneOnly());
    EXPECT_EQ(settingsOf(*second.rig).allowedLanguages(),
              (std::set<SpokenLanguage>{SpokenLanguage::en}));
    EXPECT_EQ(settingsOf(*second.rig).captureFrontEnd(), frontEnd);
    EXPECT_EQ(workspacesOf(*second.rig).sidebarOutline.get(), outline);
    EXPECT_TRUE(second.settings->writes.empty());
}

// Stores values that differ from the defaults, loads as a UI test does and expects the fixed
// values. Suggested answers and the translation destination are the exceptions: they come back as
// stored.
TEST(PreferenceWiring, UITestsTakeFixedValuesAndWriteNothing) {
    PreferenceRig rig;
    // Presets go past the log, as in the other tests, so the empty log at the end covers both the
    // load and the changes.
    auto& stored = rig.settings->stored;
    CaptureSources::systemAudioOnly().save(stored);
    stored.setBoolean("OrvoKeepSpeechModelsLoaded", false);
    stored.setBoolean("OrvoGroupParagraphs", false);
    stored.setBoolean("OrvoShowWebCitations", true);
    stored.setBoolean("OrvoSuggestAnswers", false);
    stored.setBoolean("OrvoAgentEnabled", true);
    stored.setBoolean("OrvoAutoTranslateTranscript", true);
    stored.setString("OrvoTranslationDisplay", "off");
    stored.setBoolean("OrvoTranslationRefineParagraphs", true);
    stored.setString("OrvoModelMemoryBudget", "gb2");
    stored.setString("OrvoTranslationDestination", "ja");
    stored.setBoolean("OrvoSidebarWorkspaceExpanded", false);
    stored.setString("OrvoMeetingsLayout", "cards");
    stored.setNumber("OrvoUIScale", 1.3);
    stored.setInteger("OrvoKeepAudioDays", 7);
    rig.load(true);
    const AppModel& m = *rig.rig;
    EXPECT_EQ(settingsOf(m).captureSources(), CaptureSources::both());
    EXPECT_TRUE(settingsOf(m).keepSpeechModelsLoaded());
    EXPECT_TRUE(settingsOf(m).groupTranscriptParagraphs.get());
    EXPECT_FALSE(summariesOf(m).showWebCitations.get());
    EXPECT_FALSE(askOf(m).suggestAnswers.get()) << "read as outside UI tests";
    EXPECT_FALSE(askOf(m).agentEnabled.get());
    EXPECT_FALSE(translationOf(m).autoTranslateTranscript.get());
    EXPECT_EQ(translationOf(m).translationDisplayMode.get(), TranslationDisplayMode::sideBySide);
    EXPECT_FALSE(translationOf(m).refineParagraphTranslations.get());
    EXPECT_EQ(OrvoUI::Model::modelResidencyOf(m).budget, ModelMemoryBudget::automatic);
    // Read from the settings in UI tests too: "ja" was stored, and the default would be
    // Vietnamese.
    EXPECT_EQ(translationOf(m).translationDestination.get(), TranslationDestination::japanese);
    EXPECT_TRUE(navigationOf(m).workspaceExpanded.get());
    EXPECT_EQ(navigationOf(m).meetingsLayout.get(), MeetingsLayout::list);
    EXPECT_DOUBLE_EQ(layoutOf(m).uiScale.get(), 1.0);
    EXPECT_EQ(housekeepingOf(m).audioRetention.get(), AudioRetention::forever_);

    // Changes to the model after a UI test load must not reach the settings either. These five
    // touch both wiring calls: the retention belongs to one and the rest to the other.
    Staging::set(settingsOf(*rig.rig).groupTranscriptParagraphs, false);
    Staging::set(askOf(*rig.rig).agentEnabled, true);
    Staging::set(housekeepingOf(*rig.rig).audioRetention, AudioRetention::week);
    settingsOf(*rig.rig).setCaptureSources(CaptureSources::microphoneOnly());
    Staging::set(layoutOf(*rig.rig).uiScale, 1.1);
    EXPECT_TRUE(rig.settings->writes.empty());
}

// A temporary library whose clock the test sets, with finished, transcribed
// meetings whose audio was registered at given times.
struct RetentionLibrary {
    // Declared first because the store's folder is made from it, and destroyed last, after the
    // store has let go of its files.
    platform::testing::TemporaryFolder folder{"wiring-retention"};
    // Seconds. The tests take whole days off it, at 86400 seconds each.
    double clock = OrvoStore::OrvoStore::systemNow();
    // The store asks the lambda for the time, and the lambda reads the clock of this very object.
    // The struct must therefore not be copied or moved while the store is in use.
    std::shared_ptr<OrvoStore::OrvoStore> store =
        std::make_shared<OrvoStore::OrvoStore>(folder / "library", [this] { return clock; });

    // Adds a finished meeting with a small audio file and one transcript line, and returns the
    // file's path so that a test can see whether it is still there.
    fs::path addMeeting(const std::string& id, double recordedAt) {
        OrvoStore::MeetingRecord meeting;
        meeting.id = id;
        meeting.title = "Retention " + id;
        meeting.startedAt = recordedAt;
        meeting.lifecycle = OrvoStore::MeetingLifecycle::finished;
        store->createMeeting(meeting);
        const fs::path file = store->audioDirectory(id) / "mic-me.m4a";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is registered.
        std::ofstream(file) << "audio";
        // Sets the clock back so that the store records the audio as registered at that time. For
        // a meeting 40 days old the clock reads 40 * 86400 seconds less during the next call, and
        // is put back right after it.
        const double now = std::exchange(clock, recordedAt);
        store->registerAudio(id, Track::me, file, std::nullopt, 1);
        clock = now;
        // Without a transcript line the audio would never expire.
        store->appendLines(id, {OrvoStore::NewLine::make(std::nullopt, 0, 1000, "me", std::nullopt,
                                                         OrvoStore::LineLanguage::en, "hello")});
        return file;
    }
};

TEST(PreferenceWiring, TheRetentionPassRunsWithTheSettingsDays) {
    struct Case {
        const char* name;
        bool uiTesting;
        // Empty leaves the key absent, which reads as forever.
        std::optional<std::int64_t> storedDays;
        bool oldAudioKept;
    };
    const Case cases[] = {
        {"month", false, 30, false},
        {"forever", false, std::nullopt, true},
        {"an unknown count reads forever", false, 14, true},
        {"UI tests: no day limit", true, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RetentionLibrary library;
        // 40 days is past the limit of 30 and one day is well within it, so the second file must
        // survive in each case.
        const auto old = library.addMeeting("old", library.clock - 40 * 86400);
        const auto recent = library.addMeeting("recent", library.clock - 86400);
        // Orphans go in every run, UI tests too.
        const fs::path orphan = library.store->audioRoot() / "gone";
        // A folder in the audio root that belongs to no meeting.
        fs::create_directories(orphan);
        std::ofstream(orphan / "x.m4a") << "x";
        // Both times are set back two hours, the file's first and the folder's last, because
        // creating a file in a folder renews the folder's own time.
        fs::last_write_time(orphan / "x.m4a",
                            fs::file_time_type::clock::now() - std::chrono::hours(2));
        fs::last_write_time(orphan, fs::file_time_type::clock::now() - std::chrono::hours(2));

        PreferenceRig rig;
        if (c.storedDays) rig.settings->stored.setInteger("OrvoKeepAudioDays", *c.storedDays);
        // The retention wiring is called alone here, with a store, so that the pass has a library
        // to work on.
        applyAudioRetention(*rig.rig, rig.rig.executor, rig.settings,
                            {.store = library.store, .uiTesting = c.uiTesting});
        rig.rig.executor.runQueued();
        // The pass is on a worker, not yet run.
        EXPECT_TRUE(fs::exists(old));
        // Lets the worker's job run. Until then the old file had to be there still: the launch
        // must not wait for the pass.
        rig.rig.executor.releaseBackground();
        rig.rig.executor.runQueued();
        // The one case that deletes is the stored month outside UI tests. With 14 days stored, a
        // 40 day old file stays, because an unknown count must not delete anything.
        EXPECT_EQ(fs::exists(old), c.oldAudioKept);
        EXPECT_TRUE(fs::exists(recent));
        EXPECT_FALSE(fs::exists(orphan));
        EXPECT_TRUE(rig.settings->writes.empty());
    }
}

TEST(PreferenceWiring, AFailingRetentionPassIsLoggedOnce) {
    // Set up before the pass starts, and takes errors only.
    platform::testing::LogCapture logs(platform::LogLevel::error);
    RetentionLibrary library;
    library.addMeeting("old", library.clock - 40 * 86400);
    // The database under the open store is damaged.
    for (const auto& entry : fs::directory_iterator(library.store->root())) {
        if (entry.is_regular_file()) std::ofstream(entry.path()) << std::string(8192, 'x');
    }
    PreferenceRig rig;
    // With a limit set, the pass has old audio to look for and so must read the database.
    rig.settings->stored.setInteger("OrvoKeepAudioDays", 30);
    applyAudioRetention(*rig.rig, rig.rig.executor, rig.settings, {.store = library.store});
    rig.rig.executor.releaseBackground();
    rig.rig.executor.runQueued();
    const auto lines = logs.messages("orvoapp.linux", "app");
    // An assertion that ends the test, because the next line reads the first entry.
    ASSERT_EQ(lines.size(), 1u);
    // Only the beginning is fixed; what follows is the error's own text.
    EXPECT_TRUE(lines[0].starts_with("audio retention failed: ")) << lines[0];
}

TEST(PreferenceWiring, CleanUpAudioDeletesOnlyOlderMeetingsAudio) {
    RetentionLibrary library;
    // 31 and 29 days lie on either side of the limit of 30 that is passed to the hook below.
    const auto older = library.addMeeting("older", library.clock - 31 * 86400);
    const auto oldest = library.addMeeting("oldest", library.clock - 90 * 86400);
    const auto newer = library.addMeeting("newer", library.clock - 29 * 86400);
    PreferenceRig rig;
    applyAudioRetention(*rig.rig, rig.rig.executor, rig.settings, {.store = library.store});
    // The wiring installs the hook. Calling an empty function would throw, so the test stops here
    // if it is missing.
    ASSERT_TRUE(hooksOf(*rig.rig).cleanUpAudio);
    // The days come from the caller, not from the retention setting, which still says forever. The
    // result is ready when the call returns, without the executor being run.
    EXPECT_EQ(hooksOf(*rig.rig).cleanUpAudio(30), (OrvoUI::Model::AudioCleanUp{2, 0}));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_FALSE(fs::exists(oldest));
    EXPECT_TRUE(fs::exists(newer));
    // A second run finds nothing left and reports an empty result.
    EXPECT_EQ(hooksOf(*rig.rig).cleanUpAudio(30), OrvoUI::Model::AudioCleanUp{});
}

// The app's data folder with two archives, a translation model and two
// other model folders; `ORVO_STORE_ROOT`-like library beside it.
struct DataFolder {
    platform::testing::TemporaryFolder folder{"wiring-data"};
    fs::path data = folder / "data";

    // The sizes are chosen so that each part shows in a sum: archives 100 + 20, unused models 1000
    // + 5, together 1125 bytes.
    DataFolder() {
        folder.write("data/ModelBundles/versions/1.zip", std::string(100, 'a'));
        folder.write("data/ModelBundles/versions/2.zip", std::string(20, 'b'));
        folder.write("data/Models/M2M100-418M-MLX-FP16/m2m100_model_fp16.safetensors", "keep");
        folder.write("data/Models/old-asr/weights.bin", std::string(1000, 'c'));
        // A loose file beside the model folders, which the clean-up must take as well.
        folder.write("data/Models/stray.bin", std::string(5, 'd'));
        // Outside the data folder. A clean-up that reached the user's library would delete this.
        folder.write("library/Models/mine/notes.txt", "not the app's");
    }
    bool has(const std::string& relative) const { return fs::exists(folder / relative); }
};

TEST(PreferenceWiring, TheLaunchRemovesArchivesAndOncePerBuildUnusedModels) {
    platform::testing::LogCapture logs(platform::LogLevel::info);
    DataFolder data;
    PreferenceRig rig;
    // Each call stands for one launch. The rig is shared, so the build noted by one launch is seen
    // by the next.
    const auto launch = [&](const std::string& mark) {
        applyAudioRetention(*rig.rig, rig.rig.executor, rig.settings,
                            {.store = nullptr, .dataFolder = data.data, .buildMark = mark});
        rig.rig.executor.releaseBackground();
        rig.rig.executor.runQueued();
    };

    launch("1.4.0 (120)");
    EXPECT_FALSE(data.has("data/ModelBundles/versions/1.zip"));
    EXPECT_FALSE(data.has("data/ModelBundles/versions/2.zip"));
    EXPECT_FALSE(data.has("data/Models/old-asr"));
    EXPECT_FALSE(data.has("data/Models/stray.bin"));
    EXPECT_TRUE(data.has("data/Models/M2M100-418M-MLX-FP16/m2m100_model_fp16.safetensors"));
    EXPECT_TRUE(data.has("library/Models/mine/notes.txt"));
    // The mark is saved so that the next launch can tell whether the build has changed.
    EXPECT_EQ(rig.settings->stored.string("OrvoLastLaunchedBuild"), "1.4.0 (120)");
    // 100 + 20 + 1000 + 5 bytes. Archives and models are reported in a single line.
    EXPECT_EQ(logs.messages("orvoapp.linux", "app"),
              (std::vector<std::string>{"update cleanup freed 1125 bytes of unused models"}));

    // The same build again: archives only, and nothing freed says nothing.
    data.folder.write("data/ModelBundles/versions/3.zip", std::string(7, 'e'));
    // Not a model the app uses, yet it stays, because this build has already had its clean-up of
    // models.
    data.folder.write("data/Models/later/weights.bin", "x");
    launch("1.4.0 (120)");
    EXPECT_FALSE(data.has("data/ModelBundles/versions/3.zip"));
    EXPECT_TRUE(data.has("data/Models/later/weights.bin"));
    // With the archive gone there is nothing to free, and the count of two lines shows that this
    // launch logged none.
    launch("1.4.0 (120)");
    EXPECT_EQ(logs.messages("orvoapp.linux", "app").size(), 2u);
    EXPECT_EQ(logs.messages("orvoapp.linux", "app").back(),
              "update cleanup freed 7 bytes of unused models");

    // UI tests clean nothing at launch.
    data.folder.write("data/ModelBundles/versions/4.zip", "x");
    // The mark is a new one, so a normal launch would clean up fully. The flag alone holds it
    // back.
    applyAudioRetention(
        *rig.rig, rig.rig.executor, rig.settings,
        {.store = nullptr, .dataFolder = data.data, .buildMark = "2", .uiTesting = true});
    rig.rig.executor.releaseBackground();
    rig.rig.executor.runQueued();
    EXPECT_TRUE(data.has("data/ModelBundles/versions/4.zip"));
}

// The settings file is written and synced when the build is noted: a
// launch leaves that, with the clean-up, for after its first frame.
TEST(PreferenceWiring, TheBuildIsNotedOnlyOnceTheWindowShows) {
    DataFolder data;
    PreferenceRig rig;
    // Takes the place of the wait for the first frame: work handed to the wiring's later callback
    // is kept here until the test runs it.
    std::vector<std::function<void()>> held;
    applyAudioRetention(
        *rig.rig, rig.rig.executor, rig.settings,
        {.store = nullptr,
         .dataFolder = data.data,
         .buildMark = "1.4.0 (120)",
         .later = [&held](std::function<void()> work) { held.push_back(std::move(work)); }});
    // Runs the executor dry first, to show that nothing was started past the callback. The log is
    // empty and the unused model is still there.
    rig.rig.executor.releaseBackground();
    rig.rig.executor.runQueued();
    EXPECT_TRUE(rig.settings->writes.empty());
    EXPECT_TRUE(data.has("data/Models/old-asr"));

    for (auto& work : held) work();
    // The held work may pass the clean-up on to a worker, so the executor has to run once more
    // before the files are checked.
    rig.rig.executor.releaseBackground();
    rig.rig.executor.runQueued();
    EXPECT_EQ(rig.settings->writes, std::vector<std::string>{"OrvoLastLaunchedBuild:string"});
    // Still the first launch of the build: its unused models go.
    EXPECT_FALSE(data.has("data/Models/old-asr"));
}

TEST(PreferenceWiring, CleanUpModelsFreesArchivesAndUnusedFolders) {
    DataFolder data;
    PreferenceRig rig;
    // As a UI test, the launch removes nothing, so the full 1125 bytes are left for the hook. It
    // also shows that the hook is installed in UI tests.
    applyAudioRetention(
        *rig.rig, rig.rig.executor, rig.settings,
        {.store = nullptr, .dataFolder = data.data, .buildMark = "1", .uiTesting = true});
    ASSERT_TRUE(hooksOf(*rig.rig).cleanUpModels);
    // Frees archives and unused models together and returns the bytes, whether or not the build
    // has changed.
    EXPECT_EQ(hooksOf(*rig.rig).cleanUpModels(), 100 + 20 + 1000 + 5);
    EXPECT_TRUE(data.has("data/Models/M2M100-418M-MLX-FP16/m2m100_model_fp16.safetensors"));
    EXPECT_TRUE(data.has("library/Models/mine/notes.txt"));
    // Nothing is left to free, so a repeated call is harmless and returns 0.
    EXPECT_EQ(hooksOf(*rig.rig).cleanUpModels(), 0);
}

// A speech setup's leftovers in the shared cache go with the user's
// clean-up, and only then: the launch's keeps a partial download to resume.
TEST(PreferenceWiring, OnlyTheUsersCleanUpTakesSpeechSetupFiles) {
    DataFolder data;
    // Lies beside the data folder and not in it, so it has to be passed to the wiring separately.
    const fs::path cache = data.folder / "speech/models";
    // The path comes from the function that knows the layout of the speech sources, so the file
    // lies where the clean-up looks for it.
    const fs::path raw =
        OrvoCapture::SpeechModels::sourceFolder(*OrvoCapture::SpeechModels::asr().source, cache) /
        "model.safetensors";
    // The folder's write takes a path relative to itself, while the path above starts from the
    // cache's full one.
    data.folder.write(fs::relative(raw, data.folder.path()).string(), std::string(400, 's'));
    PreferenceRig rig;
    applyAudioRetention(*rig.rig, rig.rig.executor, rig.settings,
                        {.store = nullptr,
                         .dataFolder = data.data,
                         .speechCache = cache,
                         .buildMark = "1.4.0 (120)"});
    rig.rig.executor.releaseBackground();
    rig.rig.executor.runQueued();
    EXPECT_FALSE(data.has("data/Models/old-asr")) << "the launch's clean-up ran";
    // The check before this one shows that the launch's clean-up did run, so the file was passed
    // over and not just not reached yet.
    EXPECT_TRUE(fs::exists(raw));

    // Only the 400 bytes of the speech file: the launch has already freed the archives and unused
    // models.
    EXPECT_EQ(hooksOf(*rig.rig).cleanUpModels(), 400);
    EXPECT_FALSE(fs::exists(raw));
}

}  // namespace
