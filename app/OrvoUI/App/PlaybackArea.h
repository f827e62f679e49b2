#pragma once
// `AppBridge.playback`: the meeting the one player holds, the play position
// as a fraction of its playback duration and the line played or cited; and
// the operations that prepare, seek, skip and toggle a meeting's audio, and
// open a citation or a search hit at its line.

#include "OrvoUI/App/BridgeArea.h"

#include <QString>

namespace OrvoUI::App {

class PlaybackArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(QString meetingID READ meetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)  // 0...1
    Q_PROPERTY(QString playingLineID READ playingLineID NOTIFY playingLineIDChanged)

  public:
    explicit PlaybackArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    QString meetingID() const;
    double position() const;
    QString playingLineID() const;

    Q_INVOKABLE void prepare(const QString& meetingID);
    Q_INVOKABLE void seek(const QString& meetingID, double seconds);
    Q_INVOKABLE void seekFraction(const QString& meetingID, double fraction);
    Q_INVOKABLE void skip(const QString& meetingID, double seconds);
    Q_INVOKABLE void toggle(const QString& meetingID);
    Q_INVOKABLE bool hasPlayableAudio(const QString& meetingID) const;
    Q_INVOKABLE double duration(const QString& meetingID) const;
    Q_INVOKABLE void openCitation(const QString& lineID, const QString& time,
                                  const QString& meetingID, bool inspectorVisible);
    // "" for an absent meeting, line or action item.
    Q_INVOKABLE void openSearchHit(const QString& meetingID, const QString& lineID,
                                   const QString& actionItemID, const QString& time);

  signals:
    void meetingIDChanged();
    void positionChanged();
    void playingLineIDChanged();
};

}  // namespace OrvoUI::App
