/*
 * Gives QML the model's onboarding step and step list, and passes the page's operations back to
 * the model. Getters go through read() and operations through act(), each with a lambda that is
 * given the model, while the constructor's table pairs the onboardingStep topic with stepChanged.
 */
#include "OrvoUI/App/OnboardingArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

}  // namespace

OnboardingArea::OnboardingArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("onboarding", std::move(model), parent) {
    // Static storage keeps the table in existence after the constructor returns.
    static constexpr Entry<OnboardingArea> table[] = {
        {Topic::onboardingStep, &OnboardingArea::stepChanged},
    };
    setTable(table);
}

int OnboardingArea::step() const {
    return read<int>([](const AppModel& m) { return static_cast<int>(m.onboardingStep.get()); }, 1);
}

QVariantList OnboardingArea::steps() const {
    return read<QVariantList>([](const AppModel& m) {
        QVariantList steps;
        // Narrowed to int, the type step() returns, so both properties hold the same kind of
        // number.
        for (std::int64_t step : m.onboardingSteps()) steps.push_back(static_cast<int>(step));
        return steps;
    });
}

void OnboardingArea::stepShown() {
    act([](AppModel& m) { m.onboardingStepShown(); });
}

void OnboardingArea::continueOnboarding() {
    act([](AppModel& m) { m.continueOnboarding(); });
}

void OnboardingArea::skipStep() {
    act([](AppModel& m) { m.skipOnboardingStep(); });
}

void OnboardingArea::previousStep() {
    act([](AppModel& m) { m.previousOnboardingStep(); });
}

void OnboardingArea::finishOnboarding(bool startRecording) {
    act([startRecording](AppModel& m) { m.finishOnboarding(startRecording); });
}

}  // namespace OrvoUI::App
