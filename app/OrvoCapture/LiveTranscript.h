#pragma once
// The pipeline's lines of one recording as the live session keeps them: the
// latest admitted version of each line in display order, the filters a new
// line passes (language, stray scripts, echo of the call audio), the lines
// dropped for good, the speaker keys, and the visible lines made from them.
// Plain state on the main thread; the session turns what a step reports
// into observable changes and store calls.

#include "OrvoCapture/LanguageDetection.h"
#include "OrvoCapture/UnifiedSpeakers.h"
#include "OrvoDomain/SpeakerIdentity.h"
#include "OrvoDomain/TranscriptLine.h"
#include "OrvoPipeline/MappedSpan.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OrvoCapture {

struct LiveTranscript {
    // What one line event did.
    struct Admission {
        bool ignored = false;  // dropped earlier, or a downgrade of a stored line
        bool isNew = false;    // the line was not known before (admitted or not)
        bool admitted = false;
        bool echoDetected = false;
        // A microphone line removed because this system-audio line repeats it.
        std::optional<std::string> removedEcho;
    };

    std::map<std::string, OrvoDomain::TranscriptLine> domain;
    std::vector<std::string> order;
    std::set<std::string> droppedLineIDs;
    std::set<std::string> seenLineIDs;
    std::set<std::string> withheldLineIDs;
    std::map<std::string, OrvoUI::Model::LineLanguage> lineLanguages;
    std::vector<OrvoPipeline::MappedSpan> diarization;
    UnifiedSpeakerLabels labels;
    std::vector<OrvoDomain::SpeakerIdentity> identities;
    bool unifiedRun = false;
    bool pipelineDone = false;
    EchoDetector echo{3.0, 3, 0.6};
    std::int64_t filteredLineCount = 0;
    std::int64_t echoLineCount = 0;
    std::int64_t backgroundLineCount = 0;

    // How many of the newest lines the echo test compares with.
    static constexpr std::size_t echoCandidates = 12;
    // Seconds of newer audio after which a unified line without a speaker
    // shows as unknown instead of pending.
    static constexpr double pendingSeconds = 15;

    // A final line or a revised version of one.
    Admission accept(const OrvoDomain::TranscriptLine& line,
                     const std::set<OrvoUI::Model::SpokenLanguage>& allowed);
    // The line with scripts no allowed language writes removed; the line
    // unchanged when the filter rejects it anyway; none when nothing is left.
    static std::optional<OrvoDomain::TranscriptLine> withoutStrayScripts(
        const OrvoDomain::TranscriptLine& line,
        const std::set<OrvoUI::Model::SpokenLanguage>& allowed);
    // Drops lines the run judged background voices; answers those of them
    // that had been shown (and may be stored).
    std::vector<std::string> dropBackground(const std::vector<std::string>& ids);

    // The key a segment being transcribed is shown under for now.
    std::string provisionalKey(OrvoDomain::Track track, const OrvoDomain::TimeSpan& span) const;
    // May give a unified id its display number.
    std::string speakerKey(const OrvoDomain::TranscriptLine& line, double newest);
    // The visible lines, in order; marks each shown id as seen (and as
    // withheld from the live summary while AI is off).
    std::vector<OrvoUI::Model::TranscriptLine> sessionLines(
        const OrvoUI::Model::SpeakerOverrides& overrides, bool aiEnabled);
    // The stored version of each id in order.
    std::vector<OrvoDomain::TranscriptLine> transcript() const;

  private:
    bool admit(const OrvoDomain::TranscriptLine& line,
               const std::set<OrvoUI::Model::SpokenLanguage>& allowed, Admission& admission);
    void removeEcho(const std::string& echoID);
    void insertInOrder(const std::string& id);
};

// "00:01:05" for a span starting at 65.9 s.
std::string lineTimeText(double start);

}  // namespace OrvoCapture
