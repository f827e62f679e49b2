/*
 * Cuts one track's audio into segments, guided by speech start and end events. append() buffers
 * samples and splits a region that has grown too long, handle() opens and closes regions, and
 * finish() emits the one still open. They share openStart_, the current region, and
 * lastEmittedEnd_, which keeps a later segment from starting before an earlier one's end. Append
 * audio before handling the events that end in it, since a segment gets only samples already
 * buffered.
 */
#include "OrvoPipeline/Segmenter.h"

#include "Error/ProgrammingError.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace OrvoPipeline {

using OrvoDomain::AudioSegment;
using OrvoDomain::SplitReason;
using OrvoDomain::TimeSpan;

namespace {

// Sample indices stay well inside 64 bits, also after adding padding.
constexpr double maxIndex = 4.0e18;

}  // namespace

Segmenter::Segmenter(OrvoDomain::Track track, Config config, double sampleRate)
    : track_(track), config_(config), sampleRate_(sampleRate) {
    // Puts the start of the split search window after the region's start, so each cut in append()
    // moves forward and its loop ends.
    platform::precondition(config.splitSearchWindow < config.maxSegment,
                           "Segmenter: splitSearchWindow must be shorter than maxSegment");
    platform::precondition(sampleRate > 0, "Segmenter: sample rate must be positive");
}

bool Segmenter::usableTime(double time) const {
    return std::isfinite(time) && std::fabs(time * sampleRate_) < maxIndex;
}

std::int64_t Segmenter::sampleIndexRounded(double time) const {
    const double index = std::round(time * sampleRate_);  // halves away from zero
    // The limit is twice that of usableTime(), so an accepted time still passes once padding
    // shifts it; 8e18 also fits a signed 64-bit integer, which keeps the cast defined.
    platform::precondition(std::isfinite(index) && std::fabs(index) < maxIndex * 2,
                           "Segmenter: time outside the sample range");
    return static_cast<std::int64_t>(index);
}

std::int64_t Segmenter::sampleIndexTruncated(double time) const {
    const double index = std::trunc(time * sampleRate_);
    platform::precondition(std::isfinite(index) && std::fabs(index) < maxIndex * 2,
                           "Segmenter: time outside the sample range");
    return static_cast<std::int64_t>(index);
}

double Segmenter::regionAudioStart(double start, bool padded) const {
    // Only a region opened by a speech event reaches back for padding; one continuing after a
    // split starts exactly at the cut, because the audio before it already went out.
    return padded ? std::max(lastEmittedEnd_, start - config_.padding) : start;
}

std::vector<float> Segmenter::samples(double from, double to) const {
    const std::int64_t first = std::max(sampleIndexRounded(from), bufferStartIndex_);
    const std::int64_t last = std::min(sampleIndexRounded(to), totalSamples_);
    if (first >= last) return {};
    return std::vector<float>(buffer_.begin() + (first - bufferStartIndex_),
                              buffer_.begin() + (last - bufferStartIndex_));
}

// Sums squared samples over back-to-back frames and returns the middle of the quietest. With a
// 0.02 s frame at 16000 Hz, n is 320 and the result lies 160 samples into that frame. Ties keep
// the earliest frame, a leftover shorter than a frame is ignored, and a window without one whole
// frame gives its end.
double Segmenter::quietestPoint(const TimeSpan& span) const {
    const std::int64_t n =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(config_.frame * sampleRate_));
    const std::int64_t lo = std::max(bufferStartIndex_, sampleIndexTruncated(span.start));
    const std::int64_t hi = std::min(totalSamples_, sampleIndexTruncated(span.end));
    if (hi - lo < n) return span.end;
    std::int64_t best = lo;
    float bestEnergy = FLT_MAX;
    for (std::int64_t f = lo; f + n <= hi; f += n) {
        float energy = 0;
        const float* p = buffer_.data() + (f - bufferStartIndex_);
        for (std::int64_t i = 0; i < n; ++i) energy += p[i] * p[i];
        if (energy < bestEnergy) {
            bestEnergy = energy;
            best = f;
        }
    }
    return static_cast<double>(best + n / 2) / sampleRate_;
}

std::vector<AudioSegment> Segmenter::append(std::span<const float> input) {
    buffer_.insert(buffer_.end(), input.begin(), input.end());
    totalSamples_ += static_cast<std::int64_t>(input.size());
    std::vector<AudioSegment> out;
    const double current = now();
    // Loops because one append can bring several segments' worth of audio. With a maximum of 30 s
    // and a 5 s window, a region from 10 s is cut between 35 s and 40 s once the audio passes 40
    // s, and the rest becomes the new region.
    while (openStart_ && current - *openStart_ > config_.maxSegment) {
        const double start = *openStart_;
        const double cut = quietestPoint(TimeSpan{
            start + config_.maxSegment - config_.splitSearchWindow, start + config_.maxSegment});
        auto audio = samples(regionAudioStart(start, openStartIsVAD_), cut);
        lastEmittedEnd_ = std::max(lastEmittedEnd_, cut);
        out.push_back(
            AudioSegment{track_, TimeSpan{start, cut}, std::move(audio), SplitReason::maxLength});
        openStart_ = cut;
        openStartIsVAD_ = false;
    }
    trim();
    return out;
}

std::vector<AudioSegment> Segmenter::handle(const std::vector<VADEvent>& events) {
    std::vector<AudioSegment> out;
    for (const auto& event : events) {
        if (const auto* started = event.started()) {
            if (!usableTime(started->at)) {
                dropped_.record("a speech start with an unusable time");
                continue;
            }
            if (!openStart_) {
                openStart_ = std::max(started->at, lastEmittedEnd_);
                openStartIsVAD_ = true;
            }
            continue;
        }
        const TimeSpan& span = event.ended()->span;
        if (!usableTime(span.start) || !usableTime(span.end)) {
            dropped_.record("a speech end with an unusable time");
            continue;
        }
        const bool padded = openStart_ ? openStartIsVAD_ : true;
        const double start = openStart_ ? *openStart_ : std::max(lastEmittedEnd_, span.start);
        // A split may already have passed the reported end; the region then has zero length, emits
        // nothing and is still closed below.
        const double end = std::max(start, span.end);
        if (end - start > 0.01) {
            auto audio =
                samples(regionAudioStart(start, padded), std::min(end + config_.padding, now()));
            // Records the end without its padding, so the next segment's leading padding may
            // repeat this one's trailing audio but cannot reach back before this end.
            lastEmittedEnd_ = std::max(lastEmittedEnd_, end);
            out.push_back(
                AudioSegment{track_, TimeSpan{start, end}, std::move(audio), SplitReason::vad});
        }
        openStart_.reset();
        openStartIsVAD_ = false;
    }
    trim();
    return out;
}

// Reads the open region without closing it or moving lastEmittedEnd_, so the same audio can come
// out again in a later segment.
std::optional<AudioSegment> Segmenter::openRegion(double minimum) const {
    const double current = now();
    if (!openStart_ || current - *openStart_ < minimum) return std::nullopt;
    return AudioSegment{track_, TimeSpan{*openStart_, current},
                        samples(regionAudioStart(*openStart_, openStartIsVAD_), current),
                        SplitReason::flush};
}

std::vector<AudioSegment> Segmenter::finish() {
    std::vector<AudioSegment> out;
    if (!openStart_) return out;
    const double current = now();
    if (current - *openStart_ > 0.01) {
        auto audio = samples(regionAudioStart(*openStart_, openStartIsVAD_), current);
        lastEmittedEnd_ = std::max(lastEmittedEnd_, current);
        out.push_back(AudioSegment{track_, TimeSpan{*openStart_, current}, std::move(audio),
                                   SplitReason::flush});
    }
    openStart_.reset();
    openStartIsVAD_ = false;
    return out;
}

void Segmenter::trim() {
    const double reference = openStart_ ? *openStart_ : now();
    const std::int64_t keepFrom =
        sampleIndexTruncated(reference - config_.padding - config_.retain);
    // A region opened by an event ahead of the appended audio must not drop
    // more than the buffer holds.
    const std::int64_t newStart = std::min(std::max(bufferStartIndex_, keepFrom), totalSamples_);
    const std::int64_t drop = newStart - bufferStartIndex_;
    // Erasing shifts the remaining samples, so this waits until more than ten seconds can go,
    // which is over 160000 samples at 16000 Hz.
    if (drop > 10 * static_cast<std::int64_t>(sampleRate_)) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + drop);
        bufferStartIndex_ = newStart;
    }
}

}  // namespace OrvoPipeline
