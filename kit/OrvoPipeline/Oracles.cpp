#include "OrvoPipeline/Oracles.h"

#include <algorithm>
#include <limits>
#include <set>

namespace OrvoPipeline {

using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::TimeSpan;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

}  // namespace

OracleVAD::OracleVAD(std::vector<TimeSpan> spans, double sampleRate) : sampleRate_(sampleRate) {
    std::stable_sort(spans.begin(), spans.end(),
                     [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
    for (const TimeSpan& span : spans) {
        // Because the spans are sorted by start, only the last region can join the next span:
        // 1.0-2.0 and 2.04-3.0 become 1.0-3.0.
        if (!regions_.empty() && span.start <= regions_.back().end + 0.05) {
            regions_.back().end = std::max(regions_.back().end, span.end);
        } else {
            regions_.push_back(span);
        }
    }
}

std::vector<VADEvent> OracleVAD::process(std::span<const float> samples) {
    time_ += static_cast<double>(samples.size()) / sampleRate_;
    return eventsUpTo(time_);
}

std::vector<VADEvent> OracleVAD::flush() {
    return eventsUpTo(infinity);
}

std::vector<VADEvent> OracleVAD::eventsUpTo(double t) {
    std::vector<VADEvent> events;
    // One block can cross several boundaries, so the loop goes on until the next one lies after t.
    // At most one region is open at a time, which makes starts and ends alternate.
    for (;;) {
        if (!open_) {
            if (regions_.empty() || t < regions_.front().start) break;
            open_ = regions_.front();
            regions_.pop_front();
            events.push_back(VADEvent::speechStarted(open_->start));
        } else {
            if (t < open_->end) break;
            events.push_back(VADEvent::speechEnded(*open_));
            open_.reset();
        }
    }
    return events;
}

std::string OracleTranscriber::transcribe(const OrvoDomain::AudioSegment& segment,
                                          const TranscriptionContext&, std::stop_token) {
    const double s0 = segment.span.start;
    const double s1 = segment.span.end;
    std::vector<const ReferenceCase::Line*> kept;
    for (const auto& line : lines_) {
        if (line.track != segment.track) continue;
        // A line from 4 to 6 s and a segment from 5 to 9 s overlap by 1 s, exactly half the line,
        // so it is kept. A line cut exactly in the middle therefore appears in both segments.
        // Lines of 1 ms or less need 0.5 ms of overlap instead, which a line of zero length cannot
        // reach.
        const double overlap = std::max(0.0, std::min(s1, line.end) - std::max(s0, line.start));
        const double duration = line.end - line.start;
        if ((duration > 0.001 && overlap >= duration / 2) ||
            (duration <= 0.001 && overlap >= 0.0005)) {
            kept.push_back(&line);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto* a, const auto* b) { return a->start < b->start; });
    std::string text;
    for (const auto* line : kept) {
        if (!text.empty()) text += ' ';
        text += line->text;
    }
    return text;
}

OracleDiarizer::OracleDiarizer(std::vector<RTTMEntry> entries, double sampleRate)
    : entries_(std::move(entries)), sampleRate_(sampleRate) {
    std::stable_sort(entries_.begin(), entries_.end(), [](const RTTMEntry& a, const RTTMEntry& b) {
        return a.span.start < b.span.start;
    });
    for (const auto& entry : entries_) {
        // The size is read before the insertion, so slots count up from 0; emplace leaves a
        // speaker who already has a slot unchanged.
        slotOf_.emplace(entry.speaker, static_cast<std::int64_t>(slotOf_.size()));
    }
}

DiarizationSnapshot OracleDiarizer::push(std::span<const float> samples) {
    time_ += static_cast<double>(samples.size()) / sampleRate_;
    return snapshotUntil(time_);
}

DiarizationSnapshot OracleDiarizer::finish() {
    return snapshotUntil(infinity);
}

DiarizationSnapshot OracleDiarizer::snapshotUntil(double t) const {
    DiarizationSnapshot snapshot;
    std::set<std::int64_t> slots;
    for (const auto& entry : entries_) {
        // A turn still in progress is left out entirely rather than cut at t. Each snapshot is
        // built afresh from all entries, so earlier turns appear again.
        if (!(entry.span.end <= t)) continue;
        const std::int64_t slot = slotOf_.at(entry.speaker);
        snapshot.spans.push_back({entry.span, slot});
        slots.insert(slot);
    }
    // Counts the speakers with a finished turn so far, which can be fewer than the slots assigned
    // at construction.
    snapshot.numSpeakers = static_cast<std::int64_t>(slots.size());
    snapshot.confirmedUntil = t;
    return snapshot;
}

}  // namespace OrvoPipeline
