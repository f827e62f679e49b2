#pragma once
// `AppBridge.onboarding`: the onboarding page shown, the pages this library
// offers, and the step operations that move between them and report them.

#include "OrvoUI/App/BridgeArea.h"

#include <QVariantList>

namespace OrvoUI::App {

class OnboardingArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    // Step numbers in order; fixed for a library.
    Q_PROPERTY(QVariantList steps READ steps CONSTANT)

  public:
    explicit OnboardingArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    int step() const;
    QVariantList steps() const;

    Q_INVOKABLE void stepShown();
    Q_INVOKABLE void continueOnboarding();
    Q_INVOKABLE void skipStep();
    Q_INVOKABLE void previousStep();
    // Completes the last page; true starts a manual recording, else home.
    Q_INVOKABLE void finishOnboarding(bool startRecording);

  signals:
    void stepChanged();
};

}  // namespace OrvoUI::App
