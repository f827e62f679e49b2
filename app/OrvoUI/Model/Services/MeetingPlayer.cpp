#include "OrvoUI/Model/Services/MeetingPlayer.h"

#include "Error/Error.h"
#include "Log/Log.h"
#include "PulseAudio/PulseContext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace OrvoUI::Model {

namespace {

const platform::Logger& playerLogger() {
    static const platform::Logger& instance = platform::appLogger("playback");
    return instance;
}

// Runs while the player exists and its composition `token` is installed.
QCoro::Task<void> tickLoop(OrvoRuntime::MainExecutor& executor, std::weak_ptr<bool> alive,
                           std::function<bool()> step, std::stop_token stop) {
    for (;;) {
        try {
            co_await executor.sleep(MeetingPlayer::tickInterval, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        if (alive.expired() || !step()) co_return;
    }
}

}  // namespace

std::string PlaybackFailure::userDescription(bool hasTranscript) const {
    switch (kind) {
        case Kind::noOutput:
            return "There is no audio output to play it on.";
        case Kind::soundServer:
            return detail.empty() ? "Check the sound server."
                                  : "Check the sound server (" + detail + ").";
        case Kind::unreadable:
            break;
    }
    return hasTranscript ? "Its audio files can’t be read · the transcript is kept."
                         : "Its audio files can’t be read.";
}

MeetingPlayer::MeetingPlayer(OrvoRuntime::MainExecutor& executor,
                             CompositionFactory makeComposition, QObject* parent)
    : QObject(parent), executor_(executor), makeComposition_(std::move(makeComposition)) {}

MeetingPlayer::~MeetingPlayer() {
    ticks_.request_stop();
    alive_.reset();
    if (composition_) composition_->pause();
}

void MeetingPlayer::setPlaying(bool playing) {
    // The position moves only while it plays: a paused or finished meeting
    // keeps no timer, so a window left on it wakes nothing.
    if (playing && !isPlaying_ && composition_) startTicks(installed_);
    if (!playing) ticks_.request_stop();
    setIfChanged(isPlaying_, playing, [&] { emit changed(Topic::isPlaying); });
}

void MeetingPlayer::setCurrentTime(double seconds) {
    setIfChanged(currentTime_, seconds, [&] { emit changed(Topic::currentTime); });
}

void MeetingPlayer::setFailure(std::optional<PlaybackFailure> failure) {
    setIfChanged(failure_, std::move(failure), [&] { emit changed(Topic::failure); });
}

void MeetingPlayer::setUnreadableFiles(std::vector<std::filesystem::path> files) {
    setIfChanged(unreadableFiles_, std::move(files), [&] { emit changed(Topic::unreadableFiles); });
}

QCoro::Task<bool> MeetingPlayer::load(std::string meetingID,
                                      std::vector<std::filesystem::path> files) {
    assertMainThread();
    unload();
    setIfChanged(meetingID_, std::optional<std::string>(meetingID),
                 [&] { emit changed(Topic::meetingID); });
    files_ = files;
    const std::int64_t token = ++loadToken_;
    co_return co_await install(token, std::move(files), false);
}

QCoro::Task<bool> MeetingPlayer::install(std::int64_t token,
                                         std::vector<std::filesystem::path> files, bool reopening) {
    std::weak_ptr<bool> alive = alive_;
    auto composition = makeComposition_ ? makeComposition_() : nullptr;
    if (!composition) {
        if (!files.empty()) setFailure(PlaybackFailure{PlaybackFailure::Kind::noOutput, {}});
        co_return false;
    }
    std::vector<AudioCommon::AudioComposition::Track> tracks;
    std::optional<PlaybackFailure> failure;
    // A named job: GCC 12 mishandles init-captures of coroutine parameters
    // inside a co_await expression.
    auto open = [composition, files] { return composition->open(files); };
    try {
        tracks = co_await executor_.runInBackground(std::move(open));
    } catch (const platform::pulse::PulseError& error) {
        // The sound server's own answer names no file and nothing of the
        // meeting, so it may be logged as it is.
        playerLogger().error("Meeting audio cannot be played: {}",
                             platform::pub(error.userDescription()));
        failure = PlaybackFailure{PlaybackFailure::Kind::soundServer, error.userDescription()};
    } catch (const platform::Error& error) {
        failure = PlaybackFailure{PlaybackFailure::Kind::soundServer, error.userDescription()};
    } catch (const std::exception& error) {
        failure = PlaybackFailure{PlaybackFailure::Kind::soundServer, error.what()};
    }
    if (alive.expired() || loadToken_ != token) co_return false;
    // Which files the decoder turned down: a composition that plays the
    // others must not pass for the whole meeting. A composition that threw
    // said nothing of its files.
    const auto heard = [](const AudioCommon::AudioComposition::Track& track) {
        return track.hasAudio && std::isfinite(track.duration) && track.duration > 0;
    };
    std::vector<std::filesystem::path> unreadable;
    for (std::size_t i = 0; i < tracks.size() && i < files.size(); ++i) {
        if (!heard(tracks[i])) unreadable.push_back(files[i]);
    }
    setUnreadableFiles(std::move(unreadable));
    double longest = 0;
    for (const auto& track : tracks) {
        if (heard(track)) longest = std::max(longest, track.duration);
    }
    if (failure || longest <= 0) {
        // The files were read before the output was opened, so a composition
        // that found no audio says so rather than blaming the sound server.
        if (!failure && !files.empty())
            failure = PlaybackFailure{PlaybackFailure::Kind::unreadable, {}};
        setFailure(std::move(failure));
        if (reopening) {
            // Still no output: the play asked for is dropped, a later one
            // tries again.
            playWhenLoaded_ = false;
            outputLost_ = true;
        }
        co_return false;
    }

    composition_ = composition;
    installed_ = token;
    setFailure(std::nullopt);
    setIfChanged(duration_, longest, [&] { emit changed(Topic::duration); });
    setIfChanged(isLoaded_, true, [&] { emit changed(Topic::isLoaded); });
    composition_->setEndHandler([&executor = executor_, alive, this, token] {
        executor.post([alive, this, token] {
            if (!alive.expired()) reachedEnd(token);
        });
    });
    composition_->setFailureHandler(
        [&executor = executor_, alive, this, token](const std::string& reason) {
            executor.post([alive, this, token, reason] {
                if (!alive.expired()) outputLost(token, reason);
            });
        });
    if (pendingSeek_) {
        const double target = *pendingSeek_;
        pendingSeek_.reset();
        // Past the audio there is nothing to play from, and starting over
        // from 0 would play what nobody asked for.
        if (target > longest) playWhenLoaded_ = false;
        seek(target);
    }
    if (playWhenLoaded_) {
        playWhenLoaded_ = false;
        play();
    }
    co_return true;
}

QCoro::Task<void> MeetingPlayer::reopen(std::int64_t token) {
    co_await install(token, files_, true);
}

void MeetingPlayer::outputLost(std::int64_t token, const std::string& reason) {
    if (installed_ != token || !composition_) return;
    // What the sound server said names nothing of the meeting.
    playerLogger().error("Meeting playback lost its output: {}", platform::pub(reason));
    if (isPlaying_) tick(composition_->position());
    composition_->pause();
    composition_->setEndHandler({});
    composition_->setFailureHandler({});
    composition_.reset();
    installed_ = 0;
    setPlaying(false);
    // The stream and its connection are dead: the next play opens new ones
    // and goes on from here.
    if (!pendingSeek_) pendingSeek_ = currentTime_;
    outputLost_ = true;
}

void MeetingPlayer::startTicks(std::int64_t token) {
    ticks_.request_stop();
    ticks_ = std::stop_source();
    OrvoRuntime::spawn(tickLoop(
                           executor_, alive_,
                           [this, token] {
                               if (installed_ != token || !composition_) return false;
                               if (isPlaying_) tick(composition_->position());
                               return true;
                           },
                           ticks_.get_token()),
                       "meeting player ticks");
}

void MeetingPlayer::tick(double seconds) {
    if (!std::isfinite(seconds)) return;
    setCurrentTime(seconds);
    if (onTime_) onTime_(seconds);
}

void MeetingPlayer::reachedEnd(std::int64_t token) {
    if (installed_ != token || !composition_) return;
    // The last tick can be up to a tick short of the end; the position the
    // composition stopped at is told too, so that a later play() sees the
    // end and starts over instead of resuming where nothing is left.
    if (isPlaying_) tick(composition_->position());
    setPlaying(false);
}

void MeetingPlayer::unload() {
    assertMainThread();
    ticks_.request_stop();
    if (composition_) {
        composition_->pause();
        composition_->setEndHandler({});
        composition_->setFailureHandler({});
    }
    composition_.reset();
    installed_ = 0;
    files_.clear();
    outputLost_ = false;
    setIfChanged(meetingID_, std::optional<std::string>(), [&] { emit changed(Topic::meetingID); });
    setIfChanged(isLoaded_, false, [&] { emit changed(Topic::isLoaded); });
    setPlaying(false);
    setCurrentTime(0);
    setIfChanged(duration_, 0.0, [&] { emit changed(Topic::duration); });
    pendingSeek_.reset();
    playWhenLoaded_ = false;
    setFailure(std::nullopt);
    setUnreadableFiles({});
}

void MeetingPlayer::seek(double seconds) {
    assertMainThread();
    double target = seconds;
    if (duration_ > 0) target = std::min(target, duration_);
    target = std::isnan(target) ? 0.0 : std::max(target, 0.0);
    setCurrentTime(target);
    if (composition_) {
        composition_->seek(target);
        if (onTime_) onTime_(target);
    } else {
        pendingSeek_ = target;
    }
}

void MeetingPlayer::skip(double seconds) {
    seek(currentTime_ + seconds);
}

void MeetingPlayer::play() {
    assertMainThread();
    if (!composition_) {
        playWhenLoaded_ = true;
        if (std::exchange(outputLost_, false))
            OrvoRuntime::spawn(reopen(++loadToken_), "meeting player reopen");
        return;
    }
    if (duration_ > 0 && currentTime_ >= duration_ - endTolerance) seek(0);
    composition_->play(rate_);
    setPlaying(true);
}

void MeetingPlayer::pause() {
    assertMainThread();
    playWhenLoaded_ = false;
    if (composition_) composition_->pause();
    setPlaying(false);
}

void MeetingPlayer::togglePlay() {
    if (isPlaying_) {
        pause();
    } else {
        play();
    }
}

void MeetingPlayer::cycleRate() {
    assertMainThread();
    const auto found = std::find(rates.begin(), rates.end(), rate_);
    // A rate not in the list counts as the first.
    const std::size_t index =
        found == rates.end() ? 0 : static_cast<std::size_t>(found - rates.begin());
    setRate(rates[(index + 1) % rates.size()]);
}

void MeetingPlayer::setRate(float rate) {
    assertMainThread();
    setIfChanged(rate_, rate, [&] { emit changed(Topic::rate); });
    if (isPlaying_ && composition_) composition_->setRate(rate);
}

std::string formatRate(float rate) {
    // std::to_chars never reads the process locale; general format with six
    // significant digits is what "%g" prints.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(rate),
                                      std::chars_format::general, 6);
    return std::string(buffer, result.ptr) + "\u00d7";
}

}  // namespace OrvoUI::Model
