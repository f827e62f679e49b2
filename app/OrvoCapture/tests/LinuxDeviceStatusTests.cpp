/*
 * Checks the device status shown to the user: microphone permission and input device, memory,
 * speech models, library storage and the description of the machine. A refresh runs in steps that
 * alternate between background work and the main thread, and a manual executor holds those steps
 * back so that a test can look between them. The fake microphone counts reads and requests and can
 * report changes from another thread as a sound server would. File measurements run on real
 * temporary folders, and the last test uses a private sound server. Tests with held work must
 * release the background step first and then run the main queue.
 */
#include "OrvoCapture/LinuxDeviceStatus.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace OrvoCapture {
namespace {

namespace fs = std::filesystem;
using OrvoRuntime::ManualMainExecutor;
using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::MicrophonePermission;
using OrvoUI::Model::SpeakerEngine;
using OrvoUI::Model::StorageUsage;
using platform::testing::TemporaryFolder;
using Topic = OrvoUI::Model::DeviceStatus::Topic;

// A permission layer that answers what the test sets; a request turns an
// undecided permission into `answer`, as a person's choice would.
class FakeMicrophone final : public MicrophoneAccess {
  public:
    // Locks because the test may change the device name from its own thread while reads are run
    // elsewhere.
    MicrophoneFacts current() override {
        std::lock_guard guard(mutex_);
        ++reads;
        return facts;
    }
    // Reports false for a denied permission alone. When `answer` is itself notDetermined the
    // request succeeds without settling anything, which one test uses to act as an unreachable
    // server.
    bool requestAccess() override {
        std::lock_guard guard(mutex_);
        ++requests;
        if (facts.permission == MicrophonePermission::notDetermined) facts.permission = answer;
        return facts.permission != MicrophonePermission::denied;
    }

    // A watch like the server's: the handler runs on another thread.
    struct Watch final : MicrophoneWatch {
        std::function<void()> onChange;
        bool watching = true;
        bool isWatching() const override { return watching; }
        // Joins the thread before returning, so the handler has run in full when the test goes on,
        // yet it has run off the test's thread.
        void change() const {
            std::thread server(onChange);
            server.join();
        }
    };
    // Gives no watch while the server is away. Each watch made is kept in `watches`, so a test can
    // fire it later and count how often a new one was needed.
    std::shared_ptr<MicrophoneWatch> watch(std::function<void()> onChange) override {
        std::lock_guard guard(mutex_);
        if (serverAway) return nullptr;
        auto made = std::make_shared<Watch>();
        made->onChange = std::move(onChange);
        watches.push_back(made);
        return made;
    }
    void setName(std::string name) {
        std::lock_guard guard(mutex_);
        facts.inputDeviceName = std::move(name);
    }

    MicrophoneFacts facts;
    MicrophonePermission answer = MicrophonePermission::granted;
    // Counts calls to `current`, which shows whether bursts of changes were merged into fewer
    // reads.
    int reads = 0;
    int requests = 0;
    std::vector<std::shared_ptr<Watch>> watches;
    bool serverAway = false;  // no watch can be made

  private:
    std::mutex mutex_;
};

class LinuxDeviceStatusTest : public ::testing::Test {
  protected:
    // Points the model cache and the os-release file into the temporary folder, so the results do
    // not depend on the computer running the test. Without a library the root stays unset, which
    // is different from a root that does not exist.
    LinuxDeviceStatus::Setup setup(bool withLibrary) {
        LinuxDeviceStatus::Setup setup;
        if (withLibrary) setup.libraryRoot = folder.path() / "library";
        setup.environment = {{"QWEN3_CACHE_DIR", (folder.path() / "speech").string()}};
        setup.systemFiles = {{folder.write("os-release", "NAME=Test\n")}, "", ""};
        return setup;
    }
    // Runs the measurement's worker steps and their resumptions to the end.
    void measure(LinuxDeviceStatus& status) {
        // One pass releases the held background step and runs what it queued. The limit of ten
        // makes a measurement that does not end fail below instead of hanging the test.
        for (int step = 0; step < 10 && status.isMeasuring(); ++step) {
            executor.releaseBackground();
            executor.runQueued();
        }
        ASSERT_FALSE(status.isMeasuring());
    }
    std::vector<Topic> record(LinuxDeviceStatus& status) {
        // Each change is appended to the fixture's `topics`, so a test can check which parts were
        // announced and in what order.
        QObject::connect(&status, &OrvoUI::Model::DeviceStatus::changed,
                         [this](Topic topic) { topics.push_back(topic); });
        return {};
    }

    TemporaryFolder folder{"orvo-device"};
    // Belongs to the fixture and so outlives the status objects that the tests create as local
    // variables.
    ManualMainExecutor executor;
    std::shared_ptr<FakeMicrophone> microphone = std::make_shared<FakeMicrophone>();
    std::vector<Topic> topics;
};

TEST_F(LinuxDeviceStatusTest, RefreshMeasuresOnceAtATimeMicrophoneFirst) {
    microphone->facts = {MicrophonePermission::granted, "Desk Microphone"};
    LinuxDeviceStatus status(executor, microphone, setup(true));
    record(status);
    // Before the first measurement a value is absent and not zero, so the screen can tell "not
    // known yet" from "nothing there".
    EXPECT_EQ(status.speechModels(), std::nullopt);
    EXPECT_EQ(status.upcomingMeetings(), std::nullopt);
    status.refresh();
    status.refresh();  // dropped, not queued
    // One held step proves that the second refresh started no second measurement.
    EXPECT_EQ(executor.heldCount(), 1u);

    // The permission and the memory come first, the disk figures after.
    executor.releaseBackground();
    executor.runQueued();
    EXPECT_EQ(status.microphone(), MicrophonePermission::granted);
    EXPECT_GT(status.memoryUsedBytes().value_or(0), 0);
    // The first step has published the permission and memory. Model sizes and the device name
    // follow later, because they are still missing here.
    EXPECT_EQ(status.speechModels(), std::nullopt);
    EXPECT_EQ(status.inputDeviceName(), std::nullopt);
    measure(status);
    EXPECT_EQ(microphone->reads, 1);
    // The order shows the steps: quick facts first, then the disk figures, and the name of the
    // input device last.
    EXPECT_EQ(topics, (std::vector{Topic::microphone, Topic::memoryUsedBytes, Topic::speechModels,
                                   Topic::storage, Topic::inputDeviceName}));
    ASSERT_TRUE(status.speechModels());
    EXPECT_EQ(status.speechModels()->name, "Speech model");
    // The cache is empty, so the models are measured and present as a result, but not ready.
    EXPECT_FALSE(status.speechModels()->isReady());
    // A library root that does not exist measures as empty storage.
    EXPECT_EQ(status.storage(), StorageUsage{});
    EXPECT_EQ(status.inputDeviceName(), "Desk Microphone");
    EXPECT_EQ(status.modelCache(), folder.path() / "speech" / "tamrix-speech" / "models");

    // Measured again when asked after the first has ended.
    status.refresh();
    measure(status);
    EXPECT_EQ(microphone->reads, 2);
}

TEST_F(LinuxDeviceStatusTest, WithoutALibraryOnlyTheModelsAreMeasured) {
    LinuxDeviceStatus status(executor, microphone, setup(false));
    status.refresh();
    measure(status);
    EXPECT_TRUE(status.speechModels());
    // Without a library root the storage stays unknown and is not reported as zero.
    EXPECT_EQ(status.storage(), std::nullopt);
}

TEST_F(LinuxDeviceStatusTest, TheFrontEndDecidesWhichModelsAreRequired) {
    LinuxDeviceStatus status(executor, microphone, setup(false));
    status.refresh();
    measure(status);
    // Kept as the reference for the other engine, whose requirements are compared with it below.
    const std::vector<std::string> unified = status.speechModels()->missing;
    EXPECT_EQ(std::count(unified.begin(), unified.end(), SpeechModels::diarizer().id), 0);
    // The standard front end cancels echoes with the adaptive filter alone,
    // which reads no files: nothing of it is reported missing.
    EXPECT_TRUE(status.speechModels()->optionalMissing.empty());

    status.setFrontEnd(CaptureFrontEnd::standard());
    // Setting the front end that is already in use starts no measurement.
    EXPECT_EQ(executor.heldCount(), 0u);
    CaptureFrontEnd hybrid = CaptureFrontEnd::standard();
    hybrid.speakerEngine = SpeakerEngine::hybrid;
    status.setFrontEnd(hybrid);
    // A real change measures again on its own, without a call to refresh.
    EXPECT_EQ(executor.heldCount(), 1u);
    measure(status);
    // The compatibility engine's streaming network cannot run here, so its
    // recordings need what the standard engine's do, and never that network.
    EXPECT_EQ(status.speechModels()->missing, unified);
}

TEST_F(LinuxDeviceStatusTest, ModelBytesCountRequiredAndOptionalFolders) {
    const fs::path cache = folder.path() / "cache";
    // The temporary folder takes paths relative to itself, so the model's absolute folder is
    // converted first.
    const auto put = [&](const SpeechModels::Model& model, const std::string& file, int bytes) {
        folder.write(
            fs::relative(SpeechModels::folder(model, cache) / file, folder.path()).string(),
            std::string(bytes, 'x'));
    };
    put(SpeechModels::asr(), "a/b.bin", 100);
    put(SpeechModels::rnnoise(), "c.bin", 10);
    put(SpeechModels::denoiser(), "not asked for.bin", 1000);
    // Asks for one required and one optional model; the denoiser is in the cache but in neither
    // list.
    const auto status = LinuxDeviceStatus::measureModels({SpeechModels::asr()},
                                                         {SpeechModels::rnnoise()}, cache, true);
    // 100 bytes of the required model and 10 of the optional one. The denoiser's 1000 bytes do not
    // count, because nobody asked for it.
    EXPECT_EQ(status.bytesOnDisk, 110);
    // Bytes on disk do not make a model complete: asr holds a file of 100 bytes and is still
    // missing, as that is not a file it needs.
    EXPECT_EQ(status.missing, (std::vector<std::string>{SpeechModels::asr().id, "mlx.metallib"}));
    EXPECT_EQ(status.optionalMissing, std::vector{SpeechModels::rnnoise().id});
}

// What a speech setup left in the shared cache (a partial download, the
// publisher's files of a conversion not done) is a temporary setup file,
// not a speech model.
TEST_F(LinuxDeviceStatusTest, SpeechSetupFilesCountAsSetupFilesNotAsModels) {
    LinuxDeviceStatus::Setup withLibrary = setup(true);
    // Narrows the measurement to one model, so that the byte counts below depend only on the files
    // written here.
    withLibrary.models = std::vector{SpeechModels::asr()};
    LinuxDeviceStatus status(executor, microphone, std::move(withLibrary));
    const fs::path cache = status.modelCache();
    const auto put = [&](const fs::path& file, int bytes) {
        folder.write(fs::relative(file, folder.path()).string(), std::string(bytes, 'x'));
    };
    const fs::path asr = SpeechModels::folder(SpeechModels::asr(), cache);
    put(asr / "model.safetensors", 100);
    // A partial download lies inside the model's own folder, so the model's size has to leave this
    // subfolder out.
    put(asr / ".incomplete/0a1b2c3d-vocab.json", 30);
    put(SpeechModels::sourceFolder(*SpeechModels::asr().source, cache) / "model.safetensors", 1000);
    put(folder.path() / "library/ModelBundles/speech.zip", 7);
    status.refresh();
    measure(status);
    ASSERT_TRUE(status.speechModels() && status.storage());
    EXPECT_EQ(status.speechModels()->bytesOnDisk, 100);
    // The bundle in the library gives 7, the partial download 30 and the source files 1000, so
    // 1037 bytes are setup files.
    EXPECT_EQ(status.storage()->downloadBytes, 7 + 30 + 1000);
}

TEST_F(LinuxDeviceStatusTest, LibraryDiskUseByCategory) {
    const fs::path root = folder.path() / "library";
    struct Entry {
        const char* path;
        int bytes;
    };
    // The sizes are distinct powers of two, so a wrong sum reveals which file was put in the wrong
    // category.
    const Entry entries[] = {
        {"Audio/m1/me.m4a", 1},
        {"Trash/x.m4a", 2},
        {"Models/readme.txt", 4},
        {"Models/M2M100-418M-MLX-FP16/weights.safetensors", 8},
        {"Models/Other/weights.safetensors", 16},
        {"ModelBundles/bundle.zip", 32},
        {"orvo.sqlite", 64},
        {"orvo.sqlite-wal", 128},
        {".hidden", 256},
        {"audio/lower-case.m4a", 512},
    };
    for (const Entry& entry : entries) {
        folder.write(std::string("library/") + entry.path, std::string(entry.bytes, 'x'));
    }
    // Links lead outside and are neither followed nor counted.
    folder.write("outside/big.bin", std::string(4096, 'x'));
    fs::create_directory_symlink(folder.path() / "outside", root / "Models" / "Linked");
    fs::create_symlink(folder.path() / "outside/big.bin", root / "Audio" / "big.m4a");

    // Audio and Trash make 1 + 2 = 3, the database with its write-ahead log 64 + 128 = 192, and
    // the translation model 8. Other files under Models make 4 + 16 = 20, the bundles 32, and the
    // remainder 256 + 512 = 768. That remainder includes the lower-case audio folder, as names are
    // matched with their case.
    const StorageUsage expected{3, 192, 8, 20, 32, 768};
    EXPECT_EQ(LinuxDeviceStatus::measureLibrary(root), expected);
    // A root reached through a link is the same library.
    fs::create_directory_symlink(root, folder.path() / "linked-library");
    EXPECT_EQ(LinuxDeviceStatus::measureLibrary(folder.path() / "linked-library"), expected);
    EXPECT_EQ(LinuxDeviceStatus::measureLibrary(folder.path() / "none"), StorageUsage{});

    auto listed = LinuxDeviceStatus::files(root);
    // One result for each file written above, hidden ones included, and none for the two links.
    EXPECT_EQ(listed.size(), std::size(entries));
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(), [](const ListedFile& file) {
        return file.path.filename() == "big.m4a" || file.bytes == 4096;
    }));
    // Asking for the files of something that is not a folder gives an empty list and no error.
    EXPECT_TRUE(LinuxDeviceStatus::files(root / "orvo.sqlite").empty());
    // This function does not follow a linked root, whereas measureLibrary above does, so it has to
    // resolve the link before listing.
    EXPECT_TRUE(LinuxDeviceStatus::files(folder.path() / "linked-library").empty());
}

TEST_F(LinuxDeviceStatusTest, RemovingUnusedModelsKeepsTheTranslationModel) {
    const fs::path root = folder.path() / "library";
    // No Models folder exists yet, which counts as nothing removed.
    EXPECT_EQ(LinuxDeviceStatus::removeUnusedModels(root), 0);

    folder.write("library/Models/M2M100-418M-MLX-FP16/weights.safetensors", std::string(8, 'x'));
    folder.write("library/Models/Other/a/weights.bin", std::string(16, 'x'));
    folder.write("library/Models/readme.txt", std::string(4, 'x'));
    folder.write("outside/keep.bin", std::string(100, 'x'));
    fs::create_directory_symlink(folder.path() / "outside", root / "Models" / "Linked");
    // The return value is the number of bytes freed: 16 in the nested folder and 4 in the loose
    // file. The link adds nothing.
    EXPECT_EQ(LinuxDeviceStatus::removeUnusedModels(root), 20);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root / "Models")) {
        left.push_back(entry.path().filename().string());
    }
    // Everything but the translation model's folder is gone, loose files and links included.
    EXPECT_EQ(left, std::vector<std::string>{"M2M100-418M-MLX-FP16"});
    // The link went, not what it pointed to.
    EXPECT_EQ(fs::file_size(folder.path() / "outside/keep.bin"), 100u);

    // A linked Models folder is left alone.
    fs::remove_all(root / "Models");
    fs::create_directory_symlink(folder.path() / "outside", root / "Models");
    // Following this link would delete files outside the library, so the call stops and reports 0.
    EXPECT_EQ(LinuxDeviceStatus::removeUnusedModels(root), 0);
    EXPECT_TRUE(fs::exists(folder.path() / "outside/keep.bin"));
}

TEST_F(LinuxDeviceStatusTest, MachineDescriptionFromSystemFiles) {
    const std::string debian =
        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
        "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n";
    // Two processors are listed, and the description has to use the first model name.
    const std::string cpu =
        "processor\t: 0\nvendor_id\t: GenuineIntel\n"
        "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n\n"
        "processor\t: 1\nmodel name\t: Second\n";
    const std::string memory = "MemTotal:       16318480 kB\nMemFree:  1 kB\n";
    struct Case {
        const char* name;
        const char* osRelease;  // nullptr: no file
        std::string cpuinfo;
        const char* meminfo;
        std::string expected;
    };
    // Parts that cannot be read are left out together with their separator. 16318480 kB is about
    // 15.56 GiB and shows as 16 GB. PRETTY_NAME is passed over in favour of the name and version,
    // so "(bookworm)" does not appear. A version without a name is put after "Linux". The "CPU"
    // literal is split off because C would otherwise be read as another digit of the hex escape.
    const Case cases[] = {
        {"all three", debian.c_str(), cpu, memory.c_str(),
         "Debian GNU/Linux 12 \u00B7 Intel(R) Xeon(R) CPU @ 2.20GHz \u00B7 16 GB"},
        {"bare values, no version", "NAME=Arch\nID=arch\n", "", "MemTotal: 1048576 kB\n",
         "Arch \u00B7 1 GB"},
        {"single quotes, no name", "VERSION_ID='3.19'\n", "model name: \n", nullptr, "Linux 3.19"},
        {"invalid bytes replaced", nullptr,
         "model name : Fast\xff"
         "CPU\n",
         "MemTotal: x kB\n", "Fast\uFFFDCPU"},
        {"nothing readable", nullptr, "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so a file written for one case cannot be found by the
        // next.
        TemporaryFolder files("orvo-machine");
        LinuxDeviceStatus::SystemFiles paths{
            {files.path() / "etc-os-release", files.path() / "usr-os-release"},
            files.write("cpuinfo", c.cpuinfo),
            c.meminfo ? files.write("meminfo", c.meminfo) : files.path() / "none"};
        // The second candidate counts when the first is absent.
        if (c.osRelease) files.write("usr-os-release", c.osRelease);
        EXPECT_EQ(LinuxDeviceStatus::machineDescription(paths), c.expected);
    }
    LinuxDeviceStatus status(executor, microphone, setup(false));
    // The fixture's os-release has a name and no version, and the processor and memory paths are
    // empty, so the name stands alone.
    EXPECT_EQ(status.macDescription(), "Test");
}

TEST_F(LinuxDeviceStatusTest, MicrophoneRequestAsksOnlyWhileUndecided) {
    // Background work runs at once in this mode, so the returned task can be driven to its end in
    // one call.
    ManualMainExecutor immediate(ManualMainExecutor::BackgroundMode::immediate);
    LinuxDeviceStatus status(immediate, microphone, setup(false));
    microphone->facts.permission = MicrophonePermission::denied;
    immediate.runUntilDone(status.requestMicrophoneAccess());
    EXPECT_EQ(status.microphone(), MicrophonePermission::denied);
    // A denied permission is final here: the status is read and published, but nobody is asked
    // again.
    EXPECT_EQ(microphone->requests, 0);

    microphone->facts.permission = MicrophonePermission::notDetermined;
    immediate.runUntilDone(status.requestMicrophoneAccess());
    // An undecided permission leads to one request, and the answer is read back into the status.
    EXPECT_EQ(microphone->requests, 1);
    EXPECT_EQ(status.microphone(), MicrophonePermission::granted);
}

// A request that reached no sound server keeps its reason until one that
// reaches a server, refusing or not.
TEST_F(LinuxDeviceStatusTest, MicrophoneRequestKeepsWhyNoSoundServerAnswered) {
    ManualMainExecutor immediate(ManualMainExecutor::BackgroundMode::immediate);
    LinuxDeviceStatus status(immediate, microphone, setup(false));
    EXPECT_EQ(status.microphoneRequestProblem(), std::nullopt);
    // The third field holds the reason why no server answered.
    microphone->facts = {MicrophonePermission::notDetermined, std::nullopt, "Connection refused"};
    // Makes the request leave the permission undecided, which is what happens when no server can
    // be reached.
    microphone->answer = MicrophonePermission::notDetermined;
    immediate.runUntilDone(status.requestMicrophoneAccess());
    EXPECT_EQ(status.microphone(), MicrophonePermission::notDetermined);
    // The permission alone would not explain why nothing happened, so the reason is kept beside
    // it.
    EXPECT_EQ(status.microphoneRequestProblem(), std::optional<std::string>("Connection refused"));

    microphone->facts = {MicrophonePermission::denied, std::nullopt, std::nullopt};
    immediate.runUntilDone(status.requestMicrophoneAccess());
    EXPECT_EQ(status.microphone(), MicrophonePermission::denied);
    // A refusal is still an answer from a server, so the old reason no longer applies and is
    // cleared.
    EXPECT_EQ(status.microphoneRequestProblem(), std::nullopt);
}

// The input device shown follows the server: a change read again on the
// main thread, a burst of them read once, and changes during a read read
// once more after it.
TEST_F(LinuxDeviceStatusTest, TheInputDeviceFollowsTheSoundServer) {
    microphone->facts = {MicrophonePermission::granted, "Desk Microphone"};
    LinuxDeviceStatus status(executor, microphone, setup(false));
    record(status);
    status.refresh();
    measure(status);
    // The measurement itself set up the watch; the test did not ask for one.
    ASSERT_EQ(microphone->watches.size(), 1u);
    const auto watch = microphone->watches[0];
    EXPECT_EQ(status.inputDeviceName(), "Desk Microphone");
    topics.clear();

    microphone->setName("USB Headset");
    for (int i = 0; i < 3; ++i) watch->change();
    // Three changes from another thread queue a single call on the main thread, which starts the
    // one read held below.
    EXPECT_EQ(executor.runQueued(), 1u);
    EXPECT_TRUE(status.isFollowingChange());
    EXPECT_EQ(executor.heldCount(), 1u);
    // These arrive after the read has begun, so that read may have missed them. They must lead to
    // another read, but not to one that runs beside it.
    watch->change();  // while it reads
    watch->change();
    executor.runQueued();
    // Still one held step: the changes were noted and no second read was started in parallel.
    EXPECT_EQ(executor.heldCount(), 1u);
    for (int step = 0; step < 4; ++step) {
        executor.releaseBackground();
        executor.runQueued();
    }
    EXPECT_FALSE(status.isFollowingChange());
    EXPECT_EQ(microphone->reads, 3);  // the measurement's, then two
    EXPECT_EQ(status.inputDeviceName(), "USB Headset");
    // The second read found the same name, so the change was announced once.
    EXPECT_EQ(topics, std::vector{Topic::inputDeviceName});

    // The watch was kept; once the server went away a refresh watches anew.
    EXPECT_EQ(microphone->watches.size(), 1u);
    // Marks the watch as dead without firing it, so the loss is noticed only when the next refresh
    // checks it.
    watch->watching = false;
    status.refresh();
    measure(status);
    EXPECT_EQ(microphone->watches.size(), 2u);

    // The server goes away under that watch, which tells its loss as a
    // change: while the server is away a new watch is tried every few
    // seconds, and once it is back the name is read again.
    const auto settle = [&] {
        // Enough rounds for a read, the repeat it may cause and their continuations to finish.
        // Time is not moved, so a retry that waits for a timer does not run here.
        for (int step = 0; step < 6; ++step) {
            executor.releaseBackground();
            executor.runQueued();
        }
    };
    const auto second = microphone->watches[1];
    second->watching = false;
    microphone->serverAway = true;
    second->change();
    settle();
    // The attempt to watch again got nothing from the absent server, so the count stays at two.
    EXPECT_EQ(microphone->watches.size(), 2u);
    microphone->setName("Desk Microphone");
    // The clock moves on while the server is still away, and no watch can be made yet.
    executor.advance(1);
    settle();
    EXPECT_EQ(microphone->watches.size(), 2u);
    microphone->serverAway = false;
    // The retry comes after a few seconds, so time moves in steps of one until the new watch
    // appears or four seconds have passed.
    for (int i = 0; i < 4 && microphone->watches.size() < 3; ++i) {
        executor.advance(1);
        settle();
    }
    EXPECT_EQ(microphone->watches.size(), 3u);
    // The name changed while no watch existed, so no event told of it. It is right because a new
    // watch is followed by a read.
    EXPECT_EQ(status.inputDeviceName(), "Desk Microphone");
    // Watching again, it tries no more.
    const int reads = microphone->reads;
    executor.advance(10);
    settle();
    EXPECT_EQ(microphone->watches.size(), 3u);
    // Ten more seconds bring neither a watch nor a read, which shows that the retry timer has
    // stopped.
    EXPECT_EQ(microphone->reads, reads);
}

TEST_F(LinuxDeviceStatusTest, AStatusGoneDuringAMeasurementHearsNothing) {
    auto status = std::make_unique<LinuxDeviceStatus>(executor, microphone, setup(true));
    status->refresh();
    // Destroyed while the first background step is still held, so that step runs later without its
    // owner.
    status.reset();
    executor.releaseBackground();
    executor.runQueued();
    // The held step noticed that the status was gone: it did not read the microphone and queued
    // nothing further.
    EXPECT_EQ(microphone->reads, 0);
    EXPECT_EQ(executor.heldCount(), 0u);
}

TEST(LinuxDeviceStatusOnSoundServer, TheDefaultSourceIsTheInputDevice) {
    // A null sink's monitor, remapped to a source named mic, acts as a microphone, so no sound
    // hardware is needed.
    platform::pulse::PrivateSoundServer server({
        "module-null-sink sink_name=mic_sink",
        "module-remap-source source_name=mic master=mic_sink.monitor "
        "source_properties='device.description=\"USB Headset\"'",
    });
    // Set explicitly, because the status follows whichever source the server calls its default.
    ASSERT_EQ(server.run({"pactl", "set-default-source", "mic"}), 0);
    ManualMainExecutor executor(ManualMainExecutor::BackgroundMode::immediate);
    TemporaryFolder folder("orvo-device");
    LinuxDeviceStatus::Setup setup;
    setup.environment = {{"QWEN3_CACHE_DIR", folder.path().string()}};
    LinuxDeviceStatus status(executor, std::make_shared<SoundServerMicrophone>(server.server()),
                             setup);
    status.refresh();
    executor.drain();
    EXPECT_FALSE(status.isMeasuring());
    EXPECT_EQ(status.microphone(), MicrophonePermission::granted);
    // The name shown is the description of the device and not its source name "mic".
    EXPECT_EQ(status.inputDeviceName(), "USB Headset");

    // A new default input shows without a refresh.
    ASSERT_EQ(server.run({"pactl", "load-module", "module-remap-source", "source_name=desk",
                          "master=mic_sink.monitor", "source_properties=device.description=Desk"}),
              0);
    ASSERT_EQ(server.run({"pactl", "set-default-source", "desk"}), 0);
    // The news comes from the server at a time the test does not control, so it polls. Each try
    // has to drain the executor, as the name is published on the main thread.
    EXPECT_TRUE(platform::testing::eventually([&] {
        executor.drain();
        return status.inputDeviceName() == "Desk";
    }));

    // And so after the server went away and came back, without a refresh.
    server.shutDown();
    server.startAgain();
    // The restarted server gets a new source with a name not used before, so seeing it proves that
    // the status is connected again and not showing an old value.
    ASSERT_EQ(server.run({"pactl", "load-module", "module-remap-source", "source_name=hall",
                          "master=mic_sink.monitor", "source_properties=device.description=Hall"}),
              0);
    ASSERT_EQ(server.run({"pactl", "set-default-source", "hall"}), 0);
    EXPECT_TRUE(platform::testing::eventually([&] {
        // Time has to move here as well: the attempts to watch again wait on the executor's clock,
        // and draining alone would not reach them.
        executor.advance(1);
        executor.drain();
        return status.inputDeviceName() == "Hall";
    }));
}

}  // namespace
}  // namespace OrvoCapture
