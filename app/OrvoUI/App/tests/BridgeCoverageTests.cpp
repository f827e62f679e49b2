/*
 * Checks that the bridge's tables keep step with the model they mirror. One test turns the areas'
 * topic maps round into a table from topic to owning areas, then holds each model topic against
 * that table and against a list of topics left to presenters. The other compares QML enumerations
 * with the model's in number, spelling and order of cases. A topic added to the model, or a case
 * added to one side of a compared pair, fails here until the other side follows.
 */
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/ActionView.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/MeetingsLayout.h"
#include "OrvoUI/Model/OverlayMode.h"
#include "OrvoUI/Model/Panel.h"
#include "OrvoUI/Model/SettingsTab.h"
#include "OrvoUI/Model/SummaryViewMode.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::ContractKit::AppModelTesting;

// The list below binds in both directions: a topic named in it must have no owning area, and a
// topic missing from it must have one. Moving a topic from a presenter to an area therefore means
// taking it off the list as well.
TEST(BridgeCoverage, EveryModelTopicButThePresentersOwnIsOwnedByExactlyOneArea) {
    // Read only by the presenters of the player, the transcript inspector,
    // onboarding, settings and the Summary tab, which follow the model
    // themselves.
    const std::vector<std::string> presentersOwn = {
        "shareDiagnostics",    "playbackMeetingID",     "playPosition",
        "playingLineID",       "onboardingStep",        "summaryTranslationDrafts",
        "summaryTranslations", "summaryDocuments",      "summaryTranslationBusy",
        "summaryJobs",         "summaryJobStarted",     "summaryGenerationRequest",
        "webRewriteRequest",   "webPartBusy",           "summaryCompare",
        "summarySourceScope",  "summarySourcesVisible", "summaryStyleChoice",
        "webLayoutChoice",     "webSummaryLayout",      "summaryViewMode",
        "showWebCitations",    "serverRegions"};
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    // A topic that no area owns gets no entry at all, which is what the comparisons with end()
    // rely on; look topics up with find, since operator[] would add an empty entry.
    std::map<Model::AppModelTopic, std::vector<std::string>> owners;
    for (BridgeArea* area : bridge.areas()) {
        for (const BridgeArea::Mapped& mapped : area->mapped()) {
            // An area may map a topic by another route without owning it; such mappings are left
            // out, so they do not count as a second owner.
            if (mapped.route != BridgeArea::Route::owns) continue;
            // Looking at the last name alone is enough to spot a repeat, because the outer loop
            // finishes one area before it starts the next, so an area's entries for a topic come
            // one after another.
            auto& list = owners[mapped.topic];
            const std::string name = area->objectName().toStdString();
            // An area that maps a topic to two of its signals owns it once.
            if (list.empty() || list.back() != name) list.push_back(name);
        }
    }
    // Walks the model's topics and not the table, since a topic without an owner is missing from
    // the table and would go unnoticed there.
    for (Model::AppModelTopic topic : Model::allAppModelTopics()) {
        const std::string name(Model::rawValue(topic));
        const auto found = owners.find(topic);
        if (std::find(presentersOwn.begin(), presentersOwn.end(), name) != presentersOwn.end()) {
            // The message is put together only when the check fails, which is when `found` is a
            // real entry, so it does not read through end().
            EXPECT_EQ(found, owners.end()) << name << " is mapped by " << found->second.front();
            continue;
        }
        // Must stop the test: the next check reads through `found`.
        ASSERT_NE(found, owners.end()) << "no area maps " << name;
        EXPECT_EQ(found->second.size(), 1u)
            << name << " is mapped by " << found->second.front() << " and " << found->second.back();
    }
}

// The QML key of a raw value: capitalised at its start and after each
// underscore, which it drops.
std::string keyOf(std::string_view raw) {
    std::string key;
    // Starts true so that the first letter is raised. "in_progress" becomes "InProgress": i is
    // raised, the underscore is dropped and sets the flag again, and p is raised.
    bool capital = true;
    for (char c : raw) {
        if (c == '_') {
            capital = true;
            continue;
        }
        // Only a to z are raised. Any other character is kept as it is but still uses up the flag,
        // so "a_1b" becomes "A1b".
        key += capital && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        capital = false;
    }
    return key;
}

// Returns one line of text for each difference between the two enumerations, so an empty result
// means they agree. The QML cases must be numbered 0, 1, 2 and so on, in the order of the model's
// raw values.
template <class QmlEnum, class ModelEnum>
std::vector<std::string> mismatches() {
    const QMetaEnum meta = QMetaEnum::fromType<QmlEnum>();
    std::vector<std::string> wrong;
    const auto& raws = Model::allRawValues<ModelEnum>();
    // Stops at a different count: past the last QML case key() returns null, from which no
    // std::string may be built.
    if (static_cast<std::size_t>(meta.keyCount()) != raws.size()) {
        wrong.push_back(std::string(meta.name()) + " has another number of cases");
        return wrong;
    }
    for (std::size_t i = 0; i < raws.size(); ++i) {
        const std::string key = meta.key(static_cast<int>(i));
        // The name alone is not enough: a QML case at place 2 with the number 5 is reported even
        // if it is spelled right.
        if (key != keyOf(raws[i]) || meta.value(static_cast<int>(i)) != static_cast<int>(i)) {
            wrong.push_back(std::string(meta.name()) + "." + key + " is not " +
                            std::string(raws[i]));
        }
    }
    return wrong;
}

TEST(BridgeCoverage, QmlEnumerationsCarryTheModelsRawValuesInItsOrder) {
    std::vector<std::string> wrong;
    // Each pair is listed by hand, so an enumeration new to QML is compared only once it has a
    // line here.
    for (auto list : {
             mismatches<AppEnums::DetailTab, Model::DetailTab>(),
             mismatches<AppEnums::NavSection, Model::NavSection>(),
             mismatches<AppEnums::OverlayMode, Model::OverlayMode>(),
             mismatches<AppEnums::SettingsTab, Model::SettingsTab>(),
             mismatches<AppEnums::ActionView, Model::ActionView>(),
             mismatches<AppEnums::MeetingsLayout, Model::MeetingsLayout>(),
             mismatches<AppEnums::AskMode, Model::AskMode>(),
             mismatches<AppEnums::CatchUpPrompt, Model::CatchUpPrompt>(),
             mismatches<AppEnums::Panel, Model::Panel>(),
             mismatches<AppEnums::SearchDateRange, Model::SearchDateRange>(),
             mismatches<AppEnums::Track, Model::Track>(),
             mismatches<AppEnums::SpokenLanguage, Model::SpokenLanguage>(),
             mismatches<AppEnums::NoiseFilter, Model::NoiseFilter>(),
             mismatches<AppEnums::SpeakerEngine, Model::SpeakerEngine>(),
             mismatches<AppEnums::ModelMemoryBudget, Model::ModelMemoryBudget>(),
             mismatches<AppEnums::WebSummaryLayout, Model::WebSummaryLayout>(),
             mismatches<AppEnums::SummaryStyle, Model::SummaryStyle>(),
             mismatches<AppEnums::SummaryViewMode, Model::SummaryViewMode>(),
             mismatches<AppEnums::SearchScope, OrvoAnalytics::AnalyticsEvent::SearchScope>(),
             mismatches<AppEnums::ExportDestination,
                        OrvoAnalytics::AnalyticsEvent::ExportDestination>(),
             mismatches<AppEnums::SignInTrigger, OrvoAnalytics::AnalyticsEvent::SignInTrigger>(),
             mismatches<AppEnums::RecordingTrigger,
                        OrvoAnalytics::AnalyticsEvent::RecordingTrigger>(),
         }) {
        wrong.insert(wrong.end(), list.begin(), list.end());
    }
    // Compared with an empty list, so that a failure prints every difference gathered from all the
    // pairs.
    EXPECT_EQ(wrong, std::vector<std::string>{});

    // The width classes go by their labels.
    const QMetaEnum sizes = QMetaEnum::fromType<AppEnums::SizeClass>();
    ASSERT_EQ(sizes.keyCount(), static_cast<int>(Model::allSizeClasses.size()));
    for (Model::SizeClass sizeClass : Model::allSizeClasses) {
        // The raw value of a size class is a number, used here as the position of its key, so each
        // label must stand at the place its number gives.
        EXPECT_EQ(std::string(sizes.key(Model::rawValue(sizeClass))),
                  std::string(Model::label(sizeClass)));
    }
}

}  // namespace
}  // namespace OrvoUI::App
