// The summary kept from a service answer: only items citing sent lines, the
// texts it folds together, its sections, due days, template names, and the
// failure kinds of client errors.

#include "OrvoBackend/Adapters/AIFailure.h"
#include "OrvoBackend/Adapters/GeneratedSummary.h"
#include "OrvoBackend/Adapters/MeetingSummaryGenerator.h"

#include "Lines.h"
#include "testing/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Adapters {
namespace {

using API::CitedPoint;
using test::at;

TEST(SummaryBuild, KeepsOnlyItemsCitingSentLines) {
    CitationResolver resolver{"m-1", {}};
    // Only "a" and "b" count as sent; "ghost" below stands for an id the service made up.
    resolver.add({at("a", "00:00:10"), at("b", "00:01:00")});
    const SpeakerDirectory directory({"s1"}, [](const std::string&) { return std::string("Ann"); });

    API::SummaryResponse response;
    auto& summary = response.summary;
    summary.template_ = API::TemplateID{"standup"};
    summary.topics = {CitedPoint{"kept", {"a", "ghost"}}, CitedPoint{"invalid", {"b"}},
                      CitedPoint{"uncited", {}}};
    // An empty second text is still a text and is joined on, giving "Ship — " with nothing after
    // the dash; an absent one leaves "Wait" alone.
    summary.decisions = {{"Ship", std::string(""), {"a"}}, {"Wait", std::nullopt, {"a"}}};
    summary.openQuestions = {{"Budget?", std::string("Bo"), {"b"}}, {"When?", std::nullopt, {"a"}}};
    summary.overview = CitedPoint{"All good", {"ghost"}};
    // A subject needs a usable citation of its own. "Gone" cites only "ghost", so it goes as a
    // whole although its point p3 cites the known "a", and it counts as one dropped item, not two.
    summary.subjects = {{"Plan", "details", {CitedPoint{"p1", {"a"}}, CitedPoint{"p2", {}}}, {"a"}},
                        {"Gone", "no proof", {CitedPoint{"p3", {"a"}}}, {"ghost"}}};
    summary.actionItems = {{"Ann", "Write it", std::nullopt, std::string("2025-03-07"), {"b"}},
                           {"unassigned", "Review", std::string("soon"), std::nullopt, {"a"}},
                           {"Ann", "Lost", std::nullopt, std::nullopt, {"ghost"}}};
    // The resolver knows "b", but the service's own check rejected it. Both tests must pass, so
    // whatever rests on "b" alone is dropped.
    response.verification.invalidCitations = std::vector<std::string>{"b"};
    response.usage = {"model-x", 100, 20, 5};

    // Due days become midnight in the local zone, so the zone is fixed to keep the expected
    // seconds the same on every machine.
    platform::testing::ScopedTimeZone zone("UTC");
    const auto built = MeetingSummaryGenerator::build(response, "m-1", resolver, directory, 1234);
    const ResolvedCitation a{"a", "00:10", "m-1"};
    EXPECT_EQ(built.topics, (std::vector<SummaryPoint>{{"kept", {a}}}));
    EXPECT_EQ(built.decisions, (std::vector<SummaryPoint>{{"Ship \u2014 ", {a}}, {"Wait", {a}}}));
    // The invalid "b" drops the owned question.
    EXPECT_EQ(built.openQuestions, (std::vector<SummaryPoint>{{"When?", {a}}}));
    EXPECT_FALSE(built.overview);
    ASSERT_EQ(built.subjects.size(), 1u);
    EXPECT_EQ(built.subjects[0].details, (SummaryPoint{"details", {a}}));
    EXPECT_EQ(built.subjects[0].points, (std::vector<SummaryPoint>{{"p1", {a}}}));
    // Only "Review" cites a usable line ("b" is invalid, "ghost" was never sent).
    ASSERT_EQ(built.actionItems.size(), 1u);
    // The due text "soon" is kept as written, but it is no date, so the due date stays empty;
    // "unassigned" stays as the owner's name without a speaker.
    EXPECT_EQ(
        built.actionItems[0],
        (GeneratedActionItem{"Review", "unassigned", std::nullopt, "soon", std::nullopt, {a}}));
    // invalid, uncited, owned question, overview, subject Gone, subject point p2, two items.
    EXPECT_EQ(built.droppedItems, 8);
    EXPECT_EQ(built.usage, response.usage);
    EXPECT_EQ(built.verification, response.verification);
    EXPECT_EQ(built.template_.rawValue, "standup");
    EXPECT_EQ(built.generatedAt, 1234);

    // Owners resolve to speakers and due days parse when the citations hold.
    response.verification.invalidCitations.reset();
    // With the rejection list gone, "b" holds again and "Write it" comes back, while "Lost" still
    // cites only "ghost" and stays out: two items instead of one.
    const auto second = MeetingSummaryGenerator::build(response, "m-1", resolver, directory, 0);
    ASSERT_EQ(second.actionItems.size(), 2u);
    EXPECT_EQ(second.actionItems[0].ownerSpeakerID, "s1");
    // Midnight of 2025-03-07 in UTC, the zone set above.
    EXPECT_EQ(second.actionItems[0].dueDate, 1741305600);
    EXPECT_EQ(second.actionItems[1].ownerSpeakerID, std::nullopt);
}

TEST(SummarySections, InOrderWithoutEmptyOnes) {
    GeneratedSummary summary;
    const SummaryPoint point{"p", {{"a", "00:01", "m"}}};
    summary.overview = point;
    summary.subjects = {{"Plan", point, {point}}};
    summary.decisions = {point};
    const auto sections = summary.sections();
    // Topics, open questions and action items are empty here and give no section, which leaves the
    // overview, one section for the subject and the decisions.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].title, "Overview");
    // A subject's section is titled with its own name and starts with the details, followed by its
    // points, hence the same point twice.
    EXPECT_EQ(sections[1], (GeneratedSummary::Section{"Plan", {point, point}}));
    EXPECT_EQ(sections[2].title, "Decisions");
    EXPECT_TRUE(GeneratedSummary{}.sections().empty());
}

TEST(DueDay, ThreeNumbersOfARealDay) {
    // A zone away from UTC shows that the day starts at local midnight: 00:00 at +07:00 is 17:00
    // UTC on the day before.
    platform::testing::ScopedTimeZone zone("Asia/Ho_Chi_Minh");
    const double march7 = 1741280400;  // 2025-03-07T00:00:00+07:00
    struct Row {
        const char* text;
        std::optional<double> day;
    };
    // The rows pin down a lenient split at the dashes: empty pieces are skipped and anything after
    // the third is ignored, but each of the first three must be a whole number, so a leading space
    // or "07T10:00" fails. The numbers must then form a real date, which lets 29 February through
    // in 2024 and turns 30 February away.
    const Row rows[] = {
        {"2025-03-07", march7},
        {"2025-3-7", march7},
        {"+2025-03-07", march7},
        {"2025-03-07-x", march7},
        {"2025--03-07", march7},
        {"2025-02-30", std::nullopt},
        {"2025-13-01", std::nullopt},
        {"20250307", std::nullopt},
        {"2025-03-07T10:00", std::nullopt},
        {" 2025-03-07", std::nullopt},
        {"2025-03", std::nullopt},
        {"2024-02-29", 1709139600},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MeetingSummaryGenerator::day(row.text), row.day) << row.text;
    }
}

TEST(TemplateNames, MapToBuiltInIDs) {
    // Case and surrounding spaces or tabs do not matter, and several names can lead to one id.
    EXPECT_EQ(templateIDForName("  Stand-Up\t"), API::TemplateID{"standup"});
    EXPECT_EQ(templateIDForName("Daily Stand-Up"), API::TemplateID{"standup"});
    EXPECT_EQ(templateIDForName("Tech Discussion"), API::TemplateID{"tech-discussion"});
    EXPECT_EQ(templateIDForName("technical discussion"), API::TemplateID{"tech-discussion"});
    EXPECT_EQ(templateIDForName("Client Call"), API::TemplateID{"client-call"});
    EXPECT_EQ(templateIDForName("REQUIREMENT WORKSHOP"), API::TemplateID{"requirement-workshop"});
    // A newline is not trimmed, so this counts as an unknown name and gives no id, just as "Retro"
    // does.
    EXPECT_EQ(templateIDForName("standup\n"), std::nullopt);
    EXPECT_EQ(templateIDForName("Retro"), std::nullopt);
}

TEST(FailureKinds, FromEveryClientError) {
    using Case = API::OrvoAPIError::Case;
    using Kind = OrvoUI::Model::AIFailureKind;
    // Errors that arise in the client share the kind of their nearest service error:
    // requestTooLarge joins payloadTooLarge and notSignedIn joins unauthorized. Unreadable answers
    // and transport faults count as internalError, while aiDisabled, emptyTranscript and cancelled
    // have no kind of their own and become unknown.
    const std::pair<Case, Kind> rows[] = {
        {Case::badRequest, Kind::badRequest},
        {Case::unauthorized, Kind::unauthorized},
        {Case::budgetExceeded, Kind::budgetExceeded},
        {Case::forbidden, Kind::forbidden},
        {Case::notFound, Kind::notFound},
        {Case::conflict, Kind::conflict},
        {Case::payloadTooLarge, Kind::payloadTooLarge},
        {Case::rateLimited, Kind::rateLimited},
        {Case::invalidModelOutput, Kind::invalidModelOutput},
        {Case::providerError, Kind::providerError},
        {Case::providerTimeout, Kind::providerTimeout},
        {Case::serviceUnavailable, Kind::serviceUnavailable},
        {Case::internalError, Kind::internalError},
        {Case::unexpected, Kind::internalError},
        {Case::requestTooLarge, Kind::payloadTooLarge},
        {Case::notSignedIn, Kind::unauthorized},
        {Case::aiDisabled, Kind::unknown},
        {Case::emptyTranscript, Kind::unknown},
        {Case::offline, Kind::offline},
        {Case::timedOut, Kind::timedOut},
        {Case::cancelled, Kind::unknown},
        {Case::invalidResponse, Kind::internalError},
        {Case::transport, Kind::internalError},
    };
    for (const auto& [errorCase, kind] : rows) {
        // The case name is printed on a mismatch, since the loop alone would not tell which row
        // failed.
        EXPECT_EQ(aiFailureKind(API::OrvoAPIError(errorCase)), kind) << API::caseName(errorCase);
    }
}

}  // namespace
}  // namespace OrvoBackend::Adapters
