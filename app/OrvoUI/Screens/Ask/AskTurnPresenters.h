#pragma once
// The presenters of the question-and-answer turns one screen shows, one per
// turn id: made when a turn's view first asks for it and kept while the
// model holds the turn, so a view made again for the same turn (a list's
// delegate re-created) presents the same one. A part of the screen's
// presenter, which its turn views ask by id; their Copy writes to the
// clipboard given here, the desktop's unless a test gives another. Main
// thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Screens/Ask/AskTurnPresenter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <map>
#include <memory>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::Screens {

class AskTurnPresenters : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen's presenter")

  public:
    explicit AskTurnPresenters(QObject* parent = nullptr);

    // The same one for as long as the model holds the turn.
    Q_INVOKABLE OrvoUI::Screens::AskTurnPresenter* presenter(int turnID);
    // For the turns' presenters, those made already and those to come.
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    // The presenters of turns the model no longer holds go, once the views
    // that showed them have gone.
    void prune();

    std::map<int, AskTurnPresenter*> presenters_;
    std::shared_ptr<DesignSystem::Clipboard> clipboard_;
};

}  // namespace OrvoUI::Screens
