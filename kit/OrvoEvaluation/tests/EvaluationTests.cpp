/*
 * Checks evaluations of the synthesised sample case from end to end, and the command line parser
 * by itself. The fixture keeps one temporary folder for the suite, with the case in a subfolder
 * and the tests' records and reports beside it. Most fixture tests call evaluate() directly, while
 * one runs the built program to see its exit codes. Making the case needs espeak-ng, so without it
 * the fixture's set-up fails.
 */
#include "OrvoEvaluation/Evaluation.h"
#include "OrvoEvaluation/EvaluationOptions.h"
#include "OrvoEvaluation/SampleCase.h"

#include "OrvoEngine/EngineModule.h"
#include "OrvoPipeline/PipelineError.h"
#include "OrvoPipeline/ReferenceCase.h"

#include "Files/Files.h"
#include "testing/Command.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace OrvoEvaluation;
using OrvoDomain::PipelineOutput;
using OrvoDomain::Track;
using OrvoPipeline::PipelineError;
using OrvoPipeline::ReferenceCase;
namespace fs = std::filesystem;

namespace {

// The sample case is made once for the whole suite (speech synthesis is the
// slow part).
class SampleCase : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "orvo-eval-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer it is given, so it needs the string's writable
        // data rather than a constant.
        root_ = new fs::path(mkdtemp(pattern.data()));
        makeSampleCase(*root_ / "case");
    }
    static void TearDownTestSuite() {
        // Takes along the records and reports the tests left beside the case.
        fs::remove_all(*root_);
        delete root_;
    }

    static fs::path folder() { return *root_ / "case"; }
    // Only names a path and creates nothing, which lets tests use it for files and folders that
    // are meant to be absent.
    static fs::path scratch(const std::string& name) { return *root_ / name; }

    // Everything but the folder keeps its default, so each stage is an oracle and no engine is
    // needed until a test changes that.
    static EvaluationOptions options() {
        EvaluationOptions o;
        o.caseFolder = folder();
        return o;
    }

    // The report's lines in the reference's terms: "track speaker start-end text".
    static std::vector<std::string> lines(const PipelineOutput& report) {
        // Flattening each line to one string lets a whole transcript be compared at once, and a
        // mismatch prints readably. The expected strings must format their times with
        // std::to_string too.
        std::vector<std::string> out;
        for (const auto& l : report.lines) {
            out.push_back(l.track + " " + l.speaker + " " + std::to_string(l.start) + "-" +
                          std::to_string(l.end) + " " + l.text);
        }
        return out;
    }

  private:
    // A pointer, so that the path lives exactly from the suite's set-up to its tear-down, where it
    // is deleted.
    static fs::path* root_;
};

fs::path* SampleCase::root_ = nullptr;

// ORVO_PIPELINE_EVAL supplies the program to run and comes first in the list; the arguments follow
// it.
int runTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {ORVO_PIPELINE_EVAL};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return platform::testing::runQuietly(all);
}

}  // namespace

// With oracles in every stage the reference should come through unchanged, so a difference here
// points at the pipeline around the stages or at the report, not at a model.
TEST_F(SampleCase, AllOraclesGiveBackTheReferenceLinesAndTurns) {
    const ReferenceCase reference = ReferenceCase::load(folder());
    ASSERT_EQ(reference.lines.size(), sampleScript().size());
    EXPECT_EQ(reference.glossary.terms, (std::vector<std::string>{"Orvo", "diarization"}));

    const PipelineOutput report = evaluate(options());
    EXPECT_EQ(report.case_, "sample-conversation");
    EXPECT_EQ(report.run.vad, "oracle");
    EXPECT_EQ(report.run.asrModel, "oracle");
    EXPECT_EQ(report.run.glossaryTerms, 2);
    ASSERT_TRUE(report.audio && report.audio->meS && report.audio->othersS);
    // makeSampleCase allocates both tracks with the same total length, so the two durations have
    // to agree.
    EXPECT_EQ(*report.audio->meS, *report.audio->othersS);

    std::vector<std::string> expected;
    for (const auto& line : reference.lines) {
        // The report does not use the script's names: the microphone's speaker is "me" and the one
        // person on the call is "spk_1", where the reference says "ana" and "ben".
        const std::string speaker = line.track == Track::me ? "me" : "spk_1";
        expected.push_back(std::string(OrvoDomain::rawValue(line.track)) + " " + speaker + " " +
                           std::to_string(PipelineOutput::round3(line.start)) + "-" +
                           std::to_string(PipelineOutput::round3(line.end)) + " " + line.text);
    }
    EXPECT_EQ(lines(report), expected);

    std::vector<PipelineOutput::Segment> turns;
    // The RTTM holds the turns of both speakers, but only those of the person on the call are
    // expected in the diarization. The script gives ben three lines, hence three turns. Times are
    // rounded to match the report's.
    for (const auto& entry : reference.rttm) {
        if (entry.speaker == "ben") {
            turns.push_back({PipelineOutput::round3(entry.span.start),
                             PipelineOutput::round3(entry.span.end), "spk_1"});
        }
    }
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(report.diarization.segments, turns);
    EXPECT_EQ(report.diarization.numSpeakers, 1);
    EXPECT_EQ(report.diarization.mode, "hybrid");
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_FALSE(report.speakers.has_value());
    // The report reads back as written.
    EXPECT_EQ(PipelineOutput::decode(report.encoded()), report);
}

// The first run records both stages' outputs, and the later runs replay one stage each while the
// other stays an oracle. Since the records come from oracles, each mixed run must give the same
// lines and segments as the recording run.
TEST_F(SampleCase, OneOracleAtATimeWithTheOtherStageReplayed) {
    EvaluationOptions recordRun = options();
    recordRun.recordDir = scratch("records");
    const PipelineOutput recorded = evaluate(recordRun);
    ASSERT_TRUE(fs::exists(scratch("records") / "transcripts.json"));
    ASSERT_TRUE(fs::exists(scratch("records") / "diarization.json"));

    EvaluationOptions replayText = options();
    replayText.transcriber = EvaluationOptions::Transcriber::replay;
    replayText.replayDir = scratch("records");
    const PipelineOutput withReplayedText = evaluate(replayText);
    // The replayed transcriber is reported together with the name of the one that was recorded.
    EXPECT_EQ(withReplayedText.run.asrModel, "replay:oracle");
    EXPECT_EQ(lines(withReplayedText), lines(recorded));
    EXPECT_EQ(withReplayedText.diarization.segments, recorded.diarization.segments);

    EvaluationOptions replayTurns = options();
    replayTurns.diarizer = EvaluationOptions::Diarizer::replay;
    replayTurns.replayDir = scratch("records");
    const PipelineOutput withReplayedTurns = evaluate(replayTurns);
    EXPECT_EQ(withReplayedTurns.run.diarizer, "replay");
    EXPECT_EQ(lines(withReplayedTurns), lines(recorded));
    EXPECT_EQ(withReplayedTurns.diarization.segments, recorded.diarization.segments);

    // Replaying from a folder that holds no record fails before the run.
    EvaluationOptions nothing = replayText;
    // Everything else is copied from the replay that worked above, so the folder is the only
    // difference.
    nothing.replayDir = scratch("empty");
    // EXPECT_THROW could check the type only; catching by hand allows a look at the error's kind.
    // FAIL covers the case where nothing is thrown.
    try {
        evaluate(nothing);
        FAIL() << "replayed nothing";
    } catch (const PipelineError& e) {
        EXPECT_EQ(e.kind(), PipelineError::Kind::replayMissing);
    }
}

// The exit codes tell three outcomes apart: 0 for success and for help, 2 for a command line that
// is refused, and 1 for a well-formed command line whose evaluation fails.
TEST_F(SampleCase, TheProgramWritesTheReportAndFailsCleanlyOnBadInput) {
    const fs::path report = scratch("report.json");
    ASSERT_EQ(runTool({folder().string(), "--output", report.string()}), 0);
    const std::string written = platform::files::readFile(report);
    EXPECT_EQ(written.back(), '\n');
    EXPECT_EQ(PipelineOutput::decode(written).lines.size(), sampleScript().size());

    EXPECT_EQ(runTool({"--help"}), 0);
    EXPECT_EQ(runTool({}), 2);
    EXPECT_EQ(runTool({folder().string(), "--diarizer", "sortformer"}), 2);
    // The arguments parse, since the parser does not look at the disk; the missing folder is only
    // noticed by the evaluation, hence 1 and not 2.
    EXPECT_EQ(runTool({scratch("no-such-case").string(), "--output", report.string()}), 1);
}

// The options are filled in directly, without parse(), and the engine is a path that does not
// exist, so the error has to come from evaluate() itself.
TEST_F(SampleCase, AModelStageWhoseEngineCannotOpenFailsBeforeAnyAudioIsRead) {
    EvaluationOptions o = options();
    o.transcriber = EvaluationOptions::Transcriber::recognizer;
    o.engine = scratch("no-engine.so");
    EXPECT_THROW(evaluate(o), OrvoEngine::EngineLoadError);
}

// Uses no fixture, so parsing is tested without any speech synthesis. The values asked for differ
// from the defaults, so an option that was read but not stored would show.
TEST(EvaluationOptions, ReadsTheCommandLine) {
    const auto o = EvaluationOptions::parse({"case", "--output", "out.json", "--transcriber",
                                             "replay", "--diarizer", "none", "--replay-dir", "r",
                                             "--record-dir", "w", "--glossary", "g.txt"});
    EXPECT_EQ(o.caseFolder, "case");
    EXPECT_EQ(o.output, "out.json");
    EXPECT_EQ(o.transcriber, EvaluationOptions::Transcriber::replay);
    EXPECT_EQ(o.diarizer, EvaluationOptions::Diarizer::none);
    EXPECT_EQ(o.replayDir, fs::path("r"));
    EXPECT_EQ(o.recordDir, fs::path("w"));
    EXPECT_EQ(o.glossary, fs::path("g.txt"));
    EXPECT_TRUE(EvaluationOptions::parse({"--help"}).help);

    // All three model stages at once, accepted because --engine is there too; the list below holds
    // each of them without it.
    const auto models =
        EvaluationOptions::parse({"case", "--transcriber", "recognizer", "--vad", "model",
                                  "--diarizer", "unified", "--engine", "e.so", "--language", "en"});
    EXPECT_EQ(models.transcriber, EvaluationOptions::Transcriber::recognizer);
    EXPECT_EQ(models.vad, EvaluationOptions::VoiceActivity::model);
    EXPECT_EQ(models.diarizer, EvaluationOptions::Diarizer::unified);
    EXPECT_EQ(models.engine, fs::path("e.so"));
    EXPECT_EQ(models.language, "en");

    // The unknown words, the second folder and the missing value are refused inside the parser's
    // loop. The empty list, the replay without a folder and the model stages without an engine get
    // through the loop and fail in the checks after it. The model stages come one by one, so each
    // condition in usesModels() is tested alone.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {},
             {"a", "b"},
             {"case", "--output"},
             {"case", "--fast"},
             {"case", "--transcriber", "whisper"},
             {"case", "--diarizer", "replay"},  // without --replay-dir
             {"case", "--vad", "silero"},
             // Each model stage without the engine that would load it.
             {"case", "--transcriber", "recognizer"},
             {"case", "--vad", "model"},
             {"case", "--diarizer", "unified"},
         }) {
        EXPECT_THROW(EvaluationOptions::parse(bad), UsageError);
    }
}
