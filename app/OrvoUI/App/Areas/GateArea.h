#pragma once
// `AppBridge.gate`: what covers the main window before it can be used (the
// account gate's screen, worked out from the account and the recording),
// the speech model setup that Settings and onboarding show with its
// operations, the banner of missing models, and whether a temporary
// library stands in for one that could not be opened. `kind` and
// `missingModelsBanner` notify only when they change; the setup's own
// progress notifies through `modelSetupChanged`; the per-model detail of a
// download or a folder import through `speechSourcesChanged`.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/Areas/SpeechSourceFaces.h"
#include "OrvoUI/App/Lists/ListModels.h"
#include "OrvoUI/App/SoundSettings.h"
#include "OrvoUI/Model/ModelSetup.h"

#include <QUrl>

#include <memory>
#include <optional>

namespace OrvoUI::App {

class GateArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(OrvoUI::App::AppEnums::AccountGate kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::ModelSetup setupStep READ setupStep NOTIFY modelSetupChanged)
    Q_PROPERTY(bool setupRunning READ setupRunning NOTIFY modelSetupChanged)
    Q_PROPERTY(bool modelsRequired READ modelsRequired NOTIFY modelsRequiredChanged)
    Q_PROPERTY(bool modelsSetupDone READ modelsSetupDone NOTIFY modelsSetupDoneChanged)
    Q_PROPERTY(bool missingModelsBanner READ missingModelsBanner NOTIFY missingModelsBannerChanged)
    Q_PROPERTY(bool temporaryLibrary READ temporaryLibrary NOTIFY temporaryLibraryChanged)
    // What the notice of the temporary library says: why the library could
    // not be opened, and what to do about it.
    Q_PROPERTY(
        QString temporaryLibraryTitle READ temporaryLibraryTitle NOTIFY temporaryLibraryChanged)
    Q_PROPERTY(
        QString temporaryLibraryBody READ temporaryLibraryBody NOTIFY temporaryLibraryChanged)
    Q_PROPERTY(
        OrvoUI::App::SpeechSourcesFace speechSources READ speechSources NOTIFY speechSourcesChanged)
    // Its lines as a list model, so that a line's progress changes the line
    // in place (a QML list of values would make every delegate anew).
    Q_PROPERTY(
        OrvoUI::App::SpeechSourceItemListModel* speechSourceItems READ speechSourceItems CONSTANT)
    // Where those downloads come from.
    Q_PROPERTY(OrvoUI::App::SpeechModelRepositoryFace speechModelRepository READ
                   speechModelRepository NOTIFY speechSourcesChanged)

  public:
    explicit GateArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    AppEnums::AccountGate kind() const;
    AppEnums::ModelSetup setupStep() const;
    bool setupRunning() const;
    bool modelsRequired() const;
    bool modelsSetupDone() const;
    bool missingModelsBanner() const;
    bool temporaryLibrary() const;
    QString temporaryLibraryTitle() const;
    QString temporaryLibraryBody() const;
    // The setup as the model holds it; idle once the model is gone.
    Model::ModelSetup modelSetup() const;

    Q_INVOKABLE void downloadSpeechFiles();
    Q_INVOKABLE void dismissMissingModelsBanner();
    // Settings on its Models & Memory tab, where the setup shows.
    Q_INVOKABLE void openModelSettings();
    // The banner's Download…: there, and the download started.
    Q_INVOKABLE void downloadFromBanner();
    // Does nothing unless a setup runs.
    Q_INVOKABLE void cancelSpeechDownload();
    Q_INVOKABLE void cancelSpeechImport();
    Q_INVOKABLE void retryModelDownload();
    // A local folder's models into the cache; anything but a local folder
    // is ignored.
    Q_INVOKABLE void importSpeechModels(const QUrl& folder);
    SpeechSourcesFace speechSources() const;
    SpeechSourceItemListModel* speechSourceItems() { return &speechSourceItems_; }
    SpeechModelRepositoryFace speechModelRepository() const;
    // Keeps the host and owner and answers "", or answers why they cannot
    // be used and keeps nothing.
    Q_INVOKABLE QString changeSpeechModelRepository(const QString& host, const QString& owner);
    // The catalogue's host and owner again; why not, when that failed.
    Q_INVOKABLE QString resetSpeechModelRepository();
    // Keeps the hub token typed (a blank one forgets the kept one); forgets
    // it; lets it go to the mirror in use, or no longer.
    Q_INVOKABLE void keepHubToken(const QString& token);
    Q_INVOKABLE void forgetHubToken();
    Q_INVOKABLE void setMirrorTrusted(bool trusted);
    // Started, not awaited: the gate follows the account.
    Q_INVOKABLE void signOut();
    // The hub's page of the speech model `id`, whose conditions are to be
    // accepted there, in the desktop's browser; a toast says where to go
    // when no browser opens it.
    Q_INVOKABLE void openSpeechModelPage(const QString& id);
    void setLauncher(std::shared_ptr<ProgramLauncher> launcher);

  signals:
    void kindChanged();
    void modelSetupChanged();
    void modelsRequiredChanged();
    void modelsSetupDoneChanged();
    void missingModelsBannerChanged();
    void temporaryLibraryChanged();
    void speechSourcesChanged();

  protected:
    void modelChanged(Topic topic) override;

  private:
    void follow();
    void showSpeechSourceItems();

    std::shared_ptr<ProgramLauncher> launcher_ = ProgramLauncher::system();
    AppEnums::AccountGate kind_ = AppEnums::AccountGate::None;
    bool banner_ = false;
    SpeechSourceItemListModel speechSourceItems_;
};

}  // namespace OrvoUI::App
