/*
 * Stores every transcript line and gives it a speaker by matching its time span against the mapped
 * diarization of its track. Adding a line, updating a track and finishing all end in
 * settleLocked(), which goes over all stored lines again, so a new mapping can also change lines
 * settled earlier. Stored lines keep the plain speaker number, and outputFormLocked() builds the
 * published form on a copy, which lets setMe() republish lines without settling them again. One
 * non-recursive mutex guards all the changing state: public calls take it, and the helpers ending
 * in Locked expect it to be held.
 */
#include "OrvoPipeline/SpeakerAttribution.h"

#include "OrvoPipeline/SpeakerMatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace OrvoPipeline {

using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;

namespace {

// Share of a line that its speaker's overlap must reach: a 5 s line needs 1 s, otherwise it
// settles as unknown.
constexpr double lineMinFraction = 0.2;

}  // namespace

SpeakerAttribution::SpeakerAttribution(ClockFunction clock, std::set<Track> diarizedTracks,
                                       bool stableIDs)
    : clock_(std::move(clock)), diarizedTracks_(std::move(diarizedTracks)), stableIDs_(stableIDs) {}

std::vector<TranscriptLine> SpeakerAttribution::add(const TranscriptLine& line,
                                                    std::optional<MicFeatures> micFeatures) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    if (micFeatures) micFeatures_[line.id] = *micFeatures;
    // Recorded before settling, since settleLocked() may settle this very line and reads the time
    // to work out its latency.
    if (clock_) emittedAt_[line.id] = clock_();
    auto changed = settleLocked();
    // When the track is already confirmed past the line's end, settling has put the line into the
    // result, and adding it again would return it twice. Otherwise it goes out with the speaker it
    // arrived with.
    const bool published = std::any_of(changed.begin(), changed.end(),
                                       [&](const TranscriptLine& l) { return l.id == line.id; });
    if (!published) changed.push_back(outputFormLocked(lines_.back()));
    return changed;
}

std::vector<TranscriptLine> SpeakerAttribution::update(const DiarizationSnapshot& snapshot,
                                                       Track track) {
    std::lock_guard lock(mutex_);
    // The new mapping replaces the track's old one as a whole and must be in place before
    // settling, which matches against it.
    mapped_[track] = mapLocked(snapshot, track);
    // Confirmed time never moves back (a NaN from a diarizer is ignored).
    const double stored = confirmedUntilLocked(track);
    confirmedUntil_[track] = snapshot.confirmedUntil > stored ? snapshot.confirmedUntil : stored;
    return settleLocked();
}

SpeakerAttribution::Finished SpeakerAttribution::finish(
    const std::map<Track, DiarizationSnapshot>& snapshots) {
    std::lock_guard lock(mutex_);
    const std::int64_t before = relabels_;
    // A track without a final snapshot keeps the mapping of its last update and is settled against
    // that.
    for (const auto& [track, snapshot] : snapshots) mapped_[track] = mapLocked(snapshot, track);
    for (Track track : diarizedTracks_)
        confirmedUntil_[track] = std::numeric_limits<double>::infinity();
    // The changed lines are dropped because the result below carries every line; the call matters
    // for the labels and the relabel count it leaves behind.
    settleLocked();
    relabelsAtFinish_ = relabels_ - before;

    Finished result;
    result.lines.reserve(lines_.size());
    for (const auto& line : lines_) result.lines.push_back(outputFormLocked(line));
    result.mapped = mapped_;
    result.relabels = relabels_;
    return result;
}

SpeakerAttribution::FinishedOthers SpeakerAttribution::finish(
    const std::optional<DiarizationSnapshot>& othersSnapshot) {
    // No lock is taken here, since the overload called below locks the same mutex and a second
    // lock on this thread would be undefined behaviour.
    std::map<Track, DiarizationSnapshot> snapshots;
    if (othersSnapshot) snapshots.emplace(Track::others, *othersSnapshot);
    Finished all = finish(snapshots);
    FinishedOthers result;
    result.lines = std::move(all.lines);
    if (auto it = all.mapped.find(Track::others); it != all.mapped.end())
        result.mapped = std::move(it->second);
    result.relabels = all.relabels;
    return result;
}

std::vector<TranscriptLine> SpeakerAttribution::setMe(const std::set<std::int64_t>& ids) {
    std::lock_guard lock(mutex_);
    if (ids == meIDs_) return {};
    std::set<std::int64_t> changedIDs;
    // Only numbers in exactly one of the two sets change how their lines are published: going from
    // {1, 2} to {2, 3} returns the lines of 1 and 3, not those of 2. The new set is stored before
    // the loop because outputFormLocked() reads it.
    std::set_symmetric_difference(ids.begin(), ids.end(), meIDs_.begin(), meIDs_.end(),
                                  std::inserter(changedIDs, changedIDs.end()));
    meIDs_ = ids;
    std::vector<TranscriptLine> result;
    for (const auto& line : lines_) {
        if (line.speaker.isSpeaker() && changedIDs.contains(line.speaker.number()))
            result.push_back(outputFormLocked(line));
    }
    return result;
}

std::vector<MeResolver::MicLine> SpeakerAttribution::micLines() const {
    std::lock_guard lock(mutex_);
    std::vector<MeResolver::MicLine> result;
    for (const auto& line : lines_) {
        // This tests the stored number, not the published label, so lines that go out as me are
        // still reported under their speaker number.
        if (line.track != Track::me || !line.speaker.isSpeaker()) continue;
        auto it = micFeatures_.find(line.id);
        if (it == micFeatures_.end()) continue;
        result.push_back(MeResolver::MicLine{line.speaker.number(), it->second.level,
                                             it->second.clarity, line.span.duration()});
    }
    return result;
}

std::optional<SpeakerAttribution::MicFeatures> SpeakerAttribution::micFeatures(
    const std::string& lineID) const {
    std::lock_guard lock(mutex_);
    auto it = micFeatures_.find(lineID);
    if (it == micFeatures_.end()) return std::nullopt;
    return it->second;
}

std::vector<MappedSpan> SpeakerAttribution::mapping() const {
    return mapping(Track::others);
}

std::vector<MappedSpan> SpeakerAttribution::mapping(Track track) const {
    std::lock_guard lock(mutex_);
    return mappingLocked(track);
}

std::set<std::int64_t> SpeakerAttribution::meIDs() const {
    std::lock_guard lock(mutex_);
    return meIDs_;
}

std::int64_t SpeakerAttribution::relabels() const {
    std::lock_guard lock(mutex_);
    return relabels_;
}

std::int64_t SpeakerAttribution::relabelsAtFinish() const {
    std::lock_guard lock(mutex_);
    return relabelsAtFinish_;
}

std::vector<MappedSpan> SpeakerAttribution::mapLocked(const DiarizationSnapshot& snapshot,
                                                      Track track) {
    // Each track has its own mapper, created on first use. Mapping changes the mapper's state, so
    // a snapshot should pass through here once.
    if (!stableIDs_) return mappers_[track].map(snapshot);
    // The unified engine already reports registry speaker numbers.
    std::vector<MappedSpan> result;
    result.reserve(snapshot.spans.size());
    for (const auto& s : snapshot.spans) result.push_back({s.span, s.slot});
    return result;
}

std::vector<TranscriptLine> SpeakerAttribution::settleLocked() {
    std::vector<TranscriptLine> changed;
    for (auto& line : lines_) {
        if (!diarizedTracks_.contains(line.track)) continue;
        const double confirmed = confirmedUntilLocked(line.track);
        // A line ending exactly at the confirmed time settles: with 12.0 s confirmed, a line
        // ending at 12.0 goes on and one ending at 12.1 waits for a later call.
        if (line.span.end > confirmed) continue;

        auto mappedIt = mapped_.find(line.track);
        // A named empty vector lets the reference below bind to either choice without copying the
        // track's spans. A track with no mapping yet settles its lines as unknown.
        static const std::vector<MappedSpan> none;
        const auto& spans = mappedIt == mapped_.end() ? none : mappedIt->second;
        const SpeakerLabel label = SpeakerMatcher::speaker(line.span, spans, lineMinFraction);

        auto settledIt = settled_.find(line.id);
        if (settledIt != settled_.end()) {
            // Compared with the label settled last time, so an unchanged line is not published
            // again. A move from unknown to a speaker counts as a relabel too, and the latency of
            // the first settling is kept.
            if (settledIt->second == label) continue;
            ++relabels_;
            settledIt->second = label;
            line.speaker = label;
            changed.push_back(outputFormLocked(line));
            continue;
        }

        // A first settling is published even when the label equals the one the line arrived with.
        settled_.emplace(line.id, label);
        line.speaker = label;
        // Only settling during the recording has a latency; finish() confirms
        // to +infinity and records none.
        if (clock_ && std::isfinite(confirmed)) {
            const double now = clock_();
            auto emittedIt = emittedAt_.find(line.id);
            // A line emitted at 20.0 and settled at 23.5 with 1.2 s of its own latency gets 4.7 s.
            // The wait is floored at zero in case the clock steps back.
            const double emitted = emittedIt == emittedAt_.end() ? now : emittedIt->second;
            line.speakerSettleLatencySeconds =
                std::max(0.0, now - emitted) + line.latencySeconds.value_or(0);
        }
        changed.push_back(outputFormLocked(line));
    }
    return changed;
}

TranscriptLine SpeakerAttribution::outputFormLocked(const TranscriptLine& line) const {
    // In slot mode, and for lines without a speaker number, the stored line is already the
    // published form. Otherwise speakerId keeps the number even when the label becomes me.
    if (!stableIDs_ || !line.speaker.isSpeaker()) return line;
    TranscriptLine out = line;
    const std::int64_t n = line.speaker.number();
    out.speakerId = n;
    out.speaker = meIDs_.contains(n) ? SpeakerLabel::me() : SpeakerLabel::speaker(n);
    return out;
}

double SpeakerAttribution::confirmedUntilLocked(Track track) const {
    auto it = confirmedUntil_.find(track);
    // A track never updated counts as confirmed to 0, so its lines wait as long as they end after
    // the start.
    return it == confirmedUntil_.end() ? 0 : it->second;
}

std::vector<MappedSpan> SpeakerAttribution::mappingLocked(Track track) const {
    auto it = mapped_.find(track);
    return it == mapped_.end() ? std::vector<MappedSpan>{} : it->second;
}

}  // namespace OrvoPipeline
