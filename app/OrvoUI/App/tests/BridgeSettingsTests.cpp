/*
 * Checks that the settings and account areas pass their calls on to the model, and that a refused
 * call returns false or leaves the value alone without giving a signal. The spies are emptied by
 * each take(), so a comparison covers the calls made since the one before. Where an effect lies
 * outside the model, such as cleaning up audio or applying a thread count, the test fills in a
 * model hook and records what it is told. Signing in runs on the test executor, whose clock the
 * test moves by hand.
 */
#include "AreaSignals.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::ContractKit::AppModelTesting;
using SignalCounts = std::map<std::string, int>;

TEST(BridgeSettings, SourcesAndLanguagesReachTheModelAndRefusalsChangeNothing) {
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    AreaSignals spies(bridge);
    SettingsArea& settings = *bridge.settings();

    // Turning off the others' track leaves the microphone as the only source. The model holds both
    // switches as one value, hence the single captureSources signal.
    EXPECT_TRUE(settings.setSource(AppEnums::Track::Others, false));
    EXPECT_EQ(settingsOf(*testing).captureSources(), Model::CaptureSources::microphoneOnly());
    EXPECT_EQ(spies.take(), SignalCounts({{"settings.captureSourcesChanged", 1}}));
    EXPECT_FALSE(settings.microphoneOn() && settings.systemAudioOn());
    // The last source on stays on.
    EXPECT_FALSE(settings.setSource(AppEnums::Track::Me, false));
    EXPECT_TRUE(settings.microphoneOn());
    EXPECT_EQ(spies.take(), SignalCounts{});

    // Languages follow the same rule as the sources: Vietnamese can go, but English is then the
    // last one and is refused. The one signal counted below belongs to the first call.
    EXPECT_TRUE(settings.setLanguage(AppEnums::SpokenLanguage::Vi, false));
    EXPECT_EQ(settings.allowedLanguages(), QStringList({"en"}));
    EXPECT_FALSE(settings.setLanguage(AppEnums::SpokenLanguage::En, false));
    EXPECT_TRUE(settings.isLanguageAllowed(AppEnums::SpokenLanguage::En));
    EXPECT_EQ(spies.take(), SignalCounts({{"settings.allowedLanguagesChanged", 1}}));

    // The clean-up age starts at 30 days and follows the retention setting, so Quarter moves it to
    // 90.
    EXPECT_EQ(settings.cleanUpDays(), 30);
    settings.setAudioRetention(AppEnums::AudioRetention::Quarter);
    EXPECT_EQ(housekeepingOf(*testing).audioRetention.get(), Model::AudioRetention::quarter);
    EXPECT_EQ(settings.cleanUpDays(), 90);

    // Without a model the setters return false and the getters give defaults, not the last values:
    // the languages were down to "en" and read as both again.
    testing.release();
    EXPECT_FALSE(settings.setSource(AppEnums::Track::Others, true));
    EXPECT_TRUE(settings.microphoneOn());
    EXPECT_EQ(settings.audioRetention(), AppEnums::AudioRetention::Forever);
    // The defaults are the model's initial values.
    EXPECT_EQ(settings.allowedLanguages(), QStringList({"vi", "en"}));
    EXPECT_TRUE(settings.systemAudioOn());
}

// The models' threads: "Automatic" (0) or a count up to the machine's
// cores; a count beyond them changes nothing.
TEST(BridgeSettings, TheModelsThreadsReachTheModelWithinTheCores) {
    auto options = AppModelTesting::Options{};
    options.physicalCores = 6;
    AppModelTesting testing(options);
    AppBridge bridge(testing.model);
    AreaSignals spies(bridge);
    SettingsArea& settings = *bridge.settings();
    EXPECT_EQ(settings.modelThreads(), 0);
    EXPECT_EQ(settings.physicalCores(), 6);
    // The automatic count depends on the machine, which is why the test fixes the cores: with 6 of
    // them it is 5.
    EXPECT_EQ(settings.automaticModelThreads(), 5);
    // The value starts at -1, a count the setter refuses, so it cannot be taken for something the
    // hook was told.
    int told = -1;
    hooksOf(*testing).onModelThreadsChange = [&told](int threads) { told = threads; };
    settings.setModelThreads(6);
    EXPECT_EQ(Model::modelThreadsOf(*testing), 6);
    EXPECT_EQ(told, 6);
    EXPECT_EQ(spies.take(), SignalCounts({{"settings.modelThreadsChanged", 1}}));
    // 7 and -1 are the nearest values outside the allowed range of 0 to 6, so an off-by-one at
    // either end would show.
    for (const int refused : {7, -1}) {
        settings.setModelThreads(refused);
        EXPECT_EQ(settings.modelThreads(), 6) << refused;
    }
    EXPECT_EQ(spies.take(), SignalCounts{});
    // Automatic is handed to the hook as 0. Whoever sets the hook has to turn it into a real
    // count.
    settings.setModelThreads(0);
    EXPECT_EQ(told, 0);
}

TEST(BridgeSettings, HousekeepingReportsInAToast) {
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    std::vector<std::int64_t> asked;
    // The hook records the age it is given and returns an empty result, which leads to the toast
    // that reports nothing found.
    hooksOf(*testing).cleanUpAudio = [&asked](std::int64_t days) {
        asked.push_back(days);
        return Model::AudioCleanUp{};
    };
    bridge.settings()->cleanUpAudioNow();
    EXPECT_EQ(asked, std::vector<std::int64_t>({30}));
    EXPECT_EQ(bridge.toast()->text(), "No audio older than 30 days");
}

TEST(BridgeAccount, SignInOpensTheSheetAndSigningInIsStartedNotAwaited) {
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    AreaSignals spies(bridge);
    AccountArea& account = *bridge.account();

    // This call only records where the request came from and opens the sheet. The sign-in itself
    // starts with signInNow.
    account.signIn(AppEnums::SignInTrigger::Settings);
    EXPECT_EQ(account.signInTrigger(), AppEnums::SignInTrigger::Settings);
    EXPECT_EQ(navigationOf(*testing).sheet.get(),
              Model::SheetKind::of(Model::SheetKind::Kind::signIn));
    EXPECT_EQ(spies.take(),
              SignalCounts({{"account.signInTriggerChanged", 1}, {"navigation.sheetChanged", 1}}));

    // The fake service takes two seconds, which leaves a moment to see the state in between.
    // Draining the queue does not move the clock that far, so the state is still SigningIn until
    // the clock is advanced by 2.
    testing.account->signInSeconds = 2;
    account.signInNow("me@example.com", "correct horse", AppEnums::SignInTrigger::Settings);
    testing.executor.drain();
    EXPECT_EQ(account.state(), AppEnums::AccountState::SigningIn);
    testing.executor.advance(2);
    testing.executor.drain();
    EXPECT_TRUE(account.signedIn());
    EXPECT_EQ(account.state(), AppEnums::AccountState::SignedIn);
    EXPECT_FALSE(bridge.navigation()->sheetOpen());
    const SignalCounts after = spies.take();
    // count() on a map is at most 1, so this asks only that the state moved, not how many times.
    EXPECT_GE(after.count("account.stateChanged"), 1u);
    EXPECT_EQ(after.count("navigation.sheetChanged"), 1u);

    // The preference it has already changes nothing.
    account.chooseServer("auto");
    EXPECT_EQ(spies.take(), SignalCounts{});
}

}  // namespace
}  // namespace OrvoUI::App
