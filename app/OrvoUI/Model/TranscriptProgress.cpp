/*
 * Turns the state of a waiting meeting's transcript into display words: a fraction becomes a
 * pending or percent label, and a kind of audio loss becomes a sentence.
 */
#include "OrvoUI/Model/TranscriptProgress.h"

#include <algorithm>
#include <string>

namespace OrvoUI::Model {

std::string transcriptProgressText(double fraction) {
    // The negated test also sends NaN here, so the cast below gets a number it can convert.
    if (!(fraction > 0)) return "Transcript pending";
    // The cast cuts off the decimals: 0.999 reads 99%, and 0.004 reads 0%.
    const auto percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    return "Transcribing \u00B7 " + std::to_string(percent) + "%";
}

std::string transcriptLossBody(AudioLoss loss, std::string_view eachTrack) {
    switch (loss) {
        case AudioLoss::gone:
            return std::string(transcriptLostBody);
        case AudioLoss::unreadable:
            if (eachTrack.empty()) return std::string(transcriptUnreadableBody);
            return std::string(eachTrack) + ", so no transcript can be made.";
        case AudioLoss::none:
            break;
    }
    return {};
}

std::optional<double> waitingTranscriptFraction(const std::map<std::string, double>& progress,
                                                const std::string& meetingID) {
    const auto found = progress.find(meetingID);
    if (found == progress.end()) return std::nullopt;
    return found->second > 0 ? std::min(found->second, 1.0) : 0.0;
}

}  // namespace OrvoUI::Model
