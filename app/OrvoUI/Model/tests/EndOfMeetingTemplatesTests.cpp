// The end-of-meeting template and generate steps' rules: the order of the
// entries and which is chosen, the suggested card's second line, the
// sections finishing writes, the line count and the texts with AI on and
// off.

#include "OrvoUI/Model/EndOfMeetingTemplates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

namespace EOM = EndOfMeetingTemplates;

// Name comes first and the rest is optional, so a test spells out just the parts its rule looks
// at.
SummaryTemplate endTemplateNamed(const std::string& name, std::vector<std::string> sections = {},
                                 const std::string& description = "") {
    SummaryTemplate t;
    t.name = name;
    t.description = description;
    t.sections = std::move(sections);
    return t;
}

// Writes an entry as its name, then "*" if suggested, then "+" if chosen. One comparison of
// strings thus covers the order and both flags: "Retro*+" is a suggested card that is also the
// choice.
std::vector<std::string> orderOf(const std::vector<EOM::Entry>& entries) {
    std::vector<std::string> names;
    for (const EOM::Entry& e : entries)
        names.push_back(e.summaryTemplate.name + (e.suggested ? "*" : "") + (e.chosen ? "+" : ""));
    return names;
}

TEST(EndOfMeetingTemplateOrder, SuggestionFirstThenLibraryOrder) {
    // The suggested "Retro" stands last here, so moving it to the front changes the place of every
    // other entry.
    const std::vector<SummaryTemplate> library{
        endTemplateNamed("General"), endTemplateNamed("Standup"), endTemplateNamed("Interview"),
        endTemplateNamed("Retro")};
    struct Case {
        const char* what;
        std::optional<std::string> suggested;
        std::optional<std::string> chosen;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"last in the library comes first, chosen until a tap",
         "Retro",
         "Retro",
         {"Retro*+", "General", "Standup", "Interview"}},
        {"a tap moves the choice to a plain row",
         "Retro",
         "Standup",
         {"Retro*", "General", "Standup+", "Interview"}},
        {"no suggestion keeps the library order",
         std::nullopt,
         std::nullopt,
         {"General", "Standup", "Interview", "Retro"}},
        {"a choice no template carries marks nothing",
         "General",
         "Gone",
         {"General*", "Standup", "Interview", "Retro"}},
    };
    // The description is printed on failure, since all cases share this one line.
    for (const Case& c : cases)
        EXPECT_EQ(orderOf(EOM::entries(library, c.suggested, c.chosen)), c.expected) << c.what;

    // Two templates of the suggested name each get a card, in library order.
    const std::vector<SummaryTemplate> twice{endTemplateNamed("A"), endTemplateNamed("B", {"x"}),
                                             endTemplateNamed("B", {"y"})};
    // Suggestion and choice are matched by name, so both templates called "B" carry both marks and
    // both move ahead of "A".
    const auto both = EOM::entries(twice, "B", "B");
    // Stops the test on a wrong result, because the next check indexes into the list.
    ASSERT_EQ(orderOf(both), (std::vector<std::string>{"B*+", "B*+", "A"}));
    // The names are equal, so the sections tell which "B" came first.
    EXPECT_EQ(both[0].summaryTemplate.sections, std::vector<std::string>{"x"});
    EXPECT_TRUE(EOM::entries({}, std::nullopt, std::nullopt).empty());
}

TEST(EndOfMeetingTemplateOrder, SecondLineJoinsDescriptionAndSections) {
    // The sections are joined with commas and closed with a full stop that the line adds itself. A
    // description is taken as written, with its own full stop, and a single space joins the two.
    EXPECT_EQ(EOM::secondLine(endTemplateNamed("T", {"Wins", "Blockers"})),
              "Sections: Wins, Blockers.");
    EXPECT_EQ(EOM::secondLine(endTemplateNamed("T", {}, "Daily check-in.")), "Daily check-in.");
    EXPECT_EQ(EOM::secondLine(endTemplateNamed("T", {"Wins"}, "Daily check-in.")),
              "Daily check-in. Sections: Wins.");
    // With neither part the line is empty, without a bare "Sections:" left over.
    EXPECT_EQ(EOM::secondLine(endTemplateNamed("T")), "");
}

TEST(EndOfMeetingGenerate, SectionsFallBackToTheDefaults) {
    // The order counts too, as the lists are compared element by element.
    const std::vector<std::string> defaults{"Topics", "Decisions", "Open questions",
                                            "Action items"};
    const std::vector<SummaryTemplate> library{endTemplateNamed("Empty"),
                                               endTemplateNamed("Retro", {"Went well"}),
                                               endTemplateNamed("Retro", {"Second"})};
    // Of two templates with the same name, the first in the library gives the sections.
    EXPECT_EQ(EOM::sections(library, "Retro"), std::vector<std::string>{"Went well"});
    // The defaults stand in for three different gaps: a template found but without sections, a
    // name the library does not have, and no choice at all.
    EXPECT_EQ(EOM::sections(library, "Empty"), defaults);
    EXPECT_EQ(EOM::sections(library, "Gone"), defaults);
    EXPECT_EQ(EOM::sections({}, std::nullopt), defaults);
    // No choice is called "General". A given name is returned as it is, with no library to look it
    // up in.
    EXPECT_EQ(EOM::templateName(std::nullopt), "General");
    EXPECT_EQ(EOM::templateName("Retro"), "Retro");
}

TEST(EndOfMeetingGenerate, CountLineAndTexts) {
    // The second argument is in seconds: 65 is one minute and five seconds. One line takes the
    // singular, zero takes the plural.
    EXPECT_EQ(EOM::countLine(1, 65), "1 line · 01:05");
    EXPECT_EQ(EOM::countLine(0, 0), "0 lines · 00:00");
    // 3725 = 3600 + 2 * 60 + 5. The hours field shows up here, while the shorter times above have
    // minutes and seconds only.
    EXPECT_EQ(EOM::countLine(12, 3725), "12 lines · 01:02:05");

    // The flag is whether AI is on for the meeting. It changes the title, the button and the
    // privacy line together, so the promise about what is sent always belongs to what the button
    // does.
    const auto on = EOM::generateTexts(true);
    EXPECT_EQ(on.title, "Ready to write the summary");
    EXPECT_EQ(on.finishButton, "Write summary");
    EXPECT_EQ(on.privacy,
              "Sends transcript text only, never audio · emails and phone numbers are redacted");
    const auto off = EOM::generateTexts(false);
    EXPECT_EQ(off.title, "AI is off for this meeting");
    EXPECT_EQ(off.finishButton, "Open meeting");
    EXPECT_EQ(off.privacy, "Nothing leaves this computer");
    // With AI off, finishing still saves the transcript, and the text has to say that a summary
    // stays possible later.
    EXPECT_EQ(off.explanation,
              "Open meeting saves the transcript only. Turn AI on for this meeting later to "
              "generate a summary.");
}

}  // namespace
}  // namespace OrvoUI::Model
