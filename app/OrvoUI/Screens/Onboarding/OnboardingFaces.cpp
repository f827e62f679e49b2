/*
 * Spells three enums of the first-run records as the strings QML compares. Each switch names all
 * its cases without a default, so compilers that warn about unhandled enum values can point out a
 * new one.
 */
#include "OrvoUI/Screens/Onboarding/OnboardingFaces.h"

namespace OrvoUI::Screens {

QString OnboardingFooterFace::skip() const {
    using Skip = Model::OnboardingFooter::Skip;
    // `none` shares the return after the switch, which also catches a value outside the enum.
    switch (value_.skip) {
        case Skip::speech:
            return QStringLiteral("speech");
        case Skip::plain:
            return QStringLiteral("plain");
        case Skip::none:
            break;
    }
    return QStringLiteral("none");
}

QString OnboardingSpeechFace::state() const {
    using State = Model::OnboardingPages::SpeechCard::State;
    // `checking` is the fallback, so an unexpected value never reads as installed or missing.
    switch (value_.state) {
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

QString OnboardingTranslationPromptFace::card() const {
    using Card = Model::OnboardingPages::TranslationPrompt::Card;
    // An unexpected value shows as no card.
    switch (value_.card) {
        case Card::offer:
            return QStringLiteral("offer");
        case Card::download:
            return QStringLiteral("download");
        case Card::none:
            break;
    }
    return QStringLiteral("none");
}

}  // namespace OrvoUI::Screens
