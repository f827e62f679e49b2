#pragma once
// The speech model setup of the application model, the notice of missing
// models and the account gate. The installer's progress is written into
// modelSetup by the composition root; the operations below start, cancel and
// finish it through the root's hooks. Missing models never cover the window:
// the app is used without them, and a banner says so until dismissed. The
// gate says what covers the main window before it can be used. Reached as
// `model.modelSetup()`; main thread only, as the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelModelSetupTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ModelSetup.h"
#include "OrvoUI/Model/SpeechModelSources.h"

#include <optional>
#include <string>

namespace OrvoUI::Model {

class AppModel;
class AppModelNavigation;
class AppModelRecording;
class AppModelService;
class AppModelToasts;
class AppModelTranslation;

class AppModelModelSetup final : public AppModelArea {
  public:
    using Topic = AppModelModelSetupTopic;

    AppModelModelSetup(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation,
                       AppModelRecording& recording, AppModelService& service,
                       AppModelTranslation& translation);

    Observed<AppModelModelSetup, ModelSetup> modelSetup{*this, Topic::modelSetup};
    Observed<AppModelModelSetup, bool> modelsRequired{*this, Topic::modelsRequired, false};
    Observed<AppModelModelSetup, bool> modelsSetupDone{*this, Topic::modelsSetupDone, false};
    // Set by the banner's Dismiss, for the rest of the run.
    Observed<AppModelModelSetup, bool> missingModelsBannerDismissed{
        *this, Topic::missingModelsBannerDismissed, false};
    // The per-model detail of a download from the model repositories and
    // the outcome of an import from a folder, written by the root.
    Observed<AppModelModelSetup, SpeechModelSources> speechModelSources{*this,
                                                                        Topic::speechModelSources};
    // The repositories those downloads come from, in use and by default
    // (the catalogue's), written by the root and announced with the sources.
    // hooks.onSpeechModelRepositoryChange checks and keeps new values,
    // answering why they cannot be used; it is empty where no download uses
    // them.
    Observed<AppModelModelSetup, SpeechModelRepository> speechModelRepository{
        *this, Topic::speechModelSources};
    SpeechModelRepository speechModelRepositoryDefaults;
    // Both values trimmed, then through the hook; the hook's answer, and
    // only without one the values in use (AppModelSpeechModelRepository.cpp).
    std::optional<std::string> changeSpeechModelRepository(SpeechModelRepository repository);
    // The hub token and the trust in a mirror, written by the root (after
    // each change below, once the keyring has answered). The operations go
    // through hooks.onHubTokenChange and hooks.onMirrorTrustChange and do
    // nothing without them (AppModelHubAccess.cpp).
    Observed<AppModelModelSetup, SpeechModelHubAccess> speechModelHubAccess{
        *this, Topic::speechModelSources};
    // Keeps the token typed (trimmed); a blank one forgets the kept token.
    void setHubToken(const std::string& token);
    void forgetHubToken();
    // Whether the repositories in use are a mirror, not the default hub:
    // only a mirror can be vouched for.
    bool usesMirror() const;
    // Ignored unless usesMirror().
    void setMirrorTrusted(bool trusted);
    // A download from the model repositories needs no account; the signed
    // bundle does.
    bool speechDownloadNeedsAccount = true;
    // Checks the catalogue's models in a folder and copies the good ones
    // into the cache; ignored while a download or import runs.
    void importSpeechModels(const std::string& folder);
    // An import from a folder runs (its copying or converting).
    bool speechImportRunning() const;
    // Only while an import runs: the cancel hook; the import then says
    // what it finished and leaves the rest.
    void cancelSpeechImport();
    // Ignored while a setup runs; signed out when the download needs an
    // account, the toast "Sign in to download" and nothing else.
    void downloadSpeechFiles();
    // Only while a setup runs: the cancel hook, then idle.
    void cancelSpeechDownload();
    // Once: onModelsSetupDone is called unless restoring.
    void markModelsSetupDone(bool restoring);

    // The banner of Home and the live screen: models required, the device
    // reporting a missing one, and not dismissed. A recording made without
    // them keeps its audio and is transcribed once they are installed.
    bool showsMissingModelsBanner() const;
    void dismissMissingModelsBanner();

    // A download (or the conversion that follows it) of the speech or the
    // translation models, or an import from a folder, runs: a quit asks
    // before it stops the work.
    bool modelWorkRunning() const;
    // Cancels both downloads and the import, so that a quit need not wait
    // for them.
    void stopModelWork();

    // What covers the main window before it can be used: nothing without a
    // required account, while recording or finishing, while the end-of-
    // meeting sheet is due, or while the meeting a recording finished into
    // is on screen; else checking (the account state is not known yet) or
    // signIn (signed out or signing in).
    struct AccountGate {
        enum class Kind { checking, signIn };
        Kind kind = Kind::checking;
        bool operator==(const AccountGate&) const = default;
    };
    std::optional<AccountGate> accountGate() const;

    // What the composition root reports of the installer and the models'
    // sources; each stores what it is given.
    void reportSetup(ModelSetup setup) { modelSetup.set(std::move(setup)); }
    void requireModels(bool required) { modelsRequired.set(required); }
    void reportSources(SpeechModelSources sources) { speechModelSources.set(std::move(sources)); }
    void reportRepository(SpeechModelRepository repository) {
        speechModelRepository.set(std::move(repository));
    }
    void reportHubAccess(SpeechModelHubAccess access) {
        speechModelHubAccess.set(std::move(access));
    }

  private:
    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
    AppModelRecording& recording_;
    AppModelService& service_;
    AppModelTranslation& translation_;
};

// The model's modelSetup area, reached with the model only declared.
AppModelModelSetup& modelSetupOf(const AppModel& model);

}  // namespace OrvoUI::Model
