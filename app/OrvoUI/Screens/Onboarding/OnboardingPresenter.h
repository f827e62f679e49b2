#pragma once
// What the first-run screen and its pages show, over the model: the step,
// its header and dots, the footer and continue arrow (with the forward
// move's busy window, run by an OnboardingController on the model's
// executor), and the acting pages' cards (microphone, speech files,
// translation prompt and model row, account). The views lay out only; each
// press is one call here, which goes to the model.
//
// Groups are value types over the plain records of OnboardingController.h
// and OnboardingPages.h (OnboardingFaces.h), the dots a keyed list model;
// `changed` covers them all.
// "Open Sound Settings" goes through the settings screen's pane opener with
// a launcher a test may replace. It holds the model weakly. Main thread
// only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/SoundSettings.h"
#include "OrvoUI/Screens/Onboarding/OnboardingFaces.h"
#include "OrvoUI/Screens/StartRecordingPresenter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <string>

namespace OrvoUI::Model {
class AppModel;
class OnboardingController;
}  // namespace OrvoUI::Model

namespace OrvoUI::Screens {

// One listed step's dot.
struct OnboardingDot {
    int step = 0;
    std::string name{};   // the tooltip
    std::string label{};  // the accessible name
    bool current = false;
    bool reached = false;

    bool operator==(const OnboardingDot&) const = default;
};

// Keyed by step. Roles: step, name, label, current, reached.
class OnboardingDots : public App::RecordListModel<OnboardingDot> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by OnboardingPresenter")

  public:
    explicit OnboardingDots(QObject* parent = nullptr);
};

// The toast when "Allow microphone" reached no sound server, with the
// server library's reason.
std::string noSoundServerMessage(const std::string& reason);

class OnboardingPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(bool sample READ sample NOTIFY changed)
    // "welcome", "permissions", "speechModel", "languages", "glossary",
    // "aiFeatures" or "ready".
    Q_PROPERTY(QString page READ page NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    // One per listed step.
    Q_PROPERTY(OrvoUI::Screens::OnboardingDots* dots READ dots CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::OnboardingFooterFace footer READ footer NOTIFY changed)
    // The languages page's chips, the translation targets offered.
    Q_PROPERTY(QList<OrvoUI::DesignSystem::TranslationLanguageChipFace> languages READ languages
                   NOTIFY languagesChanged)
    Q_PROPERTY(bool speechDecisionRequired READ speechDecisionRequired NOTIFY changed)
    Q_PROPERTY(bool transitionBusy READ transitionBusy NOTIFY changed)
    Q_PROPERTY(bool arrowTravel READ arrowTravel NOTIFY changed)
    Q_PROPERTY(int navigationDirection READ navigationDirection NOTIFY changed)
    Q_PROPERTY(bool permissionDenied READ permissionDenied NOTIFY changed)

    Q_PROPERTY(OrvoUI::Screens::OnboardingMicrophoneFace microphone READ microphone NOTIFY changed)
    Q_PROPERTY(OrvoUI::Screens::OnboardingSpeechFace speech READ speech NOTIFY changed)
    Q_PROPERTY(QString machineDescription READ machineDescription NOTIFY changed)
    Q_PROPERTY(OrvoUI::Screens::OnboardingTranslationPromptFace translationPrompt READ
                   translationPrompt NOTIFY changed)
    Q_PROPERTY(OrvoUI::Screens::OnboardingTranslationRowFace translationModelRow READ
                   translationModelRow NOTIFY changed)
    Q_PROPERTY(OrvoUI::Screens::OnboardingAccountFace account READ account NOTIFY changed)

    // The ready page's start button's.
    Q_PROPERTY(OrvoUI::Screens::StartRecordingPresenter* start READ start CONSTANT)

  public:
    explicit OnboardingPresenter(QObject* parent = nullptr);
    explicit OnboardingPresenter(const std::shared_ptr<Model::AppModel>& model,
                                 QObject* parent = nullptr);

    StartRecordingPresenter* start() const { return start_; }
    ~OnboardingPresenter() override;

    void setLauncher(std::shared_ptr<App::ProgramLauncher> launcher);

    int step() const;
    bool sample() const;
    QString page() const;
    QString header() const;
    OnboardingDots* dots() { return &dots_; }
    OnboardingFooterFace footer() const;
    bool speechDecisionRequired() const;
    bool transitionBusy() const;
    bool arrowTravel() const;
    int navigationDirection() const;
    bool permissionDenied() const;
    OnboardingMicrophoneFace microphone() const;
    OnboardingSpeechFace speech() const;
    QString machineDescription() const;
    OnboardingTranslationPromptFace translationPrompt() const;
    OnboardingTranslationRowFace translationModelRow() const;
    OnboardingAccountFace account() const;

    // Continue and the arrow; `reduceMotion` drops the busy window.
    Q_INVOKABLE void advance(bool reduceMotion);
    Q_INVOKABLE void back();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void jump(int step);
    Q_INVOKABLE void stepShown();
    // true starts a manual recording, else home.
    Q_INVOKABLE void finish(bool startRecording);

    Q_INVOKABLE void refreshDevice();
    // Started, not awaited: the card follows the device.
    Q_INVOKABLE void requestMicrophone();
    Q_INVOKABLE void openPrivacyPane(const QString& pane);
    Q_INVOKABLE void downloadSpeechFiles();
    Q_INVOKABLE void downloadTranslationModel();
    Q_INVOKABLE void cancelTranslationDownload();
    Q_INVOKABLE void signOut();

    // The continue arrow's look (OnboardingRules::arrowLook).
    Q_INVOKABLE OrvoUI::Screens::OnboardingArrowLook arrowLook(bool reduceMotion, bool pressed,
                                                               bool advancing, bool hovering,
                                                               bool pulse, bool enabled) const;
    Q_INVOKABLE bool arrowStartsPulse(bool enabledWhenShown, bool reduceMotion,
                                      bool staticMotion) const;

    QList<DesignSystem::TranslationLanguageChipFace> languages() const;
    // Offers the language, or stops offering it.
    Q_INVOKABLE void toggleLanguage(const QString& code);

  signals:
    void changed();
    void languagesChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    // The dots of the steps listed now.
    void showDots();

    OnboardingDots dots_;
    std::unique_ptr<Model::OnboardingController> controller_;
    std::shared_ptr<App::ProgramLauncher> launcher_;
    StartRecordingPresenter* const start_ = makePart<StartRecordingPresenter>();
};

}  // namespace OrvoUI::Screens
