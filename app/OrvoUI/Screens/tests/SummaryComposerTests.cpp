// The rules of the summary tab's composers and the assistant's draft over
// the kit's model and store: the instruction before a mention being typed,
// titles, the add rule with its limit, Return completion, chosen files, the
// rewrite checks, and the draft's mentions, options and granted files.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Screens/SummaryTab/SummaryComposerModels.h"
#include "OrvoUI/Screens/SummaryTab/SummaryComposerRules.h"
#include "TestMeetings.h"
#include "testing/TemporaryFolder.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::SummaryMention;
using Model::ContractKit::AppModelTesting;
using TestMeetings::ready;

// "<prefix><n>", appended rather than concatenated: g++ 12 warns falsely
// about string concatenation in some unity batches.
std::string numbered(const char* prefix, int n) {
    std::string text = prefix;
    text += std::to_string(n);
    return text;
}

// 1,999 letters and an accented "e" written as e + U+0301: 2,000 characters
// as people count them in 2,002 bytes, built by index for the same reason.
std::string accentedAtTheLimit() {
    std::string text(2002, 'a');
    // Indexes 0 to 1998 stay "a". The "e" and the two UTF-8 bytes of U+0301 fill the last three
    // places, 1999 + 3 = 2002 bytes.
    text[1999] = 'e';
    text[2000] = '\xCC';
    text[2001] = '\x81';
    return text;
}

TEST(SummaryComposerRules, TheInstructionStopsAtAMentionBeingTyped) {
    struct Case {
        const char* text;
        const char* words;
        bool filled;
        bool querying;
    };
    // A query is an @ at the start or after a space that runs to the end of the text without a
    // space of its own. "rev@2" has a letter before the @ and "@team lead" a space after it, so
    // both stay whole as words. In "Summarize the risks @bud" the words end before the query and
    // lose the space between them.
    const Case cases[] = {
        {"", "", false, false},
        {"   \n ", "", false, false},
        {"@", "", false, true},
        {"@meet", "", false, true},
        {"Summarize the risks @bud", "Summarize the risks", true, true},
        {"rev@2", "rev@2", true, false},
        {"@team lead", "@team lead", true, false},
        {"Compare with last week @sprint", "Compare with last week", true, true},
    };
    for (const Case& c : cases) {
        const AssistantInstruction instruction = assistantInstruction(c.text);
        EXPECT_EQ(instruction.words, c.words) << c.text;
        EXPECT_EQ(instruction.filled, c.filled) << c.text;
        // A bare @ already counts as a query although nothing follows it, so its presence is
        // compared and not its text.
        EXPECT_EQ(instruction.query.has_value(), c.querying) << c.text;
    }
    // Zero means that nothing is selected and changes the wording, rather than showing "0
    // characters".
    EXPECT_EQ(assistantTitle(0), "Work on this summary");
    EXPECT_EQ(assistantTitle(42), "Work on selected text (42 characters)");
    EXPECT_EQ(assistantContextLine(0), "Uses this meeting");
    EXPECT_EQ(assistantContextLine(2), "Uses this meeting and 2 tagged");
    // Counted as people count characters: one flag, one accented letter.
    EXPECT_EQ(SummaryComposerRules::characters(QString::fromUtf8("🇻🇳e\u0301")), 2);
}

TEST(SummaryComposerRules, AddingCompletingAndChoosingFiles) {
    std::vector<SummaryMention> mentions;
    // Fills the list from m0 to m7, the eight that fit.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(addMention(mentions, SummaryMention::meeting(numbered("m", i), "M")));
    }
    EXPECT_FALSE(addMention(mentions, SummaryMention::meeting("m9", "M")));  // eight at most
    // Takes m7 out again. With seven left there is room, so the refusal of m0 can only come from
    // its being in the list already.
    mentions.pop_back();
    EXPECT_FALSE(addMention(mentions, SummaryMention::meeting("m0", "M")));  // no duplicate
    EXPECT_EQ(mentions.size(), 7u);

    // The first option is not available, so Return has to pass over it and take the meeting.
    const std::vector<Model::MentionOption> options = {
        {SummaryMention::folder("w", "Team"), "0 meetings", false},
        {SummaryMention::meeting("a", "Sprint"), "Today", true},
    };
    EXPECT_EQ(returnCompletion(options, "Compare with @spr"),
              SummaryMention::meeting("a", "Sprint"));
    EXPECT_EQ(returnCompletion(options, "Compare with"), std::nullopt);  // no query: nothing
    EXPECT_EQ(returnCompletion({options[0]}, "@t"), std::nullopt);       // nothing available

    // The extension is matched whatever its case, so NOTES.MD is kept. The order given is kept
    // too, while the PDF and the name without an extension are dropped.
    EXPECT_EQ(mentionableFiles({"/x/NOTES.MD", "/x/deck.pdf", "/x/plain.txt", "/x/noext"}),
              (std::vector<std::filesystem::path>{"/x/NOTES.MD", "/x/plain.txt"}));
}

TEST(SummaryComposerRules, RewriteInstructionChecksTitlesAndCounter) {
    const std::string longest(2000, 'a');
    const std::string tooLong(2001, 'a');
    struct Case {
        std::string instruction;
        bool valid;
    };
    // The text with a zero byte is given its length, 4 + 1 + 10 = 15, because a plain C string
    // would end after "lead" and be valid. The accented text is over 2,000 in bytes (2,002) and in
    // code points (2,001), so it passes only when characters are counted as people see them.
    const Case cases[] = {
        {"", false},
        {"  \n\t ", false},
        {"shorter", true},
        {"  shorter  ", true},
        {longest, true},
        {tooLong, false},
        {std::string("lead\0with risks", 15), false},
        {accentedAtTheLimit(), true},  // an accented letter counts once
    };
    // A failure reports the size, since printing the longest texts would bury the message.
    for (const Case& c : cases) {
        EXPECT_EQ(rewriteInstructionValid(c.instruction), c.valid)
            << c.instruction.size() << " bytes";
    }
    EXPECT_EQ(rewriteTitle(true, Model::WebSummaryLayout::free), "Change the selected part");
    EXPECT_EQ(rewriteTitle(false, Model::WebSummaryLayout::free), "Rewrite the Free layout page");
    EXPECT_EQ(rewriteTitle(false, Model::WebSummaryLayout::dashboard),
              "Rewrite the Dashboard page");
    // The counter goes on past the limit, so it shows how far over a text is. Only the limit is
    // written with a comma.
    EXPECT_EQ(rewriteCounter(longest), "2000 / 2,000");
    EXPECT_EQ(rewriteCounter(tooLong), "2001 / 2,000");
}

// The assistant's draft over the same meetings, without any QML. The draft holds a pointer to the
// bridge, and the bridge refers to the model, so the draft is declared last and destroyed first.
struct DraftRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    SummaryAssistantDraft draft;

    DraftRig() {
        testing.store->addFolder({"w-sprint", "Sprint team", std::nullopt, std::nullopt, 0});
        testing.store->addMeeting(ready("loan", "Loan Origination"));
        testing.store->addMeeting(ready("plan", "Sprint planning", "w-sprint"));
        testing.store->addMeeting(ready("locked", "Sprint retro"));
        testing.store->setAIAllowed("plan", true);
        testing.store->setAIAllowed("loan", true);
        draft.setBridge(&bridge);
        // Makes "loan" the meeting being worked on, which keeps it out of the options even though
        // its AI is allowed.
        draft.setMeetingID("loan");
    }
    // Marks unavailable options in the string itself, so one comparison checks which options are
    // listed, their order and whether they can be chosen.
    QStringList optionIDs() const {
        QStringList ids;
        for (const SummaryMentionOptionFace& option : draft.options())
            ids << option.id() + (option.available() ? "" : "(dimmed)");
        return ids;
    }
    QStringList mentionIDs() const {
        QStringList ids;
        for (const SummaryMentionFace& mention : draft.mentions()) ids << mention.id();
        return ids;
    }
};

TEST(SummaryAssistantDraft, AtListsCandidatesAndReturnAddsTheFirstAvailable) {
    DraftRig rig;
    rig.draft.setText("@");
    EXPECT_TRUE(rig.draft.pickerShown());
    // The meeting worked on is left out; a meeting with AI off is dimmed.
    EXPECT_EQ(rig.optionIDs(),
              (QStringList{"folder:w-sprint", "meeting:plan", "meeting:locked(dimmed)"}));

    // With no option matching, completing reports false and leaves the typed query where it is.
    rig.draft.setText("Compare with @nothing");
    EXPECT_TRUE(rig.optionIDs().isEmpty());
    EXPECT_FALSE(rig.draft.complete());
    EXPECT_EQ(rig.draft.text(), "Compare with @nothing");

    // The folder and both Sprint meetings carry the word; the folder is listed first and wins.
    // Only "@sprint" is cut, so the space before it remains in the text.
    rig.draft.setText("Compare with @sprint");
    EXPECT_TRUE(rig.draft.complete());
    EXPECT_EQ(rig.mentionIDs(), QStringList{"folder:w-sprint"});
    EXPECT_EQ(rig.draft.text(), "Compare with ");
    EXPECT_FALSE(rig.draft.pickerShown());

    // Opened with the button and nothing typed: Return does nothing.
    rig.draft.setPicking(true);
    EXPECT_TRUE(rig.draft.pickerShown());
    EXPECT_FALSE(rig.draft.complete());
    // Being listed is not enough: choose() refuses an option that is not available, and the picker
    // stays open for the next choice.
    EXPECT_FALSE(rig.draft.choose("meeting:locked"));  // dimmed
    EXPECT_TRUE(rig.draft.choose("meeting:plan"));
    EXPECT_FALSE(rig.draft.picking());
    EXPECT_EQ(rig.mentionIDs(), (QStringList{"folder:w-sprint", "meeting:plan"}));

    rig.draft.remove("folder:w-sprint");
    EXPECT_EQ(rig.mentionIDs(), QStringList{"meeting:plan"});
    // The text still ends in a space, which the words leave out.
    EXPECT_EQ(rig.draft.words(), "Compare with");
    EXPECT_TRUE(rig.draft.filled());
}

TEST(SummaryAssistantDraft, FilesAreTakenUnderTheLimitAndTheQueryIsCut) {
    DraftRig rig;
    // These meetings need AI allowed, or choose() would refuse them. Six of them leave two of the
    // eight places free.
    for (int i = 0; i < 6; ++i) {
        rig.testing.store->addMeeting(ready(numbered("x", i), numbered("Extra ", i)));
        rig.testing.store->setAIAllowed(numbered("x", i), true);
    }
    // Choosing by id needs neither a typed query nor an open picker.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(rig.draft.choose("meeting:x" + QString::number(i)));
    rig.draft.setText("Use these @no");
    // Three files meet two free places: the first two are taken in the order given and c.txt is
    // left out. The query "@no" is cut in the same call. Nothing is written at these paths, so the
    // draft takes the files without their being there.
    rig.draft.addFiles({QUrl::fromLocalFile("/notes/a.txt"), QUrl::fromLocalFile("/notes/b.md"),
                        QUrl::fromLocalFile("/notes/c.txt")});
    EXPECT_EQ(rig.draft.mentionCount(), 8);
    EXPECT_EQ(rig.mentionIDs().mid(6), (QStringList{"file:/notes/a.txt", "file:/notes/b.md"}));
    EXPECT_EQ(rig.draft.text(), "Use these ");

    // Full: nothing more is added, yet a typed query still goes.
    rig.draft.setText("more @x");
    rig.draft.addFiles({QUrl::fromLocalFile("/notes/d.txt")});
    EXPECT_EQ(rig.draft.mentionCount(), 8);
    EXPECT_EQ(rig.draft.text(), "more ");
    // And a click or Return adds nothing while the query stays.
    rig.draft.setText("more @Extra");
    // Unlike addFiles(), a completion that adds nothing leaves the query as typed.
    EXPECT_FALSE(rig.draft.complete());
    EXPECT_EQ(rig.draft.text(), "more @Extra");
}

// Listing the granted folder is background work. The test holds it back to see the options before
// and after it arrives.
TEST(SummaryAssistantDraft, GrantedFolderFilesJoinTheOptionsWhenListed) {
    DraftRig rig;
    platform::testing::TemporaryFolder folder("orvo-mentions");
    // The upper-case name is found by the lower-case query "@notes", and its path is offered with
    // the case it has on disk.
    std::ofstream(folder / "NOTES.MD") << "notes";
    std::ofstream(folder / "deck.pdf") << "%PDF";
    agentOf(*rig.testing).setRoots({folder.path()});
    rig.draft.listGrantedFiles();
    rig.draft.setText("@notes");
    EXPECT_TRUE(rig.optionIDs().isEmpty());  // still listing
    // The held listing has to run before its result can be delivered through the queue. The
    // options then fill in without the text being set again.
    rig.testing.executor.releaseBackground();
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.optionIDs(),
              QStringList{QString::fromStdString("file:" + (folder / "NOTES.MD").string())});
}

}  // namespace
}  // namespace OrvoUI::Screens
