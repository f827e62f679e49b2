/*
 * Works out one complete `AskScreenView` value from the model, the width class and the history
 * flag, and keeps no state of its own. `askScreenView` first settles the facts the rest depends
 * on: demo library or not, the turns, the workspace, the all-meetings flag and the scope's
 * meeting. It then passes them to the helpers for suggestions, history rows and chips, so these
 * parts agree about the scope. Where scopes overlap, a workspace wins over all meetings, and all
 * meetings over the single meeting. The result compares by value, so a caller can tell whether
 * anything moved.
 */
#include "OrvoUI/Screens/Ask/AskScreenRules.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Services/AgentSession.h"

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TokenEstimate.h"

#include <iterator>

namespace OrvoUI::Screens {

namespace {

using Model::AppModel;
using Model::SizeClass;
using Suggestion = Model::SampleData::Suggestion;

bool wide(SizeClass sizeClass) {
    return sizeClass == SizeClass::l || sizeClass == SizeClass::xl;
}

// The workspace the scope names, while it still exists.
std::optional<Model::MeetingFolder> scopeWorkspace(const AppModel& model) {
    // Empty for no scope, for a scope of another kind, and when the lookup by id finds no folder.
    // Callers test only this result, so a stale workspace id falls through to their next case.
    const auto scope = askOf(model).askScope();
    if (!scope || scope->kind != Model::AskScope::Kind::folder) return std::nullopt;
    return workspacesOf(model).folder(scope->id);
}

// Walks back from the end and stops at the first answered turn, so a question still waiting keeps
// the previous answer's citations. If that answer cites nothing the result is empty; older answers
// are not searched.
std::vector<Model::Citation> newestCites(const std::vector<Model::AskTurn>& turns) {
    for (auto turn = turns.rbegin(); turn != turns.rend(); ++turn) {
        if (turn->answer) return turn->answer->cites;
    }
    return {};
}

// `questions` is taken by value so its strings can be moved out; each gets the same scope label.
std::vector<Suggestion> labelled(std::vector<std::string> questions, const std::string& scope) {
    std::vector<Suggestion> suggestions;
    for (std::string& question : questions) suggestions.push_back({std::move(question), scope});
    return suggestions;
}

// The order of the tests decides. The demo library's own suggestions give way only to a workspace,
// and the single meeting's questions come last.
std::vector<Suggestion> suggestionsFor(const AppModel& model, bool sample,
                                       const std::optional<Model::MeetingFolder>& workspace,
                                       const std::optional<Model::Meeting>& meeting) {
    if (sample && !workspace) return Model::SampleData::askSuggestions();
    if (workspace) {
        return labelled({"What did we decide?", "Which open questions are still open?",
                         "What changed since the last meeting?", "Who owes what?"},
                        workspace->name);
    }
    // With all meetings chosen but no shared ones to search, this falls through to the scope
    // meeting's questions, or to none.
    if (askOf(model).askAllMeetings.get() && !libraryOf(model).sharedLibraryMeetings()->empty()) {
        return labelled(
            {"What did we decide about the deadline?", "Which open questions keep coming back?",
             "What did I commit to this week?", "Where did we discuss the budget?"},
            "All meetings");
    }
    if (meeting) {
        return labelled({"What was decided?", "List the open questions",
                         "Who owns which action items?", "Summarize the meeting"},
                        meeting->short_);
    }
    return {};
}

std::vector<AskHistoryRow> historyFor(const AppModel& model, bool sample) {
    const auto& turns = askOf(model).askTurns.get();
    std::vector<AskHistoryRow> rows;
    // The demo history stands in only until the first real question; after that the demo library
    // lists its turns like any other.
    if (sample && turns.empty()) {
        const auto& entries = Model::SampleData::chatHistory();
        for (std::size_t at = 0; at < entries.size(); ++at) {
            const bool header = entries[at].header;
            // Entry 1 is the row marked as open, and only while an answer shows; the header test
            // keeps a heading from being selected.
            rows.push_back({.label = entries[at].label,
                            .header = header,
                            .selected = !header && at == 1 && askOf(model).askHasAnswer.get(),
                            .pressable = !header});
        }
        return rows;
    }
    if (turns.empty()) return rows;
    rows.push_back({.label = "Today", .header = true, .selected = false, .pressable = false});
    // Turns are stored oldest first, so the reverse walk lists the newest directly under the
    // header: turns A, B, C give C, B, A.
    for (auto turn = turns.rbegin(); turn != turns.rend(); ++turn) {
        rows.push_back(
            {.label = turn->question, .header = false, .selected = false, .pressable = false});
    }
    return rows;
}

// Any demo person, written with an "@" before the full name.
std::string demoPersonChip() {
    for (const Model::Person& person : Model::SampleData::people()) {
        if (person.id != "me") return "@" + person.name;
    }
    // Reached only if the demo people hold nobody but "me"; the chip then shows the bare sign.
    return "@";
}

// The chip that acts must be first, because the screen model takes its action from there. The demo
// cases return before the meeting test, so they show chips even when no meeting resolves.
std::vector<AskChip> chipsFor(const AppModel& model, bool sample,
                              const std::optional<Model::MeetingFolder>& workspace,
                              const std::optional<Model::Meeting>& meeting,
                              const std::string& scopeText) {
    using Tone = AskChipTone;
    using Action = AskChipAction;
    const AskChip workspaceContext{"Meetings with AI on in this workspace · matching lines only",
                                   "cloud", Tone::fill, Action::none};
    if (sample && workspace) {
        return {{workspace->name, "close", Tone::accent, Action::leaveWorkspace}, workspaceContext};
    }
    if (sample) {
        return {{"Last 30 days", "expand_more", Tone::fillPrimary, Action::none},
                {"#loan-app", "close", Tone::accent, Action::none},
                {demoPersonChip(), "close", Tone::accent, Action::none}};
    }
    if (!meeting) return {};
    std::vector<AskChip> chips{{scopeText, "expand_more", Tone::accent, Action::scopePicker}};
    if (workspace) {
        chips.push_back(workspaceContext);
    } else if (askOf(model).askAllMeetings.get()) {
        chips.push_back(
            {"Meetings with AI on · matching lines only", "cloud", Tone::fill, Action::none});
    } else if (!storeOf(model).isAIAllowed(meeting->id)) {
        // Added only for a single-meeting scope: the workspace and all-meetings chips already say
        // that just meetings with AI on are read.
        chips.push_back({"AI off", "lock", Tone::local, Action::none});
    }
    return chips;
}

}  // namespace

AskScreenView askScreenView(const AppModel& model, SizeClass sizeClass, bool historyOpen,
                            const AskTranscriptEstimate& estimate) {
    AskScreenView view;
    const Model::MeetingStore& store = storeOf(model);
    const bool sample = store.isSampleStore();
    const auto& turns = askOf(model).askTurns.get();
    const auto workspace = scopeWorkspace(model);
    const bool all = askOf(model).askAllMeetings.get();
    view.sampleMode = sample;

    // The user's choice counts at width m alone: l and xl show the column regardless, xs and s
    // never do, even with `historyOpen` true.
    view.showsHistory = wide(sizeClass) || (sizeClass == SizeClass::m && historyOpen);
    view.lastCites = newestCites(turns);
    // The last condition avoids an empty panel: there must be citations, or the demonstration must
    // be on screen, which has no turns to take them from.
    view.showsSources = wide(sizeClass) && askOf(model).askHasAnswer.get() &&
                        layoutOf(model).openInspectors.get().contains(Model::Panel::askSources) &&
                        ((sample && turns.empty()) || !view.lastCites.empty());

    if (const auto meetingID = askOf(model).askScopeMeetingID())
        view.scopeMeeting = store.meeting(*meetingID);
    // A reference into `view`, so it must be bound after the lookup above, and `scopeMeeting` must
    // stay unchanged until the end.
    const std::optional<Model::Meeting>& meeting = view.scopeMeeting;
    if (workspace) {
        view.scopeTitle = workspace->name;
    } else if (all) {
        view.scopeTitle = "All meetings";
    } else if (meeting) {
        view.scopeTitle = meeting->title;
    }
    view.toolbarTitle = sample && turns.empty() && !workspace
                            ? std::string("Client decision on document upload")
                            : view.scopeTitle;
    view.showsAIStatus = askOf(model).askScope().has_value();
    view.showsModeSwitch = askOf(model).agentEnabled.get() && agentOf(model).isAvailable();
    view.mode = askOf(model).askMode.get();

    // Agent mode alone is not enough. If the agent is disabled or unavailable the switch is
    // hidden, and the ask content shows although `mode` still says agent.
    if (view.showsModeSwitch && view.mode == Model::AskMode::agent) {
        view.content = AskContent::agent;
    } else if (!askOf(model).askHasAnswer.get()) {
        view.content = AskContent::empty;
    } else if (sample && turns.empty()) {
        view.content = AskContent::demonstration;
    } else {
        view.content = AskContent::conversation;
    }
    view.emptyTitle = sample ? "Ask across your meetings" : "Ask about your meetings";
    view.emptySubtitle = meeting
                             ? "Answers cite the exact line and play the audio from that moment."
                             : "Record a meeting first; answers cite the exact lines it said.";
    view.suggestions = suggestionsFor(model, sample, workspace, meeting);
    view.historyRows = historyFor(model, sample);

    // Same precedence as the title, but a single meeting gives its short name, to fit a chip.
    std::string scopeText;
    if (workspace) {
        scopeText = workspace->name;
    } else if (all) {
        scopeText = "All meetings";
    } else if (meeting) {
        scopeText = meeting->short_;
    }
    view.chips = chipsFor(model, sample, workspace, meeting, scopeText);
    view.scopeValue = sample && workspace ? workspace->name : view.scopeTitle;

    // Here the demo library is tested before all meetings, unlike in the title, so its fixed texts
    // stay even when all meetings is chosen.
    if (workspace) {
        view.placeholder = "Ask across " + workspace->name + "…";
        view.figure = "top 5 meetings in workspace";
    } else if (sample) {
        view.placeholder = "Ask anything · @meeting or @person · #tag";
        view.figure = "≈ 14.6k tokens";
    } else if (all) {
        view.placeholder = "Ask across your meetings…";
        view.figure = "top 5 meetings";
    } else {
        view.placeholder =
            "Ask about " + (meeting ? meeting->short_ : std::string("a meeting")) + "…";
        if (meeting) {
            // An empty `estimate` counts as false, and the whole transcript is then read on each
            // call; a caller that refreshes often should pass a cached one. Without a meeting the
            // figure stays empty.
            view.figure = estimate ? estimate(meeting->id)
                                   : Model::TokenEstimate::text(store.transcript(meeting->id));
        }
    }
    // Depends on a resolved meeting for workspace and all-meetings scopes too, so having such a
    // scope does not by itself enable the field.
    view.fieldEnabled = meeting.has_value();
    return view;
}

double askComposerSidePadding(SizeClass sizeClass) {
    switch (sizeClass) {
        case SizeClass::xs:
        case SizeClass::s:
            return 16;
        case SizeClass::m:
            return 20;
        case SizeClass::l:
        case SizeClass::xl:
            return 24;
    }
    // Reached only by a value outside the enumerators, which gets the narrow padding.
    return 16;
}

int askSuggestionColumns(SizeClass sizeClass) {
    return sizeClass == SizeClass::xs || sizeClass == SizeClass::s ? 1 : 2;
}

}  // namespace OrvoUI::Screens
