#pragma once
// Labels the transcript lines of one recording with speakers as diarization
// settles. Every call returns exactly the lines whose published label became
// known or changed. A line's label is settled once its track's diarization is
// confirmed past the line's end; later changes count as relabels.
//
// Slot mode maps per-snapshot diarizer slots to stable display numbers;
// stable-id mode takes the registry's speaker numbers as they come, writes
// them into speakerId and publishes the user's numbers as me.
//
// Every public call is safe from any thread; calls are serialised.

#include "OrvoPipeline/MappedSpan.h"
#include "OrvoPipeline/MeResolver.h"
#include "OrvoPipeline/SlotMapper.h"

#include "OrvoDomain/DiarizationSnapshot.h"
#include "OrvoDomain/SpeakerLabel.h"
#include "OrvoDomain/Track.h"
#include "OrvoDomain/TranscriptLine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoPipeline {

class SpeakerAttribution {
  public:
    // The pipeline clock's current time in seconds; empty for none. It is
    // read while the attribution's lock is held, so it must not call back.
    using ClockFunction = std::function<double()>;

    // A microphone line's level and clarity in decibels.
    struct MicFeatures {
        double level = 0;
        double clarity = 0;

        friend bool operator==(const MicFeatures&, const MicFeatures&) = default;
    };

    struct Finished {
        std::vector<OrvoDomain::TranscriptLine> lines;  // every line, in order of addition
        std::map<OrvoDomain::Track, std::vector<MappedSpan>> mapped;
        std::int64_t relabels = 0;
    };

    struct FinishedOthers {
        std::vector<OrvoDomain::TranscriptLine> lines;
        std::vector<MappedSpan> mapped;  // the others track's
        std::int64_t relabels = 0;
    };

    SpeakerAttribution(ClockFunction clock, std::set<OrvoDomain::Track> diarizedTracks,
                       bool stableIDs);

    // The new line is always part of the result exactly once.
    std::vector<OrvoDomain::TranscriptLine> add(const OrvoDomain::TranscriptLine& line,
                                                std::optional<MicFeatures> micFeatures);

    std::vector<OrvoDomain::TranscriptLine> update(const OrvoDomain::DiarizationSnapshot& snapshot,
                                                   OrvoDomain::Track track);

    // Maps the final snapshots, confirms every diarized track to the end and
    // settles every line. Called once, at the end of the recording.
    Finished finish(const std::map<OrvoDomain::Track, OrvoDomain::DiarizationSnapshot>& snapshots);
    // The same with at most the others track's final snapshot.
    FinishedOthers finish(const std::optional<OrvoDomain::DiarizationSnapshot>& othersSnapshot);

    // Marks these speaker numbers as the user; returns the lines of every
    // number that joined or left the set.
    std::vector<OrvoDomain::TranscriptLine> setMe(const std::set<std::int64_t>& ids);

    // Microphone lines with a speaker number and recorded features.
    std::vector<MeResolver::MicLine> micLines() const;
    std::optional<MicFeatures> micFeatures(const std::string& lineID) const;

    // The others track's mapped diarization (empty when none).
    std::vector<MappedSpan> mapping() const;
    std::vector<MappedSpan> mapping(OrvoDomain::Track track) const;

    std::set<std::int64_t> meIDs() const;
    std::int64_t relabels() const;
    std::int64_t relabelsAtFinish() const;

  private:
    std::vector<MappedSpan> mapLocked(const OrvoDomain::DiarizationSnapshot& snapshot,
                                      OrvoDomain::Track track);
    std::vector<OrvoDomain::TranscriptLine> settleLocked();
    OrvoDomain::TranscriptLine outputFormLocked(const OrvoDomain::TranscriptLine& line) const;
    double confirmedUntilLocked(OrvoDomain::Track track) const;
    std::vector<MappedSpan> mappingLocked(OrvoDomain::Track track) const;

    mutable std::mutex mutex_;
    const ClockFunction clock_;
    const std::set<OrvoDomain::Track> diarizedTracks_;
    const bool stableIDs_;
    std::map<OrvoDomain::Track, SlotMapper> mappers_;
    std::map<OrvoDomain::Track, std::vector<MappedSpan>> mapped_;
    std::map<OrvoDomain::Track, double> confirmedUntil_;
    std::vector<OrvoDomain::TranscriptLine> lines_;
    std::unordered_map<std::string, OrvoDomain::SpeakerLabel> settled_;
    std::unordered_map<std::string, double> emittedAt_;
    std::unordered_map<std::string, MicFeatures> micFeatures_;
    std::set<std::int64_t> meIDs_;
    std::int64_t relabels_ = 0;
    std::int64_t relabelsAtFinish_ = 0;
};

}  // namespace OrvoPipeline
