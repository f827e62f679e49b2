/*
 * Exercises the speech model catalogue against real files in temporary folders: where a model's
 * folder lies, which models a recording needs, when one counts as installed, and what the removal
 * calls delete. The helpers at the top fill a cache with small files; the tests then call the
 * catalogue and compare its answers, including exact byte counts, with what is left on disk. Tests
 * of interrupted work also take file locks and change file times, so the order of their steps
 * matters. The later tests run converters and loaders to check that the catalogue's ids and file
 * lists agree with the code that reads the models.
 */
#include "OrvoCapture/SpeechModels.h"

#include "AudioCommon/ConversionManifest.h"
#include "AudioCommon/ModelCache.h"
#include "DeepFilterNet3ReleaseFixture.h"
#include "NpzTestSupport.h"
#include "OrvoCapture/FileListing.h"
#include "OrvoCapture/SpeechSetupHold.h"
#include "OrvoEngine/Module/LibtorchEngine.h"
#include "OrvoPipeline/RNNoiseModel.h"
#include "OrvoSpeech/FrontEndLoader.h"
#include "OrvoSpeech/SpeechNetworks.h"
#include "Qwen3ASR/ASRModelSize.h"
#include "Qwen3ASR/CheckpointConverter.h"
#include "Qwen3ASR/ForcedAlignerVariant.h"
#include "Qwen3ASR/Qwen3ASRModel.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3TestSupport.h"
#include "RunnerStandIn.h"
#include "SileroReference.h"
#include "SpeakerPublisherRepository.h"
#include "SpeechEnhancement/DeepFilterNet3CheckpointConverter.h"
#include "SpeechEnhancement/DeepFilterNet3WeightLoader.h"
#include "SyntheticRNNoise.h"
#include "ZadidiRIR/Community1BundleManifest.h"
#include "ZadidiRIR/Community1CoreMLModels.h"
#include "ZadidiRIR/Community1PLDA.h"
#include "ZadidiRIR/SileroVADModel.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OrvoCapture {
namespace {

namespace fs = std::filesystem;
using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::NoiseFilter;
using OrvoUI::Model::SpeakerEngine;
using Folder = platform::testing::TemporaryFolder;

// Keeps the order and any duplicates, so comparing two results also checks the order in which the
// catalogue lists its models.
std::vector<std::string> ids(const std::vector<SpeechModels::Model>& models) {
    std::vector<std::string> out;
    for (const auto& m : models) out.push_back(m.id);
    return out;
}

// Creates the parent folders first, since a stream does not. An existing file is cut to the new
// bytes, so passing an empty string leaves a file of zero length. The unnamed stream closes at the
// end of its statement, which means callers can read the file's size straight after.
void writeFile(const fs::path& path, const std::string& bytes = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every listed file; a model converted here with the manifest a conversion
// leaves.
void writeAll(const SpeechModels::Model& model, const fs::path& cache) {
    const fs::path folder = SpeechModels::folder(model, cache);
    AudioCommon::ConversionManifest manifest;
    for (const auto& file : model.files) {
        // The manifest is written last, by its own function, once the sizes of the other files are
        // known. A placeholder written here would also end up listed inside the manifest itself.
        if (file == AudioCommon::ConversionManifest::fileName) continue;
        writeFile(folder / file);
        // The size is read back from disk rather than assumed, so each entry agrees with its file.
        // With the default content that is 1 byte a file.
        manifest.files.push_back({file, static_cast<std::int64_t>(fs::file_size(folder / file))});
    }
    // A model without a source is downloaded as it is, not converted, so it gets its listed files
    // and no manifest.
    if (!model.source) return;
    manifest.sourceRepository = model.source->repository;
    // Asked of the converter for this kind of model, so the manifest stays current when a
    // converter's version changes and no number has to be updated here.
    manifest.converterVersion = AudioCommon::converterVersion(model.source->kind);
    AudioCommon::writeConversionManifest(folder, manifest);
}

// QWEN3_CACHE_DIR wins over QWEN3_ASR_CACHE_DIR. Surrounding whitespace is trimmed and a blank
// value counts as unset: " /data/m\n" gives /data/m/tamrix-speech/models, while "   " falls
// through to the second variable and then to the user's cache folder. A relative path stays
// relative.
TEST(SpeechModels, CacheFolderFromTheEnvironment) {
    const fs::path userCache = AudioCommon::HuggingFaceDownloader::userCachesDirectory();
    const std::pair<std::map<std::string, std::string>, fs::path> cases[] = {
        {{{"QWEN3_CACHE_DIR", "   "}, {"QWEN3_ASR_CACHE_DIR", "./scratch/x"}},
         "./scratch/x/tamrix-speech/models"},
        {{{"QWEN3_CACHE_DIR", " /data/m\n"}, {"QWEN3_ASR_CACHE_DIR", "/other"}},
         "/data/m/tamrix-speech/models"},
        {{{"QWEN3_ASR_CACHE_DIR", "\t"}}, userCache / "tamrix-speech/models"},
        {{}, userCache / "tamrix-speech/models"},
    };
    for (const auto& [environment, expected] : cases) {
        EXPECT_EQ(SpeechModels::cacheDirectory(environment), expected);
    }
    // A model lies two levels below the cache, account and then model name. The removal tests
    // depend on this when they expect an emptied account folder to go as well.
    EXPECT_EQ(SpeechModels::folder(SpeechModels::asr(), "/c"),
              fs::path("/c/kestrova/Qwen3-ASR-0.6B-MLX-8bit"));
}

TEST(SpeechModels, WhatARecordingNeeds) {
    using SpeechModels::asr, SpeechModels::vad, SpeechModels::diarizer, SpeechModels::finalDiarizer;
    // The order of the full list is part of what is checked. The streaming diarizer is in it
    // although it cannot run here, so code that wants usable models has to ask for them through
    // the capture list or filter the unrunnable ones.
    EXPECT_EQ(ids(SpeechModels::all()), ids({asr(), vad(), diarizer(), finalDiarizer()}));
    // The sortformer mode does not bring in the streaming diarizer: the standard engine needs the
    // same three models whatever the mode asks for.
    EXPECT_EQ(SpeechModels::capture(SpeakerEngine::unified, DiarizerMode::sortformer),
              (std::vector{asr(), vad(), finalDiarizer()}));
    // The compatibility engine's streaming network does not run here: a
    // recording with that choice runs the standard engine and needs its
    // models, never one that no download can bring.
    ASSERT_FALSE(SpeechModels::runnable(diarizer()));
    EXPECT_EQ(SpeechModels::runnableEngine(SpeakerEngine::hybrid), SpeakerEngine::unified);
    EXPECT_EQ(SpeechModels::runnableEngine(SpeakerEngine::unified), SpeakerEngine::unified);
    for (const DiarizerMode mode : {DiarizerMode::hybrid, DiarizerMode::sortformer}) {
        EXPECT_EQ(SpeechModels::capture(SpeakerEngine::hybrid, mode),
                  (std::vector{asr(), vad(), finalDiarizer()}));
        EXPECT_TRUE(
            SpeechModels::unavailable(SpeechModels::capture(SpeakerEngine::hybrid, mode)).empty());
    }

    // One front end choice and the exact list of models it needs. Whole vectors are compared, so a
    // surplus model, a missing one or a different order all fail.
    struct Case {
        CaptureFrontEnd frontEnd;
        std::vector<SpeechModels::Model> expected;
    };
    const Case cases[] = {
        {{false, false, NoiseFilter::off, SpeakerEngine::unified}, {}},
        // Echo removal is the adaptive filter alone, which reads no files.
        {{true, false, NoiseFilter::off, SpeakerEngine::unified}, {}},
        {{false, true, NoiseFilter::rnnoise, SpeakerEngine::unified}, {SpeechModels::rnnoise()}},
        {{true, true, NoiseFilter::deepFilterNet, SpeakerEngine::hybrid},
         {SpeechModels::denoiser(), finalDiarizer()}},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeechModels::frontEnd(c.frontEnd), c.expected);
}

// The steps share one cache and build on each other: first nothing is there, then both models are
// complete, then a single file of the voice detector is spoiled in two ways. Moving a step changes
// what the later ones prove.
TEST(SpeechModels, MissingFilesEmptyFilesLinksAndUnrunnableModels) {
    Folder cache("orvo-models");
    const auto& vad = SpeechModels::vad();
    const auto& sortformer = SpeechModels::diarizer();
    EXPECT_EQ(SpeechModels::missing({vad, sortformer}, cache.path()),
              (std::vector{vad.id, sortformer.id}));

    writeAll(vad, cache.path());
    writeAll(sortformer, cache.path());
    writeFile(SpeechModels::folder(vad, cache.path()) / "notes.txt");  // extra: no matter
    // The streaming speaker network cannot run here, files or not.
    EXPECT_EQ(SpeechModels::missing({vad, sortformer}, cache.path()), (std::vector{sortformer.id}));
    EXPECT_EQ(SpeechModels::unavailable(SpeechModels::all()), (std::vector{sortformer.id}));
    EXPECT_TRUE(SpeechModels::unavailable({vad}).empty());

    const fs::path weights = SpeechModels::folder(vad, cache.path()) / vad.files.front();
    // Only this one file changes, from one byte to none. The other files are still in place, so a
    // check that looked merely for existence would wrongly report the model as installed.
    writeFile(weights, "");
    EXPECT_EQ(SpeechModels::missing({vad}, cache.path()), (std::vector{vad.id}));

    // A link to a real file elsewhere is not a model file.
    const fs::path outside = cache.write("elsewhere/model.safetensors", "weights");
    // The emptied file has to go first, because creating a link fails when the path exists. The
    // link's target has content, so this refusal cannot be put down to an empty file.
    fs::remove(weights);
    fs::create_symlink(outside, weights);
    EXPECT_EQ(SpeechModels::missing({vad}, cache.path()), (std::vector{vad.id}));

    // The cache already holds files of two other models at this point, which must not count as the
    // noise filter's.
    EXPECT_FALSE(SpeechModels::rnnoiseInstalled(cache.path()));
    writeAll(SpeechModels::rnnoise(), cache.path());
    EXPECT_TRUE(SpeechModels::rnnoiseInstalled(cache.path()));
}

// Names are listed once each, in the order they first appear. The two diarizers collapse into one
// "Speaker detection", and five ids in the longer case give four names, because both unknown ids
// fall back to "Speech component".
TEST(SpeechModels, DisplayNames) {
    using SpeechModels::displayNames;
    EXPECT_EQ(displayNames({SpeechModels::diarizer().id, SpeechModels::finalDiarizer().id}),
              (std::vector<std::string>{"Speaker detection"}));
    EXPECT_EQ(displayNames({SpeechModels::denoiser().id, SpeechModels::rnnoise().id}),
              (std::vector<std::string>{"Noise filter"}));
    EXPECT_EQ(displayNames({"mlx.metallib", SpeechModels::asr().id, "someone/else",
                            SpeechModels::vad().id, "other/thing"}),
              (std::vector<std::string>{"Speech engine files", "Speech recognition",
                                        "Speech component", "Voice detection"}));
    EXPECT_TRUE(displayNames({}).empty());
    // A model built by hand with an id outside the catalogue takes the same fallback as an unknown
    // id in a list.
    EXPECT_EQ((SpeechModels::Model{"a/b", {}, std::nullopt}.displayName()), "Speech component");
}

TEST(SpeechModels, KernelLibraryBesideTheExecutable) {
    EXPECT_FALSE(SpeechModels::kernelLibraryRequired());
    Folder folder("orvo-metallib");
    const fs::path executable = folder.write("app/bin/orvo", "elf");
    // The link lies in a different folder from the executable, with no library beside it. Finding
    // the library through the link therefore proves that the link was resolved before the search.
    const fs::path link = folder / "orvo-link";
    fs::create_symlink(executable, link);
    const std::map<std::string, std::string> missingFile{
        {"ORVO_METALLIB_PATH", (folder / "none.metallib").string()}};

    // With neither an executable path nor a variable there is nowhere to look, and the answer is
    // plain absence rather than an error.
    EXPECT_FALSE(SpeechModels::metallibPresent(std::nullopt, {}));
    EXPECT_FALSE(SpeechModels::metallibPresent(link, missingFile));
    folder.write("app/bin/Resources/default.metallib", "lib");
    // The named file is missing, so the search goes on beside the linked-to
    // executable.
    EXPECT_TRUE(SpeechModels::metallibPresent(link, missingFile));
    // No file exists at this path and no library lies beside it. The library under app/bin must
    // not be found from here.
    EXPECT_FALSE(SpeechModels::metallibPresent(folder / "orvo-elsewhere", {}));
    // The variable alone is enough when it names an existing file, even without an executable
    // path.
    const fs::path named = folder.write("lib/mlx.metallib", "lib");
    EXPECT_TRUE(
        SpeechModels::metallibPresent(std::nullopt, {{"ORVO_METALLIB_PATH", named.string()}}));
}

TEST(SpeechModels, RemovingDownloadsFreesWhatWasRemovedAndNothingElse) {
    Folder root("orvo-remove");
    const fs::path cache = root / "models";
    fs::create_directories(cache);
    // An empty cache frees nothing, and the call must not leave folders behind while looking for
    // models.
    EXPECT_EQ(SpeechModels::removeDownloaded(cache), 0);
    EXPECT_TRUE(fs::is_empty(cache));

    const fs::path asr = SpeechModels::folder(SpeechModels::asr(), cache);
    const fs::path vad = SpeechModels::folder(SpeechModels::vad(), cache);
    const fs::path rnnoise = SpeechModels::folder(SpeechModels::rnnoise(), cache);
    // The four sizes differ, so a wrong total hints at which file was missed or counted twice. One
    // lies in a hidden subfolder to show that the count goes through the whole tree and not just
    // the listed files.
    writeFile(asr / "model.safetensors", std::string(1000, 'a'));
    writeFile(asr / ".hidden/part", std::string(24, 'b'));
    writeFile(vad / "model.safetensors", std::string(300, 'c'));
    writeFile(rnnoise / "weights_blob.bin", std::string(50, 'd'));
    // A link inside a model folder to a file outside: unlinked, not counted,
    // and the file it names survives.
    const fs::path outside = root.write("keep/precious.bin", std::string(5000, 'e'));
    fs::create_symlink(outside, vad / "linked.bin");
    // Not a catalogue model: stays, and keeps its account folder.
    writeFile(cache / "kestrova/Unrelated-Model/file.bin", "zz");

    // Gives 1374. The 5000 bytes behind the link and the 2 bytes of the unrelated model must not
    // appear in the sum, since neither was freed.
    EXPECT_EQ(SpeechModels::removeDownloaded(cache), 1000 + 24 + 300 + 50);
    EXPECT_FALSE(fs::exists(asr));
    EXPECT_FALSE(fs::exists(vad));
    EXPECT_FALSE(fs::exists(cache / "xiph"));  // its last model went
    EXPECT_TRUE(fs::exists(cache / "kestrova/Unrelated-Model/file.bin"));
    EXPECT_EQ(root.read("keep/precious.bin"), std::string(5000, 'e'));
    EXPECT_TRUE(fs::exists(cache));

    // With the unrelated model gone nothing keeps the account folder any longer, so the next
    // removal, which frees a single byte, must leave no account folder behind.
    fs::remove_all(cache / "kestrova/Unrelated-Model");
    writeFile(vad / "model.safetensors", "v");
    EXPECT_EQ(SpeechModels::removeDownloaded(cache), 1);
    EXPECT_FALSE(fs::exists(cache / "kestrova"));
}

// An import cut short (the app killed mid-copy) leaves a hidden staging
// folder beside the model's, gigabytes that nothing else counts or removes.
TEST(SpeechModels, WhatAnImportCutShortLeftGoesOnceNothingChangesInIt) {
    Folder root("orvo-leftovers");
    const fs::path cache = root / "models";
    const fs::path asr = SpeechModels::folder(SpeechModels::asr(), cache);
    // Staging folders are recognised by name: a dot, the model folder's name, then ".import-" or
    // ".replaced-" and a suffix. The one called ".Unrelated" follows the pattern but belongs to no
    // catalogue model.
    const std::string name = "." + asr.filename().string();
    const fs::path killed = asr.parent_path() / (name + ".import-1");
    const fs::path replaced = asr.parent_path() / (name + ".replaced-2");
    const fs::path copying = asr.parent_path() / (name + ".import-3");
    const fs::path other = asr.parent_path() / ".Unrelated.import-4";
    writeFile(asr / "model.safetensors", std::string(10, 'm'));
    writeFile(killed / "model.safetensors", std::string(1000, 'k'));
    writeFile(replaced / "sub/config.json", std::string(200, 'r'));
    writeFile(copying / "model.safetensors", std::string(30, 'c'));
    writeFile(other / "file.bin", "o");
    // A link named like a leftover is not followed into what it names.
    const fs::path outside = root.write("keep/precious.bin", "p");
    fs::create_directory_symlink(outside.parent_path(), asr.parent_path() / (name + ".import-5"));
    // The times are set back only after everything has been written, because creating an entry
    // renews the time of the folder that holds it. Files and folders are both aged, since one
    // recent entry may mean that a copy is still going on. The folder named copying is left out on
    // purpose and stays recent.
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::path& quiet : {killed, killed / "model.safetensors", replaced, replaced / "sub",
                                  replaced / "sub/config.json", other}) {
        fs::last_write_time(quiet, anHourAgo);
    }

    // One hour is past the ten minute limit, so the two aged trees go: 1000 + 200 = 1200. The
    // recent copy's 30 bytes and the unrelated folder's single byte are not part of it, nor is the
    // file behind the link.
    EXPECT_EQ(SpeechModels::removeImportLeftovers(cache, std::chrono::minutes(10)), 1200);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(replaced));
    EXPECT_TRUE(fs::exists(copying)) << "a copy under way";
    EXPECT_TRUE(fs::exists(other)) << "not beside a model of the catalogue";
    EXPECT_EQ(root.read("keep/precious.bin"), "p");
    EXPECT_EQ(root.read("models/" + fs::relative(asr, cache).string() + "/model.safetensors"),
              std::string(10, 'm'));

    // Deleting the downloads takes every leftover, whatever its age.
    EXPECT_EQ(SpeechModels::removeDownloaded(cache), 10 + 30);
    EXPECT_FALSE(fs::exists(copying));
}

// A download cut short or a conversion that failed leaves its files in the
// shared cache; Storage counts them and the clean-up frees them, except
// what a setup or a file transfer (of any process) still works with.
TEST(SpeechModels, SetupFilesAreCountedAndGoUnlessASetupHoldsThem) {
    Folder root("orvo-setup-files");
    const fs::path cache = root / "models";
    // The test relies on this split. A converted model has a separate folder for the publisher's
    // files, while a direct download keeps its partial files inside the model's own folder, so the
    // two kinds of leftover lie in different places.
    ASSERT_TRUE(SpeechModels::asr().source && SpeechModels::finalDiarizer().source);
    ASSERT_FALSE(SpeechModels::rnnoise().source);
    const fs::path asr = SpeechModels::folder(SpeechModels::asr(), cache);
    const fs::path asrSource = SpeechModels::sourceFolder(*SpeechModels::asr().source, cache);
    const fs::path diarizerSource =
        SpeechModels::sourceFolder(*SpeechModels::finalDiarizer().source, cache);
    const fs::path rnnoise = SpeechModels::folder(SpeechModels::rnnoise(), cache);
    const fs::path denoiser = SpeechModels::folder(SpeechModels::denoiser(), cache);
    // In place: never a setup file.
    writeAll(SpeechModels::asr(), cache);
    // Taken before any leftover is written, to show later that the clean-up did not touch a byte
    // of the installed model.
    const std::int64_t installed = regularFileBytes(asr);
    // A conversion that failed left the publisher's files; one of them was
    // cut short mid-transfer.
    writeFile(asrSource / "model.safetensors", std::string(1000, 'a'));
    writeFile(asrSource / ".incomplete/0a1b2c3d-vocab.json", std::string(200, 'b'));
    // A direct download cut short.
    writeFile(rnnoise / ".incomplete/0a1b2c3d-weights_blob.bin", std::string(300, 'c'));
    // A setup under way, fetching or converting.
    std::optional<SpeechSetupHold> converting(std::in_place, diarizerSource);
    writeFile(diarizerSource / "segmentation/pytorch_model.bin", std::string(50, 'd'));
    // Another process's transfer holding its file's lock.
    writeFile(denoiser / ".incomplete/0a1b2c3d-model.safetensors", std::string(70, 'e'));
    writeFile(denoiser / ".incomplete/0a1b2c3d-model.safetensors.lock", "");
    // A flock belongs to the open file, not to the process. A lock taken through this separate
    // descriptor therefore conflicts with the clean-up's own attempt just as one from another
    // process would, and no second process is needed.
    const int transfer = ::open((denoiser / ".incomplete/0a1b2c3d-model.safetensors.lock").c_str(),
                                O_RDWR | O_CLOEXEC);
    ASSERT_GE(transfer, 0);
    // The non-blocking form makes the test fail at once if something else holds the lock, instead
    // of hanging.
    ASSERT_EQ(::flock(transfer, LOCK_EX | LOCK_NB), 0);
    // An import cut short; not a catalogue model's.
    writeFile(asr.parent_path() / ("." + asr.filename().string() + ".import-1/x"),
              std::string(20, 'f'));
    writeFile(cache / "kestrova/Unrelated-Model/.incomplete/part", "zz");
    // A link is neither followed nor counted.
    const fs::path outside = root.write("keep/precious.bin", std::string(5000, 'p'));
    fs::create_symlink(outside.parent_path(), rnnoise / ".incomplete/linked");

    // Gives 1640. Counting takes no notice of holds, so files in use are included, while removal
    // below leaves them out. The installed model, the unrelated folder and the linked file add
    // nothing, and the lock files are empty.
    EXPECT_EQ(SpeechModels::setupFileBytes(cache), 1000 + 200 + 300 + 50 + 70 + 20);

    // Gives 1500. The 50 and 70 bytes are held by the setup and the transfer, and the 20 bytes of
    // the import are counted as setup files but are not this call's to remove.
    EXPECT_EQ(SpeechModels::removeSetupFiles(cache), 1000 + 200 + 300);
    EXPECT_TRUE(SpeechModels::missing({SpeechModels::asr()}, cache).empty());
    EXPECT_EQ(regularFileBytes(asr), installed);
    EXPECT_FALSE(fs::exists(asrSource.parent_path())) << "its account folder emptied";
    EXPECT_FALSE(fs::exists(rnnoise.parent_path()));
    EXPECT_EQ(root.read("keep/precious.bin"), std::string(5000, 'p'));
    EXPECT_TRUE(fs::exists(diarizerSource / "segmentation/pytorch_model.bin"));
    EXPECT_TRUE(fs::exists(denoiser / ".incomplete/0a1b2c3d-model.safetensors"));
    EXPECT_TRUE(fs::exists(cache / "kestrova/Unrelated-Model/.incomplete/part"));
    EXPECT_EQ(SpeechModels::setupFileBytes(cache), 50 + 70 + 20);

    // Once the setup and the transfer have ended, their files go too.
    converting.reset();
    ::close(transfer);
    EXPECT_FALSE(fs::exists(diarizerSource / ".incomplete")) << "the last holder tidies up";
    // Closing the only descriptor released the transfer's lock, so both sets of files are free
    // now. The import's 20 bytes remain, as the last count shows.
    EXPECT_EQ(SpeechModels::removeSetupFiles(cache), 50 + 70);
    EXPECT_FALSE(fs::exists(diarizerSource));
    EXPECT_FALSE(fs::exists(denoiser));
    EXPECT_EQ(SpeechModels::setupFileBytes(cache), 20);
}

// Two setups of one model (two libraries open) both hold its files; the
// lock file stays until the last of them lets go.
TEST(SpeechModels, ASetupHoldLastsUntilItsLastHolderLetsGo) {
    Folder root("orvo-setup-hold");
    const fs::path folder = root / "models/publisher/repository";
    // Taking the second hold must neither block nor fail while the first exists: holders share the
    // folder and only the clean-up is kept out. Optionals let the test end each hold at a chosen
    // moment.
    std::optional<SpeechSetupHold> first(std::in_place, folder);
    std::optional<SpeechSetupHold> second(std::in_place, folder);
    EXPECT_TRUE(SpeechSetupHold::held(folder));
    first.reset();
    // If the first holder removed the lock file on leaving, the second would be left unprotected
    // and a clean-up could delete files it is still writing.
    EXPECT_TRUE(SpeechSetupHold::held(folder));
    EXPECT_TRUE(fs::exists(folder / ".incomplete/setup.lock"));
    second.reset();
    EXPECT_FALSE(SpeechSetupHold::held(folder));
    EXPECT_FALSE(fs::exists(folder / ".incomplete"));
}

// Whether the thread waits in flock(2), as a setup waits for a lock another
// open file holds.
bool waitingForLock(pid_t thread) {
    // Linux reports what a thread is blocked in through this file. The first field is a system
    // call number only while the thread is blocked; for a running one it is a word, so the read
    // fails. Neither that failure nor a file that cannot be opened gives the number of flock, and
    // the answer is then false.
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    call >> number;
    return number == SYS_flock;
}

// A setup that starts once the clean-up found its folder free, while the
// clean-up deletes it: the setup waits for the deletion, then holds a lock
// file of its own, and what it writes stays; what an earlier run left goes.
TEST(SpeechModels, ASetupBegunWhileTheCleanUpDeletesKeepsItsFiles) {
    struct Case {
        const char* name;
        // A function rather than a path, because each case gets a fresh temporary cache that does
        // not exist yet when the table is built.
        std::function<fs::path(const fs::path&)> folder;  // the setup's
        fs::path leftover;                                // what an earlier run left, in the folder
    };
    const std::vector<Case> cases{
        {"a direct download",
         [](const fs::path& cache) { return SpeechModels::folder(SpeechModels::rnnoise(), cache); },
         ".incomplete/0a1b2c3d-weights_blob.bin"},
        {"a converted model's publisher files",
         [](const fs::path& cache) {
             return SpeechModels::sourceFolder(*SpeechModels::asr().source, cache);
         },
         "model.safetensors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder root("orvo-setup-race");
        const fs::path cache = root / "models";
        const fs::path folder = c.folder(cache);
        writeFile(folder / c.leftover, std::string(100, 'o'));
        const fs::path first = folder / ".incomplete/0a1b2c3d-vocab.json";

        // Zero means the setup has not started. The thread stores its id before it asks for the
        // hold, so the waiting side can watch it while it is blocked.
        std::atomic<pid_t> setupThread{0};
        std::atomic<bool> wrote{false};
        std::thread setup;
        std::vector<fs::path> removed;
        // The callback runs at the critical moment, when the clean-up has chosen a folder but has
        // not finished with it. It starts the setup there and returns only once the setup is
        // blocked or has written, which makes the race happen on every run instead of by luck.
        const std::int64_t freed = SpeechModels::removeSetupFiles(cache, [&](const fs::path& tree) {
            removed.push_back(tree);
            setup = std::thread([&] {
                // The kernel's own thread id is needed, because the entries under /proc are named
                // by it and std::thread::id gives no such number.
                setupThread = static_cast<pid_t>(::syscall(SYS_gettid));
                const SpeechSetupHold hold(folder);
                writeFile(first, "first bytes");
                wrote = true;
            });
            // Either the setup waits for the clean-up, or it has written.
            ASSERT_TRUE(platform::testing::eventually(
                [&] { return wrote || (setupThread != 0 && waitingForLock(setupThread)); }));
        });
        // Joined only after the clean-up has returned. Joining inside the callback would deadlock,
        // since the setup waits for a lock that the clean-up gives up only after the callback
        // ends.
        setup.join();
        EXPECT_EQ(removed.size(), 1u);
        // Only the earlier run's 100 bytes count as freed. A larger number would mean that the new
        // setup's bytes had been swept up too.
        EXPECT_EQ(freed, 100);
        EXPECT_FALSE(fs::exists(folder / c.leftover));
        std::string kept;
        std::getline(std::ifstream(first), kept);
        EXPECT_EQ(kept, "first bytes");
        EXPECT_FALSE(fs::exists(folder / ".incomplete/setup.lock")) << "its holder tidied up";
    }
}

// Writes the model's files so its real loader accepts them; `load` throws
// when it does not.
struct RoundTrip {
    // Points at the catalogue's own entry, not a copy, so the test checks the very list the rest
    // of the program reads.
    const SpeechModels::Model* model;
    std::function<void(const fs::path&)> write;
    std::function<void(const fs::path&)> load;
};

// The recognizer as this computer makes it: its publisher's files
// converted at the catalogue's width.
void writeRecognizer(const fs::path& folder) {
    // The publisher's files go beside the model folder, not inside it, and are deleted afterwards.
    // Anything the loader finds was therefore written by the conversion.
    const fs::path source = folder.parent_path() / "publisher";
    const Qwen3ASR::testing::PublisherCheckpoint checkpoint(
        source, AudioCommon::CheckpointKind::recognizer, true, 5);
    AudioCommon::CheckpointConversion request;
    request.source = source;
    request.target = folder;
    // The width must be the catalogue's, because the load step builds its decoder configuration
    // from the same number and the two have to match.
    request.bits = SpeechModels::asr().source->bits;
    for (const auto& entry : fs::directory_iterator(source))
        request.files.push_back({entry.path().filename().string(), {}, {}});
    ::testing::internal::CaptureStdout();
    Qwen3ASR::CheckpointConverter::convert(request);
    (void)::testing::internal::GetCapturedStdout();
    fs::remove_all(source);
}

// The noise suppressor as this computer makes it from its publisher's
// release.
void writeDenoiser(const fs::path& folder) {
    const SpeechEnhancement::testing::ReleaseFolder release;
    AudioCommon::CheckpointConversion request;
    request.kind = AudioCommon::CheckpointKind::denoiser;
    request.source = release.folder.path();
    // The names come from the catalogue's source list, not from the folder. The conversion thus
    // gets what a real download would bring, and a file absent from that list is not passed on.
    for (const auto& file : SpeechModels::denoiser().source->files)
        request.files.push_back({file.path, {}, {}});
    request.sourceRepository = SpeechModels::denoiser().source->repository;
    request.bits = 0;
    request.target = folder;
    SpeechEnhancement::DeepFilterNet3CheckpointConverter::convert(request);
}

// The speaker models as this computer makes them: the publisher's
// repository converted (at small network sizes, which only the networks'
// own loaders would notice).
void writeCommunity1(const fs::path& folder) {
    const fs::path source = folder.parent_path() / "publisher-speakers";
    ZadidiRIR::testing::writeSpeakerRepository(source);
    AudioCommon::CheckpointConversion request;
    request.kind = SpeechModels::finalDiarizer().source->kind;
    request.source = source;
    request.target = folder;
    request.bits = SpeechModels::finalDiarizer().source->bits;
    // Unlike the other two writers, this one also passes on the size and checksum the catalogue
    // records for each file.
    for (const auto& file : SpeechModels::finalDiarizer().source->files)
        request.files.push_back({file.path, file.size, file.sha256});
    ZadidiRIR::SpeakerCheckpointConverter::convert(request, {}, {},
                                                   ZadidiRIR::testing::speakerTestSizes());
    fs::remove_all(source);
}

// Ties three things together for each model: what a conversion or download writes, what the
// catalogue lists, and what the loader accepts. A change to one of them without the others fails
// here.
TEST(SpeechModels, ListedFilesAreWhatTheLoadersRead) {
    const std::vector<RoundTrip> trips{
        {&SpeechModels::asr(), writeRecognizer,
         [](const fs::path& folder) {
             ::testing::internal::CaptureStdout();
             auto model = Qwen3ASR::Qwen3ASRModel::loadFromFolder(
                 folder, Qwen3ASR::ASRModelSize::small, Qwen3ASR::testing::tinyEncoderConfig(),
                 Qwen3ASR::testing::tinyDecoderConfig(SpeechModels::asr().source->bits));
             (void)::testing::internal::GetCapturedStdout();
             ASSERT_TRUE(model->isLoaded());
         }},
        {&SpeechModels::vad(),
         [](const fs::path& folder) {
             // The publisher's file through the engine's converter, as the app does.
             const fs::path source = folder.parent_path() / "publisher";
             fs::create_directories(source);
             MLXCommon::writeSafeTensors(
                 source / "silero_vad_16k.safetensors",
                 ZadidiRIR::testing::publisherSileroWeights(ZadidiRIR::testing::sileroWeights(3)));
             AudioCommon::CheckpointConversion request;
             request.kind = AudioCommon::CheckpointKind::voiceActivity;
             request.source = source;
             request.target = folder;
             request.files = {{"silero_vad_16k.safetensors", {}, {}}};
             OrvoEngine::LibtorchEngine().convertCheckpoint(request, {}, {});
             fs::remove_all(source);
         },
         [](const fs::path& folder) {
             auto model = ZadidiRIR::SileroVADModel::fromFolder(
                 folder, ZadidiRIR::SileroVADEngine::mlx, SpeechModels::vad().id,
                 ZadidiRIR::testing::noBackend());
             ASSERT_TRUE(model->isLoaded());
         }},
        {&SpeechModels::finalDiarizer(), writeCommunity1,
         [](const fs::path& folder) {
             // Reads the manifest and the PLDA weights it points to, and stops there. The networks
             // were written at small test sizes, which their own loaders would not accept.
             const auto manifest = ZadidiRIR::Community1BundleManifest::load(folder);
             ZadidiRIR::Community1PLDA::load(manifest.resolvedFile(folder, "plda.weights"));
         }},
        {&SpeechModels::denoiser(), writeDenoiser,
         [](const fs::path& folder) {
             (void)SpeechEnhancement::DeepFilterNet3WeightLoader::loadMLX(
                 folder, SpeechEnhancement::DeepFilterNet3Config::defaultConfig());
         }},
        {&SpeechModels::rnnoise(),
         [](const fs::path& folder) {
             writeFile(folder / OrvoPipeline::RNNoiseModel::fileName,
                       OrvoPipeline::synthetic::constantGainWeights(0).text());
         },
         [](const fs::path& folder) {
             OrvoPipeline::RNNoiseModel model(folder / OrvoPipeline::RNNoiseModel::fileName);
         }},
    };
    for (const RoundTrip& trip : trips) {
        SCOPED_TRACE(trip.model->id);
        Folder cache("orvo-roundtrip");
        const fs::path folder = SpeechModels::folder(*trip.model, cache.path());
        trip.write(folder);
        // Asked before loading, so the catalogue has to judge the folder complete from what was
        // written, without help from the loader.
        EXPECT_TRUE(SpeechModels::missing({*trip.model}, cache.path()).empty());
        EXPECT_NO_THROW(trip.load(folder));
        // Takes away one listed file at a time and expects the model to be reported missing. This
        // shows that every entry in the list is really checked, not just the weights.
        for (const std::string& file : trip.model->files) {
            SCOPED_TRACE(file);
            const fs::path path = folder / file;
            // Outside the model's folder but in the same temporary tree, so the rename is a plain
            // move. The file goes back before the next round, which keeps exactly one absent at a
            // time.
            const fs::path aside = cache / "aside";
            fs::rename(path, aside);
            EXPECT_EQ(SpeechModels::missing({*trip.model}, cache.path()),
                      (std::vector{trip.model->id}));
            fs::rename(aside, path);
        }
    }
}

// The front end's models are the loader's own repositories.
TEST(SpeechModels, FrontEndIDsAreTheLoadersAndTheRunnerHasEveryBundlesNetwork) {
    EXPECT_EQ(SpeechModels::rnnoise().id, OrvoSpeech::FrontEndLoader::rnnoiseCacheId);

    auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
    OrvoSpeech::registerSpeechNetworks(*registry);
    const MLXCommon::CoreMLLoader runner(registry);
    // The name each loader asks the runner for, by bundle folder; the
    // streaming diarizer exists only compiled and is known not to run here.
    const std::map<std::string, std::string> askedAs{
        {"segmentation", ZadidiRIR::Community1CoreMLModels::segmentationNetwork},
        {"embedding", ZadidiRIR::Community1CoreMLModels::embeddingNetwork}};
    const std::set<std::string> compiledOnly{"Sortformer_streaming"};
    std::vector<SpeechModels::Model> catalogue{SpeechModels::denoiser(), SpeechModels::rnnoise()};
    catalogue.insert(catalogue.end(), SpeechModels::all().begin(), SpeechModels::all().end());
    // Counts the networks really checked. Without the final comparison the test would pass with
    // nothing tested if the catalogue stopped listing bundles.
    std::size_t bundles = 0;
    for (const auto& model : catalogue) {
        // A set, because one bundle is a folder with several files. For example,
        // "segmentation.mlmodelc/a" and "segmentation.mlmodelc/b" both give the stem
        // "segmentation", which is then looked up once.
        std::set<std::string> stems;
        for (const std::string& file : model.files) {
            const auto slash = file.find('/');
            const fs::path first(file.substr(0, slash));
            // Without a slash the substring above is the whole name, so this condition keeps out a
            // plain file at the top level even if it had the bundle extension.
            if (slash != std::string::npos && first.extension() == ".mlmodelc")
                stems.insert(first.stem().string());
        }
        for (const std::string& stem : stems) {
            if (compiledOnly.contains(stem)) continue;
            ++bundles;
            // A bundle absent from the table is asked for under its own folder name, so a new
            // bundle is checked without an entry unless its loader uses another name.
            const auto asked = askedAs.find(stem);
            EXPECT_TRUE(runner.hasNetwork(model.id, asked == askedAs.end() ? stem : asked->second))
                << model.id << " " << stem;
        }
    }
    EXPECT_EQ(bundles, 2u);  // segmentation, embedding
}

// A model the downloader keeps in the older one-level folder is where the
// catalogue looks too.
TEST(SpeechModels, TheCatalogueLooksWhereTheDownloaderKeepsAModel) {
    Folder root("orvo-legacy");
    const std::map<std::string, std::string> environment{
        {"QWEN3_CACHE_DIR", "  " + root.path().string() + "\n"}};
    ASSERT_EQ(SpeechModels::cacheDirectory(environment), root / "tamrix-speech/models");
    const fs::path cache = root / "tamrix-speech/models";
    const auto& model = SpeechModels::rnnoise();
    // The older layout puts the model directly beside the "models" folder, with the id flattened
    // into a single name.
    const fs::path legacy =
        root / "tamrix-speech" / AudioCommon::HuggingFaceDownloader::sanitizedCacheKey(model.id);
    writeFile(legacy / "model.safetensors", "weights");
    for (const auto& file : model.files) writeFile(legacy / file, "weights");
    // Nothing was written at the two-level path, so the answer depends on what is on disk: the
    // same call gives the newer layout when no older folder holds the model.
    EXPECT_EQ(SpeechModels::folder(model, cache), legacy);
    EXPECT_TRUE(SpeechModels::missing({model}, cache).empty());
    // The downloader takes the folder above "models", while the catalogue takes "models" itself.
    // Hence the parent path, and both must arrive at the same folder.
    EXPECT_EQ(AudioCommon::HuggingFaceDownloader::getCacheDirectory(model.id, cache.parent_path()),
              legacy);
}

// The catalogue is read without the engine module, so it keeps copies of
// the loaders' repositories and file lists; they must stay the loaders' own.
TEST(SpeechModels, TheCatalogueIsTheLoadersOwn) {
    EXPECT_EQ(SpeechModels::asr().id, OrvoEngine::LibtorchEngine::recognizerId);
    std::vector<std::string> converted = SpeechModels::asr().files;
    // The loaders' lists leave out the conversion manifest, which the catalogue adds for converted
    // models. It is taken from a copy before each comparison here; the rest must match in content
    // and order.
    std::erase(converted, std::string(AudioCommon::ConversionManifest::fileName));
    EXPECT_EQ(converted, Qwen3ASR::Qwen3ASRModel::checkpointFiles());
    // The width converted to is the one the loader reads from the id.
    for (const auto* model : {&SpeechModels::asr(), &SpeechModels::largeAsr()})
        EXPECT_EQ(model->source->bits, Qwen3ASR::ASRModelSizes::detectBits(model->id)) << model->id;
    // The variant is worked out from the id's text alone, so renaming the repository could
    // silently select another variant without this check.
    EXPECT_EQ(Qwen3ASR::ForcedAlignerVariants::detect(SpeechModels::forcedAligner().id),
              Qwen3ASR::ForcedAlignerVariant::mlx8bit);
    EXPECT_EQ(SpeechModels::vad().id, ZadidiRIR::SileroVADModel::defaultModelId);
    std::vector<std::string> detector = SpeechModels::vad().files;
    std::erase(detector, std::string(AudioCommon::ConversionManifest::fileName));
    EXPECT_EQ(detector, ZadidiRIR::SileroVADModel::folderFiles(ZadidiRIR::SileroVADEngine::mlx));
    std::vector<std::string> speakers = SpeechModels::finalDiarizer().files;
    std::erase(speakers, std::string(AudioCommon::ConversionManifest::fileName));
    EXPECT_EQ(speakers, ZadidiRIR::Community1BundleManifest::bundleFiles());
    EXPECT_EQ(SpeechModels::finalDiarizer().source->kind, AudioCommon::CheckpointKind::speakers);
    EXPECT_EQ(SpeechModels::denoiser().id,
              SpeechEnhancement::DeepFilterNet3WeightLoader::mlxModelId);
    std::vector<std::string> denoiser = SpeechModels::denoiser().files;
    std::erase(denoiser, std::string(AudioCommon::ConversionManifest::fileName));
    EXPECT_EQ(denoiser, SpeechEnhancement::DeepFilterNet3WeightLoader::mlxFolderFiles());
}

}  // namespace
}  // namespace OrvoCapture
