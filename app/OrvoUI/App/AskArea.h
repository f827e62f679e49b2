#pragma once
// `AppBridge.ask`: the Ask screen's conversation and scope. `turns` follows
// the model's turns; `chatTurns` holds a meeting's chat turns, filled through
// showChatTurns until the model keeps a chat of its own.

#include "OrvoUI/App/BridgeArea.h"
#include "OrvoUI/App/ListModels.h"

#include <QString>

namespace OrvoUI::App {

class AskArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(OrvoUI::App::AskTurnListModel* turns READ turns CONSTANT)
    Q_PROPERTY(int turnCount READ turnCount NOTIFY turnsChanged)
    Q_PROPERTY(OrvoUI::App::AskTurnListModel* chatTurns READ chatTurns CONSTANT)
    Q_PROPERTY(bool hasAnswer READ hasAnswer NOTIFY hasAnswerChanged)
    Q_PROPERTY(bool allMeetings READ allMeetings WRITE setAllMeetings NOTIFY allMeetingsChanged)
    // The workspace asked about; "" for none.
    Q_PROPERTY(QString folderID READ folderID WRITE setFolderID NOTIFY folderIDChanged)
    // The meeting asked about; "" for none.
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)

  public:
    explicit AskArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    AskTurnListModel* turns() { return &turns_; }
    int turnCount() const;
    AskTurnListModel* chatTurns() { return &chatTurns_; }
    bool hasAnswer() const;
    bool allMeetings() const;
    void setAllMeetings(bool all);
    QString folderID() const;
    void setFolderID(const QString& folderID);
    QString meetingID() const;
    void setMeetingID(const QString& meetingID);

    // One meeting's chat; another meeting replaces every row.
    void showChatTurns(const std::string& meetingID, std::vector<Model::AskTurn> turns);

  signals:
    void turnsChanged();
    void hasAnswerChanged();
    void allMeetingsChanged();
    void folderIDChanged();
    void meetingIDChanged();

  protected:
    void modelChanged(Topic topic) override;

  private:
    void refreshTurns();

    AskTurnListModel turns_;
    AskTurnListModel chatTurns_;
};

}  // namespace OrvoUI::App
