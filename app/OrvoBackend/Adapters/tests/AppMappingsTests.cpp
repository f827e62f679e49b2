// The backend's results and errors as the app's records.

#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/API/Routes.h"
#include "OrvoBackend/Adapters/AIFailure.h"
#include "OrvoBackend/Adapters/AppMappings.h"

#include "Http/HttpError.h"
#include "Http/testing/ProxyRefusals.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Adapters {
namespace {

using namespace OrvoUI::Model;
using API::OrvoAPIError;
using ErrorCase = OrvoAPIError::Case;

// Derives the time label from the id, so a test can tell citations apart: "l2" becomes 00:12 in
// meeting m-1. The id needs at least one character, since substr(1) throws on an empty string.
ResolvedCitation cited(const std::string& id) {
    return {id, "00:1" + id.substr(1), "m-1"};
}

// Unless another id is given, the point cites l1, so an expected citation can be written as
// cited("l1").
SummaryPoint point(const std::string& text, const std::string& id = "l1") {
    return {text, {cited(id)}};
}

TEST(AppMappings, CitationsCarryNoLabelAndAnswersTheirStatus) {
    EXPECT_EQ(uiCitation({"l1", "01:02", "m-1"}), Citation("l1", "01:02", "m-1"));
    EXPECT_FALSE(uiCitation({"l1", "01:02", "m-1"}).label);

    // The citations are listed as l2 before l1, so a conversion that sorted them would fail the
    // comparison below.
    AskAnswer answer{"What?",
                     API::ChatAnswer::Status::fromKnowledge,
                     "This.",
                     {cited("l2"), cited("l1")},
                     std::nullopt};
    auto converted = uiAnswer(answer);
    EXPECT_EQ(converted.question, "What?");
    EXPECT_EQ(converted.text, "This.");
    EXPECT_EQ(converted.cites,
              (std::vector<Citation>{uiCitation(cited("l2")), uiCitation(cited("l1"))}));
    EXPECT_TRUE(converted.fromNotes);
    EXPECT_FALSE(converted.notInTranscript);
    EXPECT_EQ(converted.suggestionState, Answer::SuggestionState::open);

    // Only the status and the suggestion change on the same answer. Both flags must therefore
    // follow the status and swap over, rather than depend on the text or the citations.
    answer.status = API::ChatAnswer::Status::notInTranscript;
    answer.suggestion = "Try the notes";
    converted = uiAnswer(answer);
    EXPECT_TRUE(converted.notInTranscript);
    EXPECT_FALSE(converted.fromNotes);
    EXPECT_EQ(converted.suggestion, "Try the notes");
}

TEST(AppMappings, LiveSectionsKeepEveryKindAndDropUncitedItems) {
    LiveSummaryUpdater::Snapshot snapshot;
    // Cites three lines with l3 first. The app's item has room for one citation, and the expected
    // one is the first listed (l3), not the earliest line (l1).
    OutlineItem three{"actions:Send", "Send", {cited("l3"), cited("l1"), cited("l2")}, "s2", "Bo",
                      "Friday",       true};
    // Has an owner's name but no owner id. The converted item must leave ownerID empty instead of
    // putting the name there.
    OutlineItem ownerOnly{"actions:Call", "Call",       {cited("l1")}, std::nullopt,
                          "Carol",        std::nullopt, false};
    // The sole item of the topics section. Dropping it must leave an empty section behind, not
    // remove the section.
    OutlineItem uncited{"topics:X", "X", {}, std::nullopt, std::nullopt, std::nullopt, false};
    snapshot.sections = {{OutlineSectionKind::topics, {uncited}},
                         {OutlineSectionKind::decisions, {}},
                         {OutlineSectionKind::openQuestions, {}},
                         {OutlineSectionKind::actionItems, {three, ownerOnly}}};
    const auto sections = uiSections(snapshot);
    ASSERT_EQ(sections.size(), 4u);
    // Two keys differ from the names of their kinds: openQuestions becomes "questions" and
    // actionItems becomes "actions". The rows are in the snapshot's order, which the conversion
    // has to keep.
    const std::tuple<std::string, std::string, Icon> expected[] = {
        {"topics", "Topics", Icon::topic},
        {"decisions", "Decisions", Icon::gavel},
        {"questions", "Open questions", Icon::help},
        {"actions", "Action items", Icon::taskAlt}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sections[i].key, std::get<0>(expected[i]));
        EXPECT_EQ(sections[i].title, std::get<1>(expected[i]));
        EXPECT_EQ(sections[i].icon, std::get<2>(expected[i]));
    }
    EXPECT_TRUE(sections[0].items.empty());
    ASSERT_EQ(sections[3].items.size(), 2u);
    EXPECT_EQ(sections[3].items[0],
              (LiveSummaryItem{"actions:Send", "Send", uiCitation(cited("l3")), "s2", "Friday",
                               true, false, false}));
    EXPECT_FALSE(sections[3].items[1].ownerID);
}

TEST(AppMappings, WrittenSectionsLeadLinesAndActionItems) {
    GeneratedSummary summary;
    summary.overview = point("Overview line");
    // The subject is titled "Topics" on purpose, the same title the list of topics gets, to set up
    // the case checked on sections[2].
    summary.subjects = {{"Topics", point("Subject details"), {point("Subject point")}}};
    summary.topics = {point("First topic"), point("Second topic")};
    summary.decisions = {point("Decided")};
    // The three items vary one thing each: an owner called "unassigned" without an id, a due text
    // that is present but empty, and no due text at all.
    summary.actionItems = {
        {"Send notes", "unassigned", std::nullopt, "Friday", 1741046400.0, {cited("l2")}},
        {"Call", "Bo", "s2", "", std::nullopt, {}},
        {"Plan", "Ann", "s1", std::nullopt, std::nullopt, {cited("l1")}}};
    const auto sections = uiSections(summary);
    std::vector<std::string> titles;
    for (const auto& section : sections) titles.push_back(section.title);
    // Subjects come between the overview and the fixed lists. "Topics" appears twice because
    // sections sharing a title are not merged.
    EXPECT_EQ(titles, (std::vector<std::string>{"Overview", "Topics", "Topics", "Decisions",
                                                "Action items"}));
    // The overview and a subject's lead line are shown as prose, without a bullet. The subject's
    // further points get one.
    EXPECT_FALSE(sections[0].items[0].bullet);
    EXPECT_FALSE(sections[1].items[0].bullet);
    EXPECT_TRUE(sections[1].items[1].bullet);
    // A list titled like a subject leads with its first point as well.
    EXPECT_FALSE(sections[2].items[0].bullet);
    EXPECT_TRUE(sections[2].items[1].bullet);
    // No subject is called "Decisions", so this list has no lead line and its first point already
    // has a bullet.
    EXPECT_TRUE(sections[3].items[0].bullet);
    EXPECT_EQ(sections[3].items[0].cites, (std::vector<Citation>{uiCitation(cited("l1"))}));

    const auto& actions = sections[4].items;
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].text, "Send notes \u00B7 due Friday");
    // The owner text "unassigned" stands for nobody and must not reach the app as a name.
    EXPECT_FALSE(actions[0].owner);
    EXPECT_TRUE(actions[0].bullet);
    EXPECT_EQ(actions[1].text, "Call \u00B7 due ");
    EXPECT_EQ(actions[1].owner, "Bo");
    // A written action item stays even without a citation, unlike the live sections, which drop
    // uncited items.
    EXPECT_TRUE(actions[1].cites.empty());
    EXPECT_EQ(actions[2].text, "Plan");

    // The draft holds the same sections plus the action items as data. There the text is the bare
    // "Send notes", with the due text and the timestamp in fields of their own instead of the "due
    // Friday" suffix.
    const auto draft = uiDraft(summary);
    EXPECT_EQ(draft.sections, sections);
    ASSERT_EQ(draft.actionItems.size(), 3u);
    EXPECT_EQ(draft.actionItems[0], (DraftActionItem{"Send notes", std::nullopt, "Friday",
                                                     1741046400.0, uiCitation(cited("l2"))}));
    EXPECT_FALSE(draft.actionItems[1].cite);
    EXPECT_EQ(draft.actionItems[1].ownerID, "s2");

    // With no subject titled "Topics", the same list keeps the bullet on its first point. The
    // empty decisions and action items give no section here, so two sections are left.
    GeneratedSummary plain;
    plain.overview = point("Only");
    plain.topics = {point("T")};
    const auto plainSections = uiSections(plain);
    ASSERT_EQ(plainSections.size(), 2u);
    EXPECT_FALSE(plainSections[0].items[0].bullet);
    EXPECT_TRUE(plainSections[1].items[0].bullet);
    EXPECT_TRUE(uiDraft(plain).actionItems.empty());
}

TEST(AppMappings, ServiceErrorsAsTheAppsError) {
    EXPECT_EQ(aiServiceError(OrvoAPIError(ErrorCase::unauthorized)),
              AIServiceError::signInRequired());
    // The details sent by the server make no difference: the case alone decides that signing in is
    // required.
    EXPECT_EQ(aiServiceError(OrvoAPIError(ErrorCase::unauthorized,
                                          API::ServerError{"unauthorized", "no", ""})),
              AIServiceError::signInRequired());
    EXPECT_EQ(aiServiceError(OrvoAPIError(ErrorCase::notSignedIn)),
              AIServiceError::signInRequired());
    EXPECT_EQ(aiServiceError(OrvoAPIError(ErrorCase::aiDisabled)), AIServiceError::aiOff());
    EXPECT_EQ(aiServiceError(OrvoAPIError(ErrorCase::emptyTranscript)),
              AIServiceError::nothingToSend());
    // The cases without an app error of their own. Each one has to become a failure that carries
    // its own sentence and kind.
    const std::vector<OrvoAPIError> failed = {
        OrvoAPIError(ErrorCase::badRequest),
        OrvoAPIError(ErrorCase::budgetExceeded),
        OrvoAPIError(ErrorCase::forbidden),
        OrvoAPIError(ErrorCase::notFound),
        OrvoAPIError(ErrorCase::conflict),
        OrvoAPIError(ErrorCase::payloadTooLarge),
        OrvoAPIError::rateLimited(30, std::nullopt),
        OrvoAPIError(ErrorCase::invalidModelOutput),
        OrvoAPIError(ErrorCase::providerError),
        OrvoAPIError(ErrorCase::providerTimeout),
        OrvoAPIError(ErrorCase::serviceUnavailable),
        OrvoAPIError(ErrorCase::internalError),
        OrvoAPIError::unexpected(418, std::nullopt),
        OrvoAPIError::requestTooLarge(API::RequestLimits::Violation::tooManyLines(20001)),
        OrvoAPIError(ErrorCase::offline),
        OrvoAPIError(ErrorCase::timedOut),
        OrvoAPIError(ErrorCase::cancelled),
        OrvoAPIError::invalidResponse(200),
        OrvoAPIError::transport(-1),
    };
    for (const auto& error : failed) {
        // The expected value is built with the same description and kind functions, so this checks
        // that they are passed on, not what they return. The check after the loop pins one kind to
        // a literal.
        EXPECT_EQ(aiServiceError(error),
                  AIServiceError::failed(error.userDescription(), aiFailureKind(error)))
            << API::caseName(error.errorCase());
    }
    EXPECT_EQ(aiServiceError(OrvoAPIError::transport(-1)).failureKind(),
              AIFailureKind::internalError);
}

// A proxy's refusal reads the same in Ask, the summaries, sign-in and the
// settings' last problem, and counts as none of the offline kinds.
TEST(AppMappings, AProxysRefusalCarriesItsSentenceEverywhere) {
    using Auth::AuthError;
    for (const auto& c : platform::http::testing::proxyRefusals) {
        SCOPED_TRACE(c.status);
        // Takes the route of a real connection failure: the HTTP error is classified first and
        // then turned into a service error. The sentence has to survive both steps.
        const OrvoAPIError service = API::errorForTransportFailure(
            API::classify(platform::http::HttpError::proxyRefused("h", c.status, 56)));
        EXPECT_EQ(service.userDescription(), c.text);
        EXPECT_EQ(aiServiceError(service),
                  AIServiceError::failed(c.text, AIFailureKind::internalError));

        const AuthError signIn = AuthError::proxyRefused(c.status);
        EXPECT_EQ(signIn.userDescription(), c.text);
        EXPECT_EQ(signInFailure(signIn), SignInFailure::network);
        // An auth error met during a service call is converted once more, and the sentence must
        // still be the same.
        EXPECT_EQ(API::errorForAuthFailure(signIn).userDescription(), c.text);
    }
}

TEST(AppMappings, SignInErrorsAsFailures) {
    using Auth::AuthError;
    using AuthCase = AuthError::Case;
    EXPECT_EQ(signInFailure(AuthError::tokenEndpoint("invalid_grant", 400)),
              SignInFailure::invalidGrant);
    // Same status 400 as the row above but another error code, so it is the code and not the
    // status that selects invalidGrant.
    EXPECT_EQ(signInFailure(AuthError::tokenEndpoint("invalid_client", 400)),
              SignInFailure::serverError);
    EXPECT_EQ(signInFailure(AuthError::tokenEndpoint(std::nullopt, 500)),
              SignInFailure::serverError);
    EXPECT_EQ(signInFailure(AuthError::keychain(-25300)), SignInFailure::unknown);
    // Built as a token endpoint error, yet this code is singled out: it gives unknown where other
    // codes give serverError.
    EXPECT_EQ(signInFailure(AuthError::tokenEndpoint("redirect_port_in_use", 0)),
              SignInFailure::unknown);
    // The cases that need no code or status. Refused credentials and account problems share
    // invalidGrant, while offline and an untrusted certificate both count as network.
    const std::pair<AuthCase, SignInFailure> rows[] = {
        {AuthCase::notSignedIn, SignInFailure::unknown},
        {AuthCase::invalidCredentials, SignInFailure::invalidGrant},
        {AuthCase::accountLocked, SignInFailure::invalidGrant},
        {AuthCase::accountDisabled, SignInFailure::invalidGrant},
        {AuthCase::sessionExpired, SignInFailure::invalidGrant},
        {AuthCase::offline, SignInFailure::network},
        {AuthCase::untrustedCertificate, SignInFailure::network},
        {AuthCase::signInInProgress, SignInFailure::unknown},
        {AuthCase::accountExists, SignInFailure::invalidGrant},
        {AuthCase::weakPassword, SignInFailure::invalidGrant},
        {AuthCase::invalidEmail, SignInFailure::invalidGrant},
        {AuthCase::cancelled, SignInFailure::cancelled},
    };
    for (const auto& [errorCase, failure] : rows) {
        EXPECT_EQ(signInFailure(AuthError(errorCase)), failure) << static_cast<int>(errorCase);
    }
}

}  // namespace
}  // namespace OrvoBackend::Adapters
