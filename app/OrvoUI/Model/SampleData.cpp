/*
 * Builds the demo list once, on the first call, and returns a reference to that same list every
 * time.
 */
#include "OrvoUI/Model/SampleData.h"

namespace OrvoUI::Model::SampleData {

const std::vector<UpcomingMeeting>& upcoming() {
    static const std::vector<UpcomingMeeting> meetings{
        {"14:00", "Roadmap review", "Video call \u00B7 45 min \u00B7 Lan, Minh, Sofia", true},
        {"Thu", "Vendor check-in", "Video call \u00B7 10:30 \u00B7 Tom, Ana", false},
    };
    return meetings;
}

}  // namespace OrvoUI::Model::SampleData
