/*
 * Records transcription and diarization results as JSON and plays them back without the original
 * engines. The recorders forward calls to an inner object and keep or write what it returns; the
 * replayers load those files on construction and answer from memory. Transcripts are looked up by
 * track and times in milliseconds, so a replay has to cut the audio into the same segments as the
 * recording. Speaker spans are released as the pushed audio passes their ends, and the rest on
 * finish.
 */
#include "OrvoPipeline/Replay.h"

#include "OrvoPipeline/PipelineError.h"

#include "Error/ProgrammingError.h"
#include "OrvoDomain/DecodingError.h"

#include "Files/Files.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <set>

namespace OrvoPipeline {

namespace fs = std::filesystem;
using nlohmann::json;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;

namespace {

// Rounds to the nearest millisecond, so 1.2346 s gives "1235". The bound lies just under the
// largest 64-bit integer, which keeps the cast defined.
std::string milliseconds(double seconds) {
    const double ms = std::round(seconds * 1000.0);
    platform::precondition(std::isfinite(ms) && std::fabs(ms) < 9.2e18,
                           "a replayed segment needs finite times");
    return std::to_string(static_cast<long long>(ms));
}

// The recorded file as a JSON object.
json readObject(const fs::path& file) {
    std::string bytes;
    try {
        bytes = platform::files::readFile(file);
    } catch (const std::exception&) {
        throw PipelineError::replayMissing(file.string());
    }
    json j;
    try {
        j = json::parse(bytes);
    } catch (const json::exception& e) {
        throw OrvoDomain::DecodingError(file.filename().string() + " is not JSON: " + e.what());
    }
    // Valid JSON that is not an object counts as a missing replay, the same as an unreadable file;
    // only broken syntax gives a DecodingError.
    if (!j.is_object()) throw PipelineError::replayMissing(file.string());
    return j;
}

}  // namespace

// A segment from 1.5 s to 3.25 s gives the track's raw value followed by "-1500-3250". The
// recorder and the replayer share this function, so changing the format makes existing recordings
// unfindable.
std::string replayKey(const OrvoDomain::AudioSegment& segment) {
    return std::string(OrvoDomain::rawValue(segment.track)) + "-" +
           milliseconds(segment.span.start) + "-" + milliseconds(segment.span.end);
}

void ReplayStore::write(const json& object, const fs::path& file) {
    fs::create_directories(file.parent_path());
    platform::files::AtomicWriteOptions options;
    options.mode = 0644;
    // With the replace handler, invalid UTF-8 in a string is written as a replacement character;
    // the default handler would throw.
    platform::files::writeAtomically(
        file, object.dump(2, ' ', false, json::error_handler_t::replace), options);
}

// Members are initialised in declaration order, so identifier_ must be declared ahead of inner_:
// once moved from, the parameter is null.
RecordingTranscriber::RecordingTranscriber(std::shared_ptr<Transcriber> inner)
    : identifier_(inner->identifier()), inner_(std::move(inner)) {}

std::string RecordingTranscriber::transcribe(const OrvoDomain::AudioSegment& segment,
                                             const TranscriptionContext& context,
                                             std::stop_token stop) {
    // Runs outside the lock, so that slow transcriptions can overlap. If it throws, nothing is
    // recorded.
    std::string text = inner_->transcribe(segment, context, stop);
    std::lock_guard lock(mutex_);
    // A second segment with the same key replaces the first one's text.
    recorded_[replayKey(segment)] = text;
    return text;
}

void RecordingTranscriber::write(const fs::path& folder) const {
    json segments = json::object();
    {
        // Held only while copying the map, not during the disk write.
        std::lock_guard lock(mutex_);
        for (const auto& [key, text] : recorded_) segments[key] = text;
    }
    ReplayStore::write(
        json{{"segments", std::move(segments)}, {"transcriber", inner_->identifier()}},
        folder / "transcripts.json");
}

ReplayTranscriber::ReplayTranscriber(const fs::path& folder) {
    const json file = readObject(folder / "transcripts.json");
    const auto transcriber = file.find("transcriber");
    identifier_ = "replay:" + (transcriber != file.end() && transcriber->is_string()
                                   ? transcriber->get<std::string>()
                                   : std::string("unknown"));
    const auto segments = file.find("segments");
    if (segments == file.end() || !segments->is_object()) return;
    // Filled on the side and moved in at the end, so an early return leaves segments_ empty
    // instead of half loaded. Each lookup then throws replayMissing.
    std::map<std::string, std::string> all;
    for (const auto& [key, value] : segments->items()) {
        if (!value.is_string()) return;  // one stray value voids the record
        all[key] = value.get<std::string>();
    }
    segments_ = std::move(all);
}

std::string ReplayTranscriber::transcribe(const OrvoDomain::AudioSegment& segment,
                                          const TranscriptionContext&, std::stop_token) {
    const std::string key = replayKey(segment);
    const auto it = segments_.find(key);
    if (it == segments_.end()) throw PipelineError::replayMissing(key);
    return it->second;
}

// The file is written only here, from the final snapshot; what earlier pushes returned is not
// recorded.
DiarizationSnapshot RecordingDiarizer::finish() {
    DiarizationSnapshot snapshot = inner_->finish();
    json spans = json::array();
    for (const auto& span : snapshot.spans) {
        spans.push_back(json{{"start", span.span.start},
                             {"end", span.span.end},
                             {"slot", static_cast<double>(span.slot)}});
    }
    ReplayStore::write(json{{"spans", std::move(spans)}}, folder_ / "diarization.json");
    return snapshot;
}

ReplayDiarizer::ReplayDiarizer(const fs::path& folder, double sampleRate)
    : sampleRate_(sampleRate) {
    const json file = readObject(folder / "diarization.json");
    const auto spans = file.find("spans");
    if (spans == file.end() || !spans->is_array()) return;
    // Two passes with different strictness: one element that is not an object, or has a
    // non-numeric value under any key, discards the whole list, while the second loop skips just
    // the elements that lack a key.
    for (const auto& element : *spans) {
        if (!element.is_object()) return;
        for (const auto& [key, value] : element.items()) {
            if (!value.is_number()) return;
        }
    }
    for (const auto& element : *spans) {
        if (!element.contains("start") || !element.contains("end") || !element.contains("slot")) {
            continue;
        }
        const double slot = element["slot"].get<double>();
        // Converting a double outside the 64-bit range is undefined, so such slots are skipped
        // first. A fraction is cut off: 1.9 becomes 1.
        if (!std::isfinite(slot) || std::fabs(slot) >= 9.2e18) continue;
        spans_.push_back({{element["start"].get<double>(), element["end"].get<double>()},
                          static_cast<std::int64_t>(slot)});
    }
}

DiarizationSnapshot ReplayDiarizer::push(std::span<const float> samples) {
    // Only the amount of audio matters, not its content: 4800 samples at 16000 Hz advance the
    // clock by 0.3 s.
    time_ += static_cast<double>(samples.size()) / sampleRate_;
    return snapshot(time_, false);
}

DiarizationSnapshot ReplayDiarizer::finish() {
    return snapshot(std::numeric_limits<double>::infinity(), true);
}

DiarizationSnapshot ReplayDiarizer::snapshot(double until, bool all) const {
    DiarizationSnapshot result;
    std::set<std::int64_t> slots;
    for (const auto& span : spans_) {
        // A span appears only once it is complete: one from 1.0 to 2.5 is held back at 2.0 and
        // included at 2.5.
        if (!all && !(span.span.end <= until)) continue;
        result.spans.push_back(span);
        slots.insert(span.slot);
    }
    // Counts distinct slots among the released spans only, so the number can grow from one push to
    // the next.
    result.numSpeakers = static_cast<std::int64_t>(slots.size());
    result.confirmedUntil = until;
    return result;
}

}  // namespace OrvoPipeline
