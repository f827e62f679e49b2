/*
 * Runs one reference case through the recording pipeline and turns the result into a report with
 * timings and memory use. evaluate() loads the case, adds one file source per track, then fills
 * the runner's voice activity, transcription and diarization stages from real models, saved
 * replays or oracles built from the reference. The sources and stages must all be in place before
 * runner.run(), which does the work in one call. What it returns is then copied into the report's
 * sections by the helpers above evaluate(). writeReport() is a separate step, so a caller can
 * inspect a report without saving it.
 */
#include "OrvoEvaluation/Evaluation.h"

#include "OrvoEngine/EngineModule.h"
#include "OrvoPipeline/Oracles.h"
#include "OrvoPipeline/PipelineRunner.h"
#include "OrvoPipeline/ReferenceCase.h"
#include "OrvoPipeline/Replay.h"

#include "OrvoAudio/Clock.h"
#include "OrvoAudio/FileAudioSource.h"

#include "Files/Files.h"

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <set>

namespace OrvoEvaluation {

using OrvoDomain::PipelineOutput;
using OrvoDomain::Track;
using namespace OrvoPipeline;

namespace {

constexpr const char* toolVersion = "0.1";
constexpr double sampleRate = 16000;

// The time is UTC at whole-second resolution, as the literal Z promises; the twenty characters and
// the terminator fit the buffer.
std::string nowRFC3339() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The process's peak resident memory so far, in MiB.
double peakResidentMB() {
    std::ifstream status("/proc/self/status");
    // The line reads like "VmHWM:   204800 kB". Six characters of label are cut off, and stod
    // skips the blanks and stops at the unit, so this example gives 200. Without such a line the
    // answer is 0.
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

double maxRSSMB() {
    // Zeroed first, so a failed call reports 0 rather than stack contents.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The reference turns of the people heard in the call audio: the speakers
// of its reference lines, or every turn when the lines name none of them.
std::vector<RTTMEntry> callTurns(const ReferenceCase& reference) {
    std::set<std::string> speakers;
    for (const auto& line : reference.linesOn(Track::others)) speakers.insert(line.speaker);
    std::vector<RTTMEntry> turns;
    for (const auto& entry : reference.rttm) {
        if (speakers.count(entry.speaker)) turns.push_back(entry);
    }
    // With lines naming A and B and turns by A, B and C, C's turns are dropped. An empty selection
    // means the lines and the turns share no speaker name, and then the whole reference is better
    // than no turns at all.
    return turns.empty() ? reference.rttm : turns;
}

std::vector<PipelineOutput::Segment> segments(const std::vector<MappedSpan>& spans) {
    std::vector<PipelineOutput::Segment> out;
    for (const auto& span : spans) {
        // The label is built from the display number, so spans of one display share one speaker:
        // display 2 becomes "spk_2". Times are rounded to three decimals.
        out.push_back({PipelineOutput::round3(span.span.start),
                       PipelineOutput::round3(span.span.end),
                       "spk_" + std::to_string(span.display)});
    }
    return out;
}

// Only a unified run yields identities; any other run answers nullopt, which keeps "not
// applicable" apart from an empty list of people.
std::optional<std::vector<PipelineOutput::Speaker>> speakers(const PipelineRunner::Result& result) {
    if (!result.unified) return std::nullopt;
    std::vector<PipelineOutput::Speaker> out;
    for (const auto& identity : result.speakers) {
        PipelineOutput::Speaker speaker;
        speaker.id = std::to_string(identity.id);
        speaker.isMe = identity.isMe;
        // Without evidence both meEvidence and meScore stay unset, so a score never appears
        // without the kind it belongs to.
        if (identity.meEvidence) {
            speaker.meEvidence =
                identity.meEvidence->kind == OrvoDomain::MeEvidence::Kind::voiceprint
                    ? "voiceprint"
                    : "near_field";
            speaker.meScore = identity.meEvidence->value;
        }
        for (Track track : identity.tracks())
            speaker.tracks.emplace_back(OrvoDomain::rawValue(track));
        for (const auto& [track, seconds] : identity.speechSeconds) {
            speaker.speechS[std::string(OrvoDomain::rawValue(track))] = seconds;
        }
        speaker.firstSeenS = identity.firstSeen;
        speaker.background = identity.isBackground;
        out.push_back(std::move(speaker));
    }
    return out;
}

}  // namespace

PipelineOutput evaluate(const EvaluationOptions& options) {
    const ReferenceCase reference = ReferenceCase::load(options.caseFolder, options.glossary);
    const std::string startedAt = nowRFC3339();
    // The clock starts after the case is parsed but before the engine opens, so the wall time
    // includes loading the models.
    const auto started = std::chrono::steady_clock::now();

    auto clock = std::make_shared<OrvoAudio::SystemClock>();
    PipelineRunner runner;
    PipelineOutput::Audio audio;
    double audioSeconds = 0;
    for (const auto& [track, file] : reference.trackFiles) {
        auto source = std::make_shared<OrvoAudio::FileAudioSource>(
            file, track, OrvoAudio::Pacing::asFastAsPossible(), 1600, clock);
        (track == Track::me ? audio.meS : audio.othersS) = source->duration();
        // The longest track counts, not the sum: tracks of 60 s and 90 s give 90 s of audio.
        audioSeconds = std::max(audioSeconds, source->duration());
        runner.sources.push_back(std::move(source));
    }

    // The model stages load what a recording would, from the speech model
    // cache only: an evaluation never downloads.
    constexpr bool offline = true;
    // Stays null when the options use no models. Every branch below that calls the engine relies
    // on usesModels() having been true for it.
    std::shared_ptr<OrvoEngine::SpeechEngine> engine;
    if (options.usesModels()) engine = OrvoEngine::EngineModule::open(*options.engine);

    if (options.vad == EvaluationOptions::VoiceActivity::model) {
        // The engine is captured by value so the factory keeps it alive. The voice model is loaded
        // again on each call of the factory.
        runner.makeVAD = [engine](Track) {
            return engine->voiceActivityDetector(engine->loadVoiceModel(offline));
        };
    } else {
        // Holds the reference by address, which is sound because the reference is declared before
        // the runner and so outlives it.
        runner.makeVAD = [&reference](Track track) {
            std::vector<OrvoDomain::TimeSpan> spans;
            for (const auto& line : reference.linesOn(track)) spans.push_back(line.span());
            return std::make_shared<OracleVAD>(std::move(spans), sampleRate);
        };
    }

    std::shared_ptr<Transcriber> transcriber;
    if (options.transcriber == EvaluationOptions::Transcriber::replay) {
        transcriber = std::make_shared<ReplayTranscriber>(*options.replayDir);
    } else if (options.transcriber == EvaluationOptions::Transcriber::recognizer) {
        transcriber = engine->loadRecognizer(options.language, offline);
    } else {
        transcriber = std::make_shared<OracleTranscriber>(reference.lines);
    }
    std::shared_ptr<RecordingTranscriber> recording;
    if (options.recordDir) {
        // Wraps whichever transcriber was chosen, so oracle and replay runs can be recorded too.
        // The typed pointer is kept because write() is needed after the run.
        recording = std::make_shared<RecordingTranscriber>(transcriber);
        transcriber = recording;
    }
    runner.transcriber = transcriber;

    std::string diarizerName = "none";
    if (options.diarizer == EvaluationOptions::Diarizer::unified) {
        diarizerName = "unified";
        runner.unifiedComponents = engine->loadUnifiedDiarization(offline);
        runner.config.diarization = DiarizationMode::unified(UnifiedDiarization::Config{});
    } else if (options.diarizer != EvaluationOptions::Diarizer::none) {
        const bool replay = options.diarizer == EvaluationOptions::Diarizer::replay;
        diarizerName = replay ? "replay" : "oracle";
        // A missing record fails here, before any audio is read.
        if (replay) (void)ReplayDiarizer(*options.replayDir, sampleRate);
        const auto turns = callTurns(reference);
        // The turns and the replay flag are copied into the factory, while the options are held by
        // reference and must last until the run ends. Each call builds a fresh diarizer, wrapped
        // for recording when a folder is given.
        runner.makeDiarizer = [=, &options]() -> std::shared_ptr<Diarizer> {
            std::shared_ptr<Diarizer> diarizer;
            if (replay) {
                diarizer = std::make_shared<ReplayDiarizer>(*options.replayDir, sampleRate);
            } else {
                diarizer = std::make_shared<OracleDiarizer>(turns, sampleRate);
            }
            if (options.recordDir) {
                diarizer = std::make_shared<RecordingDiarizer>(diarizer, *options.recordDir);
            }
            return diarizer;
        };
    }
    runner.config.frontEnd = FrontEnd::off();
    runner.config.glossary = reference.glossary;
    runner.clock = clock;

    const PipelineRunner::Result result = runner.run();
    // Written only once the run has returned, so a run that throws leaves no transcript record.
    // The wall time below is taken afterwards and includes this write.
    if (recording) recording->write(*options.recordDir);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    PipelineOutput::Run run;
    run.toolVersion = toolVersion;
    run.asrModel = transcriber->identifier();
    run.vad = options.vad == EvaluationOptions::VoiceActivity::model ? "model" : "oracle";
    switch (options.transcriber) {
        case EvaluationOptions::Transcriber::oracle:
            run.transcriber = "oracle";
            break;
        case EvaluationOptions::Transcriber::replay:
            run.transcriber = "replay";
            break;
        case EvaluationOptions::Transcriber::recognizer:
            run.transcriber = "recognizer";
            break;
    }
    run.diarizer = diarizerName;
    run.pacing = "as-fast-as-possible";
    run.glossaryTerms = static_cast<std::int64_t>(reference.glossary.terms.size());
    run.startedAt = startedAt;

    PipelineOutput::Diarization diarization;
    // Counts distinct displays, not spans: displays 1, 2, 1 make two speakers.
    std::set<std::int64_t> displays;
    for (const auto& span : result.diarization) displays.insert(span.display);
    diarization.numSpeakers = static_cast<std::int64_t>(displays.size());
    diarization.relabelsAfterSettle = result.relabelsAfterSettle;
    diarization.finalPassRelabels = result.relabelsAtFinish;
    diarization.segments = segments(result.diarization);
    diarization.mode = result.unified ? "unified" : "hybrid";
    if (!result.micDiarization.empty()) diarization.micSegments = segments(result.micDiarization);
    if (!result.liveDiarization.empty()) {
        std::vector<PipelineOutput::TrackSegment> live;
        for (const auto& [track, spans] : result.liveDiarization) {
            for (const auto& s : segments(spans)) {
                live.push_back(
                    {std::string(OrvoDomain::rawValue(track)), s.start, s.end, s.speaker});
            }
        }
        diarization.liveSegments = std::move(live);
    }

    PipelineOutput::Perf perf;
    perf.wallS = PipelineOutput::round3(wall);
    perf.audioS = PipelineOutput::round3(audioSeconds);
    // Wall time over audio time, so 45 s for 90 s of audio gives 0.5 and lower is faster. A case
    // without audio gets 0 instead of a division by zero.
    perf.rtf = audioSeconds > 0 ? PipelineOutput::round3(wall / audioSeconds) : 0;
    // Both memory figures are peaks of the whole process, so work done before this evaluation
    // counts as well.
    perf.peakFootprintMb = PipelineOutput::round3(peakResidentMB());
    perf.maxRssMb = PipelineOutput::round3(maxRSSMB());

    // Starts from the front end's skipped list, then adds diarizers that failed at the end and
    // tracks the case lacks; none of these stops the report.
    std::vector<std::string> warnings = result.frontEnd.skipped;
    for (const auto& failure : result.diarizerFailures) {
        warnings.push_back(std::string(OrvoDomain::rawValue(failure.track)) +
                           " diarizer failed at the end: " + failure.description);
    }
    for (Track track : OrvoDomain::allTracks) {
        if (!reference.trackFiles.count(track)) {
            warnings.push_back("the case has no " + std::string(OrvoDomain::rawValue(track)) +
                               " track");
        }
    }

    // The audio section is left out when neither track set a length.
    const bool hasAudio = audio.meS || audio.othersS;
    return PipelineOutput(reference.id, run, hasAudio ? std::optional(audio) : std::nullopt,
                          result.lines, diarization, perf, warnings, speakers(result));
}

void writeReport(const PipelineOutput& report, const std::filesystem::path& path) {
    platform::files::AtomicWriteOptions options;
    // Readable by everyone, writable by the owner only.
    options.mode = 0644;
    platform::files::writeAtomically(path, report.encoded() + "\n", options);
}

}  // namespace OrvoEvaluation
