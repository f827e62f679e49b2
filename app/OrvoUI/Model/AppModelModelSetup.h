#pragma once
// The first-run speech model setup of the application model and the account
// gate. The installer's progress is written into modelSetup by the
// composition root; the operations below start, cancel and finish it
// through the root's hooks. The gate says what covers the main window before
// it can be used. Reached as `model.modelSetup()`; main thread only, as the
// model is.

#include "OrvoUI/Model/AppModelArea.h"
#include "OrvoUI/Model/AppModelTopic.h"
#include "OrvoUI/Model/ModelSetup.h"
#include "OrvoUI/Model/Observed.h"
#include "OrvoUI/Model/SpeechModelSources.h"

#include <optional>
#include <string>

namespace OrvoUI::Model {

class AppModel;

class AppModelModelSetup final : public AppModelArea {
  public:
    explicit AppModelModelSetup(AppModel& model);

    Observed<AppModelModelSetup, ModelSetup> modelSetup{*this, Topic::modelSetup};
    Observed<AppModelModelSetup, bool> modelsRequired{*this, Topic::modelsRequired, false};
    Observed<AppModelModelSetup, bool> modelsSetupDone{*this, Topic::modelsSetupDone, false};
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
    // Ignored while a setup runs; signed out when the download needs an
    // account, the toast "Sign in to download" and nothing else.
    void downloadSpeechFiles();
    // Only while a setup runs: the cancel hook, then idle.
    void cancelSpeechDownload();
    // Once: onModelsSetupDone is called unless restoring.
    void markModelsSetupDone(bool restoring);

    // What covers the main window before it can be used: nothing without a
    // required account, while recording or finishing, while the end-of-
    // meeting sheet is due, or while the meeting a recording finished into
    // is on screen; else the first that holds of
    // checking (the account state is not known yet), signIn (signed out or
    // signing in) and models (signed in, models required and not set up, the
    // device reporting a missing file).
    struct AccountGate {
        enum class Kind { checking, signIn, models };
        Kind kind = Kind::checking;
        ModelSetup setup;  // only for `models`
        bool operator==(const AccountGate&) const = default;
    };
    std::optional<AccountGate> accountGate() const;

  private:
};

}  // namespace OrvoUI::Model
