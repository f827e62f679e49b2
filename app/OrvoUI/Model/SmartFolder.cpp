#include "OrvoUI/Model/SmartFolder.h"

#include <algorithm>

namespace OrvoUI::Model {

using Case = SmartFolder::Kind::Case;

SmartFolder SmartFolder::make(Kind kind, std::optional<std::string> label, std::int64_t count) {
    if (!label) {
        switch (kind.case_) {
            case Case::today:
                label = "Today";
                break;
            case Case::thisWeek:
                label = "This Week";
                break;
            case Case::starred:
                label = "Starred";
                break;
            case Case::template_:
                label = kind.name;
                break;
            case Case::tag:
                label = "#" + kind.name;
                break;
        }
    }
    return SmartFolder{std::move(kind), std::move(*label), count};
}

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
    switch (kind.case_) {
        case Case::today:
            if (meeting.startedAt) {
                const auto day = startOfDay(*meeting.startedAt, calendar);
                return day && day == startOfDay(now, calendar);
            }
            return meeting.when.starts_with("Today");
        case Case::thisWeek:
            if (meeting.startedAt)
                return sameWeek(*meeting.startedAt, now, calendar).value_or(false);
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

}  // namespace OrvoUI::Model
