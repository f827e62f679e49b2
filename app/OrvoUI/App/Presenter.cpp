#include "OrvoUI/App/Presenter.h"

namespace OrvoUI::App {

void Presenter::setBridge(AppBridge* bridge) {
    if (!held_.setBridge(bridge)) return;
    // The parts hold the bridge before anything follows its model, since
    // some read the bridge's areas while following.
    lend(bridge);
    if (ready()) followBridge();
    emit bridgeChanged();
}

void Presenter::lend(AppBridge* bridge) {
    // A part's own parts too: a tab's pieces reach the bridge through it.
    for (Presenter* part : parts_) {
        if (!part || !part->held_.setBridge(bridge)) continue;
        part->lend(bridge);
        emit part->bridgeChanged();
    }
}

void Presenter::follow(const std::shared_ptr<Model::AppModel>& model) {
    leaving(model);
    held_.reset(model);
    if (model) {
        for (const TopicLine& line : topics()) held_.add(line(*model));
    }
    following(model);
    for (Presenter* part : parts_) {
        if (part) part->follow(model);
    }
}

void Presenter::letGo() {
    held_.reset(nullptr);
    for (Presenter* part : parts_) {
        if (part) part->letGo();
    }
}

void Presenter::adopt(Presenter* part) {
    // A presenter that makes parts as they are asked for lets some go.
    std::erase_if(parts_, [](const QPointer<Presenter>& kept) { return kept.isNull(); });
    parts_.emplace_back(part);
    if (part->held_.setBridge(held_.bridge())) part->lend(held_.bridge());
    if (std::shared_ptr<Model::AppModel> model = held()) part->follow(model);
}

}  // namespace OrvoUI::App
