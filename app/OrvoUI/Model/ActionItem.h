#pragma once
// A task that came out of a meeting. The status, priority and sync texts are
// both what the screens show and what the library stores.

#include "OrvoUI/Model/EnumTable.h"

#include <optional>
#include <string>

namespace OrvoUI::Model {

enum class ActionStatus { todo, inProgress, done };

template <>
struct RawValueTable<ActionStatus> {
    static constexpr std::array<RawValueEntry<ActionStatus>, 3> entries{{
        {ActionStatus::todo, "To do"},
        {ActionStatus::inProgress, "In progress"},
        {ActionStatus::done, "Done"},
    }};
};
ORVO_RAW_VALUE_LOOKUP(ActionStatus)

enum class Priority { high, medium, low };

template <>
struct RawValueTable<Priority> {
    static constexpr std::array<RawValueEntry<Priority>, 3> entries{{
        {Priority::high, "High"},
        {Priority::medium, "Medium"},
        {Priority::low, "Low"},
    }};
};
ORVO_RAW_VALUE_LOOKUP(Priority)

// Whether the item was sent to an external system.
enum class SyncState { notSent, sent, failed };

template <>
struct RawValueTable<SyncState> {
    static constexpr std::array<RawValueEntry<SyncState>, 3> entries{{
        {SyncState::notSent, "Not sent"},
        {SyncState::sent, "Sent"},
        {SyncState::failed, "Failed"},
    }};
};
ORVO_RAW_VALUE_LOOKUP(SyncState)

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

    // The external key once sent, else the sync state's text.
    std::string syncLabel() const;
    // `due`, followed by " · overdue" when overdue.
    std::string dueLabel() const;

    bool operator==(const ActionItem&) const = default;
};

}  // namespace OrvoUI::Model
