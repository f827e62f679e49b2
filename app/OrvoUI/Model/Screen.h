#pragma once
// What the main window shows: a kind, with the meeting and tab of a meeting
// detail screen and the person of a people screen, and what the navigation
// that showed it asked the screen to do once (its request). The history
// keeps places, never requests: going back to a screen asks nothing again.

#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/NavSection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace OrvoUI::Model {

// What a screen is asked to do once: it answers as it is shown, and the
// next navigation leaves the request behind.
struct ScreenRequest {
    bool editTitle = false;  // detail: the title opens in its editor
    // Stamped by the navigation, so that asking again is another value even
    // while the first request is still on show; 0 for none.
    std::uint64_t number = 0;

    bool asks() const { return editTitle; }
    bool operator==(const ScreenRequest&) const = default;
};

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

    using Request = ScreenRequest;

    Kind kind = Kind::home;
    std::string meetingID{};             // detail
    DetailTab tab = DetailTab::summary;  // detail
    std::string personID{};              // people
    Request request{};

    static Screen detail(std::string meetingID, DetailTab tab, Request request = {}) {
        return {Kind::detail, std::move(meetingID), tab, {}, request};
    }
    static Screen people(std::string personID) {
        return {Kind::people, {}, DetailTab::summary, std::move(personID), {}};
    }

    // The sidebar section the screen belongs to; settings belongs to none.
    std::optional<NavSection> section() const;

    // The screen without its request, as the history keeps it.
    Screen place() const {
        Screen kept = *this;
        kept.request = {};
        return kept;
    }

    // The same place and the same request.
    bool operator==(const Screen& other) const {
        return samePlace(other) && request == other.request;
    }
    // The same kind, and for the two kinds with a payload the same payload:
    // the same meeting on another tab is another place.
    bool samePlace(const Screen& other) const {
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
