/*
 * Works out what the scope picker and the source cards show, and writes a picked scope into the
 * model. A search object, made once per query, filters the library into sections, while the marks
 * are read separately from the model's Ask properties. Cited lines are looked up in the store's
 * transcripts and become quotes. Apart from the choice functions nothing here changes the model,
 * so results can be recomputed at will and compared by the caller.
 */
#include "OrvoUI/Screens/Ask/AskScopeRules.h"

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/MeetingList.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include "Text/Text.h"

#include <algorithm>
#include <map>
#include <set>

namespace OrvoUI::Screens {

using Model::AppModel;
using Model::AskScope;
using Model::Citation;
using Model::Meeting;
using Model::MeetingFolder;
using Model::MeetingList;
using Model::MeetingStore;
using Model::TranscriptLine;

struct AskScopeSearch::Impl {
    explicit Impl(std::string_view needle, std::string_view locale) : search(needle, locale) {}
    // Mutable so that the const matches() can run a search that may change its own working state.
    mutable platform::text::CollatedSearch search;
};

// The trimmed text is declared before the implementation in the class and is therefore built
// first. Swapping the two members would hand the search a string that does not exist yet.
AskScopeSearch::AskScopeSearch(std::string_view query, std::string_view locale)
    : trimmed_(platform::text::trimmedWhiteSpace(query)),
      impl_(std::make_unique<Impl>(trimmed_, locale)) {}

AskScopeSearch::~AskScopeSearch() = default;

bool AskScopeSearch::matches(std::string_view text) const {
    return trimmed_.empty() || impl_->search.foundIn(text);
}

std::vector<AskScopeGroup> askScopeGroups(const MeetingList& meetings,
                                          const std::vector<MeetingFolder>& workspaces,
                                          const AskScopeSearch& search) {
    std::vector<AskScopeGroup> groups;
    std::set<std::string, std::less<>> known;
    // All ids are gathered before any filtering, so the unfiled pass can tell a workspace the
    // search has hidden from one that no longer exists.
    for (const MeetingFolder& workspace : workspaces) known.insert(workspace.id);
    for (const MeetingFolder& workspace : workspaces) {
        // With a workspace "Loans" holding "Kickoff" and "Budget", the search "loan" keeps both
        // through the name, while "kick" keeps the workspace with "Kickoff" alone.
        const bool nameMatches = search.matches(workspace.name);
        AskScopeGroup group{workspace.id, workspace, {}};
        for (const Meeting& meeting : meetings) {
            if (meeting.folderID != workspace.id) continue;
            if (nameMatches || search.matches(meeting.title)) group.meetings.push_back(meeting);
        }
        if (nameMatches || !group.meetings.empty()) groups.push_back(std::move(group));
    }
    AskScopeGroup unfiled{std::string(askScopeUnfiledID), std::nullopt, {}};
    for (const Meeting& meeting : meetings) {
        // Only a meeting with no workspace, or with the id of one not in the list, counts as
        // unfiled. A meeting whose workspace was merely filtered out is skipped here and does not
        // turn up in the wrong section.
        if (meeting.folderID && known.contains(*meeting.folderID)) continue;
        // The section's own title takes no part in the search, unlike a workspace's name.
        if (search.matches(meeting.title)) unfiled.meetings.push_back(meeting);
    }
    if (!unfiled.meetings.empty()) groups.push_back(std::move(unfiled));
    return groups;
}

AskScopeMarks askScopeMarks(const AppModel& model) {
    AskScopeMarks marks;
    // A chosen workspace outranks the all-meetings flag: with both set, only the workspace is
    // marked.
    marks.all = askOf(model).askAllMeetings.get() && !askOf(model).askFolderID.get();
    marks.workspaceID = askOf(model).askFolderID.get();
    const std::optional<AskScope> scope = askOf(model).askScope();
    // A scope over several meetings leaves every single meeting unmarked. With no scope at all
    // this is false, and the model is still asked which meeting it would use.
    const bool across = scope && (scope->kind == AskScope::Kind::folder ||
                                  scope->kind == AskScope::Kind::allMeetings);
    if (!across) marks.meetingID = askOf(model).askScopeMeetingID();
    return marks;
}

void chooseAllMeetings(AppModel& model) {
    askOf(model).scopeToAllMeetings(true);
}

void chooseWorkspace(AppModel& model, const std::string& workspaceID) {
    askOf(model).scopeToWorkspace(workspaceID);
}

// The two wider scopes are cleared as well, since askScopeMarks() reads them first and a leftover
// one would keep its own check.
void chooseMeeting(AppModel& model, const std::string& meetingID) {
    askOf(model).scopeToAllMeetings(false);
    askOf(model).scopeToWorkspace(std::nullopt);
    askOf(model).scopeToMeeting(meetingID);
}

std::vector<AskSourceRow> askSourceRows(const std::vector<Citation>& cites,
                                        const MeetingStore& store) {
    std::map<std::string, std::vector<TranscriptLine>, std::less<>> transcripts;
    std::vector<AskSourceRow> rows;
    rows.reserve(cites.size());
    for (std::size_t i = 0; i < cites.size(); ++i) {
        const Citation& cite = cites[i];
        auto held = transcripts.find(cite.meetingID);
        // An empty transcript is stored too, so a meeting without lines is also read just once.
        if (held == transcripts.end())
            held = transcripts.emplace(cite.meetingID, store.transcript(cite.meetingID)).first;
        const std::vector<TranscriptLine>& lines = held->second;
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const TranscriptLine& l) {
            return l.id == cite.lineID;
        });
        AskSourceRow row;
        const std::optional<Meeting> meeting = store.meeting(cite.meetingID);
        row.meeting = meeting ? meeting->title : std::string();
        row.time = cite.time;
        row.cite = cite;
        if (line != lines.end()) {
            row.personID = line->speakerID;
            row.quote = "\u201C";
            // Filler segments are left out of the quote: "So ", a filler "um, " and "we start"
            // give “So we start”.
            for (const Model::LineSegment& segment : line->segments()) {
                if (segment.kind != Model::LineSegment::Kind::filler) row.quote += segment.text;
            }
            row.quote += "\u201D";
        } else {
            // Without the line there is nothing to quote, so the card shows its place among the
            // citations: the third one reads "#3". The speaker's id stays empty.
            row.quote = "#" + std::to_string(i + 1);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<AskSourceRow> askDemonstrationSourceRows() {
    const std::string workshop = "Loan Origination – Requirement Workshop";
    // The missing citation in each row is what tells AskSourceCards::open() to go to the sample
    // meeting instead of a cited line.
    return {
        {workshop, "12:04", "thanh",
         "\u201CBên em muốn khách hàng upload documents trực tiếp trên app…\u201D", std::nullopt},
        {workshop, "12:41", "zofia",
         "\u201COK, mình để e-KYC là phase 2. Phase 1 chỉ cần upload và manual review "
         "thôi.\u201D",
         std::nullopt},
        {workshop, "13:52", "thanh", "\u201CPNG cũng được anh. Miễn là đọc được rõ là OK.\u201D",
         std::nullopt},
        {"UAT Sync – Loan App", "08:12", "xuan",
         "\u201CWe need the upload test cases before UAT starts on the 14th.\u201D", std::nullopt},
    };
}

std::string askSourceCountText(std::size_t citations, bool demonstration) {
    // Fixed text that has to agree with askDemonstrationSourceRows(): four rows under two meeting
    // titles. Change both together. The number passed in is ignored here.
    if (demonstration) return "4 excerpts · 2 meetings";
    return std::to_string(citations) + (citations == 1 ? " excerpt" : " excerpts");
}

}  // namespace OrvoUI::Screens
