#include "OrvoUI/Screens/Meetings/MeetingsScreenModel.h"

#include "OrvoUI/App/PresenterTopics.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Icon.h"

#include <optional>
#include <string>

namespace OrvoUI::Screens {

using Model::AppModel;

MeetingsScreenModel::MeetingsScreenModel(QObject* parent) : App::Presenter(parent) {}

App::Presenter::TopicTable MeetingsScreenModel::topics() {
    using S = Model::MeetingStore::Topic;
    return {
        on({Model::AppModelLibraryTopic::meetingsFolder,
            Model::AppModelLibraryTopic::libraryFolder},
           &MeetingsScreenModel::filtersChanged),
        on({S::folders}, &MeetingsScreenModel::filtersChanged),
    };
}

void MeetingsScreenModel::following(const std::shared_ptr<AppModel>&) {
    emit filtersChanged();
}

bool MeetingsScreenModel::folderChipShown() const {
    const auto model = Presenter::held();
    return model && model->library().libraryFolder.get().has_value();
}

QString MeetingsScreenModel::folderChipName() const {
    const auto model = Presenter::held();
    if (!model || !model->library().libraryFolder.get()) return {};
    return QString::fromStdString(
        model->workspaces().folderLabel(model->library().libraryFolder.get()));
}

QString MeetingsScreenModel::folderChipIcon() const {
    const auto model = Presenter::held();
    if (!model || !model->library().libraryFolder.get()) return {};
    const auto& scope = *model->library().libraryFolder.get();
    return QString::fromUtf8(
        std::string(Model::rawValue(scope.folderID ? Model::Icon::folder : Model::Icon::inbox)));
}

bool MeetingsScreenModel::smartChipShown() const {
    const auto model = Presenter::held();
    return model && model->library().meetingsFolder.get().has_value();
}

QString MeetingsScreenModel::smartChipLabel() const {
    const auto model = Presenter::held();
    if (!model || !model->library().meetingsFolder.get()) return {};
    return QString::fromStdString(model->library().meetingsFolder.get()->label);
}

QString MeetingsScreenModel::smartChipIcon() const {
    const auto model = Presenter::held();
    if (!model || !model->library().meetingsFolder.get()) return {};
    return QString::fromUtf8(
        std::string(Model::rawValue(model->library().meetingsFolder.get()->icon())));
}

bool MeetingsScreenModel::askShown() const {
    const auto model = Presenter::held();
    return model && model->library().libraryFolder.get() &&
           model->library().libraryFolder.get()->folderID;
}

void MeetingsScreenModel::clearFolderFilter() {
    const auto model = Presenter::held();
    if (!model) return;
    model->library().leaveSmartFolder();
    model->workspaces().selectLibraryFolder(std::nullopt);
    model->navigation().go(Model::Screen{Model::Screen::Kind::meetings});
}

void MeetingsScreenModel::clearSmartFolder() {
    if (const auto model = Presenter::held()) model->library().leaveSmartFolder();
}

void MeetingsScreenModel::askAcrossFolder() {
    const auto model = Presenter::held();
    if (!model || !model->library().libraryFolder.get() ||
        !model->library().libraryFolder.get()->folderID)
        return;
    model->workspaces().askAcrossFolder(*model->library().libraryFolder.get()->folderID);
}

void MeetingsScreenModel::openSearch() {
    if (const auto model = Presenter::held())
        model->navigation().go(Model::Screen{Model::Screen::Kind::search});
}

App::MeetingsList* MeetingsScreenModel::list() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->meetingsList() : nullptr;
}

}  // namespace OrvoUI::Screens
