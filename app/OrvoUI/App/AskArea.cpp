/*
 * Bridges the Ask screen's scope and conversation to QML. Getters read the model on each call and
 * keep no copy, while setters write to the model, whose topics the table ties to the signals QML
 * listens for. Turns are the exception: they are pushed into list models, turns_ from the model's
 * askTurns and chatTurns_ from whoever calls showChatTurns.
 */
#include "OrvoUI/App/AskArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

}  // namespace

AskArea::AskArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("ask", std::move(model), parent), turns_(this), chatTurns_(this) {
    static constexpr Entry<AskArea> table[] = {
        {Topic::askTurns, &AskArea::turnsChanged},
        {Topic::askHasAnswer, &AskArea::hasAnswerChanged},
        {Topic::askAllMeetings, &AskArea::allMeetingsChanged},
        {Topic::askFolderID, &AskArea::folderIDChanged},
        {Topic::askMeetingID, &AskArea::meetingIDChanged},
    };
    setTable(table);
    // Loads the turns the model already has; after this, the rows of turns_ change only when
    // askTurns is announced.
    refreshTurns();
}

int AskArea::turnCount() const {
    return read<int>([](const AppModel& m) { return static_cast<int>(m.askTurns.get().size()); });
}

bool AskArea::hasAnswer() const {
    return read<bool>([](const AppModel& m) { return m.askHasAnswer.get(); }, true);
}

bool AskArea::allMeetings() const {
    return read<bool>([](const AppModel& m) { return m.askAllMeetings.get(); });
}

void AskArea::setAllMeetings(bool all) {
    act([all](AppModel& m) { m.askAllMeetings.set(all); });
}

QString AskArea::folderID() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.askFolderID.get()); });
}

// The lambda holds folderID by reference, so it must run before this setter returns.
void AskArea::setFolderID(const QString& folderID) {
    act([&folderID](AppModel& m) { m.askFolderID.set(modelText(folderID)); });
}

QString AskArea::meetingID() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.askMeetingID.get()); });
}

void AskArea::setMeetingID(const QString& meetingID) {
    act([&meetingID](AppModel& m) { m.askMeetingID.set(modelText(meetingID)); });
}

void AskArea::showChatTurns(const std::string& meetingID, std::vector<Model::AskTurn> turns) {
    chatTurns_.show(meetingID, std::move(turns));
}

// announce calls this after firing the signals, so a turnsChanged handler run directly still meets
// the old rows in turns_.
void AskArea::modelChanged(Topic topic) {
    // The list tells its views row by row.
    if (topic == Topic::askTurns) refreshTurns();
}

void AskArea::refreshTurns() {
    act([this](AppModel& m) { turns_.show(m.askTurns.get()); });
}

}  // namespace OrvoUI::App
