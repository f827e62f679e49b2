/*
 * Answers the sidebar's reads by asking the bridge's library each time, keeping no copy here. The
 * library's change signals are relayed as the presenter's own, so bindings read again; without a
 * bridge the reads give an empty list, an empty string or 0.
 */
#include "OrvoUI/App/Window/SidebarPresenter.h"

namespace OrvoUI::App {

void SidebarPresenter::following(const std::shared_ptr<Model::AppModel>&) {
    if (AppBridge* bridge = Presenter::bridge()) {
        LibraryArea* library = bridge->library();
        relay(library, &LibraryArea::smartFoldersChanged, &SidebarPresenter::smartFoldersChanged);
        relay(library, &LibraryArea::meetingsFolderChanged,
              &SidebarPresenter::meetingsFolderChanged);
        relay(library, &LibraryArea::openActionItemCountChanged,
              &SidebarPresenter::openActionItemCountChanged);
    }
    // Sent with or without a bridge: the model behind the reads may have changed although the
    // library signalled nothing, and bindings must drop the former model's values.
    emit smartFoldersChanged();
    emit meetingsFolderChanged();
    emit openActionItemCountChanged();
}

QList<SmartFolderFace> SidebarPresenter::smartFolders() const {
    AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->library()->smartFolders() : QList<SmartFolderFace>{};
}

QString SidebarPresenter::meetingsFolderID() const {
    AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->library()->meetingsFolderID() : QString();
}

int SidebarPresenter::openActionItemCount() const {
    AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->library()->openActionItemCount() : 0;
}

void SidebarPresenter::openFolder(const QString& smartFolderID) {
    if (AppBridge* bridge = Presenter::bridge()) bridge->library()->openFolder(smartFolderID);
}

}  // namespace OrvoUI::App
