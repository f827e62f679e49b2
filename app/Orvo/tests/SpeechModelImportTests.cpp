// Speech models taken from a folder: both layouts, the checks file by file,
// and nothing half-copied in the cache after a failure.

#include "Orvo/SpeechModelImport.h"

#include "AudioCommon/ConversionManifest.h"
#include "DownloadTestSupport.h"
#include "Qwen3ASR/CheckpointConverter.h"
#include "Qwen3TestSupport.h"
#include "SpeakerPublisherRepository.h"
#include "ZadidiRIR/SpeakerCheckpointConverter.h"
#include "testing/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace Orvo {
namespace {

namespace fs = std::filesystem;
using AudioCommon::testing::readFile;
using AudioCommon::testing::sha256Hex;
using AudioCommon::testing::TemporaryFolder;
using AudioCommon::testing::writeFile;
using OrvoUI::Model::SpeechModelItem;
using SpeechModelImport::Entry;

// A weights file whose header says its data is `declared` bytes long,
// holding `actual` bytes of data.
std::string weightsFile(std::size_t declared, std::size_t actual) {
    // Declared and actual sizes are separate so that a cut-short file can be made. For
    // weightsFile(16, 16) the header is 55 bytes and the whole file 8 + 55 + 16 = 79;
    // weightsFile(16, 10) has the same header but ends 6 bytes early.
    const std::string header = "{\"w\":{\"dtype\":\"U8\",\"shape\":[" + std::to_string(declared) +
                               "],\"data_offsets\":[0," + std::to_string(declared) + "]}}";
    std::string bytes(8, '\0');
    // A safetensors file starts with the header's length as eight bytes, lowest first: a length of
    // 55 becomes 0x37 and seven zeros. The shifts give that order whatever the byte order of the
    // machine.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((header.size() >> (8 * i)) & 0xff);
    return bytes + header + std::string(actual, 'x');
}

// A weights file with this header and `data` bytes after it.
std::string safetensorsWith(const std::string& header, std::size_t data) {
    // The header is taken as it stands and not compared with `data`, so callers can describe
    // tensors that overlap or have a shape that does not fit. The length prefix is still right,
    // which leaves the tensor table as the one thing wrong with the file.
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((header.size() >> (8 * i)) & 0xff);
    return bytes + header + std::string(data, 'x');
}

// The catalogue takes its digest from this same string, so the two stay in step when the text
// changes. A test that wants a wrong hash has to write other text.
const std::string tokenizerJSON = "{\"vocab\":[]}";

// Alpha's three files each reach a different check: config.json is listed at 9 bytes,
// tokenizer.json by its digest, and model.safetensors with neither, so that its own header has to
// show it damaged or short. Alpha comes first, so the tests read items[0] for Alpha and items[1]
// for Beta.
std::vector<Entry> catalogue() {
    Entry alpha{{"kestrova/Alpha", {"config.json", "model.safetensors", "sub/tokenizer.json"}},
                {{"config.json", 9, std::nullopt},
                 {"model.safetensors", std::nullopt, std::nullopt},
                 {"sub/tokenizer.json", std::nullopt, sha256Hex(tokenizerJSON)}}};
    // Beta lists no sizes or digests, so tests can give beta.bin any length. It shares the name
    // config.json with Alpha, so a flat folder of Alpha's files matches Beta in part and beta.bin
    // has to decide.
    Entry beta{
        {"kestrova/Beta", {"config.json", "beta.bin"}, std::nullopt},
        {{"config.json", std::nullopt, std::nullopt}, {"beta.bin", std::nullopt, std::nullopt}}};
    return {alpha, beta};
}

// Writes a copy that passes the checks: the config text is exactly the 9 bytes listed, newline
// included, the weights hold the 16 bytes their header declares, and the tokenizer matches its
// digest. Tests spoil it afterwards, so a change here must stay in agreement with catalogue().
void writeAlpha(const fs::path& folder) {
    writeFile(folder / "config.json", "{\"a\":12}\n");
    writeFile(folder / "model.safetensors", weightsFile(16, 16));
    writeFile(folder / "sub/tokenizer.json", tokenizerJSON);
}

// What lies in the cache's account folder, hidden entries included.
std::vector<std::string> accountFolder(const fs::path& cache) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code, a missing folder gives an empty list instead of an exception. The checks
    // after a failed import rely on that, as the account folder may not have been made at all.
    for (const auto& entry : fs::directory_iterator(cache / "kestrova", error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, and callers compare the names as an ordered list.
    std::sort(names.begin(), names.end());
    return names;
}

// Alpha is put in each of three places and has to end up in the same cache folder, named by its
// id. Beta is not there in any of them, so its result also shows that an entry not found does not
// disturb the one that is.
TEST(SpeechModelImport, FindsEachEntryInEitherLayoutAndInstallsIt) {
    struct Case {
        const char* name;
        // Where Alpha's files go under the chosen folder.
        fs::path alphaAt;
        const char* betaResult;
    };
    const std::vector<Case> cases = {
        {"account and repository folders", "kestrova/Alpha", "not in this folder"},
        {"repository folder", "Alpha", "not in this folder"},
        // The flat folder shares config.json with Beta but lacks beta.bin.
        {"flat folder of its files", "", "not in this folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder source;
        TemporaryFolder cache;
        // An empty alphaAt leaves the path at the chosen folder itself, which makes the flat
        // layout.
        writeAlpha(source.path() / c.alphaAt);
        const auto items =
            SpeechModelImport::importFolder(source.path(), catalogue(), cache.path());
        // One item comes back for each catalogue entry, found or not, in catalogue order. The
        // indexes below depend on it, so a wrong count has to end the test here.
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].id, "kestrova/Alpha");
        EXPECT_EQ(items[0].state, SpeechModelItem::State::installed);
        EXPECT_EQ(items[0].result, "installed");
        EXPECT_EQ(items[1].state, SpeechModelItem::State::absent);
        EXPECT_EQ(items[1].result, c.betaResult);
        const fs::path installed = cache.path() / "kestrova/Alpha";
        EXPECT_EQ(readFile(installed / "sub/tokenizer.json"), tokenizerJSON);
        EXPECT_EQ(readFile(installed / "model.safetensors"), weightsFile(16, 16));
        // Same file system: linked, not copied.
        EXPECT_EQ(fs::hard_link_count(installed / "config.json"), 2u);
        // Comparing the whole account folder, and not just looking for Alpha, would show a staging
        // folder left beside it.
        EXPECT_EQ(accountFolder(cache.path()), std::vector<std::string>{"Alpha"});
    }
}

// Models are loaded from the cache: the folders an import makes there,
// those inside a model included, are the user's alone under any umask.
TEST(SpeechModelImport, FoldersItMakesAreTheUsersAloneUnderAnyUmask) {
    // The mask keeps the set-id and sticky bits as well as the nine access bits, so the comparison
    // with owner_all demands exactly 0700.
    const auto mode = [](const fs::path& p) {
        return fs::status(p).permissions() & fs::perms::mask;
    };
    // Under these masks a folder made with the usual 0777 would come out as 0777, 0775 and 0755.
    // None of them is 0700, so the import can't get the right mode by leaning on the umask.
    for (const ::mode_t mask : {::mode_t(0), ::mode_t(002), ::mode_t(022)}) {
        SCOPED_TRACE(mask);
        TemporaryFolder source;
        TemporaryFolder cache;
        writeAlpha(source.path());
        // The umask belongs to the whole process. It is changed after the source is written and
        // put back before the assertions, as a failing ASSERT returns from the test at once and
        // would leave it in force for later tests.
        const ::mode_t was = ::umask(mask);
        const auto items =
            SpeechModelImport::importFolder(source.path(), catalogue(), cache.path());
        ::umask(was);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].state, SpeechModelItem::State::installed);
        for (const fs::path& made : {cache.path() / "kestrova", cache.path() / "kestrova/Alpha",
                                     cache.path() / "kestrova/Alpha/sub"})
            EXPECT_EQ(mode(made), fs::perms::owner_all) << made;
    }
}

// Each case starts from a good Alpha and spoils it in one way, so the reported text can be traced
// to one check. Alpha lies in a folder of its own name, and there a missing file counts as a
// failure; in the flat layout an incomplete set of names is just "not in this folder".
TEST(SpeechModelImport, ABadFileKeepsTheWholeEntryOutOfTheCache) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        std::string result;
    };
    // Where it matters, a case is built to pass the checks that are not its subject. The
    // unfinished JSON text is 9 bytes long, the size the catalogue lists, so it gets past the size
    // check and has to be caught by parsing.
    const std::vector<Case> cases = {
        {"missing", [](const fs::path& f) { fs::remove(f / "sub/tokenizer.json"); },
         "missing files: sub/tokenizer.json"},
        {"two missing",
         [](const fs::path& f) {
             // Both names have to come in one message, in the catalogue's order; stopping at the
             // first would hide the second from the user.
             fs::remove(f / "config.json");
             fs::remove(f / "sub/tokenizer.json");
         },
         "missing files: config.json, sub/tokenizer.json"},
        {"not the listed size", [](const fs::path& f) { writeFile(f / "config.json", "{}"); },
         "wrong size: config.json"},
        {"empty", [](const fs::path& f) { writeFile(f / "model.safetensors", ""); },
         "wrong size: model.safetensors"},
        {"weights cut short",
         [](const fs::path& f) { writeFile(f / "model.safetensors", weightsFile(16, 10)); },
         "wrong size: model.safetensors"},
        {"weights with no header",
         [](const fs::path& f) { writeFile(f / "model.safetensors", "not weights at all"); },
         "damaged: model.safetensors"},
        {"weights of a data type the loader does not read",
         [](const fs::path& f) {
             // Two F64 values take 2 x 8 = 16 bytes, which is what the offsets span and the file
             // holds, so the data type is the one thing left to refuse.
             writeFile(
                 f / "model.safetensors",
                 safetensorsWith(R"({"w":{"dtype":"F64","shape":[2],"data_offsets":[0,16]}})", 16));
         },
         "damaged: model.safetensors"},
        {"two tensors sharing bytes",
         [](const fs::path& f) {
             // Each tensor is sound by itself: 16 bytes for a shape of 16, inside the 24 bytes of
             // data. Together they both claim bytes 8 to 15, which shows up only when the tensors
             // are compared with each other.
             writeFile(f / "model.safetensors",
                       safetensorsWith(R"({"a":{"dtype":"U8","shape":[16],"data_offsets":[0,16]},)"
                                       R"("b":{"dtype":"U8","shape":[16],"data_offsets":[8,24]}})",
                                       24));
         },
         "damaged: model.safetensors"},
        {"a shape that is not its bytes",
         [](const fs::path& f) {
             // Two F32 values need 2 x 4 = 8 bytes, but the offsets span 16. The file's length
             // agrees with the offsets, so a check of the length alone would pass it.
             writeFile(
                 f / "model.safetensors",
                 safetensorsWith(R"({"w":{"dtype":"F32","shape":[2],"data_offsets":[0,16]}})", 16));
         },
         "damaged: model.safetensors"},
        {"a settings file that is not JSON",
         [](const fs::path& f) { writeFile(f / "config.json", "{\"a\":12,\n"); },
         "damaged: config.json"},
        {"wrong digest",
         [](const fs::path& f) { writeFile(f / "sub/tokenizer.json", "{\"vocab\":[1]}"); },
         "wrong hash: sub/tokenizer.json"},
        {"a folder where a file belongs",
         [](const fs::path& f) {
             // The name exists but is no regular file. A test for existence alone would accept it,
             // so it has to count as missing.
             fs::remove(f / "config.json");
             fs::create_directory(f / "config.json");
         },
         "missing files: config.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder source;
        TemporaryFolder cache;
        writeAlpha(source.path() / "Alpha");
        c.spoil(source.path() / "Alpha");
        const auto items =
            SpeechModelImport::importFolder(source.path(), catalogue(), cache.path());
        // Damage is reported in the item and not thrown, so the caller still gets a result for the
        // other entries.
        EXPECT_EQ(items[0].state, SpeechModelItem::State::failed);
        EXPECT_EQ(items[0].result, c.result);
        // Neither the entry nor a staging folder of it.
        EXPECT_TRUE(accountFolder(cache.path()).empty());
    }
}

// One cache sees a bad import and then a good one. The left-over file tells the outcomes apart: it
// must survive the failure, which shows the old folder was kept, and must be gone after the
// success, which shows the folder is replaced whole and not merged into.
TEST(SpeechModelImport, AFailedImportLeavesTheInstalledCopyAndAGoodOneReplacesIt) {
    TemporaryFolder source;
    TemporaryFolder cache;
    const fs::path installed = cache.path() / "kestrova/Alpha";
    writeAlpha(installed);
    writeFile(installed / "left-over.txt", "from before");

    writeAlpha(source.path() / "Alpha");
    // Still valid JSON, so the digest is what refuses it. The two files before it in the catalogue
    // are good, and they must not reach the installed folder either.
    writeFile(source.path() / "Alpha/sub/tokenizer.json", "{\"vocab\":[2]}");
    auto items = SpeechModelImport::importFolder(source.path(), catalogue(), cache.path());
    EXPECT_EQ(items[0].result, "wrong hash: sub/tokenizer.json");
    EXPECT_EQ(readFile(installed / "sub/tokenizer.json"), tokenizerJSON);
    EXPECT_EQ(readFile(installed / "left-over.txt"), "from before");

    writeFile(source.path() / "Alpha/sub/tokenizer.json", tokenizerJSON);
    // Only the catalogue's files are taken.
    writeFile(source.path() / "Alpha/run_me.py", "print('no')");
    items = SpeechModelImport::importFolder(source.path(), catalogue(), cache.path());
    EXPECT_EQ(items[0].result, "installed");
    EXPECT_FALSE(fs::exists(installed / "left-over.txt"));
    EXPECT_FALSE(fs::exists(installed / "run_me.py"));
    // Nothing set aside during the exchange, neither the old copy nor a staging folder, may stay
    // beside the new one.
    EXPECT_EQ(accountFolder(cache.path()), std::vector<std::string>{"Alpha"});
}

TEST(SpeechModelImport, LinkedSourcesAreReadThroughAndSeveralEntriesComeTogether) {
    TemporaryFolder source;
    TemporaryFolder cache;
    // Links to files elsewhere in the chosen folder, as a hub's own cache
    // keeps them.
    const fs::path blobs = source.path() / "blobs";
    // The real files lie here under Alpha's names. The links made to them are absolute paths, yet
    // they lead back into the chosen folder, and where a link ends is what counts.
    writeAlpha(blobs);
    // create_symlink makes no parent folders, so sub has to be there first.
    fs::create_directories(source.path() / "kestrova/Alpha/sub");
    for (const char* file : {"config.json", "model.safetensors", "sub/tokenizer.json"})
        fs::create_symlink(blobs / file, source.path() / "kestrova/Alpha" / file);
    writeFile(source.path() / "Beta/config.json", "{}");
    writeFile(source.path() / "Beta/beta.bin", "beta");

    const auto items = SpeechModelImport::importFolder(source.path(), catalogue(), cache.path());
    EXPECT_EQ(items[0].result, "installed");
    EXPECT_EQ(items[1].result, "installed");
    // The cache holds files of its own, never links out of it.
    const fs::path config = cache.path() / "kestrova/Alpha/config.json";
    // symlink_status looks at the entry itself. Plain status would follow a link and report a
    // regular file for that too.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(config)));
    EXPECT_EQ(readFile(config), "{\"a\":12}\n");
    EXPECT_EQ(readFile(cache.path() / "kestrova/Beta/beta.bin"), "beta");
}

// The outside folder holds a complete, valid Alpha, so none of the other checks can refuse it and
// the destination of the link is the one reason left. The entry has to count as failed, with the
// links named, and not as merely absent.
TEST(SpeechModelImport, NothingIsTakenThroughALinkOutOfTheChosenFolder) {
    TemporaryFolder outside;
    writeAlpha(outside.path());
    writeFile(outside.path() / "secret.txt", "not a model");
    struct Case {
        const char* name;
        std::function<void(const fs::path& chosen)> build;
        SpeechModelItem::State state;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"files linked from outside",
         [&](const fs::path& chosen) {
             // The folders are real and the files are the links, so the message lists the files.
             // In the last two cases the folder is the link, and the message names the folder and
             // says what to choose instead.
             fs::create_directories(chosen / "Alpha/sub");
             for (const char* file : {"config.json", "model.safetensors", "sub/tokenizer.json"})
                 fs::create_symlink(outside.path() / file, chosen / "Alpha" / file);
         },
         SpeechModelItem::State::failed,
         "links out of the folder: config.json, model.safetensors, sub/tokenizer.json"},
        {"one file linked from outside",
         [&](const fs::path& chosen) {
             // One link out is enough to refuse the entry, though the other two files are good and
             // lie inside the folder.
             writeAlpha(chosen / "Alpha");
             fs::remove(chosen / "Alpha/config.json");
             fs::create_symlink(outside.path() / "config.json", chosen / "Alpha/config.json");
         },
         SpeechModelItem::State::failed, "links out of the folder: config.json"},
        {"a link climbing out by ..",
         [&](const fs::path& chosen) {
             writeAlpha(chosen / "Alpha");
             fs::remove(chosen / "Alpha/config.json");
             // A relative link is resolved from the folder that holds it, so the path is worked
             // out from chosen/Alpha. Judging a link by its text, for instance by whether it
             // starts with a slash, would miss this one.
             fs::create_symlink(fs::relative(outside.path() / "config.json", chosen / "Alpha"),
                                chosen / "Alpha/config.json");
         },
         SpeechModelItem::State::failed, "links out of the folder: config.json"},
        // Named, so that the user can choose where it leads.
        {"the model's folder a link out",
         [&](const fs::path& chosen) {
             fs::create_directory_symlink(outside.path(), chosen / "Alpha");
         },
         SpeechModelItem::State::failed,
         "links out of the folder: Alpha; choose the folder it leads to instead"},
        {"the account's folder of the model a link out",
         [&](const fs::path& chosen) {
             // The account folder is real and the last step is what leaves. The message gives the
             // path from the chosen folder, so it says kestrova/Alpha where the case above says
             // Alpha.
             fs::create_directories(chosen / "kestrova");
             fs::create_directory_symlink(outside.path(), chosen / "kestrova/Alpha");
         },
         SpeechModelItem::State::failed,
         "links out of the folder: kestrova/Alpha; choose the folder it leads to instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder chosen;
        TemporaryFolder cache;
        c.build(chosen.path());
        const auto items =
            SpeechModelImport::importFolder(chosen.path(), catalogue(), cache.path());
        EXPECT_EQ(items[0].state, c.state);
        EXPECT_EQ(items[0].result, c.result);
        EXPECT_TRUE(accountFolder(cache.path()).empty());
    }
}

// Two names on the source file before the import are what turn linking into copying. A link would
// raise the count at the source to 3; a copy leaves 2 there and 1 in the cache.
TEST(SpeechModelImport, AFileWithAnotherNameIsCopiedNotLinked) {
    TemporaryFolder chosen;
    TemporaryFolder elsewhere;
    TemporaryFolder cache;
    writeAlpha(chosen.path() / "Alpha");
    // A second name outside the chosen folder: a link would let it change
    // the cache's copy after the check.
    fs::create_hard_link(chosen.path() / "Alpha/config.json", elsewhere.path() / "config.json");
    const auto items = SpeechModelImport::importFolder(chosen.path(), catalogue(), cache.path());
    EXPECT_EQ(items[0].result, "installed");
    const fs::path installed = cache.path() / "kestrova/Alpha";
    EXPECT_EQ(fs::hard_link_count(installed / "config.json"), 1u);
    EXPECT_EQ(fs::hard_link_count(chosen.path() / "Alpha/config.json"), 2u);
    // Changes the file through its outside name once the import has checked it. The cache must go
    // on holding the bytes that were checked.
    writeFile(elsewhere.path() / "config.json", "{\"a\":99}\n");
    EXPECT_EQ(readFile(installed / "config.json"), "{\"a\":12}\n");
}

// A second name elsewhere makes Beta's file a copy rather than a link.
void writeCopiedBeta(const fs::path& chosen, const fs::path& elsewhere, std::size_t bytes) {
    // The config keeps its single name and can be linked, while beta.bin gets a second one below.
    // `bytes` therefore sets how much is really copied, even where source and cache share a file
    // system and a link would cost nothing.
    writeFile(chosen / "Beta/config.json", "{}");
    writeFile(chosen / "Beta/beta.bin", std::string(bytes, 'b'));
    fs::create_hard_link(chosen / "Beta/beta.bin", elsewhere / "beta.bin");
}

// The stop is asked for from within the progress callback, so it falls inside Beta's copy and not
// at a moment that depends on timing. importFolder then throws instead of returning items, and the
// reports are what the caller has to go on.
TEST(SpeechModelImport, AStopKeepsTheModelsDoneAndNothingOfTheOneInHand) {
    TemporaryFolder chosen;
    TemporaryFolder elsewhere;
    TemporaryFolder cache;
    writeAlpha(chosen.path() / "Alpha");
    // Beta's config is placed first (a link), then its file is copied in
    // chunks that see the stop.
    writeCopiedBeta(chosen.path(), elsewhere.path(), std::size_t{40} << 20);
    std::stop_source stop;
    std::vector<std::pair<std::size_t, SpeechModelItem::State>> reports;
    // The highest count seen for Beta, kept to show that the copy had begun and did not reach its
    // end.
    std::int64_t betaBytes = 0;
    const auto report = [&](std::size_t index, const SpeechModelItem& item) {
        // Each change of state once; the bytes move in between.
        if (reports.empty() || reports.back() != std::pair(index, item.state))
            reports.emplace_back(index, item.state);
        if (index == 1) betaBytes = std::max(betaBytes, item.bytesWritten);
        // Index 1 is Beta. The stop comes once more than 1 MiB, 1,048,576 bytes, of its 40 MiB is
        // written. The file must stay well larger than one chunk of the copy, or the copy would be
        // over before the stop could be seen.
        if (index == 1 && item.state == SpeechModelItem::State::working &&
            item.bytesWritten > (1 << 20))
            stop.request_stop();
    };
    // The argument left empty is the converter, which Alpha and Beta have no use for, as both come
    // ready to install.
    EXPECT_THROW(SpeechModelImport::importFolder(chosen.path(), catalogue(), cache.path(),
                                                 stop.get_token(), {}, report),
                 platform::CancellationError);
    // The caller learns what was finished before the stop.
    using State = SpeechModelItem::State;
    // Beta ends at working: a stop is neither a failure nor an install, so no further state is
    // reported for it.
    const std::vector<std::pair<std::size_t, State>> expected = {
        {0, State::working}, {0, State::installed}, {1, State::working}};
    EXPECT_EQ(reports, expected);
    // Stopped inside Beta's copy, after its first chunk.
    EXPECT_GT(betaBytes, 1 << 20);
    // 40 MiB is 41,943,040 bytes; a count that high would mean the whole file was written before
    // the stop took hold.
    EXPECT_LT(betaBytes, std::int64_t{40} << 20);
    EXPECT_EQ(accountFolder(cache.path()), std::vector<std::string>{"Alpha"});
}

// The cache is a file system of 4 MiB and beta.bin is 6 MiB, so it can't fit, while Alpha's 9 + 79
// + 12 = 100 bytes can. Entries are judged one by one: Alpha stays installed though Beta is
// refused.
TEST(SpeechModelImport, ACopyThatCannotFitIsRefusedBeforeItFillsTheDisk) {
    platform::testing::SmallFileSystem disk{"orvo-import-full", 4 << 20};
    // Mounting may not be possible where the tests run; the test is then skipped with the reason,
    // not failed.
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    TemporaryFolder chosen;
    TemporaryFolder elsewhere;
    // The cache is another file system here, and hard links can't cross from one to another, so
    // Alpha has to be copied too.
    writeAlpha(chosen.path() / "Alpha");
    writeCopiedBeta(chosen.path(), elsewhere.path(), 6 << 20);
    const auto items = SpeechModelImport::importFolder(chosen.path(), catalogue(), disk.path());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].result, "installed");
    EXPECT_EQ(items[1].state, SpeechModelItem::State::failed);
    EXPECT_TRUE(items[1].result.starts_with("Not enough free space: ")) << items[1].result;
    EXPECT_EQ(accountFolder(disk.path()), std::vector<std::string>{"Alpha"});
}

// A cache the file system refuses to write into says why in our words
// (the system's text is for the log), or only that the copy failed.
TEST(SpeechModelImport, ACopyTheDriveRefusesSaysWhyInOurWords) {
    // It is mounted writable first and turned read-only by a remount, which ignores the source and
    // the type, hence the null arguments. Writes there then fail with EROFS even for root, which
    // taking away permission bits would not achieve.
    platform::testing::SmallFileSystem disk{"orvo-import-locked", 4 << 20};
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    // Read-only, as a drive whose file system went bad is remounted.
    ASSERT_EQ(::mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    TemporaryFolder chosen;
    TemporaryFolder other;
    writeAlpha(chosen.path() / "Alpha");
    // A file where the cache's folder would be: no words of ours fit that.
    writeFile(other.path() / "cache", "not a folder");
    // The second cache path runs through a regular file, so making the folder fails with ENOTDIR.
    // That row keeps the fallback text covered, while the first covers a cause that has a wording
    // of its own.
    const struct {
        const char* name;
        fs::path cache;
        const char* result;
    } cases[] = {
        {"read-only drive", disk.path(), "couldn\u2019t copy: the folder can\u2019t be written to"},
        {"a file in the way", other.path() / "cache" / "models", "couldn\u2019t copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A cache that can't be written to at all still gives one item for each entry and no
        // exception.
        const auto items = SpeechModelImport::importFolder(chosen.path(), catalogue(), c.cache);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].state, SpeechModelItem::State::failed);
        EXPECT_EQ(items[0].result, c.result);
    }
}

// Without a size or a digest, the import has nothing to hold these files against but their own
// content, as with Alpha's weights in the catalogue above. The files must also keep the order of
// the model's list, since they are compared by index.
TEST(SpeechModelImport, TheCatalogueEntriesKnowOnlyTheirNames) {
    const auto entries = SpeechModelImport::entries({OrvoCapture::SpeechModels::asr()});
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].files.size(), OrvoCapture::SpeechModels::asr().files.size());
    for (std::size_t i = 0; i < entries[0].files.size(); ++i) {
        EXPECT_EQ(entries[0].files[i].path, OrvoCapture::SpeechModels::asr().files[i]);
        EXPECT_FALSE(entries[0].files[i].size);
        EXPECT_FALSE(entries[0].files[i].sha256);
    }
}

// The publisher's files as the hub's own cache keeps them (a snapshot of
// links into its blobs) are converted where they lie; a file whose link
// leaves the chosen folder is never read, so the model is not there.
TEST(SpeechModelImport, PublisherFilesInTheHubsCacheLayoutAreConvertedNotFollowedOut) {
    const auto& asr = OrvoCapture::SpeechModels::asr();
    // The real converter runs here, and what it prints is captured and dropped. The capture must
    // be ended after each conversion, as googletest allows one at a time and aborts on a second.
    const auto convert = [](const AudioCommon::CheckpointConversion& request,
                            const AudioCommon::ConversionProgress& progress, std::stop_token stop) {
        ::testing::internal::CaptureStdout();
        Qwen3ASR::CheckpointConverter::convert(request, progress, stop);
        (void)::testing::internal::GetCapturedStdout();
    };
    // The two rounds differ in where a single link leads, so a different outcome can come from
    // nothing else.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "a link out of the folder" : "links inside the folder");
        TemporaryFolder source;
        TemporaryFolder outside;
        TemporaryFolder cache;
        const fs::path files = outside.path() / "files";
        const Qwen3ASR::testing::PublisherCheckpoint checkpoint(
            files, AudioCommon::CheckpointKind::recognizer, false, 8);
        // The hub's cache names a repository's folder by joining "models", the account and the
        // repository with double dashes.
        const fs::path repository = source.path() / "models--Qwen--Qwen3-ASR-0.6B";
        const fs::path snapshot = repository / "snapshots" / "c0ffee";
        fs::create_directories(snapshot);
        fs::create_directories(repository / "blobs");
        for (const auto& entry : fs::directory_iterator(files)) {
            const std::string name = entry.path().filename().string();
            // Blobs are named by the digest of their content, so two files with the same content
            // share one. Without skip_existing the second copy_file would throw on the name
            // already there.
            const fs::path blob = repository / "blobs" / sha256Hex(readFile(entry.path()));
            fs::copy_file(entry.path(), blob,
                          fs::copy_options::skip_existing);  // one blob per content
            const bool out = escape && name == "model.safetensors";
            // From snapshots/c0ffee, two steps up is the repository folder, so "../../blobs" stays
            // inside the chosen folder. The escaping link is a path to the original in `outside`,
            // with the same content, so its destination is all that sets it apart.
            fs::create_symlink(out ? entry.path() : fs::path("../../blobs") / blob.filename(),
                               snapshot / name);
        }
        std::vector<SpeechModelItem> reports;
        const auto items = SpeechModelImport::importFolder(
            source.path(), SpeechModelImport::entries({asr}), cache.path(), {}, convert,
            [&](std::size_t, const SpeechModelItem& item) { reports.push_back(item); });
        ASSERT_EQ(items.size(), 1u);
        const fs::path target = OrvoCapture::SpeechModels::folder(asr, cache.path());
        if (escape) {
            // Unlike Alpha's links out, this is absent and not failed: a publisher file behind
            // such a link counts as not found, and without its weights the set is incomplete.
            EXPECT_EQ(items[0].state, SpeechModelItem::State::absent);
            EXPECT_EQ(items[0].result, "not in this folder");
            EXPECT_FALSE(fs::exists(target));
            continue;
        }
        EXPECT_EQ(items[0].state, SpeechModelItem::State::installed) << items[0].result;
        EXPECT_TRUE(OrvoCapture::SpeechModels::missing({asr}, cache.path()).empty());
        ASSERT_FALSE(reports.empty());
        // The first report already carries the mark, so a caller can show from the start that this
        // model is being converted.
        EXPECT_TRUE(reports.front().converted);
        const auto manifest = AudioCommon::readConversionManifest(target);
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->sourceRepository, "Qwen/Qwen3-ASR-0.6B");
        // No revision is recorded, although the snapshot folder has a name that could be taken for
        // one.
        EXPECT_FALSE(manifest->revision);
        // The user's files stay where they are.
        EXPECT_TRUE(fs::is_symlink(snapshot / "model.safetensors"));
    }
}

// The converter here records its request and writes nothing, so the test is about what is found
// and handed over: the folder, the file, the repository's name and the target. The text "onnx" is
// enough as content because nothing in this test converts it.
TEST(SpeechModelImport, ThePublishersVoiceModelIsConvertedWhereItLies) {
    const auto& vad = OrvoCapture::SpeechModels::vad();
    struct Case {
        const char* name;
        std::string place;  // the model's folder under the chosen one
        bool outside = false;
    };
    const std::vector<Case> cases{
        {"the package's data folder chosen", ""},
        {"the unpacked package", "silero_vad/data"},
        {"a copy of the publisher's repository", "silero-vad/src/silero_vad/data"},
        {"a link out of the chosen folder", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder chosen;
        TemporaryFolder outside;
        TemporaryFolder cache;
        // An empty place leaves the chosen folder itself, which exists already, so the link case
        // needs no parent folder made first.
        const fs::path folder = chosen.path() / c.place;
        if (c.outside) {
            writeFile(outside.path() / "silero_vad.onnx", "onnx");
            fs::create_symlink(outside.path() / "silero_vad.onnx", folder / "silero_vad.onnx");
        } else {
            writeFile(folder / "silero_vad.onnx", "onnx");
        }
        // A neighbour that must not be taken along: the request below has to list one file,
        // although the folder holds two.
        writeFile(folder / "silero_vad.jit", "not taken");
        std::vector<AudioCommon::CheckpointConversion> requests;
        const auto convert = [&](const AudioCommon::CheckpointConversion& request,
                                 const AudioCommon::ConversionProgress&,
                                 std::stop_token) { requests.push_back(request); };
        const auto items = SpeechModelImport::importFolder(
            chosen.path(), SpeechModelImport::entries({vad}), cache.path(), {}, convert);
        ASSERT_EQ(items.size(), 1u);
        if (c.outside) {
            EXPECT_EQ(items[0].result, "not in this folder");
            EXPECT_TRUE(requests.empty());
            continue;
        }
        // Installed although nothing was written to the target: the import goes by the converter
        // returning without an exception. This state alone does not prove that the files are
        // there, which is why the tests whose converter writes also ask missing().
        EXPECT_EQ(items[0].state, SpeechModelItem::State::installed) << items[0].result;
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, AudioCommon::CheckpointKind::voiceActivity);
        // Both sides are brought to one spelling, as an empty place leaves a trailing slash on
        // `folder` and a temporary folder's path may run through links.
        EXPECT_EQ(fs::weakly_canonical(requests[0].source), fs::weakly_canonical(folder));
        ASSERT_EQ(requests[0].files.size(), 1u);
        EXPECT_EQ(requests[0].files[0].path, "silero_vad.onnx");
        EXPECT_EQ(requests[0].sourceRepository, "snakers4/silero-vad");
        EXPECT_EQ(requests[0].target, OrvoCapture::SpeechModels::folder(vad, cache.path()));
    }
}

// The speaker models' publisher files lie in subfolders; the source names
// them, and they are found and converted by those names.
TEST(SpeechModelImport, TheSpeakerPublisherFilesAreTakenByTheNamesTheSourceGives) {
    const auto& speakers = OrvoCapture::SpeechModels::finalDiarizer();
    // The real converter, given test sizes; these have to agree with the files that
    // writeSpeakerRepository makes.
    const auto convert = [](const AudioCommon::CheckpointConversion& request,
                            const AudioCommon::ConversionProgress& progress, std::stop_token stop) {
        ZadidiRIR::SpeakerCheckpointConverter::convert(request, progress, stop,
                                                       ZadidiRIR::testing::speakerTestSizes());
    };
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "every file" : "without the PLDA");
        TemporaryFolder source;
        TemporaryFolder cache;
        const fs::path repository = source.path() / "pyannote" / "speaker-diarization-community-1";
        ZadidiRIR::testing::writeSpeakerRepository(repository);
        // The other files are still there under their names, yet one missing file has to make the
        // whole model absent, with no conversion of what is left.
        if (!complete) fs::remove(repository / "plda" / "plda.npz");
        const auto items = SpeechModelImport::importFolder(
            source.path(), SpeechModelImport::entries({speakers}), cache.path(), {}, convert);
        ASSERT_EQ(items.size(), 1u);
        if (!complete) {
            EXPECT_EQ(items[0].state, SpeechModelItem::State::absent);
            continue;
        }
        EXPECT_EQ(items[0].state, SpeechModelItem::State::installed) << items[0].result;
        EXPECT_TRUE(OrvoCapture::SpeechModels::missing({speakers}, cache.path()).empty());
        const auto manifest = AudioCommon::readConversionManifest(
            OrvoCapture::SpeechModels::folder(speakers, cache.path()));
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->sourceRepository, "pyannote/speaker-diarization-community-1");
        EXPECT_EQ(manifest->sourceFiles.size(), 4u);
    }
}

// The noise suppressor's release unpacked as its publisher ships it
// ("DeepFilterNet3/config.ini" and its best checkpoint) is handed to the
// converter as the release's own files, where they lie.
TEST(SpeechModelImport, TheNoiseFiltersReleaseFolderIsConverted) {
    const auto& denoiser = OrvoCapture::SpeechModels::denoiser();
    TemporaryFolder source;
    TemporaryFolder cache;
    const fs::path release = source.path() / "DeepFilterNet3";
    writeFile(release / "config.ini", "[train]\nmodel = deepfilternet3\n");
    writeFile(release / "checkpoints/model_120.ckpt.best", "checkpoint");
    std::vector<AudioCommon::CheckpointConversion> requests;
    // Besides recording the request, this converter leaves a result that missing() accepts: the
    // model's files at one byte each and a manifest that lists them. The recognizer and speaker
    // tests run real converters instead.
    const auto convert = [&](const AudioCommon::CheckpointConversion& request,
                             const AudioCommon::ConversionProgress&, std::stop_token) {
        requests.push_back(request);
        AudioCommon::ConversionManifest manifest;
        manifest.sourceRepository = request.sourceRepository;
        manifest.converterVersion =
            AudioCommon::converterVersion(AudioCommon::CheckpointKind::denoiser);
        for (const std::string& file : denoiser.files) {
            // The manifest is not written as a plain "x" with the rest; writeConversionManifest
            // makes it at the end, when the list of files is complete.
            if (file == AudioCommon::ConversionManifest::fileName) continue;
            writeFile(request.target / file, "x");
            // The 1 is the length of the "x" just written. The two must agree, as a file that is
            // not at its listed size makes a converted folder count as not whole.
            manifest.files.push_back({file, 1});
        }
        AudioCommon::writeConversionManifest(request.target, manifest);
    };
    const auto items = SpeechModelImport::importFolder(
        source.path(), SpeechModelImport::entries({denoiser}), cache.path(), {}, convert);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].state, SpeechModelItem::State::installed) << items[0].result;
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, AudioCommon::CheckpointKind::denoiser);
    EXPECT_EQ(requests[0].source, release);
    EXPECT_EQ(requests[0].sourceRepository, "DeepFilterNet/DeepFilterNet3");
    std::vector<std::string> paths;
    for (const auto& file : requests[0].files) paths.push_back(file.path);
    // Paths are relative to the source folder, so the checkpoint keeps its subfolder. The order is
    // part of the comparison, with config.ini first.
    EXPECT_EQ(paths, (std::vector<std::string>{"config.ini", "checkpoints/model_120.ckpt.best"}));
    EXPECT_EQ(requests[0].target, OrvoCapture::SpeechModels::folder(denoiser, cache.path()));
    EXPECT_TRUE(OrvoCapture::SpeechModels::missing({denoiser}, cache.path()).empty());

    // Without its checkpoint the release is not there, and nothing converts.
    fs::remove(release / "checkpoints/model_120.ckpt.best");
    // A fresh cache, so the model installed by the first import can't affect the answer.
    TemporaryFolder empty;
    const auto none = SpeechModelImport::importFolder(
        source.path(), SpeechModelImport::entries({denoiser}), empty.path(), {}, convert);
    EXPECT_EQ(none[0].result, "not in this folder");
    // Still the one request from the first import, so the converter was not called again.
    EXPECT_EQ(requests.size(), 1u);
}

// A converted model's folder: its weights and a manifest naming `source`
// and the converter's `version`, listing the weights at `listedSize`.
void writeConverted(const fs::path& folder, const std::string& source, int version,
                    std::optional<std::int64_t> listedSize = std::nullopt) {
    // These are 79 bytes with a header that agrees with the data. That size is listed unless the
    // caller gives another, so a wrong listedSize spoils the manifest and leaves the weights
    // themselves good.
    const std::string weights = weightsFile(16, 16);
    writeFile(folder / "model.safetensors", weights);
    AudioCommon::ConversionManifest manifest;
    manifest.sourceRepository = source;
    manifest.converterVersion = version;
    manifest.files.push_back(
        {"model.safetensors", listedSize.value_or(static_cast<std::int64_t>(weights.size()))});
    AudioCommon::writeConversionManifest(folder, manifest);
}

// The voice detector's files are all named by other models too, so any flat
// folder of converted weights has them. Only a folder made for it, by this
// converter and whole, may take the place of the one installed.
TEST(SpeechModelImport, OnlyAWholeConversionOfTheModelItselfReplacesTheInstalledOne) {
    const auto& vad = OrvoCapture::SpeechModels::vad();
    // Asked of the converter and not written as a number, so the cases stay right when the version
    // is raised: `version - 1` is then still an older one.
    const int version = AudioCommon::converterVersion(vad.source->kind);
    const std::string own = vad.source->repository;
    struct Case {
        const char* what;
        fs::path at;  // under the chosen folder
        std::string source;
        int version;
        // Left empty, writeConverted lists the true size.
        std::optional<std::int64_t> listedSize;
        bool taken;
    };
    // The first folder has the right file names but another model's repository in its manifest.
    // The second differs from the good one in the version alone, and the third in the listed size,
    // 7 where the file has 79 bytes. The last has no flaw and shows that such a folder is taken.
    const std::vector<Case> cases = {
        {"the recognizer's flat folder", "", "Qwen/Qwen3-ASR-0.6B", version, {}, false},
        {"its own folder by an older converter", vad.id, own, version - 1, {}, false},
        {"its own folder, a file not at its size", vad.id, own, version, 7, false},
        {"its own whole folder", vad.id, own, version, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder source;
        TemporaryFolder cache;
        const fs::path installed = OrvoCapture::SpeechModels::folder(vad, cache.path());
        // The installed copy is whole before the import. Its weights are the same bytes as the
        // source's, so they can't tell whether the folder was exchanged; the extra file "mark"
        // does.
        writeConverted(installed, own, version);
        writeFile(installed / "mark", "the installed copy");
        writeConverted(source.path() / c.at, c.source, c.version, c.listedSize);
        // No converter is passed, so the folder can be installed only as it lies.
        const auto items = SpeechModelImport::importFolder(
            source.path(), SpeechModelImport::entries({vad}), cache.path());
        ASSERT_EQ(items.size(), 1u);
        // A folder that does not qualify is reported as absent and not as failed: it is not
        // regarded as this model at all.
        EXPECT_EQ(items[0].state,
                  c.taken ? SpeechModelItem::State::installed : SpeechModelItem::State::absent)
            << items[0].result;
        EXPECT_EQ(fs::exists(installed / "mark"), !c.taken);
        // Holds whichever way a case goes, since a refusal must leave a complete model in place
        // and a replacement must bring one.
        EXPECT_TRUE(OrvoCapture::SpeechModels::missing({vad}, cache.path()).empty());
    }
}

// A converted noise filter brought in a folder is loaded afterwards: its
// manifest comes with its weights.
TEST(SpeechModelImport, AConvertedNoiseFilterFromAFolderIsInstalledForTheApp) {
    const auto& denoiser = OrvoCapture::SpeechModels::denoiser();
    TemporaryFolder source;
    TemporaryFolder cache;
    const fs::path folder = source.path() / denoiser.id;
    // writeConverted makes just the weights and the manifest, so this file is put beside them by
    // hand. The manifest does not list it, and the folder still has to be accepted.
    writeFile(folder / "auxiliary.npz", "PK auxiliary");
    writeConverted(folder, denoiser.source->repository,
                   AudioCommon::converterVersion(denoiser.source->kind));
    // The folder lies under the model's id and is converted already, so it is installed without a
    // converter being passed.
    const auto items = SpeechModelImport::importFolder(
        source.path(), SpeechModelImport::entries({denoiser}), cache.path());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].state, SpeechModelItem::State::installed) << items[0].result;
    // A separate look at the cache, as the state above is the import's own word for it.
    EXPECT_TRUE(OrvoCapture::SpeechModels::missing({denoiser}, cache.path()).empty());
}

}  // namespace
}  // namespace Orvo
