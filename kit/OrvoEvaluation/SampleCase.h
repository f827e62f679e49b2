#pragma once
// The sample reference case: a short scripted conversation between the user
// (on the microphone) and one person on the call, spoken by the espeak-ng
// synthesiser, laid out at known times on two 16 kHz tracks, with its
// reference.json, RTTM turns and glossary.

#include "Error/Error.h"

#include <filesystem>
#include <string>
#include <vector>

namespace OrvoEvaluation {

class SampleCaseError : public platform::Error {
  public:
    explicit SampleCaseError(const std::string& message)
        : platform::Error("cannot make the sample case: " + message) {}
};

struct ScriptLine {
    std::string speaker;
    bool onMicrophone = false;
    std::string voice;  // an espeak-ng voice name
    std::string text;
};

// The sample conversation, in speaking order.
const std::vector<ScriptLine>& sampleScript();

// Writes me.wav, others.wav, reference.json, reference.rttm and glossary.txt
// into `folder` (created when missing). Throws SampleCaseError when
// espeak-ng cannot be run, and the file layer's error.
void makeSampleCase(const std::filesystem::path& folder);

}  // namespace OrvoEvaluation
