/*
 * Keeps a map from turn id to presenter, filled on demand by presenter() and emptied by prune().
 * Pruning runs when the Ask or chat turns change and when another model is followed, and compares
 * the map with the ids found in both kinds of list.
 */
#include "OrvoUI/Screens/Ask/AskTurnPresenters.h"

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/AskTurn.h"

#include <QQmlEngine>

#include <set>
#include <utility>

namespace OrvoUI::Screens {

AskTurnPresenters::AskTurnPresenters(QObject* parent)
    : App::Presenter(parent), clipboard_(DesignSystem::systemClipboard()) {}

// Does not check that the model holds the id: a presenter made for an unknown turn reads as empty
// and stays until the next prune.
AskTurnPresenter* AskTurnPresenters::presenter(int turnID) {
    if (const auto found = presenters_.find(turnID); found != presenters_.end())
        return found->second;
    AskTurnPresenter* const made = makePart<AskTurnPresenter>();
    // Handed to QML by a call, which would otherwise give the engine its
    // ownership.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    made->setClipboard(clipboard_);
    made->setTurnID(turnID);
    presenters_.emplace(turnID, made);
    return made;
}

void AskTurnPresenters::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
    for (const auto& [turnID, made] : presenters_) made->setClipboard(clipboard_);
}

App::Presenter::TopicTable AskTurnPresenters::topics() {
    return {
        on({Model::AppModelAskTopic::askTurns, Model::AppModelAskTopic::chatTurns},
           &AskTurnPresenters::prune),
    };
}

void AskTurnPresenters::following(const std::shared_ptr<Model::AppModel>&) {
    prune();
}

// Without a model no id is kept, so the whole map is cleared.
void AskTurnPresenters::prune() {
    std::set<int> kept;
    if (const auto model = held()) {
        // Ids are narrowed to int to match the map's keys, which come from QML.
        for (const Model::AskTurn& turn : askOf(*model).askTurns.get())
            kept.insert(static_cast<int>(turn.id));
        for (const auto& [meetingID, turns] : askOf(*model).chatTurns.get())
            for (const Model::AskTurn& turn : turns) kept.insert(static_cast<int>(turn.id));
    }
    for (auto at = presenters_.begin(); at != presenters_.end();) {
        if (kept.contains(at->first)) {
            ++at;
            continue;
        }
        // Later: the list that drops the turn's view may hear of it after us.
        at->second->deleteLater();
        // erase() gives the next entry, so the loop advances here without ++at.
        at = presenters_.erase(at);
    }
}

}  // namespace OrvoUI::Screens
