/*
 * Checks the settings that come before any inference: the default configuration, the limits on the
 * number of speakers, and the bundle's config.json. The manifest tests start from a valid JSON
 * document, change one or two fields, write it to a temporary folder and compare the description
 * of the error that loading raises. The last test uses symbolic links to check that a name from
 * the manifest resolves only to files within the bundle folder.
 */
#include "TemporaryFolder.h"
#include "ZadidiRIR/Community1BundleManifest.h"
#include "ZadidiRIR/Community1Config.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace ZadidiRIR {
namespace {

using nlohmann::json;

TEST(Community1Config, PresetsAndConstants) {
    const Community1Config& c = Community1Config::defaultConfig();
    // The values are given by position, so reordering the fields of the struct changes what this
    // compares.
    EXPECT_EQ(c, (Community1Config{0.6f, 0.07f, 0.8f, 7.0f, 20, 1e-4f, 0.2f, 1e-7f}));
    // `decltype` of a plain member access gives the type the member was declared with, without the
    // const of `c`.
    static_assert(std::is_same_v<decltype(c.maxIterations), std::int64_t>);
    EXPECT_EQ(Community1Config::framesPerChunk, 589);
    EXPECT_EQ(Community1Config::chunkSamples, 160000);
    // This is 270 samples at 16 kHz; 589 such steps cover about 9.94 s of the 10 s chunk.
    EXPECT_EQ(Community1Config::frameStep, 0.016875f);
    const Community1SpeakerBounds& inferred = Community1SpeakerBounds::inferred();
    // `exact` and `maximum` are optionals, so these checks ask whether a value is present, not
    // whether it is zero.
    EXPECT_FALSE(inferred.exact);
    EXPECT_EQ(inferred.minimum, 1);
    EXPECT_FALSE(inferred.maximum);
    EXPECT_NO_THROW(inferred.validate());
}

TEST(Community1SpeakerBounds, RulesApplyInTheirOrder) {
    struct Case {
        Community1SpeakerBounds bounds;
        const char* error;  // nullptr: valid
    };
    // The fields are exact, minimum, maximum. With {0, 0} both of the first two are wrong and the
    // error is about `exact`, so that one is checked first. {5, 1, 2} is valid: an exact count is
    // not compared with the maximum. {1, 3, 2} fails, so an exact count does not switch off the
    // check of the range.
    const Case cases[] = {
        {{2, 0, std::nullopt}, "minimum must be at least one"},
        {{0, 0, std::nullopt}, "exact must be at least one"},
        {{std::nullopt, 3, 2}, "maximum must not be below minimum"},
        {{std::nullopt, 3, 3}, nullptr},
        {{5, 1, 2}, nullptr},
        {{1, 3, 2}, "maximum must not be below minimum"},
    };
    for (const Case& c : cases) {
        try {
            c.bounds.validate();
            // Reached only when validation does not throw, which is right only for the cases
            // without an error text.
            EXPECT_EQ(c.error, nullptr);
        } catch (const Community1Error& error) {
            // This has to be an ASSERT: the lines below build strings from `c.error`, which is
            // undefined for a null pointer.
            ASSERT_NE(c.error, nullptr) << error.what();
            EXPECT_EQ(error.kind(), Community1Error::Kind::invalidSpeakerBounds);
            EXPECT_EQ(error.message(), c.error);
            EXPECT_EQ(error.errorDescription(),
                      std::string("Invalid Community-1 speaker bounds: ") + c.error);
        }
    }
    EXPECT_EQ(
        Community1Error::inference("clustering", "embedding and segmentation chunk counts differ")
            .errorDescription(),
        "Community-1 clustering inference failed: embedding and segmentation chunk counts differ");
    EXPECT_EQ(Community1Error::invalidBundle("x").errorDescription(),
              "Invalid Community-1 bundle: x");
}

// Parsed anew on each call, so a case can change its copy without affecting the next one. The
// extra "notes" key checks that unknown keys do no harm.
json goodManifest() {
    return json::parse(R"({
      "model_type": "pyannote-community-1-coreml", "sample_rate": 16000,
      "segmentation": {"model": "segmentation.mlmodelc", "input_name": "audio", "output_name": "logits"},
      "embedding": {"model": "embedding.mlmodelc", "waveform_input_name": "waveform",
                    "weights_input_name": "weights", "output_name": "embedding"},
      "plda": {"dimension": 128, "weights": "plda.safetensors"},
      "notes": "extra keys are ignored"})");
}

// Overwrites config.json, so one folder serves all the cases in turn. Returns the full description
// with its prefix, not the bare message, and an empty string when loading succeeds.
std::string loadError(const testing::TemporaryFolder& folder, const json& manifest) {
    std::ofstream(folder / "config.json") << manifest.dump();
    try {
        Community1BundleManifest::load(folder.path());
    } catch (const Community1Error& error) {
        EXPECT_EQ(error.kind(), Community1Error::Kind::invalidBundle);
        return error.errorDescription();
    }
    return "";
}

TEST(Community1BundleManifest, DecodesAndChecksTheBundle) {
    testing::TemporaryFolder folder;
    EXPECT_EQ(loadError(folder, goodManifest()), "");
    const Community1BundleManifest manifest = Community1BundleManifest::load(folder.path());
    EXPECT_EQ(manifest.embedding.weightsInputName, "weights");
    EXPECT_EQ(manifest.plda.weights, "plda.safetensors");
    EXPECT_EQ(manifest.sampleRate, 16000);

    const std::string prefix = "Invalid Community-1 bundle: ";
    // The decoding error quotes the full path, so the expected text has to be built from the
    // temporary folder at run time.
    const std::string undecodable =
        prefix + "could not decode " + (folder / "config.json").string() + ": ";
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::string description;  // a prefix when it ends in ": "
    };
    // Where two fields are wrong, the model type is reported before the rate. A rate of 16000.0
    // fails to decode although its value is right, because JSON integers and real numbers are kept
    // apart. File names must be a single plain component: a separator, ".." and an empty name are
    // refused, and the message gives the dotted key.
    const std::vector<Case> cases = {
        {"rate", [](json& m) { m["sample_rate"] = 8000; },
         prefix + "expected 16000 Hz, got 8000 Hz"},
        {"type before rate",
         [](json& m) {
             m["model_type"] = "other";
             m["sample_rate"] = 8000;
         },
         prefix + "config.json has model_type 'other'"},
        {"plda dimension", [](json& m) { m["plda"]["dimension"] = 256; },
         prefix + "expected 128-dimensional PLDA"},
        {"missing key", [](json& m) { m["embedding"].erase("weights_input_name"); }, undecodable},
        {"rate as a real number", [](json& m) { m["sample_rate"] = 16000.0; }, undecodable},
        {"name as a number", [](json& m) { m["segmentation"]["model"] = 3; }, undecodable},
        {"parent folder", [](json& m) { m["plda"]["weights"] = "../plda.safetensors"; },
         prefix + "config.json key 'plda.weights' must name a file inside the bundle"},
        {"sub folder", [](json& m) { m["segmentation"]["model"] = "a/b"; },
         prefix + "config.json key 'segmentation.model' must name a file inside the bundle"},
        {"dot", [](json& m) { m["embedding"]["model"] = ".."; },
         prefix + "config.json key 'embedding.model' must name a file inside the bundle"},
        {"empty", [](json& m) { m["embedding"]["model"] = ""; },
         prefix + "config.json key 'embedding.model' must name a file inside the bundle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json m = goodManifest();
        c.change(m);
        const std::string description = loadError(folder, m);
        if (c.description.ends_with(": ")) {
            EXPECT_TRUE(description.starts_with(c.description)) << description;
        } else {
            EXPECT_EQ(description, c.description);
        }
    }
    testing::TemporaryFolder empty;
    try {
        // With no config.json in the folder the message is the same as for one that does not
        // decode.
        Community1BundleManifest::load(empty.path());
        ADD_FAILURE() << "loaded";
    } catch (const Community1Error& error) {
        EXPECT_TRUE(
            error.message().starts_with("could not decode " + (empty / "config.json").string()));
    }
    // This is valid JSON, but an array where an object is needed.
    std::ofstream(empty / "config.json") << "[1, 2]";
    EXPECT_THROW(Community1BundleManifest::load(empty.path()), Community1Error);
}

TEST(Community1BundleManifest, FilesResolveOnlyInsideTheBundle) {
    testing::TemporaryFolder outside;
    testing::TemporaryFolder folder;
    std::ofstream(folder / "config.json") << goodManifest().dump();
    std::ofstream(folder / "plda.safetensors") << "x";
    std::ofstream(outside / "secret") << "x";
    // The first argument is the target and the second the link. This link has an acceptable name
    // but leads into the other folder, so checking the name alone would not catch it.
    std::filesystem::create_symlink(outside / "secret", folder / "embedding.mlmodelc");
    std::filesystem::create_symlink(folder / "plda.safetensors", folder / "segmentation.mlmodelc");
    // Loading succeeds although one link leads outside: links are followed only when a file is
    // resolved.
    const Community1BundleManifest manifest = Community1BundleManifest::load(folder.path());
    EXPECT_EQ(manifest.resolvedFile(folder.path(), "plda.weights"),
              std::filesystem::canonical(folder / "plda.safetensors"));
    // A link that stays within the bundle is accepted, and the result is the file it points to,
    // not the link. Both sides are canonical paths because the temporary folder may itself be
    // reached through a link.
    EXPECT_EQ(manifest.resolvedFile(folder.path(), "segmentation.model"),
              std::filesystem::canonical(folder / "plda.safetensors"));
    try {
        manifest.resolvedFile(folder.path(), "embedding.model");
        ADD_FAILURE() << "resolved";
    } catch (const Community1Error& error) {
        EXPECT_EQ(error.message(), "config.json key 'embedding.model' leads outside the bundle");
    }
}

}  // namespace
}  // namespace ZadidiRIR
