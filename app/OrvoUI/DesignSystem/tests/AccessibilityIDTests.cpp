/*
 * Checks the table of accessibility identifiers from three sides: the shape and uniqueness of its
 * entries, the strings its C++ builders return, and the values QML reads from the AccessibilityID
 * singleton. Most checks walk ID::table() and switch on an entry's shape, which tells whether it
 * is a constant or which of its function pointers takes the key. Literal expectations stand beside
 * these walks, so a table and a builder that changed together would still be noticed for the ids
 * listed here. Entries marked ours are left out of the counts and naming rules but not out of the
 * builder and QML checks.
 */
#include "OrvoUI/DesignSystem/AccessibilityID.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

namespace ID = AccessibilityID;

// The constant's name as the words of its identifier joined in lower camel
// case ("glossary.sheet.save" gives glossarySheetSave).
std::string joinedWords(std::string_view identifier) {
    std::string name;
    // Set by a dot and used up by the next character. A dot at the end has no character to raise
    // and simply vanishes: "sidebar.library.folder." gives sidebarLibraryFolder.
    bool capital = false;
    for (const char c : identifier) {
        if (c == '.') {
            capital = true;
        } else {
            // toupper is undefined for a negative char, hence the cast to unsigned char first.
            name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            capital = false;
        }
    }
    return name;
}

// A dotted word: lower camel case, digits only after its first letter.
bool isWord(std::string_view word) {
    // An empty word fails here, which is how two dots in a row are caught. "back10" passes, while
    // "10" alone fails on its first character.
    if (word.empty() || !std::islower(static_cast<unsigned char>(word.front()))) return false;
    for (const char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

TEST(AccessibilityIDTable, HoldsTheDesignsEntriesOnceEachInTheirShape) {
    int constants = 0;
    int builders = 0;
    std::set<std::string_view> names;
    std::set<std::string_view> constantIDs;
    std::set<std::string_view> builderPatterns;
    for (const ID::Entry& entry : ID::table()) {
        SCOPED_TRACE(std::string(entry.name));
        // Names must be unique over the whole table, so this comes before entries marked ours are
        // skipped; insert() reports false in second for a name already seen.
        EXPECT_TRUE(names.insert(entry.name).second) << "a second entry of this name";
        if (entry.ours) continue;
        if (entry.shape == ID::Shape::constant) {
            ++constants;
            EXPECT_TRUE(constantIDs.insert(entry.pattern).second) << "a second constant of this id";
        } else {
            // Builder patterns have a set of their own, apart from the constants', so uniqueness
            // is checked within each kind and not between a constant and a builder.
            ++builders;
            EXPECT_TRUE(builderPatterns.insert(entry.pattern).second);
        }
        // Dotted lower-camel-case words; the prefix constant ends in its ".".
        std::string_view rest = entry.pattern;
        // Takes one word per round. For "sidebar.library.folder." the last round removes "folder."
        // and leaves rest empty, so the closing dot adds no empty word; in "a..b" the second round
        // does see an empty word, and isWord() rejects it.
        while (!rest.empty()) {
            const auto dot = rest.find('.');
            const std::string_view word = rest.substr(0, dot);
            // A "*" marks the place of a key and is no word itself.
            if (word != "*") {
                EXPECT_TRUE(isWord(word)) << "in " << entry.pattern;
            }
            // The last word has no dot after it. The loop must end here, because npos + 1 wraps to
            // 0 and remove_prefix(0) would leave rest unchanged for ever.
            if (dot == std::string_view::npos) break;
            rest.remove_prefix(dot + 1);
        }
    }
    // Totals of the entries not marked ours; adding or removing such an entry means changing the
    // number here as well.
    EXPECT_EQ(constants, 328);
    EXPECT_EQ(builders, 104);
}

TEST(AccessibilityIDTable, NamesThatAreNotTheirWordsJoinedAreTheDesigns) {
    // Holds the constant itself beside its name and its id as text, so a changed value and a
    // changed table entry are caught separately.
    struct Named {
        std::string_view constant;
        const char* name;
        const char* identifier;
    };
    const std::vector<Named> expected = {
        {ID::meetingAIAccess, "meetingAIAccess", "meeting.aiAccess"},
        {ID::modelSetup, "modelSetup", "screen.modelSetup"},
        {ID::sidebarLibraryFolderPrefix, "sidebarLibraryFolderPrefix", "sidebar.library.folder."},
        {ID::contextAIOff, "contextAIOff", "context.aiOff"},
        {ID::contextTurnOnAI, "contextTurnOnAI", "context.aiOff.turnOn"},
        {ID::contextPictureDescribe, "contextPictureDescribe", "context.pictures.describe"},
        {ID::contextPictureLeave, "contextPictureLeave", "context.pictures.leave"},
        {ID::liveTranslateAll, "liveTranslateAll", "live.translation.all"},
        {ID::detailDeleteAudio, "detailDeleteAudio", "detail.info.deleteAudio"},
        {ID::detailDeleteMeeting, "detailDeleteMeeting", "detail.info.deleteMeeting"},
        {ID::playerBack, "playerBack", "player.back10"},
        {ID::playerForward, "playerForward", "player.forward10"},
        {ID::askModeSwitch, "askModeSwitch", "ask.mode"},
        {ID::renameSpeakerPopover, "renameSpeakerPopover", "speaker.rename"},
        {ID::renameSpeakerField, "renameSpeakerField", "speaker.rename.field"},
        {ID::renameSpeakerApply, "renameSpeakerApply", "speaker.rename.apply"},
        {ID::settingsUIScale, "settingsUIScale", "settings.uiScale"},
        {ID::settingsUIScaleMinus, "settingsUIScaleMinus", "settings.uiScale.minus"},
        {ID::settingsUIScalePlus, "settingsUIScalePlus", "settings.uiScale.plus"},
        {ID::settingsLoadSampleMeetings, "settingsLoadSampleMeetings",
         "settings.storage.loadSampleMeetings"},
        {ID::settingsCleanUpAudio, "settingsCleanUpAudio", "settings.storage.cleanUpAudio"},
        {ID::settingsCleanUpModels, "settingsCleanUpModels", "settings.storage.cleanUpModels"},
        {ID::settingsSpeechFiles, "settingsSpeechFiles", "settings.storage.speechFiles"},
        {ID::settingsSpeechFilesDelete, "settingsSpeechFilesDelete",
         "settings.storage.speechFiles.delete"},
        {ID::settingsSpeechFilesDownload, "settingsSpeechFilesDownload",
         "settings.storage.speechFiles.download"},
        {ID::settingsTranslationFiles, "settingsTranslationFiles",
         "settings.storage.translationFiles"},
        {ID::settingsTranslationFilesDelete, "settingsTranslationFilesDelete",
         "settings.storage.translationFiles.delete"},
        {ID::settingsTranslationFilesHere, "settingsTranslationFilesHere",
         "settings.translation.files"},
        {ID::settingsTranslationFilesHereDownload, "settingsTranslationFilesHereDownload",
         "settings.translation.files.download"},
        {ID::settingsTranslationFilesHereDelete, "settingsTranslationFilesHereDelete",
         "settings.translation.files.delete"},
        {ID::settingsNoiseFilter, "settingsNoiseFilter", "settings.transcription.noiseFilter"},
        {ID::settingsTranslationDestination, "settingsTranslationDestination",
         "settings.transcription.translationDestination"},
        {ID::settingsTranslationDisplay, "settingsTranslationDisplay",
         "settings.transcription.translationDisplay"},
        {ID::settingsKeepModelsLoaded, "settingsKeepModelsLoaded",
         "settings.toggle.keepModelsLoaded"},
        {ID::settingsEchoCancellation, "settingsEchoCancellation",
         "settings.toggle.echoCancellation"},
        {ID::settingsDropBackground, "settingsDropBackground", "settings.toggle.dropBackground"},
        {ID::settingsShareDiagnostics, "settingsShareDiagnostics",
         "settings.toggle.shareDiagnostics"},
        {ID::settingsDataMode, "settingsDataMode", "settings.advanced.dataMode"},
        {ID::settingsFilteredLines, "settingsFilteredLines", "settings.advanced.filteredLines"},
        {ID::settingsFrontEndNotes, "settingsFrontEndNotes", "settings.advanced.frontEndNotes"},
        {ID::settingsSpeakerEngine, "settingsSpeakerEngine", "settings.advanced.speakerEngine"},
        {ID::settingsSpeakerDiagnostics, "settingsSpeakerDiagnostics",
         "settings.advanced.speakerDiagnostics"},
        {ID::settingsAccount, "settingsAccount", "settings.ai.account"},
        {ID::settingsAccountStatus, "settingsAccountStatus", "settings.ai.account.status"},
        {ID::settingsAccountButton, "settingsAccountButton", "settings.ai.account.button"},
        {ID::settingsModelBudget, "settingsModelBudget", "settings.models.budget"},
        {ID::settingsModelBudgetValue, "settingsModelBudgetValue", "settings.models.budgetValue"},
        {ID::settingsTranslationPlan, "settingsTranslationPlan", "settings.models.translationPlan"},
        {ID::settingsModelThreads, "settingsModelThreads", "settings.models.threads"},
        {ID::settingsKeepAudio, "settingsKeepAudio", "settings.privacy.keepAudio"},
        {ID::settingsResetAnalyticsID, "settingsResetAnalyticsID",
         "settings.privacy.resetAnalyticsID"},
    };
    // The list is turned into a map below, where a name listed twice would collapse into one; the
    // size is therefore checked on the vector.
    ASSERT_EQ(expected.size(), 51u);
    std::map<std::string, std::string> wanted;
    for (const Named& named : expected) {
        // A string_view against a C string compares the characters, not the addresses.
        EXPECT_EQ(named.constant, named.identifier) << named.name;
        wanted[named.name] = named.identifier;
    }
    std::map<std::string, std::string> found;
    for (const ID::Entry& entry : ID::table()) {
        if (entry.shape != ID::Shape::constant || entry.ours) continue;
        // Collects the exceptions. "screen.modelSetup" joins to screenModelSetup, which is not
        // modelSetup, and "meeting.aiAccess" joins to meetingAiAccess, which differs from
        // meetingAIAccess in one capital; both land in found.
        if (joinedWords(entry.pattern) != entry.name) {
            found[std::string(entry.name)] = std::string(entry.pattern);
        }
    }
    // Comparing whole maps works in both directions: a new constant with an irregular name fails
    // until it is listed above, and a listed one fails once its name becomes regular or it leaves
    // the table.
    EXPECT_EQ(found, wanted);
}

TEST(AccessibilityIDBuilders, AppendKeysUnchanged) {
    struct Case {
        std::string built;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // An empty key leaves the bare prefix, its "." included.
        {ID::screen(""), "screen."},
        {ID::sidebarLibraryFolder(""), "sidebar.library.folder."},
        // Dots, capitals and spaces stay as they are; so does anything else.
        {ID::liveSource("System audio"), "live.source.System audio"},
        {ID::liveSource("Microphone"), "live.source.Microphone"},
        {ID::homeSource("systemAudio"), "home.source.systemAudio"},
        {ID::meetingRow("M1.Part 2"), "meetings.row.M1.Part 2"},
        {ID::glossaryRow(" padded "), "glossary.row. padded "},
        {ID::noteRow("Größe/%20"), "note.row.Größe/%20"},
        {ID::transcriptParagraph("L-7"), "transcript.paragraph.L-7"},
        {ID::speakerHeader("line.1"), "speaker.header.line.1"},
        // Integers in decimal: no padding, no grouping, the minus kept.
        {ID::suggestionCard(0), "suggestion.card.0"},
        {ID::askSource(-3), "ask.source.-3"},
        {ID::answerTurn(12000), "answer.turn.12000"},
        {ID::summaryOverviewJump(7), "summary.overview.jump.7"},
        // A meeting id and a hit number, one "." between them.
        {ID::searchHit("m1", 2), "search.hit.m1.2"},
        {ID::searchHit("a.b", -1), "search.hit.a.b.-1"},
        {ID::searchHit("", 0), "search.hit..0"},
        // The form's context between "signIn." and the field.
        {ID::signInUsername("sheet"), "signIn.sheet.username"},
        {ID::signInPassword("gate"), "signIn.gate.password"},
        {ID::signInSubmit("gate"), "signIn.gate.submit"},
        {ID::signInError("gate"), "signIn.gate.error"},
        {ID::signInProgress("gate"), "signIn.gate.progress"},
        {ID::signInModeToggle("gate"), "signIn.gate.mode"},
        {ID::signInGoogle(""), "signIn..google"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

// Each builder puts its keys where its table entry says.
TEST(AccessibilityIDBuilders, EveryBuilderFillsItsPattern) {
    // The space, capital and dot would show a builder that cleans its key. The key must hold no
    // "*", or the second fill() below would replace that one instead of the pattern's.
    const std::string key = "Key .x";
    for (const ID::Entry& entry : ID::table()) {
        SCOPED_TRACE(std::string(entry.name));
        std::string expected(entry.pattern);
        std::string built;
        // Replaces the first "*" still left, so the calls must follow the order of the keys:
        // "a.*.*" becomes "a.Key .x.*" and then "a.Key .x.5". A pattern with too few stars makes
        // find() return npos, and replace() then throws std::out_of_range.
        const auto fill = [&expected](const std::string& value) {
            expected.replace(expected.find('*'), 1, value);
        };
        switch (entry.shape) {
            case ID::Shape::constant:
                // Goes on to the next table entry, past the comparison after the switch, since a
                // constant has nothing to fill.
                continue;
            case ID::Shape::string:
                // An assertion that ends the test, because the next line calls through this
                // pointer.
                ASSERT_NE(entry.byString, nullptr);
                built = entry.byString(key);
                fill(key);
                break;
            case ID::Shape::integer:
                ASSERT_NE(entry.byInteger, nullptr);
                built = entry.byInteger(-42);
                fill("-42");
                break;
            case ID::Shape::stringInteger:
                ASSERT_NE(entry.byStringAndInteger, nullptr);
                built = entry.byStringAndInteger(key, 5);
                fill(key);
                fill("5");
                break;
        }
        // A star that no key filled is still in expected and makes this fail.
        EXPECT_EQ(built, expected);
    }
}

TEST(AccessibilityIDBuilders, ConstantsThatAreBuilderResultsStayEqual) {
    // These ids can be reached both as a constant and through a builder, so the two spellings must
    // agree for a lookup by either to find the same item.
    EXPECT_EQ(ID::modelSetup, ID::screen("modelSetup"));
    EXPECT_EQ(ID::sidebarLibraryFolderPrefix, ID::sidebarLibraryFolder(""));
    const struct {
        std::string_view constant;
        const char* key;
    } toggles[] = {
        {ID::settingsKeepModelsLoaded, "keepModelsLoaded"},
        {ID::settingsEchoCancellation, "echoCancellation"},
        {ID::settingsDropBackground, "dropBackground"},
        {ID::settingsShareDiagnostics, "shareDiagnostics"},
    };
    for (const auto& toggle : toggles) EXPECT_EQ(toggle.constant, ID::settingsToggle(toggle.key));
}

// The C++ call of `entry` with the keys the QML side is given below.
std::string cppValue(const ID::Entry& entry, const std::string& key, int number) {
    // The function pointer belonging to the entry's shape must be set, which
    // EveryBuilderFillsItsPattern asserts; here it is called directly.
    switch (entry.shape) {
        case ID::Shape::constant:
            return std::string(entry.pattern);
        case ID::Shape::string:
            return entry.byString(key);
        case ID::Shape::integer:
            return entry.byInteger(number);
        case ID::Shape::stringInteger:
            return entry.byStringAndInteger(key, number);
    }
    // Reached only by a shape outside the four cases.
    return {};
}

TEST(AccessibilityIDQml, TheSingletonGivesTheCppValues) {
    // The letter outside ASCII also tests the way through UTF-8 source text and QString. The key
    // holds no quote or backslash, because it is put between quotes below without escaping.
    const std::string key = "Key .x Ü";
    const int number = -3;
    const std::string quoted = "\"" + key + "\"";
    QByteArray qml =
        "import QtQml\nimport Orvo.DesignSystem\nQtObject {\n    property var values: [\n";
    std::vector<std::string> expected;
    // Adds one array element and one expected string per entry, with none skipped, so that index i
    // means the same entry in the QML list, in expected and in the table.
    for (const ID::Entry& entry : ID::table()) {
        std::string call = "AccessibilityID." + std::string(entry.name);
        switch (entry.shape) {
            case ID::Shape::constant:
                // A constant is read as a property, so its name stays without parentheses.
                break;
            case ID::Shape::string:
                call += "(" + quoted + ")";
                break;
            case ID::Shape::integer:
                call += "(" + std::to_string(number) + ")";
                break;
            case ID::Shape::stringInteger:
                call += "(" + quoted + ", " + std::to_string(number) + ")";
                break;
        }
        // The comma after the last element is harmless: a JavaScript array literal gains no
        // element from it, and the sizes still match.
        qml += "        " + QByteArray::fromStdString(call) + ",\n";
        expected.push_back(cppValue(entry, key, number));
    }
    qml += "    ]\n}\n";
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(qml);
    ASSERT_NE(root, nullptr);
    const QVariantList values = root->property("values").toList();
    // Must hold before values is indexed by expected's positions. A function missing from the
    // singleton raises a TypeError that stops the whole binding, so it shows up here as a wrong
    // size and not as one wrong value.
    ASSERT_EQ(values.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A constant missing from the singleton reads as undefined and turns into an empty string,
        // so it fails by itself, with the entry's name in the message.
        EXPECT_EQ(values[static_cast<qsizetype>(i)].toString().toStdString(), expected[i])
            << ID::table()[i].name;
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
