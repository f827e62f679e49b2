#pragma once
// What a meeting's Info tab reads and does, for QML: four fact cards
// (audio, transcription, AI, storage) and the talk-time rows, read afresh
// from the store on every change, and the two deletion alerts opened with
// this meeting. The card rules are plain functions over the store, so they
// are tested without QML. Main thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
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

    bool operator==(const Card&) const = default;
};

// One speaker's talk time.
struct Talk {
    std::string speakerID{};
    std::string name{};
    std::string initials{};
    int slot = 0;
    double share = 0;       // 0…1
    std::string clock{};    // "00:01"
    std::string percent{};  // "12%"
    std::string lines{};    // "1 line", "10 lines"

    bool operator==(const Talk&) const = default;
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

// One fact of a card.
class DetailInfoFact {
    Q_GADGET
    QML_VALUE_TYPE(detailInfoFact)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString value READ value CONSTANT)
    Q_PROPERTY(bool mono READ mono CONSTANT)

  public:
    DetailInfoFact() = default;
    explicit DetailInfoFact(DetailInfo::Row row) : value_(std::move(row)) {}

    QString key() const { return QString::fromStdString(value_.key); }
    QString value() const { return QString::fromStdString(value_.value); }
    bool mono() const { return value_.mono; }

    bool operator==(const DetailInfoFact& other) const { return value_ == other.value_; }

  private:
    DetailInfo::Row value_;
};

// Keyed by the card's id. Roles: cardID, icon, title, rows (its
// detailInfoFact values).
class DetailInfoCards : public App::RecordListModel<DetailInfo::Card> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by DetailInfoTabModel")

  public:
    explicit DetailInfoCards(QObject* parent = nullptr);
};

// Keyed by speaker. Roles: speakerID, name, initials, slot, share, clock,
// percent, lines.
class DetailInfoTalkRows : public App::RecordListModel<DetailInfo::Talk> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by DetailInfoTabModel")

  public:
    explicit DetailInfoTalkRows(QObject* parent = nullptr);
};

class DetailInfoTabModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    // Audio, transcription, AI and storage.
    Q_PROPERTY(OrvoUI::Screens::DetailInfoCards* cards READ cards CONSTANT)
    // Most talk time first.
    Q_PROPERTY(OrvoUI::Screens::DetailInfoTalkRows* talk READ talk CONSTANT)
    Q_PROPERTY(bool hasAudio READ hasAudio NOTIFY contentChanged)
    // A meeting recorded without its speech models has only its audio until
    // a transcript is made from it: deleting that audio would keep nothing,
    // so "Delete audio, keep transcript" is not offered meanwhile.
    Q_PROPERTY(bool waitsForTranscript READ waitsForTranscript NOTIFY contentChanged)
    Q_PROPERTY(bool canDeleteAudio READ canDeleteAudio NOTIFY contentChanged)
    // False while the meeting is being recorded: the library refuses to
    // delete it until its recording ended.
    Q_PROPERTY(bool canDeleteMeeting READ canDeleteMeeting NOTIFY contentChanged)

  public:
    explicit DetailInfoTabModel(QObject* parent = nullptr);

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& meetingID);
    DetailInfoCards* cards() { return &cards_; }
    DetailInfoTalkRows* talk() { return &talk_; }
    bool hasAudio() const;
    // No lines yet, and the meeting is among those whose transcript is
    // still to be made from their audio.
    bool waitsForTranscript() const;
    bool canDeleteAudio() const;
    bool canDeleteMeeting() const;

    // Open the alerts with this meeting as their payload, each only while
    // its canDelete holds.
    Q_INVOKABLE void requestDeleteAudio();
    Q_INVOKABLE void requestDeleteMeeting();

  signals:
    void meetingIDChanged();
    void contentChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    // Reads the cards and the talk time again.
    void refresh();

    QString meetingID_;
    DetailInfoCards cards_;
    DetailInfoTalkRows talk_;
};

}  // namespace OrvoUI::Screens
