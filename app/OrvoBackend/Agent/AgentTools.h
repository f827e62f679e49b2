#pragma once
// The catalogue of tools the agent may call, in the form sent with every
// step. The descriptions are all the service learns of their arguments.

#include "OrvoBackend/API/AgentRecords.h"

#include <string_view>
#include <vector>

namespace OrvoBackend::Agent::AgentTools {

inline constexpr std::string_view searchMeetings = "search_meetings";
inline constexpr std::string_view readMeeting = "read_meeting";
inline constexpr std::string_view listFiles = "list_files";
inline constexpr std::string_view readFile = "read_file";
inline constexpr std::string_view searchFiles = "search_files";

const std::vector<API::AgentToolSpec>& specs();

}  // namespace OrvoBackend::Agent::AgentTools
