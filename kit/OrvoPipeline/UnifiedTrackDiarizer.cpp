/*
 * Feeds the same samples to a live tracker and an optional windowed pass, then restates the
 * windowed result in the registry ids the tracker used. At the end the tracker finishes first,
 * because its speech record and spans are what the windowed slots are judged by and linked with.
 * The slots then pass through phantom removal, merging and linking, and the linked spans yield the
 * voices, the speech totals and the returned snapshot. When the windowed pass fails or is not
 * worth running, dropFinalPass() clears the pointer, and from then on the tracker's result is the
 * only one.
 */
#include "OrvoPipeline/UnifiedTrackDiarizer.h"

#include "Error/ProgrammingError.h"
#include "Log/Log.h"
#include "OrvoDomain/SpeakerMath.h"

#include <algorithm>
#include <limits>
#include <set>

namespace OrvoPipeline {

using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::SpeakerRegistry;
using OrvoDomain::Track;
namespace SpeakerMath = OrvoDomain::SpeakerMath;

namespace {

// Built on first use, which the language makes safe even with several tracks on different threads.
const platform::Logger& logger() {
    static const platform::Logger instance("orvo.pipeline", "finalpass");
    return instance;
}

// Less closed speech than this on a gated track is not worth a final pass.
constexpr double minFinalPassSpeech = 2.0;
// A final speaker with less than this share of its time in padded speech
// is taken for a phantom.
constexpr double minSpeechShare = 0.3;
// How final speakers are tied to registry ids.
constexpr double minOverlapShare = 0.2;
constexpr double rejectBelow = 0.15;
constexpr double sameVoice = 0.6;

// Durations are simply added, so overlapping spans of one slot count twice.
std::map<std::int64_t, double> secondsPerSlot(const std::vector<DiarizedSpan>& spans) {
    std::map<std::int64_t, double> out;
    for (const auto& span : spans) out[span.slot] += span.span.duration();
    return out;
}

// A missing vector becomes an empty one, so the diagnostic report has the same value type either
// way.
std::vector<double> widened(const std::optional<std::vector<float>>& v) {
    return v ? std::vector<double>(v->begin(), v->end()) : std::vector<double>{};
}

}  // namespace

UnifiedTrackDiarizer::UnifiedTrackDiarizer(Track track,
                                           std::unique_ptr<StreamingSpeakerTracker> tracker,
                                           std::shared_ptr<WindowedDiarizer> final,
                                           std::shared_ptr<SpeakerRegistry> registry,
                                           double linkThreshold, double mergeThreshold,
                                           bool speechGated, double mergeScale)
    : track_(track),
      tracker_(std::move(tracker)),
      final_(std::move(final)),
      registry_(std::move(registry)),
      linkThreshold_(linkThreshold),
      mergeThreshold_(mergeThreshold),
      mergeScale_(mergeScale) {
    // The check reads the members because the parameters have already been moved from.
    platform::precondition(tracker_ && registry_,
                           "unified track diarizer needs a tracker and a registry");
    tracker_->setSpeechGated(speechGated);
}

// The pass is shared, so letting go of this pointer need not end its work; it is cancelled
// explicitly.
UnifiedTrackDiarizer::~UnifiedTrackDiarizer() {
    if (final_) final_->cancel();
}

// Callers must make sure the final pass still exists, since it is used here without a check. A
// null error means it was left out on purpose, and nothing is logged.
void UnifiedTrackDiarizer::dropFinalPass(std::exception_ptr error) {
    if (error) {
        logger().error("final speaker pass of track {} failed; keeping the live speakers",
                       platform::pub(OrvoDomain::rawValue(track_)));
    }
    finalPassError_ = error;
    skippedFinalPass_ = true;
    // Cancelling must come first, while the pointer is still valid.
    final_->cancel();
    // Releasing it removes its spooled audio now rather than with us.
    final_.reset();
}

DiarizationSnapshot UnifiedTrackDiarizer::push(std::span<const float> samples) {
    if (final_) {
        // Whatever the final pass throws ends here. The tracker's call stays outside the block, so
        // its errors reach the caller.
        try {
            final_->push(samples);
        } catch (...) {
            dropFinalPass(std::current_exception());
        }
    }
    return tracker_->push(samples);
}

void UnifiedTrackDiarizer::observeSpeech(const std::vector<VADEvent>& events) {
    if (!events.empty()) tracker_->observeSpeech(events);
}

PairThreshold UnifiedTrackDiarizer::evidencePairThreshold(double mergeScale,
                                                          const SpeakerRegistry::Config& config) {
    // Written as a negation so that a scale that is not a number also gives no pair threshold.
    if (!(mergeScale > 0)) return {};
    const double ceiling = config.reliabilityCeiling;
    const double half = config.reliabilityHalfSeconds;
    // The values are captured by copy because the returned function may outlive the config. With a
    // ceiling of 0.9, a half of 10 and a scale of 1, slots of 10 s and 30 s have reliabilities
    // 0.45 and 0.675, giving a threshold of about 0.30.
    return [mergeScale, ceiling, half](double a, double b) {
        auto reliability = [&](double seconds) {
            // The floor keeps slots with almost no speech from bringing the threshold down to
            // zero.
            const double s = std::max(seconds, 0.1);
            return ceiling * s / (s + half);
        };
        return mergeScale * reliability(a) * reliability(b);
    };
}

DiarizationSnapshot UnifiedTrackDiarizer::finish() {
    // The live spans are stored before any early return, so liveSpans() is filled whichever result
    // is returned.
    const DiarizationSnapshot live = tracker_->finish();
    liveSpans_ = live.spans;
    if (!final_) return live;

    const bool gated = tracker_->speechGated();
    // Only a gated track is tested this way. With 1.9 s of speech the pass is dropped, with
    // exactly 2 s it goes on.
    if (gated && tracker_->speech().totalSeconds() < minFinalPassSpeech) {
        dropFinalPass(nullptr);
        return live;
    }

    DiarizationSnapshot snap;
    try {
        snap = final_->finish();
    } catch (...) {
        dropFinalPass(std::current_exception());
        return live;
    }
    const std::map<std::int64_t, std::vector<float>> finalCentroids = final_->lastCentroids();

    if (gated) {
        // Compares a slot's seconds before and after cutting its spans to padded speech. A slot of
        // 10 s needs about 3 s inside speech: with 2 s it is a phantom, with 4 s it stays. A slot
        // missing after the cut counts as 0.
        const auto before = secondsPerSlot(snap.spans);
        const auto after = secondsPerSlot(
            tracker_->speech().clip(snap.spans, tracker_->config().speechPadSeconds));
        std::set<std::int64_t> phantoms;
        for (const auto& [slot, seconds] : before) {
            const auto kept = after.find(slot);
            if ((kept == after.end() ? 0 : kept->second) < minSpeechShare * seconds) {
                phantoms.insert(slot);
            }
        }
        droppedPhantoms_ = static_cast<std::int64_t>(phantoms.size());
        // The cut spans serve only for the measurement; surviving slots keep their spans at full
        // length.
        std::erase_if(snap.spans, [&](const DiarizedSpan& s) { return phantoms.contains(s.slot); });
    }

    // Phantom spans are gone by now, so their time cannot count as evidence in the merging.
    const SplitMerge merged = mergeSplits(snap, finalCentroids, mergeThreshold_,
                                          evidencePairThreshold(mergeScale_, registry_->config()));
    // Uses the centroids that came out of the merge, which belong to the merged slots.
    const auto speakers = finalSpeakers(merged.snapshot.spans, liveSpans_, merged.centroids);
    const std::map<std::int64_t, std::int64_t> link = registry_->linkFinal(
        speakers, track_, linkThreshold_, minOverlapShare, rejectBelow, sameVoice);
    if (debug_) report(speakers, link, merged.snapshot.spans);

    std::vector<DiarizedSpan> spans;
    spans.reserve(merged.snapshot.spans.size());
    // From here on the slot field holds a registry id instead of a final-pass slot. Spans whose
    // slot got no link are left out.
    for (const auto& span : merged.snapshot.spans) {
        if (const auto id = link.find(span.slot); id != link.end()) {
            spans.push_back(DiarizedSpan{span.span, id->second});
        }
    }

    struct Accumulated {
        std::vector<float> sum;
        double seconds = 0;
    };
    // Several final slots may link to one id, so their unit centroids are averaged by seconds of
    // speech. If slots of 30 s and 10 s both become id 2, the first weighs three times as much and
    // the voice counts 40 s.
    std::map<std::int64_t, Accumulated> voices;
    for (const auto& speaker : speakers) {
        const auto id = link.find(speaker.slot);
        if (id == link.end()) continue;
        const auto unit = SpeakerMath::normalized(speaker.centroid);
        // Without a usable direction the slot adds neither voice nor seconds.
        if (!unit) continue;
        auto [it, fresh] = voices.try_emplace(id->second);
        Accumulated& voice = it->second;
        if (fresh) voice.sum.assign(unit->size(), 0.0f);
        // The first centroid of an id fixes the length; one of another length adds its seconds but
        // is not summed.
        if (voice.sum.size() == unit->size()) {
            const auto weight = static_cast<float>(speaker.speechSeconds);
            for (std::size_t i = 0; i < unit->size(); ++i) voice.sum[i] += (*unit)[i] * weight;
        }
        voice.seconds += speaker.speechSeconds;
    }
    finalVoices_.clear();
    for (const auto& [id, voice] : voices) {
        // An id whose sum cannot be normalised, for example because its voices cancel out, gets no
        // entry.
        if (auto unit = SpeakerMath::normalized(std::span<const float>(voice.sum))) {
            finalVoices_[id] = SpeakerRegistry::TrackVoice{std::move(*unit), voice.seconds};
        }
    }

    std::map<std::int64_t, double> speech;
    std::map<std::int64_t, double> firstSeen;
    // Totals are taken from the linked spans, so they are per registry id. The minimum is needed
    // because nothing here relies on the spans being in time order.
    for (const auto& span : spans) {
        speech[span.slot] += span.span.duration();
        auto [it, fresh] = firstSeen.try_emplace(span.slot, span.span.start);
        if (!fresh) it->second = std::min(it->second, span.span.start);
    }
    registry_->setSpeech(speech, track_, firstSeen);

    // Counts distinct registry ids, so two slots tied to one id are one speaker.
    const auto numSpeakers = static_cast<std::int64_t>(speech.size());
    return DiarizationSnapshot{std::move(spans), numSpeakers,
                               std::numeric_limits<double>::infinity()};
}

void UnifiedTrackDiarizer::settleLive() {
    // The final pass goes first, so it is released even if the tracker throws while finishing. The
    // final voices stay empty on this path.
    if (final_) dropFinalPass(nullptr);
    liveSpans_ = tracker_->finish().spans;
}

std::vector<SpeakerRegistry::FinalSpeaker> UnifiedTrackDiarizer::finalSpeakers(
    const std::vector<DiarizedSpan>& spans, std::vector<DiarizedSpan> live,
    const std::map<std::int64_t, std::vector<float>>& centroids) {
    // The live spans are taken by value because they are sorted here; the binary search below
    // depends on that order.
    std::stable_sort(live.begin(), live.end(), [](const DiarizedSpan& a, const DiarizedSpan& b) {
        return a.span.start < b.span.start;
    });
    // The longest live span limits how far back the search must look. If it is 8 s, a live span
    // starting before 12 has ended by 20 and cannot overlap a final span that starts at 20.
    double longest = 0;
    for (const auto& span : live) longest = std::max(longest, span.span.end - span.span.start);

    std::map<std::int64_t, SpeakerRegistry::FinalSpeaker> bySlot;
    for (const auto& span : spans) {
        const double a = span.span.start;
        const double b = span.span.end;
        auto [it, fresh] = bySlot.try_emplace(span.slot);
        SpeakerRegistry::FinalSpeaker& speaker = it->second;
        if (fresh) {
            speaker.slot = span.slot;
            speaker.firstSeen = a;
        }
        // A span whose end lies before its start adds nothing instead of subtracting.
        speaker.speechSeconds += std::max(0.0, b - a);
        speaker.firstSeen = std::min(speaker.firstSeen, a);
        // Live spans that can reach this one start no earlier than a − longest.
        auto from =
            std::lower_bound(live.begin(), live.end(), a - longest,
                             [](const DiarizedSpan& s, double t) { return s.span.start < t; });
        // Because of the sort, the walk can stop at the first live span starting at or after this
        // one's end.
        for (auto l = from; l != live.end() && l->span.start < b; ++l) {
            // A final span 10–16 and a live span 14–20 share 2 s, credited to the live id. Spans
            // that merely touch give 0 and create no entry.
            const double overlap = std::min(b, l->span.end) - std::max(a, l->span.start);
            if (overlap > 0) speaker.overlap[l->slot] += overlap;
        }
    }

    std::vector<SpeakerRegistry::FinalSpeaker> out;
    out.reserve(bySlot.size());
    for (auto& [slot, speaker] : bySlot) {
        // A slot without a centroid is still returned, with its centroid left empty.
        if (const auto c = centroids.find(slot); c != centroids.end()) speaker.centroid = c->second;
        out.push_back(std::move(speaker));
    }
    return out;
}

// Call only with a hook set, because calling an empty function object throws.
void UnifiedTrackDiarizer::report(const std::vector<SpeakerRegistry::FinalSpeaker>& speakers,
                                  const std::map<std::int64_t, std::int64_t>& link,
                                  const std::vector<DiarizedSpan>& spans) const {
    // One copy of the entries, taken under the registry's lock.
    std::map<std::int64_t, std::optional<std::vector<float>>> liveVoices;
    // Read after linking, so these are the registry's voices as linking left them.
    for (const auto& entry : registry_->entries()) liveVoices[entry.id] = entry.centroid();

    std::vector<std::map<std::string, std::any>> speakerReports;
    for (const auto& speaker : speakers) {
        std::map<std::string, double> overlap;
        std::map<std::string, std::vector<double>> liveCentroids;
        for (const auto& [id, seconds] : speaker.overlap) {
            overlap[std::to_string(id)] = seconds;
            const auto voice = liveVoices.find(id);
            if (voice != liveVoices.end() && voice->second) {
                liveCentroids[std::to_string(id)] = widened(voice->second);
            }
        }
        // A slot tied to no id is still reported, with an empty value in place of the id.
        const auto id = link.find(speaker.slot);
        speakerReports.push_back({
            {"slot", speaker.slot},
            {"id", id == link.end() ? std::any() : std::any(id->second)},
            {"speech", speaker.speechSeconds},
            {"overlap", overlap},
            {"centroid", widened(SpeakerMath::normalized(speaker.centroid))},
            {"live_centroids", liveCentroids},
        });
    }
    std::vector<std::vector<double>> spanReports;
    spanReports.reserve(spans.size());
    for (const auto& span : spans) {
        // The numbers here are final-pass slots, matching the "slot" of the speaker entries and
        // not their "id".
        spanReports.push_back({span.span.start, span.span.end, static_cast<double>(span.slot)});
    }
    // The hook runs inside finish() with nothing around it to catch errors, so an exception from
    // it would reach finish()'s caller.
    debug_({{"kind", std::string("final")},
            {"track", std::string(OrvoDomain::rawValue(track_))},
            {"speakers", speakerReports},
            {"spans", spanReports}});
}

}  // namespace OrvoPipeline
