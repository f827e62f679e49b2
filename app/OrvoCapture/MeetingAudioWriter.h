#pragma once
// The audio files of a recording: each track's samples, exactly as the
// pipeline received them, encoded to AAC in a fragmented M4A file ("mic-me.m4a",
// "system-others.m4a") that a killed process leaves readable up to its last
// whole fragment.

#include "OrvoDomain/Track.h"
#include "OrvoUI/Model/LibraryRecords.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace OrvoCapture {

// The first failure to write a track's file: where it happened and the
// system's error number (ENOSPC for a full disk, EIO, ENOENT for a folder
// that went away), 0 when the failure had none.
struct AudioWriteFailure {
    OrvoDomain::Track track = OrvoDomain::Track::me;
    std::string stage;  // "open", "append" or "close"
    int errorNumber = 0;

    bool operator==(const AudioWriteFailure&) const = default;
};

// One track's file. append() only counts under a lock and queues the samples
// for the writer's own thread, which opens the file with the first samples
// and encodes as they come. A failed write stops the file at its last whole
// fragment: nothing more is written, and the close cuts off any partial
// fragment, so the file stays readable up to there.
class TrackAudioWriter {
  public:
    TrackAudioWriter(OrvoDomain::Track track, std::filesystem::path url, double sampleRate,
                     std::int64_t bitRate, double fragmentSeconds);
    ~TrackAudioWriter();
    TrackAudioWriter(const TrackAudioWriter&) = delete;
    TrackAudioWriter& operator=(const TrackAudioWriter&) = delete;

    // From any thread; ignored after finish() has begun.
    void append(std::span<const float> samples);
    // Samples received so far, in seconds.
    double durationSeconds() const;
    // From any thread: the first failure, once the writer's thread met it.
    std::optional<AudioWriteFailure> failure() const;
    // Blocks until everything received is in the file and the file is
    // closed; answers the seconds in the file (0 without a file). A second
    // call answers the same.
    double finish();

    OrvoDomain::Track track() const { return track_; }
    const std::filesystem::path& url() const { return url_; }
    double sampleRate() const { return sampleRate_; }
    std::int64_t bitRate() const { return bitRate_; }
    double fragmentSeconds() const { return fragmentSeconds_; }

    struct Encoder;

  private:
    const OrvoDomain::Track track_;
    const std::filesystem::path url_;
    const double sampleRate_;
    const std::int64_t bitRate_;
    const double fragmentSeconds_;

    mutable std::mutex lock_;
    std::int64_t receivedFrames_ = 0;
    bool closed_ = false;
    std::optional<AudioWriteFailure> failure_;

    // Used only on the writer's thread; last, so the thread ends first.
    std::unique_ptr<Encoder> encoder_;
};

class MeetingAudioRecording {
  public:
    static const std::map<OrvoDomain::Track, std::string>& fileNames();
    // A killed process loses the fragment being cut and what the encoder
    // still holds: a quarter-second fragment keeps that under half a second
    // a track, for about 9 % more bytes than one-second fragments (32 kb/s
    // AAC at 16 kHz) and no encoding time to speak of.
    static constexpr double trackFragmentSeconds = 0.25;

    MeetingAudioRecording(std::filesystem::path directory, double sampleRate);

    std::shared_ptr<TrackAudioWriter> writer(OrvoDomain::Track track) const;
    // Me, then others, with the seconds received so far.
    std::vector<OrvoUI::Model::LiveAudioFile> files() const;
    // The first failure of either track.
    std::optional<AudioWriteFailure> failure() const;
    // Finishes both tracks at once; me, then others, with the seconds written.
    std::vector<OrvoUI::Model::LiveAudioFile> finish();
    // Deletes both files, and the folder when nothing else is left in it.
    void discard();

    const std::filesystem::path& directory() const { return directory_; }
    const std::shared_ptr<TrackAudioWriter>& me() const { return me_; }
    const std::shared_ptr<TrackAudioWriter>& others() const { return others_; }

  private:
    std::filesystem::path directory_;
    std::shared_ptr<TrackAudioWriter> me_;
    std::shared_ptr<TrackAudioWriter> others_;
};

}  // namespace OrvoCapture
