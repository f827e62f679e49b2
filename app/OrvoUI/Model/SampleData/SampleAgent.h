#pragma once
// The agent of the launch modes that run on demo data: a scripted run on the
// application's agent session that shows a thought, tool steps with their
// approvals, a cited answer, a failure and a stop. Words in the goal steer
// it: "slow" adds a long pause, "fail" fails, "private" asks to read a
// meeting whose AI is off.

#include "OrvoUI/Model/Services/AgentSession.h"

#include "OrvoRuntime/MainExecutor.h"

#include <string>
#include <string_view>

namespace OrvoUI::Model::SampleAgent {

inline constexpr std::string_view thought = "Looking for what was decided about this.";
inline constexpr std::string_view stoppedText = "Stopped.";
inline constexpr std::string_view failureText = "The agent could not continue. Try again.";
inline constexpr std::string_view noSearchAnswer =
    "I could not search your meetings, so I have no answer.";
inline constexpr std::string_view answer =
    "**Phase 1 covers in-app upload with manual review.** e-KYC waits for Phase 2.";
inline constexpr std::string_view searchSummary = "Search meetings for \u201cdecision\u201d";
inline constexpr std::string_view readSummary =
    "Read the meeting \u201cPrivate HR sync\u201d (AI is off for it)";

// Installs the scripted run as the session's runner, citing the line
// `lineID` of the meeting `meetingID`, and a cancel hook that does nothing;
// any earlier runner and hook are released. The executor times the pauses
// and must outlive the session.
void attach(AgentSession& session, OrvoRuntime::MainExecutor& executor, std::string meetingID,
            std::string lineID);

}  // namespace OrvoUI::Model::SampleAgent
