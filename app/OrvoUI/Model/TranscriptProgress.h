#pragma once
// How a meeting recorded without its speech models tells how far the
// transcript made from its audio has got: "Transcript pending" before the
// work starts, then "Transcribing · 42%". The meetings list and the
// meeting's own screen say it alike.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

std::string transcriptProgressText(double fraction);

// What stands in for the transcript of a recording or a meeting that waits
// for the speech models: no promise of lines that cannot come yet.
inline constexpr std::string_view transcriptPendingNote =
    "Transcript pending \u2014 install speech models to transcribe";
inline constexpr std::string_view transcriptPendingTitle = "Transcript pending";
inline constexpr std::string_view transcriptPendingBody =
    "Install speech models to transcribe. The audio is kept, and its transcript is made once "
    "they are installed.";
// Once the audio of a meeting that waits is gone: nothing is left to make
// its transcript from.
inline constexpr std::string_view transcriptLostTitle = "No transcript";
inline constexpr std::string_view transcriptLostBody =
    "Its audio isn\u2019t on this computer, so no transcript can be made.";

// The fraction of a meeting among those waiting (AppModel's
// transcriptProgress), clamped to 0...1; none when it waits for nothing.
std::optional<double> waitingTranscriptFraction(const std::map<std::string, double>& progress,
                                                const std::string& meetingID);

}  // namespace OrvoUI::Model
