/*
 * Converts backend results into the value types the interface shows: answers, live and final
 * summaries, drafts and errors. The functions are stateless and build on each other, with
 * `uiCitation` beneath everything that cites a line and `uiSections` supplying the sections of
 * `uiDraft`. The order of the input is kept throughout. Errors are reduced to the few outcomes the
 * interface tells apart.
 */
#include "OrvoBackend/Adapters/AppMappings.h"

#include "OrvoBackend/Adapters/AIFailure.h"

#include <algorithm>

namespace OrvoBackend::Adapters {

namespace {

using namespace OrvoUI::Model;

std::vector<Citation> uiCitations(const std::vector<ResolvedCitation>& citations) {
    std::vector<Citation> converted;
    converted.reserve(citations.size());
    for (const auto& citation : citations) converted.push_back(uiCitation(citation));
    return converted;
}

}  // namespace

Citation uiCitation(const ResolvedCitation& citation) {
    return Citation(citation.lineID, citation.time, citation.meetingID);
}

Answer uiAnswer(const AskAnswer& answer) {
    Answer converted;
    converted.question = answer.question;
    converted.text = answer.text;
    converted.cites = uiCitations(answer.citations);
    // The status becomes two separate flags; any status other than the two tested leaves both
    // false, which marks a plain answer.
    converted.notInTranscript = answer.status == API::ChatAnswer::Status::notInTranscript;
    converted.suggestion = answer.suggestion;
    converted.fromNotes = answer.status == API::ChatAnswer::Status::fromKnowledge;
    converted.suggestionState = Answer::SuggestionState::open;
    return converted;
}

Icon uiIcon(OutlineSectionKind kind) {
    switch (kind) {
        case OutlineSectionKind::topics:
            return Icon::topic;
        case OutlineSectionKind::decisions:
            return Icon::gavel;
        case OutlineSectionKind::openQuestions:
            return Icon::help;
        case OutlineSectionKind::actionItems:
            return Icon::taskAlt;
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return Icon::topic;
}

// Keeps a section even when it has no items left, so the layout follows the snapshot's sections.
std::vector<LiveSummarySection> uiSections(const LiveSummaryUpdater::Snapshot& snapshot) {
    std::vector<LiveSummarySection> sections;
    for (const auto& section : snapshot.sections) {
        LiveSummarySection converted;
        converted.key = std::string(rawValue(section.kind));
        converted.title = std::string(title(section.kind));
        converted.icon = uiIcon(section.kind);
        for (const auto& item : section.items) {
            // A live item holds exactly one citation, the first. Items without any are left out,
            // and the check also protects `front()`, which is undefined on an empty vector.
            if (item.citations.empty()) continue;
            converted.items.push_back(
                LiveSummaryItem{item.id, item.text, uiCitation(item.citations.front()),
                                item.ownerSpeakerID, item.due, item.isNew, false, false});
        }
        sections.push_back(std::move(converted));
    }
    return sections;
}

std::vector<SummarySection> uiSections(const GeneratedSummary& summary) {
    std::vector<SummarySection> sections;
    for (const auto& list : summary.sections()) {
        // The overview and the subject sections open with a lead sentence, shown without a bullet.
        // Subjects are recognised by title alone, so any list that shares a subject's title is
        // treated the same way.
        const bool leads =
            list.title == GeneratedSummary::overviewTitle ||
            std::any_of(summary.subjects.begin(), summary.subjects.end(),
                        [&](const SummarySubject& subject) { return subject.title == list.title; });
        const std::size_t leadCount = leads ? 1 : 0;
        SummarySection section;
        section.title = list.title;
        for (std::size_t j = 0; j < list.points.size(); ++j) {
            SummaryItem item;
            // With three points, a leading section gives bullets false, true, true; any other
            // section gives true for all three.
            item.bullet = j >= leadCount;
            item.text = list.points[j].text;
            item.cites = uiCitations(list.points[j].citations);
            section.items.push_back(std::move(item));
        }
        sections.push_back(std::move(section));
    }
    // Without action items the section is omitted rather than added empty.
    if (!summary.actionItems.empty()) {
        SummarySection actions;
        actions.title = "Action items";
        for (const auto& action : summary.actionItems) {
            SummaryItem item;
            item.bullet = true;
            item.text = action.task;
            // A task "Send report" due "Friday" reads "Send report · due Friday".
            if (action.due) item.text += " \u00B7 due " + *action.due;
            // The text "unassigned" stands for no owner and is not passed on as a name.
            if (action.owner != "unassigned") item.owner = action.owner;
            item.cites = uiCitations(action.citations);
            actions.items.push_back(std::move(item));
        }
        sections.push_back(std::move(actions));
    }
    return sections;
}

// Action items appear twice in a draft: as readable text within the sections, and here as records
// with owner, due text and due date in separate fields. `cite` stays empty when an item has no
// citation.
SummaryDraft uiDraft(const GeneratedSummary& summary) {
    SummaryDraft draft;
    draft.sections = uiSections(summary);
    for (const auto& action : summary.actionItems) {
        std::optional<Citation> cite;
        if (!action.citations.empty()) cite = uiCitation(action.citations.front());
        draft.actionItems.push_back(
            DraftActionItem{action.task, action.ownerSpeakerID, action.due, action.dueDate, cite});
    }
    return draft;
}

// Cases with an outcome of their own are answered first. The rest become a general failure that
// carries both the user's text and the kind from `aiFailureKind`.
AIServiceError aiServiceError(const API::OrvoAPIError& error) {
    using Case = API::OrvoAPIError::Case;
    switch (error.errorCase()) {
        case Case::unauthorized:
        case Case::notSignedIn:
            return AIServiceError::signInRequired();
        case Case::aiDisabled:
            return AIServiceError::aiOff();
        case Case::emptyTranscript:
            return AIServiceError::nothingToSend();
        default:
            return AIServiceError::failed(error.userDescription(), aiFailureKind(error));
    }
}

SignInFailure signInFailure(const Auth::AuthError& error) {
    using Case = Auth::AuthError::Case;
    switch (error.errorCase()) {
        case Case::tokenEndpoint:
            // The token endpoint's case covers several situations, so the code string decides:
            // `invalid_grant` counts as a refused sign-in, and codes not named here count as a
            // server error.
            if (error.code() == "invalid_grant") return SignInFailure::invalidGrant;
            // Another program holding the browser sign-in's port is this
            // computer's state, not a fault of the service.
            if (error.code() == "redirect_port_in_use") return SignInFailure::unknown;
            return SignInFailure::serverError;
        // Problems with the account or the entered details all share `invalidGrant`, so the finer
        // reason is lost here and has to be read from the `AuthError` itself.
        case Case::invalidCredentials:
        case Case::accountLocked:
        case Case::accountDisabled:
        case Case::sessionExpired:
        case Case::accountExists:
        case Case::weakPassword:
        case Case::invalidEmail:
            return SignInFailure::invalidGrant;
        case Case::offline:
        case Case::untrustedCertificate:
        case Case::proxyRefused:
            return SignInFailure::network;
        case Case::cancelled:
            return SignInFailure::cancelled;
        case Case::keychain:
        case Case::notSignedIn:
        case Case::signInInProgress:
            return SignInFailure::unknown;
    }
    return SignInFailure::unknown;
}

}  // namespace OrvoBackend::Adapters
