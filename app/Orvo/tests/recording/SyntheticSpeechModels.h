#pragma once
// A folder of speech models as a user might have them, for the tests that
// run the real app on them: every model a recording with the standard front
// end loads (the recognizer at the 0.6B 8-bit size, voice detection, the
// Community-1 speaker networks and the echo canceller), each in its
// repository's folder under its account's folder, with random weights at
// the exact keys and shapes the strict loaders accept. Nothing in it was
// trained: the recognizer's decoder is set so that whatever it hears, it
// writes one short line and ends.

#include <filesystem>
#include <string_view>

namespace Orvo::testing {

// What the recognizer writes for any stretch of audio, in any language and
// with any glossary: no output filter cuts it, and with two words it is too
// short to be taken for the other track's echo, so both tracks keep theirs.
inline constexpr std::string_view syntheticRecognizerLine = "planning call";

// Writes the models under `root` ("<root>/<account>/<repository>/…").
// Takes some seconds and about 1.3 GB.
void writeSyntheticSpeechModels(const std::filesystem::path& root);

}  // namespace Orvo::testing
