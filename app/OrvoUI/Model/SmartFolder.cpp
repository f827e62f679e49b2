#include "OrvoUI/Model/SmartFolder.h"

#include "OrvoUI/Model/CalendarFormatter.h"

#include "Text/Text.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace OrvoUI::Model {
namespace {

using Case = SmartFolder::Kind::Case;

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
class Dates {
  public:
    Dates(double now, const Calendar& calendar)
        : formatter_(calendar, calendar.locale),
          today_(formatter_.startOfDay(now)),
          week_(week(now)) {}

    bool isToday(double at) {
        const auto day = formatter_.startOfDay(at);
        return day && today_ && *day == *today_;
    }

    // The year that owns the week and the week's number, under the
    // calendar's week rules: a Sunday is in the week of the Monday after it
    // in en_US and of the Monday before it in de_DE.
    bool isThisWeek(double at) { return !week_.empty() && week(at) == week_; }

  private:
    std::string week(double at) { return formatter_.format(at, "YYYY-ww"); }

    CalendarFormatter formatter_;
    std::optional<double> today_;
    std::string week_;
};

bool matches(const SmartFolder::Kind& kind, const Meeting& meeting, Dates& dates) {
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
std::vector<std::pair<std::string, std::int64_t>> ranked(const std::vector<std::string>& names,
                                                         std::size_t limit) {
    std::map<std::string, std::int64_t> counts;
    for (const std::string& name : names) {
        if (!name.empty()) ++counts[name];
    }
    struct Entry {
        std::string name;
        std::string composed;
        std::int64_t count;
    };
    std::vector<Entry> entries;
    for (const auto& [name, count] : counts)
        entries.push_back({name, platform::text::nfc(name), count});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.composed < b.composed;
    });
    if (entries.size() > limit) entries.resize(limit);
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (Entry& e : entries) out.emplace_back(std::move(e.name), e.count);
    return out;
}

}  // namespace

SmartFolder::SmartFolder(Kind kind, std::optional<std::string> label, std::int64_t count)
    : kind(std::move(kind)),
      label(label ? std::move(*label) : defaultLabel(this->kind)),
      count(count) {}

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
        const std::set<std::string> distinct(m.tags.begin(), m.tags.end());
        tags.insert(tags.end(), distinct.begin(), distinct.end());
    }
    for (auto& [tag, count] : ranked(tags, limit))
        folders.emplace_back(Kind::tag(tag), std::nullopt, count);
    return folders;
}

}  // namespace OrvoUI::Model

std::size_t std::hash<OrvoUI::Model::SmartFolder>::operator()(
    const OrvoUI::Model::SmartFolder& folder) const noexcept {
    std::size_t h = std::hash<std::string>{}(folder.kind.name);
    h = h * 31 + static_cast<std::size_t>(folder.kind.case_);
    h = h * 31 + std::hash<std::string>{}(folder.label);
    return h * 31 + std::hash<std::int64_t>{}(folder.count);
}
