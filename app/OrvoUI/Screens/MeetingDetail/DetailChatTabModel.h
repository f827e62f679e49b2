#pragma once
// What a meeting's Chat tab reads and does, for QML: whether the library is
// the demo one, whether AI is on for the meeting, the composer's token
// estimate, and the tab's own actions (sending, reviewing AI access, copying
// the demo exchange). The turns themselves come from `AppBridge.ask`; the
// turn views' presenters are its part.
//
// The estimate reads the whole transcript, so `TranscriptTokens` keeps it
// per meeting until the store says the meeting's data changed. Main thread
// only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Screens/Ask/AskTurnPresenters.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <string>

namespace OrvoUI::Model {
class AppModel;
class MeetingStore;
}  // namespace OrvoUI::Model

namespace OrvoUI::Screens {

// The token estimate of each meeting's transcript, read from the store once
// and again only after its `meetingData` changes. Empty once the store is
// gone.
class TranscriptTokens : public QObject {
    Q_OBJECT

  public:
    explicit TranscriptTokens(Model::MeetingStore& store, QObject* parent = nullptr);

    QString text(const std::string& meetingID);

  signals:
    // The kept estimates were dropped.
    void changed();

  private:
    QPointer<Model::MeetingStore> store_;
    std::map<std::string, QString> kept_;
};

class DetailChatTabModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(bool sampleMode READ sampleMode NOTIFY changed)
    Q_PROPERTY(bool aiAllowed READ aiAllowed NOTIFY changed)
    // Fixed in the demo library.
    Q_PROPERTY(QString tokens READ tokens NOTIFY changed)
    // The demo exchange's.
    Q_PROPERTY(QList<OrvoUI::App::Citation> sampleCites READ sampleCites CONSTANT)
    // The chat the bridge keeps for the meeting showChat() last named.
    Q_PROPERTY(OrvoUI::App::AskTurnListModel* turns READ turns NOTIFY bridgeChanged)
    // Each turn view's, by turn id.
    Q_PROPERTY(OrvoUI::Screens::AskTurnPresenters* turnPresenters READ turnPresenters CONSTANT)

  public:
    // The demo exchange's copy: its first paragraph and the first sentence
    // of its second.
    static const QString sampleCopy;

    explicit DetailChatTabModel(QObject* parent = nullptr);
    DetailChatTabModel(const std::shared_ptr<Model::AppModel>& model, const QString& meetingID,
                       QObject* parent = nullptr);
    ~DetailChatTabModel() override;

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& meetingID);
    // For the demo exchange's copy and the turns'.
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);

    bool sampleMode() const;
    bool aiAllowed() const;
    QString tokens() const;
    static QList<App::Citation> sampleCites();
    App::AskTurnListModel* turns() const;
    AskTurnPresenters* turnPresenters() const { return turnPresenters_; }

    // The bridge's chat list follows `meetingID`'s chat from now on.
    Q_INVOKABLE void showChat(const QString& meetingID);

    // True once the model took the question: the composer empties then.
    Q_INVOKABLE bool send(const QString& question);
    // Opens the AI consent for this meeting; nothing while AI is on.
    Q_INVOKABLE void reviewAccess();
    Q_INVOKABLE void copySample();
    // The demo exchange's citation at that position, as an answer's chip
    // opens its own.
    Q_INVOKABLE void openSampleCitation(int index, bool inspectorVisible);

  signals:
    void meetingIDChanged();
    void changed();

  private:
    TopicTable topics() override;
    void leaving(const std::shared_ptr<Model::AppModel>& next) override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;

    QString meetingID_;
    std::unique_ptr<TranscriptTokens> tokens_;
    std::shared_ptr<DesignSystem::Clipboard> clipboard_;
    AskTurnPresenters* const turnPresenters_ = makePart<AskTurnPresenters>();
};

}  // namespace OrvoUI::Screens
