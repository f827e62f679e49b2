/*
 * Supplies the tool descriptions as one shared list, whose names come from the same constants that
 * AgentToolHost::action() compares against.
 */
#include "OrvoBackend/Agent/AgentTools.h"

#include <string>

namespace OrvoBackend::Agent::AgentTools {

const std::vector<API::AgentToolSpec>& specs() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The limits of 20 and 400 lines are written out by hand and must follow maxSearchLines
    // and maxMeetingLines in AgentToolHost.
    static const std::vector<API::AgentToolSpec> catalogue{
        {std::string(searchMeetings),
         R"(Find lines in the user's meetings. Args: {"query": string}. Returns up to 20 lines )"
         R"(as [<id> <start>-<end>] <speaker>: <text>, each tagged with its meeting title.)"},
        {std::string(readMeeting),
         R"(Read one meeting's transcript. Args: {"meeting": string (a title or id from )"
         R"(search_meetings)}. Returns its lines, up to 400.)"},
        {std::string(listFiles),
         R"(List files in a folder the user allowed. Args: {"path": string (optional, relative )"
         R"(to the allowed folders)}.)"},
        {std::string(readFile),
         R"(Read a file the user allowed: text, code, CSV (as rows), PDF, Word, RTF or a )"
         R"(picture. Args: {"path": string}. Returns its text (truncated when long); a scanned )"
         R"(page or a picture is read as text on the user's computer.)"},
        {std::string(searchFiles),
         R"(Search the allowed files for text. Args: {"query": string, "path": string )"
         R"((optional)}. Returns matching lines with file names.)"},
    };
    return catalogue;
}

}  // namespace OrvoBackend::Agent::AgentTools
