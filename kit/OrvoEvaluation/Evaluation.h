#pragma once
// One offline evaluation: loads a reference case, builds the pipeline with the
// stages the options ask for, runs it over the case's audio as fast as it can
// go and turns the result into the run report.

#include "OrvoEvaluation/EvaluationOptions.h"

#include "OrvoDomain/PipelineOutput.h"

namespace OrvoEvaluation {

// Throws what loading the case, the stages or the run throw (a typed error
// each: PipelineError, DecodingError, AudioDecodeError, ...), and the file
// layer's error when a record cannot be written. Writes nothing itself.
OrvoDomain::PipelineOutput evaluate(const EvaluationOptions& options);

// Writes the report to options.output (atomically, with a final newline).
void writeReport(const OrvoDomain::PipelineOutput& report, const std::filesystem::path& path);

}  // namespace OrvoEvaluation
