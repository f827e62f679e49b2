#pragma once
// What a meeting's transcript adds up to: lines, words, the languages of the
// words and each speaker's talk time. Measured on the lines' whole-second
// display times.

#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct MeetingStats {
    struct Talk {
        std::string speakerID{};
        std::int64_t seconds = 0;
        std::int64_t lines = 0;
        std::int64_t words = 0;
        double share = 0;  // of all speakers' talk time
        // Position of the speaker's first line among the sorted lines; breaks
        // ties in the talk order.
        std::int64_t order = 0;

        bool operator==(const Talk&) const = default;
    };

    struct LanguageShare {
        LineLanguage language = LineLanguage::en;
        double share = 0;  // of all words
    };

    std::int64_t durationSeconds = 0;  // as passed in
    std::int64_t lineCount = 0;
    std::int64_t wordCount = 0;              // filler words not counted
    std::vector<LanguageShare> languages{};  // larger share first
    std::vector<Talk> talk{};                // more talk time first

    // Each line counts from its second to the next line's (the last to the
    // larger of the duration and its second + 1), at least 1 and at most
    // `maxLineSeconds`.
    static MeetingStats compute(const std::vector<TranscriptLine>& lines,
                                std::int64_t durationSeconds, std::int64_t maxLineSeconds);

    // "VI 63% · EN 38%", or "—" without languages.
    std::string languagesLabel() const;

    // Language shares take no part: only which languages, in which order.
    bool operator==(const MeetingStats& other) const;
};

}  // namespace OrvoUI::Model
