/*
 * Loads reference cases from folders on disk and checks the result or the exact error, then parses
 * RTTM speaker turns from text. Each folder test writes a reference.json, built by referenceJSON
 * or by hand, beside whatever audio, turns and glossary files it needs, and calls
 * ReferenceCase::load. Two kinds of failure are kept apart: JSON that does not decode throws
 * DecodingError, while JSON that decodes but describes an unusable case throws PipelineError with
 * a message for the user.
 */
#include "OrvoPipeline/PipelineError.h"
#include "OrvoPipeline/ReferenceCase.h"

#include "OrvoDomain/DecodingError.h"

#include "HarnessFolder.h"
#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace OrvoPipeline;
using orvo_test::HarnessFolder;
using OrvoDomain::Track;

namespace {

// The arguments go into the JSON unquoted, so a caller passes "\"1\"" for a string version and "1"
// for a number. That lets the same helper build malformed files.
std::string referenceJSON(const std::string& version, const std::string& tracks,
                          const std::string& lines = "[]") {
    return "{\"schema_version\": " + version + ", \"case\": \"demo\", \"tracks\": " + tracks +
           ", \"lines\": " + lines + "}";
}

// The later line comes first on purpose, so that a loader that sorted by time would be noticed.
const char* twoLines = R"([
  {"id": "l2", "track": "others", "speaker": "bob", "start": 3.0, "end": 4.0, "lang": "en", "text": "later"},
  {"id": "l1", "track": "me", "speaker": "ann", "start": 1.0, "end": 2.0, "lang": "vi", "text": "chào"}
])";

// Returns the message for comparison. A successful load yields "(loaded)", which matches no
// expected message, so the caller's comparison fails and shows it. A DecodingError is not caught
// and ends the test.
std::string invalidCaseMessage(const std::filesystem::path& folder) {
    try {
        ReferenceCase::load(folder);
    } catch (const PipelineError& e) {
        EXPECT_EQ(e.kind(), PipelineError::Kind::invalidCase);
        return e.what();
    }
    return "(loaded)";
}

}  // namespace

TEST(ReferenceCase, LoadsAFolderWithoutTurnsOrGlossary) {
    HarnessFolder folder;
    folder.write("reference.json",
                 referenceJSON("\"1\"", R"({"me": "me.wav", "others": "o.wav"})", twoLines));
    // One letter is enough for the audio: loading needs the file to exist but does not decode it.
    folder.write("me.wav", "x");
    folder.write("o.wav", "x");
    const auto loaded = ReferenceCase::load(folder.path());
    EXPECT_EQ(loaded.id, "demo");
    EXPECT_EQ(loaded.trackFiles.at(Track::me), folder / "me.wav");
    EXPECT_EQ(loaded.trackFiles.at(Track::others), folder / "o.wav");
    ASSERT_EQ(loaded.lines.size(), 2u);
    EXPECT_EQ(loaded.lines[0].id, "l2");  // file order, not time order
    EXPECT_EQ(loaded.lines[1].text, "chào");
    EXPECT_EQ(loaded.lines[1].span(), (OrvoDomain::TimeSpan{1.0, 2.0}));
    EXPECT_TRUE(loaded.rttm.empty());
    EXPECT_TRUE(loaded.glossary.terms.empty());
    EXPECT_EQ(loaded.linesOn(Track::me).size(), 1u);
}

TEST(ReferenceCase, ReadsTurnsAndGlossaryAndAnOverride) {
    HarnessFolder folder;
    folder.write("reference.json", referenceJSON("\"1\"", R"({"others": "o.wav"})"));
    folder.write("o.wav", "x");
    // RTTM gives an onset and a duration, while an entry holds a start and an end: 12.50 + 2.25 =
    // 14.75.
    folder.write("reference.rttm", "SPEAKER demo 1 12.50 2.25 <NA> <NA> spk2 <NA> <NA>\n");
    folder.write("glossary.txt", "Orvo\n\n# a comment\nDiarization\n");
    const auto loaded = ReferenceCase::load(folder.path());
    EXPECT_EQ(loaded.trackFiles.count(Track::me), 0u);
    EXPECT_EQ(loaded.rttm, (std::vector<RTTMEntry>{{{12.5, 14.75}, "spk2"}}));
    EXPECT_EQ(loaded.glossary.terms, (std::vector<std::string>{"Orvo", "Diarization"}));

    folder.write("other-glossary.txt", "Sortformer\n");
    EXPECT_EQ(ReferenceCase::load(folder.path(), folder / "other-glossary.txt").glossary.terms,
              std::vector<std::string>{"Sortformer"});
    // An override that does not exist gives an empty glossary; it does not fall back to the
    // glossary.txt still in the folder.
    EXPECT_TRUE(ReferenceCase::load(folder.path(), folder / "none.txt").glossary.terms.empty());
}

TEST(ReferenceCase, RefusesBadCasesWithTheirMessages) {
    HarnessFolder folder;
    // Must run before the loop below writes the first reference.json.
    EXPECT_EQ(invalidCaseMessage(folder.path()),
              "invalid case: missing " + (folder / "reference.json").string());

    struct Case {
        std::string tracks;
        std::string version;
        std::string expected;
    } cases[] = {
        {"{}", "\"2\"", "invalid case: unsupported schema_version 2"},
        {R"({"mic": "a.wav"})", "\"1\"", "invalid case: unknown track mic"},
        {R"({"me": "gone.wav"})", "\"1\"",
         "invalid case: missing audio " + (folder / "gone.wav").string() +
             " \u2014 run `make corpus`"},
        {R"({"me": "../outside.wav"})", "\"1\"",
         "invalid case: audio outside the case folder: ../outside.wav"},
        {R"({"me": "/etc/hostname"})", "\"1\"",
         "invalid case: audio outside the case folder: /etc/hostname"},
        {R"({"me": "link.wav"})", "\"1\"", "invalid case: audio outside the case folder: link.wav"},
    };
    // The link's own name lies inside the folder and only its target is outside, so this case
    // passes only if links are resolved before the check.
    std::filesystem::create_symlink("/etc/hostname", folder / "link.wav");
    for (const auto& c : cases) {
        folder.write("reference.json", referenceJSON(c.version, c.tracks));
        EXPECT_EQ(invalidCaseMessage(folder.path()), c.expected) << c.tracks;
    }

    // An empty tracks object loads with no track files.
    folder.write("reference.json", referenceJSON("\"1\"", "{}"));
    // With the same empty tracks, version "2" was refused above, so the version alone caused that
    // refusal.
    EXPECT_TRUE(ReferenceCase::load(folder.path()).trackFiles.empty());
}

TEST(ReferenceCase, MalformedReferencesFailInDecoding) {
    HarnessFolder folder;
    // A version given as the number 1 fails in decoding, whereas the string "2" decodes and is
    // refused later as unsupported. The second text lacks its lines, the third names an unknown
    // track and leaves out fields, and 1e400 is beyond the range of a double.
    for (const std::string& bad : {
             referenceJSON("1", "{}"),  // the version as a number
             std::string("{\"schema_version\": \"1\", \"case\": \"x\", \"tracks\": {}}"),
             referenceJSON("\"1\"", "{}", R"([{"id": "a", "track": "room"}])"),
             referenceJSON("\"1\"", R"({"me": 5})"),
             std::string("{not json"),
             std::string("[]"),
             std::string("{\"schema_version\": \"1\", \"x\": 1e400}"),
         }) {
        folder.write("reference.json", bad);
        EXPECT_THROW(ReferenceCase::load(folder.path()), OrvoDomain::DecodingError) << bad;
    }
}

TEST(RTTMEntry, ParsesSpeakerRecordsOnly) {
    // The speaker is the eighth field, so a record with seven is skipped and one with exactly
    // eight is enough. Fields may be split by tabs or by runs of blanks, and the first line shows
    // that a carriage return does no harm.
    const auto entries = RTTMEntry::parse(
        "SPEAKER f 1 12.50 2.25 <NA> <NA> spk2 <NA> <NA>\r\n"
        "SPEAKER\tf\t1\t1.0    0.5 <NA> <NA>  ann\n"
        "\n"
        "SPEAKER f 1 3.0 1.0 <NA> <NA>\n"             // seven fields
        "SPKR-INFO f 1 <NA> <NA> <NA> unknown ann\n"  // another type
        "speaker f 1 3.0 1.0 <NA> <NA> ann\n"         // the type is case-sensitive
        "SPEAKER f 1 abc 1.0 <NA> <NA> ann\n"         // onset not a number
        "SPEAKER f 1 nan 1.0 <NA> <NA> ann\n"         // nor a finite one
        "SPEAKER f 1 5.0 -1.0 <NA> <NA> bob\u2028"    // kept as written
        "SPEAKER f 1 5.0 -1.0 <NA> <NA> bob");
    // Bob's negative duration gives 5.0 - 1.0 = 4.0, an end before the start, and is not
    // corrected. He appears twice because U+2028 ends a line just as a newline does.
    EXPECT_EQ(entries, (std::vector<RTTMEntry>{{{12.5, 14.75}, "spk2"},
                                               {{1.0, 1.5}, "ann"},
                                               {{5.0, 4.0}, "bob"},
                                               {{5.0, 4.0}, "bob"}}));
}

TEST(RTTMEntry, ReadsDecimalPointsUnderADecimalCommaLocale) {
    // Named so that it lives through the parse below. A number reader that follows such a locale
    // would stop at the point and read 12 and 2, giving an end of 14 instead of 14.75.
    const platform::testing::CommaDecimalLocale comma;
    EXPECT_EQ(RTTMEntry::parse("SPEAKER f 1 12.50 2.25 <NA> <NA> spk2 <NA> <NA>\n"),
              (std::vector<RTTMEntry>{{{12.5, 14.75}, "spk2"}}));
}
