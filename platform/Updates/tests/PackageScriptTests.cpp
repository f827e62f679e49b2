/*
 * Runs the Python packaging scripts end to end and hands what they produce to
 * UpdatePackage::prepare, so that a disagreement between the packing side and the unpacking side
 * shows up here. The test builds an app tree, makes a key with one script, packs and signs with
 * the other, and takes the public key and the signature from the lines they print. runScript
 * blocks until its child has ended, so the steps run strictly one after another. The order
 * matters: the key must exist before the packing, and the link goes into the source tree only
 * after that tree has been compared with the unpacked one.
 */
#include "Updates/UpdatePackage.h"

#include "Process/ChildProcess.h"
#include "Updates/testing/UpdateFixtures.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

using namespace platform::updates;
using namespace update_fixtures;

namespace {

struct ScriptRun {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs a script of the tree as a new user would: a home of its own, the
// system's PATH, nothing else of this process's environment.
ScriptRun runScript(const std::string& script, const std::vector<std::string>& arguments,
                    const fs::path& home) {
    // Both the line and the end handler hold this by shared_ptr, so it stays alive as long as
    // either of them does. The mutex guards lines and done.
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        std::vector<std::string> lines;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    platform::process::LaunchOptions options;
    options.executable = "/usr/bin/python3";
    options.arguments = {(fs::path(ORVO_SOURCE_DIR) / "scripts" / script).string()};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.environment = {"HOME=" + home.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    platform::process::OutputHandlers handlers;
    handlers.line = [shared](std::string line) {
        const std::lock_guard lock(shared->mutex);
        shared->lines.push_back(std::move(line));
    };
    handlers.errorChunk = [](std::string_view) {};
    // Setting done under the mutex keeps the wake-up from slipping in between the waiter's test of
    // done and its going to sleep.
    handlers.end = [shared](std::optional<int>) {
        const std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->ended.notify_all();
    };
    auto child = platform::process::ChildProcess::launch(options, std::move(handlers));
    child->closeInput();
    std::unique_lock lock(shared->mutex);
    shared->ended.wait(lock, [&] { return shared->done; });
    lock.unlock();
    std::optional<int> status;
    // The end of the output and the exit status arrive separately, so the status is polled until
    // there is one. The loop tests the optional and not the number in it, so an exit status of 0
    // ends it too.
    while (!(status = child->exitStatus())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {*status, shared->lines};
}

// Returns the rest of the first line that starts with the label, a colon and a space: for
// "length", the line "length: 512" gives "512". A label that is not found gives an empty string.
std::string valueAfter(const std::vector<std::string>& lines, const std::string& label) {
    for (const auto& line : lines) {
        if (line.starts_with(label + ": ")) return line.substr(label.size() + 2);
    }
    return {};
}

TEST(PackageScripts, APackageOfTheScriptsVerifiesAndUnpacksHere) {
    platform::testing::TemporaryFolder folder{"package-script"};
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path source = folder / "release/Orvo.app";
    fs::create_directories(source / "bin");
    fs::copy_file(ORVO_UPDATES_TEST_PROGRAM, source / "bin/orvo");
    fs::permissions(source / "bin/orvo", static_cast<fs::perms>(0755));
    // The test program prints this line when asked for its version, so it must agree with the
    // version and build in Info.json below.
    writeAll(source / "bin/answer", "Orvo 1.2.0 (42)\n");
    writeAll(source / "Info.json", infoJson("1.2.0", 42));
    writeAll(source / "lib/libshared.so", std::string(300000, 's'));
    writeAll(source / "share/empty", "");
    fs::create_directories(source / "share/nothing-here");
    // The modes of the files made above depend on the umask, so they are set outright. The program
    // is left out because 0644 would take away its execute bits.
    for (const auto& item : fs::recursive_directory_iterator(source)) {
        if (item.path().filename() != "orvo") {
            fs::permissions(item.path(), static_cast<fs::perms>(item.is_directory() ? 0755 : 0644));
        }
    }
    fs::permissions(source, static_cast<fs::perms>(0755));

    const fs::path secretKey = home / "update-key";
    const auto keygen =
        runScript("update-keygen", {secretKey.string(), "--signer", ORVO_UPDATE_SIGN}, home);
    ASSERT_EQ(keygen.status, 0);
    ASSERT_EQ(keygen.lines.size(), 1u);
    const auto publicKey = platform::crypto::fromBase64(keygen.lines.front());
    ASSERT_TRUE(publicKey && publicKey->size() == 32);
    EXPECT_EQ(fs::status(secretKey).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A second run never replaces the key.
    EXPECT_NE(
        runScript("update-keygen", {secretKey.string(), "--signer", ORVO_UPDATE_SIGN}, home).status,
        0);

    const fs::path package = folder / "Orvo-42.zip";
    const auto packed = runScript(
        "package-update",
        {source.string(), secretKey.string(), package.string(), "--signer", ORVO_UPDATE_SIGN},
        home);
    ASSERT_EQ(packed.status, 0);
    const std::string signature = valueAfter(packed.lines, "signature");
    // The printed values must describe what is on disk: the length of the zip itself, and a .sig
    // file with the same signature followed by one newline.
    EXPECT_EQ(valueAfter(packed.lines, "length"), std::to_string(fs::file_size(package)));
    EXPECT_EQ(readAll(package.string() + ".sig"), signature + "\n");

    const fs::path live = folder / "install/Orvo.app";
    writeLiveTree(live, 41);
    // The live app has build 41 and the package build 42, so the package is both newer and the one
    // offered.
    const StagedUpdate staged =
        UpdatePackage::prepare(package, signature, *publicKey, live, {41, 42, "beta"});
    EXPECT_EQ(treeDigest(staged.app()), treeDigest(source));

    // A link in the app folder is refused before anything is written.
    fs::create_symlink("/", source / "lib/root");
    const fs::path refused = folder / "refused.zip";
    EXPECT_NE(runScript("package-update",
                        {source.string(), secretKey.string(), refused.string(), "--signer",
                         ORVO_UPDATE_SIGN},
                        home)
                  .status,
              0);
    // The exit status alone would not show a partly written package left behind.
    EXPECT_FALSE(fs::exists(refused));
}

}  // namespace
