#pragma once
// The application model an object made in QML works on: the one the bridge
// it is given lends (or one a test hands in), held weakly, with the
// connections the object made to it; following another model drops them.

#include "OrvoUI/App/AppBridge.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::App {

class HeldModel {
  public:
    AppBridge* bridge() const { return bridge_; }
    // False for the bridge already held; otherwise lentModel() is the model
    // to follow now.
    bool setBridge(AppBridge* bridge);
    std::shared_ptr<Model::AppModel> lentModel() const;

    // Drops the connections made to the model followed so far.
    void reset(const std::shared_ptr<Model::AppModel>& model);
    void add(QMetaObject::Connection connection) { connections_.push_back(connection); }
    std::shared_ptr<Model::AppModel> lock() const { return model_.lock(); }

  private:
    QPointer<AppBridge> bridge_;
    std::weak_ptr<Model::AppModel> model_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace OrvoUI::App
