/*
 * Builds the pipeline's report from transcript lines and run data, writes it as JSON text and
 * reads it back. Writing goes through a json tree made by the encodeOutput functions, which
 * writeValue then prints; reading parses the text and lets from_json check and copy each field.
 * Optional fields are left out when they have no value, and the reader takes a missing key as no
 * value. Errors carry a path such as "perf.wall_s" to show where the bad value sits. Keys must be
 * spelled the same on both sides, so a new field needs a change in each.
 */
#include "OrvoDomain/PipelineOutput.h"

#include "OrvoDomain/DecodingError.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace OrvoDomain {

using nlohmann::json;

namespace {

// ---- writing ----

// A JSON number in its shortest form; a whole number without a decimal
// point. Refuses what JSON cannot hold.
json number(double value, const std::string& path) {
    // JSON has no NaN or infinity, and the library would write null in their place, which the
    // reader then rejects as not a number.
    if (!std::isfinite(value)) throw ReportEncodingError(path);
    // 2.0 is stored as the integer 2 and 2.5 stays a double. The size limit keeps the cast within
    // the range of int64; larger whole numbers stay doubles.
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

// An absent value leaves the key out instead of writing null. The difference matters to the
// reader, which accepts a missing key but throws on null.
template <class T>
void putOptional(json& j, const char* key, const std::optional<T>& value) {
    if (value) j[key] = *value;
}

void putOptionalNumber(json& j, const char* key, const std::optional<double>& value,
                       const std::string& path) {
    if (value) j[key] = number(*value, path + "." + key);
}

json segment(const PipelineOutput::Segment& s, const std::string& path) {
    // The library makes an object from a brace list when each entry is a pair that begins with a
    // string.
    return json{{"start", number(s.start, path + ".start")},
                {"end", number(s.end, path + ".end")},
                {"speaker", s.speaker}};
}

json segments(const std::vector<PipelineOutput::Segment>& list, const std::string& path) {
    json out = json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The index goes into the path, so a bad value is reported as, for example,
        // "diarization.segments[3].end".
        out.push_back(segment(list[i], path + "[" + std::to_string(i) + "]"));
    }
    return out;
}

json encodeOutput(const PipelineOutput::Run& r) {
    json j{{"tool", r.tool},
           {"asr_model", r.asrModel},
           {"vad", r.vad},
           {"transcriber", r.transcriber},
           {"diarizer", r.diarizer},
           {"pacing", r.pacing},
           {"glossary_terms", r.glossaryTerms},
           {"started_at", r.startedAt}};
    putOptional(j, "tool_version", r.toolVersion);
    putOptional(j, "git_sha", r.gitSha);
    putOptionalNumber(j, "max_segment_s", r.maxSegmentS, "run");
    return j;
}

json encodeOutput(const PipelineOutput::Audio& a) {
    // Starts as an object because a default json is null: audio with neither duration must come
    // out as {}, which from_json accepts, and not as null, which it refuses.
    json j = json::object();
    putOptionalNumber(j, "me_s", a.meS, "audio");
    putOptionalNumber(j, "others_s", a.othersS, "audio");
    return j;
}

json encodeOutput(const PipelineOutput::Line& l, const std::string& path) {
    json j{{"id", l.id},
           {"track", l.track},
           {"speaker", l.speaker},
           {"start", number(l.start, path + ".start")},
           {"end", number(l.end, path + ".end")},
           {"text", l.text}};
    putOptional(j, "split_reason", l.splitReason);
    // The caller's path already names the line, so an error here reads like
    // "lines[4].asr_compute_s".
    putOptionalNumber(j, "asr_compute_s", l.asrComputeS, path);
    putOptionalNumber(j, "latency_s", l.latencyS, path);
    putOptionalNumber(j, "speaker_settle_latency_s", l.speakerSettleLatencyS, path);
    putOptional(j, "speaker_id", l.speakerId);
    return j;
}

json encodeOutput(const PipelineOutput::Diarization& d) {
    json j{{"num_speakers", d.numSpeakers},
           {"segments", segments(d.segments, "diarization.segments")}};
    putOptional(j, "relabels_after_settle", d.relabelsAfterSettle);
    putOptional(j, "final_pass_relabels", d.finalPassRelabels);
    putOptional(j, "mode", d.mode);
    // An empty list is still written, as [], so the reader can tell it from a list that was never
    // given.
    if (d.micSegments) j["mic_segments"] = segments(*d.micSegments, "diarization.mic_segments");
    if (d.liveSegments) {
        json live = json::array();
        for (std::size_t i = 0; i < d.liveSegments->size(); ++i) {
            const auto& s = (*d.liveSegments)[i];
            const std::string path = "diarization.live_segments[" + std::to_string(i) + "]";
            live.push_back(json{{"track", s.track},
                                {"start", number(s.start, path + ".start")},
                                {"end", number(s.end, path + ".end")},
                                {"speaker", s.speaker}});
        }
        j["live_segments"] = std::move(live);
    }
    return j;
}

json encodeOutput(const PipelineOutput::Speaker& s, const std::string& path) {
    // Begins as an object so that a speaker with no speech entries gives {}, since the reader
    // insists on an object here.
    json speech = json::object();
    for (const auto& [track, seconds] : s.speechS)
        speech[track] = number(seconds, path + ".speech_s." + track);
    json j{{"id", s.id},
           {"is_me", s.isMe},
           {"tracks", s.tracks},
           {"speech_s", std::move(speech)},
           {"first_seen_s", number(s.firstSeenS, path + ".first_seen_s")},
           {"background", s.background}};
    putOptional(j, "me_evidence", s.meEvidence);
    putOptionalNumber(j, "me_score", s.meScore, path);
    return j;
}

json encodeOutput(const PipelineOutput::Perf& p) {
    json j{{"wall_s", number(p.wallS, "perf.wall_s")},
           {"audio_s", number(p.audioS, "perf.audio_s")},
           {"rtf", number(p.rtf, "perf.rtf")},
           {"peak_footprint_mb", number(p.peakFootprintMb, "perf.peak_footprint_mb")}};
    putOptionalNumber(j, "load_s", p.loadS, "perf");
    putOptionalNumber(j, "max_rss_mb", p.maxRssMb, "perf");
    return j;
}

// ---- reading ----

const json& required(const json& j, const char* key, const std::string& path) {
    // Checked first because find() on a value that is not an object simply finds nothing, which
    // would be reported as a missing key.
    if (!j.is_object()) throw DecodingError(path + " is not an object");
    const auto it = j.find(key);
    if (it == j.end()) throw DecodingError("missing " + path + "." + key);
    return *it;
}

// A value that is not an object also gives nullptr, as if the key were absent. Callers must check
// the type themselves when that matters, as from_json does for "audio". A key holding null gives a
// pointer to that null, which the typed readers reject.
const json* optional(const json& j, const char* key) {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

std::string text(const json& v, const std::string& what) {
    if (!v.is_string()) throw DecodingError(what + " is not a string");
    return v.get<std::string>();
}

double real(const json& v, const std::string& what) {
    if (!v.is_number()) throw DecodingError(what + " is not a number");
    return v.get<double>();
}

// Also takes a float with no fraction, so 3.0 reads as 3 while 3.5 is refused. The bound lies
// below the largest int64, about 9.22e18, because casting a larger double would be undefined.
std::int64_t integer(const json& v, const std::string& what) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == std::floor(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
    }
    throw DecodingError(what + " is not an integer");
}

bool boolean(const json& v, const std::string& what) {
    if (!v.is_boolean()) throw DecodingError(what + " is not a boolean");
    return v.get<bool>();
}

// Returns its argument, so the check can sit directly in a range-for. The reference points into
// the caller's JSON, which must outlive the loop.
const json& array(const json& v, const std::string& what) {
    if (!v.is_array()) throw DecodingError(what + " is not an array");
    return v;
}

std::string reqText(const json& j, const char* key, const std::string& path) {
    return text(required(j, key, path), path + "." + key);
}
double reqReal(const json& j, const char* key, const std::string& path) {
    return real(required(j, key, path), path + "." + key);
}
std::optional<std::string> optText(const json& j, const char* key, const std::string& path) {
    const json* v = optional(j, key);
    if (!v) return std::nullopt;
    return text(*v, path + "." + key);
}
std::optional<double> optReal(const json& j, const char* key, const std::string& path) {
    const json* v = optional(j, key);
    if (!v) return std::nullopt;
    return real(*v, path + "." + key);
}
std::optional<std::int64_t> optInteger(const json& j, const char* key, const std::string& path) {
    const json* v = optional(j, key);
    if (!v) return std::nullopt;
    return integer(*v, path + "." + key);
}

// Errors name the list but not the element: a bad entry is reported as "segments.start" without an
// index, unlike on the writing side.
std::vector<PipelineOutput::Segment> readSegments(const json& v, const std::string& path) {
    std::vector<PipelineOutput::Segment> out;
    for (const auto& e : array(v, path)) {
        out.push_back(
            {reqReal(e, "start", path), reqReal(e, "end", path), reqText(e, "speaker", path)});
    }
    return out;
}

}  // namespace

// In the initialisers the name inside std::move is the parameter, not the member it shares its
// name with. These parameters are moved from, so the body relies on pipelineLines alone.
PipelineOutput::PipelineOutput(std::string caseID, Run run, std::optional<Audio> audio,
                               const std::vector<TranscriptLine>& pipelineLines,
                               Diarization diarization, Perf perf,
                               std::vector<std::string> warnings,
                               std::optional<std::vector<Speaker>> speakers)
    : case_(std::move(caseID)),
      run(std::move(run)),
      audio(std::move(audio)),
      diarization(std::move(diarization)),
      perf(std::move(perf)),
      warnings(std::move(warnings)),
      speakers(std::move(speakers)) {
    lines.reserve(pipelineLines.size());
    for (const TranscriptLine& l : pipelineLines) {
        Line line;
        line.id = l.id;
        line.track = std::string(rawValue(l.track));
        line.speaker = l.wireSpeaker();
        // Times are rounded here, when the line is copied, so the public lines already hold the
        // values that will be written.
        line.start = round3(l.span.start);
        line.end = round3(l.span.end);
        line.text = l.text;
        line.splitReason = std::string(rawValue(l.splitReason));
        line.asrComputeS = round3(l.asrComputeSeconds);
        // Guarded so that an unmeasured latency stays absent instead of turning into 0.
        if (l.latencySeconds) line.latencyS = round3(*l.latencySeconds);
        if (l.speakerSettleLatencySeconds) {
            line.speakerSettleLatencyS = round3(*l.speakerSettleLatencySeconds);
        }
        line.speakerId = l.speakerId;
        lines.push_back(std::move(line));
    }
}

// Rounds to three decimals, with halves going away from zero: 1.23456 becomes 1234.56, then 1235,
// then 1.235. NaN passes through and is refused later by number().
double PipelineOutput::round3(double value) {
    return std::round(value * 1000.0) / 1000.0;
}

// The default json type sorts object keys by name, so the order in which they are listed here does
// not affect the text. Optional parts are added afterwards and so leave no key when absent.
void to_json(json& j, const PipelineOutput& o) {
    json lines = json::array();
    for (std::size_t i = 0; i < o.lines.size(); ++i) {
        lines.push_back(encodeOutput(o.lines[i], "lines[" + std::to_string(i) + "]"));
    }
    j = json{{"schema_version", o.schemaVersion},
             {"case", o.case_},
             {"run", encodeOutput(o.run)},
             {"lines", std::move(lines)},
             {"diarization", encodeOutput(o.diarization)},
             {"perf", encodeOutput(o.perf)},
             {"warnings", o.warnings}};
    if (o.audio) j["audio"] = encodeOutput(*o.audio);
    if (o.speakers) {
        json speakers = json::array();
        for (std::size_t i = 0; i < o.speakers->size(); ++i) {
            speakers.push_back(
                encodeOutput((*o.speakers)[i], "speakers[" + std::to_string(i) + "]"));
        }
        j["speakers"] = std::move(speakers);
    }
}

// Fills the target field by field, so an exception can leave it partly changed. decode() reads
// into a local object and so never hands out a half-read report. Unknown keys are ignored.
void from_json(const json& j, PipelineOutput& o) {
    const std::string top = "report";
    o.schemaVersion = reqText(j, "schema_version", top);
    o.case_ = reqText(j, "case", top);

    const json& run = required(j, "run", top);
    o.run.tool = reqText(run, "tool", "run");
    o.run.toolVersion = optText(run, "tool_version", "run");
    o.run.gitSha = optText(run, "git_sha", "run");
    o.run.asrModel = reqText(run, "asr_model", "run");
    o.run.vad = reqText(run, "vad", "run");
    o.run.transcriber = reqText(run, "transcriber", "run");
    o.run.diarizer = reqText(run, "diarizer", "run");
    o.run.pacing = reqText(run, "pacing", "run");
    o.run.maxSegmentS = optReal(run, "max_segment_s", "run");
    // integer() is called on the raw value because there is no helper for a required integer.
    o.run.glossaryTerms = integer(required(run, "glossary_terms", "run"), "run.glossary_terms");
    o.run.startedAt = reqText(run, "started_at", "run");

    // Cleared first, as are the other optional parts and the lists below, so that reading into a
    // used object keeps nothing from its earlier contents.
    o.audio.reset();
    if (const json* audio = optional(j, "audio")) {
        // Needed because both members are optional: without it a string or a number here would
        // read as audio with no durations.
        if (!audio->is_object()) throw DecodingError("audio is not an object");
        o.audio = PipelineOutput::Audio{optReal(*audio, "me_s", "audio"),
                                        optReal(*audio, "others_s", "audio")};
    }

    o.lines.clear();
    for (const auto& l : array(required(j, "lines", top), "lines")) {
        PipelineOutput::Line line;
        line.id = reqText(l, "id", "line");
        line.track = reqText(l, "track", "line");
        line.speaker = reqText(l, "speaker", "line");
        line.start = reqReal(l, "start", "line");
        line.end = reqReal(l, "end", "line");
        line.text = reqText(l, "text", "line");
        line.splitReason = optText(l, "split_reason", "line");
        line.asrComputeS = optReal(l, "asr_compute_s", "line");
        line.latencyS = optReal(l, "latency_s", "line");
        line.speakerSettleLatencyS = optReal(l, "speaker_settle_latency_s", "line");
        line.speakerId = optInteger(l, "speaker_id", "line");
        o.lines.push_back(std::move(line));
    }

    const json& d = required(j, "diarization", top);
    o.diarization.numSpeakers =
        integer(required(d, "num_speakers", "diarization"), "diarization.num_speakers");
    o.diarization.relabelsAfterSettle = optInteger(d, "relabels_after_settle", "diarization");
    o.diarization.finalPassRelabels = optInteger(d, "final_pass_relabels", "diarization");
    o.diarization.segments = readSegments(required(d, "segments", "diarization"), "segments");
    o.diarization.mode = optText(d, "mode", "diarization");
    // Stays unset when the key is missing, while "mic_segments": [] gives a list that is present
    // but empty.
    o.diarization.micSegments.reset();
    if (const json* mic = optional(d, "mic_segments")) {
        o.diarization.micSegments = readSegments(*mic, "mic_segments");
    }
    o.diarization.liveSegments.reset();
    if (const json* live = optional(d, "live_segments")) {
        // Collected in a local list and moved in once all entries have been read.
        std::vector<PipelineOutput::TrackSegment> list;
        for (const auto& e : array(*live, "live_segments")) {
            list.push_back({reqText(e, "track", "live_segment"),
                            reqReal(e, "start", "live_segment"), reqReal(e, "end", "live_segment"),
                            reqText(e, "speaker", "live_segment")});
        }
        o.diarization.liveSegments = std::move(list);
    }

    const json& p = required(j, "perf", top);
    o.perf.loadS = optReal(p, "load_s", "perf");
    o.perf.wallS = reqReal(p, "wall_s", "perf");
    o.perf.audioS = reqReal(p, "audio_s", "perf");
    o.perf.rtf = reqReal(p, "rtf", "perf");
    o.perf.peakFootprintMb = reqReal(p, "peak_footprint_mb", "perf");
    o.perf.maxRssMb = optReal(p, "max_rss_mb", "perf");

    o.warnings.clear();
    for (const auto& w : array(required(j, "warnings", top), "warnings")) {
        o.warnings.push_back(text(w, "a warning"));
    }

    o.speakers.reset();
    if (const json* speakers = optional(j, "speakers")) {
        std::vector<PipelineOutput::Speaker> list;
        for (const auto& s : array(*speakers, "speakers")) {
            // A new object for each entry, so tracks and speech times do not carry over from the
            // speaker before.
            PipelineOutput::Speaker speaker;
            speaker.id = reqText(s, "id", "speaker");
            speaker.isMe = boolean(required(s, "is_me", "speaker"), "speaker.is_me");
            speaker.meEvidence = optText(s, "me_evidence", "speaker");
            speaker.meScore = optReal(s, "me_score", "speaker");
            for (const auto& t : array(required(s, "tracks", "speaker"), "speaker.tracks")) {
                speaker.tracks.push_back(text(t, "a speaker track"));
            }
            const json& speech = required(s, "speech_s", "speaker");
            if (!speech.is_object()) throw DecodingError("speaker.speech_s is not an object");
            // The keys are data here, not fixed names, so any track name is accepted and just the
            // seconds are checked.
            for (const auto& [track, seconds] : speech.items()) {
                speaker.speechS[track] = real(seconds, "speaker.speech_s." + track);
            }
            speaker.firstSeenS = reqReal(s, "first_seen_s", "speaker");
            speaker.background =
                boolean(required(s, "background", "speaker"), "speaker.background");
            list.push_back(std::move(speaker));
        }
        o.speakers = std::move(list);
    }
}

namespace {

// Text that is not valid UTF-8 is written with replacement characters
// rather than failing the whole report.
std::string scalarText(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The layout of json::dump with an indent of two, except that a fractional
// number is written in its shortest round-trip form, which the library's
// own formatting misses for some values (48.33430753035395 would gain a
// seventeenth digit).
void writeValue(const json& value, int depth, std::string& out) {
    // Members are indented one level deeper than the closing bracket: at depth 0 that is two
    // spaces against none.
    const std::string inner(static_cast<std::size_t>(2 * (depth + 1)), ' ');
    const std::string outer(static_cast<std::size_t>(2 * depth), ' ');
    if (value.is_object() || value.is_array()) {
        const bool object = value.is_object();
        // Without this an empty container would be spread over several lines, unlike in the
        // library's layout.
        if (value.empty()) {
            out += object ? "{}" : "[]";
            return;
        }
        out += object ? "{\n" : "[\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            out += inner;
            // key() may be called for objects only; on an array iterator it throws. Passing the
            // key through scalarText adds the quotes and escapes.
            if (object) out += scalarText(json(it.key())) + ": ";
            writeValue(*it, depth + 1, out);
        }
        out += "\n" + outer + (object ? "}" : "]");
    } else if (value.is_number_float()) {
        char text[32];
        // With no format given, to_chars picks the shortest text that reads back as the same
        // double. That takes at most 24 characters, so the buffer is large enough and the result
        // needs no error check.
        const auto result = std::to_chars(text, text + sizeof text, value.get<double>());
        out.append(text, result.ptr);
    } else {
        out += scalarText(value);
    }
}

}  // namespace

// Throws ReportEncodingError from to_json when a number is not finite, before any text has been
// produced.
std::string PipelineOutput::encoded() const {
    json j;
    to_json(j, *this);
    std::string out;
    writeValue(j, 0, out);
    return out;
}

PipelineOutput PipelineOutput::decode(const std::string& text) {
    json j;
    // Covers the parse alone, turning the library's exception into DecodingError; the field checks
    // in from_json throw that type themselves.
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw DecodingError(std::string("the report is not JSON: ") + e.what());
    }
    PipelineOutput output;
    from_json(j, output);
    return output;
}

}  // namespace OrvoDomain
