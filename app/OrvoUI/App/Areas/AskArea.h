#pragma once
// `AppBridge.ask`: questions and their turns. `turns` follows the Ask
// screen's conversation, `chatTurns` the chat of the meeting `chatMeetingID`
// names, `liveTurn` the live screen's one question (no row without one).
// Turns are named by their `turnID` role; an id no list holds does nothing.
// The Ask scope, the agent switch and mode, suggested notes and the deletion
// of a meeting's note; `notesChanged` tells whenever the library's notes
// change.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/App/Lists/ListModels.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace OrvoUI::App {

class AskArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(OrvoUI::App::AskTurnListModel* turns READ turns CONSTANT)
    Q_PROPERTY(int turnCount READ turnCount NOTIFY turnsChanged)
    Q_PROPERTY(OrvoUI::App::AskTurnListModel* chatTurns READ chatTurns CONSTANT)
    // The meeting whose chat chatTurns shows; "" for none.
    Q_PROPERTY(
        QString chatMeetingID READ chatMeetingID WRITE setChatMeetingID NOTIFY chatMeetingIDChanged)
    Q_PROPERTY(OrvoUI::App::AskTurnListModel* liveTurn READ liveTurn CONSTANT)
    // The prompt last asked live; "" for none.
    Q_PROPERTY(QString catchUp READ catchUp NOTIFY catchUpChanged)
    // The live screen's chips, in order.
    Q_PROPERTY(QList<OrvoUI::App::CatchUpChip> catchUpPrompts READ catchUpPrompts CONSTANT)
    Q_PROPERTY(bool hasAnswer READ hasAnswer NOTIFY hasAnswerChanged)
    Q_PROPERTY(bool allMeetings READ allMeetings WRITE setAllMeetings NOTIFY allMeetingsChanged)
    // The workspace asked about; "" for none.
    Q_PROPERTY(QString folderID READ folderID WRITE setFolderID NOTIFY folderIDChanged)
    // The meeting asked about; "" for none.
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(bool agentEnabled READ agentEnabled WRITE setAgentEnabled NOTIFY agentEnabledChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::AskMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool suggestAnswers READ suggestAnswers WRITE setSuggestAnswers NOTIFY
                   suggestAnswersChanged)

  public:
    explicit AskArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    AskTurnListModel* turns() { return &turns_; }
    int turnCount() const;
    AskTurnListModel* chatTurns() { return &chatTurns_; }
    QString chatMeetingID() const { return QString::fromStdString(chatMeetingID_); }
    void setChatMeetingID(const QString& meetingID);
    AskTurnListModel* liveTurn() { return &liveTurn_; }
    QString catchUp() const;
    QList<CatchUpChip> catchUpPrompts() const;
    bool hasAnswer() const;
    bool allMeetings() const;
    void setAllMeetings(bool all);
    QString folderID() const;
    void setFolderID(const QString& folderID);
    QString meetingID() const;
    void setMeetingID(const QString& meetingID);
    bool agentEnabled() const;
    void setAgentEnabled(bool enabled);
    AppEnums::AskMode mode() const;
    void setMode(AppEnums::AskMode mode);
    bool suggestAnswers() const;
    void setSuggestAnswers(bool suggest);

    // False when nothing was asked: the composer keeps the text.
    Q_INVOKABLE bool askQuestion(const QString& question);
    Q_INVOKABLE bool askAboutMeeting(const QString& meetingID, const QString& question);
    Q_INVOKABLE bool askLive(const QString& question);
    Q_INVOKABLE void askCatchUp(OrvoUI::App::AppEnums::CatchUpPrompt prompt);
    Q_INVOKABLE void dismissCatchUp();
    Q_INVOKABLE void retry(qint64 turnID);
    Q_INVOKABLE void stopAnswering(qint64 turnID);
    Q_INVOKABLE void newAskChat();
    // A text that is not a string (undefined, null) saves the suggestion.
    Q_INVOKABLE void confirmSuggestion(qint64 turnID, const QVariant& text);
    Q_INVOKABLE void dismissSuggestion(qint64 turnID);
    Q_INVOKABLE void deleteNote(const QString& noteID);

  signals:
    void turnsChanged();
    void chatMeetingIDChanged();
    void chatTurnsChanged();
    void liveTurnChanged();
    void catchUpChanged();
    void hasAnswerChanged();
    void allMeetingsChanged();
    void folderIDChanged();
    void meetingIDChanged();
    void agentEnabledChanged();
    void modeChanged();
    void suggestAnswersChanged();
    void notesChanged();

  protected:
    void modelChanged(Topic topic) override;

  private:
    void refreshTurns();
    void refreshChat();
    void refreshLive();
    // The turn's current copy in whichever list holds it.
    std::optional<Model::AskTurn> heldTurn(const Model::AppModel& m, qint64 turnID) const;

    AskTurnListModel turns_;
    AskTurnListModel chatTurns_;
    AskTurnListModel liveTurn_;
    std::string chatMeetingID_;
};

}  // namespace OrvoUI::App
