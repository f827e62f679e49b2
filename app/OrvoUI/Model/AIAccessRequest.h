#pragma once
// A request for the user's consent to send a meeting's text to the AI
// service, and what it is for. The application model holds the one shown.

#include "OrvoUI/Model/FreshID.h"
#include "OrvoUI/Model/Services/AskScope.h"

#include <cstdint>
#include <string>
#include <variant>

namespace OrvoUI::Model {

struct AIAccessTarget {
    struct Meeting {
        std::string id;
        bool operator==(const Meeting&) const = default;
    };
    struct Scope {
        AskScope scope;
        bool operator==(const Scope&) const = default;
    };
    struct NextRecording {
        bool operator==(const NextRecording&) const = default;
    };
    struct Live {
        bool operator==(const Live&) const = default;
    };
    struct NewMeetings {
        bool operator==(const NewMeetings&) const = default;
    };
    using Kind = std::variant<Meeting, Scope, NextRecording, Live, NewMeetings>;

    Kind kind{NextRecording{}};

    bool operator==(const AIAccessTarget&) const = default;
};

struct AIAccessRequest {
    std::string id = freshID();
    AIAccessTarget target{};
    std::string title{};
    std::string reason{};
    // The model's live consent generation when the request was made: a
    // consent for an earlier recording is stale.
    std::int64_t liveGeneration = 0;

    bool operator==(const AIAccessRequest&) const = default;
};

}  // namespace OrvoUI::Model
