#pragma once
// One line of a transcript as the app stores and shows it, and the runs its
// text splits into. Text may carry marks: a glossary term between square
// brackets ("[e-KYC]") and a filler word between braces ("{Um, }so ..."), so
// that dropping fillers leaves clean text. Recognised speech never carries
// marks (the capture session turns brackets and braces into parentheses).

#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Track.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

struct LineSegment {
    enum class Kind { plain, glossary, filler };

    Kind kind = Kind::plain;
    std::string text{};

    bool operator==(const LineSegment&) const = default;
};

// Splits marked text into segments: "[" opens a glossary run and "{" a filler
// run while in plain text, and the matching closer ends it. Marks do not nest,
// empty marks give no segment, an unclosed mark still yields its text.
std::vector<LineSegment> segmentsOf(std::string_view text);

// The text without marks, with or without the filler words; no spacing is
// added or removed.
std::string plainTextOf(std::string_view text, bool includeFiller);

// Reads a "hh:mm:ss" display time as seconds: pieces between colons that read
// as integers are folded base 60, the others skipped ("a:30" gives 30).
std::int64_t secondsOfClockText(std::string_view time);

struct TranscriptLine {
    std::string id{};
    std::string time{};  // "%02d:%02d:%02d" from the start of the recording
    std::string speakerID{};
    LineLanguage language = LineLanguage::en;
    std::string text{};
    std::optional<double> startSeconds{};
    std::optional<double> endSeconds{};
    std::optional<Track> source{};
    std::optional<std::int64_t> speakerUID{};

    std::int64_t seconds() const { return secondsOfClockText(time); }
    // Exact start when known, else the whole-second display time.
    double start() const;
    // `time` without its first three characters: "00:12:34" gives "12:34".
    // Meant for lines in the first hour (later lines lose their hours).
    std::string shortTime() const;
    bool isSpeakerPending() const { return speakerID == "pending"; }
    // The line's source, else `me` for the user and room voices, else `others`.
    Track track() const;
    std::vector<LineSegment> segments() const { return segmentsOf(text); }
    std::string plainText(bool includeFiller) const { return plainTextOf(text, includeFiller); }

    bool operator==(const TranscriptLine&) const = default;
};

}  // namespace OrvoUI::Model
