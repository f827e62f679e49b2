/*
 * Turns the command line's words into an EvaluationOptions value and holds the help text. Parsing
 * starts from the defaults and goes once from left to right, so an option given twice keeps its
 * last value. Rules that tie several options together are checked after that pass. Whatever is
 * refused leaves as a UsageError, so a caller gets either a usable value or an exception. Paths
 * are only stored here, not opened or checked for existence.
 */
#include "OrvoEvaluation/EvaluationOptions.h"

namespace OrvoEvaluation {

const char* EvaluationOptions::usage() {
    return "usage: pipeline-eval CASE_FOLDER [options]\n"
           "\n"
           "Runs the transcription pipeline over a reference case and writes its run report.\n"
           "The voice activity detector is the oracle of the case's reference lines.\n"
           "\n"
           "options:\n"
           "  --output FILE               where the report is written (default report.json)\n"
           "  --transcriber oracle|replay|recognizer\n"
           "                              the reference text, text recorded earlier, or\n"
           "                              the installed speech recognizer\n"
           "  --vad oracle|model          the reference lines, or the installed voice\n"
           "                              detection model (default oracle)\n"
           "  --diarizer oracle|replay|none|unified\n"
           "                              the reference speaker turns, turns recorded\n"
           "                              earlier, no diarization, or the installed speaker\n"
           "                              models as a recording runs them (default oracle)\n"
           "  --engine FILE               the engine module the model stages load\n"
           "                              (orvo-engine.so); needed by every model stage\n"
           "  --language CODE             hold the recognizer to this language\n"
           "  --replay-dir DIR            the record folder that replay stages read\n"
           "  --record-dir DIR            record the transcriber's and diarizer's outputs here\n"
           "  --glossary FILE             use this glossary instead of the case's glossary.txt\n"
           "  --help                      show this text\n";
}

// The list must not hold the program's own name: the first word that is neither an option nor an
// option's value becomes the case folder.
EvaluationOptions EvaluationOptions::parse(const std::vector<std::string>& arguments) {
    EvaluationOptions options;
    bool haveCase = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the word after the option and moves i onto it, so the loop's own ++i then steps
        // past it. With {"case", "--output", "out.json"}, i goes from 1 to 2 and the loop ends at
        // 3. Each call uses up a word, so a branch calls it once and keeps the result. The word is
        // not inspected, so a value may begin with a dash.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        // Help does not stop the loop: a wrong option later on the line is still refused.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--output") {
            options.output = value();
        } else if (argument == "--transcriber") {
            const std::string& v = value();
            if (v == "oracle") {
                options.transcriber = Transcriber::oracle;
            } else if (v == "replay") {
                options.transcriber = Transcriber::replay;
            } else if (v == "recognizer") {
                options.transcriber = Transcriber::recognizer;
            } else {
                throw UsageError("unknown transcriber " + v);
            }
        } else if (argument == "--diarizer") {
            const std::string& v = value();
            if (v == "oracle") {
                options.diarizer = Diarizer::oracle;
            } else if (v == "replay") {
                options.diarizer = Diarizer::replay;
            } else if (v == "none") {
                options.diarizer = Diarizer::none;
            } else if (v == "unified") {
                options.diarizer = Diarizer::unified;
            } else {
                throw UsageError("unknown diarizer " + v);
            }
        } else if (argument == "--vad") {
            const std::string& v = value();
            if (v == "oracle") {
                options.vad = VoiceActivity::oracle;
            } else if (v == "model") {
                options.vad = VoiceActivity::model;
            } else {
                throw UsageError("unknown voice detection " + v);
            }
        } else if (argument == "--engine") {
            options.engine = value();
        } else if (argument == "--language") {
            options.language = value();
        } else if (argument == "--replay-dir") {
            options.replayDir = value();
        } else if (argument == "--record-dir") {
            options.recordDir = value();
        } else if (argument == "--glossary") {
            options.glossary = value();
        } else if (argument.rfind("-", 0) == 0) {
            // rfind from position 0 can match only at the start, so this branch is a prefix test.
            // It has to follow the known options, which begin with a dash too. A folder whose name
            // begins with a dash can be given as ./-name.
            throw UsageError("unknown option " + argument);
        } else if (haveCase) {
            throw UsageError("more than one case folder: " + argument);
        } else {
            options.caseFolder = argument;
            haveCase = true;
        }
    }
    // Has to come before the checks below, or --help alone would be refused for lacking a case
    // folder.
    if (options.help) return options;
    if (!haveCase) throw UsageError("no case folder given");
    // Checked after the loop so that the order of the options does not matter. One replay folder
    // serves both stages.
    const bool replays =
        options.transcriber == Transcriber::replay || options.diarizer == Diarizer::replay;
    if (replays && !options.replayDir) throw UsageError("replay stages need --replay-dir");
    // One model stage is enough to need the engine. The reverse is not an error: an engine given
    // without a model stage is simply kept.
    if (options.usesModels() && !options.engine)
        throw UsageError("model stages need --engine (the build's orvo-engine.so)");
    return options;
}

}  // namespace OrvoEvaluation
