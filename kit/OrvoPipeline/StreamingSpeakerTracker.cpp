/*
 * Turns a stream of audio into speaker-labelled spans by analysing overlapping windows and
 * labelling each stretch of time once. push buffers samples and runs analyse for each completed
 * hop; analyse matches the window's local speakers to registry ids, extends or adds spans between
 * the old and new confirmed time, and then settles pending speakers. All times are seconds from
 * the track start, and confirmed_ divides labelled time from time still open. With gating on,
 * speech events must reach observeSpeech before the push that confirms their time, because
 * labelled stretches are not revisited. finish covers the remaining tail and comes last.
 */
#include "OrvoPipeline/StreamingSpeakerTracker.h"

#include "Error/ProgrammingError.h"
#include "OrvoDomain/SpeakerMath.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>

namespace OrvoPipeline {

using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::SpeakerRegistry;

namespace {

// Continuity looks back over this many recent spans only.
constexpr std::size_t continuityReach = 256;
// Fewer already-labelled frames than this say nothing about continuity.
constexpr std::int64_t continuityMinFrames = 10;

// Packs one candidate for the debug hook. Slots become string keys, an embedding that cannot be
// normalized becomes an empty list, and id 0 stands for a candidate the registry gave no id.
std::map<std::string, std::any> candidateReport(const SpeakerRegistry::Candidate& candidate,
                                                std::int64_t id,
                                                const std::vector<std::array<double, 2>>& runs) {
    std::map<std::string, double> continuity;
    for (const auto& [slot, share] : candidate.continuity) continuity[std::to_string(slot)] = share;
    std::vector<double> embedding;
    if (auto unit = OrvoDomain::SpeakerMath::normalized(candidate.embedding)) {
        embedding.assign(unit->begin(), unit->end());
    }
    return {{"local", candidate.local}, {"clean", candidate.cleanSeconds}, {"id", id},
            {"continuity", continuity}, {"embedding", embedding},          {"runs", runs}};
}

}  // namespace

StreamingSpeakerTracker::StreamingSpeakerTracker(OrvoDomain::Track track,
                                                 std::shared_ptr<SpeakerWindowAnalyzer> analyzer,
                                                 std::shared_ptr<SpeakerRegistry> registry,
                                                 Config config)
    : track_(track),
      config_(config),
      analyzer_(std::move(analyzer)),
      registry_(std::move(registry)) {
    platform::precondition(analyzer_ && registry_, "tracker needs an analyser and a registry");
    platform::precondition(config_.hopSeconds > 0, "tracker hop must be positive");
    // A hop that truncates to no sample would never advance the analysis.
    platform::precondition(config_.hopSeconds * sampleRate >= 1, "tracker hop below one sample");
    platform::precondition(config_.latencySeconds >= 0, "tracker latency must not be negative");
    // The stretch a window labels begins hop plus latency before the window's end, so it must fit
    // inside. With a 10 s window, a 1 s hop and 2 s latency, it runs from 3 s to 2 s before the
    // end.
    platform::precondition(config_.hopSeconds + config_.latencySeconds <
                               static_cast<double>(analyzer_->windowSamples()) / sampleRate,
                           "tracker hop plus latency must be shorter than the window");
}

void StreamingSpeakerTracker::observeSpeech(const std::vector<VADEvent>& events) {
    speech_.observe(events);
}

bool StreamingSpeakerTracker::inSpeech(double t) const {
    return !speechGated_ || speech_.contains(t, config_.speechPadSeconds);
}

DiarizationSnapshot StreamingSpeakerTracker::push(std::span<const float> samples) {
    buffer_.insert(buffer_.end(), samples.begin(), samples.end());
    total_ += static_cast<std::int64_t>(samples.size());
    const auto hop = static_cast<std::int64_t>(config_.hopSeconds * sampleRate);
    // One push may complete several hops or none: with a 0.5 s hop (8000 samples), 20000 new
    // samples give two windows and leave 4000 for later.
    while (total_ - analysedUntil_ >= hop) {
        const std::int64_t end = analysedUntil_ + hop;
        analyse(end, static_cast<double>(end) / sampleRate - config_.latencySeconds);
        // Advanced only after analyse returns, so an exception leaves this hop still to be done.
        analysedUntil_ = end;
    }
    trim();
    // Reporting stops at the earliest held span: confirmed up to 12 s with a held span from 9.5 s
    // gives 9.5. The outer max keeps the value from moving backwards.
    reported_ =
        std::max(reported_, std::min(confirmed_, table_.earliestHeldStart().value_or(confirmed_)));
    return table_.snapshot(reported_);
}

DiarizationSnapshot StreamingSpeakerTracker::finish() {
    const double now = static_cast<double>(total_) / sampleRate;
    // Covers both the incomplete last hop and the stretch that latency has kept back so far.
    if (total_ > 0 && now > confirmed_) {
        // The last window ends at the last sample and confirms up to the end.
        analyse(total_, now);
        analysedUntil_ = total_;
    }
    settle(now, true);
    table_.held.clear();
    // held and openSpan store positions in spans, which this erase shifts, so both are emptied
    // around it. It has to follow the forced settle, which can still change the labels of held
    // spans.
    std::erase_if(table_.spans, [](const DiarizedSpan& span) { return span.slot == 0; });
    table_.openSpan.clear();
    reported_ = std::numeric_limits<double>::infinity();
    return table_.snapshot(reported_);
}

// Builds the window ending at sample `end`, with zeros wherever the buffer has no audio. Early in
// a track the start is negative: a 10 s window ending at 1 s holds 9 s of zeros, then the audio.
std::vector<float> StreamingSpeakerTracker::window(std::int64_t end) const {
    const std::int64_t n = analyzer_->windowSamples();
    const std::int64_t start = end - n;
    std::vector<float> out(static_cast<std::size_t>(n), 0.0f);
    const std::int64_t bufferEnd = bufferStart_ + static_cast<std::int64_t>(buffer_.size());
    for (std::int64_t i = std::max(start, bufferStart_); i < std::min(end, bufferEnd); ++i) {
        out[static_cast<std::size_t>(i - start)] =
            buffer_[static_cast<std::size_t>(i - bufferStart_)];
    }
    return out;
}

void StreamingSpeakerTracker::trim() {
    const std::int64_t n = analyzer_->windowSamples();
    // The next hop ends after total_ and finish's window ends exactly there, so nothing older than
    // one window length before total_ is read again.
    const std::int64_t keepFrom = std::max<std::int64_t>(0, total_ - n);
    // Shift the buffer only when a lot can go, so it moves rarely.
    if (keepFrom - bufferStart_ <= 4 * n) return;
    buffer_.erase(buffer_.begin(), buffer_.begin() + (keepFrom - bufferStart_));
    bufferStart_ = keepFrom;
}

// New speech starts at confirmed_ or later, so a span that ended more than the merge gap before it
// can no longer be extended. Only the openSpan entry goes; the span itself stays.
void StreamingSpeakerTracker::closeStaleOpenSpans() {
    std::erase_if(table_.openSpan, [&](const auto& open) {
        return table_.spans[open.second].span.end < confirmed_ - config_.mergeGapSeconds;
    });
}

// Resolves pending speakers first and refreshes the held spans second, so that the refresh sees
// the outcome. A forced call passes no surroundings.
void StreamingSpeakerTracker::settle(double now, bool force) {
    const auto around = force ? std::map<std::int64_t, std::int64_t>{}
                              : table_.surroundings(config_.neighbourGapSeconds);
    registry_->resolvePending(track_, now, force, around);
    table_.refreshHeld(*registry_);
}

void StreamingSpeakerTracker::analyse(std::int64_t windowEnd, double confirmTo) {
    const double target = std::min(static_cast<double>(total_) / sampleRate, confirmTo);
    // While the track is shorter than the latency the target is not yet positive, so the first
    // hops end here without running the model.
    if (!(target > confirmed_)) return;

    if (speechGated_ && !speech_.overlaps(confirmed_, target, config_.speechPadSeconds)) {
        ++skippedWindows_;
        // Time moves on without analysis, and pending speakers still get their chance to settle
        // during silence.
        confirmed_ = target;
        closeStaleOpenSpans();
        settle(confirmed_, false);
        return;
    }

    const std::int64_t start = windowEnd - analyzer_->windowSamples();
    const SpeakerWindow analysis = analyzer_->analyze(window(windowEnd));
    ++windows_;

    const double step = analyzer_->frameStep();
    // Negative while the window reaches back before the track start; frames in that zero-filled
    // part are skipped below.
    const double startTime = static_cast<double>(start) / sampleRate;
    const double firstCenter = startTime + analyzer_->firstFrameCenter();
    const auto locals = static_cast<std::size_t>(std::max(analyzer_->localSpeakers(), 0));
    const std::size_t frames = analysis.activity.size();
    auto time = [&](std::size_t j) { return firstCenter + step * static_cast<double>(j); };
    auto active = [&](std::size_t j, std::size_t i) {
        const auto& row = analysis.activity[j];
        return i < row.size() && row[i];
    };

    // Spans that this window's already-labelled frames can continue.
    std::vector<const DiarizedSpan*> recent;
    const auto& spans = table_.spans;
    for (std::size_t k = spans.size() > continuityReach ? spans.size() - continuityReach : 0;
         k < spans.size(); ++k) {
        // Keeps spans that touch the already labelled part of the window. The pointers stay valid
        // because spans does not grow until the labelling loop, which no longer uses them.
        if (spans[k].span.end > startTime && spans[k].span.start < confirmed_)
            recent.push_back(&spans[k]);
    }

    // Per local speaker: clean counts frames anywhere in the window where it speaks alone within
    // speech, overlapping counts its frames before confirmed_, and coinciding splits those by the
    // registry slot labelled there.
    std::vector<std::int64_t> clean(locals, 0), overlapping(locals, 0);
    std::vector<std::map<std::int64_t, std::int64_t>> coinciding(locals);
    std::vector<bool> heardNow(locals, false);
    for (std::size_t j = 0; j < frames; ++j) {
        const double t = time(j);
        if (t < 0) continue;
        std::vector<std::size_t> speaking;
        for (std::size_t i = 0; i < locals; ++i) {
            if (active(j, i)) speaking.push_back(i);
        }
        if (speaking.empty()) continue;
        const bool speech = inSpeech(t);
        if (speaking.size() == 1 && speech) ++clean[speaking[0]];
        if (t >= confirmed_ && t < target && speech) {
            for (std::size_t i : speaking) heardNow[i] = true;
        }
        if (t < confirmed_) {
            // A set, so two spans of one slot covering the same frame count once.
            std::set<std::int64_t> slots;
            for (const DiarizedSpan* span : recent) {
                if (span->span.start <= t && t < span->span.end) slots.insert(span->slot);
            }
            for (std::size_t i : speaking) {
                ++overlapping[i];
                for (std::int64_t slot : slots) ++coinciding[i][slot];
            }
        }
    }

    std::vector<SpeakerRegistry::Candidate> candidates;
    for (std::size_t i = 0; i < locals; ++i) {
        // Someone heard in the new stretch needs an id even without a frame alone. A speaker with
        // neither that nor a clean frame is not offered to the registry.
        if (!heardNow[i] && clean[i] < 1) continue;
        if (i >= analysis.embeddings.size()) continue;
        SpeakerRegistry::Candidate candidate;
        candidate.local = static_cast<std::int64_t>(i);
        candidate.embedding = analysis.embeddings[i];
        candidate.cleanSeconds = step * static_cast<double>(clean[i]);
        // The share of a speaker's earlier frames already labelled with each slot: 30 of 40 frames
        // under slot 3 give 0.75. Shares can add up to more than 1 where spans overlap; with too
        // few frames the map stays empty.
        if (overlapping[i] >= continuityMinFrames) {
            for (const auto& [slot, count] : coinciding[i]) {
                candidate.continuity[slot] =
                    static_cast<double>(count) / static_cast<double>(overlapping[i]);
            }
        }
        candidates.push_back(std::move(candidate));
    }

    std::map<std::int64_t, std::int64_t> assigned;
    if (!candidates.empty()) assigned = registry_->assign(candidates, track_, confirmed_);

    if (debug_) {
        std::vector<std::map<std::string, std::any>> reports;
        for (const auto& candidate : candidates) {
            const auto i = static_cast<std::size_t>(candidate.local);
            std::vector<std::array<double, 2>> runs;
            for (std::size_t j = 0; j < frames; ++j) {
                const double t = time(j);
                if (t < 0 || !active(j, i)) continue;
                // Bridges one missing frame, which leaves a gap of one step; two missing frames
                // leave two steps and start a new run.
                if (!runs.empty() && t - step / 2 - runs.back()[1] < 1.5 * step) {
                    runs.back()[1] = t + step / 2;
                } else {
                    runs.push_back({t - step / 2, t + step / 2});
                }
            }
            auto id = assigned.find(candidate.local);
            reports.push_back(
                candidateReport(candidate, id == assigned.end() ? 0 : id->second, runs));
        }
        debug_({{"kind", std::string("window")},
                {"track", std::string(OrvoDomain::rawValue(track_))},
                {"start", startTime},
                {"from", confirmed_},
                {"to", target},
                {"candidates", reports}});
    }

    // Looked up before labelling, so that new spans of pending speakers can be put on the held
    // list as they are created.
    std::set<std::int64_t> pending;
    for (const auto& [local, id] : assigned) {
        if (!pending.contains(id) && registry_->isPending(id)) pending.insert(id);
    }

    // Label the newly confirmed stretch; earlier frames are never touched again.
    std::map<std::int64_t, double> newSpeech, firstSeen;
    for (std::size_t j = 0; j < frames; ++j) {
        const double t = time(j);
        if (t < confirmed_ || t >= target || !inSpeech(t)) continue;
        // Two local speakers may be given the same id; the set keeps their shared frame from being
        // counted twice.
        std::set<std::int64_t> ids;
        for (std::size_t i = 0; i < locals; ++i) {
            if (!active(j, i)) continue;
            if (auto it = assigned.find(static_cast<std::int64_t>(i)); it != assigned.end()) {
                ids.insert(it->second);
            }
        }
        // Each frame covers half a step either side of its centre, cut to the new stretch so
        // neighbouring windows do not count time twice. With a step of 0.02 and confirmed_ at 5, a
        // frame centred at 5.005 gives 5.0...5.015.
        const double lo = std::max(confirmed_, t - step / 2);
        const double hi = std::min(target, t + step / 2);
        for (std::int64_t id : ids) {
            auto open = table_.openSpan.find(id);
            // A gap up to the merge gap is bridged, also across the window
            // boundary: the frame grid may leave the last half frame before
            // the confirmed time uncovered, and one speaker's continuous
            // speech must not break into a span per hop.
            if (open != table_.openSpan.end() &&
                lo - table_.spans[open->second].span.end <= config_.mergeGapSeconds) {
                auto& end = table_.spans[open->second].span.end;
                end = std::max(end, hi);
            } else {
                table_.spans.push_back({{lo, hi}, id});
                // Stored as an index, since a later push_back may move the spans in memory.
                table_.openSpan[id] = table_.spans.size() - 1;
                if (pending.contains(id)) table_.held.push_back(table_.spans.size() - 1);
            }
            // Adds only the frame's own time, so a bridged gap lengthens the span but not the
            // speech reported to the registry.
            newSpeech[id] += hi - lo;
            firstSeen.try_emplace(id, lo);
        }
    }

    // Moved only now because everything above reads confirmed_ as the start of the stretch, while
    // the calls below need its end.
    confirmed_ = target;
    closeStaleOpenSpans();
    // Comes before settle, so the registry has this stretch's speech when it resolves pending
    // speakers.
    if (!newSpeech.empty()) registry_->addSpeech(newSpeech, track_, firstSeen);
    settle(confirmed_, false);
}

}  // namespace OrvoPipeline
