/*
 * Turns pipeline speaker labels into string keys, and those keys into names, persons and slots.
 * SpeakerKeys answers for the keys except "others", which is settled here before it is asked. The
 * text and timeline helpers are pure: one replaces brackets byte by byte, the other sorts, joins
 * and then scales spans. The only lasting state is the four key strings, each built at its first
 * use.
 */
#include "OrvoCapture/LineMapping.h"

#include "OrvoUI/Model/RoomSpeaker.h"
#include "OrvoUI/Model/SpeakerKeys.h"

#include <algorithm>
#include <cmath>

namespace OrvoCapture {

namespace CaptureSpeaker {

const std::string& me() {
    static const std::string key(OrvoUI::Model::SpeakerKeys::me);
    return key;
}
const std::string& others() {
    static const std::string key("others");
    return key;
}
const std::string& pending() {
    static const std::string key(OrvoUI::Model::SpeakerKeys::pending);
    return key;
}
const std::string& unknown() {
    static const std::string key(OrvoUI::Model::SpeakerKeys::unknown);
    return key;
}

// The label's unknown kind gives the "others" key, not the one unknown() returns. The return after
// the switch serves a value outside the enumeration.
std::string id(const OrvoDomain::SpeakerLabel& label) {
    switch (label.kind()) {
        case OrvoDomain::SpeakerLabel::Kind::me:
            return me();
        case OrvoDomain::SpeakerLabel::Kind::unknown:
            return others();
        case OrvoDomain::SpeakerLabel::Kind::speaker:
            return OrvoUI::Model::SpeakerKeys::speaker(label.number());
    }
    return others();
}

std::string id(const OrvoDomain::TranscriptLine& line) {
    if (line.roomSpeaker) return OrvoUI::Model::RoomSpeaker::id(*line.roomSpeaker);
    return id(line.speaker);
}

// A key without a default name comes back unchanged, so callers need no failure case.
std::string defaultName(std::string_view key) {
    if (key == others()) return "Others";
    if (auto name = OrvoUI::Model::SpeakerKeys::defaultName(key)) return *name;
    return std::string(key);
}

std::optional<OrvoUI::Model::Person> person(std::string_view key,
                                            const std::optional<std::string>& name) {
    if (key == others()) {
        return OrvoUI::Model::Person{others(), name.value_or("Others"), "\u2026",
                                     "Speaker not settled yet", 1};
    }
    return OrvoUI::Model::SpeakerKeys::person(key, name);
}

std::optional<std::int64_t> index(std::string_view key) {
    return OrvoUI::Model::SpeakerKeys::speakerNumber(key);
}

std::int64_t slot(std::string_view key) {
    return OrvoUI::Model::SpeakerKeys::slot(key);
}

}  // namespace CaptureSpeaker

namespace LineText {

// Changing single bytes keeps UTF-8 intact, since ASCII values never occur inside a multi-byte
// sequence. The length stays the same.
std::string sanitize(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '[' || c == '{') c = '(';
        if (c == ']' || c == '}') c = ')';
    }
    return out;
}

}  // namespace LineText

namespace Timeline {

namespace {

double fraction(double value, double total) {
    const double f = value / total;
    if (!(f >= 0)) return 0;  // negative or not a number
    return std::min(f, 1.0);
}

}  // namespace

// With total 100 and joinGap 1, A 0-10, A 10.5-20 and B 20-30 give A 0-0.2 and B 0.2-0.3.
std::vector<OrvoUI::Model::TimelineSegment> segments(
    const std::vector<std::pair<std::string, OrvoDomain::TimeSpan>>& spans, double total,
    double joinGap) {
    // The negated test also turns away a total that is not a number.
    if (!(total > 0)) return {};
    auto sorted = spans;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.start < b.second.start; });
    struct Entry {
        std::string id;
        double start;
        double end;
    };
    std::vector<Entry> entries;
    for (const auto& [id, span] : sorted) {
        if (!entries.empty() && entries.back().id == id &&
            span.start - entries.back().end <= joinGap) {
            // A span may lie inside the one before: 0-10 followed by 2-5 must still end at 10.
            entries.back().end = std::max(entries.back().end, span.end);
        } else {
            entries.push_back({id, span.start, span.end});
        }
    }
    std::vector<OrvoUI::Model::TimelineSegment> result;
    for (const Entry& entry : entries) {
        const double start = fraction(entry.start, total);
        const double end = fraction(entry.end, total);
        // Drops empty stretches and those wholly beyond total, whose two ends are both clamped to
        // 1.
        if (end > start) result.push_back({entry.id, start, end});
    }
    return result;
}

}  // namespace Timeline

}  // namespace OrvoCapture
