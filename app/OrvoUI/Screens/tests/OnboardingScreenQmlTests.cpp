// The first-run screen in a window over the kit's scripted model: the
// footer's controls per step, Return and its exceptions, the Ready page's
// order of completion, hook and navigation, the demo flow's glossary and
// speech pages, the permissions page per microphone state with the sound
// settings opener, the speech files card, the translation prompt, the
// languages page and the AI page's sign-in form.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/SoundSettings.h"
#include "OrvoUI/App/WebPage.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelOnboarding.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeechModelSources.h"
#include "OrvoUI/Screens/Onboarding/OnboardingPresenter.h"
#include "OrvoUI/Screens/tests/EnteredScreenPage.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/LogCapture.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AccountState;
using Model::MicrophonePermission;
using Model::ModelSetup;
using Model::SpeechModelStatus;
using Model::TranslationEngineState;
using Model::ContractKit::AppModelTesting;

// Records what would start; finds only the programs it is given.
class RecordingLauncher final : public App::ProgramLauncher {
  public:
    // Takes bare program names. Those not in the list count as not installed, so an empty list
    // stages a desktop with none of them.
    explicit RecordingLauncher(QStringList installed) : installed_(std::move(installed)) {}
    // Builds the path from the name without looking at the disk, so "pavucontrol" gives
    // "/usr/bin/pavucontrol" on whatever machine runs the test. An empty string is the answer for
    // a program that was not listed.
    QString find(const QString& program) const override {
        return installed_.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
    }
    // Keeps the path and its arguments as one line joined by spaces, which is the form the tests
    // compare with. It reports success each time; only run() can stage a failure.
    bool startDetached(const QString& path, const QStringList& arguments) override {
        started.push_back((QStringList{path} + arguments).join(QLatin1Char(' ')));
        return true;
    }
    // Calls done before returning, so the outcome is known within the same click and no waiting is
    // needed. The command is recorded first, so done already finds it in started.
    void run(const QString& path, const QStringList& arguments,
             std::function<void(bool)> done) override {
        started.push_back((QStringList{path} + arguments).join(QLatin1Char(' ')));
        done(runSucceeds);
    }
    // Filled by both startDetached() and run() in call order. An entry does not tell which of the
    // two was used.
    std::vector<QString> started;
    // How a program run to its end ends.
    bool runSucceeds = true;

  private:
    QStringList installed_;
};

// An empty list means that all speech files are in place; {"asr"} is the tests' usual way to have
// one missing. The byte count matters only where a test looks at sizes.
SpeechModelStatus onboardingSpeech(std::vector<std::string> missing, std::int64_t bytes = 0) {
    return SpeechModelStatus{"Standard", std::move(missing), bytes, {}};
}

// The screen at `width` over a model on `step` (the demo library with
// `sample`), signed in with the speech files in place unless `prepare`
// says otherwise.
struct OnboardingRig {
    // The order in the body matters. Defaults come first, then the step, then prepare, and only
    // after that is the QML loaded. So prepare can override a default and the screen starts out in
    // the prepared state, but neither screen nor presenter exists yet while prepare runs.
    explicit OnboardingRig(std::int64_t step, bool sample = false,
                           const std::function<void(AppModelTesting&)>& prepare = {},
                           double width = 1000, DesignSystem::EnvironmentOverrides environment = {},
                           int height = 720)
        : testing(options(sample)), bridge(testing.model) {
        testing.account->setAccountState(AccountState::signedIn("Ann", "ann@example.com"));
        testing.device->setSpeechModels(onboardingSpeech({}));
        // Writes the step straight into the model before the screen is created, so the test opens
        // on that page without walking through the earlier ones.
        Staging::set(onboardingOf(*testing).onboardingStep, step);
        // An empty std::function throws when called, and the default argument is an empty one.
        if (prepare) prepare(testing);
        // The size class is derived from the width here and not by the window: 420 gives XS, while
        // 976, 1000 and 1024 give M.
        bridge.layout()->setSizeClass(width < 600 ? App::AppEnums::SizeClass::XS
                                                  : App::AppEnums::SizeClass::M);
        harness.setEnvironment(environment);
        // Must come before loadInline, so that the engine already has the bridge when the screen's
        // QML is created.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(
            TestPages::enteredScreenPage(width, height, "Component { OnboardingScreen {} }"));
        // The screen is read from the root only after this property is set and a draw has passed;
        // keep these three steps in order.
        root->setProperty("entered", true);
        draw();
        // Null when the page produced no screen. Tests that use the pointer check it first, and
        // the presenter below stays null along with it.
        screen = root->property("screen").value<QQuickItem*>();
        presenter = screen ? screen->property("presenter").value<OnboardingPresenter*>() : nullptr;
    }

    // Static because the constructor's initializer list calls it before any member of the rig
    // exists.
    static AppModelTesting::Options options(bool sample) {
        AppModelTesting::Options options;
        options.screen = Model::Screen{Model::Screen::Kind::onboarding};
        options.sampleStore = sample;
        return options;
    }

    // Settling alone does not run what was posted to the test executor. The first settle lets the
    // QML finish what it has begun, runQueued carries out the posted work, and the second settle
    // brings the resulting changes to the screen.
    void draw() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    // False for a control that is hidden and also for one that does not exist. A test that needs
    // the difference has to look at item() or textOf().
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // Returns "(missing)" for an object that is not there, which keeps it apart from one whose
    // text is empty. Visibility is not considered, so a hidden text is returned too.
    QString textOf(const QString& name) const {
        QObject* found = harness.find(name);
        return found ? found->property("text").toString() : QStringLiteral("(missing)");
    }
    // Clicks with the mouse and then draws, so callers can check the result at once. A failed
    // ASSERT leaves only this helper; the test that called it goes on.
    void press(const QString& name) {
        QQuickItem* found = item(name);
        ASSERT_TRUE(found) << name.toStdString();
        harness.click(found);
        draw();
    }

    // The order of these members is part of the design. The bridge is built from testing.model, so
    // testing has to come first; destruction runs backwards, so the harness with its QML goes
    // before the bridge and the model that the QML reads.
    AppModelTesting testing;
    App::AppBridge bridge;
    Testing::QmlHarness harness;
    // This and the two pointers below are not owned by the rig. They point into the loaded page
    // and are of no use once the harness is gone.
    QObject* root = nullptr;
    QQuickItem* screen = nullptr;
    OnboardingPresenter* presenter = nullptr;
};

const QString back = QStringLiteral("onboarding.back");
const QString skip = QStringLiteral("onboarding.skip");
// A control of its own, separate from skip: the footer shows this one on the speech page while
// files are missing, and no row of the footer table shows both.
const QString speechSkip = QStringLiteral("onboarding.speech.skip");
const QString continueButton = QStringLiteral("onboarding.continue");
const QString arrow = QStringLiteral("onboarding.continueArrow");

// A step's number is its identity, not its position. The real flow leaves out steps 4 and 5, so
// step 6 is headed "Step 4 of 5"; the demo flow has both and counts to 7.
TEST(OnboardingScreen, TheFooterShowsWhatEachStepOffers) {
    struct Case {
        const char* name;
        std::int64_t step;
        bool sample;
        bool filesMissing;
        QString header;
        std::vector<QString> shown;
        std::vector<QString> hidden;
        // Also tells whether the arrow can be used: at 1 it must be enabled, at any other value
        // disabled.
        double arrowOpacity;
    };
    // The two rows with missing files differ only in the flow. The real flow replaces Continue by
    // its own skip and dims the arrow to 0.42, since the user has a decision to make; the demo
    // flow keeps Continue and a full arrow.
    const std::vector<Case> cases = {
        {"welcome",
         1,
         false,
         false,
         "Step 1 of 5 \u00b7 Welcome",
         {continueButton, arrow},
         {back, skip, speechSkip},
         1},
        {"speech files missing",
         3,
         false,
         true,
         "Step 3 of 5 \u00b7 Speech model",
         {back, speechSkip, arrow},
         {continueButton, skip},
         0.42},
        {"AI features",
         6,
         false,
         false,
         "Step 4 of 5 \u00b7 AI features",
         {back, skip, continueButton, arrow},
         {speechSkip},
         1},
        {"ready",
         8,
         false,
         false,
         "Step 5 of 5 \u00b7 Ready",
         {},
         {back, skip, speechSkip, continueButton, arrow},
         1},
        {"demo speech files missing",
         3,
         true,
         true,
         "Step 3 of 7 \u00b7 Speech model",
         {back, continueButton, arrow},
         {speechSkip, skip},
         1},
        {"demo languages",
         4,
         true,
         false,
         "Step 4 of 7 \u00b7 Languages",
         {back, continueButton, arrow},
         {speechSkip, skip},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingRig rig(c.step, c.sample, [&](AppModelTesting& t) {
            // Replaces the rig's default, under which all speech files are in place, before the
            // page is created.
            if (c.filesMissing) t.device->setSpeechModels(onboardingSpeech({"asr"}));
        });
        ASSERT_TRUE(rig.screen);
        EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.step")), c.header);
        for (const QString& name : c.shown) EXPECT_TRUE(rig.shows(name)) << name.toStdString();
        for (const QString& name : c.hidden) EXPECT_FALSE(rig.shows(name)) << name.toStdString();
        // On the Ready page the arrow is among the hidden controls, so that row's opacity is not
        // compared.
        if (QQuickItem* found = rig.item(arrow); found && found->isVisible()) {
            EXPECT_DOUBLE_EQ(found->opacity(), c.arrowOpacity);
            EXPECT_EQ(found->isEnabled(), c.arrowOpacity == 1);
        }
    }
}

// Jumping from step 1 to 6 by a dot passes over the pages between. It must not count them, or the
// page left behind, as completed or skipped.
TEST(OnboardingScreen, TheDotsAreNamedByStepAndJumpWithoutEvents) {
    OnboardingRig rig(1);
    ASSERT_TRUE(rig.item(QStringLiteral("onboarding.dot.6")));
    rig.press(QStringLiteral("onboarding.dot.6"));
    EXPECT_EQ(onboardingOf(*rig.testing).onboardingStep.get(), 6);
    // Searches each recorded event for the two words rather than for exact names, so an event for
    // any step would be caught.
    for (const std::string& text : rig.testing.analytics->texts()) {
        EXPECT_EQ(text.find("completed"), std::string::npos) << text;
        EXPECT_EQ(text.find("skipped"), std::string::npos) << text;
    }
    // Each arrival is reported once.
    EXPECT_EQ(rig.testing.analytics->texts(),
              (std::vector<std::string>{"onboarding_step_viewed(step=welcome)",
                                        "onboarding_step_viewed(step=ai_features)"}));
}

// Each dot is named by its place among the steps shown, as the header counts
// ("Step 2 of 5"), and the current one says so and reads as selected.
TEST(OnboardingScreen, TheDotsCountAsTheHeaderDoesAndMarkTheCurrentStep) {
    struct Case {
        const char* name;
        std::int64_t step;
        bool sample;
        // By the dot's step: its name, the current one's included.
        std::vector<std::pair<int, QString>> dots;
    };
    const std::vector<Case> cases = {
        {"real permissions",
         2,
         false,
         {{1, "Step 1: Welcome"},
          {2, "Step 2: Permissions, current step"},
          {3, "Step 3: Speech model"},
          {6, "Step 4: AI features"},
          {8, "Step 5: Ready"}}},
        {"real ready", 8, false, {{6, "Step 4: AI features"}, {8, "Step 5: Ready, current step"}}},
        {"demo glossary",
         5,
         true,
         {{4, "Step 4: Languages"},
          {5, "Step 5: Glossary, current step"},
          {6, "Step 6: AI features"},
          {8, "Step 7: Ready"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingRig rig(c.step, c.sample);
        for (const auto& [step, name] : c.dots) {
            QQuickItem* dot = rig.item(QStringLiteral("onboarding.dot.%1").arg(step));
            ASSERT_TRUE(dot) << step;
            // The label counts places while the object name uses the step: in the real flow
            // onboarding.dot.8 is "Step 5: Ready".
            EXPECT_EQ(Testing::accessibleName(dot), name) << step;
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(dot);
            ASSERT_NE(access, nullptr) << step;
            // Compared for each listed dot, so the test fails both when the current one is not
            // selected and when another one is.
            EXPECT_EQ(access->state().selected, step == c.step) << step;
        }
    }
}

// Each block builds its own rig, so no focus or step carries over: Return on an ordinary page,
// Return while the speech report is still out, and Return typed inside the sign-in form.
TEST(OnboardingScreen, ReturnContinuesButNotWhileTheSpeechDecisionIsOpenNorFromAField) {
    {
        OnboardingRig rig(2);
        // Puts the focus on the screen itself, so the key is handled there and not by some button
        // that would take Return as a press.
        rig.screen->forceActiveFocus();
        rig.harness.key(Qt::Key_Return);
        rig.testing.executor.advance(0.2);
        rig.draw();
        EXPECT_EQ(onboardingOf(*rig.testing).onboardingStep.get(), 3);
    }
    {
        OnboardingRig rig(3, false,
                          [](AppModelTesting& t) { t.device->setSpeechModels(std::nullopt); });
        rig.screen->forceActiveFocus();
        rig.harness.key(Qt::Key_Return);
        // Gives the executor more time than the 0.2 that sufficed for the step change above, so a
        // move that was merely late would show up here.
        rig.testing.executor.advance(1);
        rig.draw();
        EXPECT_EQ(onboardingOf(*rig.testing).onboardingStep.get(), 3);
    }
    {
        OnboardingRig rig(6, false, [](AppModelTesting& t) {
            t.account->setAccountState(AccountState::signedOut());
        });
        QQuickItem* field = rig.item(QStringLiteral("signIn.onboarding.username"));
        ASSERT_TRUE(field);
        // Checked before the focus is forced: if the form took it on its own, Return on this page
        // would land in the field instead of on the screen.
        EXPECT_FALSE(field->hasActiveFocus()) << "the form takes no focus when shown";
        field->forceActiveFocus();
        rig.harness.type(QStringLiteral("me@example.com"));
        rig.harness.key(Qt::Key_Return);
        rig.testing.executor.advance(1);
        rig.draw();
        EXPECT_EQ(onboardingOf(*rig.testing).onboardingStep.get(), 6);
    }
}

// A control pressed from the keyboard that hides with what it did leaves the
// keyboard on a shown control of the page: Download on the download's bar,
// a skip or Continue on the next page's first control. Return on the screen
// itself leaves the keyboard there, to press Continue again.
TEST(OnboardingScreen, TheKeyboardNeverStaysOnAControlThatHid) {
    // Where the keyboard may end up: on a progress bar, on some other named control, or on the
    // screen itself.
    enum class Lands { onABar, onAControl, onTheScreen };
    struct Case {
        const char* what;
        std::int64_t step;
        QString pressed;  // empty: the screen itself, with Return
        std::int64_t stepAfter;
        Lands lands;
    };
    const std::vector<Case> cases = {
        {"Download", 3, QStringLiteral("onboarding.speech.download"), 3, Lands::onABar},
        {"Skip for now", 3, speechSkip, 6, Lands::onAControl},
        {"Continue from Permissions", 2, continueButton, 3, Lands::onAControl},
        {"Return on the screen", 2, QString(), 3, Lands::onTheScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnboardingRig rig(c.step, false, [](AppModelTesting& t) {
            // Needed by the rows that start on step 3, where Download and the page's own skip
            // exist only while a file is missing.
            t.device->setSpeechModels(onboardingSpeech({"asr"}));
        });
        QQuickItem* pressed = c.pressed.isEmpty() ? rig.screen : rig.item(c.pressed);
        ASSERT_TRUE(pressed && pressed->isVisible());
        pressed->forceActiveFocus(Qt::TabFocusReason);
        // Space presses the focused button; Return is the key the screen itself listens for.
        rig.harness.key(c.pressed.isEmpty() ? Qt::Key_Return : Qt::Key_Space);
        rig.testing.executor.advance(1);
        rig.draw();
        // Stops here if the step is wrong, because the focus checks below would then describe
        // another page. Skipping from step 3 lands on 6, as the real flow has no 4 and 5.
        ASSERT_EQ(onboardingOf(*rig.testing).onboardingStep.get(), c.stepAfter);
        // When the step stays the same, the pressed control must really have hidden. Otherwise
        // finding the focus on a visible control would prove nothing.
        if (c.step == c.stepAfter) {
            ASSERT_FALSE(pressed->isVisible());
        }
        QQuickItem* held = rig.harness.window()->activeFocusItem();
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->isVisible()) << held->objectName().toStdString();
        EXPECT_EQ(held == rig.screen, c.lands == Lands::onTheScreen);
        // The screen is not expected to be a named control, so the checks on role and name apply
        // only to the other two outcomes.
        if (c.lands == Lands::onTheScreen) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(held);
        ASSERT_NE(face, nullptr);
        // Asks for the role in both directions: Download must land on a progress bar, and the rows
        // that change the page must not.
        EXPECT_EQ(face->role() == QAccessible::ProgressBar, c.lands == Lands::onABar)
            << face->text(QAccessible::Name).toStdString();
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
    }
}

// Download pressed from the keyboard: through every stage of the download
// that follows (its bar turning from filling to sweeping, the download's
// end) the keys stay on a shown control a screen reader names, from which
// Tab goes on.
TEST(OnboardingScreen, ADownloadStartedFromTheKeysKeepsThemOnAShownControl) {
    OnboardingRig rig(
        3, false, [](AppModelTesting& t) { t.device->setSpeechModels(onboardingSpeech({"asr"})); });
    QQuickItem* download = rig.item(QStringLiteral("onboarding.speech.download"));
    ASSERT_TRUE(download && download->isVisible());
    // The ASSERTs in here end only the lambda, so a failure at one stage still lets the later
    // stages run. SCOPED_TRACE tells which stage it was.
    const auto keysAreOnAShownControl = [&rig](const char* when) {
        SCOPED_TRACE(when);
        QQuickItem* held = rig.harness.window()->activeFocusItem();
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->isVisible()) << held->objectName().toStdString();
        // Visible is not enough at this point: the focus falling back to the screen itself also
        // counts as lost.
        ASSERT_NE(held, rig.screen);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(held);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(face->state().focused);
    };
    // Sets the setup state directly and draws, standing in for the reports a real download would
    // send one after another.
    const auto stage = [&rig](const ModelSetup& setup) {
        Staging::set(modelSetupOf(*rig.testing).modelSetup, setup);
        rig.draw();
    };
    // A Tab focus reason followed by Space is how a keyboard user gets here; a mouse click would
    // not exercise the same path.
    download->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Space);
    rig.testing.executor.advance(1);
    rig.draw();
    ASSERT_FALSE(download->isVisible());
    keysAreOnAShownControl("connecting");
    // The fraction agrees with the counts, 300'000'000 of 1'200'000'000, so the bar is filling.
    // Before and after it, in connecting and finishing, the bar has no measure.
    stage(ModelSetup::downloading({0.25, 300'000'000, 1'200'000'000}));
    keysAreOnAShownControl("downloading");
    stage(ModelSetup::finishing());
    keysAreOnAShownControl("finishing");
    // The device report still lists "asr", so with the setup idle the missing card returns, and
    // with it the very Download button that was pressed at the start.
    stage(ModelSetup::idle());
    keysAreOnAShownControl("ended with files still missing");
    EXPECT_EQ(rig.harness.window()->activeFocusItem(), download) << "to press it again";

    // Goes back to a running download, so Tab is tried from the bar rather than from the Download
    // button that has just got the focus back.
    stage(ModelSetup::starting());
    QQuickItem* before = rig.harness.window()->activeFocusItem();
    rig.harness.key(Qt::Key_Tab);
    rig.draw();
    QQuickItem* after = rig.harness.window()->activeFocusItem();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "Tab goes on from where the keys are";
    EXPECT_TRUE(after->isVisible()) << after->objectName().toStdString();
}

// While the speech files download, the keyboard walks what is shown: the
// download's bar, filling or sweeping, is the page's stop before the
// footer, so Shift+Tab from Back reaches it (ringed), not "Skip for now"
// round the end, and Tab from it goes on to Back.
TEST(OnboardingScreen, TheKeysWalkARunningDownloadInTheOrderItShows) {
    // The four setups cover both kinds of bar: the one with a fraction fills, the other three
    // sweep.
    const struct {
        const char* what;
        ModelSetup setup;
    } cases[] = {
        {"connecting", ModelSetup::starting()},
        {"filling", ModelSetup::downloading({0.25, 300'000'000, 1'200'000'000})},
        {"sweeping", ModelSetup::downloading({})},
        {"finishing", ModelSetup::finishing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnboardingRig rig(3, false, [&](AppModelTesting& t) {
            t.device->setSpeechModels(onboardingSpeech({"asr"}));
            // The download is already running when the page is created, unlike in the test above,
            // where the bar appears under a focus that is already placed.
            Staging::set(modelSetupOf(*t).modelSetup, c.setup);
        });
        ASSERT_TRUE(rig.shows(QStringLiteral("onboarding.speech.card.running")));
        QQuickItem* backButton = rig.item(back);
        ASSERT_TRUE(backButton && backButton->isVisible());
        backButton->forceActiveFocus(Qt::TabFocusReason);
        // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so both have to be sent.
        rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
        rig.draw();
        QQuickItem* held = rig.harness.window()->activeFocusItem();
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->isVisible());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(held);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::ProgressBar) << held->objectName().toStdString();
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Speech files download"));
        // The ring is looked for beside the focused item, among its parent's children. QML adds a
        // generated ending to the class names of its types, which is why only the beginning is
        // compared.
        bool ringed = false;
        for (QQuickItem* beside : held->parentItem()->childItems())
            ringed = ringed ||
                     (beside->isVisible() && QString::fromLatin1(beside->metaObject()->className())
                                                 .startsWith(QStringLiteral("FocusRing")));
        EXPECT_TRUE(ringed);

        // The same way forward: if Tab and Shift+Tab disagreed about the order, the focus would
        // not come back to the button it started from.
        rig.harness.key(Qt::Key_Tab);
        rig.draw();
        EXPECT_TRUE(backButton->hasActiveFocus());
    }
}

// The hook is used as a probe in the middle of finishing. What it sees proves the order: the
// completed event is already reported, the screen is still the onboarding one, and the navigation
// comes afterwards.
TEST(OnboardingScreen, ReadyReportsThenStoresThenLeavesForBothButtons) {
    struct Case {
        const char* button;
        Model::Screen::Kind lands;
    };
    for (const Case& c : {Case{"onboarding.goHome", Model::Screen::Kind::home},
                          Case{"onboarding.startFirstMeeting", Model::Screen::Kind::live}}) {
        SCOPED_TRACE(c.button);
        std::vector<std::string> seenAtHook;
        // Starts at a value the test does not expect, so a hook that is not called cannot pass for
        // one that saw the onboarding screen.
        Model::Screen::Kind screenAtHook = Model::Screen::Kind::home;
        int hooks = 0;
        OnboardingRig rig(8, false, [](AppModelTesting& t) {
            t.live->setSpeechModels(Model::SpeechModelState::ready());
        });
        // Set after the rig has been built, so nothing done while the page loads is counted. The
        // lambda writes to locals declared before the rig, which therefore outlive it.
        hooksOf(*rig.testing).onOnboardingFinished = [&] {
            ++hooks;
            seenAtHook = rig.testing.analytics->texts();
            screenAtHook = navigationOf(*rig.testing).screen.get().kind;
        };
        rig.press(QString::fromLatin1(c.button));
        rig.testing.executor.runQueued();
        // Exactly one call, even though press() has already drawn and the queue has been run once
        // more.
        EXPECT_EQ(hooks, 1);
        ASSERT_FALSE(seenAtHook.empty());
        // Looks at the last event only, because the view of the Ready page was reported before it.
        EXPECT_EQ(seenAtHook.back(), "onboarding_step_completed(step=ready)");
        EXPECT_EQ(screenAtHook, Model::Screen::Kind::onboarding);
        EXPECT_EQ(navigationOf(*rig.testing).screen.get().kind, c.lands);
    }
}

// The two flows share the recording and overlay hints. The bookmark hint is for the real flow only
// and does not exist in the demo, rather than being hidden there.
TEST(OnboardingScreen, ReadyHintsCarryTheCommandKeysAndTheVariantsSubtitle) {
    for (const bool sample : {false, true}) {
        SCOPED_TRACE(sample ? "demo" : "real");
        OnboardingRig rig(8, sample);
        EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.hint.toggleRecording")),
                  QStringLiteral("Ctrl+Shift+R  Start / stop"));
        EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.hint.bookmark")),
                  sample ? QStringLiteral("(missing)") : QStringLiteral("Ctrl+B  Bookmark"));
        EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.hint.toggleOverlay")),
                  QStringLiteral("Ctrl+Shift+O  Overlay"));
        EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.readySubtitle")).contains("calendar"),
                  sample);
    }
}

// Recording does not depend on the speech models, so the button must stay enabled and lead to the
// live screen even when the engine says they are unavailable.
TEST(OnboardingScreen, MissingModelsStillStartTheFirstMeetingWithItsAudio) {
    OnboardingRig rig(8, false, [](AppModelTesting& t) {
        t.live->setSpeechModels(Model::SpeechModelState::unavailable("Broken models."));
    });
    QQuickItem* start = rig.item(QStringLiteral("onboarding.startFirstMeeting"));
    ASSERT_TRUE(start);
    // The named item wraps the actual button and hands it out through a property; the enabled
    // state that counts is the inner button's.
    auto* button = start->property("button").value<QQuickItem*>();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    rig.press(QStringLiteral("onboarding.startFirstMeeting"));
    EXPECT_EQ(navigationOf(*rig.testing).screen.get().kind, Model::Screen::Kind::live);
    // Compares the whole list: one start and no other command.
    EXPECT_EQ(rig.testing.live->commandCalls, std::vector<std::string>{"start"});
}

TEST(OnboardingScreen, TheGlossaryPacksTickInAnyMixAndTouchNoGlossary) {
    OnboardingRig rig(5, true);
    // Only the number of terms is remembered, which is enough to notice a pack that adds its own.
    const auto termsBefore = storeOf(*rig.testing).glossary().size();
    QQuickItem* page = nullptr;
    // The page is recognized by having both properties, ticked and packs; renaming either in the
    // QML means changing this search as well.
    for (QQuickItem* item : rig.screen->findChildren<QQuickItem*>()) {
        if (item->property("ticked").isValid() && item->property("packs").isValid()) page = item;
    }
    ASSERT_TRUE(page);
    const auto ticked = [&] { return page->property("ticked").toStringList(); };
    // The two packs ticked at the start, in the order the page lists them. Both are switched off
    // next to show that an empty choice is allowed.
    EXPECT_EQ(ticked(), (QStringList{"Business Analysis", "Software"}));
    QMetaObject::invokeMethod(page, "toggle", Q_ARG(QString, QStringLiteral("Software")));
    QMetaObject::invokeMethod(page, "toggle", Q_ARG(QString, QStringLiteral("Business Analysis")));
    EXPECT_TRUE(ticked().isEmpty());
    // Ticks three packs together, two of them ticked before and one that was not, so neither a
    // limit nor an either-or rule can be hiding.
    for (const char* name : {"Business Analysis", "Software", "Finance & Banking"}) {
        QMetaObject::invokeMethod(page, "toggle", Q_ARG(QString, QString::fromUtf8(name)));
    }
    EXPECT_EQ(ticked().size(), 3);
    rig.draw();
    // Checked after a draw, so that anything the toggles had posted would have reached the store
    // by now.
    EXPECT_EQ(storeOf(*rig.testing).glossary().size(), termsBefore);
}

TEST(OnboardingScreen, TheDemoSpeechPageKeepsItsChoiceAndFlipsPauseAlone) {
    OnboardingRig rig(3, true);
    QQuickItem* page = nullptr;
    for (QQuickItem* item : rig.screen->findChildren<QQuickItem*>()) {
        // Again found by its properties: choice and paused together mark the demo's speech page.
        if (item->property("choice").isValid() && item->property("paused").isValid()) page = item;
    }
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("choice").toInt(), 0);
    // The option cards are the Repeater's, found among the visual children.
    std::vector<QQuickItem*> options;
    // Goes through childItems(), the visual tree, and takes each item that has both selected and
    // modelData. It is a std::function because a lambda cannot call itself by name.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->property("selected").isValid() && item->property("modelData").isValid())
            options.push_back(item);
        for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(page);
    // Exactly two cards are required, since the loop below finds the other card as 1 - clicked.
    ASSERT_EQ(options.size(), 2u);
    // Clicking the chosen card keeps it; the other one takes the choice.
    for (const std::size_t clicked : {std::size_t{0}, std::size_t{1}, std::size_t{1}}) {
        rig.harness.click(options[clicked]);
        rig.draw();
        EXPECT_EQ(page->property("choice").toInt(), static_cast<int>(clicked));
        EXPECT_TRUE(options[clicked]->property("selected").toBool());
        EXPECT_FALSE(options[1 - clicked]->property("selected").toBool());
    }
    // Returns the choice to 0, so the last comparison shows that pausing and resuming left it
    // alone.
    rig.harness.click(options[0]);
    rig.draw();
    auto* pause = page->property("pauseButton").value<QQuickItem*>();
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->property("text").toString(), QStringLiteral("Pause"));
    rig.harness.click(pause);
    rig.draw();
    EXPECT_EQ(pause->property("text").toString(), QStringLiteral("Resume"));
    rig.harness.click(pause);
    rig.draw();
    EXPECT_EQ(pause->property("text").toString(), QStringLiteral("Pause"));
    EXPECT_EQ(page->property("choice").toInt(), 0);
    // Nothing on this page, card or pause button, may move the flow on to the next step.
    EXPECT_EQ(onboardingOf(*rig.testing).onboardingStep.get(), 3);
}

TEST(OnboardingScreen, ThePermissionsPageFollowsTheMicrophoneAndOpensSoundSettings) {
    struct Case {
        MicrophonePermission permission;
        QString status;
        bool allow;
        bool microphonePane;
    };
    const std::vector<Case> cases = {
        {MicrophonePermission::granted, "Granted", false, false},
        {MicrophonePermission::denied, "Denied", false, true},
        {MicrophonePermission::notDetermined, "Not allowed yet", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        OnboardingRig rig(2, false, [&](AppModelTesting& t) {
            t.device->setMicrophone(c.permission);
            // Reset as the last act of prepare, so the count begins just before the page is shown
            // and setting up the rig adds nothing to it.
            t.device->refreshCount = 0;
        });
        EXPECT_EQ(rig.testing.device->refreshCount, 1u);
        EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.permissionStatus.mic")), c.status);
        EXPECT_EQ(rig.shows(QStringLiteral("onboarding.allowMicrophone")), c.allow);
        // The microphone's own way to the settings appears only after a refusal, whereas the one
        // for system audio, checked next, is there for each permission.
        EXPECT_EQ(rig.shows(QStringLiteral("onboarding.openSoundSettings.Privacy_Microphone")),
                  c.microphonePane);
        EXPECT_TRUE(
            rig.shows(QStringLiteral("onboarding.openSoundSettings.Privacy_ScreenCapture")));
        auto launcher = std::make_shared<RecordingLauncher>(QStringList{"pavucontrol"});
        // Can only be done once the rig exists, because the presenter comes from the loaded
        // screen. It also keeps the test from starting a real program.
        rig.presenter->setLauncher(launcher);
        rig.press(QStringLiteral("onboarding.openSoundSettings.Privacy_ScreenCapture"));
        EXPECT_EQ(launcher->started, (std::vector<QString>{"/usr/bin/pavucontrol"}));
        // Pressing the button draws the page again, and that must not read the device a second
        // time.
        EXPECT_EQ(rig.testing.device->refreshCount, 1u) << "once per showing";
    }
}

TEST(OnboardingScreen, WithNoSoundSettingsProgramTheOpenerSaysSo) {
    OnboardingRig rig(2, false, [](AppModelTesting& t) {
        t.device->setMicrophone(MicrophonePermission::denied);
    });
    // With an empty list find() returns an empty path for whatever is asked, so there is nothing
    // to start and the toast is the only answer the user gets.
    rig.presenter->setLauncher(std::make_shared<RecordingLauncher>(QStringList{}));
    rig.press(QStringLiteral("onboarding.openSoundSettings.Privacy_Microphone"));
    EXPECT_EQ(toastsOf(*rig.testing).toast(),
              std::optional<std::string>(App::SoundSettings::unavailableMessage));
}

TEST(OnboardingScreen, AllowMicrophoneAsksTheDeviceAndTheCardFollows) {
    OnboardingRig rig(2, false, [](AppModelTesting& t) {
        t.device->setMicrophone(MicrophonePermission::notDetermined);
    });
    rig.press(QStringLiteral("onboarding.allowMicrophone"));
    // Runs whatever the answer to the request may have queued in turn, after press() has already
    // run the queue once.
    rig.testing.executor.runQueued();
    rig.draw();
    // Asks only that the permission is decided, not how; the button has to disappear either way.
    EXPECT_NE(rig.testing.device->microphone(), MicrophonePermission::notDetermined);
    EXPECT_FALSE(rig.shows(QStringLiteral("onboarding.allowMicrophone")));
}

// With no sound server the click changes nothing on the card, so a toast
// says why; once a server runs, the card follows the next click.
TEST(OnboardingScreen, AllowMicrophoneWithNoSoundServerSaysWhyAndWorksOnceOneRuns) {
    OnboardingRig rig(2, false, [](AppModelTesting& t) {
        t.device->setMicrophone(MicrophonePermission::notDetermined);
        // Makes the request fail with this reason. The permission then stays undecided, which
        // differs from a refusal.
        t.device->requestProblem = "Connection refused";
    });
    // Read before the click, so the later comparison means "unchanged" without depending on the
    // wording.
    const QString notYet = rig.textOf(QStringLiteral("onboarding.permissionStatus.mic"));
    rig.press(QStringLiteral("onboarding.allowMicrophone"));
    rig.testing.executor.runQueued();
    rig.draw();
    EXPECT_EQ(rig.testing.device->microphone(), MicrophonePermission::notDetermined);
    EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.permissionStatus.mic")), notYet);
    EXPECT_TRUE(rig.shows(QStringLiteral("onboarding.allowMicrophone")));
    const auto toast = toastsOf(*rig.testing).toast();
    ASSERT_TRUE(toast.has_value());
    // Compares with the function that builds the message, and the two lines after it pin down what
    // the message must contain: the reason in brackets and what the user can do about it.
    EXPECT_EQ(*toast, noSoundServerMessage("Connection refused"));
    EXPECT_NE(toast->find("(Connection refused)"), std::string::npos);
    EXPECT_NE(toast->find("Start the sound server"), std::string::npos);

    // Clears the first toast, so finding none at the end means that the second click raised none.
    toastsOf(*rig.testing).dismissToast(false);
    // With the problem gone the same button is pressed again. The page needs no reload for the
    // request to succeed.
    rig.testing.device->requestProblem.reset();
    rig.press(QStringLiteral("onboarding.allowMicrophone"));
    rig.testing.executor.runQueued();
    rig.draw();
    EXPECT_EQ(rig.testing.device->microphone(), MicrophonePermission::granted);
    EXPECT_FALSE(rig.shows(QStringLiteral("onboarding.allowMicrophone")));
    EXPECT_EQ(toastsOf(*rig.testing).toast(), std::nullopt);
}

TEST(OnboardingScreen, TheDemoPermissionsPageShowsTheRefusedSystemAudioWithItsHint) {
    for (const bool denied : {false, true}) {
        SCOPED_TRACE(denied ? "denied" : "granted");
        OnboardingRig rig(2, true, [&](AppModelTesting& t) {
            // The demo takes its refusal from this flag in the navigation state and not from the
            // device, so setting the device's microphone would not stage it.
            Staging::set(navigationOf(*t).permissionDenied, denied);
            t.device->refreshCount = 0;
        });
        // System audio asks no permission here: it arrives or stays silent.
        EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.permissionStatus.speaker")),
                  denied ? QStringLiteral("Silent") : QStringLiteral("Ready"));
        EXPECT_EQ(rig.shows(QStringLiteral("onboarding.permissionHint")), denied);
        // Here the opener depends on the flag, while the real page shows it regardless of the
        // permission.
        EXPECT_EQ(rig.shows(QStringLiteral("onboarding.openSoundSettings.Privacy_ScreenCapture")),
                  denied);
        EXPECT_FALSE(rig.shows(QStringLiteral("onboarding.allowMicrophone")));
        EXPECT_EQ(rig.testing.device->refreshCount, 0u) << "the demo reads no device";
    }
}

TEST(OnboardingScreen, DownloadStartsTheSpeechFilesOnceOrAsksToSignIn) {
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        int downloads = 0;
        OnboardingRig rig(3, false, [&](AppModelTesting& t) {
            t.device->setSpeechModels(onboardingSpeech({"asr"}));
            if (!signedIn) t.account->setAccountState(AccountState::signedOut());
            // Counts the requests that get as far as starting a download. It is set in prepare,
            // before there is a button to press.
            hooksOf(*t).onDownloadSpeechFiles = [&] { ++downloads; };
        });
        EXPECT_TRUE(rig.shows(QStringLiteral("onboarding.speech.card.missing")));
        rig.press(QStringLiteral("onboarding.speech.download"));
        // Signed out, the press must stop at the account check: no request is made, the toast asks
        // for the sign-in, and the missing card stays where it was.
        EXPECT_EQ(downloads, signedIn ? 1 : 0);
        if (signedIn) {
            // The card runs at once on the press, before any progress is known, hence the text
            // "Connecting".
            EXPECT_TRUE(rig.shows(QStringLiteral("onboarding.speech.card.running")));
            EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.speech.progress")),
                      QStringLiteral("Connecting"));
        } else {
            EXPECT_EQ(toastsOf(*rig.testing).toast(),
                      std::optional<std::string>("Sign in to download"));
            EXPECT_TRUE(rig.shows(QStringLiteral("onboarding.speech.card.missing")));
        }
    }
}

// Plain text is not in the accessibility tree: the speech page's state, what
// recording without the models means and, while the files download, what
// runs and what the user may do are named for a screen reader.
TEST(OnboardingScreen, TheSpeechPageReadsItsStateToAScreenReader) {
    const struct {
        const char* what;
        bool downloading;
        // Beginnings of the texts a screen reader should meet, so the rest of each sentence is
        // free to change.
        std::vector<const char*> read;
    } cases[] = {
        {"missing", false, {"Some local speech models are missing", "You can record without them"}},
        {"downloading",
         true,
         {"Downloading speech files", "Keep this window open, or skip and download later"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnboardingRig rig(3, false, [&](AppModelTesting& t) {
            t.device->setSpeechModels(onboardingSpeech({"asr"}));
            if (c.downloading) Staging::set(modelSetupOf(*t).modelSetup, ModelSetup::starting());
        });
        std::vector<QString> texts;
        // Keeps only the entries with the static text role. A text visible on the page but left
        // out of the accessibility tree would not be found here, which is the point of the test.
        for (QAccessibleInterface* at : Testing::accessibleTree(rig.screen))
            if (at->role() == QAccessible::StaticText) texts.push_back(at->text(QAccessible::Name));
        for (const char* start : c.read) {
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
                return text.startsWith(QString::fromUtf8(start));
            })) << start;
        }
    }
}

// No text of the speech card, shown or hidden, says the models are in
// place before they are (a screen reader hears a hidden text change), and
// the size beside Download (what is left of a listed download) is read.
TEST(OnboardingScreen, TheSpeechCardSaysInstalledOnlyOnceItIs) {
    const QString installed = QStringLiteral("The local speech models are installed");
    const QString rightAway = QStringLiteral("You can record right away.");
    const struct {
        const char* what;
        std::vector<std::string> missing;
        bool downloading;
        bool saysInstalled;
        QString sizeRead;
    } cases[] = {
        {"missing", {"asr"}, false, false, QStringLiteral("1.2 MB")},
        {"downloading", {"asr"}, true, false, QString()},
        {"installed", {}, false, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnboardingRig rig(3, false, [&](AppModelTesting& t) {
            t.device->setSpeechModels(onboardingSpeech(c.missing, 1'200'000));
            Model::SpeechModelSources listed;
            // The size beside Download is what remains: 1'500'000 - 300'000 = 1'200'000 bytes,
            // read out as "1.2 MB".
            listed.totalBytes = 1'500'000;
            listed.bytesWritten = 300'000;
            Staging::set(modelSetupOf(*t).speechModelSources, listed);
            if (c.downloading) Staging::set(modelSetupOf(*t).modelSetup, ModelSetup::starting());
        });
        std::vector<QString> texts;
        // Collects the text of every item below the screen without asking whether it is visible,
        // because a hidden card must not carry the installed wording either.
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            texts.push_back(at->property("text").toString());
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(rig.screen);
        const auto has = [&](const QString& text) {
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        // Exact matches, checked in both directions: present once installed, absent from the whole
        // tree while files are missing or on their way.
        EXPECT_EQ(has(installed), c.saysInstalled);
        EXPECT_EQ(has(rightAway), c.saysInstalled);
        // An empty entry means that the row makes no statement about a size, not that none may be
        // read.
        if (!c.sizeRead.isEmpty()) {
            const auto tree = Testing::accessibleTree(rig.screen);
            EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [&](QAccessibleInterface* at) {
                return at->role() == QAccessible::StaticText &&
                       at->text(QAccessible::Name) == c.sizeRead;
            }));
        }
    }
}

// The speech page after the hub refused the recognizer's repository, whose
// conditions are on `page`.
void showClosedRepository(AppModelTesting& t, const std::string& page) {
    t.device->setSpeechModels(onboardingSpeech({"asr"}));
    Model::SpeechModelSources sources;
    Model::SpeechModelItem item;
    item.id = "kestrova/Alpha";
    item.name = "Speech recognition";
    item.state = Model::SpeechModelItem::State::failed;
    item.result = "kestrova/Alpha needs you to accept its conditions on the hub";
    // The failed state says that the line went wrong; this address is what the line's button for
    // the conditions opens.
    item.conditionsPage = page;
    sources.items = {item};
    Staging::set(modelSetupOf(*t).speechModelSources, sources);
}

// In set-up the hub token's row is not on the page: a repository the hub
// keeps closed offers its page and a way to Settings, where the token goes.
TEST(OnboardingScreen, AClosedRepositoryLeadsToItsPageAndToTheTokenInSettings) {
    OnboardingRig rig(3, false, [](AppModelTesting& t) {
        showClosedRepository(t, "https://hub.example/kestrova/Alpha");
    });
    EXPECT_TRUE(rig.shows(QStringLiteral("speechModels.source.kestrova/Alpha.conditions")));
    EXPECT_TRUE(rig.shows(QStringLiteral("speechModels.source.kestrova/Alpha.token")));
    QString advice;
    // Unlike a search for hidden texts, this one takes visible items only, since the advice has to
    // be in front of the user. If none matches, advice stays empty and the check below fails.
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        const QString text = at->property("text").toString();
        if (at->isVisible() && text.startsWith("Accept them on its page")) advice = text;
        for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(rig.screen);
    EXPECT_TRUE(advice.endsWith(QString::fromUtf8("Settings \u203a Models & Memory.")))
        << advice.toStdString();
}

// On a short window the speech page runs under the footer: the keyboard
// reaching a control down there scrolls the page to show it whole.
TEST(OnboardingScreen, ThePageScrollsToTheControlTheKeyboardReaches) {
    OnboardingRig rig(
        3, false,
        [](AppModelTesting& t) {
            t.device->setSpeechModels(onboardingSpeech({"asr", "vad", "diar"}));
            Model::SpeechModelSources sources;
            // Three failed lines, each with its result text and buttons, make the page taller than
            // the 600 high view. The last check confirms that it really is.
            for (const char* id : {"kestrova/Alpha", "kestrova/Beta", "kestrova/Gamma"}) {
                Model::SpeechModelItem item;
                item.id = id;
                item.name = "Speech model";
                item.state = Model::SpeechModelItem::State::failed;
                item.result = std::string(id) + " needs you to accept its conditions on the hub";
                item.conditionsPage = std::string("https://hub.example/") + id;
                sources.items.push_back(item);
            }
            Staging::set(modelSetupOf(*t).speechModelSources, sources);
        },
        1024, {}, 600);
    QQuickItem* scroller = nullptr;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        // Keeps the first flickable met on the way down, so one nested inside it does not replace
        // it. The type is compared by name because Qt does not make the class public.
        if (!scroller && at->inherits("QQuickFlickable")) scroller = at;
        for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(rig.screen);
    ASSERT_NE(scroller, nullptr);
    for (const char* id :
         {"speechModels.source.kestrova/Gamma.conditions", "onboarding.speech.download"}) {
        SCOPED_TRACE(id);
        QQuickItem* control = rig.item(QString::fromLatin1(id));
        ASSERT_TRUE(control && control->isVisible());
        // Focus given with a Tab reason, as the keyboard would give it; no key or wheel event
        // scrolls the page in this test.
        control->forceActiveFocus(Qt::TabFocusReason);
        rig.draw();
        // The control's rectangle in the coordinates of the view. A top of at least 0 and a bottom
        // within the view's height mean that it is in sight from edge to edge.
        const QRectF shown =
            control->mapRectToItem(scroller, QRectF(0, 0, control->width(), control->height()));
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), scroller->height());
    }
    // Guards the test itself: on a page that fits, the checks above would pass without any
    // scrolling.
    EXPECT_GT(scroller->property("contentHeight").toDouble(), scroller->height())
        << "the page fits: nothing to scroll";
}

// While the speech files download, the card tells their figure; the
// sources' headline under it, which says the same, is left out.
TEST(OnboardingScreen, ARunningDownloadsFigureIsToldOnceOnTheCard) {
    using State = Model::SpeechModelItem::State;
    // Both places get the same download, 9'000'000 of 1'200'000'000 bytes, which is the fraction
    // 0.0075. Without the sources' own figure there would be no headline text that could repeat
    // the card's.
    Model::SpeechModelSources sources;
    sources.activity = Model::SpeechModelSources::Activity::downloading;
    sources.totalBytes = 1'200'000'000;
    sources.bytesWritten = 9'000'000;
    sources.items = {
        {"kestrova/Alpha", "Speech recognition", 1'000'000'000, 9'000'000, State::working, ""}};
    OnboardingRig rig(3, false, [&](AppModelTesting& t) {
        t.device->setSpeechModels(onboardingSpeech({"asr"}));
        Staging::set(modelSetupOf(*t).speechModelSources, sources);
        Staging::set(modelSetupOf(*t).modelSetup,
                     ModelSetup::downloading({0.0075, 9'000'000, 1'200'000'000}));
    });
    EXPECT_TRUE(rig.shows(QStringLiteral("onboarding.speech.card.running")));
    QQuickItem* headline = rig.item(QStringLiteral("speechModels.sources.headline"));
    ASSERT_NE(headline, nullptr);
    // The text has to be there while the item is hidden. An empty headline would be invisible too
    // and would say nothing about the rule.
    EXPECT_NE(headline->property("text").toString(), QString()) << "the sources tell the figure";
    EXPECT_FALSE(headline->isVisible());
}

// A download in progress beside a closed repository: the other models'
// progress ticks change their lines in place, so the closed line, its
// buttons and the keyboard focus on "Open its page" stay; each line reads
// its progress only while it downloads, and the buttons' names start with
// the words they show.
TEST(OnboardingScreen, ProgressTicksKeepTheLinesTheirButtonsAndTheFocus) {
    using State = Model::SpeechModelItem::State;
    // Builds the complete list anew for each tick, with only the working line's bytes changed.
    // Lines can therefore survive only if the view matches the new list against the old one
    // instead of replacing its contents.
    const auto sourcesAt = [](std::int64_t written) {
        Model::SpeechModelSources sources;
        sources.activity = Model::SpeechModelSources::Activity::downloading;
        Model::SpeechModelItem closed;
        closed.id = "kestrova/Alpha";
        closed.name = "Speech recognition";
        closed.state = State::failed;
        closed.result = "kestrova/Alpha needs you to accept its conditions on the hub";
        closed.conditionsPage = "https://hub.example/kestrova/Alpha";
        // A total of 1000 bytes makes the percentage easy to follow: 250 written are 25 percent.
        Model::SpeechModelItem working{"kestrova/Beta", "Voice detection", 1000,
                                       written,         State::working,    ""};
        Model::SpeechModelItem installed{"kestrova/Gamma", "Speaker detection", 10, 10,
                                         State::installed, "installed"};
        sources.items = {closed, working, installed};
        return sources;
    };
    OnboardingRig rig(3, false, [&](AppModelTesting& t) {
        t.device->setSpeechModels(onboardingSpeech({"asr"}));
        Staging::set(modelSetupOf(*t).speechModelSources, sourcesAt(100));
    });
    const QString alpha = QStringLiteral("speechModels.source.kestrova/Alpha");
    // A QPointer turns null when its object is destroyed, so a line that was thrown away and
    // rebuilt is noticed rather than read through a dangling pointer.
    QPointer<QQuickItem> line = rig.item(alpha);
    QPointer<QQuickItem> page = rig.item(alpha + QStringLiteral(".conditions"));
    QPointer<QQuickItem> token = rig.item(alpha + QStringLiteral(".token"));
    ASSERT_TRUE(line && page && token);
    // The focus is the most fragile part: a button replaced by an identical one would look the
    // same but would have lost it.
    page->forceActiveFocus(Qt::TabFocusReason);
    rig.draw();
    ASSERT_TRUE(page->hasActiveFocus());

    // Returns the text "(missing)" when the line or its accessible interface is not found, so an
    // empty description really means a line that reports no progress.
    const auto description = [&](const char* id) {
        QQuickItem* at = rig.item(QStringLiteral("speechModels.source.") + id);
        QAccessibleInterface* face = at ? QAccessible::queryAccessibleInterface(at) : nullptr;
        return face ? face->text(QAccessible::Description) : QStringLiteral("(missing)");
    };
    // The last value checks the rounding: 994 of 1000 is 99.4 percent and must read "99 percent",
    // the same as the whole-number division written / 10.
    for (const std::int64_t written : {250, 400, 994}) {
        SCOPED_TRACE(written);
        Staging::set(modelSetupOf(*rig.testing).speechModelSources, sourcesAt(written));
        rig.draw();
        // Compares addresses, not contents: it has to be the same object before and after the
        // tick.
        EXPECT_EQ(rig.item(alpha), line.data()) << "the closed line was made anew";
        EXPECT_EQ(rig.item(alpha + QStringLiteral(".conditions")), page.data());
        EXPECT_EQ(rig.item(alpha + QStringLiteral(".token")), token.data());
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->hasActiveFocus()) << "the focus left Open its page";
        EXPECT_EQ(description("kestrova/Beta"),
                  QString::number(written / 10) + QStringLiteral(" percent"));
        EXPECT_EQ(description("kestrova/Alpha"), QString()) << "a failed line has no progress";
        EXPECT_EQ(description("kestrova/Gamma"), QString()) << "an installed line has none";
    }

    const struct {
        QString button;
        QString shown;
    } names[] = {{alpha + QStringLiteral(".conditions"), QStringLiteral("Open its page")},
                 {alpha + QStringLiteral(".token"), QString::fromUtf8("Hub token\u2026")}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.button.toStdString());
        QQuickItem* button = rig.item(n.button);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->property("text").toString(), n.shown);
        const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        // The spoken name begins with the words on the button, so a user who controls the page by
        // voice can say what is written there.
        EXPECT_TRUE(name.startsWith(n.shown)) << name.toStdString();
    }
    // The model's name comes at the end and tells apart the equal buttons of several closed lines.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(page)
                    ->text(QAccessible::Name)
                    .endsWith(QStringLiteral("Speech recognition")));
}

// The page opens in the desktop's browser; when none opens it (no xdg-open,
// or xdg-open finding no browser), a toast says where to go.
TEST(OnboardingScreen, AClosedRepositorysPageOpensInTheBrowserOrTheToastSaysWhere) {
    const QString page = QStringLiteral("https://hub.example/kestrova/Alpha");
    const struct {
        const char* what;
        QStringList installed;
        bool browserOpens;
        std::vector<QString> started;
        // Whether the toast must name the address. In the last row nothing is started at all, so
        // its browserOpens value does not come into play.
        bool told;
    } cases[] = {
        {"a browser opens it", {"xdg-open"}, true, {"/usr/bin/xdg-open " + page}, false},
        {"no browser takes it", {"xdg-open"}, false, {"/usr/bin/xdg-open " + page}, true},
        {"no xdg-open", {}, true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnboardingRig rig(
            3, false, [&page](AppModelTesting& t) { showClosedRepository(t, page.toStdString()); });
        auto launcher = std::make_shared<RecordingLauncher>(c.installed);
        // Decides what run() hands to its callback: false stages an xdg-open that was started but
        // found no browser.
        launcher->runSucceeds = c.browserOpens;
        // Web pages are opened through the bridge's gate, so the launcher goes there and not to
        // the presenter as it does for the sound settings.
        rig.bridge.gate()->setLauncher(launcher);
        rig.press(QStringLiteral("speechModels.source.kestrova/Alpha.conditions"));
        EXPECT_EQ(launcher->started, c.started);
        const auto toast = toastsOf(*rig.testing).toast();
        if (c.told) {
            ASSERT_TRUE(toast.has_value());
            EXPECT_EQ(*toast, App::WebPage::unopenedMessage(page).toStdString());
            // Checked apart from the whole message, because an address the user can copy is what
            // makes the toast useful.
            EXPECT_NE(toast->find(page.toStdString()), std::string::npos);
        } else {
            EXPECT_EQ(toast, std::nullopt);
        }
    }
}

TEST(OnboardingScreen, AWorkersProgressReachesThePageOnlyThroughAPost) {
    OnboardingRig rig(3, false, [](AppModelTesting& t) {
        t.device->setSpeechModels(onboardingSpeech({"asr"}));
        Staging::set(modelSetupOf(*t).modelSetup, ModelSetup::starting());
    });
    // The posted work holds the model weakly and locks it when it runs, so a post that outlives
    // the model does nothing and does not keep it alive.
    std::weak_ptr<Model::AppModel> model = rig.testing.model;
    std::thread worker([&rig, model] {
        rig.testing.executor.post([model] {
            if (const auto held = model.lock()) {
                Staging::set(modelSetupOf(*held).modelSetup,
                             ModelSetup::downloading({0.5, 418'000'000, 1'100'000'000}));
            }
        });
    });
    // Joined before anything is read, so the post has certainly been made. What the page shows
    // then depends only on whether the queue has been run, not on the timing of the thread.
    worker.join();
    // Settles the QML without running the executor, which is why the text must still be the old
    // one; draw() below runs the queue and brings the new figure.
    rig.harness.settle();
    EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.speech.progress")),
              QStringLiteral("Connecting"));
    rig.draw();
    EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.speech.progress")),
              QStringLiteral("418 MB / 1.1 GB"));
    EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.speech.bytes")),
              QStringLiteral("418 MB / 1.1 GB"));
}

TEST(OnboardingScreen, TheTranslationPromptFollowsTheEngineAndCancelsOnlyADownload) {
    int cancels = 0;
    OnboardingRig rig(3, false, [&](AppModelTesting& t) {
        Staging::set(translationOf(*t).translationEngine, TranslationEngineState::needsDownload());
        // Counts the cancels that are passed on, so the test can tell a cancelled download from a
        // cancel that found nothing to stop.
        hooksOf(*t).onCancelTranslationDownload = [&] { ++cancels; };
    });
    EXPECT_TRUE(rig.shows(QStringLiteral("onboarding.translationPrompt")));
    EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.translationDownload")),
              QStringLiteral("Download"));
    // The press alone moves the engine to downloading, with no figures yet, so the progress reads
    // "Preparing".
    rig.press(QStringLiteral("onboarding.translationDownload"));
    EXPECT_EQ(translationOf(*rig.testing).translationEngine.get().kind,
              TranslationEngineState::Kind::downloading);
    EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.translationProgress")),
              QStringLiteral("Preparing"));
    rig.press(QStringLiteral("onboarding.translationDownloadCancel"));
    EXPECT_EQ(cancels, 1);
    // Cancelling goes back to the offer and not to a failure, so the download can be started
    // again.
    EXPECT_EQ(translationOf(*rig.testing).translationEngine.get().kind,
              TranslationEngineState::Kind::needsDownload);
    // Outside a download the presenter's cancel changes nothing.
    rig.presenter->cancelTranslationDownload();
    EXPECT_EQ(cancels, 1);
    // The remaining states are staged one after the other on the same page, which shows that the
    // prompt follows the engine without being loaded again.
    Staging::set(translationOf(*rig.testing).translationEngine,
                 TranslationEngineState::failed("offline"));
    rig.draw();
    EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.translationDownload")),
              QStringLiteral("Try again"));
    Staging::set(translationOf(*rig.testing).translationEngine, TranslationEngineState::ready());
    rig.draw();
    EXPECT_FALSE(rig.shows(QStringLiteral("onboarding.translationPrompt")));
}

TEST(OnboardingScreen, TheLanguagesPageStartsAllOnAndKeepsTheLastTranslationLanguage) {
    OnboardingRig rig(4, true, [](AppModelTesting& t) {
        Staging::set(translationOf(*t).translationEngine, TranslationEngineState::needsDownload());
    });
    // Both spoken languages can be turned off, the second one too. The rule that one has to stay
    // applies only to the translation languages below.
    for (const char* code : {"en", "vi"}) {
        QQuickItem* chip = rig.item(QStringLiteral("onboarding.spokenLanguage.") + code);
        ASSERT_TRUE(chip) << code;
        EXPECT_TRUE(chip->property("selected").toBool()) << code;
        rig.harness.click(chip);
        rig.draw();
        EXPECT_FALSE(chip->property("selected").toBool()) << code;
    }
    EXPECT_TRUE(rig.shows(QStringLiteral("onboarding.translationLanguages")));
    EXPECT_TRUE(rig.shows(QStringLiteral("settings.translation.download")));
    // Turn every enabled language off; the last one stays, with the toast.
    const auto enabled = translationOf(*rig.testing).enabledTranslationLanguages.get();
    ASSERT_FALSE(enabled.empty());
    // Presses each enabled language once. All but the last are turned off; the last press is
    // refused, leaves one language in the list and raises the toast.
    for (const auto destination : enabled) {
        const QString id = QStringLiteral("onboarding.translationLanguage.") +
                           QString::fromStdString(std::string(Model::rawValue(destination)));
        ASSERT_TRUE(rig.item(id)) << id.toStdString();
        rig.press(id);
    }
    EXPECT_EQ(translationOf(*rig.testing).enabledTranslationLanguages.get().size(), 1u);
    EXPECT_EQ(toastsOf(*rig.testing).toast(),
              std::optional<std::string>("At least one language stays on"));
    int downloads = 0;
    hooksOf(*rig.testing).onDownloadTranslator = [&] { ++downloads; };
    rig.press(QStringLiteral("settings.translation.download"));
    // One press makes one request, and the button disappears so that a second press is not
    // possible while it is under way.
    EXPECT_EQ(downloads, 1);
    EXPECT_FALSE(rig.shows(QStringLiteral("settings.translation.download")));
}

TEST(OnboardingScreen, AFailedSignInOnTheAIPageLogsNoPassword) {
    // Declared before the rig, so it records from the rig's construction on and is still there
    // when the rig is taken down.
    platform::testing::LogCapture log;
    OnboardingRig rig(6, false, [](AppModelTesting& t) {
        t.account->setAccountState(AccountState::signedOut());
    });
    EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.accountTitle")),
              QStringLiteral("Orvo account"));
    QQuickItem* user = rig.item(QStringLiteral("signIn.onboarding.username"));
    QQuickItem* password = rig.item(QStringLiteral("signIn.onboarding.password"));
    ASSERT_TRUE(user && password);
    user->forceActiveFocus();
    rig.harness.type(QStringLiteral("me@example.com"));
    password->forceActiveFocus();
    // A distinctive text that would not turn up in a log by chance, so finding it there can only
    // mean that the password was written out.
    rig.harness.type(QStringLiteral("hunter2-secret"));
    rig.press(QStringLiteral("signIn.onboarding.submit"));
    // Lets the attempt come to its end before the log is read; a record written with the failure
    // would otherwise be missed.
    rig.testing.executor.advance(5);
    rig.draw();
    EXPECT_FALSE(rig.testing.account->isSignedIn());
    // Looks through every captured record whatever its level or source, not just those of the
    // sign-in.
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.message.find("hunter2-secret"), std::string::npos) << record.message;
    }
    EXPECT_EQ(onboardingOf(*rig.testing).onboardingStep.get(), 6);
}

TEST(OnboardingScreen, SignedInTheAIPageNamesTheAccountAndOffersSignOut) {
    // Relies on the rig's default account, Ann with an address, so no prepare is needed.
    OnboardingRig rig(6);
    EXPECT_EQ(rig.textOf(QStringLiteral("onboarding.accountTitle")),
              QStringLiteral("Signed in as Ann"));
    EXPECT_TRUE(rig.shows(QStringLiteral("onboarding.signOut")));
    EXPECT_FALSE(rig.shows(QStringLiteral("signIn.onboarding.username")));
    rig.press(QStringLiteral("onboarding.signOut"));
    // Signing out is completed through the executor. Afterwards the same page has to offer the
    // form again, without being loaded anew.
    rig.testing.executor.advance(5);
    rig.draw();
    EXPECT_FALSE(rig.testing.account->isSignedIn());
    EXPECT_TRUE(rig.shows(QStringLiteral("signIn.onboarding.username")));
}

// The mean brightness of a picture, 0 to 255.
double onboardingBrightness(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    }
    return count ? sum / count : 0;
}

// A 1024×600 screen leaves a window of about 976×552, 525 under the menu
// bar; the smallest window is 480 high, 452 under it. The Welcome page's
// continue arrow is in sight above the footer without scrolling, in light
// and dark. Where the page cannot leave it room (the smallest window, 420
// wide), the arrow stays above the footer and the page scrolls above it.
TEST(OnboardingScreen, TheWelcomeArrowClearsTheFooterOnAShortScreen) {
    const QString folder = QDir::tempPath() + "/orvo-onboarding";
    QDir().mkpath(folder);
    struct Window {
        double width;
        double height;
        // The height the rig is really built with. The height above it only goes into the name of
        // the trace and of the saved picture.
        int screen;
        bool fits;
    };
    const Window windows[] = {{976, 552, 525, true},
                              {976, 512, 485, true},
                              {976, 480, 452, true},
                              {420, 480, 452, false}};
    for (const Window& window : windows) {
        for (const bool dark : {false, true}) {
            const QString name = QStringLiteral("%1x%2-%3")
                                     .arg(window.width)
                                     .arg(window.height)
                                     .arg(dark ? "dark" : "light");
            SCOPED_TRACE(name.toStdString());
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme =
                dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
            // Asks for the design system's static motion, so that positions and pictures do not
            // depend on how far an animation has come.
            environment.staticMotion = true;
            OnboardingRig rig(1, false, {}, window.width, environment, window.screen);
            ASSERT_TRUE(rig.screen);
            // The layout reads the size under the menu bar.
            DesignSystem::WindowLayout::write(
                *rig.harness.window(), Model::LayoutContext({window.width, double(window.screen)}));
            // Lays the screen out once more for the size just written, since the rig drew it
            // before that size was known.
            rig.draw();
            // Drawn first: the page's columns place their items when drawn.
            const QImage image = rig.harness.grab();
            QQuickItem* scroller = nullptr;
            // Looks only at the screen's direct children. The view's y() is therefore in the
            // screen's own coordinates and can be compared with the arrow's mapped position.
            for (QQuickItem* child : rig.screen->childItems())
                if (child->inherits("QQuickFlickable")) scroller = child;
            ASSERT_NE(scroller, nullptr);
            ASSERT_TRUE(rig.shows(arrow));
            QQuickItem* shown = rig.item(arrow);
            // Reached as the grandparent of the Continue button, so a change to how the footer is
            // nested has to be followed here.
            QQuickItem* footer = rig.item(continueButton)->parentItem()->parentItem();
            // A lambda because the position is needed again after scrolling. It maps the arrow's
            // lower edge into the screen, whichever item the arrow sits in.
            const auto arrowBottom = [&] {
                return shown->mapToItem(rig.screen, QPointF(0, shown->height())).y();
            };
            const double scrollerBottom = scroller->y() + scroller->height();
            // Holds for all four windows: whether or not the page fits, the arrow may not reach
            // into the footer.
            EXPECT_LE(arrowBottom(), footer->y());
            EXPECT_DOUBLE_EQ(scroller->property("contentY").toDouble(), 0);
            if (window.fits) {
                EXPECT_LE(arrowBottom(), scrollerBottom);
                // Nothing to scroll for: the margin under the arrow gives way.
                EXPECT_LE(scroller->property("contentHeight").toDouble(), scroller->height());
            } else {
                // Below the page's view, and still there scrolled to the end.
                EXPECT_GE(shown->mapToItem(rig.screen, QPointF(0, 0)).y(), scrollerBottom);
                // The furthest the page can scroll: the height of the content less the height of
                // the view. It must be above 0, or scrolling to the end would move nothing.
                const double end =
                    scroller->property("contentHeight").toDouble() - scroller->height();
                ASSERT_GT(end, 0);
                const double before = arrowBottom();
                scroller->setProperty("contentY", end);
                rig.draw();
                // The arrow is in the same place with the page at its end as at its start, so it
                // is not part of what scrolls.
                EXPECT_DOUBLE_EQ(arrowBottom(), before);
            }
            // Kept for looking at by eye. The picture was taken before the scrolling above, so it
            // shows the page as it opens.
            image.save(folder + "/welcome-" + name + ".png");
        }
    }
}

TEST(OnboardingScreen, EveryPageRendersInLightAndDarkAtEachWidth) {
    struct Page {
        const char* name;
        std::int64_t step;
        bool sample;
        // An empty function leaves the rig's defaults: signed in, with all speech files in place.
        std::function<void(AppModelTesting&)> prepare;
    };
    const std::vector<Page> pages = {
        {"welcome", 1, false, {}},
        {"permissions-undecided", 2, false,
         [](AppModelTesting& t) { t.device->setMicrophone(MicrophonePermission::notDetermined); }},
        {"permissions-denied", 2, false,
         [](AppModelTesting& t) { t.device->setMicrophone(MicrophonePermission::denied); }},
        {"speech-missing", 3, false,
         [](AppModelTesting& t) {
             t.device->setSpeechModels(onboardingSpeech({"asr"}, 418'000'000));
         }},
        {"speech-running", 3, false,
         [](AppModelTesting& t) {
             t.device->setSpeechModels(onboardingSpeech({"asr"}));
             Staging::set(modelSetupOf(*t).modelSetup,
                          ModelSetup::downloading({0.38, 418'000'000, 1'100'000'000}));
         }},
        {"speech-installed", 3, false,
         [](AppModelTesting& t) {
             t.device->setSpeechModels(onboardingSpeech({}, 1'100'000'000));
             Staging::set(translationOf(*t).translationEngine,
                          TranslationEngineState::downloading({0.4, {}, {}}));
         }},
        {"ai-signed-out", 6, false,
         [](AppModelTesting& t) { t.account->setAccountState(AccountState::signedOut()); }},
        {"ai-signed-in", 6, false, {}},
        {"ready", 8, false, {}},
        {"demo-permissions-denied", 2, true,
         [](AppModelTesting& t) { Staging::set(navigationOf(*t).permissionDenied, true); }},
        {"demo-speech", 3, true, {}},
        {"demo-languages", 4, true,
         [](AppModelTesting& t) {
             Staging::set(translationOf(*t).translationEngine,
                          TranslationEngineState::needsDownload());
         }},
        {"demo-glossary", 5, true, {}},
        {"demo-ready", 8, true, {}},
    };
    const QString folder = QDir::tempPath() + "/orvo-onboarding";
    QDir().mkpath(folder);
    for (const Page& page : pages) {
        // One width on each side of the rig's limit of 600, so each page is drawn in both size
        // classes. With 14 pages and two color schemes that makes 56 rigs.
        for (const double width : {420.0, 1000.0}) {
            // Light goes to index 0 and dark to index 1. The pair lives outside the inner loop
            // because it can be compared only once both pictures are taken.
            double brightness[2] = {0, 0};
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << page.name << " " << width << (dark ? " dark" : " light"));
                DesignSystem::EnvironmentOverrides environment;
                environment.colorScheme =
                    dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
                environment.staticMotion = true;
                OnboardingRig rig(page.step, page.sample, page.prepare, width, environment, 760);
                ASSERT_TRUE(rig.screen);
                const QImage image = rig.harness.grab();
                // Page, width and scheme make up the name, as in "welcome-420-dark.png", so no
                // picture of a run overwrites another.
                image.save(folder + "/" + page.name + "-" + QString::number(width) +
                           (dark ? "-dark" : "-light") + ".png");
                brightness[dark ? 1 : 0] = onboardingBrightness(image);
            }
            // Dark has to be darker by more than 40 of 255 levels: with a light mean of 200 the
            // dark one must stay under 160. A page that ignores the scheme fails, and so does one
            // that comes out black in both.
            EXPECT_LT(brightness[1] + 40, brightness[0]) << page.name << " " << width;
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
