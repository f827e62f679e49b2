/*
 * Checks the unpacking of model bundles, the later check of unpacked files against their list, and
 * the taking of a single member out of a publisher's archive. Each test writes a real zip into a
 * temporary folder, many of them malformed on purpose, and runs ModelBundleArchive on it. A
 * refusal must be a corruptFile error with a telling detail, and the folder tree is listed
 * afterwards to show that nothing landed where it should not. The two fixtures hold the paths, the
 * archive writing and the turning of errors into text.
 */
#include "ModelBundleFixtures.h"

#include "Orvo/ModelBundleArchive.h"
#include "Orvo/ModelBundleError.h"

#include "Error/Error.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace Orvo;
using namespace Orvo::bundlefixtures;
namespace fs = std::filesystem;
using Kind = ZipEntry::Kind;

namespace {

// Every path below a folder, relative to it.
std::set<std::string> treeOf(const fs::path& folder) {
    // Folders are listed as well as files, and the set makes the result independent of the order
    // in which the file system returns entries.
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        paths.insert(fs::relative(entry.path(), folder).string());
    }
    return paths;
}

// The folder is declared first because the two paths after it are built from it.
struct Unpacking : ::testing::Test {
    platform::testing::TemporaryFolder folder{"orvo-bundle-archive"};
    fs::path archive = folder / "bundle.zip";
    // Two levels down, so that an entry climbing out shows in the folder.
    fs::path staging = folder / "root" / "staging";

    void SetUp() override { fs::create_directories(staging); }

    // libzip refuses two entries of one name, so a second one is written
    // as "MANIFEST.JSON" or "A" and renamed in the archive's bytes.
    void writeArchive(const std::vector<ZipEntry>& entries) {
        std::string bytes = zipBytes(folder / "scratch.zip", entries);
        // Removed so that the tree listed after an unpacking holds the bundle alone beside the
        // root folder.
        fs::remove(folder / "scratch.zip");
        // Both names of a pair have the same length, so the offsets stored in the archive stay
        // right. A name stands in an entry's own header and again in the central directory, hence
        // the loop over all its occurrences.
        for (const auto& [written, meant] :
             {std::pair{"MANIFEST.JSON", "manifest.json"}, std::pair{"DUPE-A", "dupe-a"}}) {
            for (auto at = bytes.find(written); at != std::string::npos;
                 at = bytes.find(written, at)) {
                // The position need not move on: the lower-case text no longer matches, so the
                // next search goes past it.
                bytes.replace(at, std::string_view(meant).size(), meant);
            }
        }
        std::ofstream(archive, std::ios::binary) << bytes;
    }

    // The detail of the corrupt-file error unzip ends with; "" when it
    // ends otherwise.
    std::string refusal() {
        // Only ModelBundleError is caught; an exception of another type leaves this function and
        // fails the test.
        try {
            ModelBundleArchive::unzip(archive, staging);
        } catch (const ModelBundleError& error) {
            EXPECT_EQ(error.errorCase(), ModelBundleError::Case::corruptFile);
            return error.what();
        }
        return "";
    }
};

}  // namespace

TEST(ModelBundleArchivePaths, OnlyPlainRelativePathsAreSafe) {
    // Only a whole component of ".." is refused, so "a/..b/c" passes. The last row gives its
    // length because a plain literal would end at the zero byte and test just "a".
    const std::pair<std::string, bool> rows[] = {
        {"models/kestrova/a/config.json", true},
        {"manifest.json", true},
        {"a/..b/c", true},
        {"", false},
        {"/x", false},
        {"../x", false},
        {"a/../b", false},
        {"a/..", false},
        {"a//b", false},
        {"a/", false},
        {"./a", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [path, safe] : rows) {
        EXPECT_EQ(ModelBundleArchive::isSafePath(path), safe) << path;
    }
}

TEST_F(Unpacking, ListedFilesAndFoldersLandInTheStagingFolderAndCheckOut) {
    // The translation folders have no entries of their own and models/kestrova is only implied, so
    // the tree below also shows that missing parents are made. The folder named empty shows that
    // an entry without files is kept.
    writeArchive(listedEntries({{"models/", "", Kind::folder},
                                {"models/kestrova/m/config.json", "{\"a\":1}"},
                                {"models/kestrova/m/empty/", "", Kind::folder},
                                {"translation/M2M100-418M-MLX-FP16/base/vocab.json", "vocab"}}));
    ModelBundleArchive::unzip(archive, staging);
    EXPECT_EQ(treeOf(staging),
              (std::set<std::string>{
                  "manifest.json", "models", "models/kestrova", "models/kestrova/m",
                  "models/kestrova/m/config.json", "models/kestrova/m/empty", "translation",
                  "translation/M2M100-418M-MLX-FP16", "translation/M2M100-418M-MLX-FP16/base",
                  "translation/M2M100-418M-MLX-FP16/base/vocab.json"}));
    EXPECT_EQ(fileBytes(staging / "models/kestrova/m/config.json"), "{\"a\":1}");
    EXPECT_NO_THROW(ModelBundleArchive::verifyFiles(staging));
}

TEST_F(Unpacking, HostileOrInconsistentArchivesAreCorruptAndWriteNothingOutside) {
    const std::string good = "weights";
    // Builds just the list entry, so that a row can pair it with entries that disagree with it.
    const auto list = [](std::vector<ArchiveManifest::FileEntry> files) {
        return ZipEntry{"manifest.json", manifestText(files)};
    };
    struct Row {
        const char* what;
        std::vector<ZipEntry> entries;
        // A part of the message expected, or null where any corrupt-file error will do because
        // either of two checks may come first.
        const char* detail;
    };
    // Each row breaks one rule. In the size row, for example, the list counts 8 bytes for
    // "weights!" while the entry holds the 7 of "weights".
    const Row rows[] = {
        {"no file list", {{"models/kestrova/m/w", good}}, "no file list"},
        {"a list that is not JSON", {{"manifest.json", "{files"}}, "does not decode"},
        {"a list without files", {{"manifest.json", "{}"}}, "does not decode"},
        {"a negative size",
         {{"manifest.json", R"({"files":[{"path":"a","bytes":-1,"sha256":""}]})"}},
         "count of bytes"},
        {"an empty list", {list({})}, "empty file list"},
        {"a listed path that climbs out",
         {list({listing("../x", good)}), {"../x", good}},
         "unsafe path in the file list"},
        {"an absolute listed path", {list({listing("/x", good)})}, "unsafe path in the file list"},
        {"an empty component", {list({listing("a//b", good)})}, "unsafe path in the file list"},
        {"an unsafe entry name",
         {list({listing("a", good)}), {"a", good}, {"../../escaped", good}},
         "unsafe entry path"},
        {"an unsafe folder entry",
         {list({listing("a", good)}), {"../up/", "", Kind::folder}},
         "unsafe entry path"},
        {"a link entry",
         {list({listing("models/kestrova/m/w", good)}),
          {"models/kestrova/m/w", "/etc/passwd", Kind::link}},
         "link or special"},
        {"a device entry",
         {list({listing("models/kestrova/m/w", good)}),
          {"models/kestrova/m/w", good, Kind::device}},
         "link or special"},
        {"an unlisted entry",
         {list({listing("models/kestrova/m/w", good)}),
          {"models/kestrova/m/w", good},
          {"models/kestrova/m/extra.py", "print()"}},
         "does not name"},
        {"an entry of another size than listed",
         {list({listing("models/kestrova/m/w", good + "!")}), {"models/kestrova/m/w", good}},
         "size is not the listed one"},
        {"an entry twice",
         {list({listing("dupe-a", good)}), {"dupe-a", good}, {"DUPE-A", good}},
         nullptr},
        {"a second file list",
         {list({listing("a", good)}), {"a", good}, {"MANIFEST.JSON", manifestText({})}},
         nullptr},
        {"a list that lists itself", {list({listing("manifest.json", good)})}, "lists itself"},
        {"a file where a folder must be",
         {list({listing("a", good), listing("a/b", good)}), {"a", good}, {"a/b", good}},
         "not a folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts each row from an empty staging folder, so files unpacked by the row before cannot
        // hide or cause a failure.
        fs::remove_all(staging);
        fs::create_directory(staging);
        writeArchive(row.entries);
        // Two entries of one name may already fail the archive's own
        // consistency check.
        const std::string detail = refusal();
        EXPECT_NE(detail, "");
        if (row.detail) {
            EXPECT_NE(detail.find(row.detail), std::string::npos) << detail;
        }
        // Gathers everything in the temporary folder that is not inside staging. With staging two
        // levels down, "../../escaped" would show up here as "escaped" and "../up/" as "root/up".
        std::set<std::string> outside;
        for (const auto& path : treeOf(folder.path())) {
            if (!path.starts_with("root/staging/")) outside.insert(path);
        }
        EXPECT_EQ(outside, (std::set<std::string>{"bundle.zip", "root", "root/staging"}));
        // A refused archive may leave some files in staging, so only the unlisted file and the
        // link are required to be absent. A path that does not exist also counts as no symlink.
        const auto unpacked = treeOf(staging);
        EXPECT_FALSE(unpacked.contains("models/kestrova/m/extra.py"));
        EXPECT_FALSE(fs::is_symlink(staging / "models/kestrova/m/w"));
    }
}

TEST_F(Unpacking, AFileThatIsNotAZipArchiveIsCorrupt) {
    std::ofstream(archive) << "not a zip";
    EXPECT_NE(refusal().find("not a readable zip archive"), std::string::npos);
}

TEST_F(Unpacking, AStopEndsTheUnpackingAsCancelled) {
    // The archive itself is good, so only the stop, requested before the call, can end the
    // unpacking. It must surface as a cancellation and not as a corrupt file.
    writeArchive(listedEntries({{"a", "bytes"}}));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(ModelBundleArchive::unzip(archive, staging, stop.get_token()),
                 platform::CancellationError);
}

TEST_F(Unpacking, VerifyingFindsChangedMissingAndUnsafeFiles) {
    const std::string weights = "0123456789";
    // Each check below starts from a fresh unpacking, so the one change made after it is the only
    // thing wrong.
    const auto unpackFresh = [&] {
        fs::remove_all(staging);
        fs::create_directory(staging);
        writeArchive(listedEntries({{"m/w", weights}, {"m/c", "config"}}));
        ModelBundleArchive::unzip(archive, staging);
    };
    // The return type is spelled out so that the caller gets a string of its own, which outlives
    // the caught error.
    const auto verifyDetail = [&]() -> std::string {
        try {
            ModelBundleArchive::verifyFiles(staging);
        } catch (const ModelBundleError& error) {
            EXPECT_EQ(error.errorCase(), ModelBundleError::Case::corruptFile);
            return error.what();
        }
        return "";
    };

    unpackFresh();
    // Ten bytes replace ten bytes, so the length still matches and only the digest can tell.
    std::ofstream(staging / "m/w", std::ios::binary | std::ios::trunc) << "9876543210";
    EXPECT_NE(verifyDetail().find("digest differs"), std::string::npos);

    unpackFresh();
    // One byte more, 11 against the listed 10, is reported as a length and not as a digest.
    std::ofstream(staging / "m/w", std::ios::binary | std::ios::app) << "+";
    EXPECT_NE(verifyDetail().find("length differs"), std::string::npos);

    unpackFresh();
    fs::remove(staging / "m/c");
    EXPECT_NE(verifyDetail().find("missing"), std::string::npos);

    unpackFresh();
    fs::remove(staging / "m/c");
    // The link leads to a file that exists, yet it is reported as missing: a listed file has to be
    // there itself, not through a link.
    fs::create_symlink(staging / "m/w", staging / "m/c");
    EXPECT_NE(verifyDetail().find("missing"), std::string::npos);

    unpackFresh();
    // The list is read again from staging, where it may have changed since the unpacking, so its
    // paths have to be checked again as well.
    std::ofstream(staging / "manifest.json", std::ios::trunc)
        << manifestText({listing("../outside", "x")});
    EXPECT_NE(verifyDetail().find("unsafe path"), std::string::npos);

    unpackFresh();
    // With no files listed there would be nothing to compare, and the check would pass without
    // having looked at anything.
    std::ofstream(staging / "manifest.json", std::ios::trunc) << manifestText({});
    EXPECT_NE(verifyDetail().find("empty file list"), std::string::npos);
}

namespace {

// One member taken out of a publisher's archive, into a folder that starts
// empty.
struct MemberExtraction : ::testing::Test {
    static constexpr const char* member = "silero_vad/data/silero_vad.onnx";
    const std::string content = "the publisher's model";
    platform::testing::TemporaryFolder folder{"orvo-package-member"};
    fs::path archive = folder / "release.whl";
    fs::path out = folder / "out";
    fs::path destination = out / "silero_vad.onnx";

    void SetUp() override { fs::create_directories(out); }

    // libzip refuses two entries of one name: ".ONNX" becomes ".onnx" in the
    // archive's bytes.
    void writeArchive(const std::vector<ZipEntry>& entries) {
        std::string bytes = zipBytes(folder / "scratch.zip", entries);
        fs::remove(folder / "scratch.zip");
        // The replacement is as long as the text it replaces, which keeps the archive's offsets
        // valid.
        for (auto at = bytes.find(".ONNX"); at != std::string::npos; at = bytes.find(".ONNX", at))
            bytes.replace(at, 5, ".onnx");
        std::ofstream(archive, std::ios::binary) << bytes;
    }

    // The corrupt-file detail extraction ends with; "" when it succeeds.
    std::string refusal(std::string_view name, std::int64_t size) {
        try {
            ModelBundleArchive::extractMember(archive, name, size, destination);
        } catch (const ModelBundleError& error) {
            EXPECT_EQ(error.errorCase(), ModelBundleError::Case::corruptFile);
            return error.what();
        }
        return "";
    }
};

TEST_F(MemberExtraction, TakesOnlyTheNamedMemberWhateverElseTheArchiveHolds) {
    // The first three names end like the wanted one, and the third resolves to the same path, but
    // their contents differ. Comparing the content below therefore shows which entry was taken.
    writeArchive({{"../silero_vad.onnx", "climbs out"},
                  {"/silero_vad/data/silero_vad.onnx", "absolute"},
                  {"silero_vad/data/../data/silero_vad.onnx", "resolves alike"},
                  {"silero_vad/data/", "", Kind::folder},
                  {member, content},
                  {"silero_vad/data/silero_vad.jit", "another format"}});
    const auto size = static_cast<std::int64_t>(content.size());
    EXPECT_EQ(refusal(member, size), "");
    EXPECT_EQ(fileBytes(destination), content);
    // The whole folder is listed, so a file written through the climbing name or left over from
    // the extraction would show.
    EXPECT_EQ(treeOf(folder.path()),
              (std::set<std::string>{"out", "out/silero_vad.onnx", "release.whl"}));
    // Taken again, the new copy replaces the old.
    EXPECT_EQ(refusal(member, size), "");
    EXPECT_EQ(fileBytes(destination), content);
}

TEST_F(MemberExtraction, RefusesLookalikesDuplicatesWrongSizesAndLinksLeavingNothing) {
    const auto size = static_cast<std::int64_t>(content.size());
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        std::string name;
        std::int64_t size;
        std::string refusal;
    };
    // The content is 21 bytes long: one row holds 22 where 21 are expected, the next holds 21
    // where 22 are. The link row asks for 11, the length of its target text, so the size agrees
    // and the refusal has to come from its being a link. Names are compared as written, letter
    // case included.
    const std::vector<Case> cases{
        {"only names that resolve to it",
         {{"./silero_vad/data/silero_vad.onnx", content},
          {"silero_vad/data/../data/silero_vad.onnx", content},
          {"silero_vad/data//silero_vad.onnx", content},
          {"SILERO_VAD/DATA/SILERO_VAD.onnx", content}},
         member,
         size,
         "not in the archive"},
        {"held twice",
         {{member, content}, {"silero_vad/data/silero_vad.ONNX", "the other one"}},
         member,
         size,
         // libzip refuses such an archive as it opens it.
         "not a readable zip archive"},
        {"longer than pinned", {{member, content + "!"}}, member, size, "expected size"},
        {"shorter than pinned", {{member, content}}, member, size + 1, "expected size"},
        {"a link", {{member, "/etc/passwd", Kind::link}}, member, 11, "link"},
        {"an unsafe name asked for",
         {{member, content}},
         "../silero_vad.onnx",
         size,
         "unsafe member name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeArchive(c.entries);
        const std::string refused = refusal(c.name, c.size);
        EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
        // Nothing may remain after a refusal, not even part of a file. This also gives the next
        // case an empty folder to start from.
        EXPECT_TRUE(fs::is_empty(out));
    }
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << "not a zip";
    EXPECT_NE(refusal(member, size).find("not a readable zip archive"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace
