#pragma once
// Recording files are written as fragmented M4A, so that a killed process
// leaves every whole fragment readable; readers of a fragmented file cannot
// tell the AAC encoder's priming from audio and play it 64 ms late. A closed
// or recovered file is therefore copied, packet for packet, into a plain M4A
// whose edit list skips the priming.

#include <cstdint>
#include <filesystem>

namespace platform::media {

// Whether the file is an MPEG-4 file made of movie fragments: a top-level
// "moof" box, or a movie box that announces fragments ("mvex"). False for a
// plain file and for anything that cannot be read.
bool isFragmentedMP4(const std::filesystem::path& file);

// Copies the file's one audio track, up to its last whole packet, into a
// plain M4A that skips `primingSamples` at its start, and puts the copy in
// the file's place once it is whole on disk ("<file>.partial", synced, then
// renamed over the file). Answers whether it did; on any failure the file is
// left as it was and no ".partial" stays behind.
bool replaceWithPlainM4A(const std::filesystem::path& file, std::int64_t primingSamples);

// The samples FFmpeg's AAC encoder puts before the first input sample of a
// mono stream at this rate; 0 when the encoder cannot be opened.
std::int64_t aacEncoderPriming(int sampleRate);

}  // namespace platform::media
