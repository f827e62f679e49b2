/*
 * Answers the meetings toolbar's questions from the library scopes of the held app model and
 * passes its clicks on to the library, workspaces and navigation areas. No answer is cached: each
 * getter reads the model again, and the single signal `filtersChanged` tells QML to re-read the
 * chips and Ask together. Without a model the getters give false or an empty string and the
 * actions do nothing.
 */
#include "OrvoUI/Screens/Meetings/MeetingsScreenModel.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <optional>
#include <string>

namespace OrvoUI::Screens {

using Model::AppModel;

MeetingsScreenModel::MeetingsScreenModel(QObject* parent) : App::Presenter(parent) {}

App::Presenter::TopicTable MeetingsScreenModel::topics() {
    using S = Model::MeetingStore::Topic;
    // The folders topic is needed beside the scopes: renaming a workspace changes the chip's name
    // while the scope stays the same.
    return {
        on({Model::AppModelLibraryTopic::meetingsFolder,
            Model::AppModelLibraryTopic::libraryFolder},
           &MeetingsScreenModel::filtersChanged),
        on({S::folders}, &MeetingsScreenModel::filtersChanged),
    };
}

// Another model can have other scopes without either topic firing, so the chips are announced anew
// here.
void MeetingsScreenModel::following(const std::shared_ptr<AppModel>&) {
    emit filtersChanged();
}

// A scope without a folder ID counts too, so the chip is shown for it although `askShown` is
// false.
bool MeetingsScreenModel::folderChipShown() const {
    const auto model = Presenter::held();
    return model && libraryOf(*model).libraryFolder.get().has_value();
}

QString MeetingsScreenModel::folderChipName() const {
    const auto model = Presenter::held();
    if (!model || !libraryOf(*model).libraryFolder.get()) return {};
    return QString::fromStdString(
        workspacesOf(*model).folderLabel(libraryOf(*model).libraryFolder.get()));
}

QString MeetingsScreenModel::folderChipIcon() const {
    const auto model = Presenter::held();
    if (!model || !libraryOf(*model).libraryFolder.get()) return {};
    const auto& scope = *libraryOf(*model).libraryFolder.get();
    // Three cases: no scope gives an empty string above, a scope with a folder ID the folder icon,
    // a scope without one the inbox icon.
    return QString::fromUtf8(
        std::string(Model::rawValue(scope.folderID ? Model::Icon::folder : Model::Icon::inbox)));
}

bool MeetingsScreenModel::smartChipShown() const {
    const auto model = Presenter::held();
    return model && libraryOf(*model).meetingsFolder.get().has_value();
}

QString MeetingsScreenModel::smartChipLabel() const {
    const auto model = Presenter::held();
    if (!model || !libraryOf(*model).meetingsFolder.get()) return {};
    return QString::fromStdString(libraryOf(*model).meetingsFolder.get()->label);
}

QString MeetingsScreenModel::smartChipIcon() const {
    const auto model = Presenter::held();
    if (!model || !libraryOf(*model).meetingsFolder.get()) return {};
    return QString::fromUtf8(
        std::string(Model::rawValue(libraryOf(*model).meetingsFolder.get()->icon())));
}

// Needs a scope that names a folder; the optional scope is tested before its `folderID` is read.
bool MeetingsScreenModel::askShown() const {
    const auto model = Presenter::held();
    return model && libraryOf(*model).libraryFolder.get() &&
           libraryOf(*model).libraryFolder.get()->folderID;
}

// Drops both filters before navigating, whereas `clearSmartFolder` touches only the smart one and
// does not navigate.
void MeetingsScreenModel::clearFolderFilter() {
    const auto model = Presenter::held();
    if (!model) return;
    libraryOf(*model).leaveSmartFolder();
    workspacesOf(*model).selectLibraryFolder(std::nullopt);
    navigationOf(*model).go(Model::Screen{Model::Screen::Kind::meetings});
}

void MeetingsScreenModel::clearSmartFolder() {
    if (const auto model = Presenter::held()) libraryOf(*model).leaveSmartFolder();
}

void MeetingsScreenModel::askAcrossFolder() {
    const auto model = Presenter::held();
    // The same test as `askShown`, repeated because QML can call this at any time and both
    // optionals are dereferenced below.
    if (!model || !libraryOf(*model).libraryFolder.get() ||
        !libraryOf(*model).libraryFolder.get()->folderID)
        return;
    workspacesOf(*model).askAcrossFolder(*libraryOf(*model).libraryFolder.get()->folderID);
}

void MeetingsScreenModel::openSearch() {
    if (const auto model = Presenter::held())
        navigationOf(*model).go(Model::Screen{Model::Screen::Kind::search});
}

// Null without a bridge. The property is announced by `bridgeChanged`, not `filtersChanged`, since
// it depends on the bridge alone.
App::MeetingsList* MeetingsScreenModel::list() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->meetingsList() : nullptr;
}

}  // namespace OrvoUI::Screens
