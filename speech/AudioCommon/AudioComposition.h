#pragma once
// A set of audio files played together from time zero, the way a meeting's
// track files are heard: every file starts at 0 and the whole lasts as long
// as its longest file. What the meeting player drives; the sound server
// backend is PulseAudioComposition, tests use a scripted one.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace AudioCommon {

class AudioComposition {
  public:
    struct Track {
        bool hasAudio = false;
        double duration = 0;  // seconds of decoded audio
        bool operator==(const Track&) const = default;
    };

    virtual ~AudioComposition() = default;

    // Blocking, for a worker thread: opens the files, one answer per file in
    // order; a file that cannot be read has no audio and is left out of the
    // composition.
    virtual std::vector<Track> open(const std::vector<std::filesystem::path>& files) = 0;
    virtual void play(float rate) = 0;
    virtual void pause() = 0;
    // Changes the rate of a composition that plays; the pitch stays.
    virtual void setRate(float rate) = 0;
    // Exact: playback goes on from this very sample.
    virtual void seek(double seconds) = 0;
    // Seconds heard so far, in the composition's own time.
    virtual double position() const = 0;
    // Runs (on any thread) when playback reaches the end, where the
    // composition pauses.
    virtual void setEndHandler(std::function<void()> handler) = 0;
    // Runs (on any thread) with the reason when the output goes away after
    // open(), such as a sound server that stopped: the composition pauses
    // and plays no more; another one must be opened.
    virtual void setFailureHandler(std::function<void(const std::string&)> handler) {
        (void)handler;
    }
};

}  // namespace AudioCommon
