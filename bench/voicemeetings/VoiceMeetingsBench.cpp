// Runs the installed speech models over test meetings as a recording runs
// them (voice detection, recognizer, unified speakers) and prints, per
// meeting: real-time factor, word error rate on each track and on both,
// diarization error rate with a 0.25 s collar and without, the speakers
// found against those of the reference, and the call-track lines that only
// echo the user's own voice.
//
// usage: voicemeetings_bench CASES_FOLDER --engine FILE [--language CODE]
//   CASES_FOLDER holds reference cases (scripts/make-voice-meetings makes them);
//   FILE is the build's orvo-engine.so.
#include "OrvoEvaluation/Evaluation.h"
#include "OrvoEvaluation/EvaluationOptions.h"
#include "OrvoEvaluation/Scoring.h"
#include "OrvoPipeline/ReferenceCase.h"
#include "ZadidiRIR/DiarizationErrorRate.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace OrvoEvaluation;
using OrvoDomain::Track;

namespace {

// The resolution is shared by both diarization scores below, so the two DER columns differ only by
// the collar.
constexpr float collar = 0.25f;
constexpr float resolution = 0.01f;

// The reference's speakers and the run's, each numbered by first
// appearance, for the scoring's integer ids.
std::vector<AudioCommon::DiarizedSegment> numbered(
    const std::vector<std::pair<OrvoDomain::TimeSpan, std::string>>& turns) {
    std::map<std::string, std::int64_t> ids;
    std::vector<AudioCommon::DiarizedSegment> segments;
    for (const auto& [span, speaker] : turns) {
        // The map's size is read before the insertion, so a new speaker gets the next free id,
        // while a known one leaves the map alone and returns the id it already has. Turns by B, A,
        // B come out as 0, 1, 0.
        const auto id = ids.emplace(speaker, static_cast<std::int64_t>(ids.size())).first->second;
        segments.push_back({static_cast<float>(span.start), static_cast<float>(span.end), id});
    }
    return segments;
}

std::string percent(double fraction) {
    return fmt::format("{:5.1f} %", 100.0 * fraction);
}

// Exit status 2 marks a wrong command line, apart from the 1 of an empty cases folder or a failed
// meeting.
int usage() {
    fmt::print(stderr, "usage: voicemeetings_bench CASES_FOLDER --engine FILE [--language CODE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<fs::path> cases, engine;
    std::optional<std::string> language;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option that comes last, with no value after it, fails this test and the next, and its
        // dash keeps it from being taken as the folder, so it ends in the usage text. A second
        // folder ends there too.
        if (argument == "--engine" && i + 1 < argc) {
            engine = argv[++i];
        } else if (argument == "--language" && i + 1 < argc) {
            language = argv[++i];
        } else if (!argument.starts_with("-") && !cases) {
            cases = argument;
        } else {
            return usage();
        }
    }
    if (!cases || !engine) return usage();

    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(*cases)) {
        // A plain file among the entries has no reference.json beneath it, so it is passed over
        // like a folder without one.
        if (fs::is_regular_file(entry.path() / "reference.json")) folders.push_back(entry.path());
    }
    // Directory iteration has no promised order; sorting keeps the rows of two runs comparable
    // line by line.
    std::sort(folders.begin(), folders.end());
    if (folders.empty()) {
        fmt::print(stderr, "voicemeetings_bench: no reference case in {}\n", cases->string());
        return 1;
    }

    fmt::print("{:<22} {:>7} {:>6} {:>8} {:>8} {:>8} {:>9} {:>8} {:>9} {:>7}\n", "meeting",
               "audio s", "RTF", "WER me", "WER call", "WER all", "DER 0.25", "DER 0", "speakers",
               "echoes");
    // Gathers the word errors of the meetings, so the last line's rate is taken over the pooled
    // words and a long meeting weighs more than a short one.
    WordErrors allWords;
    int failures = 0;
    for (const fs::path& folder : folders) {
        // The try block sits inside the loop so that one meeting's exception costs only its own
        // row and the remaining meetings still run.
        try {
            EvaluationOptions options;
            options.caseFolder = folder;
            options.transcriber = EvaluationOptions::Transcriber::recognizer;
            options.vad = EvaluationOptions::VoiceActivity::model;
            options.diarizer = EvaluationOptions::Diarizer::unified;
            options.engine = engine;
            // Stays unset when the command line gave no language.
            options.language = language;
            const auto reference = OrvoPipeline::ReferenceCase::load(folder);
            const auto run = evaluate(options);
            const TranscriptScore words = scoreTranscript(reference, run);
            allWords += words.all;

            // Both sides are brought to the same span and name pairs, so one numbering function
            // serves the reference and the run.
            std::vector<std::pair<OrvoDomain::TimeSpan, std::string>> said, found;
            for (const auto& turn : reference.rttm) said.emplace_back(turn.span, turn.speaker);
            for (const auto& segment : run.diarization.segments)
                found.emplace_back(OrvoDomain::TimeSpan{segment.start, segment.end},
                                   segment.speaker);
            // The two sides are numbered apart, so id 0 in one need not be the same person as id 0
            // in the other. The optimal mapping pairs them up before errors are counted.
            const auto ref = numbered(said), hyp = numbered(found);
            const auto withCollar =
                ZadidiRIR::computeDERWithOptimalMapping(ref, hyp, collar, resolution);
            const auto exact = ZadidiRIR::computeDERWithOptimalMapping(ref, hyp, 0, resolution);
            // A set, because a speaker has many turns: turns by A, B, A count as two speakers.
            std::set<std::string> speakersSaid;
            for (const auto& [span, speaker] : said) speakersSaid.insert(speaker);

            // A track without a score prints a dash, which keeps it distinct from a track scored
            // at 0.0 %.
            auto track = [&](Track t) {
                auto it = words.byTrack.find(t);
                return it == words.byTrack.end() ? std::string("-") : percent(it->second.rate());
            };
            // The widths repeat those of the heading and must change with them. The speakers
            // column is split: 4 places, " / " and 2 places fill the heading's 9, found first and
            // reference second.
            fmt::print(
                "{:<22} {:>7.1f} {:>6.3f} {:>8} {:>8} {:>8} {:>9} {:>8} {:>4} / {:<2} {:>7}\n",
                folder.filename().string(), run.perf.audioS, run.perf.rtf, track(Track::me),
                track(Track::others), percent(words.all.rate()), percent(withCollar.der()),
                percent(exact.der()), run.diarization.numSpeakers, speakersSaid.size(),
                words.echoedLines);
        } catch (const std::exception& error) {
            ++failures;
            fmt::print("{:<22} failed: {}\n", folder.filename().string(), error.what());
        }
    }
    fmt::print("all meetings: WER {} over {} words\n", percent(allWords.rate()),
               allWords.referenceWords);
    return failures == 0 ? 0 : 1;
}
