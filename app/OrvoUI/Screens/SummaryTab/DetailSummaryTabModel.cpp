#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabModel.h"

namespace OrvoUI::Screens {

DetailSummaryTabModel::DetailSummaryTabModel(QObject* parent) : App::Presenter(parent) {
    // The state is the page editing flag's owner: what the web part turns
    // on or off there reaches it, and it reaches the web part.
    connect(tabState_, &DetailSummaryTabState::webEditingChanged, web_,
            [this] { web_->setEditing(tabState_->webEditing()); });
    connect(web_, &DetailWebSummaryModel::editingChanged, tabState_,
            [this] { tabState_->setWebEditing(web_->editing()); });
    // Its entrance is made when its view is.
    overview_->reset();
}

void DetailSummaryTabModel::setMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == meetingID_) return;
    meetingID_ = id;
    maker_->setMeetingID(meetingID);
    tabState_->setMeetingID(meetingID);
    web_->setMeetingID(meetingID);
    overview_->setMeetingID(meetingID);
    assistantDraft_->setMeetingID(meetingID);
    emit meetingIDChanged();
}

void DetailSummaryTabModel::setInspectorVisible(bool visible) {
    if (visible == inspectorVisible_) return;
    inspectorVisible_ = visible;
    tabState_->setInspectorVisible(visible);
    web_->setInspectorVisible(visible);
    emit inspectorVisibleChanged();
}

void DetailSummaryTabModel::close() {
    tabState_->close();
}

}  // namespace OrvoUI::Screens
