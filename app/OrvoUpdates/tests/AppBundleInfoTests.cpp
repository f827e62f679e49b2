/*
 * Checks how the facts about an app bundle are read from its info entries and its folder, and
 * which sentence explains why updates cannot install there. The table cases start from one
 * installable set of entries and change or erase some of them, so a different result comes from
 * that change. The paths in them are plain literals. The last test instead reads the bundle of the
 * running test program, so it depends on where that program lies and on the facts compiled into
 * it.
 */
#include "OrvoUpdates/AppBundleInfo.h"

#include "Crypto/Crypto.h"

#include <gtest/gtest.h>

using namespace OrvoUpdates;
using OrvoUI::Model::UpdateChannel;

namespace {

// The byte value does not matter here, only the count. 31, 32 and 33 bytes all give 44 Base64
// characters with padding, so a check of the text's length could not tell them apart; the decoded
// size has to be checked.
std::string keyOfLength(std::size_t bytes) {
    return platform::crypto::base64(std::vector<std::uint8_t>(bytes, 7));
}

// An installable build; each case changes one entry.
AppBundle::Info installableInfo() {
    return {
        {"CFBundleShortVersionString", std::string("1.4.0")},
        {"CFBundleVersion", std::string("52")},
        {"OrvoChannel", std::string("beta")},
        {"OrvoUpdatesPublicKey", keyOfLength(32)},
    };
}

const std::filesystem::path installed = "/opt/Orvo.app";

// Each entry has its own tolerance. The version is kept as written, spaces included, unless it is
// empty or no string. The build is trimmed of spaces and tabs but not of a line break, so " \t42 "
// gives 42 and "42\n" gives 0. The channel is trimmed and its case ignored, and the key may have
// line breaks around it. A number is not converted to text for the version or the build.
TEST(AppBundleInfo, ReadsEachFactByItsRule) {
    // The key that is not Base64 has 43 exclamation marks and one "=", 44 characters like a real
    // 32-byte key, so only its alphabet can give it away.
    const struct {
        const char* name;
        const char* key;
        std::optional<AppBundle::InfoValue> value;  // none: the entry is missing
        std::function<void(const AppBundleInfo&)> check;
    } cases[] = {
        {"version missing", "CFBundleShortVersionString", std::nullopt,
         [](const AppBundleInfo& info) { EXPECT_EQ(info.version, "0.0.0"); }},
        {"version empty", "CFBundleShortVersionString", std::string(),
         [](const AppBundleInfo& info) { EXPECT_EQ(info.version, "0.0.0"); }},
        {"version with spaces", "CFBundleShortVersionString", std::string(" 1.4 "),
         [](const AppBundleInfo& info) { EXPECT_EQ(info.version, " 1.4 "); }},
        {"version a number", "CFBundleShortVersionString", 1.4,
         [](const AppBundleInfo& info) { EXPECT_EQ(info.version, "0.0.0"); }},
        {"build with spaces", "CFBundleVersion", std::string(" \t42 "),
         [](const AppBundleInfo& info) { EXPECT_EQ(info.build, 42); }},
        {"build dotted", "CFBundleVersion", std::string("1.2.3"),
         [](const AppBundleInfo& info) { EXPECT_EQ(info.build, 0); }},
        {"build a number", "CFBundleVersion", std::int64_t{42},
         [](const AppBundleInfo& info) { EXPECT_EQ(info.build, 0); }},
        {"build with a line break", "CFBundleVersion", std::string("42\n"),
         [](const AppBundleInfo& info) { EXPECT_EQ(info.build, 0); }},
        {"build empty", "CFBundleVersion", std::string(),
         [](const AppBundleInfo& info) { EXPECT_EQ(info.build, 0); }},
        {"build missing", "CFBundleVersion", std::nullopt,
         [](const AppBundleInfo& info) { EXPECT_EQ(info.build, 0); }},
        {"channel with capital and spaces", "OrvoChannel", std::string(" Beta "),
         [](const AppBundleInfo& info) { EXPECT_EQ(info.channel, UpdateChannel::beta); }},
        {"channel dev", "OrvoChannel", std::string("dev"),
         [](const AppBundleInfo& info) { EXPECT_EQ(info.channel, UpdateChannel::dev); }},
        // An unknown or missing channel fails closed, to release.
        {"channel unknown", "OrvoChannel", std::string("nightly"),
         [](const AppBundleInfo& info) { EXPECT_EQ(info.channel, UpdateChannel::release); }},
        {"channel missing", "OrvoChannel", std::nullopt,
         [](const AppBundleInfo& info) { EXPECT_EQ(info.channel, UpdateChannel::release); }},
        {"key of 31 bytes", "OrvoUpdatesPublicKey", keyOfLength(31),
         [](const AppBundleInfo& info) { EXPECT_FALSE(info.hasPublicKey); }},
        {"key of 33 bytes", "OrvoUpdatesPublicKey", keyOfLength(33),
         [](const AppBundleInfo& info) { EXPECT_FALSE(info.hasPublicKey); }},
        {"key not Base64", "OrvoUpdatesPublicKey", std::string(43, '!') + "=",
         [](const AppBundleInfo& info) { EXPECT_FALSE(info.hasPublicKey); }},
        {"key with a trailing line break", "OrvoUpdatesPublicKey", "\n " + keyOfLength(32) + "\n",
         [](const AppBundleInfo& info) { EXPECT_TRUE(info.hasPublicKey); }},
        {"key empty", "OrvoUpdatesPublicKey", std::string(),
         [](const AppBundleInfo& info) { EXPECT_FALSE(info.hasPublicKey); }},
        {"key not a text", "OrvoUpdatesPublicKey", true,
         [](const AppBundleInfo& info) { EXPECT_FALSE(info.hasPublicKey); }},
    };
    // The unchanged entries are checked first. Their values differ from the fallbacks "0.0.0", 0,
    // release and false, so a case that expects a fallback cannot pass merely because its change
    // had no effect.
    const AppBundleInfo baseline(installableInfo(), installed);
    EXPECT_EQ(baseline.version, "1.4.0");
    EXPECT_EQ(baseline.build, 52);
    EXPECT_EQ(baseline.channel, UpdateChannel::beta);
    EXPECT_TRUE(baseline.isAppBundle);
    EXPECT_TRUE(baseline.hasPublicKey);
    EXPECT_EQ(baseline.installBlockedReason(), std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that changes do not add up.
        auto info = installableInfo();
        if (c.value) {
            info[c.key] = *c.value;
        } else {
            info.erase(c.key);
        }
        c.check(AppBundleInfo(info, installed));
    }
}

// The folder's last name must end in ".app", in lower case; what stands before it is free. A
// trailing slash must not matter, although std::filesystem then reports an empty file name.
// "/opt/Orvo.app.old" fails because its extension is ".old".
TEST(AppBundleInfo, OnlyAnInstalledAppFolderIsABundle) {
    const std::pair<std::filesystem::path, bool> cases[] = {
        {"/opt/Orvo.app", true},
        {"/opt/Orvo.app/", true},
        {"/home/u/Other.app", true},
        {"/opt/Orvo.APP", false},
        {"/opt/Orvo.app.old", false},
        {"/usr/lib/orvo", false},
        {"/usr", false},
        {"/home/u/src/orvo/build/ci", false},
        {"", false},
        {"/", false},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(AppBundleInfo(installableInfo(), url).isAppBundle, expected) << url;
    }
}

// When several reasons apply, the place comes first, then the build number, then the key. The
// unpacked package folder without a key still gets the package manager's sentence, and the
// command-line build without number and key hears only about its folder.
TEST(AppBundleInfo, BlockedReasonsInOrder) {
    // Names the folder the copy runs from, as it is called here.
    const auto notBundle = [](const std::string& folder) {
        // The folder appears without its trailing slash: "/usr/local/" is shown as "/usr/local".
        return "Updates install only in an Orvo.app folder, which the installer puts in "
               "~/.local/lib/orvo; this copy runs from " +
               folder + ".";
    };
    const char* noBuild = "This build has no build number, so it can\u2019t be updated.";
    const char* noKey = "This build has no update signing key, so it can\u2019t install updates.";
    const char* packaged =
        "Orvo was installed by the system\u2019s package manager, which updates it.";
    // Returns a changed copy, so the cases stay independent of each other.
    auto without = [](std::initializer_list<const char*> keys) {
        auto info = installableInfo();
        for (const char* key : keys) info.erase(key);
        return info;
    };
    // The package's folder is matched by its whole name, so "/usr/lib/orvo.app" is an ordinary
    // bundle and not blocked. An empty path drops the part about where the copy runs from, as
    // there is no folder to name.
    const struct {
        AppBundle::Info info;
        std::filesystem::path url;
        std::optional<std::string> reason;
    } cases[] = {
        {installableInfo(), installed, std::nullopt},
        {without({"OrvoUpdatesPublicKey"}), installed, noKey},
        {without({"CFBundleVersion"}), installed, noBuild},
        {without({"CFBundleVersion", "OrvoUpdatesPublicKey"}), installed, noBuild},
        {[] {
             auto info = installableInfo();
             // A negative build counts as none, with the same sentence as a missing entry.
             info["CFBundleVersion"] = std::string("-4");
             return info;
         }(),
         installed, noBuild},
        {installableInfo(), "/usr/local/", notBundle("/usr/local")},
        // The Debian package's folder, also as its contents unpacked elsewhere.
        {installableInfo(), "/usr/libexec/orvo", packaged},
        {installableInfo(), "/usr/lib/orvo", packaged},
        {without({"OrvoUpdatesPublicKey"}), "/tmp/unpacked/usr/libexec/orvo/", packaged},
        {installableInfo(), "/usr/lib/orvo.app", std::nullopt},
        {installableInfo(), "/usr/share/orvo", notBundle("/usr/share/orvo")},
        {installableInfo(), "",
         "Updates install only in an Orvo.app folder, which the installer puts in "
         "~/.local/lib/orvo."},
        // A command-line build with neither a build number nor a key.
        {without({"CFBundleVersion", "OrvoUpdatesPublicKey"}), "/home/u/src/orvo/build/ci",
         notBundle("/home/u/src/orvo/build/ci")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppBundleInfo(c.info, c.url).installBlockedReason(), c.reason) << c.url;
    }
}

// The bundles are built separately, so equality must go by value. The other one differs only in
// its channel, dev instead of beta.
TEST(AppBundleInfo, EqualForTheSameBundleAndUnequalForAnotherChannel) {
    EXPECT_EQ(AppBundleInfo(installableInfo(), installed),
              AppBundleInfo(installableInfo(), installed));
    auto other = installableInfo();
    other["OrvoChannel"] = std::string("dev");
    EXPECT_NE(AppBundleInfo(installableInfo(), installed), AppBundleInfo(other, installed));
}

// Reads /proc, so it needs Linux. The bundle's folder is two levels above the program: for
// /b/ci/bin/tests it would be /b/ci. The test holds only while that folder neither ends in ".app"
// nor is the package's.
TEST(AppBundleInfo, TheTestProgramIsNoAppBundle) {
    const AppBundle bundle = AppBundle::main();
    EXPECT_EQ(bundle.url,
              std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path());
    const auto info = AppBundleInfo::current(bundle);
    EXPECT_FALSE(info.isAppBundle);
    EXPECT_EQ(info.installBlockedReason(),
              "Updates install only in an Orvo.app folder, which the installer puts in "
              "~/.local/lib/orvo; this copy runs from " +
                  bundle.url.string() + ".");
    // The compiled-in facts hold every key, the version from the project.
    for (auto key : {AppBundleInfo::versionInfoKey, AppBundleInfo::buildInfoKey,
                     AppBundleInfo::channelInfoKey, AppBundleInfo::publicKeyInfoKey}) {
        // Only the presence of the entry is asked for, not that its value can be used.
        EXPECT_TRUE(bundle.info.contains(std::string(key))) << key;
    }
    // "0.0.0" is the fallback for a missing or empty version, so any other value shows that a real
    // one was compiled in.
    EXPECT_NE(info.version, "0.0.0");
}

}  // namespace
