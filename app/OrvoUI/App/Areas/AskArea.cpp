/*
 * Connects the model's question and answer state to QML. Simple values are read from the model on
 * demand and announced through a topic table, while the three conversations are held as list
 * objects that are refilled when their topic arrives. Setters and actions only call the model, and
 * the result returns as a topic. QML names a turn by its id, so actions on a turn first look it up
 * in the model. The chat list also depends on which meeting was chosen here, and is refilled when
 * that choice changes.
 */
#include "OrvoUI/App/Areas/AskArea.h"

#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <QVariantMap>

#include <algorithm>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::MeetingStore;
using Topic = Model::AppModelTopic;
using AskTopic = Model::AppModelAskTopic;

}  // namespace

AskArea::AskArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("ask", std::move(model), parent), turns_(this), chatTurns_(this), liveTurn_(this) {
    // The turn topics have rows here and are also handled in modelChanged: the row raises the
    // property's signal, and modelChanged refills the list. A new list of turns needs both.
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
    // Notes belong to the meeting store and not to a model topic, so their signal comes from the
    // store's knowledge topic. With this as the context, the connection ends with the area.
    act([this](AppModel& m) {
        connect(&storeOf(m), &MeetingStore::changed, this, [this](MeetingStore::Topic t) {
            if (t == MeetingStore::Topic::knowledge) emit notesChanged();
        });
    });
    // Topics report later changes only, so turns already in the model have to be loaded once here.
    // The chat list is left out because no meeting has been chosen yet; setChatMeetingID fills it.
    refreshTurns();
    refreshLive();
}

int AskArea::turnCount() const {
    return read<int>(
        [](const AppModel& m) { return static_cast<int>(askOf(m).askTurns.get().size()); });
}

// The order matters: refreshChat looks up the stored id, so the id is set first, and the signal
// comes last so that its handlers find the list already showing the new meeting. The early return
// avoids a refill for an unchanged id.
void AskArea::setChatMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == chatMeetingID_) return;
    chatMeetingID_ = id;
    refreshChat();
    emit chatMeetingIDChanged();
}

// Gives the prompt's raw text and not its enumeration value, so that no prompt can be told apart
// as an empty text.
QString AskArea::catchUp() const {
    return read<QString>([](const AppModel& m) {
        const auto& prompt = askOf(m).catchUp.get();
        return prompt ? QString::fromUtf8(Model::rawValue(*prompt)) : QString();
    });
}

QList<CatchUpChip> AskArea::catchUpPrompts() const {
    return read<QList<CatchUpChip>>([](const AppModel& m) {
        QList<CatchUpChip> chips;
        for (const Model::PromptLabel& entry : askOf(m).catchUpPrompts())
            chips.push_back(CatchUpChip(entry));
        return chips;
    });
}

// The fallback is true, where the neighbouring flags pass none; suggestAnswers does the same.
bool AskArea::hasAnswer() const {
    return read<bool>([](const AppModel& m) { return askOf(m).askHasAnswer.get(); }, true);
}

bool AskArea::allMeetings() const {
    return read<bool>([](const AppModel& m) { return askOf(m).askAllMeetings.get(); });
}

// No signal is raised here. As with the setters below, the model is asked to change, and the
// property's signal follows from the model's topic.
void AskArea::setAllMeetings(bool all) {
    act([all](AppModel& m) { askOf(m).scopeToAllMeetings(all); });
}

QString AskArea::folderID() const {
    return read<QString>([](const AppModel& m) { return qmlText(askOf(m).askFolderID.get()); });
}

void AskArea::setFolderID(const QString& folderID) {
    act([&folderID](AppModel& m) { askOf(m).scopeToWorkspace(modelText(folderID)); });
}

QString AskArea::meetingID() const {
    return read<QString>([](const AppModel& m) { return qmlText(askOf(m).askMeetingID.get()); });
}

void AskArea::setMeetingID(const QString& meetingID) {
    act([&meetingID](AppModel& m) { askOf(m).scopeToMeeting(modelText(meetingID)); });
}

bool AskArea::agentEnabled() const {
    return read<bool>([](const AppModel& m) { return askOf(m).agentEnabled.get(); });
}

void AskArea::setAgentEnabled(bool enabled) {
    act([enabled](AppModel& m) { askOf(m).enableAgent(enabled); });
}

// Converted by position in both directions, so Ask must stay first and Agent second in the model's
// enumeration as well.
AppEnums::AskMode AskArea::mode() const {
    return read<AppEnums::AskMode>(
        [](const AppModel& m) { return convertEnum<AppEnums::AskMode>(askOf(m).askMode.get()); });
}

void AskArea::setMode(AppEnums::AskMode mode) {
    act([mode](AppModel& m) { askOf(m).chooseAskMode(convertEnum<Model::AskMode>(mode)); });
}

bool AskArea::suggestAnswers() const {
    return read<bool>([](const AppModel& m) { return askOf(m).suggestAnswers.get(); }, true);
}

void AskArea::setSuggestAnswers(bool suggest) {
    act([suggest](AppModel& m) { askOf(m).offerSuggestedAnswers(suggest); });
}

bool AskArea::askQuestion(const QString& question) {
    return call<bool>([&](AppModel& m) { return askOf(m).askQuestion(question.toStdString()); });
}

bool AskArea::askAboutMeeting(const QString& meetingID, const QString& question) {
    return call<bool>([&](AppModel& m) {
        return askOf(m).askAboutMeeting(meetingID.toStdString(), question.toStdString());
    });
}

bool AskArea::askLive(const QString& question) {
    return call<bool>([&](AppModel& m) { return askOf(m).askLive(question.toStdString()); });
}

// The prompt also crosses by position: Person is 2 here and must be the third case of the model's
// enumeration.
void AskArea::askCatchUp(AppEnums::CatchUpPrompt prompt) {
    act([prompt](AppModel& m) { askOf(m).askCatchUp(convertEnum<Model::CatchUpPrompt>(prompt)); });
}

void AskArea::dismissCatchUp() {
    act([](AppModel& m) { askOf(m).dismissCatchUp(); });
}

// Looks for the id among the ask turns, then in every meeting's chat, then in the live turn, and
// returns the first match; this relies on ids not repeating across the three. It returns a copy on
// purpose: the callers pass the turn to model calls that may change these lists, and a reference
// into them could then dangle.
std::optional<Model::AskTurn> AskArea::heldTurn(const AppModel& m, qint64 turnID) const {
    const auto sameID = [turnID](const Model::AskTurn& t) { return t.id == turnID; };
    const auto& asked = askOf(m).askTurns.get();
    if (const auto found = std::find_if(asked.begin(), asked.end(), sameID); found != asked.end())
        return *found;
    for (const auto& [meetingID, turns] : askOf(m).chatTurns.get()) {
        if (const auto found = std::find_if(turns.begin(), turns.end(), sameID);
            found != turns.end())
            return *found;
    }
    if (const auto& live = askOf(m).catchUpTurn.get(); live && live->id == turnID) return live;
    return std::nullopt;
}

// The view may hold the id of a turn that has since gone, for example after a new chat. The lookup
// then finds nothing and the call has no effect; the other actions by turn id behave the same way.
void AskArea::retry(qint64 turnID) {
    act([&](AppModel& m) {
        if (const auto turn = heldTurn(m, turnID)) askOf(m).retry(*turn);
    });
}

void AskArea::stopAnswering(qint64 turnID) {
    act([&](AppModel& m) {
        if (const auto turn = heldTurn(m, turnID)) askOf(m).stopAnswering(*turn);
    });
}

void AskArea::newAskChat() {
    act([](AppModel& m) { askOf(m).newAskChat(); });
}

void AskArea::confirmSuggestion(qint64 turnID, const QVariant& text) {
    std::optional<std::string> edited;
    // Only a real string counts as an edit. Undefined or null from QML leaves the optional empty,
    // meaning no edited text, while an empty string is still passed on as an edit. Testing the
    // text for emptiness instead would merge the two cases.
    if (text.typeId() == QMetaType::QString) edited = text.toString().toStdString();
    act([&](AppModel& m) {
        if (const auto turn = heldTurn(m, turnID)) askOf(m).confirmSuggestion(*turn, edited);
    });
}

void AskArea::dismissSuggestion(qint64 turnID) {
    act([&](AppModel& m) {
        if (const auto turn = heldTurn(m, turnID)) askOf(m).dismissSuggestion(*turn);
    });
}

void AskArea::deleteNote(const QString& noteID) {
    act([&](AppModel& m) { askOf(m).deleteNote(noteID.toStdString()); });
}

void AskArea::modelChanged(Topic topic) {
    // The lists tell their views row by row.
    if (topic == AskTopic::askTurns) refreshTurns();
    // This topic covers the chats of all meetings, but only the chosen meeting's chat is shown
    // again.
    if (topic == AskTopic::chatTurns) refreshChat();
    if (topic == AskTopic::catchUpTurn) refreshLive();
}

void AskArea::refreshTurns() {
    act([this](AppModel& m) { turns_.show(askOf(m).askTurns.get()); });
}

// A meeting without a chat has no entry in the map, and an empty list is shown for it. That call
// is needed, since skipping it would leave the previous meeting's turns on screen.
void AskArea::refreshChat() {
    act([this](AppModel& m) {
        const auto& chats = askOf(m).chatTurns.get();
        const auto chat = chats.find(chatMeetingID_);
        chatTurns_.show(chatMeetingID_,
                        chat == chats.end() ? std::vector<Model::AskTurn>{} : chat->second);
    });
}

// The live turn is a single optional value, shown as a list of one or no rows so that it can use
// the same kind of list as the conversations.
void AskArea::refreshLive() {
    act([this](AppModel& m) {
        const auto& live = askOf(m).catchUpTurn.get();
        liveTurn_.show(live ? std::vector<Model::AskTurn>{*live} : std::vector<Model::AskTurn>{});
    });
}

}  // namespace OrvoUI::App
