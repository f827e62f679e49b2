#include "OrvoUI/App/Lists/MeetingEntryCache.h"

#include <iterator>

namespace OrvoUI::App {

std::shared_ptr<const MeetingEntry> MeetingEntryCache::entryOf(
    const Model::AppModel& model, const Model::Meeting& meeting,
    const std::vector<Model::MeetingFolder>& folders) {
    Cached& cached = entries_[meeting.id];
    const bool changed = !cached.entry || !(cached.entry->value() == meeting);
    if (!changed && cached.resolvedAt == lookupsRevision_) return cached.entry;
    auto fresh = std::make_shared<const MeetingEntry>(model, meeting, folders);
    // A workspace or person change that leaves this entry as it was keeps
    // the one the rows hold, so they see no change.
    if (changed || !(*fresh == *cached.entry)) cached.entry = std::move(fresh);
    cached.resolvedAt = lookupsRevision_;
    return cached.entry;
}

void MeetingEntryCache::keepOnly(const std::set<std::string>& meetingIDs) {
    std::erase_if(entries_, [&](const auto& cached) { return !meetingIDs.contains(cached.first); });
}

}  // namespace OrvoUI::App
