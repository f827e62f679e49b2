/*
 * Settles a finished recording in one pass over a local copy of the transcript lines. First the
 * speaker numbers are fixed: the attribution supplies them, then the merges into the user and
 * across tracks are gathered in one id map and applied to lines, spans and microphone samples
 * together. Only then are the roster and the labels derived from those numbers, so no label is
 * published from an id that was merged away. The level-based steps follow, because they compare
 * with lines already known to be the user's. The result is filled last, mostly by moving the
 * working data into it.
 */
#include "OrvoPipeline/UnifiedFinalPass.h"

#include "OrvoPipeline/MeResolution.h"
#include "OrvoPipeline/OwnVoiceBleed.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace OrvoPipeline {

using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::SpeakerIdentity;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::SpeakerRegistry;
using OrvoDomain::TimeSpan;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;

namespace {

// How far from a span of its own track an unknown line may lie and still be
// given that span's speaker.
constexpr double unknownLineReach = 2.0;

using Remap = std::map<std::int64_t, std::int64_t>;

const std::vector<MappedSpan>& spansOf(const std::map<Track, std::vector<MappedSpan>>& mapped,
                                       Track track) {
    // The shared empty vector lets the function return a reference even when the track has no
    // entry.
    static const std::vector<MappedSpan> none;
    auto it = mapped.find(track);
    return it == mapped.end() ? none : it->second;
}

// A line nothing covered well enough takes the speaker of the nearest span of
// its track, when one lies close enough (the first of equally near ones). Only
// its number is set here: the label follows with all the others, so the line,
// published as unknown so far, is sent again with its speaker.
void assignUnknownLines(std::vector<TranscriptLine>& lines,
                        const std::map<Track, std::vector<MappedSpan>>& mapped) {
    for (auto& line : lines) {
        if (line.speaker.kind() != SpeakerLabel::Kind::unknown) continue;
        const MappedSpan* best = nullptr;
        double bestGap = 0;
        for (const auto& s : spansOf(mapped, line.track)) {
            // The gap is 0 when the two overlap, otherwise the silence between them. For a line at
            // 13.5–15 and a span at 10–12 the candidates are 0, −5 and 1.5, so the gap is 1.5 and
            // the span is within reach; a line starting at 14.5 would be 2.5 away and stay
            // unknown.
            const double gap =
                std::max({0.0, s.span.start - line.span.end, line.span.start - s.span.end});
            if (!(gap <= unknownLineReach)) continue;
            if (!best || gap < bestGap) {
                best = &s;
                bestGap = gap;
            }
        }
        if (!best) continue;
        line.speakerId = best->display;
    }
}

// The registry's speakers worth reporting: heard at all, or carrying a line.
std::vector<SpeakerIdentity> keptIdentities(const SpeakerRegistry& registry,
                                            const std::vector<TranscriptLine>& lines) {
    std::set<std::int64_t> withLines;
    for (const auto& line : lines) {
        if (line.speakerId) withLines.insert(*line.speakerId);
    }
    std::vector<SpeakerIdentity> kept;
    for (auto& identity : registry.identities()) {
        // Seconds are added over the tracks, so a speaker heard on just one of them still counts.
        double seconds = 0;
        for (const auto& [track, s] : identity.speechSeconds) seconds += s;
        if (seconds > 0 || withLines.contains(identity.id)) kept.push_back(std::move(identity));
    }
    return kept;
}

// Looks the id up once and does not follow chains; an id without an entry comes back unchanged.
std::int64_t remapped(const Remap& remap, std::int64_t id) {
    auto it = remap.find(id);
    return it == remap.end() ? id : it->second;
}

// Where a live id ended up: the speaker of `speakers` it now stands for, or 0
// when none. Only ids that are not themselves speakers are listed.
Remap liveSpeakerIDs(const std::map<Track, std::vector<MappedSpan>>& live,
                     const SpeakerRegistry& registry, const Remap& remap,
                     const std::vector<SpeakerIdentity>& speakers) {
    std::set<std::int64_t> known;
    for (const auto& s : speakers) known.insert(s.id);
    Remap result;
    for (const auto& [track, spans] : live) {
        for (const auto& s : spans) {
            if (known.contains(s.display) || result.contains(s.display)) continue;
            // The registry's own forwarding is applied first and this pass's merges second. If the
            // outcome is not a reported speaker, the id is listed as 0 rather than left out.
            const std::int64_t now = remapped(remap, registry.resolve(s.display));
            result[s.display] = known.contains(now) ? now : 0;
        }
    }
    return result;
}

}  // namespace

PipelineRunner::Result UnifiedFinalPass::run(const std::map<Track, DiarizationSnapshot>& snapshots,
                                             const std::vector<TrackOutcome>& live,
                                             const std::vector<TimeSpan>& ownSpeech,
                                             const std::map<Track, InputGainSummary>& gains,
                                             const FrontEndReport& report) const {
    // Final attribution, then a speaker for lines left unknown.
    auto finished = attribution.finish(snapshots);
    const std::int64_t relabelsAtFinish = attribution.relabelsAtFinish();
    std::vector<TranscriptLine> lines = std::move(finished.lines);
    // This has to come before the speakers are collected, so that one whose only line was assigned
    // here is still a candidate for being the user.
    assignUnknownLines(lines, finished.mapped);

    // Microphone evidence.
    std::vector<SpeakerIdentity> kept = keptIdentities(registry, lines);
    // Holds the level of any microphone line that has features, with or without a speaker, since
    // the later level tests also look at unknown lines. The samples in micLines need a speaker and
    // leave the others out.
    std::unordered_map<std::string, double> levels;
    std::vector<MeResolver::MicLine> micLines;
    for (const auto& line : lines) {
        if (line.track != Track::me) continue;
        const auto features = attribution.micFeatures(line.id);
        if (!features) continue;
        levels[line.id] = features->level;
        if (line.speakerId) {
            micLines.push_back({*line.speakerId, features->level, features->clarity,
                                std::max(0.0, line.span.duration())});
        }
    }

    // The user's voice; the voices absorbed into it join its entry.
    std::optional<MeResolver::Decision> decision =
        MeResolver::resolve(kept, micLines, micFloor.floorDB(), enrolledMatch(registry), config.me);
    Remap remap;
    std::set<std::int64_t> userIDs;
    if (decision) {
        // The registry and the map must record the same merges: lines and spans still carry the
        // absorbed numbers and are only brought into step under "Renumbering".
        for (std::int64_t absorbed : decision->absorbed) {
            registry.merge(absorbed, decision->id);
            remap[absorbed] = decision->id;
        }
        // Taken while the absorbed list is still filled; it is cleared further down.
        userIDs = decision->ids();
    }

    // Voices heard on both tracks.
    std::map<Track, std::map<std::int64_t, SpeakerRegistry::TrackVoice>> voices;
    for (const auto& outcome : live) voices[outcome.track] = outcome.finalVoices;
    for (const auto& [dropped, keptID] : registry.mergeAcrossTracks(
             voices, config.crossTrackMergeThreshold, config.crossTrackMinSeconds, userIDs)) {
        remap.emplace(dropped, keptID);  // the user's merges win (they never collide)
    }

    // Renumbering.
    std::vector<MappedSpan> micMapping = spansOf(finished.mapped, Track::me);
    std::vector<MappedSpan> othersMapping = spansOf(finished.mapped, Track::others);
    // Lines, spans and microphone samples must change together, as later steps compare their ids
    // with each other. With 5 merged into 2, a line, a span and a sample of speaker 5 all become
    // 2.
    if (!remap.empty()) {
        for (auto& line : lines) {
            if (line.speakerId) line.speakerId = remapped(remap, *line.speakerId);
        }
        for (auto* mapping : {&micMapping, &othersMapping}) {
            for (auto& s : *mapping) s.display = remapped(remap, s.display);
        }
        for (auto& micLine : micLines) micLine.speaker = remapped(remap, micLine.speaker);
    }
    if (decision) decision->absorbed.clear();  // merged into its id by now

    // Roster.
    kept = keptIdentities(registry, lines);
    attribution.setMe(decision ? std::set<std::int64_t>{decision->id} : std::set<std::int64_t>{});
    std::vector<SpeakerIdentity> roster = speakerRoster(kept, decision);
    // The record is made even when no callback is set, because the result later reads the change
    // count from the same state.
    if (auto published = meState.record(kept, decision); published && onSpeakers) {
        onSpeakers(*published);
    }

    // Relabelling from the final speaker numbers.
    std::vector<TranscriptLine> changed;
    // Lines without a number keep their unknown label. The others are copied to the changed list
    // only if the label really differs, which includes lines that got their number from a nearby
    // span.
    for (auto& line : lines) {
        if (!line.speakerId) continue;
        const SpeakerLabel target = decision && *line.speakerId == decision->id
                                        ? SpeakerLabel::me()
                                        : SpeakerLabel::speaker(*line.speakerId);
        if (line.speaker == target) continue;
        line.speaker = target;
        changed.push_back(line);
    }

    // The user's quiet leftovers on the microphone.
    if (decision) {
        // The samples were renumbered above, so those of voices absorbed into the user count here
        // too.
        std::vector<double> userLevels;
        for (const auto& micLine : micLines) {
            if (micLine.speaker == decision->id) userLevels.push_back(micLine.levelDB);
        }
        if (!userLevels.empty()) {
            const double bound =
                MeResolver::median(std::move(userLevels)) - config.me.levelMarginDB;
            for (auto& line : lines) {
                // A line with a number was labelled in the loop above, so one still unknown here
                // has none. That also means a line cannot enter the changed list twice.
                if (line.track != Track::me || line.speaker.kind() != SpeakerLabel::Kind::unknown)
                    continue;
                auto level = levels.find(line.id);
                // A line without a measured level is left alone, and the negated comparison also
                // turns away a level that is not a number. With a median of −30 and a margin of,
                // say, 6, a line at −35 is taken and one at −37 is not.
                if (level == levels.end() || !(level->second >= bound)) continue;
                line.speaker = SpeakerLabel::me();
                line.speakerId = decision->id;
                changed.push_back(line);
            }
        }
    }

    // Background voices near the microphone.
    std::vector<TranscriptLine> background;
    std::set<std::int64_t> backgroundSpeakers;
    std::optional<double> meLevelDB;
    if (decision && config.dropBackground) {
        // Levels are gathered afresh from the lines, so the quiet leftovers just given to the user
        // lower this median too.
        std::vector<double> userLevels;
        for (const auto& line : lines) {
            if (line.track != Track::me || line.speakerId != decision->id) continue;
            if (auto level = levels.find(line.id); level != levels.end())
                userLevels.push_back(level->second);
        }
        if (!userLevels.empty()) {
            meLevelDB = MeResolver::median(std::move(userLevels));
            // With the default drop of 12 and a user median of −30 the bound is −42: a line at −45
            // is set aside, one at −40 stays.
            const double bound = *meLevelDB - config.backgroundDropDB;
            std::unordered_set<std::string> ids;
            for (const auto& line : lines) {
                // Lines without any speaker pass this test as well and can be set aside.
                if (line.track != Track::me || line.speakerId == decision->id) continue;
                auto level = levels.find(line.id);
                if (level == levels.end() || !(level->second <= bound)) continue;
                background.push_back(line);
                ids.insert(line.id);
                if (line.speakerId) backgroundSpeakers.insert(*line.speakerId);
            }
            std::erase_if(lines, [&](const TranscriptLine& l) { return ids.contains(l.id); });
        }
    }

    // Copies were taken when the labels changed, so a line that has since been set aside as
    // background is still sent with its new label.
    if (onEvent) {
        for (const auto& line : changed)
            onEvent(PipelineRunner::Event{PipelineRunner::Event::Line{line}});
    }

    // The user's own voice in the call audio.
    std::set<std::int64_t> bleed =
        OwnVoiceBleed::speakers(othersMapping, ownSpeech, lines, ownVoiceBleedMinFraction);
    if (decision) {
        // The user's id may appear in the call's spans although no call line carries it. It is
        // then counted as bleed, which removes those spans below.
        const bool userHasCallLine = std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
            return l.track == Track::others && l.speakerId == decision->id;
        });
        const bool userInCallAudio =
            std::any_of(othersMapping.begin(), othersMapping.end(),
                        [&](const MappedSpan& s) { return s.display == decision->id; });
        if (!userHasCallLine && userInCallAudio) bleed.insert(decision->id);
    }

    PipelineRunner::Result result;
    // The stable sort keeps lines with the same start in the order they already had.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.span.start < b.span.start; });
    // Only the call's spans are trimmed; microphone spans and lines keep these ids.
    std::erase_if(othersMapping, [&](const MappedSpan& s) { return bleed.contains(s.display); });
    result.frontEnd = report;
    // Set after the report is copied, which would otherwise overwrite it. It is empty unless
    // background dropping was on and the user had measured lines.
    result.frontEnd.meLevelDB = meLevelDB;
    result.frontEnd.roomSpeakers = static_cast<int>(
        std::count_if(roster.begin(), roster.end(), [](const auto& s) { return s.isInRoom(); }));
    result.frontEnd.backgroundLines = static_cast<int>(background.size());
    for (auto& identity : roster) {
        // A speaker is background only if none of their lines remain on either track. Someone with
        // three lines set aside and one kept is not marked.
        identity.isBackground = backgroundSpeakers.contains(identity.id) &&
                                std::none_of(lines.begin(), lines.end(), [&](const auto& l) {
                                    return l.speakerId == identity.id;
                                });
    }
    // The samples still include lines set aside as background.
    result.micSpeakerStats = MeResolver::stats(kept, micLines);

    for (const auto& outcome : live) {
        if (!outcome.liveSpans) continue;
        std::vector<MappedSpan> spans;
        spans.reserve(outcome.liveSpans->size());
        // Live spans keep the ids they had during the recording; the table built next translates
        // them to the reported speakers.
        for (const auto& s : *outcome.liveSpans) spans.push_back({s.span, s.slot});
        result.liveDiarization[outcome.track] = std::move(spans);
    }
    // Needs the roster and must run before it is moved into the result.
    result.liveSpeakerIDs = liveSpeakerIDs(result.liveDiarization, registry, remap, roster);

    result.lines = std::move(lines);
    result.diarization = std::move(othersMapping);
    result.relabelsAfterSettle = finished.relabels;
    result.relabelsAtFinish = relabelsAtFinish;
    result.inputGain = gains;
    result.ownVoiceBleedSpeakers.assign(bleed.begin(), bleed.end());
    result.backgroundLines = std::move(background);
    result.unified = true;
    result.speakers = std::move(roster);
    result.micDiarization = std::move(micMapping);
    result.pendingSpeakers = registry.pendingOutcomes();
    result.meChanges = meState.changes();
    result.micFloorDB = micFloor.floorDB();
    return result;
}

}  // namespace OrvoPipeline
