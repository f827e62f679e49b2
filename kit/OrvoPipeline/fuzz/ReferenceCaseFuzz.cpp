// Feeds an arbitrary case folder to the reference case loader: the input's
// parts (see FuzzInput.h) are reference.json, reference.rttm and
// glossary.txt, beside an empty "me.wav". Besides crashes, sanitizer reports
// and errors of other types than the loader's, it checks that every track
// file it accepts lies inside the folder and that the RTTM turns it reads
// are those the RTTM reader gives for the same UTF-8 text, all with finite
// times.

#include "Fuzzing/FuzzInput.h"
#include "OrvoDomain/DecodingError.h"
#include "OrvoPipeline/PipelineError.h"
#include "OrvoPipeline/ReferenceCase.h"
#include "Text/Text.h"

#include <cmath>
#include <filesystem>

using namespace OrvoPipeline;
using platform::fuzzing::broken;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::fuzzing::ScratchFolder folder("reference-case");
    const auto parts = platform::fuzzing::parts(data, size, 3);
    folder.reset();
    folder.write("reference.json", parts[0]);
    folder.write("reference.rttm", parts[1]);
    folder.write("glossary.txt", parts[2]);
    folder.write("me.wav", "");
    fs::create_directories(folder.path() / "audio");
    folder.write("audio/others.wav", "");

    const auto turns = RTTMEntry::parse(parts[1]);
    for (const auto& turn : turns) {
        if (!std::isfinite(turn.span.start) || !std::isfinite(turn.span.end))
            broken("an RTTM turn with a time that is not finite");
    }
    ReferenceCase loaded;
    try {
        loaded = ReferenceCase::load(folder.path());
    } catch (const PipelineError&) {
        return 0;
    } catch (const OrvoDomain::DecodingError&) {
        return 0;
    }
    const fs::path inside = fs::canonical(folder.path());
    for (const auto& [track, file] : loaded.trackFiles) {
        const fs::path real = fs::canonical(file);
        const auto relative = real.lexically_relative(inside);
        if (relative.empty() || *relative.begin() == "..")
            broken("a track file outside the case folder: " + file.string());
    }
    // Text that is not UTF-8 is no RTTM file at all.
    const bool readable = platform::text::isValidUtf8(parts[1]);
    if (loaded.rttm != (readable ? turns : std::vector<RTTMEntry>{}))
        broken("the case's turns differ from the RTTM reader's");
    return 0;
}
