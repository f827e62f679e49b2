/*
 * Sorts meetings into smart workspaces by day, week, star, template and tag, and counts them in
 * two ways. SmartFolder::compute walks all the meetings on each call, while SmartFolderTally keeps
 * running counts that update adjusts one meeting at a time. Both take their date spans from Dates
 * and their template and tag ranking from ranked. A rule changed in matches or compute therefore
 * has to change in SmartFolderTally::update and count too, or the two results drift apart.
 */
#include "OrvoUI/Model/SmartFolder.h"

#include "OrvoUI/Model/CalendarFormatter.h"

#include "Text/Text.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace OrvoUI::Model {
namespace {

using Case = SmartFolder::Kind::Case;

// A template named "Weekly" is labelled "Weekly", a tag named "hiring" becomes "#hiring".
std::string defaultLabel(const SmartFolder::Kind& kind) {
    switch (kind.case_) {
        case Case::today:
            return "Today";
        case Case::thisWeek:
            return "This Week";
        case Case::starred:
            return "Starred";
        case Case::template_:
            return kind.name;
        case Case::tag:
            return "#" + kind.name;
    }
    return {};
}

// The date questions of one computation, with one ICU calendar for all.
// Today and this week are found once as spans of instants, so each meeting
// costs two comparisons rather than a trip through the calendar.
class Dates {
  public:
    // The spans are fixed here for the given `now`, so an object kept past midnight would still
    // answer for the old day.
    Dates(double now, const Calendar& calendar) : formatter_(calendar, calendar.locale) {
        today_ = span(now, [&](double day) { return day == formatter_.startOfDay(now); });
        week_ = span(now, [&](double day) { return formatter_.sameWeek(day, now) == true; });
    }

    bool isToday(double at) const { return inside(today_, at); }

    // The week as the calendar's week rules count it: a Sunday is in the
    // week of the Monday after it in en_US and of the Monday before it in
    // de_DE.
    bool isThisWeek(double at) const { return inside(week_, at); }

  private:
    struct Span {
        double from;
        double until;
    };

    // The run of whole days around `now` for which `holds` is true, from
    // the first one's midnight to the midnight after the last (a week is at
    // most seven days, so at most seven steps each way).
    template <typename Holds>
    std::optional<Span> span(double now, Holds holds) {
        // Without a start of day for `now` there is no span, and then no timed meeting counts as
        // inside it.
        const auto today = formatter_.startOfDay(now);
        if (!today) return std::nullopt;
        const auto step = [&](double day, int days) -> std::optional<double> {
            const auto moved = formatter_.addingDays(day, days);
            // The moved instant is brought back to the start of its day, so the edges of the span
            // are day starts whatever time of day addingDays lands on.
            return moved ? formatter_.startOfDay(*moved) : std::nullopt;
        };
        Span found{*today, *today};
        // Going back, a day that cannot be computed simply ends the run. On a Wednesday in a week
        // that starts on Monday, Tuesday and Monday hold and Sunday does not, so `from` stays at
        // Monday.
        for (int i = 0; i < 7; ++i) {
            const auto before = step(found.from, -1);
            if (!before || !holds(*before)) break;
            found.from = *before;
        }
        // `until` is the day being tested, and it advances only when that day holds, so it ends on
        // the first day outside the run. From the same Wednesday it passes Thursday to Sunday and
        // stops at the next Monday. Here a day that cannot be computed gives up the whole span,
        // since the run would have no end.
        for (int i = 0; i < 8; ++i) {
            const auto next = step(found.until, 1);
            if (!next) return std::nullopt;
            if (!holds(found.until)) break;
            found.until = *next;
        }
        // Still empty when not even today satisfies `holds`.
        if (found.until <= found.from) return std::nullopt;
        return found;
    }

    // The end is excluded: a meeting that starts exactly at the closing midnight belongs to the
    // next day or week.
    static bool inside(const std::optional<Span>& span, double at) {
        return span && at >= span->from && at < span->until;
    }

  public:
    // How many of the start times fall today and this week.
    std::int64_t countToday(const std::multiset<double>& starts) const {
        return countInside(today_, starts);
    }
    std::int64_t countThisWeek(const std::multiset<double>& starts) const {
        return countInside(week_, starts);
    }

  private:
    static std::int64_t countInside(const std::optional<Span>& span,
                                    const std::multiset<double>& starts) {
        if (!span) return 0;
        // Both bounds use lower_bound, which gives the same half-open range as `inside`, so the
        // tally and a meeting-by-meeting check agree. Equal start times are counted separately.
        return static_cast<std::int64_t>(
            std::distance(starts.lower_bound(span->from), starts.lower_bound(span->until)));
    }

    CalendarFormatter formatter_;
    std::optional<Span> today_;
    std::optional<Span> week_;
};

// A start time decides alone when there is one, and the `when` text is read only without it. An
// untimed "Yesterday" counts for this week even if yesterday fell in the week before.
bool matches(const SmartFolder::Kind& kind, const Meeting& meeting, const Dates& dates) {
    switch (kind.case_) {
        case Case::today:
            if (meeting.startedAt) return dates.isToday(*meeting.startedAt);
            return meeting.when.starts_with("Today");
        case Case::thisWeek:
            if (meeting.startedAt) return dates.isThisWeek(*meeting.startedAt);
            return meeting.when.starts_with("Today") || meeting.when.starts_with("Yesterday");
        case Case::starred:
            return meeting.starred;
        case Case::template_:
            return meeting.template_ == kind.name;
        case Case::tag:
            return std::find(meeting.tags.begin(), meeting.tags.end(), kind.name) !=
                   meeting.tags.end();
    }
    return false;
}

// The names by count, highest first, then by the bytes of their NFC form
// (code point order of the composed text, so upper case first); empty names
// are skipped, and only the first `limit` are kept.
std::vector<std::pair<std::string, std::int64_t>> ranked(
    const std::map<std::string, std::int64_t>& counts, std::size_t limit) {
    struct Entry {
        std::string name;
        std::string composed;
        std::int64_t count;
    };
    std::vector<Entry> entries;
    // The composed form is made once per name rather than in each comparison. It serves only for
    // ordering; the name is returned as it was spelled.
    for (const auto& [name, count] : counts)
        entries.push_back({name, platform::text::nfc(name), count});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.composed < b.composed;
    });
    // Cut only after sorting, so the highest counts survive: with b at 2, a at 2, c at 3 and a
    // limit of 2, the result is c, a.
    if (entries.size() > limit) entries.resize(limit);
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (Entry& e : entries) out.emplace_back(std::move(e.name), e.count);
    return out;
}

std::vector<std::pair<std::string, std::int64_t>> ranked(const std::vector<std::string>& names,
                                                         std::size_t limit) {
    std::map<std::string, std::int64_t> counts;
    for (const std::string& name : names) {
        if (!name.empty()) ++counts[name];
    }
    return ranked(counts, limit);
}

}  // namespace

// The default label reads this->kind because the parameter has already been moved from. This
// relies on `kind` being declared before `label` in the class, as members are initialised in that
// order. A label given as an empty string is kept, not replaced by the default.
SmartFolder::SmartFolder(Kind kind, std::optional<std::string> label, std::int64_t count)
    : kind(std::move(kind)),
      label(label ? std::move(*label) : defaultLabel(this->kind)),
      count(count) {}

// The prefixes keep names apart from the built-in ids and from each other: a template called
// "today" gets "template:today", not "today".
std::string SmartFolder::id() const {
    switch (kind.case_) {
        case Case::today:
            return "today";
        case Case::thisWeek:
            return "week";
        case Case::starred:
            return "starred";
        case Case::template_:
            return "template:" + kind.name;
        case Case::tag:
            return "tag:" + kind.name;
    }
    return {};
}

Icon SmartFolder::icon() const {
    switch (kind.case_) {
        case Case::today:
            return Icon::today;
        case Case::thisWeek:
            return Icon::dateRange;
        case Case::starred:
            return Icon::star;
        case Case::template_:
            return Icon::category;
        case Case::tag:
            return Icon::sell;
    }
    return Icon::category;
}

// Works out the day and week spans anew on each call; for many meetings, compute shares one Dates
// among them.
bool SmartFolder::matches(const Meeting& meeting, double now, const Calendar& calendar) const {
    Dates dates(now, calendar);
    return Model::matches(kind, meeting, dates);
}

std::vector<SmartFolder> SmartFolder::compute(const std::vector<Meeting>& meetings, double now,
                                              const Calendar& calendar, std::size_t limit) {
    Dates dates(now, calendar);
    std::vector<SmartFolder> folders;
    for (Kind kind : {Kind::today(), Kind::thisWeek(), Kind::starred()}) {
        const auto members = std::count_if(meetings.begin(), meetings.end(), [&](const Meeting& m) {
            // Qualified with Model because inside the class the plain name would find the member
            // function instead.
            return Model::matches(kind, m, dates);
        });
        if (members > 0) folders.emplace_back(std::move(kind), std::nullopt, members);
    }

    std::vector<std::string> templates;
    for (const Meeting& m : meetings) {
        if (m.template_ != "General") templates.push_back(m.template_);
    }
    for (auto& [name, count] : ranked(templates, limit))
        folders.emplace_back(Kind::template_(name), name, count);

    std::vector<std::string> tags;
    for (const Meeting& m : meetings) {
        // The set drops repeats within one meeting, so a meeting tagged "a", "a", "b" adds one to
        // each tag.
        const std::set<std::string> distinct(m.tags.begin(), m.tags.end());
        tags.insert(tags.end(), distinct.begin(), distinct.end());
    }
    for (auto& [tag, count] : ranked(tags, limit))
        folders.emplace_back(Kind::tag(tag), std::nullopt, count);
    return folders;
}

SmartFolderTally::SmartFolderTally(const MeetingList& meetings) {
    entries_.reserve(meetings.size());
    // Going through update means an id that occurs twice is counted once, with the later meeting
    // replacing the earlier.
    for (const Meeting& meeting : meetings) update(meeting.id, &meeting);
}

void SmartFolderTally::update(const std::string& meetingID, const Meeting* meeting) {
    if (const auto was = entries_.find(meetingID); was != entries_.end()) {
        // The old share is taken back from the stored entry, since the meeting itself may have
        // changed since it was counted. This must happen before the entry is erased.
        count(was->second, -1);
        entries_.erase(was);
    }
    // Without a meeting the call only removes, and for an unknown id it does nothing.
    if (!meeting) return;
    Entry entry;
    entry.startedAt = meeting->startedAt;
    entry.whenToday = meeting->when.starts_with("Today");
    entry.whenYesterday = meeting->when.starts_with("Yesterday");
    entry.starred = meeting->starred;
    entry.template_ = meeting->template_;
    entry.tags = meeting->tags;
    std::sort(entry.tags.begin(), entry.tags.end());
    entry.tags.erase(std::unique(entry.tags.begin(), entry.tags.end()), entry.tags.end());
    // Counted before the entry is moved into the map, which would leave its fields unusable.
    count(entry, 1);
    entries_.emplace(meetingID, std::move(entry));
}

// `by` is 1 to add a share and -1 to take it back; both must see the same entry for the counts to
// return to where they were.
void SmartFolderTally::count(const Entry& entry, std::int64_t by) {
    const auto add = [by](std::map<std::string, std::int64_t>& counts, const std::string& name) {
        // Empty names are no folder; a name nobody carries any more goes.
        if (name.empty()) return;
        // ranked does not filter out zeros, so a name left at 0 would show up as a folder without
        // members.
        if ((counts[name] += by) == 0) counts.erase(name);
    };
    if (entry.startedAt) {
        if (by > 0) {
            starts_.insert(*entry.startedAt);
        } else if (const auto at = starts_.find(*entry.startedAt); at != starts_.end()) {
            // Erases by iterator to remove a single start time; erasing by value would also drop
            // other meetings that start at the same instant.
            starts_.erase(at);
        }
    } else {
        if (entry.whenToday) untimedToday_ += by;
        // An untimed meeting of today counts for the week as well, one of yesterday for the week
        // only.
        if (entry.whenToday || entry.whenYesterday) untimedThisWeek_ += by;
    }
    if (entry.starred) starred_ += by;
    if (entry.template_ != "General") add(templates_, entry.template_);
    for (const std::string& tag : entry.tags) add(tags_, tag);
}

std::vector<SmartFolder> SmartFolderTally::folders(double now, const Calendar& calendar,
                                                   std::size_t limit) const {
    const Dates dates(now, calendar);
    std::vector<SmartFolder> folders;
    // Timed meetings are counted against `now` at each call, so the stored counts need no update
    // when the day changes. Two start times today and one untimed "Today" give 3.
    const std::pair<SmartFolder::Kind, std::int64_t> builtIn[] = {
        {SmartFolder::Kind::today(), dates.countToday(starts_) + untimedToday_},
        {SmartFolder::Kind::thisWeek(), dates.countThisWeek(starts_) + untimedThisWeek_},
        {SmartFolder::Kind::starred(), starred_},
    };
    for (const auto& [kind, members] : builtIn) {
        if (members > 0) folders.emplace_back(kind, std::nullopt, members);
    }
    for (auto& [name, count] : ranked(templates_, limit))
        folders.emplace_back(SmartFolder::Kind::template_(name), name, count);
    for (auto& [tag, count] : ranked(tags_, limit))
        folders.emplace_back(SmartFolder::Kind::tag(tag), std::nullopt, count);
    return folders;
}

}  // namespace OrvoUI::Model

// Mixes the same fields that equality compares, so equal folders hash alike. Unlike id(), it takes
// in label and count, so a folder whose count changed is a different key.
std::size_t std::hash<OrvoUI::Model::SmartFolder>::operator()(
    const OrvoUI::Model::SmartFolder& folder) const noexcept {
    std::size_t h = std::hash<std::string>{}(folder.kind.name);
    h = h * 31 + static_cast<std::size_t>(folder.kind.case_);
    h = h * 31 + std::hash<std::string>{}(folder.label);
    return h * 31 + std::hash<std::int64_t>{}(folder.count);
}
