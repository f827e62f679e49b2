#pragma once
// The library meeting the screens' tests start from: a finished, summarised
// meeting of today; each test sets what it is about on top.

#include "OrvoUI/Model/Meeting.h"

#include <optional>
#include <string>
#include <utility>

namespace OrvoUI::Screens::TestMeetings {

inline Model::Meeting ready(std::string id, std::string title,
                            std::optional<std::string> folder = std::nullopt,
                            std::optional<double> startedAt = std::nullopt) {
    Model::Meeting m;
    m.id = std::move(id);
    m.title = std::move(title);
    m.when = "Today, 10:00";
    m.duration = "52 min";
    m.template_ = "General";
    m.status = "Summary ready";
    m.tone = Model::MeetingTone::ready;
    m.folderID = std::move(folder);
    m.startedAt = startedAt;
    return m;
}

}  // namespace OrvoUI::Screens::TestMeetings
