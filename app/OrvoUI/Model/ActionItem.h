#pragma once
// A task that came out of a meeting. The status, priority and sync texts are
// both what the screens show and what the library stores.

#include "OrvoUI/Model/RawValues.h"

#include <optional>
#include <string>

namespace OrvoUI::Model {

enum class ActionStatus { todo, inProgress, done };

constexpr auto rawValueTable(ActionStatus) {
    return platform::rawValues<ActionStatus>({
        {ActionStatus::todo, "To do"},
        {ActionStatus::inProgress, "In progress"},
        {ActionStatus::done, "Done"},
    });
}

enum class Priority { high, medium, low };

constexpr auto rawValueTable(Priority) {
    return platform::rawValues<Priority>({
        {Priority::high, "High"},
        {Priority::medium, "Medium"},
        {Priority::low, "Low"},
    });
}

// Whether the item was sent to an external system.
enum class SyncState { notSent, sent, failed };

constexpr auto rawValueTable(SyncState) {
    return platform::rawValues<SyncState>({
        {SyncState::notSent, "Not sent"},
        {SyncState::sent, "Sent"},
        {SyncState::failed, "Failed"},
    });
}

struct ActionItem {
    std::string id{};
    std::string task{};
    std::string ownerID{};  // empty when nobody owns the task
    std::string due{};      // display text; may be empty
    Priority priority = Priority::medium;
    ActionStatus status = ActionStatus::todo;
    std::string meetingID{};
    std::string sourceTime{};  // display time of the source line; may be empty
    SyncState sync = SyncState::notSent;
    std::optional<std::string> key{};  // the key the external system gave it
    bool aiSuggested = false;
    // Not done and due before the start of today (worked out by the store).
    bool overdue = false;
    // Local midnight of the day `due` names (seconds since 1970), when the
    // summary resolved it; what an export writes for a relative `due`.
    std::optional<double> dueDate{};

    // The external key once sent, else the sync state's text.
    std::string syncLabel() const;
    // `due`, followed by " · overdue" when overdue.
    std::string dueLabel() const;

    bool operator==(const ActionItem&) const = default;
};

}  // namespace OrvoUI::Model
