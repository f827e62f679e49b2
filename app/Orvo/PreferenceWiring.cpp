/*
 * Carries stored settings into the model and installs the hooks that store later changes. Most
 * settings are a Row, whose `load` reads the value and whose `keep` installs the hook; the
 * translation settings instead share one hook that stores them together. applyCapturePreferences
 * runs these in an order that puts each value in place before its own hook exists. The hooks share
 * ownership of the Settings object, so it lives as long as they do. applyAudioRetention does the
 * same for the retention setting, adds the clean-up hooks, and hands the launch's deletions to
 * coroutines that run them in the background.
 */
#include "Orvo/PreferenceWiring.h"

#include "Orvo/FailureText.h"
#include "Orvo/ModelBundleInstaller.h"

#include "Log/Log.h"
#include "OrvoCapture/LinuxDeviceStatus.h"
#include "OrvoCapture/SpeechModels.h"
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
#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/MeetingsFlattening.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/SidebarOutlineState.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUpdates/AppBundleInfo.h"
#include "RawValue/RawValue.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Orvo {

using namespace OrvoUI::Model;

namespace {

const platform::Logger& wiringLog() {
    static const platform::Logger& logger = platform::appLogger("app");
    return logger;
}

// One setting: how it is read into the model (`ui`: a UI-test run) and the
// hook that writes its changes. A row without `load` in UI tests keeps the
// model's own value there.
struct Row {
    // The layout rows ignore `ui`, because applyCapturePreferences reaches them only outside UI
    // tests.
    std::function<void(AppModel&, Settings&, bool ui)> load;
    // Takes the shared pointer, not a reference, because the hook it installs holds on to the
    // settings after the call has returned.
    std::function<void(AppModel&, const std::shared_ptr<Settings>&)> keep;
};

bool booleanOr(const Settings& settings, std::string_view key, bool fallback) {
    // Only a missing value gives the fallback: a stored false stays false even where the fallback
    // is true.
    return settings.boolean(key).value_or(fallback);
}

template <class E>
E rawValueOr(const Settings& settings, std::string_view key, E fallback) {
    // Falls back in two cases, when no string is stored and when the string names no value of E.
    // The stored text is left alone in both.
    const auto stored = settings.string(key);
    if (!stored) return fallback;
    return platform::fromRawValue<E>(*stored).value_or(fallback);
}

// A Boolean under its own key, read as such and written back as such.
// `write` stores it through the operation of the field's area.
template <class Write>
Row booleanRow(Write write, std::function<void(bool)> AppModelHooks::*hook, std::string_view key,
               bool fallback, std::optional<bool> uiValue) {
    // Both lambdas copy what they need, since they outlive this call. `key` is copied as a view,
    // so the text behind it must live as long as the hook; the callers pass the model areas' key
    // constants.
    return {[=](AppModel& model, Settings& settings, bool ui) {
                // In a UI test the stored value is not read at all. With `uiValue` true the model
                // gets true even if false is stored; with none the model is not touched.
                if (ui && !uiValue) return;
                std::invoke(write, model, ui ? *uiValue : booleanOr(settings, key, fallback));
            },
            [=](AppModel& model, const std::shared_ptr<Settings>& settings) {
                // `hook` points to a member of AppModelHooks, so one function can fill a different
                // field for each row. Whatever the field held before is replaced.
                hooksOf(model).*hook = [settings, key](bool on) { settings->setBoolean(key, on); };
            }};
}

void keepTranslationPreferences(AppModel& model, const std::shared_ptr<Settings>& settings) {
    // The hook sits among the model's own hooks, so it holds the model weakly: a shared pointer
    // here would let the model keep itself alive.
    hooksOf(model).onTranslationPreferencesChange = [settings, weak = weakOf(model)] {
        const auto model = weak.lock();
        if (!model) return;
        // The hook is not told which setting changed, so it reads all seven from the model and
        // writes them all. A translation setting added to the model must be added here too, or its
        // changes are not stored.
        settings->setBoolean(AppModelAsk::suggestAnswersKey, askOf(*model).suggestAnswers.get());
        settings->setBoolean(AppModelAsk::agentEnabledKey, askOf(*model).agentEnabled.get());
        settings->setBoolean(AppModelTranslation::autoTranslateKey,
                             translationOf(*model).autoTranslateTranscript.get());
        settings->setString(AppModelTranslation::translationDisplayKey,
                            platform::rawValue(translationOf(*model).translationDisplayMode.get()));
        settings->setString(AppModelTranslation::translationDestinationKey,
                            platform::rawValue(translationOf(*model).translationDestination.get()));
        std::vector<std::string> languages;
        for (const auto destination : translationOf(*model).enabledTranslationLanguages.get())
            languages.emplace_back(platform::rawValue(destination));
        // Sorted by code, so the same choice of languages is stored as the same list whatever
        // order the model gives them in.
        std::sort(languages.begin(), languages.end());
        settings->setStringArray(AppModelTranslation::enabledTranslationLanguagesKey, languages);
        settings->setBoolean(AppModelTranslation::refineParagraphsKey,
                             translationOf(*model).refineParagraphTranslations.get());
    };
}

// Rows 1 to 4: the capture settings, through the model's setters.
std::vector<Row> captureRows() {
    // The capture rows are used twice by applyCapturePreferences: all are loaded first, and their
    // hooks are installed as its last step.
    return {
        {[](AppModel& model, Settings& settings, bool ui) {
             settingsOf(model).setCaptureSources(ui ? CaptureSources::both()
                                                    : CaptureSources::saved(settings));
         },
         [](AppModel& model, const std::shared_ptr<Settings>& settings) {
             // The hook is handed the new value, so it captures the settings alone and needs no
             // way back to the model.
             hooksOf(model).onCaptureSourcesChange = [settings](const CaptureSources& sources) {
                 sources.save(*settings);
             };
         }},
        {[](AppModel& model, Settings& settings, bool ui) {
             settingsOf(model).setAllowedLanguages(ui ? defaultAllowedSpokenLanguages()
                                                      : savedAllowedSpokenLanguages(settings));
         },
         [](AppModel& model, const std::shared_ptr<Settings>& settings) {
             hooksOf(model).onAllowedLanguagesChange =
                 [settings](const std::set<SpokenLanguage>& allowed) {
                     saveAllowedSpokenLanguages(allowed, *settings);
                 };
         }},
        {[](AppModel& model, Settings& settings, bool ui) {
             // A UI test takes true here without reading the setting, as `||` stops at `ui`.
             settingsOf(model).setKeepSpeechModelsLoaded(
                 ui || SpeechModelState::savedKeepLoaded(settings));
         },
         [](AppModel& model, const std::shared_ptr<Settings>& settings) {
             hooksOf(model).onKeepSpeechModelsLoadedChange = [settings](bool keep) {
                 settings->setBoolean(SpeechModelState::keepLoadedKey, keep);
             };
         }},
        {[](AppModel& model, Settings& settings, bool ui) {
             settingsOf(model).setCaptureFrontEnd(ui ? CaptureFrontEnd::standard()
                                                     : CaptureFrontEnd::saved(settings));
         },
         [](AppModel& model, const std::shared_ptr<Settings>& settings) {
             hooksOf(model).onCaptureFrontEndChange = [settings](const CaptureFrontEnd& frontEnd) {
                 frontEnd.save(*settings);
             };
         }},
    };
}

// Rows 15 to 20: the layout, read and kept outside UI tests only.
std::vector<Row> layoutRows() {
    // The hooks copy the settings pointer and refer to nothing in their row, so the caller may
    // drop this vector once `keep` has run.
    return {
        booleanRow(
            [](AppModel& model, bool expanded) { navigationOf(model).expandWorkspaces(expanded); },
            &AppModelHooks::onWorkspaceExpandedChange, AppModelNavigation::workspaceExpandedKey,
            true, std::nullopt),
        {[](AppModel& model, Settings& settings, bool) {
             // Only the exact text "document" selects the document view. A missing value compares
             // unequal to it and so gives the overview, as does an unknown one.
             summariesOf(model).showSummaryAs(
                 settings.string(AppModelSummaries::summaryViewModeKey) == "document"
                     ? SummaryViewMode::document
                     : SummaryViewMode::overview);
         },
         [](AppModel& model, const std::shared_ptr<Settings>& settings) {
             hooksOf(model).onSummaryViewModeChange = [settings](SummaryViewMode mode) {
                 settings->setString(AppModelSummaries::summaryViewModeKey,
                                     platform::rawValue(mode));
             };
         }},
        {[](AppModel& model, Settings& settings, bool) {
             summariesOf(model).layWebSummaryOut(rawValueOr(
                 settings, AppModelSummaries::webSummaryLayoutKey, WebSummaryLayout::report));
         },
         [](AppModel& model, const std::shared_ptr<Settings>& settings) {
             hooksOf(model).onWebSummaryLayoutChange = [settings](WebSummaryLayout layout) {
                 settings->setString(AppModelSummaries::webSummaryLayoutKey,
                                     platform::rawValue(layout));
             };
         }},
        {[](AppModel& model, Settings& settings, bool) {
             // The optional is passed on as it is, which leaves the layout for a missing value to
             // storedMeetingsLayout.
             navigationOf(model).showMeetingsAs(
                 storedMeetingsLayout(settings.string(AppModelNavigation::meetingsLayoutKey)));
         },
         [](AppModel& model, const std::shared_ptr<Settings>& settings) {
             hooksOf(model).onMeetingsLayoutChange = [settings](MeetingsLayout layout) {
                 settings->setString(AppModelNavigation::meetingsLayoutKey,
                                     platform::rawValue(layout));
             };
         }},
        {[](AppModel& model, Settings& settings, bool) {
             workspacesOf(model).restoreSidebarOutline(SidebarOutlineState::saved(settings));
         },
         [](AppModel& model, const std::shared_ptr<Settings>& settings) {
             hooksOf(model).onSidebarOutlineChange =
                 [settings](const SidebarOutlineState& outline) { outline.save(*settings); };
         }},
        {[](AppModel& model, Settings& settings, bool) {
             // A missing scale becomes 0 and then, like a negative one, 1.0; a stored 1.25 stays
             // 1.25. No upper limit is applied here.
             const double scale = settings.number(AppModelLayout::uiScaleKey).value_or(0);
             layoutOf(model).scaleUI(scale > 0 ? scale : 1.0);
         },
         [](AppModel& model, const std::shared_ptr<Settings>& settings) {
             hooksOf(model).onUIScaleChange = [settings](double scale) {
                 settings->setNumber(AppModelLayout::uiScaleKey, scale);
             };
         }},
    };
}

void loadTranslationPreferences(AppModel& model, Settings& settings, bool ui) {
    // Answer suggestions keep the user's choice in UI tests too.
    askOf(model).offerSuggestedAnswers(booleanOr(settings, AppModelAsk::suggestAnswersKey, true));
    // Fixed values, so that what a machine has stored cannot change a test's result. A new
    // preference read below this block needs its own fixed value inside it.
    if (ui) {
        askOf(model).enableAgent(false);
        translationOf(model).translateTranscriptAutomatically(false);
        translationOf(model).showTranslations(TranslationDisplayMode::sideBySide);
        translationOf(model).refineParagraphs(false);
        return;
    }
    askOf(model).enableAgent(booleanOr(settings, AppModelAsk::agentEnabledKey, false));
    translationOf(model).translateTranscriptAutomatically(
        booleanOr(settings, AppModelTranslation::autoTranslateKey, false));
    // The display mode goes through its own reader for saved text instead of rawValueOr. Missing
    // text and text that reader does not accept both end as side by side.
    const auto display = settings.string(AppModelTranslation::translationDisplayKey);
    translationOf(model).showTranslations(
        (display ? translationDisplayModeFromSaved(*display) : std::nullopt)
            .value_or(TranslationDisplayMode::sideBySide));
    translationOf(model).refineParagraphs(
        booleanOr(settings, AppModelTranslation::refineParagraphsKey, false));
}

void loadTranslationTargets(AppModel& model, const Settings& settings) {
    // Runs in UI tests as well. With no list stored, the model's own languages stay.
    if (const auto stored =
            settings.stringArray(AppModelTranslation::enabledTranslationLanguagesKey)) {
        std::set<TranslationDestination> enabled;
        for (const auto& code : *stored) {
            // Unknown codes are dropped one at a time: a list of two known codes and one unknown
            // offers the two.
            if (const auto destination = platform::fromRawValue<TranslationDestination>(code))
                enabled.insert(*destination);
        }
        // An empty list, or one with no known code, is treated like a missing one, so loading
        // never leaves the user with an empty choice of languages.
        if (!enabled.empty()) translationOf(model).offerTranslationLanguages(std::move(enabled));
    }
    translationOf(model).translateInto(rawValueOr(settings,
                                                  AppModelTranslation::translationDestinationKey,
                                                  TranslationDestination::vietnamese));
}

// The folder and the cache are taken by value because the coroutine is suspended while the
// deletion runs, and by then the caller's copies may be gone. The executor is a reference and must
// outlive the task.
QCoro::Task<void> launchCleanUp(OrvoRuntime::MainExecutor& executor,
                                std::filesystem::path dataFolder, bool firstLaunchOfBuild,
                                std::optional<std::filesystem::path> speechCache) {
    // A deletion that fails frees nothing; the next launch tries again.
    auto job = [dataFolder, firstLaunchOfBuild, speechCache]() -> std::int64_t {
        // Every exception ends here as 0 bytes, so a folder that cannot be read neither fails the
        // task nor reaches the log below.
        try {
            return removeModelDownloads(dataFolder, firstLaunchOfBuild, speechCache);
        } catch (...) {
            return 0;
        }
    };
    // Awaited as a named value: g++ 12 mishandles a temporary lambda inside
    // a co_await expression.
    auto removal = executor.runInBackground(std::move(job));
    const std::int64_t freed = co_await removal;
    if (freed > 0)
        wiringLog().info("update cleanup freed {} bytes of unused models", platform::pub(freed));
}

QCoro::Task<void> retentionPass(OrvoRuntime::MainExecutor& executor,
                                std::shared_ptr<OrvoStore::OrvoStore> store,
                                std::optional<std::int64_t> keepDays) {
    // The job holds its own shared pointer, so the library stays open until the pass has ended,
    // even if the rest of the app lets go of it.
    auto job = [store, keepDays] { store->applyAudioRetention(keepDays, true); };
    auto pass = executor.runInBackground(std::move(job));
    // The try is placed around the await, where a failure of the background job comes back. It is
    // logged and goes no further: a failed pass does not disturb the launch.
    try {
        co_await pass;
    } catch (const std::exception& error) {
        wiringLog().error("audio retention failed: {}", platform::pub(failureText(error)));
    }
}

}  // namespace

// `settings` must not be null: it is dereferenced at once, and the hooks keep copies of it.
void applyCapturePreferences(AppModel& model, std::shared_ptr<Settings> settings, bool uiTesting) {
    Settings& stored = *settings;
    // Every value is in place before any hook that writes: loading writes
    // nothing back.
    const auto capture = captureRows();
    // The capture settings go in first, in the order of the rows. Their hooks wait until the end
    // of the function, so none of the setters called meanwhile can store anything through them.
    for (const auto& row : capture) row.load(model, stored, uiTesting);

    const Row paragraphs = booleanRow(
        [](AppModel& model, bool group) { settingsOf(model).groupParagraphs(group); },
        &AppModelHooks::onGroupParagraphsChange, AppModelSettings::groupParagraphsKey, true, true);
    const Row citations =
        booleanRow([](AppModel& model, bool shown) { summariesOf(model).showCitations(shown); },
                   &AppModelHooks::onShowWebCitationsChange, AppModelSummaries::showWebCitationsKey,
                   false, false);
    paragraphs.load(model, stored, uiTesting);
    citations.load(model, stored, uiTesting);
    loadTranslationPreferences(model, stored, uiTesting);
    if (!uiTesting) {
        // Needs the physical memory in the model's environment, so that must be filled in before
        // this function is called. The hook comes after the limit is set; the other way round,
        // applying the stored budget could write it back.
        limitModelResidency(model,
                            ModelResidency{.budget = savedModelMemoryBudget(stored),
                                           .physicalMemory = environmentOf(model).physicalMemory});
        hooksOf(model).onResidencyChange = [settings](const ModelResidency& residency) {
            // Only the budget is the user's choice. The physical memory belongs to the machine and
            // is taken afresh at each start.
            saveModelMemoryBudget(residency.budget, *settings);
        };
    }
    loadTranslationTargets(model, stored);
    // UI tests stop here, before the first hook that stores a setting. Anything added below does
    // not run in them; anything added above does, and must not write.
    if (uiTesting) return;

    paragraphs.keep(model, settings);
    citations.keep(model, settings);
    // Unlike the capture rows, each layout row is loaded and hooked in one turn. Within a row the
    // load has to come first, or restoring a value would store it again.
    for (const auto& row : layoutRows()) {
        row.load(model, stored, false);
        row.keep(model, settings);
    }
    keepTranslationPreferences(model, settings);
    for (const auto& row : capture) row.keep(model, settings);
}

void applyAudioRetention(AppModel& model, OrvoRuntime::MainExecutor& executor,
                         std::shared_ptr<Settings> settings, AudioRetentionSetup setup) {
    // Without a `later` the work runs inside this call. Both branches must have the same type,
    // hence the lambda wrapped in a std::function.
    const auto later = setup.later ? setup.later
                                   : std::function<void(std::function<void()>)>(
                                         [](std::function<void()> work) { work(); });
    if (setup.uiTesting) {
        // Nothing expires by age in a UI test, whatever is stored, and with no hook a change made
        // during the test is not saved.
        housekeepingOf(model).keepAudio(AudioRetention::forever_);
    } else {
        housekeepingOf(model).keepAudio(savedAudioRetention(*settings));
        hooksOf(model).onAudioRetentionChange = [settings](AudioRetention retention) {
            saveAudioRetention(retention, *settings);
        };
    }
    if (setup.dataFolder) {
        // Copies the folder and the cache, since `setup` ends with this call while the hook stays.
        // It is installed in UI tests too; only the launch's own clean-up is left out there.
        hooksOf(model).cleanUpModels = [folder = *setup.dataFolder, cache = setup.speechCache] {
            // Only the user's clean-up takes what a speech setup left: a
            // partial download resumes from it at the next try.
            std::int64_t freed = removeModelDownloads(folder, true, cache);
            if (cache) freed += OrvoCapture::SpeechModels::removeSetupFiles(*cache);
            return freed;
        };
        if (!setup.uiTesting) {
            // Noting this build writes the settings file, synced to disk:
            // that waits for the window too.
            later([&executor, folder = *setup.dataFolder, settings, build = setup.buildMark,
                   cache = setup.speechCache] {
                // Asked here and not in the background job, so the worker gets a plain bool and
                // never touches the settings.
                const bool firstLaunch = ModelBundleInstaller::isFirstLaunchOfThisBuild(
                    build, *settings, lastLaunchedBuildKey);
                OrvoRuntime::spawn(launchCleanUp(executor, folder, firstLaunch, cache),
                                   "launch clean-up");
            });
        }
    }
    // Without a library the model's audio clean-up hook stays unset and no retention pass is
    // started.
    if (!setup.store) return;
    // Held weakly, so that the model's hook does not keep the library open. Once the library is
    // gone, the hook reports an empty result.
    hooksOf(model).cleanUpAudio = [weak = std::weak_ptr<OrvoStore::OrvoStore>(setup.store)](
                                      std::int64_t keptDays) -> OrvoUI::Model::AudioCleanUp {
        const auto store = weak.lock();
        if (!store) return {};
        // Times are in seconds and a day has 86400 of them: keeping 30 days puts the limit
        // 2,592,000 seconds before the library's present time.
        const auto expired =
            store->expireAudio(store->now() - static_cast<double>(keptDays) * 86400);
        return {expired.meetings, expired.keptWithoutTranscript};
    };
    // The days are the model's now, read before the pass leaves the thread;
    // the pass holds the library weakly until it starts.
    later([&executor, library = std::weak_ptr<OrvoStore::OrvoStore>(setup.store),
           keptDays = days(housekeepingOf(model).audioRetention.get())] {
        // If the library was closed before the window showed, the pass is dropped. Otherwise the
        // task takes a shared pointer and keeps it open to the end. UI tests come through here as
        // well, with the forever setting from above.
        if (const auto store = library.lock())
            OrvoRuntime::spawn(retentionPass(executor, store, keptDays), "audio retention");
    });
}

std::string currentBuildMark() {
    const auto info = OrvoUpdates::AppBundleInfo::current(OrvoUpdates::AppBundle::main());
    // Version 2.1 with build 45 gives "2.1 (45)". A change in either part gives a different mark,
    // so a rebuilt version counts as a new build.
    return info.version + " (" + std::to_string(ModelBundleInstaller::appBuild()) + ")";
}

std::int64_t removeModelDownloads(const std::filesystem::path& dataFolder, bool unusedFolders,
                                  const std::optional<std::filesystem::path>& speechCache) {
    // Runs up to three removals in turn and adds up their bytes. An exception from one of them
    // skips those after it and leaves through the caller, which launchCleanUp catches.
    std::int64_t freed =
        ModelBundleInstaller::removeDownloads(dataFolder / "ModelBundles", std::nullopt);
    if (unusedFolders) freed += OrvoCapture::LinuxDeviceStatus::removeUnusedModels(dataFolder);
    // The age limit spares an import that is still at work: leftovers touched 3 minutes ago stay,
    // those untouched for 20 go.
    if (speechCache)
        freed += OrvoCapture::SpeechModels::removeImportLeftovers(*speechCache,
                                                                  std::chrono::minutes(10));
    return freed;
}

}  // namespace Orvo
