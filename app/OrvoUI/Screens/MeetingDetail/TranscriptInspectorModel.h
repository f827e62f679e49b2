#pragma once
// The transcript inspector's rows: one per line of a meeting, in transcript
// order, the first line of each run of one speaker carrying the run's
// speaker row. Rebuilt as a keyed diff whenever the store's meeting data or
// people change; the playing line is a property of its own, so following
// playback restyles two rows without touching the list. A click on a row
// opens its line as a citation with the inspector visible (seek, play when
// there is audio, mark the line). Holds the model weakly. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/TranscriptMetrics.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Screens {

struct InspectorRow {
    std::string lineID{};
    std::string time{};  // the time beside the line, hours kept past the first
    std::string text{};  // without markers and filler words
    bool groupStart = false;
    std::string speakerName{};
    std::string initials{};
    std::int64_t slot = 1;

    bool operator==(const InspectorRow&) const = default;
};

// Roles: lineID, time, text, groupStart, speakerName, initials, slot.
class InspectorRowListModel : public App::RecordListModel<InspectorRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the transcript inspector's model")

  public:
    explicit InspectorRowListModel(QObject* parent = nullptr);
};

class TranscriptInspectorModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(OrvoUI::Screens::InspectorRowListModel* rows READ rows CONSTANT)
    // "" for none.
    Q_PROPERTY(QString playingLineID READ playingLineID NOTIFY playingLineIDChanged)
    // The width of the time column, 52 and more for a meeting past the first
    // hour, so that its widest time keeps clear of the words.
    Q_PROPERTY(qreal timeColumn READ timeColumn NOTIFY timeColumnChanged)

  public:
    explicit TranscriptInspectorModel(QObject* parent = nullptr);

    QString meetingID() const { return QString::fromStdString(meetingID_); }
    void setMeetingID(const QString& meetingID);
    InspectorRowListModel* rows() { return &rows_; }
    QString playingLineID() const;
    qreal timeColumn() const { return timeColumn_; }

    // The row of a line, -1 when the list does not hold it.
    Q_INVOKABLE int rowOf(const QString& lineID) const;
    Q_INVOKABLE void play(const QString& lineID);

  signals:
    void meetingIDChanged();
    void playingLineIDChanged();
    void timeColumnChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();

    std::string meetingID_;
    InspectorRowListModel rows_;
    qreal timeColumn_ = Model::TranscriptMetrics::compact.gutter;
};

}  // namespace OrvoUI::Screens
