/*
 * Checks that renaming a speaker rewrites the name in running text and nowhere else. The first
 * test drives the plain text replacement; the second applies a rename across live summary sections
 * and compares them whole, so a change to another field shows.
 */
#include "OrvoUI/Model/LiveSummary.h"
#include "OrvoUI/Model/SpeakerNameText.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

TEST(SpeakerNameText, ReplacesWholeWordsOnly) {
    struct Case {
        std::string oldName, newName, text, expected;
    };
    // Both names are taken literally: dots, plus signs and \E in the old name are not a pattern,
    // and $1 in the new one is not a group. A match must not touch a letter or digit of any
    // script, so Bobé and Аннами stay. In A+B+ the trailing plus is no word character, so A+B is
    // replaced there.
    const std::vector<Case> cases = {
        {"Speaker 2", "Dana", "Speaker 2 will send Speaker 20 the file",
         "Dana will send Speaker 20 the file"},
        {"Speaker 2", "Dana", "Speaker 2’s notes", "Dana’s notes"},
        {"Speaker 2", "Dana", "XSpeaker 2", "XSpeaker 2"},
        {"Speaker 2", "Dana", "speaker 2 said", "speaker 2 said"},
        {"Speaker 2", "Dana", "(Speaker 2), Speaker 2.", "(Dana), Dana."},
        {"Speaker 2", "$1 \\0 Bo", "Ask Speaker 2", "Ask $1 \\0 Bo"},
        {"J.R.", "Jay", "J.R. and JXR. met J.R.", "Jay and JXR. met Jay"},
        {"A+B", "Team", "A+B vs AAB vs A+B+", "Team vs AAB vs Team+"},
        {"Ann (PM)", "Ann", "Ann (PM) said", "Ann said"},
        {"a\\E.*", "x", "a\\E.* and aXYZ", "x and aXYZ"},
        {"[x]", "y", "[x] x", "y x"},
        {"Анна", "Anna", "Анна и Аннами, Анна.", "Anna и Аннами, Anna."},
        {"Анна", "Anna", "2Анна", "2Анна"},
        {"Bob", "Rob", "Bob3 Bob", "Bob3 Rob"},
        {"Bob", "Rob", "Bobé Bob", "Bobé Rob"},
        {"", "Dana", "anything", "anything"},
        {"Dana", "Dana", "Dana", "Dana"},
        {"Zed", "Dana", "no match here", "no match here"},
        {"Lan", "Hoa", "Lan\nLan", "Hoa\nHoa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SpeakerNameText::replacing(c.oldName, c.newName, c.text), c.expected);
    }
}

TEST(LiveSummaryRename, RewritesOnlyItemTexts) {
    // The old name also stands in section fields and in item fields other than the text, so a
    // rename that reached too far would break the comparison.
    const std::vector<LiveSummarySection> sections = {
        {"decisions",
         "Speaker 2 decisions",
         Icon::gavel,
         {{"i1", "Speaker 2 ships Friday", Citation("l1", "00:01", "m1"), "Speaker 2",
           "Speaker 2 Fri", true, false, true},
          {"i2", "Speaker 20 reviews", Citation("l2", "00:02", "m1")}}},
        {"Speaker 2", "Open", Icon::help, {}},
    };
    const auto renamed = renamingSpeaker(sections, "Speaker 2", "Dana");
    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_EQ(renamed[0].items[0].text, "Dana ships Friday");
    EXPECT_EQ(renamed[0].items[1].text, "Speaker 20 reviews");
    // Everything but the item texts is left alone.
    auto expected = sections;
    expected[0].items[0].text = "Dana ships Friday";
    EXPECT_EQ(renamed, expected);

    EXPECT_EQ(renamingSpeaker(sections, "", "Dana"), sections);
    EXPECT_EQ(renamingSpeaker(sections, "Speaker 2", "Speaker 2"), sections);
}

}  // namespace
}  // namespace OrvoUI::Model
