/*
 * Splits marked text into runs and derives a line's plain text, times and track from its stored
 * fields. One scanner finds the marks, and the plain text is built from its runs, so both read
 * brackets and braces alike.
 */
#include "OrvoUI/Model/TranscriptLine.h"

#include "OrvoUI/Model/RoomSpeaker.h"
#include "OrvoUI/Model/TextNumbers.h"
#include "OrvoUI/Model/UnicodeText.h"

namespace OrvoUI::Model {

std::vector<LineSegment> segmentsOf(std::string_view text) {
    using Kind = LineSegment::Kind;
    std::vector<LineSegment> segments;
    Kind kind = Kind::plain;
    std::string buffer;
    // Stores the run under the old kind before changing it, so "[e-KYC] ok" gives glossary
    // "e-KYC", then plain " ok".
    auto switchTo = [&](Kind next) {
        if (!buffer.empty()) segments.push_back({kind, std::move(buffer)});
        buffer.clear();
        kind = next;
    };
    // Whole characters: a bracket carrying a combining mark is ordinary text.
    for (std::string_view c : unicode::graphemes(text)) {
        if (c == "[" && kind == Kind::plain) {
            switchTo(Kind::glossary);
        } else if (c == "]" && kind == Kind::glossary) {
            switchTo(Kind::plain);
        } else if (c == "{" && kind == Kind::plain) {
            switchTo(Kind::filler);
        } else if (c == "}" && kind == Kind::filler) {
            switchTo(Kind::plain);
        } else {
            // Also takes brackets and braces that do not fit the current run: "[a{b]" is one
            // glossary run "a{b", and a stray "]" stays in plain text.
            buffer.append(c);
        }
    }
    if (!buffer.empty()) segments.push_back({kind, std::move(buffer)});
    return segments;
}

std::string plainTextOf(std::string_view text, bool includeFiller) {
    std::string out;
    for (const LineSegment& segment : segmentsOf(text)) {
        if (!includeFiller && segment.kind == LineSegment::Kind::filler) continue;
        out += segment.text;
    }
    return out;
}

std::int64_t secondsOfClockText(std::string_view time) {
    return foldBase60(time).value_or(0);
}

double TranscriptLine::start() const {
    return startSeconds ? *startSeconds : static_cast<double>(seconds());
}

std::string TranscriptLine::shortTime() const {
    const std::vector<std::string_view> characters = unicode::graphemes(time);
    std::string out;
    // Counts characters, not bytes; a time of three or fewer gives "".
    for (std::size_t i = 3; i < characters.size(); ++i) out.append(characters[i]);
    return out;
}

Track TranscriptLine::track() const {
    // A recorded source outranks whatever the speaker key suggests.
    if (source) return *source;
    if (speakerID == "me") return Track::me;
    if (RoomSpeaker::number(speakerID)) return Track::me;
    return Track::others;
}

}  // namespace OrvoUI::Model
