#pragma once
// The meetings screen's toolbar, for QML. `MeetingsScreenModel`, made in QML
// over `AppBridge`: the workspace chip (its name, "Unfiled" for a workspace
// that is gone, and its icon's raw name), the smart workspace chip (its label
// and icon), whether Ask is offered (any workspace scope, a gone one
// included), and what the chips, Ask and search do. The rows are `list`,
// the bridge's `MeetingsList`, kept between the screen's visits. Announces `filtersChanged` when
// the scopes or the workspaces move. Main thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Drafts/FolderDrafts.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/App/Presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <memory>

namespace OrvoUI::Screens {

class MeetingsScreenModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/Lists/MeetingsListModel.h")
    QML_ELEMENT
    Q_PROPERTY(bool folderChipShown READ folderChipShown NOTIFY filtersChanged)
    Q_PROPERTY(QString folderChipName READ folderChipName NOTIFY filtersChanged)
    Q_PROPERTY(QString folderChipIcon READ folderChipIcon NOTIFY filtersChanged)
    Q_PROPERTY(bool smartChipShown READ smartChipShown NOTIFY filtersChanged)
    Q_PROPERTY(QString smartChipLabel READ smartChipLabel NOTIFY filtersChanged)
    Q_PROPERTY(QString smartChipIcon READ smartChipIcon NOTIFY filtersChanged)
    Q_PROPERTY(bool askShown READ askShown NOTIFY filtersChanged)
    Q_PROPERTY(OrvoUI::App::MeetingsList* list READ list NOTIFY bridgeChanged)
    // What the rows ask of their meetings, and the workspaces the group
    // headers take drops for, by key.
    Q_PROPERTY(OrvoUI::App::MeetingEntries* entries READ entries CONSTANT)
    Q_PROPERTY(OrvoUI::App::FolderLookup* folders READ folders CONSTANT)

  public:
    explicit MeetingsScreenModel(QObject* parent = nullptr);

    bool folderChipShown() const;
    QString folderChipName() const;
    QString folderChipIcon() const;
    bool smartChipShown() const;
    QString smartChipLabel() const;
    QString smartChipIcon() const;
    bool askShown() const;
    App::MeetingsList* list() const;
    App::MeetingEntries* entries() const { return entries_; }
    App::FolderLookup* folders() const { return folders_; }

    // The workspace chip: all meetings again, without the smart workspace.
    Q_INVOKABLE void clearFolderFilter();
    // The smart workspace chip: the workspace scope stays.
    Q_INVOKABLE void clearSmartFolder();
    // Ask across the workspace shown.
    Q_INVOKABLE void askAcrossFolder();
    Q_INVOKABLE void openSearch();

  signals:
    void filtersChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;

    App::MeetingEntries* const entries_ = makeHeld<App::MeetingEntries>();
    App::FolderLookup* const folders_ = makeHeld<App::FolderLookup>();
};

}  // namespace OrvoUI::Screens
