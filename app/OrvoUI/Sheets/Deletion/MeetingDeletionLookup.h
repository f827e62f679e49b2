#pragma once
// What the delete-meeting and delete-audio alerts show and do for the
// meeting their sheet was opened with (`meetingID`, "" for none): the
// meeting's title or "this meeting", the audio alert's lead (the demo
// library's size, else "The audio"), and confirming, which deletes exactly
// that meeting, or its audio, through the application model, whatever the
// screen is by then; with no meeting it only closes the sheet. The texts
// follow the library while the alert is open. Main thread only; the model
// is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <memory>

namespace OrvoUI::Sheets {

class MeetingDeletionLookup : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY changed)
    // "Delete “<title>”?", the title being "this meeting" when the store has
    // no such meeting.
    Q_PROPERTY(QString meetingTitle READ meetingTitle NOTIFY changed)
    Q_PROPERTY(QString meetingMessage READ meetingMessage CONSTANT)
    Q_PROPERTY(QString audioMessage READ audioMessage NOTIFY bridgeChanged)

  public:
    explicit MeetingDeletionLookup(QObject* parent = nullptr) : App::Presenter(parent) {}

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& meetingID);
    QString meetingTitle() const;
    QString meetingMessage() const;
    QString audioMessage() const;

    Q_INVOKABLE void confirmMeeting();
    Q_INVOKABLE void confirmAudio();
    Q_INVOKABLE void cancel();

  signals:
    void changed();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;

    QString meetingID_;
};

}  // namespace OrvoUI::Sheets
