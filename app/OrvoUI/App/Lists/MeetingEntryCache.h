#pragma once
// The meetings' list entries of one application model, kept across the
// meetings lists that show them: a meetings screen made again takes the
// entries the last one made instead of resolving one for every meeting of
// the library anew (and the last one's going frees none of them). An entry
// is handed out again while its meeting is unchanged and no workspace or
// person changed since it was resolved. Main thread only.

#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::App {

class MeetingEntryCache {
  public:
    // The entry for the meeting as it is now: the one kept while it still
    // shows it, else a fresh one, kept from then on.
    std::shared_ptr<const MeetingEntry> entryOf(const Model::AppModel& model,
                                                const Model::Meeting& meeting,
                                                const std::vector<Model::MeetingFolder>& folders);
    // A workspace or person changed: each entry is resolved again when next
    // asked for, and kept if it came out the same.
    void lookupsChanged() { ++lookupsRevision_; }
    std::size_t size() const { return entries_.size(); }
    // Lets go of the entries of every other meeting.
    void keepOnly(const std::set<std::string>& meetingIDs);
    void clear() { entries_.clear(); }

  private:
    struct Cached {
        std::shared_ptr<const MeetingEntry> entry;
        // The workspaces' and people's revision it was resolved at.
        std::uint64_t resolvedAt = 0;
    };
    std::unordered_map<std::string, Cached> entries_;
    std::uint64_t lookupsRevision_ = 1;
};

}  // namespace OrvoUI::App
