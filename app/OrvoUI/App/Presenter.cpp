#include "OrvoUI/App/Presenter.h"

namespace OrvoUI::App {

void Presenter::setBridge(AppBridge* bridge) {
    if (!held_.setBridge(bridge)) return;
    if (ready()) followBridge();
    emit bridgeChanged();
}

void Presenter::follow(const std::shared_ptr<Model::AppModel>& model) {
    leaving(model);
    held_.reset(model);
    if (model) {
        for (const TopicLine& line : topics()) held_.add(line(*model));
    }
    following(model);
}

}  // namespace OrvoUI::App
