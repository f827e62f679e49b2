#pragma once
// The memory of who has spoken during one recording: turns the embeddings of
// short analysis windows from both tracks into stable speaker ids, keeps new
// voices pending until they have earned an id, and keeps every retired id
// resolvable through an alias table. One registry per run, shared by both
// tracks; every public call is atomic under one non-recursive lock.

#include "OrvoDomain/SpeakerIdentity.h"
#include "OrvoDomain/SpeakerRegistryConfig.h"
#include "OrvoDomain/Track.h"
#include "OrvoDomain/Voiceprint.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace OrvoDomain {

class SpeakerRegistry {
  public:
    using Config = SpeakerRegistryConfig;

    // Visible ids are 1 ... maxVisibleID; pending ids start above pendingBase.
    static constexpr std::int64_t maxVisibleID = 999'999;
    static constexpr std::int64_t pendingBase = 1'000'000;

    struct Entry {
        std::int64_t id = 0;
        std::vector<double> sum;  // weighted sum of the embeddings added
        double weight = 0;        // clean seconds added; 0 = no voice yet
        std::map<Track, double> speech;
        double firstSeen = 0;
        // Set when the entry matched the enrolled voiceprint: it is the user.
        std::optional<double> enrolledSimilarity;
        std::set<Track> tracks;  // tracks on which the entry has been assigned
        bool pending = false;
        // The window whose local speaker founded the entry as a new voice.
        std::optional<Track> foundedOn;
        double foundedAt = 0;
        double foundingSeconds = 0;

        // Speech heard, or half the founding speaker's clean seconds if more.
        double evidence() const;
        // Unit-length mean of the added embeddings; absent without weight.
        std::optional<std::vector<float>> centroid() const;
    };

    // One local speaker of an analysed window.
    struct Candidate {
        std::int64_t local = 0;
        std::optional<std::vector<float>> embedding;
        double cleanSeconds = 0;  // seconds in which this speaker alone was active
        // Share (0...1) of this speaker that continues an id of earlier windows.
        std::map<std::int64_t, double> continuity;
    };

    struct PendingOutcomes {
        std::int64_t promoted = 0;
        std::int64_t merged = 0;         // merged before expiry
        std::int64_t expiredMerged = 0;  // folded at expiry, neighbour folds included
        std::int64_t dropped = 0;

        friend bool operator==(const PendingOutcomes&, const PendingOutcomes&) = default;
    };

    // The voice of one id on one track after that track's final pass.
    struct TrackVoice {
        std::vector<float> voice;
        double seconds = 0;
    };

    // One speaker of a track's final pass, offered for linking.
    struct FinalSpeaker {
        std::int64_t slot = 0;
        std::optional<std::vector<float>> centroid;
        double speechSeconds = 0;
        double firstSeen = 0;
        // Seconds of overlap with the live spans of each registry id.
        std::map<std::int64_t, double> overlap;
    };

    struct EnrolledMatch {
        std::int64_t id = 0;
        double similarity = 0;

        friend bool operator==(const EnrolledMatch&, const EnrolledMatch&) = default;
    };

    explicit SpeakerRegistry(Config config = {}, std::optional<Voiceprint> voiceprint = {});

    SpeakerRegistry(const SpeakerRegistry&) = delete;
    SpeakerRegistry& operator=(const SpeakerRegistry&) = delete;

    const Config& config() const { return config_; }
    const std::optional<Voiceprint>& voiceprint() const { return voiceprint_; }

    // Places the local speakers of one window; local index -> current id, for
    // the speakers that were placed.
    std::map<std::int64_t, std::int64_t> assign(const std::vector<Candidate>& candidates,
                                                Track track, double time);

    // Settles the pending entries of `track`: old pending id -> new id (0 for
    // a dropped entry). `surroundedBy` maps a pending id to the speaker heard
    // around it.
    std::map<std::int64_t, std::int64_t> resolvePending(
        Track track, double now, bool force,
        const std::map<std::int64_t, std::int64_t>& surroundedBy);

    std::int64_t resolve(std::int64_t id) const;
    // Whether an entry carries exactly this id and is pending.
    bool isPending(std::int64_t id) const;
    // Moves everything entry `from` knows into entry `into` and removes it;
    // `from` then resolves to `into`.
    void merge(std::int64_t from, std::int64_t into);

    std::vector<SpeakerIdentity> identities() const;
    std::optional<EnrolledMatch> enrolledMe() const;
    PendingOutcomes pendingOutcomes() const;
    // A copy of the entries, in creation order, for diagnostics.
    std::vector<Entry> entries() const;

    // Ties the final speakers of one track to registry ids: slot -> id, with
    // every slot mapped (new visible entries for the ones nothing links).
    std::map<std::int64_t, std::int64_t> linkFinal(const std::vector<FinalSpeaker>& speakers,
                                                   Track track, double linkThreshold,
                                                   double minOverlapShare, double rejectBelow,
                                                   double sameVoice);
    // Replaces each entry's speech on `track` (entries missing from the map
    // lose it) and lowers first-seen times.
    void setSpeech(const std::map<std::int64_t, double>& seconds, Track track,
                   const std::map<std::int64_t, double>& firstSeen);
    void addSpeech(const std::map<std::int64_t, double>& seconds, Track track,
                   const std::map<std::int64_t, double>& firstSeen);
    std::optional<std::vector<float>> centroid(std::int64_t id) const;

    // Joins ids heard only on "me" with ids heard only on "others" whose final
    // voices match; dropped id -> kept id (the smaller of the pair).
    std::map<std::int64_t, std::int64_t> mergeAcrossTracks(
        const std::map<Track, std::map<std::int64_t, TrackVoice>>& voices, double threshold,
        double minSeconds, const std::set<std::int64_t>& excluding);

  private:
    using Result = std::map<std::int64_t, std::int64_t>;

    // All below expect mutex_ to be held and never take it.
    std::int64_t resolveLocked(std::int64_t id) const;
    std::size_t newEntry(double time, std::optional<double> enrolled, bool pending);
    std::int64_t takeVisibleID();
    void promote(std::size_t index);
    void add(const std::vector<float>& embedding, double weight, std::size_t index);
    void flagEnrolledIfKnown();
    // One window's assignment, under evidence-scaled or fixed thresholds.
    Result assignLocked(const std::vector<Candidate>& candidates, Track track, double time);
    void mergeLocked(std::int64_t from, std::int64_t into);
    void fold(std::size_t source, std::size_t target, bool addVoice);
    std::optional<std::size_t> indexOf(std::int64_t id) const;

    double reliability(double seconds) const;

    const Config config_;
    const std::optional<Voiceprint> voiceprint_;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::map<std::int64_t, std::int64_t> aliases_;
    std::int64_t nextPendingID_ = 0;
    std::int64_t nextVisibleID_ = 0;
    PendingOutcomes outcomes_;
};

}  // namespace OrvoDomain
