// Notes and file texts the user attaches to a meeting for AI requests.

#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/TextLimits.h"

namespace OrvoStore {
namespace {

// Passed as both limits when an item's name is stored. The body is limited the same way, but by
// maxContextBody.
constexpr std::size_t kNameLimit = 300;

}  // namespace

// Adds an item, or edits the one that already has this id. The ownership check, the count and the
// position are read in the same write as the insert, and a throw from one of them leaves the row
// unwritten and skips the announcement.
void OrvoStore::saveMeetingContext(const MeetingContextRecord& item) {
    const auto name = limitedText(trimmedText(item.name), kNameLimit, kNameLimit);
    // The name is tested after trimming, so one made of blanks is refused. The body is tested as
    // given, so blanks alone pass as a body.
    if (name.empty() || item.body.empty()) throw StoreError::notFound("a name and some text");
    const auto body = limitedText(item.body, maxContextBody, maxContextBody);
    write([&](Connection& c) {
        if (c.scalarInt("SELECT count(*) FROM meetings WHERE id = ?", {item.meetingID}) < 1)
            throw StoreError::notFound("the meeting");
        const auto owners = c.query("SELECT meeting_id FROM meeting_context WHERE id = ?",
                                    {item.id}, [](const Row& r) { return r.text(0); });
        // An id of another meeting's item would rewrite that item while
        // announcing this meeting.
        if (!owners.empty() && owners.front() != item.meetingID)
            throw StoreError::notFound("the meeting");
        // The limit holds for new ids alone: an item already stored can still be edited when its
        // meeting holds maxContextItems.
        if (owners.empty() &&
            c.scalarInt("SELECT count(*) FROM meeting_context WHERE meeting_id = ?",
                        {item.meetingID}) >= maxContextItems)
            throw StoreError::notFound("room for another item");
        // One past the highest position, not the number of items. With positions 0, 1 and 2 and
        // the middle one deleted, the next is 3, where a count would give 2 again. A meeting
        // without items starts at 0.
        const auto position = c.scalarInt(
            "SELECT coalesce(max(position) + 1, 0) FROM meeting_context WHERE meeting_id = ?",
            {item.meetingID});
        // On a known id just the name, body and included flag change. Kind, origin, position and
        // added_at stay from the first save, so an edited item keeps its place and the position
        // computed above goes unused.
        c.run(
            "INSERT INTO meeting_context (id, meeting_id, kind, name, origin, body, included, "
            "position, added_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
            "name = excluded.name, body = excluded.body, included = excluded.included",
            {item.id, item.meetingID, item.kind, name, item.origin, body, item.included, position,
             item.addedAt});
    });
    notify({StoreChange::meetingContext(item.meetingID)});
}

void OrvoStore::setMeetingContextIncluded(const std::string& id, const std::string& meetingID,
                                          bool included) {
    write([&](Connection& c) {
        // Both ids must match, so an item of another meeting is left alone. The change is
        // announced even when no row matched.
        c.run("UPDATE meeting_context SET included = ? WHERE id = ? AND meeting_id = ?",
              {included, id, meetingID});
    });
    notify({StoreChange::meetingContext(meetingID)});
}

void OrvoStore::deleteMeetingContext(const std::string& id, const std::string& meetingID) {
    write([&](Connection& c) {
        // The other positions are not renumbered. The gap does no harm, as positions serve for
        // ordering alone.
        c.run("DELETE FROM meeting_context WHERE id = ? AND meeting_id = ?", {id, meetingID});
    });
    notify({StoreChange::meetingContext(meetingID)});
}

std::vector<MeetingContextRecord> OrvoStore::meetingContext(const std::string& meetingID) {
    return read([&](Connection& c) {
        // The position is not part of the record: callers get it as the order of the list. A
        // meeting without items gives an empty list.
        return c.query(
            "SELECT id, meeting_id, kind, name, origin, body, included, added_at FROM "
            "meeting_context WHERE meeting_id = ? ORDER BY position",
            {meetingID}, [](const Row& r) {
                return MeetingContextRecord{r.text(0),      r.text(1),         r.text(2),
                                            r.text(3),      r.optionalText(4), r.text(5),
                                            r.int_(6) != 0, r.double_(7)};
            });
    });
}

}  // namespace OrvoStore
