#include "Orvo/GlobalShortcuts/ToggleRecordingCommand.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Orvo::execProgram;
using Orvo::toggleRecordingCommand;

// Exec values as the install scripts write them: quoted where the path
// holds a reserved character, with the string value's escapes on top.
TEST(ToggleRecordingCommand, ReadsTheProgramOfAnExecValue) {
    struct Case {
        const char* exec;
        std::optional<std::string> program;
    };
    const std::vector<Case> cases{
        {"/usr/bin/orvo", "/usr/bin/orvo"},
        {"/usr/bin/orvo --show", "/usr/bin/orvo"},
        {"  orvo --login-item", "orvo"},
        {R"("/home/ana/my apps/bin/orvo" --show)", "/home/ana/my apps/bin/orvo"},
        {R"("/home/ana/a\\$b\\"c/bin/orvo")", R"(/home/ana/a$b"c/bin/orvo)"},
        {R"("/home/ana/a\sb/orvo" --show)", "/home/ana/a b/orvo"},
        {"/opt/100%%/bin/orvo", "/opt/100%/bin/orvo"},
        {R"("/unterminated/orvo --show)", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(execProgram(c.exec), c.program);
    }
}

// An installed program, a link to it as the install scripts make one, and
// application folders as the desktop searches them.
struct InstalledProgram {
    platform::testing::TemporaryFolder folder{"orvo-bind-command"};
    fs::path program;
    fs::path link;
    fs::path userApplications = folder / "home/applications";
    fs::path systemApplications = folder / "usr/applications";

    explicit InstalledProgram(const std::string& prefix = "prefix") {
        program = folder.write(prefix + "/lib/orvo/Orvo.app/bin/orvo", "#!/bin/sh\n");
        fs::permissions(program, fs::perms::owner_all);
        link = folder / (prefix + "/bin/orvo");
        fs::create_directories(link.parent_path());
        fs::create_symlink("../lib/orvo/Orvo.app/bin/orvo", link);
    }
    void entry(const fs::path& applications, const std::string& exec) const {
        fs::create_directories(applications);
        folder.write(fs::relative(applications / "app.orvo.Orvo.desktop", folder.path()),
                     "[Desktop Entry]\nType=Application\nName=Orvo\nExec=" + exec +
                         "\n\n[Desktop Action new-window]\nExec=/elsewhere/orvo --show\n");
    }
    std::string command() const {
        return toggleRecordingCommand({userApplications, systemApplications}, program);
    }
};

TEST(ToggleRecordingCommand, NamesTheProgramAsItsDesktopEntryDoes) {
    const InstalledProgram installed;
    installed.entry(installed.systemApplications, installed.link.string());
    EXPECT_EQ(installed.command(), installed.link.string() + " --toggle-recording");
}

TEST(ToggleRecordingCommand, TheEntryTheDesktopFindsFirstDecides) {
    const InstalledProgram installed;
    // The user's entry hides the system's, and names another program.
    installed.entry(installed.userApplications, "/usr/bin/orvo");
    installed.entry(installed.systemApplications, installed.link.string());
    EXPECT_EQ(installed.command(), installed.program.string() + " --toggle-recording");
}

TEST(ToggleRecordingCommand, WithoutAnEntryOfThisProgramNamesItsOwnPath) {
    const InstalledProgram installed;
    EXPECT_EQ(installed.command(), installed.program.string() + " --toggle-recording");
    installed.entry(installed.userApplications, "\"/not/installed/orvo\" --show");
    EXPECT_EQ(installed.command(), installed.program.string() + " --toggle-recording");
}

TEST(ToggleRecordingCommand, QuotesAPathAShellWouldSplit) {
    const InstalledProgram installed("Ana's apps");
    installed.entry(installed.userApplications,
                    "\"" + installed.link.string() + "\" --start-recording");
    EXPECT_EQ(installed.command(),
              "'" + (installed.folder.path() / "Ana'\\''s apps/bin/orvo").string() +
                  "' --toggle-recording");
}

}  // namespace
