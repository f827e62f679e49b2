#include "OrvoUI/Screens/Onboarding/OnboardingPresenter.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/QtText.h"

#include "OrvoUI/App/PresenterTopics.h"
#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelOnboarding.h"
#include "OrvoUI/Model/OnboardingController.h"
#include "OrvoUI/Model/OnboardingPages.h"
#include "OrvoUI/Surfaces/Settings/AppSettingsContext.h"

#include "OrvoRuntime/MainExecutor.h"

#include <utility>

namespace OrvoUI::Screens {

namespace {

using Model::AppModel;
using Model::OnboardingController;
using Model::OnboardingFooter;
using Topic = AppModel::Topic;
namespace Rules = Model::OnboardingRules;
namespace Pages = Model::OnboardingPages;

QString skipName(OnboardingFooter::Skip skip) {
    switch (skip) {
        case OnboardingFooter::Skip::speech:
            return QStringLiteral("speech");
        case OnboardingFooter::Skip::plain:
            return QStringLiteral("plain");
        case OnboardingFooter::Skip::none:
            break;
    }
    return QStringLiteral("none");
}

QString speechStateName(Pages::SpeechCard::State state) {
    using State = Pages::SpeechCard::State;
    switch (state) {
        case State::running:
            return QStringLiteral("running");
        case State::missing:
            return QStringLiteral("missing");
        case State::installed:
            return QStringLiteral("installed");
        case State::checking:
            break;
    }
    return QStringLiteral("checking");
}

QString promptCardName(Pages::TranslationPrompt::Card card) {
    using Card = Pages::TranslationPrompt::Card;
    switch (card) {
        case Card::offer:
            return QStringLiteral("offer");
        case Card::download:
            return QStringLiteral("download");
        case Card::none:
            break;
    }
    return QStringLiteral("none");
}

}  // namespace

OnboardingPresenter::OnboardingPresenter(QObject* parent)
    : App::Presenter(parent), launcher_(App::ProgramLauncher::system()) {}

OnboardingPresenter::OnboardingPresenter(const std::shared_ptr<AppModel>& model, QObject* parent)
    : OnboardingPresenter(parent) {
    follow(model);
}

OnboardingPresenter::~OnboardingPresenter() = default;

void OnboardingPresenter::setLauncher(std::shared_ptr<App::ProgramLauncher> launcher) {
    launcher_ = std::move(launcher);
}

App::Presenter::TopicTable OnboardingPresenter::topics() {
    using D = Model::DeviceStatus::Topic;
    using A = Model::AccountService::Topic;
    return {
        on({Topic::onboardingStep, Topic::requiresAccount, Topic::permissionDenied,
            Topic::modelSetup, Topic::translationEngine},
           &OnboardingPresenter::changed),
        on({D::speechModels, D::microphone, D::macDescription}, &OnboardingPresenter::changed),
        on({A::state, A::lastError}, &OnboardingPresenter::changed),
    };
}

void OnboardingPresenter::following(const std::shared_ptr<AppModel>& model) {
    controller_.reset();
    if (model) {
        controller_ = std::make_unique<OnboardingController>(model, model->environment().executor);
        controller_->onChange = [this] { emit changed(); };
    }
    emit changed();
}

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
    const auto facts = controller_->facts();
    return qtText(Rules::headerText(facts.step, facts.steps));
}

QVariantList OnboardingPresenter::dots() const {
    QVariantList dots;
    if (!controller_) return dots;
    const auto facts = controller_->facts();
    for (const std::int64_t step : facts.steps) {
        dots.push_back(QVariantMap{{"step", static_cast<int>(step)},
                                   {"name", qtText(Rules::stepName(step))},
                                   {"label", qtText(Rules::dotName(step))},
                                   {"current", step == facts.step},
                                   {"reached", step <= facts.step}});
    }
    return dots;
}

QVariantMap OnboardingPresenter::footer() const {
    const auto footer = controller_ ? controller_->footer() : OnboardingFooter{};
    return {{"back", footer.back},
            {"skip", skipName(footer.skip)},
            {"skipLabel", qtText(footer.skipLabel)},
            {"skipID", qtText(footer.skipID)},
            {"continueShown", footer.continueShown},
            {"arrowShown", footer.arrowShown},
            {"arrowEnabled", footer.arrowEnabled},
            {"arrowOpacity", footer.arrowOpacity}};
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
    return model && model->navigation().permissionDenied.get();
}

QVariantMap OnboardingPresenter::microphone() const {
    const auto model = held();
    const auto card = Pages::microphoneCard(model ? model->device().microphone()
                                                  : Model::MicrophonePermission::notDetermined);
    return {{"icon", qtText(card.icon)},   {"status", qtText(card.status)},
            {"color", qtText(card.color)}, {"note", qtText(card.note)},
            {"pane", qtText(card.pane)},   {"allowButton", card.allowButton}};
}

QVariantMap OnboardingPresenter::speech() const {
    const auto model = held();
    const auto card =
        model ? Pages::speechCard(model->modelSetup.get(), model->device().speechModels())
              : Pages::SpeechCard{};
    return {{"state", speechStateName(card.state)},
            {"header", qtText(card.header)},
            {"bar", card.bar},
            {"determinate", card.determinate},
            {"fraction", card.fraction},
            {"byteLine", qtText(card.byteLine)},
            {"size", qtText(card.size)},
            {"download", card.download},
            {"prompt", card.prompt}};
}

QString OnboardingPresenter::machineDescription() const {
    const auto model = held();
    return model ? qtText(model->device().macDescription()) : QString();
}

QVariantMap OnboardingPresenter::translationPrompt() const {
    const auto model = held();
    const auto prompt = model ? Pages::translationPrompt(model->translationEngine.get())
                              : Pages::TranslationPrompt{};
    return {{"card", promptCardName(prompt.card)},
            {"button", qtText(prompt.button)},
            {"progress", qtText(prompt.progress)},
            {"determinate", prompt.determinate},
            {"fraction", prompt.fraction}};
}

QVariantMap OnboardingPresenter::translationModelRow() const {
    const auto model = held();
    const auto row = model ? Pages::translationModelRow(model->translationEngine.get())
                           : Pages::TranslationModelRow{};
    return {
        {"shown", row.shown},       {"icon", qtText(row.icon)},       {"title", qtText(row.title)},
        {"download", row.download}, {"determinate", row.determinate}, {"fraction", row.fraction}};
}

QVariantMap OnboardingPresenter::account() const {
    const auto model = held();
    const auto card =
        model ? Pages::accountCard(model->account().state(), model->account().lastError(),
                                   model->requiresAccount.get())
              : Pages::accountCard({}, std::nullopt, false);
    return {{"title", qtText(card.title)},
            {"subtitle", qtText(card.subtitle)},
            {"signOut", card.signOut},
            {"form", card.form},
            {"status", card.status},
            {"statusIcon", qtText(card.statusIcon)},
            {"statusText", qtText(card.statusText)},
            {"statusColor", qtText(card.statusColor)}};
}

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

void OnboardingPresenter::stepShown() {
    if (const auto model = held()) model->onboarding().onboardingStepShown();
}

void OnboardingPresenter::finish(bool startRecording) {
    if (const auto model = held()) model->onboarding().finishOnboarding(startRecording);
}

void OnboardingPresenter::refreshDevice() {
    if (const auto model = held()) model->device().refresh();
}

void OnboardingPresenter::requestMicrophone() {
    if (const auto model = held()) {
        OrvoRuntime::spawn(model->device().requestMicrophoneAccess(), "onboarding.microphone");
    }
}

void OnboardingPresenter::openPrivacyPane(const QString& pane) {
    Surfaces::AppSettingsContext(held(), nullptr, nullptr, launcher_)
        .openPrivacyPane(pane.toStdString());
}

void OnboardingPresenter::downloadSpeechFiles() {
    if (const auto model = held()) model->downloadSpeechFiles();
}

void OnboardingPresenter::downloadTranslationModel() {
    if (const auto model = held()) model->downloadTranslationModel();
}

void OnboardingPresenter::cancelTranslationDownload() {
    if (const auto model = held()) model->cancelTranslationDownload();
}

void OnboardingPresenter::signOut() {
    Surfaces::AppSettingsContext(held(), nullptr, nullptr, launcher_).signOut();
}

QVariantMap OnboardingPresenter::arrowLook(bool reduceMotion, bool pressed, bool advancing,
                                           bool hovering, bool pulse, bool enabled) const {
    const auto look =
        Rules::arrowLook({reduceMotion, pressed, advancing, hovering, pulse, enabled});
    return {{"labelScale", look.labelScale},         {"labelOffset", look.labelOffset},
            {"shadowOpacity", look.shadowOpacity},   {"shadowRadius", look.shadowRadius},
            {"shadowOffsetY", look.shadowOffsetY},   {"circleScale", look.circleScale},
            {"hoverRingWidth", look.hoverRingWidth}, {"hoverRingScale", look.hoverRingScale},
            {"pulseRingScale", look.pulseRingScale}, {"pulseRingOpacity", look.pulseRingOpacity}};
}

bool OnboardingPresenter::arrowStartsPulse(bool enabledWhenShown, bool reduceMotion,
                                           bool staticMotion) const {
    return Rules::arrowStartsPulse(enabledWhenShown, reduceMotion, staticMotion);
}

}  // namespace OrvoUI::Screens
