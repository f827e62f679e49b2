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
// Its files are there, but the player found nothing in them it can decode.
inline constexpr std::string_view transcriptUnreadableBody =
    "Its audio files can\u2019t be read, so no transcript can be made.";

// Why no transcript can be made from a meeting's audio: it is gone
// (deleted, in the trash until an undo, never written, or its files missing
// on disk), or the player found nothing it can decode in its files.
enum class AudioLoss { none, gone, unreadable };

// Why no transcript can be made from audio lost as `loss`, "" for none.
// `eachTrack` (PlayerContext's eachTrackLost) stands in for "Its audio
// files" when the tracks of unreadable audio were lost in different ways.
std::string transcriptLossBody(AudioLoss loss, std::string_view eachTrack);

// The fraction of a meeting among those waiting (AppModel's
// transcriptProgress), clamped to 0...1; none when it waits for nothing.
std::optional<double> waitingTranscriptFraction(const std::map<std::string, double>& progress,
                                                const std::string& meetingID);

}  // namespace OrvoUI::Model
