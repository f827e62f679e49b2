/*
 * Switches a QML-made object from one model to another: setBridge only records the bridge, and the
 * model is followed once it goes through reset, which disconnects the old connections first.
 */
#include "OrvoUI/App/HeldModel.h"

#include "OrvoUI/App/Areas/LibraryArea.h"

#include <QObject>

namespace OrvoUI::App {

bool HeldModel::setBridge(AppBridge* bridge) {
    if (bridge == bridge_) return false;
    bridge_ = bridge;
    return true;
}

std::shared_ptr<Model::AppModel> HeldModel::lentModel() const {
    return bridge_ ? bridge_->library()->heldModel().lock() : nullptr;
}

void HeldModel::reset(const std::shared_ptr<Model::AppModel>& model) {
    for (const auto& connection : connections_) QObject::disconnect(connection);
    connections_.clear();
    model_ = model;
}

}  // namespace OrvoUI::App
