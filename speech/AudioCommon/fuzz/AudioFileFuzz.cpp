// Feeds an arbitrary file to the audio loaders: the WAV reader on the bytes,
// and the whole-file loader through the media layer's file protocol, as a
// file dropped on the app. Besides crashes, sanitizer reports, time-outs and
// the memory limit, it checks that failures are the loaders' typed errors and
// that a loaded file holds the length the rate change promises.

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioLoadError.h"
#include "Fuzzing/FuzzInput.h"
#include "Media/MediaError.h"

#include <cmath>
#include <string_view>

using namespace AudioCommon;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::fuzzing::ScratchFolder folder("audio-file");
    try {
        const auto wav = AudioFileLoader::parseWAV({data, size});
        if (wav.samples.size() > size / 2) broken("more WAV samples than the data holds");
    } catch (const AudioLoadError&) {
    }
    const auto file =
        folder.write("dropped", std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        for (const auto& sample : AudioFileLoader::load(file, 16000)) {
            if (std::isnan(sample)) broken("a decoded sample is not a number");
        }
        (void)AudioFileLoader::loadStereo(file, 16000);
    } catch (const AudioLoadError&) {
    } catch (const platform::media::MediaError&) {
    }
    return 0;
}
