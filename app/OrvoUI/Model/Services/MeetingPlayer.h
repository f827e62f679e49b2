#pragma once
// Plays back the recorded audio of one stored meeting: all of its track
// files laid over one another from time zero. Keeps an observable state for
// the screens, accepts seeks and plays asked for while the audio loads, and
// reports the position every quarter second while it plays. A load that
// gives nothing to play says why, and every load names the files it found
// no audio in, for the player views to show; nothing is thrown. Main
// thread only.

#include "AudioCommon/AudioComposition.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/Services/MeetingCompositionFactory.h"

#include <qcoro/qcorotask.h>
#include <QObject>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoUI::Model {

// Why the newest load gave nothing to play.
struct PlaybackFailure {
    enum class Kind {
        noOutput,     // the player was given no way to play audio
        soundServer,  // the audio could not be sent to the sound server
        unreadable,   // none of the files holds audio that can be decoded
    };
    Kind kind = Kind::unreadable;
    std::string detail;  // soundServer: what the sound server answered
    bool operator==(const PlaybackFailure&) const = default;

    // The line the player views show under "Can't play the recording". Files
    // that can't be read only tell the transcript is kept while the meeting
    // has one: the audio of a meeting still waiting for its transcript was
    // all there was of it.
    std::string userDescription(bool hasTranscript = true) const;
};

class MeetingPlayer : public QObject, public virtual MainThreadBound {
    Q_OBJECT

  public:
    enum class Topic {
        meetingID,
        isLoaded,
        isPlaying,
        currentTime,
        duration,
        rate,
        failure,
        unreadableFiles
    };
    Q_ENUM(Topic)

    // The cycle order of cycleRate().
    static constexpr std::array<float, 5> rates{1.0f, 1.25f, 1.5f, 2.0f, 0.75f};
    // How often the position is reported while playing.
    static constexpr double tickInterval = 0.25;
    // A play() this close to the end starts over from 0.
    static constexpr double endTolerance = 0.05;

    // A new composition for each load (MeetingCompositionFactory.h).
    using CompositionFactory = MeetingCompositionFactory;

    MeetingPlayer(OrvoRuntime::MainExecutor& executor, CompositionFactory makeComposition,
                  QObject* parent = nullptr);
    ~MeetingPlayer() override;

    const std::optional<std::string>& meetingID() const { return meetingID_; }
    bool isLoaded() const { return isLoaded_; }
    bool isPlaying() const { return isPlaying_; }
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }
    float rate() const { return rate_; }
    // Set by a load of files that gave nothing to play (or a play that
    // could not open the output again), cleared by the next load and by
    // unload().
    const std::optional<PlaybackFailure>& failure() const { return failure_; }
    // The files of the newest load that were opened and held no audio the
    // composition can decode, in the order given; the others still play.
    // Cleared by the next load and by unload().
    const std::vector<std::filesystem::path>& unreadableFiles() const { return unreadableFiles_; }

    // Told every new position, on the main thread.
    void setOnTime(std::function<void(double)> onTime) { onTime_ = std::move(onTime); }

    // Loads the files as one composition; true when something playable was
    // loaded by this call (a newer load makes an unfinished one give up).
    QCoro::Task<bool> load(std::string meetingID, std::vector<std::filesystem::path> files);
    void unload();
    // An output that went away while loaded (the sound server stopped)
    // leaves the player paused where it was heard; play() then opens the
    // files again on a new output and goes on from there. A play asked for
    // before the load, at a time the audio turns out not to reach (a file
    // cut short), is dropped: the player waits at the end instead.
    void play();
    void pause();
    void togglePlay();
    void seek(double seconds);
    void skip(double seconds);
    void cycleRate();
    // Any rate; a playing composition follows at once, a paused one at the
    // next play().
    void setRate(float rate);

  signals:
    void changed(OrvoUI::Model::MeetingPlayer::Topic topic);

  private:
    // Opens the files as composition `token` and installs it; `reopening`
    // after the output was lost.
    QCoro::Task<bool> install(std::int64_t token, std::vector<std::filesystem::path> files,
                              bool reopening);
    QCoro::Task<void> reopen(std::int64_t token);
    void outputLost(std::int64_t token, const std::string& reason);
    void tick(double seconds);
    void reachedEnd(std::int64_t token);
    void startTicks(std::int64_t token);
    void setPlaying(bool playing);
    void setCurrentTime(double seconds);
    void setFailure(std::optional<PlaybackFailure> failure);
    void setUnreadableFiles(std::vector<std::filesystem::path> files);

    OrvoRuntime::MainExecutor& executor_;
    CompositionFactory makeComposition_;

    std::optional<std::string> meetingID_;
    bool isLoaded_ = false;
    bool isPlaying_ = false;
    double currentTime_ = 0;
    double duration_ = 0;
    float rate_ = 1.0f;
    std::optional<PlaybackFailure> failure_;
    std::vector<std::filesystem::path> unreadableFiles_;

    std::function<void(double)> onTime_;
    std::shared_ptr<AudioCommon::AudioComposition> composition_;  // the platform player
    // The loaded meeting's files, and whether its output was lost since.
    std::vector<std::filesystem::path> files_;
    bool outputLost_ = false;
    std::optional<double> pendingSeek_;
    bool playWhenLoaded_ = false;
    std::int64_t loadToken_ = 0;
    // The load whose composition is installed; ticks and end events of
    // another one are ignored.
    std::int64_t installed_ = 0;
    std::stop_source ticks_;
    // Lets queued callbacks tell whether the player still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "%g" of the rate in the C locale followed by "×": "1.25×", "2×".
std::string formatRate(float rate);

}  // namespace OrvoUI::Model
