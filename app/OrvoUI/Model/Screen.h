#pragma once
// What the main window shows: a kind, with the meeting and tab of a meeting
// detail screen and the person of a people screen.

#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/NavSection.h"

#include <optional>
#include <string>
#include <utility>

namespace OrvoUI::Model {

struct Screen {
    enum class Kind {
        home,
        live,
        meetings,
        detail,
        search,
        ask,
        actions,
        people,
        templates,
        templateEditor,
        glossary,
        onboarding,
        settings,
    };

    Kind kind = Kind::home;
    std::string meetingID{};             // detail
    DetailTab tab = DetailTab::summary;  // detail
    std::string personID{};              // people

    static Screen detail(std::string meetingID, DetailTab tab) {
        return {Kind::detail, std::move(meetingID), tab, {}};
    }
    static Screen people(std::string personID) {
        return {Kind::people, {}, DetailTab::summary, std::move(personID)};
    }

    // The sidebar section the screen belongs to; settings belongs to none.
    std::optional<NavSection> section() const;

    // The same kind, and for the two kinds with a payload the same payload:
    // the same meeting on another tab is another screen.
    bool operator==(const Screen& other) const {
        if (kind != other.kind) return false;
        switch (kind) {
            case Kind::detail:
                return meetingID == other.meetingID && tab == other.tab;
            case Kind::people:
                return personID == other.personID;
            default:
                return true;
        }
    }
};

}  // namespace OrvoUI::Model
