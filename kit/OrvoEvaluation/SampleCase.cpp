/*
 * Builds a small reference case out of a fixed script. A child process speaks each line into a
 * scratch WAV, which is loaded back, trimmed and given a start and end on a running clock. A
 * second pass lays the utterances out on two tracks of equal length and writes the same times to
 * the JSON and RTTM references, so audio and references come from one list.
 */
#include "OrvoEvaluation/SampleCase.h"

#include "OrvoAudio/AudioFileDecoder.h"

#include "Files/Files.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

extern char** environ;

namespace OrvoEvaluation {

namespace fs = std::filesystem;

namespace {

// Has to agree with the integer rate handed to writeWAV below; it is a double because it takes
// part in arithmetic on seconds.
constexpr double rate = 16000;
constexpr double gapSeconds = 0.6;   // silence between two lines
constexpr double leadSeconds = 0.5;  // before the first line and after the last

// Speaks `text` into a WAV file with espeak-ng, run directly (no shell).
void speak(const ScriptLine& line, const fs::path& wav) {
    // These strings own the characters argv points to, so they must outlive the spawn and stay
    // unchanged once argv is filled. The "--" ends the options, so a text beginning with a dash is
    // still spoken.
    std::vector<std::string> arguments = {"espeak-ng", "-v",         line.voice, "-s",     "150",
                                          "-w",        wav.string(), "--",       line.text};
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0) {
        throw SampleCaseError("espeak-ng is not installed");
    }
    int status = 0;
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a child
    // killed by a signal counts as a failure too.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw SampleCaseError("espeak-ng failed on \"" + line.text + "\"");
    }
}

// The utterance without the synthesiser's leading and trailing silence.
std::vector<float> trimmed(std::vector<float> samples) {
    auto loud = [](float x) { return std::fabs(x) > 0.01f; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    // base() of the reverse iterator points one past the last loud sample. For 0, 0.5, 0, 0.2, 0
    // the range is indexes 1 to 4, end excluded, and the quiet sample inside is kept. With nothing
    // loud, first is the end and last the beginning, hence the test below.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    if (first >= last) return {};
    return std::vector<float>(first, last);
}

// Milliseconds, used for the RTTM only; reference.json gets the unrounded values.
std::string seconds(double value) {
    return fmt::format("{:.3f}", value);
}

}  // namespace

const std::vector<ScriptLine>& sampleScript() {
    static const std::vector<ScriptLine> script = {
        {"ben", false, "en-gb", "Hi Ana, can you hear me clearly?"},
        {"ana", true, "en-us", "Yes Ben, I can hear you. Shall we review the Orvo release?"},
        {"ben", false, "en-gb", "Sure. The diarization fixes are ready for testing."},
        {"ana", true, "en-us", "Great, let us ship them on Friday."},
        {"ben", false, "en-gb", "Friday works. I will tell the team."},
    };
    return script;
}

void makeSampleCase(const fs::path& folder) {
    fs::create_directories(folder);
    // Reused for every line, so an utterance has to be loaded before the next one is spoken.
    const fs::path scratch = folder / ".utterance.wav";

    struct Placed {
        // Points into the static script, which outlives this list.
        const ScriptLine* line;
        double start, end;
        std::vector<float> samples;
    };
    std::vector<Placed> placed;
    double cursor = leadSeconds;
    for (const auto& line : sampleScript()) {
        speak(line, scratch);
        std::vector<float> samples = trimmed(OrvoAudio::AudioFileDecoder::load(scratch));
        // Times on whole samples, so the reference matches the audio exactly.
        const double start = std::round(cursor * rate) / rate;
        // If the first utterance trims to 32000 samples, it runs from 0.5 to 2.5 and the next one
        // starts at 3.1.
        const double end = start + static_cast<double>(samples.size()) / rate;
        placed.push_back({&line, start, end, std::move(samples)});
        cursor = end + gapSeconds;
    }
    fs::remove(scratch);

    // The clock stands one gap past the last line, so that gap is swapped for the closing silence:
    // a last end of 10.0 leaves the cursor at 10.6 and gives tracks of about 10.5 seconds.
    const auto total =
        static_cast<std::size_t>(std::ceil((cursor - gapSeconds + leadSeconds) * rate));
    std::vector<float> me(total, 0.0f), others(total, 0.0f);
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    std::string rttm;
    int number = 0;
    for (const auto& p : placed) {
        auto& track = p.line->onMicrophone ? me : others;
        // start is a whole sample divided by the rate, so rounding recovers that sample; a plain
        // cast could land one lower after a floating-point error.
        const auto offset = static_cast<std::size_t>(std::llround(p.start * rate));
        std::copy(p.samples.begin(), p.samples.end(),
                  track.begin() + static_cast<std::ptrdiff_t>(offset));
        lines.push_back({{"id", "L" + std::to_string(++number)},
                         {"track", p.line->onMicrophone ? "me" : "others"},
                         {"speaker", p.line->speaker},
                         {"start", p.start},
                         {"end", p.end},
                         {"lang", "en"},
                         {"text", p.line->text}});
        rttm += "SPEAKER sample-conversation 1 " + seconds(p.start) + " " +
                seconds(p.end - p.start) + " <NA> <NA> " + p.line->speaker + " <NA> <NA>\n";
    }
    OrvoAudio::AudioFileDecoder::writeWAV(me, 16000, folder / "me.wav");
    OrvoAudio::AudioFileDecoder::writeWAV(others, 16000, folder / "others.wav");
    const nlohmann::ordered_json reference = {
        {"schema_version", "1"},
        {"case", "sample-conversation"},
        {"tracks", {{"me", "me.wav"}, {"others", "others.wav"}}},
        {"lines", lines}};
    platform::files::AtomicWriteOptions options;
    options.mode = 0644;
    platform::files::writeAtomically(folder / "reference.rttm", rttm, options);
    platform::files::writeAtomically(folder / "glossary.txt", std::string("Orvo\ndiarization\n"),
                                     options);
    // Written last: its presence marks a complete case.
    platform::files::writeAtomically(folder / "reference.json", reference.dump(2) + "\n", options);
}

}  // namespace OrvoEvaluation
