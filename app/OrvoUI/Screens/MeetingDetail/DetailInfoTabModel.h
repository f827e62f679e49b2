#pragma once
// What a meeting's Info tab reads and does, for QML: four fact cards
// (audio, transcription, AI, storage) and the talk-time rows, read afresh
// from the store on every change, and the two deletion alerts opened with
// this meeting. The card rules are plain functions over the store, so they
// are tested without QML. Main thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/MeetingStats.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

namespace OrvoUI::Model {
class MeetingStore;
}

namespace OrvoUI::Screens {

namespace DetailInfo {

struct Row {
    std::string key{};
    std::string value{};
    bool mono = false;

    bool operator==(const Row&) const = default;
};

struct Card {
    std::string id{};
    std::string icon{};  // the icon's raw name
    std::string title{};
    std::vector<Row> rows{};
};

// The meeting's statistics: its lines over its duration (at least 3128 s
// in the demo library), a line counting for at most 30 s.
Model::MeetingStats stats(const Model::MeetingStore& store, const std::string& meetingID);
// Audio, transcription, AI and storage, in that order.
std::vector<Card> cards(const Model::MeetingStore& store, const std::string& meetingID,
                        const Model::MeetingStats& stats,
                        const std::vector<Model::CloudRequestLog>& log);
// "/a/…/c" for a path of four pieces or more (split at "/", a leading "/"
// giving an empty first piece); shorter paths unchanged.
std::string shortPath(const std::string& path);

}  // namespace DetailInfo

class DetailInfoTabModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    // Maps of id, icon, title and rows (maps of key, value, mono).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY contentChanged)
    // Maps of speakerID, name, initials, slot, share (0…1), clock, percent
    // and lines, most talk time first.
    Q_PROPERTY(QVariantList talk READ talk NOTIFY contentChanged)
    Q_PROPERTY(bool hasAudio READ hasAudio NOTIFY contentChanged)

  public:
    explicit DetailInfoTabModel(QObject* parent = nullptr);

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& meetingID);
    QVariantList cards() const;
    QVariantList talk() const;
    bool hasAudio() const;

    // Open the alerts with this meeting as their payload.
    Q_INVOKABLE void requestDeleteAudio();
    Q_INVOKABLE void requestDeleteMeeting();

  signals:
    void meetingIDChanged();
    void contentChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;

    QString meetingID_;
};

}  // namespace OrvoUI::Screens
