// A model converted on this computer, downloaded from its publisher through
// a loopback hub: the pins that refuse a listing or a body before anything
// is written, the revision and hashes the conversion records, and the
// publisher's files kept across a failed or cancelled conversion.

#include "Orvo/SpeechModelSource.h"

#include "AudioCommon/ConversionManifest.h"
#include "DownloadTestSupport.h"
#include "MLXCommon/ConversionError.h"
#include "ModelBundleFixtures.h"
#include "Qwen3ASR/CheckpointConverter.h"
#include "Qwen3TestSupport.h"
#include "RetryPauses.h"

#include "Error/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace Orvo {
namespace {

namespace fs = std::filesystem;
using AudioCommon::testing::FakeHub;
using AudioCommon::testing::ScopedEnv;
using AudioCommon::testing::TemporaryFolder;
using OrvoCapture::SpeechModels::Model;
using OrvoCapture::SpeechModels::PublisherSource;
using OrvoUI::Model::SpeechModelItem;
using OrvoUI::Model::SpeechModelSources;

using Qwen3ASR::testing::convertQuietly;

// Runs the speech model download end to end against a loopback hub, with conversion as its last
// step. A test builds a model, has it planned from the hub's listing, then hands the plan to the
// download, which fetches the files, calls a converter and returns one item per model. Plans are
// made anew after a run, because a plan records what the cache held when it was listed. The
// fixtures share one cache folder and one hub within a test, so the hub's request log and the
// files on disk carry over from one run to the next.
class SpeechModelPublisher : public ::testing::Test {
  protected:
    // The checkpoint is written to disk first and then read back into the hub, so the publisher
    // folder stays as the reference that the recorded hashes are compared with later. The hub's
    // third argument is true for the safetensors shards and false for their index and the
    // companion files.
    SpeechModelPublisher() {
        const Qwen3ASR::testing::PublisherCheckpoint checkpoint(
            publisherFiles.path(), AudioCommon::CheckpointKind::recognizer, true, 21);
        for (const auto& entry : fs::directory_iterator(publisherFiles.path()))
            hub.addFile(entry.path().filename().string(),
                        AudioCommon::testing::readFile(entry.path()),
                        entry.path().extension() == ".safetensors");
    }

    // Starts from the catalogue's recognizer and swaps the source alone, so the target folder and
    // the name's prefix still come from the catalogue while the pins are the test's own.
    Model model(PublisherSource source) const {
        Model made = OrvoCapture::SpeechModels::asr();
        made.source = std::move(source);
        return made;
    }
    // No revision and an empty file list leave nothing to compare a listing with. The 8 comes back
    // as the manifest's bits and as "8-bit" in the item's name.
    PublisherSource unpinned() const {
        return {"Qwen/Qwen3-ASR-0.6B", std::nullopt, {}, AudioCommon::CheckpointKind::recognizer, 8,
                "Qwen3-ASR 0.6B"};
    }
    // The empty list of delays means one try and no pause: the number of tries is the number of
    // delays plus one. Leaving the delays as nullopt would bring in the app's own pauses, on a
    // real clock.
    SpeechModelSource::Plan plan(const Model& wanted) const {
        return SpeechModelSource::plan({wanted}, {hub.endpoint(), "kestrova"}, cache.path(),
                                       AudioCommon::DownloadContext::standard(),
                                       std::vector<std::int64_t>{});
    }
    // The same stop token reaches the transfers through the context and the converter through its
    // last parameter. The default token has no stop source behind it, so such a run can't be
    // cancelled.
    SpeechModelSources run(const SpeechModelSource::Plan& listed,
                           const SpeechModelConversion::Converter& convert = convertQuietly,
                           std::stop_token stop = {}) {
        return SpeechModelSource::download(listed, cache.path(),
                                           AudioCommon::DownloadContext::standard(stop), {},
                                           std::vector<std::int64_t>{}, convert);
    }
    // File bodies are asked for under "/resolve/", so listings are left out of the count. The
    // hub's log grows for the whole test, which is why callers compare with an earlier count or
    // expect zero before the first fetch.
    std::size_t fileRequests() const {
        std::size_t count = 0;
        for (const auto& request : hub.requests())
            if (request.path.find("/resolve/") != std::string::npos) ++count;
        return count;
    }
    // Where the converted model ends up. It is a different folder from downloads(), which holds
    // the publisher's files until a conversion has succeeded.
    fs::path target(const Model& wanted) const {
        return OrvoCapture::SpeechModels::folder(wanted, cache.path());
    }
    fs::path downloads() const { return cache.path() / "Qwen" / "Qwen3-ASR-0.6B"; }

    // Clears the endpoint and both token variables, so that a developer's own settings can't send
    // the test to another hub or add a token. As the first member it is set before the hub starts
    // and restored after the hub is gone.
    ScopedEnv env{{"HF_ENDPOINT", std::nullopt},
                  {"HF_TOKEN", std::nullopt},
                  {"HUGGING_FACE_HUB_TOKEN", std::nullopt}};
    TemporaryFolder publisherFiles;
    FakeHub hub;
    TemporaryFolder cache;
};

// Follows one model through plan, download, conversion and a second plan. With no pin given, the
// revision in the manifest can only be the one the listing brought, so the same value is expected
// in the plan and in the manifest.
TEST_F(SpeechModelPublisher, UnpinnedTakesTheHubsRevisionAndRecordsWhatWasConverted) {
    const Model wanted = model(unpinned());
    const auto listed = plan(wanted);
    // Asserted rather than expected, because the lines below index the first entry and would read
    // past the end of an empty list.
    ASSERT_EQ(listed.entries.size(), 1u);
    EXPECT_FALSE(listed.entries[0].problem);
    EXPECT_EQ(listed.entries[0].repository, "Qwen/Qwen3-ASR-0.6B");
    EXPECT_EQ(listed.entries[0].revision, "c0ffee0000000000000000000000000000000001");
    // The shards with their index and the four companion files.
    EXPECT_EQ(listed.entries[0].files.size(), 7u);

    const SpeechModelSources done = run(listed);
    ASSERT_EQ(done.items.size(), 1u);
    EXPECT_EQ(done.items[0].state, SpeechModelItem::State::installed) << done.items[0].result;
    EXPECT_EQ(done.items[0].name, "Speech recognizer \u00b7 Qwen3-ASR 0.6B \u00b7 8-bit");
    EXPECT_TRUE(OrvoCapture::SpeechModels::missing({wanted}, cache.path()).empty());
    const auto manifest = AudioCommon::readConversionManifest(target(wanted));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->sourceRepository, "Qwen/Qwen3-ASR-0.6B");
    EXPECT_EQ(manifest->revision, "c0ffee0000000000000000000000000000000001");
    EXPECT_EQ(manifest->bits, 8);
    ASSERT_EQ(manifest->sourceFiles.size(), 7u);
    // The recorded hashes are checked against the publisher folder and not against the cache,
    // since the cached copies are deleted once the model is installed.
    for (const auto& file : manifest->sourceFiles)
        EXPECT_EQ(file.sha256, AudioCommon::testing::sha256Hex(AudioCommon::testing::readFile(
                                   publisherFiles.path() / file.path)))
            << file.path;
    // Installed, the publisher's files are gone and nothing is listed again.
    EXPECT_FALSE(fs::exists(downloads()));
    const auto again = plan(wanted);
    EXPECT_TRUE(again.entries[0].installed);
    // A plan can be shown without being run: its sources() already give the installed state for a
    // model found in place.
    EXPECT_EQ(again.sources().items[0].state, SpeechModelItem::State::installed);
}

// Pins are checked at two points. The plan compares them with the listing and sets the entry's
// problem; the download compares the body with its hash. The cases cover both, and in both the
// item fails and no target folder appears.
TEST_F(SpeechModelPublisher, PinsRefuseADisagreeingListingOrBodyBeforeAnythingIsWritten) {
    // Sixty-four hex digits, so it has the form of a SHA-256 and is refused for its value, not for
    // its length.
    const std::string lie = std::string(64, 'a');
    struct Case {
        const char* name;
        // Takes the hub as well as the source, because the last case has to change what the hub
        // lists along with the pin.
        std::function<void(PublisherSource&, FakeHub&)> pin;
        std::string expected;  // in the entry's problem or the item's result
        // Chooses where the message is looked for: in the plan's entry when the listing was
        // refused, in the item's result when the body was.
        bool refusedByListing;
    };
    // The order matters. The listing cases expect a request count of zero over the hub's whole
    // log, so they must run before the case that fetches files. That last case also changes the
    // hub's listed hash, and nothing puts it back afterwards.
    const std::vector<Case> cases = {
        {"another revision",
         [](PublisherSource& s, FakeHub&) {
             s.revision = "0123456789abcdef0123456789abcdef01234567";
         },
         "another revision", true},
        {"another size",
         [](PublisherSource& s, FakeHub&) {
             // Pins the size and leaves the hash open, so the size alone decides the refusal.
             s.files = {{"config.json", 999, std::nullopt}};
         },
         "another size: config.json", true},
        {"another hash",
         [&](PublisherSource& s, FakeHub&) {
             s.files = {{"model-00001-of-00002.safetensors", std::nullopt, lie}};
         },
         "another hash: model-00001-of-00002.safetensors", true},
        {"a body that is not what the listing and the pin say",
         [&](PublisherSource& s, FakeHub& h) {
             // Listing and pin are given the same false hash, so the plan finds no disagreement
             // and lets the entry through. The mismatch then shows when the fetched shard is
             // hashed.
             h.setListedSha256("model-00002-of-00002.safetensors", lie);
             s.files = {{"model-00002-of-00002.safetensors", std::nullopt, lie}};
         },
         "wrong hash", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublisherSource source = unpinned();
        c.pin(source, hub);
        const Model wanted = model(source);
        const auto listed = plan(wanted);
        // The download runs even for a refused plan, to show that an entry with a problem turns
        // into a failed item without a file being requested.
        const SpeechModelSources done = run(listed);
        if (c.refusedByListing) {
            ASSERT_TRUE(listed.entries[0].problem);
            EXPECT_NE(listed.entries[0].problem->find(c.expected), std::string::npos)
                << *listed.entries[0].problem;
            EXPECT_EQ(fileRequests(), 0u);
        } else {
            EXPECT_NE(done.items[0].result.find(c.expected), std::string::npos)
                << done.items[0].result;
        }
        EXPECT_EQ(done.items[0].state, SpeechModelItem::State::failed);
        EXPECT_FALSE(fs::exists(target(wanted)));
        EXPECT_FALSE(fs::exists(downloads() / "model-00002-of-00002.safetensors"));
    }
}

// A 401 or 403 is told apart from other failures: it gives the conditions text and the page to
// open, whether the listing or a file was refused. The 500 case is the contrast, with an empty
// page and no word of conditions.
TEST_F(SpeechModelPublisher, AClosedRepositorySaysWhichAndOffersItsPage) {
    const std::string closed = "Qwen/Qwen3-ASR-0.6B needs you to accept its conditions on the hub";
    struct Case {
        const char* name;
        std::function<void(FakeHub::Behaviour&)> refuse;
        bool conditions;
    };
    const std::vector<Case> cases = {
        {"a listing answered 403",
         [](FakeHub::Behaviour& b) {
             // Far more failures than the single listing this case makes, so the refusal can't run
             // out before the plan is done.
             b.listingFailuresLeft = 100;
             b.listingStatus = 403;
         },
         true},
        {"a listing answered 401",
         [](FakeHub::Behaviour& b) {
             b.listingFailuresLeft = 100;
             b.listingStatus = 401;
         },
         true},
        {"a file answered 403", [](FakeHub::Behaviour& b) { b.statusForPath["config.json"] = 403; },
         true},
        {"a listing answered 500",
         [](FakeHub::Behaviour& b) {
             b.listingFailuresLeft = 100;
             b.listingStatus = 500;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The behaviour is reset before the case's own refusal is applied. Otherwise the listing
        // failures left over from one case would hide the file refusal of a later one.
        hub.configure([&](FakeHub::Behaviour& b) {
            b = FakeHub::Behaviour{};
            c.refuse(b);
        });
        const Model wanted = model(unpinned());
        const SpeechModelSources done = run(plan(wanted));
        const SpeechModelItem& item = done.items[0];
        EXPECT_EQ(item.state, SpeechModelItem::State::failed);
        if (c.conditions) {
            EXPECT_EQ(item.result, closed);
            EXPECT_EQ(item.conditionsPage, hub.endpoint() + "/Qwen/Qwen3-ASR-0.6B");
            // The set-up's failure names the repository, its page and the token.
            const std::string message = OrvoUI::Model::failureMessage(done).value_or("");
            EXPECT_NE(message.find(closed), std::string::npos) << message;
            EXPECT_NE(message.find(item.conditionsPage), std::string::npos) << message;
            EXPECT_NE(message.find("hub access token"), std::string::npos) << message;
            // Advice about the connection would mislead here, since the hub did answer and access
            // is what is lacking.
            EXPECT_EQ(message.find("Check the connection"), std::string::npos) << message;
        } else {
            EXPECT_EQ(item.conditionsPage, "");
            EXPECT_EQ(item.result.find("conditions"), std::string::npos) << item.result;
        }
        EXPECT_FALSE(fs::exists(target(wanted)));
    }
}

// Three runs share one cache: a conversion that throws, one cancelled part-way, and one that
// succeeds. The request count taken after the first must still hold after the last, which shows
// that neither later run fetched a file again.
TEST_F(SpeechModelPublisher, AFailedOrCancelledConversionKeepsTheDownloadForTheRetry) {
    const Model wanted = model(unpinned());
    // A conversion that fails names its cause and keeps what was fetched.
    const SpeechModelSources failed = run(plan(wanted), [](const auto&, const auto&, auto) {
        throw MLXCommon::ConversionError::unsupportedTensor("model.norm.weight", "is odd");
    });
    EXPECT_EQ(failed.items[0].state, SpeechModelItem::State::failed);
    // The message names the tensor but drops the detail given to the error, so "is odd" doesn't
    // appear in it.
    EXPECT_EQ(failed.items[0].result,
              "couldn\u2019t convert: the checkpoint has a tensor Orvo can\u2019t convert: "
              "model.norm.weight");
    EXPECT_FALSE(fs::exists(target(wanted)));
    const std::size_t fetched = fileRequests();
    EXPECT_EQ(fetched, 7u);

    // Cancelled half-way through the conversion: nothing of it is left.
    std::stop_source stop;
    // Cancelling leaves download() as an exception and not as a failed item, so there is no result
    // to inspect and the checks go to the disk.
    EXPECT_THROW(run(
                     plan(wanted),
                     [&](const auto& request, const auto& progress, std::stop_token token) {
                         convertQuietly(
                             request,
                             [&](double f) {
                                 // Progress is passed on before the stop is asked for, and the
                                 // threshold of 0.6 lets the conversion get well under way first.
                                 // A stop at the start would not show that partly written output
                                 // is removed.
                                 progress(f);
                                 if (f > 0.6) stop.request_stop();
                             },
                             token);
                     },
                     stop.get_token()),
                 platform::CancellationError);
    EXPECT_FALSE(fs::exists(target(wanted)));
    // Looks at the target's parent too, because unfinished output could sit beside the target
    // under another name. The publisher's files, still kept at this point, are in a different
    // folder and don't show up here.
    for (const auto& entry : fs::directory_iterator(target(wanted).parent_path()))
        ADD_FAILURE() << "left behind: " << entry.path();

    // The retry converts from the files already here, fetching none again.
    const auto retried = plan(wanted);
    EXPECT_EQ(retried.presentBytes(), retried.totalBytes());
    const SpeechModelSources done = run(retried);
    EXPECT_EQ(done.items[0].state, SpeechModelItem::State::installed) << done.items[0].result;
    EXPECT_EQ(fileRequests(), fetched);
}

// The clean-up of setup files leaves the publisher's files alone while they
// are fetched and converted, and takes them once a conversion failed.
TEST_F(SpeechModelPublisher, TheCleanUpWaitsForTheConversionThenTakesWhatItLeft) {
    const Model wanted = model(unpinned());
    // Starts at -1 so that the expected 0 proves the converter ran and the clean-up answered; a
    // start at 0 would pass without either.
    std::int64_t freedMeanwhile = -1;
    std::int64_t countedMeanwhile = 0;
    const SpeechModelSources failed =
        run(plan(wanted), [&](const auto&, const auto&, std::stop_token) {
            // Counting and removing differ while the setup is running: the bytes are counted in
            // full, yet the removal that follows takes none of them.
            countedMeanwhile = OrvoCapture::SpeechModels::setupFileBytes(cache.path());
            freedMeanwhile = OrvoCapture::SpeechModels::removeSetupFiles(cache.path());
            throw MLXCommon::ConversionError::unsupportedTensor("model.norm.weight", "is odd");
        });
    EXPECT_EQ(failed.items[0].state, SpeechModelItem::State::failed);
    EXPECT_EQ(freedMeanwhile, 0);
    const auto listed = plan(wanted);
    EXPECT_EQ(listed.presentBytes(), listed.totalBytes()) << "all kept for the retry";
    EXPECT_EQ(countedMeanwhile, listed.totalBytes());
    EXPECT_FALSE(fs::exists(downloads() / ".incomplete")) << "no lock file outlives the setup";

    EXPECT_EQ(OrvoCapture::SpeechModels::removeSetupFiles(cache.path()), listed.totalBytes());
    EXPECT_FALSE(fs::exists(downloads()));
    EXPECT_EQ(plan(wanted).presentBytes(), 0);
}

// A publisher's files go through the same few retries as a ready model's,
// and the item shows each pause; the failure then names the conversion's
// next step, not the host, once its files are whole.
TEST_F(SpeechModelPublisher, RetriesAreTheAppsFewAndShownAndAFailedConversionNeedsNoHost) {
    const Model wanted = model(unpinned());
    hub.configure([](FakeHub::Behaviour& b) { b.statusForPath["config.json"] = 503; });
    auto clock = std::make_shared<platform::ManualClock>();
    auto context = AudioCommon::DownloadContext::standard();
    context.clock = clock;
    const auto listed = plan(wanted);
    const testing::PausedRun run =
        testing::runThroughPauses(*clock, {10, 30}, [&](const SpeechModelSource::Report& report) {
            // With nullopt for the delays the app's own two pauses apply, 10 and 30 seconds. Two
            // pauses make three tries, hence "2 of 3" and "3 of 3", and the clock ends at 40.
            return SpeechModelSource::download(listed, cache.path(), context, report, std::nullopt,
                                               convertQuietly);
        });
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.shown, (std::vector<std::string>{"Retrying in 10 s\u2026 (2 of 3)",
                                                   "Retrying in 30 s\u2026 (3 of 3)"}));
    EXPECT_EQ(run.done->items[0].state, SpeechModelItem::State::failed);
    EXPECT_DOUBLE_EQ(clock->now(), 40.0);

    hub.configure([](FakeHub::Behaviour& b) { b = FakeHub::Behaviour{}; });
    // The local variable run hides the fixture's method of that name, so the call needs this->.
    SpeechModelSources failed = this->run(plan(wanted), [](const auto&, const auto&, auto) {
        throw MLXCommon::ConversionError::unsupportedTensor("model.norm.weight", "is odd");
    });
    // The added full stop must not be doubled: the expected message has a single one between the
    // tensor's name and "Try again".
    failed.items[0].result += ".";  // a cause that ends its own sentence
    EXPECT_EQ(OrvoUI::Model::failureMessage(failed),
              "Couldn\u2019t download " + failed.items[0].name +
                  ": couldn\u2019t convert: the checkpoint has a tensor Orvo can\u2019t "
                  "convert: model.norm.weight. Try again, or use a folder that holds the models.");
}

// The voice detector's publisher release on a package index, served at a
// fixed address of a loopback server: the archive fetched on its pins, the
// one member taken out and handed to the conversion with its own pins.
class SpeechModelPackage : public ::testing::Test {
  protected:
    static constexpr const char* address =
        "/pypi/silero-vad/resolve/main/silero_vad-6.3-py3-none-any.whl";
    // The text needn't be a real model, because the recording converter just reads it back. Its 21
    // bytes give the member's pinned size.
    const std::string onnx = "the publisher's model";

    // The archive holds three members, two of them in the same data folder, so a correct result
    // shows that the one wanted was picked by its name.
    SpeechModelPackage() {
        archive = bundlefixtures::zipBytes(scratch.path() / "release.zip",
                                           {{"silero_vad/__init__.py", ""},
                                            {"silero_vad/data/silero_vad.onnx", onnx},
                                            {"silero_vad/data/silero_vad.jit", "another format"}});
        hub.addFile("silero_vad-6.3-py3-none-any.whl", archive);
        // The user's own hub, which the token may go to; the release on it
        // still gets none.
        env.set("HF_ENDPOINT", hub.endpoint());
    }

    // Without arguments the pins match the archive built above. Passing a hash or a size breaks
    // that one pin and leaves the others true, so a case fails for a single reason. Any negative
    // size means the real one.
    Model pinned(std::optional<std::string> archiveHash = std::nullopt,
                 std::int64_t memberSize = -1) const {
        Model made = OrvoCapture::SpeechModels::vad();
        auto& package = *made.source->package;
        package.url = hub.endpoint() + address;
        package.size = static_cast<std::int64_t>(archive.size());
        package.sha256 = archiveHash.value_or(AudioCommon::testing::sha256Hex(archive));
        package.memberSize = memberSize >= 0 ? memberSize : static_cast<std::int64_t>(onnx.size());
        package.memberSha256 = AudioCommon::testing::sha256Hex(onnx);
        return made;
    }
    SpeechModelSources run(const Model& wanted) {
        const auto listed =
            SpeechModelSource::plan({wanted}, {hub.endpoint(), "kestrova"}, cache.path(),
                                    AudioCommon::DownloadContext::standard());
        return SpeechModelSource::download(
            listed, cache.path(), AudioCommon::DownloadContext::standard(), {},
            std::vector<std::int64_t>{},
            [this](const AudioCommon::CheckpointConversion& request, const auto&, auto) {
                requests.push_back(request);
                handed.push_back(
                    AudioCommon::testing::readFile(request.source / "silero_vad.onnx"));
            });
    }
    fs::path downloads() const { return cache.path() / "snakers4" / "silero-vad"; }

    // A token is set on purpose here. Without one, the empty authorization expected on the
    // archive's request would prove nothing.
    ScopedEnv env{{"HF_ENDPOINT", std::nullopt},
                  {"HF_TOKEN", "hf_secret"},
                  {"HUGGING_FACE_HUB_TOKEN", std::nullopt}};
    TemporaryFolder scratch;
    TemporaryFolder cache;
    FakeHub hub;
    std::string archive;
    std::vector<AudioCommon::CheckpointConversion> requests;
    std::vector<std::string> handed;
};

TEST_F(SpeechModelPackage, ThePinnedArchiveIsFetchedAndItsMemberConverted) {
    const Model wanted = pinned();
    const SpeechModelSources done = run(wanted);
    ASSERT_EQ(done.items.size(), 1u);
    EXPECT_EQ(done.items[0].state, SpeechModelItem::State::installed) << done.items[0].result;
    EXPECT_EQ(done.items[0].name, "Voice detection \u00b7 Silero VAD 6.3");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, AudioCommon::CheckpointKind::voiceActivity);
    // The converter gets the member under its bare file name, without its folder in the archive,
    // along with the size and hash it is pinned to.
    EXPECT_EQ(requests[0].files, (std::vector<AudioCommon::CheckpointConversion::SourceFile>{
                                     {"silero_vad.onnx", static_cast<std::int64_t>(onnx.size()),
                                      AudioCommon::testing::sha256Hex(onnx)}}));
    EXPECT_EQ(handed, std::vector<std::string>{onnx});
    // One request, at the pinned address, without the hub's token; nothing
    // was listed on the hub.
    const auto seen = hub.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, address);
    EXPECT_EQ(seen[0].authorization, "");
    // Converted, the release is gone.
    EXPECT_FALSE(fs::exists(downloads()));
}

// The first case stops at the archive's hash. The second passes that check and stops at the
// member, pinned to 3 bytes where the archive holds 21. The recorded requests are shared by both
// cases and must still be empty after the second.
TEST_F(SpeechModelPackage, AnArchiveOrMemberOffItsPinsIsRefusedBeforeAnythingIsConverted) {
    struct Case {
        const char* what;
        Model wanted;
        std::string result;
    };
    const std::vector<Case> cases{
        {"another hash", pinned(std::string(64, 'a')), "wrong hash"},
        {"a member of another size", pinned(std::nullopt, 3),
         "damaged release: the member is not of its expected size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpeechModelSources done = run(c.wanted);
        EXPECT_EQ(done.items[0].state, SpeechModelItem::State::failed);
        EXPECT_NE(done.items[0].result.find(c.result), std::string::npos) << done.items[0].result;
        EXPECT_TRUE(requests.empty());
        EXPECT_FALSE(fs::exists(OrvoCapture::SpeechModels::folder(c.wanted, cache.path())));
        EXPECT_FALSE(fs::exists(downloads() / "silero_vad.onnx"));
    }
    // A body off its hash is not kept for a retry.
    EXPECT_FALSE(fs::exists(downloads() / "silero_vad-6.3-py3-none-any.whl") &&
                 AudioCommon::testing::readFile(downloads() / "silero_vad-6.3-py3-none-any.whl") !=
                     archive);
}

}  // namespace
}  // namespace Orvo
