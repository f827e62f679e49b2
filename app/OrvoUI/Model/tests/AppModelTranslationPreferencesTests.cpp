// The user's translation preferences in the model: what each assignment
// sets going and tells the one callback, the targets a picker offers, the
// switching of one offered target, cancelling the download, the screen that
// brings back a meeting's stored translations, and the picker's chips.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationLanguageChips.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "TranslationRig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using namespace OrvoUI::Model::TranslationTesting;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using D = TranslationDestination;
using EngineState = TranslationEngineState;
using Plan = ModelResidency::TranslationPlan;
using Languages = std::set<TranslationDestination>;

namespace {

// Every call of the preference callbacks and of the engine hooks the
// observers reach, in order: "saved", "residency", "download", "warmUp",
// and "plan" for each announced re-plan.
struct PreferenceSpy {
    // Holds hook calls and plan announcements in one list, so a test can compare the order across
    // both kinds and not just how often each came.
    std::vector<std::string> calls;
    ChangeCounter<AppModel> changes;
    // Kept so the destructor can end the listening; the connected lambda captures this spy and
    // must not run once the spy is gone.
    QMetaObject::Connection planWatch;

    // Logging starts at construction, so tests stage their starting state first and build the spy
    // last. The lambdas hold the spy's address, so it has to stay where it was built, and it
    // replaces any hooks set earlier. Declared after the rig, it is destroyed before the rig.
    explicit PreferenceSpy(AppModelTesting& rig) : changes(*rig.model) {
        hooksOf(*rig).onTranslationPreferencesChange = [this] { calls.push_back("saved"); };
        hooksOf(*rig).onResidencyChange = [this](const ModelResidency&) {
            calls.push_back("residency");
        };
        hooksOf(*rig).onDownloadTranslator = [this] { calls.push_back("download"); };
        translationsOf(*rig).setWarmUp([this] { calls.push_back("warmUp"); });
        // The model announces changes of many fields through one signal, so the topic is compared
        // and only plan announcements are logged. An assignment that leaves the plan equal is not
        // expected to show up here.
        planWatch = connectChanged(*rig.model, [this](AppModelTopic topic) {
            if (topic == AppModelTranslationTopic::translationPlan) calls.push_back("plan");
        });
    }
    ~PreferenceSpy() { QObject::disconnect(planWatch); }
    // Each comparison adds 0 or 1, so the sum is the number of matching entries; a name that was
    // never logged gives 0.
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }
};

// Everything a target change empties, filled.
void fillPerTargetState(AppModel& model) {
    Staging::set(translationOf(model).translatedParagraphs,
                 std::map<std::string, std::string>{{"p.l1", "Xin chào"}});
    Staging::set(translationOf(model).translatingParagraphs, std::set<std::string>{"p.l2"});
    Staging::set(translationOf(model).failedParagraphs, std::set<std::string>{"p.l3"});
    Staging::set(translationOf(model).translatedSelections,
                 std::map<std::string, TranslationSelection>{{"p.l1", {"Hello", "Xin"}}});
    // These three are written in place through the testing accessors instead of Staging::set, so
    // they are filled without an assignment to an observed field.
    AppModelTesting::paragraphTranslationRequests(model)["p.l2"] = "vi|Hello";
    AppModelTesting::paragraphTranslationResults(model)["p.l1"] = "vi|Hello";
    AppModelTesting::liveTranslationFed(model).insert("l1");
}

}  // namespace

// Pins the defaults that the other tests lean on, such as Vietnamese as the target with Vietnamese
// and English offered. The memory size is passed in so that the residency comparison has a known
// value instead of one taken from the machine running the test.
TEST(AppModelTranslationPreferences, EveryFieldStartsAtItsInitialValue) {
    AppModelTesting rig({.physicalMemory = 24ULL << 30});
    EXPECT_FALSE(translationOf(*rig).autoTranslateTranscript.get());
    EXPECT_EQ(translationOf(*rig).translationDisplayMode.get(), TranslationDisplayMode::sideBySide);
    EXPECT_EQ(translationOf(*rig).translationDestination.get(), D::vietnamese);
    EXPECT_EQ(translationOf(*rig).enabledTranslationLanguages.get(),
              (Languages{D::vietnamese, D::english}));
    EXPECT_FALSE(translationOf(*rig).refineParagraphTranslations.get());
    // The suffix keeps the shift in 64 bits: 24 << 30 is 25,769,803,776, which does not fit in a
    // 32-bit int.
    EXPECT_EQ(modelResidencyOf(*rig), (ModelResidency{ModelMemoryBudget::automatic, 24ULL << 30}));
    EXPECT_EQ(translationOf(*rig).translationPlan.get(), Plan::run);
    EXPECT_FALSE(hooksOf(*rig).onTranslationPreferencesChange);
    EXPECT_FALSE(hooksOf(*rig).onResidencyChange);
    EXPECT_FALSE(translationOf(*rig).translateTexts());
    EXPECT_FALSE(hooksOf(*rig).onDownloadTranslator);
    EXPECT_FALSE(hooksOf(*rig).onLoadTranslator);
    EXPECT_FALSE(hooksOf(*rig).onUnloadTranslator);
    // Unlike the hooks above, this one is filled from the start. ASSERT ends the test here if it
    // is not, since the next line calls it.
    ASSERT_TRUE(hooksOf(*rig).onCancelTranslationDownload);
    hooksOf(*rig).onCancelTranslationDownload();
    // The engine state is read after the default cancel hook has run, so this also shows that
    // calling that hook alone does not move the state.
    EXPECT_EQ(translationOf(*rig).translationEngine.get(), EngineState::loading());
    EXPECT_TRUE(translationOf(*rig).translatedParagraphs.get().empty());
    EXPECT_TRUE(translationOf(*rig).translatingParagraphs.get().empty());
    EXPECT_TRUE(translationOf(*rig).failedParagraphs.get().empty());
    EXPECT_TRUE(translationOf(*rig).translatedSelections.get().empty());
    EXPECT_TRUE(AppModelTesting::paragraphTranslationRequests(*rig).empty());
    EXPECT_TRUE(AppModelTesting::paragraphTranslationResults(*rig).empty());
    EXPECT_TRUE(AppModelTesting::translationRevealTasks(*rig).empty());
    EXPECT_TRUE(AppModelTesting::liveTranslationFed(*rig).empty());
    EXPECT_EQ(AppModelTesting::lastLiveParagraph(*rig), std::nullopt);
    EXPECT_EQ(AppModelTesting::liveTranslationMeetingID(*rig), std::nullopt);
    EXPECT_EQ(AppModelTesting::lastLiveState(*rig), std::nullopt);
    // The coordinator names the target by its short code, not by the enum value, so both forms of
    // the default are checked.
    EXPECT_EQ(translationsOf(*rig).target(), "vi");
    // The keys are compared with literal strings, so renaming one in the model fails here instead
    // of passing unnoticed.
    EXPECT_EQ(AppModelTranslation::autoTranslateKey, "OrvoAutoTranslateTranscript");
    EXPECT_EQ(AppModelTranslation::translationDisplayKey, "OrvoTranslationDisplay");
    EXPECT_EQ(AppModelTranslation::translationDestinationKey, "OrvoTranslationDestination");
    EXPECT_EQ(AppModelTranslation::enabledTranslationLanguagesKey, "OrvoTranslationLanguages");
    EXPECT_EQ(AppModelTranslation::refineParagraphsKey, "OrvoTranslationRefineParagraphs");
}

// A false result means refused. It differs from a request that has nothing to do, which returns
// true further down although it also writes nothing.
TEST(AppModelTranslationPreferences, WithdrawingTheOnlyOfferedTargetIsRefusedAndChangesNothing) {
    AppModelTesting rig;
    Staging::set(translationOf(*rig).enabledTranslationLanguages, Languages{D::english});
    Staging::set(translationOf(*rig).translationDestination, D::english);
    // Built after the two staged assignments, so the empty log below speaks only for the refused
    // call.
    PreferenceSpy spy(rig);

    EXPECT_FALSE(translationOf(*rig).setTranslationLanguage(D::english, false));
    EXPECT_EQ(translationOf(*rig).enabledTranslationLanguages.get(), Languages{D::english});
    EXPECT_EQ(translationOf(*rig).translationDestination.get(), D::english);
    EXPECT_TRUE(spy.calls.empty());
    // Looks beyond the hooks: the refusal must not announce a change of any field to the model's
    // listeners either.
    EXPECT_EQ(spy.changes.total(), 0u);
    // Withdrawing one that is not offered leaves the set as it was, and
    // writes nothing either.
    EXPECT_TRUE(translationOf(*rig).setTranslationLanguage(D::arabic, false));
    EXPECT_TRUE(spy.calls.empty());
}

TEST(AppModelTranslationPreferences, WithdrawingTheTargetMovesItToTheFirstRemainingOne) {
    // One withdrawal with its starting set and target. The saved count tells the two outcomes
    // apart: 2 when both the offered set and the target change, 1 when only the set does.
    struct Case {
        const char* what;
        // A std::set sorts by enum value, so the order written in a case does not matter. With
        // Arabic, Japanese and Thai offered, withdrawing Japanese leaves Thai before Arabic, and
        // Thai becomes the target.
        Languages enabled;
        // May lie outside the offered set, as German does in the third case. Withdrawing English
        // there leaves German alone, because the target moves only when it is itself the language
        // withdrawn.
        D target;
        D withdrawn;
        D after;
        int saved;
    };
    const Case cases[] = {
        {"vi of vi and en",
         {D::vietnamese, D::english},
         D::vietnamese,
         D::vietnamese,
         D::english,
         2},
        {"the first remaining in declaration order",
         {D::arabic, D::japanese, D::thai},
         D::japanese,
         D::japanese,
         D::thai,
         2},
        {"a target offered by other means stays",
         {D::vietnamese, D::english},
         D::german,
         D::english,
         D::german,
         1},
        {"another language keeps the target",
         {D::vietnamese, D::english},
         D::vietnamese,
         D::english,
         D::vietnamese,
         1},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        Staging::set(translationOf(*rig).enabledTranslationLanguages, c.enabled);
        Staging::set(translationOf(*rig).translationDestination, c.target);
        // Has to follow the staging of the target, since moving from the default Vietnamese to
        // Japanese, for example, would empty what was just filled.
        fillPerTargetState(*rig);
        PreferenceSpy spy(rig);

        // Moving the target still counts as success; the result is true in each case here because
        // at least one offered language remains.
        EXPECT_TRUE(translationOf(*rig).setTranslationLanguage(c.withdrawn, false)) << c.what;
        Languages expected = c.enabled;
        expected.erase(c.withdrawn);
        EXPECT_EQ(translationOf(*rig).enabledTranslationLanguages.get(), expected) << c.what;
        EXPECT_EQ(translationOf(*rig).translationDestination.get(), c.after) << c.what;
        EXPECT_EQ(translationsOf(*rig).target(), std::string(rawValue(c.after))) << c.what;
        EXPECT_EQ(spy.count("saved"), c.saved) << c.what;
        // Comparing empty() with this flag tests both directions. Japanese to Thai gives true, so
        // each container must be empty; German staying German gives false, so each must still hold
        // its entries.
        const bool retargeted = c.after != c.target;
        EXPECT_EQ(translationOf(*rig).translatedParagraphs.get().empty(), retargeted) << c.what;
        EXPECT_EQ(translationOf(*rig).translatingParagraphs.get().empty(), retargeted) << c.what;
        EXPECT_EQ(translationOf(*rig).failedParagraphs.get().empty(), retargeted) << c.what;
        EXPECT_EQ(translationOf(*rig).translatedSelections.get().empty(), retargeted) << c.what;
        EXPECT_EQ(AppModelTesting::paragraphTranslationRequests(*rig).empty(), retargeted)
            << c.what;
        EXPECT_EQ(AppModelTesting::paragraphTranslationResults(*rig).empty(), retargeted) << c.what;
        EXPECT_EQ(AppModelTesting::liveTranslationFed(*rig).empty(), retargeted) << c.what;
    }
}

TEST(AppModelTranslationPreferences, ChoicesFollowDeclarationOrderAndAlwaysHoldTheTarget) {
    AppModelTesting rig;
    EXPECT_EQ(translationOf(*rig).translationChoices(),
              (std::vector<D>{D::vietnamese, D::english}));

    // Sets up a target that is not offered: only Vietnamese is in the set while the target is
    // German. The choices must list German anyway, so that the picker can show the current
    // selection.
    Staging::set(translationOf(*rig).enabledTranslationLanguages, Languages{D::vietnamese});
    Staging::set(translationOf(*rig).translationDestination, D::german);
    PreferenceSpy spy(rig);
    EXPECT_TRUE(translationOf(*rig).setTranslationLanguage(D::japanese, true));
    EXPECT_EQ(translationOf(*rig).translationChoices(),
              (std::vector<D>{D::vietnamese, D::japanese, D::german}));
    // Offered, the target is not listed twice, and stays the target.
    EXPECT_TRUE(translationOf(*rig).setTranslationLanguage(D::german, true));
    EXPECT_EQ(translationOf(*rig).translationChoices(),
              (std::vector<D>{D::vietnamese, D::japanese, D::german}));
    // Offering a language never selects it: Japanese and then German were switched on, and the
    // target is still what was staged.
    EXPECT_EQ(translationOf(*rig).translationDestination.get(), D::german);
    // Two saves for two changes of the offered set. The second one counts although the list of
    // choices looks the same before and after, because German was already shown as the target.
    EXPECT_EQ(spy.count("saved"), 2);
    // Enabling one already on writes nothing.
    EXPECT_TRUE(translationOf(*rig).setTranslationLanguage(D::japanese, true));
    EXPECT_EQ(spy.count("saved"), 2);
}

TEST(AppModelTranslationPreferences, AutomaticTranslationDownloadsWarmsUpFeedsThenReplansAndSaves) {
    // An engine state and the full log expected when automatic translation is switched on from it.
    // Only needsDownload starts a download; a running one is not started twice, and a failed one
    // is not retried by this switch.
    struct Case {
        const char* what;
        EngineState state;
        std::vector<std::string> on;
    };
    // Shared by the four states that start no download. The save comes last, so whoever handles it
    // finds the plan already updated.
    const std::vector<std::string> noDownload = {"warmUp", "plan", "saved"};
    const Case cases[] = {
        {"needs download", EngineState::needsDownload(), {"download", "warmUp", "plan", "saved"}},
        {"downloading", EngineState::downloading({}), noDownload},
        {"failed", EngineState::failed("Download interrupted"), noDownload},
        {"unavailable", EngineState::unavailable("Translation model not installed"), noDownload},
        {"loading", EngineState::loading(), noDownload},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        Staging::set(translationOf(*rig).translationEngine, c.state);
        // A stale plan shows each re-plan as an announcement.
        Staging::set(translationOf(*rig).translationPlan, Plan::afterRecording);
        // Created after the engine state and the stale plan are staged, so neither assignment
        // appears in the expected log.
        PreferenceSpy spy(rig);
        Staging::set(translationOf(*rig).autoTranslateTranscript, true);
        EXPECT_EQ(spy.calls, c.on) << c.what;
        // Assigning true again must add nothing, so the same expected list is compared a second
        // time without clearing the log.
        Staging::set(translationOf(*rig).autoTranslateTranscript, true);
        EXPECT_EQ(spy.calls, c.on) << c.what;

        // Switching on has moved the plan to run, so it is made stale again; otherwise re-planning
        // would reach an equal value and announce nothing. The log is cleared after this
        // assignment, not before, because the spy is already listening and would keep its entry.
        Staging::set(translationOf(*rig).translationPlan, Plan::afterRecording);
        spy.calls.clear();
        Staging::set(translationOf(*rig).autoTranslateTranscript, false);
        // Switching off re-plans and saves but neither downloads nor warms up, whatever the engine
        // state.
        EXPECT_EQ(spy.calls, (std::vector<std::string>{"plan", "saved"})) << c.what;
        EXPECT_EQ(translationOf(*rig).translationPlan.get(), Plan::run) << c.what;
    }
}

TEST(AppModelTranslationPreferences, AnEqualAssignmentWritesNothingAndAChangeWritesOnce) {
    AppModelTesting rig;
    PreferenceSpy spy(rig);
    // This and the next four assignments repeat the defaults, each of which has to be recognised
    // as equal for the log to stay empty.
    Staging::set(translationOf(*rig).translationDisplayMode, TranslationDisplayMode::sideBySide);
    Staging::set(translationOf(*rig).refineParagraphTranslations, false);
    Staging::set(translationOf(*rig).enabledTranslationLanguages,
                 Languages{D::vietnamese, D::english});
    Staging::set(translationOf(*rig).translationDestination, D::vietnamese);
    Staging::set(translationOf(*rig).autoTranslateTranscript, false);
    EXPECT_TRUE(spy.calls.empty());

    Staging::set(translationOf(*rig).translationDisplayMode, TranslationDisplayMode::inline_);
    // Compares the whole log, not a count, so a change of display mode may not touch the plan, the
    // residency or the engine.
    EXPECT_EQ(spy.calls, std::vector<std::string>{"saved"});
    Staging::set(translationOf(*rig).refineParagraphTranslations, true);
    EXPECT_EQ(spy.count("saved"), 2);
    // Assigning the set directly drops Vietnamese while it is still the target. Only one save
    // follows, whereas setTranslationLanguage would also move the target and save twice; the
    // target is changed separately below.
    Staging::set(translationOf(*rig).enabledTranslationLanguages, Languages{D::english});
    EXPECT_EQ(spy.count("saved"), 3);
    Staging::set(translationOf(*rig).translationDestination, D::english);
    EXPECT_EQ(spy.count("saved"), 4);
    EXPECT_EQ(translationsOf(*rig).target(), "en");
}

TEST(AppModelTranslationPreferences, TheResidencyReplansAndIsToldOnlyWhenBudgetOrMemoryChange) {
    AppModelTesting rig;
    // Keeps the values handed over, which the spy does not, so the test can check what was told as
    // well as how often.
    std::vector<ModelResidency> told;
    hooksOf(*rig).onResidencyChange = [&](const ModelResidency& residency) {
        told.push_back(residency);
    };
    const ModelResidency start = modelResidencyOf(*rig);
    // Staging the value already in place must not reach the hook.
    ContractKit::AppModelTesting::stageModelResidency(*rig, start);
    EXPECT_TRUE(told.empty());

    // Differs from the start in the budget only, and the next value differs from this one in the
    // memory only, so each part is shown to trigger the hook by itself. The last assignment
    // repeats its predecessor, which leaves two reports from four assignments.
    const ModelResidency smaller{ModelMemoryBudget::gb2, start.physicalMemory};
    ContractKit::AppModelTesting::stageModelResidency(*rig, smaller);
    const ModelResidency otherMachine{ModelMemoryBudget::gb2, 8ULL << 30};
    ContractKit::AppModelTesting::stageModelResidency(*rig, otherMachine);
    ContractKit::AppModelTesting::stageModelResidency(*rig, otherMachine);
    EXPECT_EQ(told, (std::vector<ModelResidency>{smaller, otherMachine}));
}

TEST(AppModelTranslationPreferences, AssigningTheSameEngineAgainFlushesWhatWaited) {
    AppModelTesting rig;
    ScriptedTranslator engine;
    // Kept in a variable so that exactly the same engine can be assigned, taken away and assigned
    // again.
    const auto translate = engine.engine();
    translationOf(*rig).setTranslateTexts(translate);
    // An empty engine takes the place of the first, so the line requested next has nothing to
    // translate it and must wait instead of being dropped.
    translationOf(*rig).setTranslateTexts({});
    translationOf(*rig).translateLines({translationLine("l1", "00:00:01", "Hello")}, std::nullopt,
                                       TranslationCoordinator::Priority::visible);
    // Gives any scheduled work time to run before the check, so the absence of calls means the
    // request is waiting for an engine and not merely for the clock.
    rig.executor.advance(1.0);
    answerEngineCalls(rig);
    EXPECT_TRUE(engine.calls.empty());

    // Nothing is requested a second time; the assignment alone has to send the waiting line, even
    // though this engine was already assigned once.
    translationOf(*rig).setTranslateTexts(translate);
    rig.executor.advance(1.0);
    answerEngineCalls(rig);
    // ASSERT protects the lookup of call 0 below. A count of exactly one also rules out the line
    // being sent twice.
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_EQ(engine.texts(0), std::vector<std::string>{"Hello"});
    EXPECT_EQ(translationsOf(*rig).text("l1"), "T(Hello)");
}

TEST(AppModelTranslationPreferences, CancellingTheDownloadActsOnlyWhileItRuns) {
    // An engine state and whether cancelling acts on it. Only downloading does; for the others the
    // callback stays silent and the state is left as staged.
    struct Case {
        const char* what;
        EngineState state;
        bool cancels;
    };
    const Case cases[] = {
        {"downloading", EngineState::downloading({0.5, 10, 20}), true},
        {"needs download", EngineState::needsDownload(), false},
        {"not loaded", EngineState::notLoaded(), false},
        {"loading", EngineState::loading(), false},
        {"ready", EngineState::ready(), false},
        {"failed", EngineState::failed("Download interrupted"), false},
        {"unavailable", EngineState::unavailable("Translation model not installed"), false},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        std::vector<std::string> order;
        hooksOf(*rig).onCancelTranslationDownload = [&] {
            order.push_back("cancel " + translationOf(*rig).translationEngine.get().label());
        };
        Staging::set(translationOf(*rig).translationEngine, c.state);
        translationOf(*rig).cancelTranslationDownload();
        EXPECT_EQ(order.size(), c.cancels ? 1u : 0u) << c.what;
        // A cancelled download goes back to needsDownload, not to failed, so the user can start it
        // again.
        EXPECT_EQ(translationOf(*rig).translationEngine.get(),
                  c.cancels ? EngineState::needsDownload() : c.state)
            << c.what;
    }
    // The callback runs before the state moves.
    AppModelTesting rig;
    // Stays empty if the callback never runs, so the comparison at the end fails in that case too.
    std::optional<EngineState> seen;
    hooksOf(*rig).onCancelTranslationDownload = [&] {
        seen = translationOf(*rig).translationEngine.get();
    };
    Staging::set(translationOf(*rig).translationEngine, EngineState::downloading({}));
    translationOf(*rig).cancelTranslationDownload();
    // By now the model itself has moved on to needsDownload; the captured value shows that the
    // callback still found the download running.
    EXPECT_EQ(seen, EngineState::downloading({}));
}

namespace {

// Meetings "a" and "b", each with one paragraph whose Vietnamese translation
// is stored; the model starts on `start`.
struct StoredMeetings {
    AppModelTesting rig;

    // The rig is built on the starting screen before either meeting is in the store, so the
    // translations arrive while that screen is already showing.
    explicit StoredMeetings(Screen start) : rig({.screen = std::move(start)}) {
        for (const char* name : {"a", "b"}) {
            const std::string id = name;
            const std::vector<TranscriptLine> lines = {
                translationLine(id + "1", "00:00:01", "Hello from " + id)};
            rig.store->addMeeting(translationMeeting(id), lines);
            // The stored entry needs the span key of the paragraph it belongs to, so the line is
            // grouped first and the key computed from the result rather than written by hand.
            const TranscriptParagraph paragraph = standardGrouping(lines).at(0);
            // Stored under the line's id, such as a1, while the model shows the restored text
            // under the paragraph's id, p.a1.
            rig.store->storeParagraphTranslation(
                id, "vi", id + "1",
                {"Xin chào " + id, AppModelTranslation::spanKey(paragraph, "vi"), "en"});
        }
    }
    // The restored paragraphs, emptied for the next step.
    std::map<std::string, std::string> takeRestored() {
        // Copied before the field is emptied below. Without the emptying, text left from one step
        // would look as if the next step had restored it.
        std::map<std::string, std::string> restored =
            translationOf(*rig).translatedParagraphs.get();
        Staging::set(translationOf(*rig).translatedParagraphs,
                     std::map<std::string, std::string>{});
        return restored;
    }
};

}  // namespace

TEST(AppModelTranslationPreferences, ShowingAMeetingOrAnotherOfItsTabsRestoresItsTranslations) {
    using Shown = std::map<std::string, std::string>;
    StoredMeetings world(Screen::detail("a", DetailTab::summary));
    // Nothing is restored merely because the model started on this meeting; it takes a change of
    // screen.
    EXPECT_EQ(world.takeRestored(), Shown{});

    Staging::set(navigationOf(*world.rig).screen, Screen::detail("a", DetailTab::transcript));
    EXPECT_EQ(world.takeRestored(), (Shown{{"p.a1", "Xin chào a"}}));
    // The same meeting and tab again is an equal assignment, so nothing comes back, even though
    // the field was emptied in between.
    Staging::set(navigationOf(*world.rig).screen, Screen::detail("a", DetailTab::transcript));
    EXPECT_EQ(world.takeRestored(), Shown{});
    navigationOf(*world.rig).setDetailTab(DetailTab::summary);
    EXPECT_EQ(world.takeRestored(), (Shown{{"p.a1", "Xin chào a"}}));
    // Moving to another meeting brings back only that meeting's paragraph; a's entry must not
    // appear beside it.
    navigationOf(*world.rig).openMeeting("b", DetailTab::summary);
    EXPECT_EQ(world.takeRestored(), (Shown{{"p.b1", "Xin chào b"}}));
    // Home shows no meeting, so there is nothing to restore. Going back then returns to b and
    // restores its paragraph again, just as opening it did.
    navigationOf(*world.rig).go(Screen{Screen::Kind::home});
    EXPECT_EQ(world.takeRestored(), Shown{});
    navigationOf(*world.rig).back();
    EXPECT_EQ(world.takeRestored(), (Shown{{"p.b1", "Xin chào b"}}));
}

// Runs with the preference and residency hooks empty, so each assignment must cope with having no
// one to tell while still updating the plan and the target.
TEST(AppModelTranslationPreferences, StoredValuesAppliedAtLaunchRetargetWithoutDownloadOrWrite) {
    AppModelTesting rig;
    int downloads = 0;
    // Installed only to prove that it stays unused: automatic translation is switched on while the
    // engine is loading, and only needsDownload starts a download.
    hooksOf(*rig).onDownloadTranslator = [&] { ++downloads; };
    // Made stale so that reaching run at the end proves the assignments re-planned.
    Staging::set(translationOf(*rig).translationPlan, Plan::afterRecording);
    // What the composition root applies before it installs the callbacks.
    Staging::set(translationOf(*rig).autoTranslateTranscript, true);
    Staging::set(translationOf(*rig).translationDisplayMode,
                 TranslationDisplayMode::translationOnly);
    Staging::set(translationOf(*rig).refineParagraphTranslations, true);
    ContractKit::AppModelTesting::stageModelResidency(
        *rig, ModelResidency{ModelMemoryBudget::gb4, 16ULL << 30});
    Staging::set(translationOf(*rig).enabledTranslationLanguages, Languages{D::english, D::french});
    Staging::set(translationOf(*rig).translationDestination, D::french);
    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(translationOf(*rig).translationEngine.get(), EngineState::loading());
    EXPECT_EQ(translationOf(*rig).translationPlan.get(), Plan::run);
    EXPECT_EQ(translationsOf(*rig).target(), "fr");
    EXPECT_FALSE(hooksOf(*rig).onTranslationPreferencesChange);
    EXPECT_FALSE(hooksOf(*rig).onResidencyChange);
}

TEST(AppModelTranslationPreferences, EachChipSaysWhatATapWouldDo) {
    // An offered set, the language whose chip is examined, and what that chip must say. The help
    // text describes the effect of a tap, so it is the opposite of the current state: an offered
    // language reads Hide, the others read Offer.
    struct Case {
        const char* what;
        Languages enabled;
        D language;
        bool on;
        // True only for the single language still on, whose withdrawal the model refuses. With
        // English alone offered, English is last, while Vietnamese is simply off and can be added.
        bool last;
        const char* help;
        const char* value;
    };
    const Case cases[] = {
        {"on, not last",
         {D::english, D::vietnamese},
         D::english,
         true,
         false,
         "Hide English in Translate to",
         "On"},
        {"off",
         {D::english, D::vietnamese},
         D::arabic,
         false,
         false,
         "Offer Arabic in Translate to",
         "Off"},
        {"last", {D::english}, D::english, true, true, "At least one language stays on", "On"},
        {"off beside the last",
         {D::english},
         D::vietnamese,
         false,
         false,
         "Offer Vietnamese in Translate to",
         "Off"},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        Staging::set(translationOf(*rig).enabledTranslationLanguages, c.enabled);
        const auto chips =
            translationLanguageChips(translationOf(*rig).enabledTranslationLanguages.get());
        // There is a chip for each language, offered or not. ASSERT stops before the lookup below,
        // which would throw if the list were too short.
        ASSERT_EQ(chips.size(), 15u) << c.what;
        // Uses the enum value as an index, which works because the chips follow declaration order
        // starting at zero: Vietnamese is 0, English 1 and Arabic 14.
        const TranslationLanguageChip& chip = chips.at(static_cast<std::size_t>(c.language));
        EXPECT_EQ(chip.destination, c.language) << c.what;
        EXPECT_EQ(chip.on, c.on) << c.what;
        EXPECT_EQ(chip.last, c.last) << c.what;
        EXPECT_EQ(chip.help, c.help) << c.what;
        EXPECT_EQ(chip.value, c.value) << c.what;
    }
    std::vector<D> order;
    // Only Hindi is on here, yet it keeps its place near the end, so the order does not depend on
    // which languages are offered.
    for (const auto& chip : translationLanguageChips(Languages{D::hindi})) {
        order.push_back(chip.destination);
    }
    EXPECT_EQ(order, (std::vector<D>{D::vietnamese, D::english, D::chinese, D::japanese, D::korean,
                                     D::french, D::german, D::spanish, D::portuguese, D::italian,
                                     D::russian, D::thai, D::indonesian, D::hindi, D::arabic}));
}
