#include "OrvoUI/App/Areas/AskArea.h"

#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <QVariantMap>

#include <algorithm>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::MeetingStore;
using Topic = AppModel::Topic;
using AskTopic = Model::AppModelAskTopic;

}  // namespace

AskArea::AskArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("ask", std::move(model), parent), turns_(this), chatTurns_(this), liveTurn_(this) {
    static constexpr Entry<AskArea> table[] = {
        {AskTopic::askTurns, &AskArea::turnsChanged},
        {AskTopic::askHasAnswer, &AskArea::hasAnswerChanged},
        {AskTopic::askAllMeetings, &AskArea::allMeetingsChanged},
        {AskTopic::askFolderID, &AskArea::folderIDChanged},
        {AskTopic::askMeetingID, &AskArea::meetingIDChanged},
        {AskTopic::chatTurns, &AskArea::chatTurnsChanged},
        {AskTopic::catchUpTurn, &AskArea::liveTurnChanged},
        {AskTopic::catchUp, &AskArea::catchUpChanged},
        {AskTopic::agentEnabled, &AskArea::agentEnabledChanged},
        {AskTopic::askMode, &AskArea::modeChanged},
        {AskTopic::suggestAnswers, &AskArea::suggestAnswersChanged},
    };
    setTable(table);
    act([this](AppModel& m) {
        connect(&m.store(), &MeetingStore::changed, this, [this](MeetingStore::Topic t) {
            if (t == MeetingStore::Topic::knowledge) emit notesChanged();
        });
    });
    refreshTurns();
    refreshLive();
}

int AskArea::turnCount() const {
    return read<int>(
        [](const AppModel& m) { return static_cast<int>(m.ask().askTurns.get().size()); });
}

void AskArea::setChatMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == chatMeetingID_) return;
    chatMeetingID_ = id;
    refreshChat();
    emit chatMeetingIDChanged();
}

QString AskArea::catchUp() const {
    return read<QString>([](const AppModel& m) {
        const auto& prompt = m.ask().catchUp.get();
        return prompt ? QString::fromUtf8(Model::rawValue(*prompt)) : QString();
    });
}

QList<CatchUpChip> AskArea::catchUpPrompts() const {
    return read<QList<CatchUpChip>>([](const AppModel& m) {
        QList<CatchUpChip> chips;
        for (const Model::PromptLabel& entry : m.ask().catchUpPrompts())
            chips.push_back(CatchUpChip(entry));
        return chips;
    });
}

bool AskArea::hasAnswer() const {
    return read<bool>([](const AppModel& m) { return m.ask().askHasAnswer.get(); }, true);
}

bool AskArea::allMeetings() const {
    return read<bool>([](const AppModel& m) { return m.ask().askAllMeetings.get(); });
}

void AskArea::setAllMeetings(bool all) {
    act([all](AppModel& m) { m.ask().scopeToAllMeetings(all); });
}

QString AskArea::folderID() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.ask().askFolderID.get()); });
}

void AskArea::setFolderID(const QString& folderID) {
    act([&folderID](AppModel& m) { m.ask().scopeToWorkspace(modelText(folderID)); });
}

QString AskArea::meetingID() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.ask().askMeetingID.get()); });
}

void AskArea::setMeetingID(const QString& meetingID) {
    act([&meetingID](AppModel& m) { m.ask().scopeToMeeting(modelText(meetingID)); });
}

bool AskArea::agentEnabled() const {
    return read<bool>([](const AppModel& m) { return m.ask().agentEnabled.get(); });
}

void AskArea::setAgentEnabled(bool enabled) {
    act([enabled](AppModel& m) { m.ask().enableAgent(enabled); });
}

AppEnums::AskMode AskArea::mode() const {
    return read<AppEnums::AskMode>(
        [](const AppModel& m) { return convertEnum<AppEnums::AskMode>(m.ask().askMode.get()); });
}

void AskArea::setMode(AppEnums::AskMode mode) {
    act([mode](AppModel& m) { m.ask().chooseAskMode(convertEnum<Model::AskMode>(mode)); });
}

bool AskArea::suggestAnswers() const {
    return read<bool>([](const AppModel& m) { return m.ask().suggestAnswers.get(); }, true);
}

void AskArea::setSuggestAnswers(bool suggest) {
    act([suggest](AppModel& m) { m.ask().offerSuggestedAnswers(suggest); });
}

bool AskArea::askQuestion(const QString& question) {
    return call<bool>([&](AppModel& m) { return m.ask().askQuestion(question.toStdString()); });
}

bool AskArea::askAboutMeeting(const QString& meetingID, const QString& question) {
    return call<bool>([&](AppModel& m) {
        return m.ask().askAboutMeeting(meetingID.toStdString(), question.toStdString());
    });
}

bool AskArea::askLive(const QString& question) {
    return call<bool>([&](AppModel& m) { return m.ask().askLive(question.toStdString()); });
}

void AskArea::askCatchUp(AppEnums::CatchUpPrompt prompt) {
    act([prompt](AppModel& m) { m.ask().askCatchUp(convertEnum<Model::CatchUpPrompt>(prompt)); });
}

void AskArea::dismissCatchUp() {
    act([](AppModel& m) { m.ask().dismissCatchUp(); });
}

std::optional<Model::AskTurn> AskArea::heldTurn(const AppModel& m, qint64 turnID) const {
    const auto sameID = [turnID](const Model::AskTurn& t) { return t.id == turnID; };
    const auto& asked = m.ask().askTurns.get();
    if (const auto found = std::find_if(asked.begin(), asked.end(), sameID); found != asked.end())
        return *found;
    for (const auto& [meetingID, turns] : m.ask().chatTurns.get()) {
        if (const auto found = std::find_if(turns.begin(), turns.end(), sameID);
            found != turns.end())
            return *found;
    }
    if (const auto& live = m.ask().catchUpTurn.get(); live && live->id == turnID) return live;
    return std::nullopt;
}

void AskArea::retry(qint64 turnID) {
    act([&](AppModel& m) {
        if (const auto turn = heldTurn(m, turnID)) m.ask().retry(*turn);
    });
}

void AskArea::stopAnswering(qint64 turnID) {
    act([&](AppModel& m) {
        if (const auto turn = heldTurn(m, turnID)) m.ask().stopAnswering(*turn);
    });
}

void AskArea::newAskChat() {
    act([](AppModel& m) { m.ask().newAskChat(); });
}

void AskArea::confirmSuggestion(qint64 turnID, const QVariant& text) {
    std::optional<std::string> edited;
    if (text.typeId() == QMetaType::QString) edited = text.toString().toStdString();
    act([&](AppModel& m) {
        if (const auto turn = heldTurn(m, turnID)) m.ask().confirmSuggestion(*turn, edited);
    });
}

void AskArea::dismissSuggestion(qint64 turnID) {
    act([&](AppModel& m) {
        if (const auto turn = heldTurn(m, turnID)) m.ask().dismissSuggestion(*turn);
    });
}

void AskArea::deleteNote(const QString& noteID) {
    act([&](AppModel& m) { m.ask().deleteNote(noteID.toStdString()); });
}

void AskArea::modelChanged(Topic topic) {
    // The lists tell their views row by row.
    if (topic == AskTopic::askTurns) refreshTurns();
    if (topic == AskTopic::chatTurns) refreshChat();
    if (topic == AskTopic::catchUpTurn) refreshLive();
}

void AskArea::refreshTurns() {
    act([this](AppModel& m) { turns_.show(m.ask().askTurns.get()); });
}

void AskArea::refreshChat() {
    act([this](AppModel& m) {
        const auto& chats = m.ask().chatTurns.get();
        const auto chat = chats.find(chatMeetingID_);
        chatTurns_.show(chatMeetingID_,
                        chat == chats.end() ? std::vector<Model::AskTurn>{} : chat->second);
    });
}

void AskArea::refreshLive() {
    act([this](AppModel& m) {
        const auto& live = m.ask().catchUpTurn.get();
        liveTurn_.show(live ? std::vector<Model::AskTurn>{*live} : std::vector<Model::AskTurn>{});
    });
}

}  // namespace OrvoUI::App
