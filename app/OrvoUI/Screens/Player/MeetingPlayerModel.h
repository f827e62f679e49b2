#pragma once
// The player views' side of one meeting's `PlayerContext`: its answers as
// properties and its actions as invokables, over the bridge's model. Every
// property is read anew from the model (the missing track once per change,
// for the two that tell of it), and `changed` is emitted whenever
// what they read may have moved: the play position, the playing line, the
// transcript viewport, the player, and the store's meeting data (so a
// waveform finished in the background replaces the placeholder). Holds the
// model weakly; once it is gone the reads give empty values and the actions
// do nothing. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Screens/Player/PlayerContext.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Screens {

// The key a player command is bound to, in Linux key names, or none.
std::optional<std::string> playerShortcut(std::string_view command);
// `title` and, when the command has a key, two spaces and the key.
std::string playerHelp(const std::string& title, std::string_view command);

class MeetingPlayerModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)

    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    // "playable", "missing", "absent" or "unplayable".
    Q_PROPERTY(QString audioState READ audioState NOTIFY changed)
    // Why the audio cannot be played while it is "unplayable", else "".
    Q_PROPERTY(QString unplayableReason READ unplayableReason NOTIFY changed)
    // "missing" because the files' drive cannot be reached now.
    Q_PROPERTY(bool audioUnreachable READ audioUnreachable NOTIFY changed)
    // "me" or "others" while that track cannot be heard (its file gone or
    // undecodable) and the other plays, else "".
    Q_PROPERTY(QString missingTrack READ missingTrack NOTIFY changed)
    // What the playing bars say of that track, else "".
    Q_PROPERTY(QString trackNotice READ trackNotice NOTIFY changed)
    // The meeting has transcript lines, which the no-audio texts may say are
    // kept; a meeting still waiting for its transcript has none.
    Q_PROPERTY(bool hasTranscript READ hasTranscript NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString currentTimeText READ currentTimeText NOTIFY timeChanged)
    // The waveform's accessible value: "12:04 of 52:08".
    Q_PROPERTY(QString waveformValue READ waveformValue NOTIFY timeChanged)
    Q_PROPERTY(QString rateText READ rateText NOTIFY changed)
    // The texts of every rate the player steps through, in its order.
    Q_PROPERTY(QStringList rateTexts READ rateTexts CONSTANT)
    Q_PROPERTY(double position READ position NOTIFY timeChanged)
    // [lower, upper] of what the transcript shows, or null.
    Q_PROPERTY(QVariant viewport READ viewport NOTIFY changed)
    // The full bar's 150 and the mini bars' 75 bars, or null without a
    // waveform.
    Q_PROPERTY(QVariant fullBars READ fullBars NOTIFY changed)
    Q_PROPERTY(QVariant miniBars READ miniBars NOTIFY changed)
    Q_PROPERTY(QList<qreal> bookmarks READ bookmarks NOTIFY changed)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(QString lineLabel READ lineLabel NOTIFY timeChanged)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY changed)
    Q_PROPERTY(QString playHelp READ playHelp CONSTANT)
    Q_PROPERTY(QString backHelp READ backHelp CONSTANT)
    Q_PROPERTY(QString forwardHelp READ forwardHelp CONSTANT)

  public:
    explicit MeetingPlayerModel(QObject* parent = nullptr);
    MeetingPlayerModel(const std::shared_ptr<Model::AppModel>& model, const std::string& meetingID,
                       QObject* parent = nullptr);

    QString meetingID() const { return QString::fromStdString(meetingID_); }
    void setMeetingID(const QString& meetingID);

    // The context for the current model, none once it is gone.
    std::optional<PlayerContext> context() const;

    bool isPlaying() const;
    QString audioState() const;
    bool audioUnreachable() const;
    QString unplayableReason() const;
    QString missingTrack() const;
    QString trackNotice() const;
    bool hasTranscript() const;
    QString durationText() const;
    QString currentTimeText() const;
    QString waveformValue() const;
    QString rateText() const;
    QStringList rateTexts() const;
    double position() const;
    QVariant viewport() const;
    QVariant fullBars() const { return barsValue(150); }
    QVariant miniBars() const { return barsValue(75); }
    QList<qreal> bookmarks() const;
    QVariantList segments() const;
    QString lineLabel() const;
    QString sheetTitle() const;
    QString playHelp() const;
    QString backHelp() const;
    QString forwardHelp() const;

    Q_INVOKABLE void seek(double fraction);
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void back();
    Q_INVOKABLE void forward();
    Q_INVOKABLE void cycleRate();
    // -1 for no speaker, 0 for the user, else the speaker's colour slot.
    Q_INVOKABLE int speakerSlot(const QString& speakerID) const;

  signals:
    void meetingIDChanged();
    void changed();
    void timeChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    // Emits both signals after forgetting the track read for the last one.
    void announceAll();
    QVariant barsValue(int count) const;
    // The track that cannot be heard, read once for both properties that
    // tell of it until the next change: each read asks the store for the
    // meeting's files and looks for each on disk.
    const std::optional<MissingTrack>& missing() const;

    std::string meetingID_;
    mutable bool missingRead_ = false;
    mutable std::optional<MissingTrack> missing_;
};

}  // namespace OrvoUI::Screens
