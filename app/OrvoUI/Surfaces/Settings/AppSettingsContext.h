#pragma once
// The settings context of a view: the application model (when there is
// one, held weakly) with its account and updater, or, without a model, the
// account and updater the view was given; the model's facts then read as
// their defaults and its operations do nothing. Main thread only.

#include "OrvoUI/App/SoundSettings.h"
#include "OrvoUI/Surfaces/Settings/SettingsContext.h"

#include <memory>

namespace OrvoUI::Model {
class AccountService;
class AppModel;
class AppUpdater;
class DeviceStatus;
}  // namespace OrvoUI::Model

namespace OrvoUI::Surfaces {

class AppSettingsContext final : public SettingsContext {
  public:
    AppSettingsContext(
        std::weak_ptr<Model::AppModel> model, std::shared_ptr<Model::AccountService> account,
        std::shared_ptr<Model::AppUpdater> updater,
        std::shared_ptr<App::ProgramLauncher> launcher = App::ProgramLauncher::system());

    SettingsFacts facts() const override;
    Model::AccountService* account() const;
    Model::AppUpdater* updater() const;

    void signOut() override;
    void openPrivacyPane(const std::string& anchor) override;
    void resetAnalyticsID() override;
    void importSampleMeetings() override;
    void cleanUpAudioNow() override;
    void cleanUpModelsNow() override;
    void checkForUpdates() override;
    void installUpdate() override;

    std::optional<bool> toggle(const std::string& key) const override;
    bool setToggle(const std::string& key, bool on) override;
    bool setSegment(const std::string& key, int index) override;

  private:
    std::weak_ptr<Model::AppModel> model_;
    std::shared_ptr<Model::AccountService> account_;
    std::shared_ptr<Model::AppUpdater> updater_;
    std::shared_ptr<App::ProgramLauncher> launcher_;
    // A sign-out under way; presses meanwhile start no other.
    std::shared_ptr<bool> signingOut_ = std::make_shared<bool>(false);
};

}  // namespace OrvoUI::Surfaces
