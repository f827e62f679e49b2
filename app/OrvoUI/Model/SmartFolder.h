#pragma once
// A smart workspace of the meeting library: today's meetings, this week's,
// the starred ones, those of one template or with one tag. Its members follow
// from the meetings' own fields; nobody files meetings into it.

#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Model {

struct SmartFolder {
    struct Kind {
        enum class Case { today, thisWeek, starred, template_, tag };

        Case case_ = Case::today;
        std::string name{};  // the template name or the tag (without "#"); empty otherwise

        static Kind today() { return {Case::today, {}}; }
        static Kind thisWeek() { return {Case::thisWeek, {}}; }
        static Kind starred() { return {Case::starred, {}}; }
        static Kind template_(std::string name) { return {Case::template_, std::move(name)}; }
        static Kind tag(std::string tag) { return {Case::tag, std::move(tag)}; }

        bool operator==(const Kind&) const = default;
    };

    Kind kind;
    std::string label;
    std::int64_t count = 0;  // members when it was computed

    // Without a label, the kind's default: "Today", "This Week", "Starred",
    // the template's name, or "#" and the tag.
    explicit SmartFolder(Kind kind, std::optional<std::string> label = std::nullopt,
                         std::int64_t count = 0);

    // From the kind alone: "today", "week", "starred", "template:<name>",
    // "tag:<tag>". Folders of one kind with other counts share it.
    std::string id() const;
    Icon icon() const;

    // Today: started on now's day in the calendar's zone. This week: started
    // in now's week of the year under the calendar's locale (its first
    // weekday and first-week rule). A meeting without a start time counts for
    // today when its `when` begins with "Today", for this week also with
    // "Yesterday". Names compare exactly.
    bool matches(const Meeting& meeting, double now, const Calendar& calendar) const;

    // The built-in folders, then the `limit` most used templates ("General"
    // left out), then the `limit` most used tags (once per meeting), each
    // ranked by count and then by the bytes of its NFC form; folders without
    // members are left out.
    static std::vector<SmartFolder> compute(const std::vector<Meeting>& meetings, double now,
                                            const Calendar& calendar, std::size_t limit);

    bool operator==(const SmartFolder&) const = default;
};

// The counts of `SmartFolder::compute` kept over a library whose meetings
// come, change and go one at a time, so a change costs the work of the
// meetings it touches rather than a walk over all of them. Each meeting's
// share is kept, to be taken back when it changes. `folders` gives what
// `compute` gives over the meetings as last updated.
class SmartFolderTally {
  public:
    SmartFolderTally() = default;
    explicit SmartFolderTally(const MeetingList& meetings);

    // The meeting as it is now, or none when it is no longer counted.
    void update(const std::string& meetingID, const Meeting* meeting);
    std::vector<SmartFolder> folders(double now, const Calendar& calendar, std::size_t limit) const;

  private:
    struct Entry {
        std::optional<double> startedAt{};
        bool whenToday = false;
        bool whenYesterday = false;
        bool starred = false;
        std::string template_{};
        std::vector<std::string> tags{};  // once each
    };
    void count(const Entry& entry, std::int64_t by);

    std::unordered_map<std::string, Entry> entries_;
    std::multiset<double> starts_;
    std::int64_t untimedToday_ = 0;
    std::int64_t untimedThisWeek_ = 0;
    std::int64_t starred_ = 0;
    std::map<std::string, std::int64_t> templates_;
    std::map<std::string, std::int64_t> tags_;
};

}  // namespace OrvoUI::Model

template <>
struct std::hash<OrvoUI::Model::SmartFolder> {
    std::size_t operator()(const OrvoUI::Model::SmartFolder& folder) const noexcept;
};
