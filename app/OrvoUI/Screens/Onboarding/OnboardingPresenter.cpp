/*
 * Feeds the first-run screen from two sources: an OnboardingController for the step, footer and
 * arrow, and the followed model for the cards. Getters store nothing; they read the current facts
 * and wrap them in a face, with a fallback when there is no controller or model. Model topics and
 * the controller's onChange both end in the changed signal, which first rebuilds the dots and then
 * makes the views read again. Language chips go another way, through the bridge's translation area
 * and a signal of their own. Presses are handed on, and their results come back through those same
 * signals.
 */
#include "OrvoUI/Screens/Onboarding/OnboardingPresenter.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/TranslationArea.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/MicrophonePermission.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"

#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelOnboarding.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/OnboardingController.h"
#include "OrvoUI/Screens/Onboarding/OnboardingPages.h"
#include "OrvoUI/Surfaces/Settings/AppSettingsContext.h"

#include "OrvoRuntime/MainExecutor.h"

#include <utility>

namespace OrvoUI::Screens {

namespace {

using Model::AppModel;
using Model::OnboardingController;
using Model::OnboardingFooter;
using Topic = Model::AppModelTopic;
namespace Rules = Model::OnboardingRules;
namespace Pages = Model::OnboardingPages;

}  // namespace

// The key is the step number as text, so a dot keeps its identity when its current or reached flag
// changes.
OnboardingDots::OnboardingDots(QObject* parent)
    : RecordListModel([](const OnboardingDot& dot) { return std::to_string(dot.step); },
                      {
                          field("step", &OnboardingDot::step),
                          field("name", &OnboardingDot::name),
                          field("label", &OnboardingDot::label),
                          field("current", &OnboardingDot::current),
                          field("reached", &OnboardingDot::reached),
                      },
                      parent) {}

namespace {

// Asks, then says why the card stays as it was when no sound server could
// be asked: nothing else would.
QCoro::Task<void> askForMicrophone(std::weak_ptr<Model::AppModel> model, QCoro::Task<void> asking) {
    // Both parameters are taken by value and so live in the coroutine's frame; references could
    // dangle once the caller has returned and this is still waiting.
    co_await std::move(asking);
    // The model may have gone during the wait, so it is locked only now. Holding it across the
    // wait would keep it alive for as long as the request is open.
    const auto held = model.lock();
    if (!held) co_return;
    if (const auto problem = deviceOf(*held).microphoneRequestProblem())
        toastsOf(*held).showGuidanceToast(noSoundServerMessage(*problem));
}

}  // namespace

// The reason goes in verbatim between the parentheses, so it should be a short phrase without a
// closing full stop: "Connection refused" gives "no sound server answers (Connection refused)."
std::string noSoundServerMessage(const std::string& reason) {
    return "Orvo can't reach the microphone: no sound server answers (" + reason +
           "). Start the sound server (PipeWire or PulseAudio), then try again.";
}

// Usable before a model is followed: the getters then give their fallbacks. Qt runs directly
// connected slots in the order of their connection, so the connect below has to stay in the
// constructor, before a view can bind.
OnboardingPresenter::OnboardingPresenter(QObject* parent)
    : App::Presenter(parent), dots_(this), launcher_(App::ProgramLauncher::system()) {
    // Ahead of the views' bindings, which read the dots as they are then.
    connect(this, &OnboardingPresenter::changed, this, &OnboardingPresenter::showDots);
}

OnboardingPresenter::OnboardingPresenter(const std::shared_ptr<AppModel>& model, QObject* parent)
    : OnboardingPresenter(parent) {
    // The delegated constructor has finished by now, so the dots, the launcher and the changed
    // connection exist before the model is hooked up.
    follow(model);
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the full
// OnboardingController type, which the header only declares.
OnboardingPresenter::~OnboardingPresenter() = default;

// Takes effect from the next press, since openPrivacyPane() and signOut() pass on launcher_ as it
// is when they are called.
void OnboardingPresenter::setLauncher(std::shared_ptr<App::ProgramLauncher> launcher) {
    launcher_ = std::move(launcher);
}

// Lists the facts that the getters read straight from the model, its device status and its account
// service. A getter that reads a new fact needs its topic here, or views keep the old value. What
// the controller works out is announced through onChange instead.
App::Presenter::TopicTable OnboardingPresenter::topics() {
    using D = Model::DeviceStatus::Topic;
    using A = Model::AccountService::Topic;
    return {
        on({Model::AppModelOnboardingTopic::onboardingStep,
            Model::AppModelServiceTopic::requiresAccount,
            Model::AppModelNavigationTopic::permissionDenied,
            Model::AppModelModelSetupTopic::modelSetup,
            Model::AppModelModelSetupTopic::speechModelSources,
            Model::AppModelTranslationTopic::translationEngine},
           &OnboardingPresenter::changed),
        on({D::speechModels, D::microphone, D::macDescription}, &OnboardingPresenter::changed),
        on({A::state, A::lastError}, &OnboardingPresenter::changed),
    };
}

// Copes with a null model, which leaves no controller. The old controller goes first, so its
// callback can't report the former model's steps while the new one is set up.
void OnboardingPresenter::following(const std::shared_ptr<AppModel>& model) {
    controller_.reset();
    if (model) {
        controller_ = std::make_unique<OnboardingController>(model, environmentOf(*model).executor);
        // Capturing this relies on the controller not outliving the presenter, which owns it.
        controller_->onChange = [this] { emit changed(); };
    }
    if (App::AppBridge* bridge = Presenter::bridge())
        relay(bridge->translation(), &App::TranslationArea::languagesChanged,
              &OnboardingPresenter::languagesChanged);
    // Both signals go out even when the model is null, so that views drop what they showed for the
    // former one.
    emit changed();
    emit languagesChanged();
}

// The chips come from the bridge and not from the followed model; without a bridge the list is
// empty.
QList<DesignSystem::TranslationLanguageChipFace> OnboardingPresenter::languages() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->translation()->languages()
                  : QList<DesignSystem::TranslationLanguageChipFace>{};
}

void OnboardingPresenter::toggleLanguage(const QString& code) {
    if (App::AppBridge* bridge = Presenter::bridge()) bridge->translation()->toggleLanguage(code);
}

// Without a controller this is step 1, and page() builds on it, so there is a page to show even
// then. header() stays empty in that case.
int OnboardingPresenter::step() const {
    return controller_ ? static_cast<int>(controller_->facts().step) : 1;
}

bool OnboardingPresenter::sample() const {
    return controller_ && controller_->facts().sample;
}

QString OnboardingPresenter::page() const {
    return qtText(Rules::pageOf(step()));
}

QString OnboardingPresenter::header() const {
    if (!controller_) return {};
    // Step and list are taken from one read of the facts, so the header can't mix two states.
    const auto facts = controller_->facts();
    return qtText(Rules::headerText(facts.step, facts.steps));
}

// Compares step numbers, not positions, so gaps in the list do no harm: with steps 1, 2, 4, 5 and
// step 4 current, dots 1, 2 and 4 are reached, 4 is also current, and 5 is neither.
void OnboardingPresenter::showDots() {
    std::vector<OnboardingDot> dots;
    if (controller_) {
        const auto facts = controller_->facts();
        for (const std::int64_t step : facts.steps) {
            dots.push_back({static_cast<int>(step), Rules::stepName(step),
                            Rules::dotName(step, facts.steps), step == facts.step,
                            step <= facts.step});
        }
    }
    // Without a controller the empty list is shown, which clears the former dots.
    dots_.show(std::move(dots));
}

OnboardingFooterFace OnboardingPresenter::footer() const {
    return OnboardingFooterFace(controller_ ? controller_->footer() : OnboardingFooter{});
}

bool OnboardingPresenter::speechDecisionRequired() const {
    return controller_ && controller_->speechDecisionRequired();
}

bool OnboardingPresenter::transitionBusy() const {
    return controller_ && controller_->transitionBusy();
}

bool OnboardingPresenter::arrowTravel() const {
    return controller_ && controller_->arrowTravel();
}

int OnboardingPresenter::navigationDirection() const {
    return controller_ ? controller_->navigationDirection() : 1;
}

bool OnboardingPresenter::permissionDenied() const {
    const auto model = held();
    return model && navigationOf(*model).permissionDenied.get();
}

// No model counts as a permission not yet determined, so the card still has its text and allow
// button.
OnboardingMicrophoneFace OnboardingPresenter::microphone() const {
    const auto model = held();
    return OnboardingMicrophoneFace(Pages::microphoneCard(
        model ? deviceOf(*model).microphone() : Model::MicrophonePermission::notDetermined));
}

// Combines three separately announced facts: the setup, the device's report and the download
// sources. Without a model the default card stands, whose state is checking.
OnboardingSpeechFace OnboardingPresenter::speech() const {
    const auto model = held();
    return OnboardingSpeechFace(
        model ? Pages::speechCard(modelSetupOf(*model).modelSetup.get(),
                                  deviceOf(*model).speechModels(),
                                  modelSetupOf(*model).speechModelSources.get())
              : Pages::SpeechCard{});
}

QString OnboardingPresenter::machineDescription() const {
    const auto model = held();
    return model ? qtText(deviceOf(*model).macDescription()) : QString();
}

OnboardingTranslationPromptFace OnboardingPresenter::translationPrompt() const {
    const auto model = held();
    return OnboardingTranslationPromptFace(
        model ? Pages::translationPrompt(translationOf(*model).translationEngine.get())
              : Pages::TranslationPrompt{});
}

OnboardingTranslationRowFace OnboardingPresenter::translationModelRow() const {
    const auto model = held();
    return OnboardingTranslationRowFace(
        model ? Pages::translationModelRow(translationOf(*model).translationEngine.get())
              : Pages::TranslationModelRow{});
}

// Without a model this still goes through accountCard(), with a default state and no account
// required, because a default AccountCard would have no title at all.
OnboardingAccountFace OnboardingPresenter::account() const {
    const auto model = held();
    return OnboardingAccountFace(model ? Pages::accountCard(accountOf(*model).state(),
                                                            accountOf(*model).lastError(),
                                                            serviceOf(*model).requiresAccount.get())
                                       : Pages::accountCard({}, std::nullopt, false));
}

// Moves between steps go to the controller, not straight to the model, so its busy window and
// direction stay in step with them. Before a model is followed the press does nothing.
void OnboardingPresenter::advance(bool reduceMotion) {
    if (controller_) controller_->advance(reduceMotion);
}

void OnboardingPresenter::back() {
    if (controller_) controller_->back();
}

void OnboardingPresenter::skip() {
    if (controller_) controller_->skip();
}

void OnboardingPresenter::jump(int step) {
    if (controller_) controller_->jump(step);
}

// Goes to the model directly, unlike the moves above, so it works from held() and not from the
// controller.
void OnboardingPresenter::stepShown() {
    if (const auto model = held()) onboardingOf(*model).onboardingStepShown();
}

void OnboardingPresenter::finish(bool startRecording) {
    if (const auto model = held()) onboardingOf(*model).finishOnboarding(startRecording);
}

void OnboardingPresenter::refreshDevice() {
    if (const auto model = held()) deviceOf(*model).refresh();
}

// askForMicrophone() takes the model as a weak pointer, so the spawned task's own hold on it ends
// with this call. The local pointer keeps the model alive while the request is being started.
void OnboardingPresenter::requestMicrophone() {
    if (const auto model = held()) {
        OrvoRuntime::spawn(askForMicrophone(model, deviceOf(*model).requestMicrophoneAccess()),
                           "onboarding.microphone");
    }
}

// Expects a pane name such as the one microphoneCard() sets when access is denied. The settings
// context is built for this one call.
void OnboardingPresenter::openPrivacyPane(const QString& pane) {
    Surfaces::AppSettingsContext(held(), nullptr, nullptr, launcher_)
        .openPrivacyPane(pane.toStdString());
}

void OnboardingPresenter::downloadSpeechFiles() {
    if (const auto model = held()) modelSetupOf(*model).downloadSpeechFiles();
}

void OnboardingPresenter::downloadTranslationModel() {
    if (const auto model = held()) translationOf(*model).downloadTranslationModel();
}

void OnboardingPresenter::cancelTranslationDownload() {
    if (const auto model = held()) translationOf(*model).cancelTranslationDownload();
}

// Uses the same settings context as openPrivacyPane() instead of calling the account service from
// here.
void OnboardingPresenter::signOut() {
    Surfaces::AppSettingsContext(held(), nullptr, nullptr, launcher_).signOut();
}

OnboardingArrowLook OnboardingPresenter::arrowLook(bool reduceMotion, bool pressed, bool advancing,
                                                   bool hovering, bool pulse, bool enabled) const {
    // The flags are passed by position and are all bools, so a swapped pair would still compile;
    // keep their order matched to the rule's input record.
    return OnboardingArrowLook(
        Rules::arrowLook({reduceMotion, pressed, advancing, hovering, pulse, enabled}));
}

// Depends on its arguments alone, so it answers the same with or without a model.
bool OnboardingPresenter::arrowStartsPulse(bool enabledWhenShown, bool reduceMotion,
                                           bool staticMotion) const {
    return Rules::arrowStartsPulse(enabledWhenShown, reduceMotion, staticMotion);
}

}  // namespace OrvoUI::Screens
