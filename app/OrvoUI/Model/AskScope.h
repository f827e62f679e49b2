#pragma once
// What a question covers, and the fixed catch-up prompts of a recording.

#include <string>

namespace OrvoUI::Model {

struct AskScope {
    enum class Kind { meeting, folder, live, allMeetings };

    Kind kind = Kind::allMeetings;
    std::string id{};  // the meeting or folder id; empty for the other kinds

    static AskScope meeting(std::string meetingID) { return {Kind::meeting, std::move(meetingID)}; }
    static AskScope folder(std::string folderID) { return {Kind::folder, std::move(folderID)}; }
    static AskScope live() { return {Kind::live, {}}; }
    static AskScope allMeetings() { return {Kind::allMeetings, {}}; }

    bool isAcrossMeetings() const { return kind == Kind::folder || kind == Kind::allMeetings; }

    bool operator==(const AskScope&) const = default;
};

// The catch-up prompts offered during a recording.
enum class CatchUpPrompt { miss, sum, person, oq, draft };

}  // namespace OrvoUI::Model
