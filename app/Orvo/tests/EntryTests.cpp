/*
 * Checks how a command line becomes a request and what running it prints, calls and returns.
 * EntryRequest::parse picks mode, values, action and usage error; runEntry then calls the
 * renderers it is given and writes to the two streams. EntryRun supplies scripted renderers that
 * record their calls, so no window is opened. Further tests hold the help, the manual and the
 * shell completion to one list of options, and cover the need for a display, updates and
 * relaunching. Some change state of the whole process, such as the working folder.
 */
#include "Orvo/Entry.h"
#include "Orvo/UpdateStartup.h"

#include "Error/Error.h"
#include "OrvoUI/Model/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Orvo {
namespace {

using OrvoUI::Model::SizeClass;
using Args = std::vector<std::string>;

// The parser expects the program's path first, as in argv. The list is taken by value, so the
// caller's is left alone.
Args withProgram(Args args) {
    args.insert(args.begin(), "/usr/bin/orvo");
    return args;
}

TEST(Entry, PicksTheModeAndTheValuesOfItsFlags) {
    // The defaults are what the parser gives when an option is absent: width 900, classes m and l,
    // no filter. A row states only what differs.
    struct Case {
        Args args;
        EntryMode mode;
        std::string folder;
        double width = 900;
        std::vector<SizeClass> classes{SizeClass::m, SizeClass::l};
        std::optional<std::string> filter{};
    };
    using enum EntryMode;
    // Web preview wins over snapshot even when it is named second. A width must be a whole,
    // positive, finite number: "640px", " 640", "0" and "inf" all fall back to 900. When --width
    // is given twice the first counts, so "640.5" then "10" gives 640.5. In --classes case is
    // ignored, empty pieces are skipped and repeats are kept, while an unknown name is dropped, so
    // "foo" leaves an empty list rather than the default.
    const std::vector<Case> cases{
        {{"--snapshot", "s", "--web-preview", "w"}, webPreview, "w"},
        {{"--web-preview"}, webPreview, "."},
        // An option is never a folder: the flag before it has no value.
        {{"--web-preview", "--width", "700"}, webPreview, ".", 700},
        {{"--snapshot", "--only", "home"},
         snapshot,
         "snapshots",
         900,
         {SizeClass::m, SizeClass::l},
         "home"},
        {{"--snapshot", "-h"}, snapshot, "snapshots"},
        {{"--snapshot", "-platform", "offscreen"}, snapshot, "snapshots"},
        {{"--snapshot", "./--out"}, snapshot, "./--out"},
        {{"--snapshot", "-out"}, snapshot, "-out"},
        {{"--web-preview", "o", "--width"}, webPreview, "o", 900},
        {{"--web-preview", "o", "--width", "abc"}, webPreview, "o", 900},
        {{"--web-preview", "o", "--width", " 640"}, webPreview, "o", 900},
        {{"--web-preview", "o", "--width", "640px"}, webPreview, "o", 900},
        {{"--web-preview", "o", "--width", "0"}, webPreview, "o", 900},
        {{"--web-preview", "o", "--width", "-300"}, webPreview, "o", 900},
        {{"--web-preview", "o", "--width", "inf"}, webPreview, "o", 900},
        {{"--web-preview", "o", "--width", "nan"}, webPreview, "o", 900},
        {{"--web-preview", "o", "--width", "640"}, webPreview, "o", 640},
        {{"--web-preview", "o", "--width", "640.5", "--width", "10"}, webPreview, "o", 640.5},
        {{"--snapshot"}, snapshot, "snapshots"},
        {{"--snapshot", "out", "--classes", "xs,XL"},
         snapshot,
         "out",
         900,
         {SizeClass::xs, SizeClass::xl}},
        {{"--snapshot", "out", "--classes", "m,,l"},
         snapshot,
         "out",
         900,
         {SizeClass::m, SizeClass::l}},
        {{"--snapshot", "out", "--classes", "m,m"},
         snapshot,
         "out",
         900,
         {SizeClass::m, SizeClass::m}},
        {{"--snapshot", "out", "--classes", "foo"}, snapshot, "out", 900, {}},
        {{"--snapshot", "out", "--classes"}, snapshot, "out", 900, {SizeClass::m, SizeClass::l}},
        {{"--snapshot", "out", "--only", "Home"},
         snapshot,
         "out",
         900,
         {SizeClass::m, SizeClass::l},
         "Home"},
        {{"--snapshot", "out", "--only"}, snapshot, "out"},
        {{"--Snapshot", "out"}, application, ""},
        {{}, application, ""},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        const EntryRequest r = EntryRequest::parse(withProgram(c.args));
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.folder, c.folder);
        // Width is compared only for a web preview, and classes and filter only for a snapshot, so
        // the rows say nothing of these values in other modes.
        if (c.mode == webPreview) {
            EXPECT_EQ(r.width, c.width);
        }
        if (c.mode == snapshot) {
            EXPECT_EQ(r.classes, c.classes);
            EXPECT_EQ(r.filter, c.filter);
        }
    }
    // The program's own path is never taken for a flag.
    EXPECT_EQ(EntryRequest::parse({"--snapshot"}).mode, application);
}

TEST(Entry, AnArgumentNoOptionTakesIsAUsageErrorAndTheActionIsTheOneAskedFor) {
    // No error means the line is accepted. No action means that a running Orvo is asked for
    // nothing, which differs from asking it to show itself, the default.
    struct Case {
        Args args;
        std::optional<std::string> error;
        std::optional<InstanceAction> action = InstanceAction::show;
    };
    using enum InstanceAction;
    // Naming a mode makes its options legal even if another mode wins: with both --snapshot and
    // --web-preview given, --only is accepted. After --snapshot a single-dash word such as "-x" is
    // taken as the folder, while "--bogus" in the same place is an unknown option. When two
    // recording actions collide, the first stays as the action beside the error.
    const std::vector<Case> cases{
        {{}, std::nullopt},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--Snapshot", "out"}, "unknown option \"--Snapshot\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"notes.txt"}, "unexpected argument \"notes.txt\""},
        {{"--version", "extra"}, "unexpected argument \"extra\""},
        {{"--web-preview", "out", "extra"}, "unexpected argument \"extra\""},
        // A value is the argument after its option, unless it is written as
        // an option.
        {{"--web-preview", "--width", "700"}, std::nullopt},
        {{"--snapshot", "--bogus"}, "unknown option \"--bogus\""},
        {{"--web-preview", "--Width", "700"}, "unknown option \"--Width\""},
        {{"--snapshot", "--only", "--x"}, "unknown option \"--x\""},
        {{"--snapshot", "-x"}, std::nullopt},
        // An option of a mode needs that mode.
        {{"--width", "3"}, "--width is an option of --web-preview, which is not given"},
        {{"--only", "home"}, "--only is an option of --snapshot, which is not given"},
        {{"--classes", "M"}, "--classes is an option of --snapshot, which is not given"},
        {{"--snapshot", "out", "--width", "700"},
         "--width is an option of --web-preview, which is not given"},
        {{"--web-preview", "out", "--only", "home"},
         "--only is an option of --snapshot, which is not given"},
        {{"--show", "--classes"}, "--classes is an option of --snapshot, which is not given"},
        {{"--snapshot", "s", "--web-preview", "w", "--only", "x", "--classes", "m"}, std::nullopt},
        {{"--show"}, std::nullopt},
        {{"--show", "--show"}, std::nullopt},
        // Qt's own options, as a session manager restoring a session gives them.
        {{"-session", "10d4e5f", "-reverse"}, std::nullopt},
        {{"-platform", "offscreen", "--show"}, std::nullopt},
        {{"-session"}, std::nullopt},
        {{"--start-recording"}, std::nullopt, startRecording},
        {{"--stop-recording"}, std::nullopt, stopRecording},
        {{"--login-item", "--toggle-recording"}, std::nullopt, toggleRecording},
        // A start at login asks the running Orvo for nothing.
        {{"--login-item"}, std::nullopt, std::nullopt},
        {{"--start-recording", "--stop-recording"},
         "--start-recording and --stop-recording cannot be asked for at once",
         startRecording},
        {{"--bogus", "--show", "--toggle-recording"}, "unknown option \"--bogus\""},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        const EntryRequest r = EntryRequest::parse(withProgram(c.args));
        EXPECT_EQ(r.usageError, c.error);
        // A row with an error is checked for its action only if it names one other than the
        // default. The start and stop row is therefore checked, and the "--bogus" rows are not.
        if (!c.error || c.action != InstanceAction::show) {
            EXPECT_EQ(r.action, c.action);
        }
    }
}

// A run of the entry with scripted renderers, recording what they were given.
struct EntryRun {
    // The callbacks set below capture this object's address, so it must not be copied or moved
    // once built.
    EntryRenderers renderers;
    // Names of the callbacks in the order they ran. The list grows over several runs of one
    // object, so a test that needs a fresh one clears it.
    std::vector<std::string> calls;
    std::filesystem::path folder;
    double width = 0;
    std::vector<SizeClass> classes;
    std::optional<std::string> filter;
    LaunchOptions options;
    // Shared with the entry, so a test can fill the settings before a run and look at what is left
    // afterwards.
    std::shared_ptr<OrvoUI::Model::MemorySettings> settings =
        std::make_shared<OrvoUI::Model::MemorySettings>();
    std::string out, err;

    EntryRun() {
        renderers.beforeApplication = [this](EntryMode) { calls.push_back("before"); };
        // The result is an empty pointer, as the scripted renderers need no application object.
        // The recorded name shows that it was asked for before anything was drawn.
        renderers.renderApplication = [this](EntryMode) {
            calls.push_back("app object");
            return std::shared_ptr<void>();
        };
        // Names two files without writing them, so the count printed later comes from this list
        // and not from the disk.
        renderers.webPreview = [this](const std::filesystem::path& f, double w) {
            calls.push_back("web preview");
            folder = f;
            width = w;
            return EntryRenderers::Files{f / "a.html", f / "b.html"};
        };
        // Logs each name while still running, as a real renderer does, so a test can see that the
        // log comes before the final count.
        renderers.snapshot = [this](const std::filesystem::path& f, const std::vector<SizeClass>& c,
                                    const std::optional<std::string>& only,
                                    const EntryRenderers::Log& log) {
            calls.push_back("snapshot");
            folder = f;
            classes = c;
            filter = only;
            log("home-M-light.png");
            log("home-M-dark.png");
            return EntryRenderers::Files{f / "home-M-light.png", f / "home-M-dark.png"};
        };
        renderers.options = [this]() -> const LaunchOptions& { return options; };
        renderers.settings = [this] { return settings; };
        // A status unlike the 0 and 1 of the other modes, so a 7 from a run shows that the
        // application's own status was passed through.
        renderers.application = [this](const LaunchOptions&) {
            calls.push_back("application");
            return 7;
        };
    }

    // Both texts are replaced on each run, unlike the list of calls.
    int run(const Args& args) {
        std::ostringstream o, e;
        const int status = runEntry(withProgram(args), renderers, o, e);
        out = o.str();
        err = e.str();
        return status;
    }
};

// The process ID and the name keep folders apart when tests run side by side. What an earlier run
// left there is removed, so the folder starts empty.
std::filesystem::path entryTemporaryFolder(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvo-entry-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(Entry, WebPreviewPrintsTheCountAndTheFoldersAbsolutePath) {
    const auto dir = entryTemporaryFolder("web");
    EntryRun run;
    // The path is typed with "/./" at its end, but the renderer and the printed line must both get
    // the plain absolute folder.
    EXPECT_EQ(run.run({"--web-preview", (dir / "." / "").string(), "--width", "640"}), 0);
    EXPECT_EQ(run.out, "Rendered 2 previews to " + dir.string() + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.folder, dir);
    EXPECT_EQ(run.width, 640);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"before", "app object", "web preview"}));

    // A readable folder without pages is still a success.
    run.renderers.webPreview = [](const std::filesystem::path&, double) {
        return EntryRenderers::Files{};
    };
    // Without a value the folder is ".", so the working folder is moved to see it printed in full.
    // It belongs to the whole process and is put back before the temporary folder is removed.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    EXPECT_EQ(run.run({"--web-preview"}), 0);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(run.out, "Rendered 0 previews to " + dir.string() + "\n");
    std::filesystem::remove_all(dir);
}

TEST(Entry, WebPreviewOfAMissingOrUnreadableFolderFails) {
    const auto dir = entryTemporaryFolder("webfail");
    const auto file = dir / "page.html";
    { std::ofstream(file) << "x"; }
    const auto locked = dir / "locked";
    std::filesystem::create_directories(locked);
    ::chmod(locked.c_str(), 0);
    const bool root = ::geteuid() == 0;  // root reads every folder
    struct Case {
        std::filesystem::path folder;
        std::string reason;
    };
    // Each reason is the part of the message that follows "Web preview failed: ".
    std::vector<Case> cases{
        {dir / "missing", "there is no folder at " + (dir / "missing").string()},
        {file, file.string() + " is not a folder"},
    };
    if (!root) cases.push_back({locked, "the folder " + locked.string() + " cannot be read"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.string());
        EntryRun run;
        EXPECT_EQ(run.run({"--web-preview", c.folder.string()}), 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Web preview failed: " + c.reason + "\n");
        // The folder is checked before drawing, so the renderer is not called for any of these
        // cases.
        EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "web preview"), 0);
    }
    ::chmod(locked.c_str(), 0700);

    EntryRun failing;
    failing.renderers.webPreview = [](const std::filesystem::path&,
                                      double) -> EntryRenderers::Files {
        // Of the two texts only the second, written for the user, may reach the error stream.
        throw platform::Error("engine crashed", "The page engine stopped.");
    };
    EXPECT_EQ(failing.run({"--web-preview", dir.string()}), 1);
    EXPECT_EQ(failing.err, "Web preview failed: The page engine stopped.\n");
    std::filesystem::remove_all(dir);
}

TEST(Entry, SnapshotPrintsTheLogThenTheCountAndTheFolderAsTyped) {
    EntryRun run;
    // The folder is printed as typed, "shots/./x", while the renderer gets it absolute and tidied,
    // ending in "shots/x". A web preview prints the absolute form instead.
    EXPECT_EQ(run.run({"--snapshot", "shots/./x", "--classes", "xs,XL", "--only", "home"}), 0);
    EXPECT_EQ(run.out, "home-M-light.png\nhome-M-dark.png\nRendered 2 snapshots to shots/./x\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.folder, std::filesystem::current_path() / "shots" / "x");
    EXPECT_EQ(run.classes, (std::vector<SizeClass>{SizeClass::xs, SizeClass::xl}));
    EXPECT_EQ(run.filter, "home");
    EXPECT_EQ(run.calls, (std::vector<std::string>{"before", "app object", "snapshot"}));
    // Drawn without a display or GPU.
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_STREQ(std::getenv("QT_QUICK_BACKEND"), "software");
}

// Lines logged before the failure stay on standard output, and the line with the count is left
// out. The error number belongs to the technical text and is not printed.
TEST(Entry, SnapshotFailureKeepsTheLogAndReportsTheError) {
    EntryRun run;
    run.renderers.snapshot = [](const std::filesystem::path&, const std::vector<SizeClass>&,
                                const std::optional<std::string>&,
                                const EntryRenderers::Log& log) -> EntryRenderers::Files {
        log("home-M-light.png");
        throw platform::Error("png write failed errno=28", "The disk is full.");
    };
    EXPECT_EQ(run.run({"--snapshot"}), 1);
    EXPECT_EQ(run.out, "home-M-light.png\n");
    EXPECT_EQ(run.err, "Snapshot failed: The disk is full.\n");
}

TEST(Entry, VersionPrintsTheVersionAndBuild) {
    EntryRun run;
    EXPECT_EQ(run.run({"--version"}), 0);
    EXPECT_EQ(run.out, versionLine() + "\n");
    EXPECT_TRUE(run.out.starts_with("Orvo ")) << run.out;
    // Only the shape is checked, a version followed by a build in brackets, so a new release does
    // not break the test.
    EXPECT_NE(run.out.find(" ("), std::string::npos);
    EXPECT_TRUE(run.out.ends_with(")\n"));
    // Not even the step before the application runs, so asking for the version needs no display.
    EXPECT_TRUE(run.calls.empty());
}

// Into /dev/full or a closed pipe: a script learns that it got nothing.
TEST(Entry, HelpAndVersionThatCannotBeWrittenFail) {
    for (const Args& args : {Args{"--help"}, Args{"--version"}}) {
        // A stream without a buffer is in a failed state from the start, so every write to it
        // fails, as on a full device.
        std::ostream unwritable(nullptr);
        std::ostringstream err;
        // The renderers are left empty, since help and version must get by without any of them.
        EXPECT_EQ(runEntry(withProgram(args), {}, unwritable, err), 1) << args.front();
    }
}

TEST(Entry, HelpPrintsEveryFlagAndStartsNothing) {
    // Help wins wherever it stands, even after a mode with its folder.
    for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"--snapshot", "out", "--help"}}) {
        EntryRun run;
        EXPECT_EQ(run.run(args), 0) << args.front();
        EXPECT_EQ(run.out, usageText()) << args.front();
        EXPECT_TRUE(run.err.empty());
        EXPECT_TRUE(run.calls.empty()) << args.front();
    }
    for (const std::string_view flag :
         {"--snapshot", "--only", "--classes", "--web-preview", "--width", "--version", "--help"})
        EXPECT_NE(usageText().find(flag), std::string::npos) << flag;
}

// A missing file is recorded as a failure and read as empty text. It cannot stop the test here,
// because the fatal checks only work in functions that return nothing.
std::string sourceText(const std::filesystem::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The parser's own list of options is the measure: an option added there must also be put in the
// help, the manual and the completion, or this test fails.
TEST(Entry, TheHelpTheManualAndTheCompletionNameEveryOptionAndTheUsersVariables) {
    const std::filesystem::path desktop = ORVO_DESKTOP_FOLDER;
    const std::string manual = sourceText(desktop / "orvo.1");
    // What the completion offers after "orvo -", one per line.
    std::string completion;
    {
        // Sets the variables bash would set after "orvo -" has been typed, calls the completion
        // function and prints every offer behind a space. The script's path arrives as $1, the
        // lone underscore filling $0. It stands in single quotes, so it must not contain one
        // itself.
        const std::string command =
            "bash -c 'source \"$1\"; COMP_WORDS=(orvo -); COMP_CWORD=1; _orvo; "
            "printf \" %s\\n\" \"${COMPREPLY[@]}\"' _ '" +
            (desktop / "orvo.bash-completion").string() + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) completion += buffer;
        // The shell's exit status, which is not 0 if bash could not be run.
        EXPECT_EQ(::pclose(pipe), 0);
    }
    ASSERT_FALSE(entryOptions().empty());
    for (const std::string_view option : entryOptions()) {
        SCOPED_TRACE(std::string(option));
        // The space before and the space or comma after make it match a whole word. A plain search
        // for "-h" would be satisfied by "--help".
        const std::string named = " " + std::string(option);
        EXPECT_TRUE(usageText().find(named + " ") != std::string::npos ||
                    usageText().find(named + ",") != std::string::npos);
        // roff writes each "-" of an option as "\-".
        std::string roff;
        // For example "--only" is looked for as "\-\-only".
        for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(roff), std::string::npos);
        // The space and the line break around it demand a whole line, so a longer option cannot
        // stand in for a shorter one.
        EXPECT_NE(completion.find(" " + std::string(option) + "\n"), std::string::npos);
    }
    // The variables each lists, the same ones: the manual's ENVIRONMENT
    // entries and the help's "Environment:" lines.
    std::set<std::string> manualVariables, helpVariables;
    {
        const std::size_t from = manual.find("\n.SH ENVIRONMENT\n");
        ASSERT_NE(from, std::string::npos);
        // Starting one character later skips the line break before the heading, so the search
        // finds the next section and not this one again. If this is the last section, the length
        // is too large and the text is taken to its end.
        const std::string section = manual.substr(from + 1, manual.find("\n.SH ", from + 1) - from);
        std::istringstream lines(section);
        std::string line, previous;
        while (std::getline(lines, line)) {
            // An entry is a ".TP" line followed directly by ".B NAME"; dropping the first three
            // characters leaves the name.
            if (previous == ".TP" && line.starts_with(".B "))
                manualVariables.insert(line.substr(3));
            previous = line;
        }
    }
    {
        const std::string help = usageText();
        const std::size_t from = help.find("\nEnvironment:\n");
        ASSERT_NE(from, std::string::npos);
        // The heading with its two line breaks is 14 characters long, and the list ends at the
        // first empty line.
        std::istringstream lines(help.substr(from + 14, help.find("\n\n", from + 1) - from - 14));
        std::string line;
        while (std::getline(lines, line)) {
            // Exactly two spaces begin an entry; deeper lines continue the one above. The name
            // ends at "=" or a space, so "  NAME=value" gives NAME.
            if (line.size() > 2 && line.starts_with("  ") && line[2] != ' ')
                helpVariables.insert(line.substr(2, line.find_first_of("= ", 2) - 2));
        }
    }
    EXPECT_EQ(helpVariables, manualVariables);
    // Written out by hand, so a variable added to both help and manual still fails here until it
    // is meant for users.
    const std::set<std::string> forUsers{"ORVO_SAMPLE",      "ORVO_STORE_ROOT", "ORVO_START_SCREEN",
                                         "ORVO_WINDOW_SIZE", "ORVO_LOG_LEVEL",  "QSG_RHI_BACKEND"};
    EXPECT_EQ(helpVariables, forUsers);
    // Test hooks are nobody's to set by hand.
    EXPECT_EQ(usageText().find("ORVO_UITEST"), std::string::npos);
    EXPECT_EQ(manual.find("ORVO_UITEST"), std::string::npos);
    EXPECT_NE(usageText().find("\n  2  "), std::string::npos);
    // Built from the constant, so the help cannot go on naming an old status after the constant
    // changes.
    EXPECT_NE(usageText().find("\n  " + std::to_string(alreadyRunningStatus) + "  Orvo is already"),
              std::string::npos);
}

TEST(Entry, AnUnknownOptionPrintsTheUsageAndStartsNothing) {
    // A usage error outweighs everything else on the line, including --help and a complete
    // snapshot request.
    for (const Args& args : {Args{"--bogus"}, Args{"--help", "--bogus"}, Args{"stray"},
                             Args{"--snapshot", "out", "--show", "--bogus"}}) {
        EntryRun run;
        bool updated = false;
        run.renderers.updateStartup = [&updated] { updated = true; };
        EXPECT_EQ(run.run(args), usageStatus) << args.front();
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("orvo: ")) << run.err;
        // The error line, an empty line and then the whole usage, all on the error stream, so a
        // script reading standard output gets nothing.
        EXPECT_TRUE(run.err.ends_with("\n\n" + usageText())) << run.err;
        EXPECT_TRUE(run.calls.empty()) << args.front();
        EXPECT_FALSE(updated);
    }
}

TEST(Entry, TheAppNeedsADisplayUnlessQtIsToldToDrawWithoutOne) {
    using Environment = std::map<std::string, std::string>;
    // The environment is a map handed to the function, so the cases do not depend on the display
    // of the machine running the tests.
    struct Case {
        Environment environment;
        Args args;
        bool missing;
    };
    // An empty variable counts as unset. Naming xcb or wayland does not help without a display,
    // while offscreen anywhere in the list does. The -platform argument outweighs the variable:
    // offscreen in the environment with "-platform xcb" still needs a display. Without a value the
    // argument changes nothing.
    const std::vector<Case> cases{
        {{}, {}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}, true},
        {{{"DISPLAY", ":0"}}, {}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "xcb"}}, {}, true},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, {}, true},
        {{{"QT_QPA_PLATFORM", "wayland-egl"}}, {"--show"}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "wayland;offscreen"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {"-platform", "xcb"}, true},
        {{}, {"-platform", "vnc"}, false},
        {{}, {"-platform"}, true},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [name, value] : c.environment) trace += name + "=" + value + " ";
        for (const auto& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        const auto reason = missingDisplay(c.environment, withProgram(c.args));
        EXPECT_EQ(reason.has_value(), c.missing);
        if (reason) {
            EXPECT_EQ(*reason,
                      "Orvo needs a graphical session: no display found (DISPLAY / "
                      "WAYLAND_DISPLAY unset)");
        }
    }
}

TEST(Entry, ApplicationModeRunsTheAppAndReturnsItsStatus) {
    EntryRun run;
    EXPECT_EQ(run.run({"--toggle-recording"}), 7);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // No application object is asked for separately here, unlike in the two drawing modes.
    EXPECT_EQ(run.calls, (std::vector<std::string>{"before", "application"}));
}

TEST(Entry, UITestAndEndToEndLaunchesForgetSavedWindowPlaces) {
    // The first three keys are window places. The others are chosen to resemble them:
    // "OrvoOverlayMode" shares a beginning with the positions, and "XOrvoWindowFrame" contains the
    // frame key but does not start with it.
    const auto fill = [](OrvoUI::Model::Settings& s) {
        s.setString("OrvoWindowFrame main", "0 0 1200 780");
        s.setString("OrvoWindowFrameOverlay", "1 2 3 4");
        s.setNumberMap("OrvoOverlayPositions", {{"x", 1}});
        s.setBoolean("OrvoKeepSpeechModelsLoaded", true);
        s.setString("OrvoOverlayMode", "pill");
        s.setString("XOrvoWindowFrame", "kept");
    };
    // Listed in alphabetical order, the order in which the settings return their keys.
    const std::vector<std::string> all{"OrvoKeepSpeechModelsLoaded", "OrvoOverlayMode",
                                       "OrvoOverlayPositions",       "OrvoWindowFrame main",
                                       "OrvoWindowFrameOverlay",     "XOrvoWindowFrame"};
    const std::vector<std::string> kept{"OrvoKeepSpeechModelsLoaded", "OrvoOverlayMode",
                                        "XOrvoWindowFrame"};
    struct Case {
        bool uiTesting, realE2E;
        std::vector<std::string> keys;
    };
    // Either flag alone is enough to clear the places; an ordinary launch keeps all six keys.
    for (const Case& c :
         {Case{true, false, kept}, Case{false, true, kept}, Case{false, false, all}}) {
        EntryRun run;
        run.options.uiTesting = c.uiTesting;
        run.options.realE2E = c.realE2E;
        fill(*run.settings);
        EXPECT_EQ(run.run({}), 7);
        EXPECT_EQ(run.settings->keys(), c.keys);
    }
}

TEST(Entry, TheUpdateStartUpRunsFirstAndOnlyWhenTheAppStarts) {
    EntryRun run;
    // Set here and not in EntryRun, so the other tests can compare their calls without this step.
    run.renderers.updateStartup = [&run] { run.calls.push_back("update startup"); };
    EXPECT_EQ(run.run({}), 7);
    EXPECT_EQ(run.calls, (std::vector<std::string>{"update startup", "before", "application"}));
    for (const Args& args :
         {Args{"--version"}, Args{"--help"}, Args{"--snapshot", "out"}, Args{"--web-preview"}}) {
        // Calls add up over runs, and the first run has already recorded the start-up step.
        run.calls.clear();
        run.run(args);
        EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "update startup"), 0)
            << args.front();
    }
}

TEST(Entry, OnlyAnInstalledOrvoAppTakesPartInUpdates) {
    // The answer depends on the shape of the path: a folder ending in ".app", then "bin/orvo". The
    // live folder is two levels above the program. A build folder, ".APP" in capitals and a
    // program under "lib" do not match.
    const auto swap = UpdateStartup::installed("/opt/Orvo.app/bin/orvo");
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->liveFolder(), std::filesystem::path("/opt/Orvo.app"));
    EXPECT_EQ(swap->executable(), std::filesystem::path("/opt/Orvo.app/bin/orvo"));
    EXPECT_FALSE(UpdateStartup::installed("/home/u/src/orvo/build/ci/app/Orvo/orvo"));
    EXPECT_FALSE(UpdateStartup::installed("/opt/Orvo.APP/bin/orvo"));
    EXPECT_FALSE(UpdateStartup::installed("/opt/Orvo.app/lib/orvo"));
}

TEST(Entry, TheRelaunchHookQuitsFirstAndExecsTheNewProgramAfterwards) {
    UpdateStartup::Relaunch relaunch;
    relaunch.execIfRequested();  // nothing asked: returns
    int quits = 0;
    const auto hook = relaunch.hook([&quits] { ++quits; });
    EXPECT_FALSE(relaunch.requested());
    // The hook only notes the program and asks the app to quit; it returns, and the exec waits
    // until execIfRequested is called.
    hook("/bin/true");
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(relaunch.requested(), std::filesystem::path("/bin/true"));
    // An exec replaces the process that makes it, so it is tried in a child to keep the test
    // itself running.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If it works, the child becomes /bin/true and ends with 0. If it returns, the child ends
        // with 9, without running the exit handlers it inherited from the test program.
        relaunch.execIfRequested();
        ::_exit(9);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace Orvo
