#pragma once
// How a meeting recorded without its speech models tells how far the
// transcript made from its audio has got: "Transcript pending" before the
// work starts, then "Transcribing · 42%". The meetings list and the
// meeting's own screen say it alike.

#include <map>
#include <optional>
#include <string>

namespace OrvoUI::Model {

std::string transcriptProgressText(double fraction);

// The fraction of a meeting among those waiting (AppModel's
// transcriptProgress), clamped to 0...1; none when it waits for nothing.
std::optional<double> waitingTranscriptFraction(const std::map<std::string, double>& progress,
                                                const std::string& meetingID);

}  // namespace OrvoUI::Model
