#pragma once
// What the first-run screen and its pages show, over the model: the step,
// its header and dots, the footer and continue arrow (with the forward
// move's busy window, run by an OnboardingController on the model's
// executor), and the acting pages' cards (microphone, speech files,
// translation prompt and model row, account). The views lay out only; each
// press is one call here, which goes to the model.
//
// Groups are maps with the fields of the plain records of
// OnboardingController.h and OnboardingPages.h; `changed` covers them all.
// "Open Sound Settings" goes through the settings screen's pane opener with
// a launcher a test may replace. It holds the model weakly. Main thread
// only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/SoundSettings.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace OrvoUI::Model {
class AppModel;
class OnboardingController;
}  // namespace OrvoUI::Model

namespace OrvoUI::Screens {

class OnboardingPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(bool sample READ sample NOTIFY changed)
    // "welcome", "permissions", "speechModel", "languages", "glossary",
    // "aiFeatures" or "ready".
    Q_PROPERTY(QString page READ page NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    // One {step, name, current, reached} per listed step.
    Q_PROPERTY(QVariantList dots READ dots NOTIFY changed)
    // back, skip ("none", "speech", "plain"), skipLabel, skipID,
    // continueShown, arrowShown, arrowEnabled, arrowOpacity.
    Q_PROPERTY(QVariantMap footer READ footer NOTIFY changed)
    Q_PROPERTY(bool speechDecisionRequired READ speechDecisionRequired NOTIFY changed)
    Q_PROPERTY(bool transitionBusy READ transitionBusy NOTIFY changed)
    Q_PROPERTY(bool arrowTravel READ arrowTravel NOTIFY changed)
    Q_PROPERTY(int navigationDirection READ navigationDirection NOTIFY changed)
    Q_PROPERTY(bool permissionDenied READ permissionDenied NOTIFY changed)

    // icon, status, color, note, pane, allowButton.
    Q_PROPERTY(QVariantMap microphone READ microphone NOTIFY changed)
    // state ("running", "checking", "missing", "installed"), header, bar,
    // determinate, fraction, byteLine, size, download, prompt.
    Q_PROPERTY(QVariantMap speech READ speech NOTIFY changed)
    Q_PROPERTY(QString machineDescription READ machineDescription NOTIFY changed)
    // card ("none", "offer", "download"), button, progress, determinate, fraction.
    Q_PROPERTY(QVariantMap translationPrompt READ translationPrompt NOTIFY changed)
    // shown, icon, title, download, determinate, fraction.
    Q_PROPERTY(QVariantMap translationModelRow READ translationModelRow NOTIFY changed)
    // title, subtitle, signOut, form, status, statusIcon, statusText, statusColor.
    Q_PROPERTY(QVariantMap account READ account NOTIFY changed)

  public:
    explicit OnboardingPresenter(QObject* parent = nullptr);
    explicit OnboardingPresenter(const std::shared_ptr<Model::AppModel>& model,
                                 QObject* parent = nullptr);
    ~OnboardingPresenter() override;

    void setLauncher(std::shared_ptr<App::ProgramLauncher> launcher);

    int step() const;
    bool sample() const;
    QString page() const;
    QString header() const;
    QVariantList dots() const;
    QVariantMap footer() const;
    bool speechDecisionRequired() const;
    bool transitionBusy() const;
    bool arrowTravel() const;
    int navigationDirection() const;
    bool permissionDenied() const;
    QVariantMap microphone() const;
    QVariantMap speech() const;
    QString machineDescription() const;
    QVariantMap translationPrompt() const;
    QVariantMap translationModelRow() const;
    QVariantMap account() const;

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

    // The continue arrow's look (OnboardingRules::arrowLook) as a map.
    Q_INVOKABLE QVariantMap arrowLook(bool reduceMotion, bool pressed, bool advancing,
                                      bool hovering, bool pulse, bool enabled) const;
    Q_INVOKABLE bool arrowStartsPulse(bool enabledWhenShown, bool reduceMotion,
                                      bool staticMotion) const;

  signals:
    void changed();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;

    std::unique_ptr<Model::OnboardingController> controller_;
    std::shared_ptr<App::ProgramLauncher> launcher_;
};

}  // namespace OrvoUI::Screens
