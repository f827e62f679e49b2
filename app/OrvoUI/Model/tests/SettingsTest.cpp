/*
 * Checks that typed settings come back with the type and value they were stored with, both from
 * memory and from a JSON file. One shared routine writes values of each kind and reads them
 * through a second handle; the file tests then look at the raw text, at hand-written JSON and at
 * folder and file modes. A FileSettings holds its values in memory and writes them on sync, from
 * the event loop or at the end of its scope, which is why many tests close a store in an inner
 * block before they look at the disk. The last tests cover failed writes, the default location and
 * a file that is not JSON.
 */
#include "OrvoUI/Model/Settings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

using namespace OrvoUI::Model;

namespace {

// Gives a path in an empty folder of its own; the file itself is not created. The process ID keeps
// parallel runs apart, and anything left under the same name is removed first. Callers delete the
// folder when they finish.
std::filesystem::path temporaryFile(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvo-settings-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir / "Orvo.json";
}

// Exercises one store; `reopen` gives a store over the same data (the same
// object for memory, a new reader of the file for files).
void checkTypedValues(Settings& s, const std::function<std::shared_ptr<Settings>()>& reopen) {
    s.setBoolean("OrvoFlag", false);
    s.setInteger("OrvoCount", 30);
    // Its size is 2^53 + 1, so a store that passed integers through a double would give back
    // -9007199254740992.
    s.setInteger("OrvoBig", -9'007'199'254'740'993);  // not exact as a double
    s.setNumber("OrvoRatio", 0.1);
    // A whole number stored as a double has to stay a double, so the file needs 30.0 here where
    // OrvoCount has 30.
    s.setNumber("OrvoWhole", 30.0);
    // This text looks like a boolean; it must come back as text and give nothing when asked for as
    // a boolean.
    s.setString("OrvoFalseText", "false");
    s.setString("OrvoText", "mic,system");
    s.setString("OrvoEmptyText", "");
    // Non-ASCII UTF-8, quote marks and characters that INI-style formats treat as syntax must all
    // survive unchanged.
    s.setString("OrvoUnicode", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t \"q\" = ; #");
    s.setStringArray("OrvoList", {"vi", "en"});
    // Lists of one item and of none must stay lists, neither turning into a plain text nor
    // vanishing.
    s.setStringArray("OrvoOne", {"ja"});
    s.setStringArray("OrvoNone", {});
    // Two items, not three: a store that joined lists with commas would split "a,b" on reading.
    s.setStringArray("OrvoCommaItem", {"a,b", "c"});
    // The bytes resemble JSON but hold a zero and 0xff, which is not valid UTF-8, so they cannot
    // be kept as an ordinary text.
    const std::vector<std::uint8_t> blob{'{', '"', 'k', '"', ':', 0, 0xff, '\n', '}'};
    s.setBytes("OrvoBlob", blob);
    s.setBytes("OrvoEmptyBlob", {});
    // 1/3 has no exact binary or short decimal form, so it shows whether enough digits are
    // written; 0.125 is exact, and 2 is a whole number inside a number map.
    const std::map<std::string, double> times{
        {"sg", 0.125}, {"eu", 1.0 / 3}, {"vi\xE1\xBB\x87t", 2}};
    s.setNumberMap("OrvoTimes", times);
    s.setNumberMap("OrvoNoTimes", {});
    // Covers a repeated ID, a key with an empty list and an item containing a comma, each of which
    // a careless encoding could lose.
    const std::map<std::string, std::vector<std::string>> orders{
        {"unfiled", {"m3", "m1", "m3"}}, {"vi\xE1\xBB\x87t", {}}, {"f1", {"a,b"}}};
    s.setStringListMap("OrvoOrders", orders);
    s.setString("OrvoGone", "x");
    s.remove("OrvoGone");
    s.remove("");  // must not clear everything

    // Reopening comes after the last write, because a file reader sees only what has reached the
    // disk by then.
    const auto r = reopen();
    EXPECT_EQ(r->boolean("OrvoFlag"), false);
    EXPECT_EQ(r->integer("OrvoCount"), 30);
    EXPECT_EQ(r->integer("OrvoBig"), -9'007'199'254'740'993);
    EXPECT_EQ(r->number("OrvoRatio"), 0.1);
    EXPECT_EQ(r->number("OrvoWhole"), 30.0);
    // Each number keeps its kind: an integer is no double and the reverse.
    EXPECT_EQ(r->number("OrvoCount"), std::nullopt);
    EXPECT_EQ(r->integer("OrvoWhole"), std::nullopt);
    EXPECT_EQ(r->integer("OrvoFlag"), std::nullopt);
    EXPECT_EQ(r->boolean("OrvoCount"), std::nullopt);
    EXPECT_EQ(r->string("OrvoCount"), std::nullopt);
    EXPECT_EQ(r->boolean("OrvoFalseText"), std::nullopt);
    EXPECT_EQ(r->string("OrvoFlag"), std::nullopt);
    EXPECT_EQ(r->string("OrvoText"), "mic,system");
    EXPECT_EQ(r->string("OrvoEmptyText"), "");
    EXPECT_EQ(r->string("OrvoUnicode"), "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t \"q\" = ; #");
    EXPECT_EQ(r->stringArray("OrvoList"), (std::vector<std::string>{"vi", "en"}));
    EXPECT_EQ(r->stringArray("OrvoOne"), (std::vector<std::string>{"ja"}));
    // An empty list is a value, unlike the missing key below, which gives nullopt.
    EXPECT_EQ(r->stringArray("OrvoNone"), std::vector<std::string>{});
    EXPECT_EQ(r->stringArray("OrvoCommaItem"), (std::vector<std::string>{"a,b", "c"}));
    EXPECT_FALSE(r->contains("OrvoGone"));
    EXPECT_TRUE(r->contains("OrvoFlag"));
    EXPECT_EQ(r->string("OrvoMissing"), std::nullopt);
    EXPECT_EQ(r->boolean("OrvoMissing"), std::nullopt);
    EXPECT_EQ(r->stringArray("OrvoMissing"), std::nullopt);
    // A value of another type is no value of the asked type.
    EXPECT_EQ(r->boolean("OrvoText"), std::nullopt);
    EXPECT_EQ(r->string("OrvoList"), std::nullopt);
    EXPECT_EQ(r->bytes("OrvoBlob"), blob);
    EXPECT_EQ(r->bytes("OrvoEmptyBlob"), std::vector<std::uint8_t>{});
    EXPECT_EQ(r->bytes("OrvoText"), std::nullopt);
    EXPECT_EQ(r->string("OrvoBlob"), std::nullopt);
    EXPECT_EQ(r->numberMap("OrvoTimes"), times);  // every bit of each double kept
    EXPECT_EQ(r->numberMap("OrvoNoTimes"), (std::map<std::string, double>{}));
    EXPECT_EQ(r->numberMap("OrvoText"), std::nullopt);
    EXPECT_EQ(r->stringListMap("OrvoOrders"), orders);  // order and repeats kept
    EXPECT_EQ(r->stringListMap("OrvoTimes"), std::nullopt);
    EXPECT_EQ(r->stringListMap("OrvoList"), std::nullopt);
    EXPECT_EQ(r->numberMap("OrvoOrders"), std::nullopt);
    EXPECT_EQ(r->bytes("OrvoTimes"), std::nullopt);
    EXPECT_EQ(r->stringArray("OrvoBlob"), std::nullopt);
    // An empty list has no items that would show its type, yet it must not pass for empty bytes.
    EXPECT_EQ(r->bytes("OrvoNone"), std::nullopt);
    // Keys come back sorted by byte, not in the order written: OrvoNoTimes precedes OrvoNone
    // because 'T' is less than 'n'. The removed OrvoGone is absent.
    EXPECT_EQ(r->keys(), (std::vector<std::string>{
                             "OrvoBig", "OrvoBlob", "OrvoCommaItem", "OrvoCount", "OrvoEmptyBlob",
                             "OrvoEmptyText", "OrvoFalseText", "OrvoFlag", "OrvoList",
                             "OrvoNoTimes", "OrvoNone", "OrvoOne", "OrvoOrders", "OrvoRatio",
                             "OrvoText", "OrvoTimes", "OrvoUnicode", "OrvoWhole"}));
}

// Reads the raw text, past the store's own parser. A file that cannot be opened gives an empty
// string.
std::string settingsFileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the text is on disk before a store opens the path. The folder
// has to exist already.
void writeSettingsFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

}  // namespace

TEST(Settings, MemoryStoreKeepsTypes) {
    auto s = std::make_shared<MemorySettings>();
    checkTypedValues(*s, [&] { return s; });
    // Writes over a false flag: the new value must still be a boolean and not readable as text.
    s->setBoolean("OrvoFlag", true);
    EXPECT_EQ(s->string("OrvoFlag"), std::nullopt);
    EXPECT_EQ(s->stringArray("OrvoText"), std::nullopt);
}

TEST(Settings, FileStoreRoundTripsThroughTheFile) {
    const auto path = temporaryFile("roundtrip");
    {
        FileSettings s(path);
        // The first store is still alive while the second reads the path, so the callback has to
        // sync before it opens the new reader.
        checkTypedValues(s, [&] {
            s.sync();
            return std::make_shared<FileSettings>(path);
        });
    }
    // The keys are written as given, each value as its own JSON type.
    const std::string file = settingsFileText(path);
    EXPECT_NE(file.find("\"OrvoFlag\": false"), std::string::npos) << file;
    // The comma matters: without it the search would also match 30.0 and miss an integer that was
    // written as a double.
    EXPECT_NE(file.find("\"OrvoCount\": 30,"), std::string::npos) << file;
    EXPECT_NE(file.find("\"OrvoWhole\": 30.0"), std::string::npos) << file;
    EXPECT_NE(file.find("\"OrvoFalseText\": \"false\""), std::string::npos) << file;
    std::filesystem::remove_all(path.parent_path());
}

TEST(Settings, FileStoreReadsEachJsonValueOnlyAsItsOwnType) {
    const auto path = temporaryFile("types");
    writeSettingsFile(path, R"({
  "OrvoMixed": {"sg": 0.5, "eu": "fast"},
  "OrvoInts": {"sg": 2},
  "OrvoYes": true,
  "OrvoTextYes": "true",
  "OrvoOne": 1,
  "OrvoNull": null,
  "OrvoNumbers": [1, 2],
  "OrvoBadBytes": {"$bytes": "not base64!"},
  "OrvoLists": {"a": ["x", "y"], "b": []},
  "OrvoOneBadList": {"a": ["x"], "b": [1]},
  "OrvoListAsText": {"a": "x"}
})");
    FileSettings s(path);
    // One text among the numbers voids the whole map; the valid "sg" entry is not returned on its
    // own.
    EXPECT_EQ(s.numberMap("OrvoMixed"), std::nullopt);
    // Inside a number map an integer is accepted and read as 2.0, although a single integer is not
    // readable through number.
    EXPECT_EQ(s.numberMap("OrvoInts"), (std::map<std::string, double>{{"sg", 2.0}}));
    EXPECT_EQ(s.boolean("OrvoYes"), true);
    EXPECT_EQ(s.boolean("OrvoTextYes"), std::nullopt);
    EXPECT_EQ(s.boolean("OrvoOne"), std::nullopt);
    EXPECT_EQ(s.integer("OrvoOne"), 1);
    // A null counts as present but has no type, so contains and the typed readers give different
    // answers for the same key.
    EXPECT_TRUE(s.contains("OrvoNull"));
    EXPECT_EQ(s.string("OrvoNull"), std::nullopt);
    EXPECT_EQ(s.stringArray("OrvoNumbers"), std::nullopt);
    // Text that does not decode as base64 gives no value, not empty or partial bytes.
    EXPECT_EQ(s.bytes("OrvoBadBytes"), std::nullopt);
    EXPECT_EQ(s.stringListMap("OrvoLists"),
              (std::map<std::string, std::vector<std::string>>{{"a", {"x", "y"}}, {"b", {}}}));
    // One value that is not a list of texts spoils the whole map.
    EXPECT_EQ(s.stringListMap("OrvoOneBadList"), std::nullopt);
    EXPECT_EQ(s.stringListMap("OrvoListAsText"), std::nullopt);
    EXPECT_EQ(s.stringListMap("OrvoNumbers"), std::nullopt);
    EXPECT_EQ(s.stringListMap("OrvoMixed"), std::nullopt);
    std::filesystem::remove_all(path.parent_path());
}

TEST(Settings, FileStoreWritesTheWholeFileAnewAndCreatesItsFolder) {
    // The extra Orvo level does not exist yet, so the store has to create it before it can write.
    const auto path = temporaryFile("atomic").parent_path() / "Orvo" / "Orvo.json";
    {
        // There is no sync here: leaving the block is what must put the value on disk.
        FileSettings s(path);
        s.setInteger("OrvoCount", 7);
    }
    EXPECT_EQ(FileSettings(path).integer("OrvoCount"), 7);
    {
        FileSettings s(path);
        s.remove("OrvoCount");
        s.setString("OrvoText", "x");
    }
    // Looks at the text itself, since the removed key must be gone from the file and not merely
    // hidden from readers.
    const std::string file = settingsFileText(path);
    EXPECT_EQ(file.find("OrvoCount"), std::string::npos) << file;
    // Nothing but the settings file is left beside it.
    std::size_t entries = 0;
    // A temporary file left behind by a write would raise the count to 2.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
    // The user's alone, however wide the umask; rewrites keep it so.
    const auto mode = [](const std::filesystem::path& p) {
        return std::filesystem::status(p).permissions() & std::filesystem::perms::mask;
    };
    EXPECT_EQ(mode(path), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(mode(path.parent_path()), std::filesystem::perms::owner_all);
    // Goes up two levels, because this path lies one folder deeper than the one temporaryFile
    // returned.
    std::filesystem::remove_all(path.parent_path().parent_path());
}

// On a fresh account ~/.config itself may be missing: the folders the
// settings make are the user's alone whatever the umask (000 and 002 are
// common on shared machines), and a folder that is there keeps its mode.
TEST(Settings, FileStoreMakesMissingParentsOwnerOnlyUnderAnyUmask) {
    namespace fs = std::filesystem;
    const auto mode = [](const fs::path& p) {
        return fs::status(p).permissions() & fs::perms::mask;
    };
    // Under these masks a folder made with the usual mode 0777 would end up as 0777, 0775 or 0755,
    // so none of them gives the owner-only 0700 by itself.
    for (const ::mode_t mask : {::mode_t(0), ::mode_t(002), ::mode_t(022)}) {
        SCOPED_TRACE(mask);
        const fs::path home = temporaryFile("umask").parent_path();
        fs::create_directories(home);
        // Sets 0755 explicitly, and permissions set this way ignore the umask. The check further
        // down can then tell whether the store altered a folder it did not make.
        fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        const fs::path path = home / ".config" / "Orvo" / "Orvo.json";
        // The umask belongs to the whole process. The store must finish its writes inside the
        // block, before the old mask returns, and the old mask must return or later tests would
        // inherit this one.
        const ::mode_t was = ::umask(mask);
        {
            FileSettings s(path);
            s.setInteger("OrvoCount", 7);
        }
        ::umask(was);
        EXPECT_EQ(FileSettings(path).integer("OrvoCount"), 7);
        EXPECT_EQ(mode(home / ".config"), fs::perms::owner_all);
        EXPECT_EQ(mode(home / ".config" / "Orvo"), fs::perms::owner_all);
        EXPECT_EQ(mode(home), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::remove_all(home);
    }
}

// A file an earlier Orvo left readable to everyone is tightened.
TEST(Settings, FileStoreTightensAnOlderFileReadableByOthers) {
    // The first store leaves the file at owner read and write; adding read for group and others
    // turns 0600 into 0644.
    const auto path = temporaryFile("older");
    {
        FileSettings s(path);
        s.setInteger("OrvoCount", 7);
    }
    std::filesystem::permissions(
        path, std::filesystem::perms::others_read | std::filesystem::perms::group_read,
        std::filesystem::perm_options::add);
    // Opening alone must restore the mode: nothing is set or synced before the permissions are
    // checked.
    FileSettings s(path);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(s.integer("OrvoCount"), 7);
    std::filesystem::remove_all(path.parent_path());
}

// A settings file that cannot be written (here a file stands where its
// folder should be, which no user may write through) is told once, the
// first time a write fails, whether the write was a sync or the event
// loop's own; the values still hold in memory.
TEST(Settings, FileStoreTellsOnceWhenItsFileCannotBeWritten) {
    // The event loop's writes need an application object, as the app has.
    std::optional<QCoreApplication> application;
    int argc = 1;
    char name[] = "settings-test";
    char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so one is made only if the test program has
    // none.
    if (!QCoreApplication::instance()) application.emplace(argc, argv);
    const auto dir = temporaryFile("unwritable").parent_path();
    const auto blocker = dir / "config";
    writeSettingsFile(blocker, "not a folder");
    const auto path = blocker / "Orvo.json";
    // Each route gets a new store, because the failure is told once per store.
    for (const bool bySync : {true, false}) {
        SCOPED_TRACE(bySync ? "sync" : "event loop");
        std::vector<std::filesystem::path> told;
        FileSettings s(path);
        s.setWriteFailureHandler([&](const std::filesystem::path& p) { told.push_back(p); });
        s.setBoolean("OrvoFlag", true);
        if (bySync) s.sync();
        // Delivers queued events at once without running a loop. In the sync round it also shows
        // that a write still queued does not tell a second time.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(told, std::vector<std::filesystem::path>{path});
        s.setInteger("OrvoCount", 3);
        // This write fails as well, but the count must stay at 1.
        s.sync();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(told.size(), 1u) << "once";
        EXPECT_EQ(s.boolean("OrvoFlag"), true);
        // Removes the handler while the store still exists, so a last write attempt at the end of
        // its scope is not recorded.
        s.setWriteFailureHandler({});
    }
    // A writable file tells nothing.
    std::vector<std::filesystem::path> told;
    {
        // The folder "fine" is missing but can be created, so a missing folder alone must not
        // count as a failure.
        FileSettings s(dir / "fine" / "Orvo.json");
        s.setWriteFailureHandler([&](const std::filesystem::path& p) { told.push_back(p); });
        s.setBoolean("OrvoFlag", true);
        QCoreApplication::sendPostedEvents();
        s.sync();
        s.setWriteFailureHandler({});
    }
    EXPECT_TRUE(told.empty());
    std::filesystem::remove_all(dir);
}

TEST(Settings, UserFileIsOrvoJsonInTheConfigFolder) {
    const auto dir = temporaryFile("xdg").parent_path();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copies the text before setenv runs, since that call may invalidate the pointer from getenv.
    // Afterwards the pointer is only compared with null.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_EQ(FileSettings::userFile(), dir / "Orvo" / "Orvo.json");
    // A variable that was not set is unset again, because setting it to an empty text would leave
    // a different environment.
    if (old) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(dir);
}

TEST(Settings, FileStoreKeepsAFileThatIsNotJsonBesideTheNewOne) {
    const auto path = temporaryFile("broken");
    // INI text in place of JSON: the store must start without values instead of picking the flag
    // out of it.
    writeSettingsFile(path, "[General]\nOrvoFlag=true\n");
    {
        FileSettings s(path);
        EXPECT_EQ(s.boolean("OrvoFlag"), std::nullopt);
        s.setBoolean("OrvoOther", true);
    }
    // Appends to a copy of the path, and += adds no separator, so the name is
    // Orvo.json.unreadable. The old text must be there unchanged after the new file has been
    // written.
    EXPECT_EQ(settingsFileText(std::filesystem::path(path) += ".unreadable"),
              "[General]\nOrvoFlag=true\n");
    EXPECT_EQ(FileSettings(path).boolean("OrvoOther"), true);
    std::filesystem::remove_all(path.parent_path());
}
