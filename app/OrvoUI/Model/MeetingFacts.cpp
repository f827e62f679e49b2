/*
 * Measures who spoke when in a transcript and writes the result as JSON that can stand inside a
 * page's script. Usable lines become time intervals sorted by start; these give the talk time and
 * turns per speaker, and then the spans of a timeline. Speakers are ordered by talk time, and each
 * span names its speaker by position in that order, so the order must be settled before the spans
 * are built. Long timelines are reduced to equal slices, and cited lines become moments in time.
 */
#include "OrvoUI/Model/MeetingFacts.h"

#include "OrvoUI/Model/UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

namespace OrvoUI::Model {
namespace {

constexpr double kLastLineSeconds = 5;
constexpr double kMaxLineSeconds = 30;
constexpr double kMinGapLineSeconds = 1;
constexpr double kMinLineSeconds = 0.5;
constexpr double kJoinGap = 2;
// More joined spans than this switch the timeline to slices, which give at most kSlices spans.
constexpr std::size_t kMaxSpans = 600;
constexpr std::int64_t kSlices = 300;
// Adjacent slices share an edge and join. In a 3600-second meeting a slice lasts 12 seconds, so an
// empty one between two others keeps them apart.
constexpr double kSliceJoinGap = 0.001;

// A NaN start would break the ordering that the sort relies on, and an infinite time would spoil
// the sums.
bool hasFiniteTimes(const TranscriptLine& line) {
    return std::isfinite(line.start()) && (!line.endSeconds || std::isfinite(*line.endSeconds));
}

bool hasVisibleWords(const TranscriptLine& line) {
    for (char32_t c : unicode::scalars(line.plainText(false))) {
        if (!unicode::isWhiteSpace(c)) return true;
    }
    return false;
}

// The pointer refers into the caller's lines, so it is valid only while that vector is left
// unchanged.
struct Interval {
    const TranscriptLine* line;
    double start;
    double end;
};

}  // namespace

std::optional<MeetingFacts> MeetingFacts::measure(const std::vector<TranscriptLine>& lines,
                                                  std::optional<double> recordingSeconds,
                                                  const std::vector<std::string>& cited,
                                                  const PersonLookup& person) {
    std::vector<Interval> intervals;
    for (const TranscriptLine& line : lines) {
        if (hasFiniteTimes(line) && hasVisibleWords(line)) {
            intervals.push_back({&line, line.start(), 0});
        }
    }
    // Stable, so lines with the same start keep their transcript order, which decides turns and
    // first appearance.
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const Interval& a, const Interval& b) { return a.start < b.start; });

    double lastEnd = -INFINITY;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        Interval& interval = intervals[i];
        const double next =
            i + 1 < intervals.size() ? intervals[i + 1].start : interval.start + kLastLineSeconds;
        // A line without an end lasts until the next start, but at least 1 and at most 30 seconds.
        // Starting at 10, it ends at 14 if the next line starts at 14, at 11 if that starts at
        // 10.2, and at 40 if that starts at 100.
        interval.end = interval.line->endSeconds
                           ? *interval.line->endSeconds
                           : std::min(interval.start + kMaxLineSeconds,
                                      std::max(next, interval.start + kMinGapLineSeconds));
        // This also covers given ends: one at or before the start still leaves half a second.
        interval.end = std::max(interval.end, interval.start + kMinLineSeconds);
        lastEnd = std::max(lastEnd, interval.end);
    }

    const double recording =
        recordingSeconds && std::isfinite(*recordingSeconds) ? *recordingSeconds : 0;
    // Talk that runs past the stated recording length extends the duration.
    const double duration = std::max(lastEnd, recording);
    if (intervals.empty() || !(duration > 0)) return std::nullopt;

    struct Talk {
        std::string key;
        double seconds = 0;
        std::int64_t turns = 0;
        std::size_t rank = 0;
    };
    std::vector<Talk> talk;  // by first-appearance rank
    std::unordered_map<std::string, std::size_t> rankOf;
    std::vector<std::size_t> intervalRank;
    std::int64_t turns = 0;
    const std::string* previousKey = nullptr;
    for (const Interval& interval : intervals) {
        const std::string& key = interval.line->speakerID;
        auto [it, isNew] = rankOf.try_emplace(key, talk.size());
        if (isNew) talk.push_back({key, 0, 0, talk.size()});
        Talk& entry = talk[it->second];
        entry.seconds += interval.end - interval.start;
        // The speakers A, A, B, A make three turns, two of them A's. The null pointer makes the
        // first line a turn even when its speaker ID is empty.
        if (!previousKey || *previousKey != key) {
            ++turns;
            ++entry.turns;
        }
        previousKey = &key;
        intervalRank.push_back(it->second);
    }

    std::vector<std::size_t> order(talk.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (talk[a].seconds != talk[b].seconds) return talk[a].seconds > talk[b].seconds;
        return talk[a].rank < talk[b].rank;
    });
    // The inverse of order: it turns a first-appearance rank into the index in facts.speakers that
    // the spans store.
    std::vector<std::int64_t> positionOfRank(talk.size());
    MeetingFacts facts;
    facts.duration = duration;
    facts.turns = turns;
    for (std::size_t position = 0; position < order.size(); ++position) {
        const Talk& entry = talk[order[position]];
        positionOfRank[order[position]] = static_cast<std::int64_t>(position);
        auto [name, slot] = person(entry.key);
        facts.speakers.push_back({entry.key, std::move(name), slot, entry.seconds, entry.turns});
    }

    std::vector<Span> spans;
    spans.reserve(intervals.size());
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        spans.push_back({positionOfRank[intervalRank[i]], intervals[i].start, intervals[i].end});
    }
    facts.spans = join(spans, kJoinGap);
    // Slicing starts from the unjoined spans, since joined ones would count the bridged pauses as
    // talk.
    if (facts.spans.size() > kMaxSpans) facts.spans = sliced(spans, duration, kSlices);

    std::unordered_map<std::string, double> startOf;
    // Lines without visible words are included here, so a citation of one still gets its moment.
    // For a repeated ID the first line with finite times wins.
    for (const TranscriptLine& line : lines) {
        if (hasFiniteTimes(line)) startOf.try_emplace(line.id, line.start());
    }
    std::unordered_set<std::string> seen;
    for (const std::string& id : cited) {
        // A line cited twice gives one moment, and an ID that matches no such line gives none.
        if (!seen.insert(id).second) continue;
        const auto it = startOf.find(id);
        if (it != startOf.end()) facts.moments.push_back({id, it->second});
    }
    std::stable_sort(facts.moments.begin(), facts.moments.end(),
                     [](const Moment& a, const Moment& b) { return a.at < b.at; });
    return facts;
}

// Only the last joined span is compared, so another speaker in between keeps two spans apart. With
// a gap of 2, 0 to 5 and 6.5 to 9 become 0 to 9; taking the larger end keeps a span that contains
// the next one whole.
std::vector<MeetingFacts::Span> MeetingFacts::join(const std::vector<Span>& spans, double gap) {
    std::vector<Span> joined;
    for (const Span& span : spans) {
        if (!joined.empty() && joined.back().speaker == span.speaker &&
            span.start - joined.back().end <= gap) {
            joined.back().end = std::max(joined.back().end, span.end);
        } else {
            joined.push_back(span);
        }
    }
    return joined;
}

std::vector<MeetingFacts::Span> MeetingFacts::sliced(const std::vector<Span>& spans,
                                                     double duration, std::int64_t count) {
    if (count < 1 || !(duration > 0) || !std::isfinite(duration)) return {};
    const double width = duration / static_cast<double>(count);
    // Talk per speaker position in each slice; ordered maps make the smaller
    // position win ties.
    std::vector<std::map<std::int64_t, double>> slices(static_cast<std::size_t>(count));
    for (const Span& span : spans) {
        if (!std::isfinite(span.start) || !std::isfinite(span.end)) continue;
        // The clamp puts a negative start into the first slice, so the index is valid before the
        // loop uses it.
        const double firstSlice =
            std::clamp(std::trunc(span.start / width), 0.0, static_cast<double>(count - 1));
        for (auto j = static_cast<std::int64_t>(firstSlice);
             j < count && width * static_cast<double>(j) < span.end; ++j) {
            // With slices of 12 seconds, a span from 10 to 30 adds 2 seconds to slice 0, 12 to
            // slice 1 and 6 to slice 2.
            const double overlap = std::min(width * static_cast<double>(j + 1), span.end) -
                                   std::max(width * static_cast<double>(j), span.start);
            if (overlap > 0) slices[static_cast<std::size_t>(j)][span.speaker] += overlap;
        }
    }
    std::vector<Span> result;
    for (std::int64_t i = 0; i < count; ++i) {
        const auto& totals = slices[static_cast<std::size_t>(i)];
        // Only positive overlaps create entries, so an empty map means silence and leaves a hole
        // in the timeline.
        if (totals.empty()) continue;
        auto dominant = totals.begin();
        for (auto it = totals.begin(); it != totals.end(); ++it) {
            if (it->second > dominant->second) dominant = it;
        }
        // The speaker with the most talk gets the full width of the slice, even if the talk filled
        // only part of it.
        result.push_back(
            {dominant->first, width * static_cast<double>(i), width * static_cast<double>(i + 1)});
    }
    return join(result, kSliceJoinGap);
}

std::string MeetingFacts::scriptJSON() const {
    const nlohmann::ordered_json json = *this;
    // The replace handler puts a replacement character for invalid UTF-8, where the default
    // handler would throw.
    return scriptSafeJSON(
        json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::string scriptSafeJSON(std::string_view text) {
    // These characters can only occur inside JSON strings here, where a
    // \u escape reads the same to the page but cannot close the script.
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            safe += "\\u003c";
        } else if (c == '>') {
            safe += "\\u003e";
        } else if (c == '&') {
            safe += "\\u0026";
        } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // In UTF-8, U+2028 and U+2029 are E2 80 A8 and E2 80 A9. Older JavaScript ends a line
            // at them even inside a string literal, so they are escaped too.
            safe += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            safe += c;
        }
    }
    return safe;
}

// The JSON library finds these overloads through the namespace of their argument types. A list of
// pairs that start with a string becomes an object, and ordered_json keeps the keys in the order
// written.
void to_json(nlohmann::ordered_json& json, const MeetingFacts::Speaker& speaker) {
    json = {{"id", speaker.id},
            {"name", speaker.name},
            {"slot", speaker.slot},
            {"seconds", speaker.seconds},
            {"turns", speaker.turns}};
}

void to_json(nlohmann::ordered_json& json, const MeetingFacts::Span& span) {
    json = {{"speaker", span.speaker}, {"start", span.start}, {"end", span.end}};
}

void to_json(nlohmann::ordered_json& json, const MeetingFacts::Moment& moment) {
    json = {{"line", moment.line}, {"at", moment.at}};
}

// Converting the three vectors calls the overloads above for each element.
void to_json(nlohmann::ordered_json& json, const MeetingFacts& facts) {
    json = {{"duration", facts.duration},
            {"speakers", facts.speakers},
            {"spans", facts.spans},
            {"turns", facts.turns},
            {"moments", facts.moments}};
}

}  // namespace OrvoUI::Model
