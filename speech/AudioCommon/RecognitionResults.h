#pragma once
// What recognizers, aligners and streaming sessions report.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace AudioCommon {

// A word placed in audio by forced alignment; seconds from the audio's start.
struct AlignedWord {
    std::string text;
    float startTime = 0;
    float endTime = 0;
};

struct WordConfidence {
    std::string word;
    float confidence = 0;
    std::optional<double> startTime;
    std::optional<double> endTime;
};

struct TimedWord {
    std::string text;
    double startTime = 0;
    double endTime = 0;

    bool operator==(const TimedWord&) const = default;
};

struct TranscriptionResult {
    std::string text;
    std::optional<std::string> language;
    float confidence = 0;  // 0 when the recognizer gives no score
    std::optional<std::vector<WordConfidence>> words;
};

struct StreamingRecognitionUpdate {
    std::string text;
    bool isFinal = false;
    bool endOfUtterance = false;
    std::int64_t segmentIndex = 0;
    float confidence = 0;
    std::optional<std::string> language;
    std::optional<double> startTime;
    std::optional<double> endTime;
    std::vector<TimedWord> words;

    bool operator==(const StreamingRecognitionUpdate&) const = default;
};

}  // namespace AudioCommon
