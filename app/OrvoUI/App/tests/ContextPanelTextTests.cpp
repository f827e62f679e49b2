// The context panel's counting and formatting texts, as tables, and the
// bridge's context lists and forwarding over the model.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/ScreenModels/ContextPanelText.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::AttachedContext;
using Model::ContractKit::AppModelTesting;
namespace Text = ContextPanelText;

// The defaults give an included item without an origin, which is what most tables here need. The
// name is made from the id, so "a" becomes "Item a".
AttachedContext::Item contextItem(std::string id, AttachedContext::Kind kind, std::string text,
                                  bool included = true,
                                  std::optional<std::string> origin = std::nullopt) {
    return AttachedContext::Item{.id = id,
                                 .kind = kind,
                                 .name = "Item " + id,
                                 .origin = std::move(origin),
                                 .text = std::move(text),
                                 .included = included};
}

TEST(ContextPanelText, SizeTextCountsCharactersBelowOneKilobyteOfFileText) {
    using Kind = AttachedContext::Kind;
    struct Case {
        Kind kind;
        std::string text;
        std::string size;
    };
    // The switch to kilobytes applies to files and is decided by bytes: 1,023 still reads as
    // characters and 1,024 as "1 KB". A note of the same 1,024 bytes keeps its character count.
    const std::vector<Case> cases{
        {Kind::file, std::string(1023, 'a'), "1023 characters"},
        {Kind::file, std::string(1024, 'a'), "1 KB"},
        {Kind::note, std::string(1024, 'a'), "1024 characters"},
        {Kind::note, "x", "1 characters"},
        // 600 characters of two bytes each pass 1,024 bytes.
        {Kind::file,
         [] {
             // The fill constructor of std::string repeats a single char, so a character of two
             // bytes has to be appended in a loop.
             std::string s;
             for (int i = 0; i < 600; ++i) s += "\u00e9";
             return s;
         }(),
         "1 KB"},
        // One character of two code points.
        {Kind::note, "e\u0301", "1 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(Text::sizeText(contextItem("i", c.kind, c.text)), c.size);
    }
    // Without an origin the line starts with the kind, and with one the origin takes the kind's
    // place.
    EXPECT_EQ(Text::metaLine(contextItem("i", Kind::file, "abc")), "File \u00b7 3 characters");
    EXPECT_EQ(Text::metaLine(contextItem("i", Kind::note, "abc")), "Note \u00b7 3 characters");
    EXPECT_EQ(Text::metaLine(contextItem("i", Kind::file, "abc", true, "Brief/agenda.txt")),
              "Brief/agenda.txt \u00b7 3 characters");
}

TEST(ContextPanelText, TheFooterEstimatesTheIncludedDigestAndGoesWithoutIncludedItems) {
    using Kind = AttachedContext::Kind;
    // The second note is switched off and much longer than the first, so counting it by mistake
    // would change the estimate clearly.
    const std::vector<AttachedContext::Item> items{
        contextItem("a", Kind::note, "hello world"),
        contextItem("b", Kind::note, std::string(5000, 'z'), false),
    };
    const std::vector<AttachedContext::Item> included{items[0]};
    // The length is taken from the model's own digest of the included item, so this test need not
    // repeat how a digest is laid out.
    const auto characters = static_cast<std::int64_t>(
        AttachedContext::digest(included, AttachedContext::maxSentCharacters).size());
    // Four characters count as one token, rounded up by adding 3 before the division: 8 characters
    // give 11 / 4 = 2 tokens and 9 give 12 / 4 = 3.
    const std::string expected =
        "Each AI request carries about " + std::to_string((characters + 3) / 4) +
        " tokens of it (never more than 50k tokens), squeezed and with emails and numbers "
        "redacted. Only while AI is on. Items you switch off are left out.";
    EXPECT_EQ(Text::footer(items), expected);

    // A digest at the budget reads the cap.
    const std::vector<AttachedContext::Item> big{
        contextItem("c", Kind::file, std::string(900'000, 'q'))};
    // At four characters a token, the raw 900,000 would read as 225k. The expected 50k shows that
    // the estimate follows the cut digest, not the text as attached.
    EXPECT_NE(Text::footer(big).find("about 50k tokens"), std::string::npos);

    // Having items is not enough for a footer. With the last included one switched off it is
    // empty, just as for an empty list.
    std::vector<AttachedContext::Item> leftOut = items;
    leftOut[0].included = false;
    EXPECT_EQ(Text::footer(leftOut), "");
    EXPECT_EQ(Text::footer({}), "");
}

TEST(ContextPanelText, HeadlinesAndProgressRows) {
    struct Case {
        bool recording;
        bool items;
        const char* headline;
    };
    // The two flags work independently: recording chooses between "the next recording" and "from
    // now on", and having items drops the opening words about material for the AI.
    for (const Case& c : {Case{false, false, "Material for the AI, used by the next recording"},
                          Case{false, true, "Used by the next recording"},
                          Case{true, false, "Material for the AI, used from now on"},
                          Case{true, true, "Used from now on"}}) {
        EXPECT_EQ(Text::headline(c.recording, c.items), c.headline);
    }
    EXPECT_EQ(Text::readingText(1), "Reading 1 file on this computer\u2026");
    EXPECT_EQ(Text::readingText(3), "Reading 3 files on this computer\u2026");
    EXPECT_EQ(Text::discoveringText("Q3 plan"),
              "Reading \u201cQ3 plan\u201d and its subfolders\u2026");
}

TEST(ContextPanelText, ReviewNoteEstimateAndAddButton) {
    struct Note {
        std::int64_t leftOut;
        bool stoppedEarly;
        const char* note;
    };
    // The note is empty only when nothing was left out and the folder was read to the end.
    // Stopping early is reported even with a count of 0.
    for (const Note& c :
         {Note{0, false, ""}, Note{3, false, "3 more files were left out."},
          Note{1, false, "1 more files were left out."},
          Note{0, true,
               "0 more files were left out and the folder was too big to read to the end."}}) {
        EXPECT_EQ(Text::leftOutNote(c.leftOut, c.stoppedEarly), c.note);
    }
    struct Estimate {
        std::int64_t characters;
        const char* text;
    };
    // The same rounding up applies here: 10 characters give 13 / 4 = 3 tokens. There is no 50k
    // cap, since the figure is for the text before squeezing: 2,500,000 / 4 = 625,000, shown as
    // 625k.
    for (const Estimate& c : {Estimate{0, "About 0 tokens before squeezing"},
                              Estimate{10, "About 3 tokens before squeezing"},
                              Estimate{2'500'000, "About 625k tokens before squeezing"}}) {
        EXPECT_EQ(Text::reviewEstimate(c.characters), c.text);
    }
    // Only a count of 1 takes the singular; 0 is worded like the larger counts.
    EXPECT_EQ(Text::addButtonLabel(0), "Add 0 files");
    EXPECT_EQ(Text::addButtonLabel(1), "Add 1 file");
    EXPECT_EQ(Text::addButtonLabel(2), "Add 2 files");
    // 2,500 bytes read as 3 KB. Dividing by 1,024 and rounding to the nearest would give 2, so a
    // change of the divisor or the rounding is caught here.
    EXPECT_EQ(
        Text::proposalFileMeta({.path = "docs/brief.pdf", .name = "brief.pdf", .bytes = 2500}),
        "docs/brief.pdf \u00b7 3 KB");
}

TEST(ContextPanelText, PictureTitleAndExplanationFollowTheCount) {
    EXPECT_EQ(Text::pictureTitle(1), "1 picture without text");
    EXPECT_EQ(Text::pictureTitle(2), "2 pictures without text");
    // The count changes only the pronouns. The token figure is per picture, so it stays "about 2k
    // tokens each" for two.
    EXPECT_EQ(Text::pictureExplanation(1),
              "No words to read in it. The AI can describe it so the summary can use what it "
              "shows. That sends the picture itself, shrunk, and uses about 2k tokens each. Faces "
              "and names are not guessed.");
    EXPECT_EQ(Text::pictureExplanation(2),
              "No words to read in them. The AI can describe them so the summary can use what "
              "they show. That sends the picture itself, shrunk, and uses about 2k tokens each. "
              "Faces and names are not guessed.");
}

TEST(ContextPanelText, TheNoteCounterCountsCharactersAndTheSaveRuleRefusesBlankOrLongNotes) {
    struct Case {
        std::string text;
        const char* counter;
        bool savable;
    };
    // Each round appends a letter and a combining accent, three bytes in UTF-8. The text is 12,000
    // bytes long, so a limit counted in bytes or code points would refuse it.
    std::string accents;
    for (int i = 0; i < 4000; ++i) accents += "e\u0301";
    // The counter and the save rule differ on white space. The blank text has six bytes but counts
    // as 5, because "\r\n" is one character, and it still cannot be saved. The limit is inclusive:
    // 4,000 can be saved, 4,001 cannot, and the counter goes on showing the true number above it.
    const std::vector<Case> cases{
        {"", "0 of 4000", false},
        {" \n\t \r\n", "5 of 4000", false},
        {"Agenda", "6 of 4000", true},
        {std::string(4000, 'a'), "4000 of 4000", true},
        {std::string(4001, 'a'), "4001 of 4000", false},
        // 8,000 code points, 4,000 characters.
        {accents, "4000 of 4000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        EXPECT_EQ(Text::noteCounter(c.text), c.counter);
        EXPECT_EQ(Text::noteSavable(c.text), c.savable);
    }
}

TEST(ContextPanelText, FileNamePatternsAreSortedInBothCases) {
    const std::vector<std::string> patterns = Text::fileNamePatterns();
    const auto& extensions = Model::FileToText::supportedExtensions();
    // Each extension gives two patterns. Together with the membership check and the strict order
    // in the loop, this size proves that no supported extension is missing or listed twice.
    ASSERT_EQ(patterns.size(), 2 * extensions.size());
    // Patterns come in pairs, the extension as supported at the even index and its upper-case form
    // right after it, so the loop steps by two.
    for (std::size_t i = 0; i + 1 < patterns.size(); i += 2) {
        const std::string extension = patterns[i].substr(2);
        EXPECT_EQ(patterns[i].substr(0, 2), "*.");
        EXPECT_TRUE(extensions.count(extension)) << extension;
        std::string upper = extension;
        // The cast to unsigned char is needed because std::toupper() is undefined for negative
        // values, which a plain char can hold.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(patterns[i + 1], "*." + upper);
        // The first pair has nothing before it. Order is checked between even entries only,
        // because upper-case letters sort before lower-case ones and neighbours would not ascend.
        if (i >= 2) {
            EXPECT_LT(patterns[i - 2], patterns[i]);
        }
    }
}

// The bridge over a model whose next recording has AI on.
struct ContextBridgeRig {
    AppModelTesting testing;
    // Held by pointer because the bridge must be built after the constructor's body has prepared
    // the model; a plain member would be built before it. Being declared after testing, it is also
    // destroyed first.
    std::unique_ptr<AppBridge> bridge;

    ContextBridgeRig() {
        testing.live->setAIEnabled(true);
        // Runs the work queued by switching AI on, so that the bridge is built over a settled
        // model.
        testing.executor.runQueued();
        bridge = std::make_unique<AppBridge>(testing.model);
    }
};

TEST(BridgeContext, ListsFollowTheModelAndInvokablesForwardToIt) {
    ContextBridgeRig rig;
    AppModelTesting& testing = rig.testing;
    ContextArea& context = *rig.bridge->context();
    // The tester checks the list's rows and indexes at each change made in the rest of the test.
    QAbstractItemModelTester itemsTester(context.items());
    QSignalSpy reset(context.items(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(context.items(), &QAbstractItemModel::dataChanged);

    // The result says whether the note was taken. A blank one is refused and leaves a problem
    // text, which stays until it is dismissed.
    EXPECT_TRUE(context.addNote(QStringLiteral("Agenda"), QStringLiteral("Budget first")));
    EXPECT_FALSE(context.addNote(QString(), QStringLiteral("   ")));
    EXPECT_FALSE(context.problem().isEmpty());
    context.dismissProblem();
    EXPECT_TRUE(context.problem().isEmpty());
    // The model's change reaches the list through the executor, so the queue is run before rows
    // are read, here and after each later change.
    testing.executor.runQueued();
    ASSERT_EQ(context.items()->rowCount(), 1);
    const QString id =
        context.items()->data(context.items()->index(0), context.items()->role("id")).toString();
    // Only the text is counted, not the title: "Budget first" has 12 characters.
    EXPECT_EQ(context.items()->data(context.items()->index(0), context.items()->role("meta")),
              QStringLiteral("Note \u00b7 12 characters"));
    EXPECT_EQ(context.headline(), QStringLiteral("Used by the next recording"));
    EXPECT_FALSE(context.cost().isEmpty());

    context.setIncluded(id, false);
    testing.executor.runQueued();
    ASSERT_EQ(changed.count(), 1);
    // Argument 2 of dataChanged is the list of roles. Naming just the changed role keeps views
    // from reading the row's other values again.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>({context.items()->role("included")}));
    EXPECT_TRUE(context.cost().isEmpty());
    context.remove(id);
    testing.executor.runQueued();
    EXPECT_EQ(context.items()->rowCount(), 0);
    // No change so far may reset the list: a reset would make a view drop and rebuild its rows.
    EXPECT_EQ(reset.count(), 0);

    // Only local files reach the model.
    testing.readContextFile = [](const std::filesystem::path&) {
        // The stub answers for any path, so the paths below need not exist on disk.
        Model::FileToText::Reading reading;
        reading.text = "read";
        return reading;
    };
    context.addFiles({QUrl(QStringLiteral("https://example.com/a.txt"))});
    EXPECT_EQ(context.reading(), 0);
    // The web address in the middle is dropped and the files on both sides of it are kept, hence a
    // count of 2. It is read before the executor runs again.
    context.addFiles({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                      QUrl(QStringLiteral("https://example.com/b.txt")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"))});
    EXPECT_EQ(context.reading(), 2);
    EXPECT_EQ(context.readingText(), QStringLiteral("Reading 2 files on this computer\u2026"));
    context.addFolder(QUrl(QStringLiteral("https://example.com/docs")));
    EXPECT_TRUE(context.discoveringFolder().isEmpty());
    context.addFolder(QUrl::fromLocalFile(QStringLiteral("/tmp/Q3 docs")));
    // The text is the folder's last path component, not the whole path.
    EXPECT_EQ(context.discoveringFolder(), QStringLiteral("Q3 docs"));
}

TEST(BridgeContext, ProposalFilesAndOffersAreKeyedAndAIAndRecordingNotify) {
    ContextBridgeRig rig;
    AppModelTesting& testing = rig.testing;
    ContextArea& context = *rig.bridge->context();
    QAbstractItemModelTester filesTester(context.proposalFiles());
    QAbstractItemModelTester offersTester(context.pictureOffers());

    Model::ContextProposal proposal{.folder = "Docs"};
    proposal.files = {
        {.path = "a.txt", .name = "a.txt", .bytes = 10, .text = "0123456789", .chosen = true},
        {.path = "sub/b.txt", .name = "b.txt", .bytes = 4, .text = "abcd", .chosen = true}};
    // The proposal is put straight into the model, so no folder has to be read from disk.
    Staging::set(contextOf(*testing).contextProposal, proposal);
    EXPECT_EQ(context.proposalFiles()->rowCount(), 2);
    EXPECT_EQ(context.proposalAddLabel(), QStringLiteral("Add 2 files"));
    // The chosen texts have 10 + 4 = 14 characters, and (14 + 3) / 4 gives 4 tokens.
    EXPECT_EQ(context.proposalEstimate(), QStringLiteral("About 4 tokens before squeezing"));
    QSignalSpy fileChanged(context.proposalFiles(), &QAbstractItemModel::dataChanged);
    // A file is found by its path, not its name or row, and only its own row, 1, may report a
    // change.
    context.setProposalChosen(QStringLiteral("sub/b.txt"), false);
    ASSERT_EQ(fileChanged.count(), 1);
    EXPECT_EQ(fileChanged[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(context.proposalAddLabel(), QStringLiteral("Add 1 file"));
    context.cancelProposal();
    EXPECT_FALSE(context.proposalShown());
    EXPECT_EQ(context.proposalFiles()->rowCount(), 0);

    // Both offers have the same item and file name, so only the id tells them apart.
    Model::PictureOffer first{.id = "o1", .itemID = "i", .fileName = "deck.pdf"};
    first.picture = {.name = "chart.png", .jpeg = std::vector<std::uint8_t>(2000)};
    Model::PictureOffer second{.id = "o2", .itemID = "i", .fileName = "deck.pdf"};
    second.picture = {.name = "photo.jpg", .jpeg = std::vector<std::uint8_t>(10)};
    Staging::set(contextOf(*testing).contextPictureOffers, {first, second});
    EXPECT_EQ(context.pictureOfferIDs(), QStringList({"o1", "o2"}));
    // The size comes from the picture's bytes: 2,000 read as 2 KB.
    EXPECT_EQ(context.pictureOffers()->data(context.pictureOffers()->index(0),
                                            context.pictureOffers()->role("size")),
              QStringLiteral("2 KB"));
    EXPECT_FALSE(context.canDescribePictures());  // no reader
    context.leavePictures(context.pictureOfferIDs());
    EXPECT_EQ(context.pictureOffers()->rowCount(), 0);

    // The spies are made after the staging above, so they count only what follows.
    QSignalSpy aiOn(&context, &ContextArea::aiOnChanged);
    QSignalSpy recording(&context, &ContextArea::recordingChanged);
    QSignalSpy headline(&context, &ContextArea::headlineChanged);
    EXPECT_TRUE(context.aiOn());
    testing.live->setAIEnabled(false);
    testing.executor.runQueued();
    EXPECT_EQ(aiOn.count(), 1);
    EXPECT_FALSE(context.aiOn());
    testing.live->start();
    EXPECT_EQ(recording.count(), 1);
    // Only a lower bound: the headline has to be announced, but how often is left open, unlike for
    // recording.
    EXPECT_GE(headline.count(), 1);
    EXPECT_TRUE(context.recording());
    // No item was attached in this test, so the longer wording applies.
    EXPECT_EQ(context.headline(), QStringLiteral("Material for the AI, used from now on"));
}

}  // namespace
}  // namespace OrvoUI::App
