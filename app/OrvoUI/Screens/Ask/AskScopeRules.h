#pragma once
// What the Ask screen's scope picker and sources panel show, from the
// library alone: the search rule and the picker's sections, its marks and
// what a choice writes, and one source card per cited line. Main thread
// only (the store is read synchronously).

#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/MeetingList.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
class MeetingStore;
}  // namespace OrvoUI::Model

namespace OrvoUI::Screens {

// The search text trimmed of white space and line breaks; empty matches
// every text. Otherwise a locale-collated substring search: case ignored,
// accents kept, composed and decomposed letters equal.
class AskScopeSearch {
  public:
    AskScopeSearch(std::string_view query, std::string_view locale);
    ~AskScopeSearch();
    AskScopeSearch(const AskScopeSearch&) = delete;
    AskScopeSearch& operator=(const AskScopeSearch&) = delete;

    bool matches(std::string_view text) const;
    bool empty() const { return trimmed_.empty(); }
    const std::string& trimmed() const { return trimmed_; }

  private:
    struct Impl;
    std::string trimmed_;
    std::unique_ptr<Impl> impl_;
};

// One section of the picker: a workspace's meetings, or those of no
// (existing) workspace under the id "unfiled".
struct AskScopeGroup {
    std::string id{};
    std::optional<Model::MeetingFolder> workspace{};
    std::vector<Model::Meeting> meetings{};
};

inline constexpr std::string_view askScopeUnfiledID = "unfiled";
inline constexpr std::string_view askScopeAllTitle = "All meetings";

// Workspaces in the store's order, then the unfiled meetings; library order
// within each. A workspace whose name matches keeps all its meetings;
// otherwise only matching titles, and it is left out when none match (with
// an empty search every workspace shows, empty ones too). The unfiled
// section shows only with a meeting in it.
std::vector<AskScopeGroup> askScopeGroups(const Model::MeetingList& meetings,
                                          const std::vector<Model::MeetingFolder>& workspaces,
                                          const AskScopeSearch& search);

// Which entries carry the check: "All meetings", one workspace's ask-all
// button, or the meeting the Ask screen would use.
struct AskScopeMarks {
    bool all = false;
    std::optional<std::string> workspaceID{};
    std::optional<std::string> meetingID{};
};
AskScopeMarks askScopeMarks(const Model::AppModel& model);

// A choice, written into the model's three Ask-scope properties.
void chooseAllMeetings(Model::AppModel& model);
void chooseWorkspace(Model::AppModel& model, const std::string& workspaceID);
void chooseMeeting(Model::AppModel& model, const std::string& meetingID);

// One source card.
struct AskSourceRow {
    std::string meeting{};                  // title; "" for a meeting the store no longer has
    std::string time{};                     // shown as it is
    std::string personID{};                 // "" when the line was not found
    std::string quote{};                    // “…”, or "#" and the 1-based place
    std::optional<Model::Citation> cite{};  // none for the demonstration rows

    bool operator==(const AskSourceRow&) const = default;
};

// Each cited meeting's transcript is read once per call, however many of
// its lines are cited.
std::vector<AskSourceRow> askSourceRows(const std::vector<Model::Citation>& cites,
                                        const Model::MeetingStore& store);
// The sample library's four demonstration cards, shown before anything was
// asked.
std::vector<AskSourceRow> askDemonstrationSourceRows();
// "1 excerpt", "3 excerpts"; the demonstration's "4 excerpts · 2 meetings".
std::string askSourceCountText(std::size_t citations, bool demonstration);

}  // namespace OrvoUI::Screens
