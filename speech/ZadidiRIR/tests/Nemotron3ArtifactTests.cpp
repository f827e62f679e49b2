/*
 * Tests the decoding and validation of the Nemotron 3 artifact configuration, and the Core ML
 * backend that loads the artifact folder and runs its two graphs. The configuration tests take a
 * good JSON document, change some keys and check which error comes back. The backend tests write
 * an artifact into a temporary folder and register scripted runners under the two graph names, so
 * the loader hands those to the backend. Through the runners a test sees the inputs a graph
 * receives and chooses its answer. Error kinds and texts are compared exactly, so changing a
 * message means changing it here too.
 */
#include "Nemotron3TestSupport.h"
#include "RunnerStandIn.h"
#include "ZadidiRIR/Nemotron3Artifact.h"
#include "ZadidiRIR/Nemotron3CoreMLBackend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ZadidiRIR {
namespace {

using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using Kind = Nemotron3DiarizationError::Kind;

nlohmann::json goodArtifactConfig() {
    return testing::nemotron3ArtifactConfig();
}

// Hands the error back so that the caller can check both its kind and its text. A JSON exception
// from decoding is not caught here and ends the calling test as a failure.
Nemotron3DiarizationError validationError(const nlohmann::json& json) {
    try {
        Nemotron3ArtifactConfiguration::decode(json.dump()).validate();
    } catch (const Nemotron3DiarizationError& error) {
        return error;
    }
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned. Its runtime kind also differs from the invalidConfiguration the caller expects.
    ADD_FAILURE() << "accepted";
    return Nemotron3DiarizationError::runtime("accepted");
}

TEST(Nemotron3ArtifactConfiguration, AcceptsOnlyThePinnedInt8Geometry) {
    const auto config = Nemotron3ArtifactConfiguration::decode(goodArtifactConfig().dump());
    EXPECT_NO_THROW(config.validate());
    EXPECT_EQ(config.chunkLen, 340);
    EXPECT_EQ(config.quantization.groupSize, 64);
    EXPECT_EQ(config.quantization.mode, "affine");

    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        const char* message;
    };
    const char* checkpoint = "bundle must use the pinned final Nemotron 3 checkpoint";
    const char* geometry = "artifact geometry does not match the supported offline graph";
    const Case cases[] = {
        {"fp16", [](auto& j) { j["dtype"] = "fp16"; }, "only the INT8 export is supported"},
        {"chunk_len 341", [](auto& j) { j["chunk_len"] = 341; }, geometry},
        {"num_layers 30", [](auto& j) { j["num_layers"] = 30; }, geometry},
        {"other model", [](auto& j) { j["model_type"] = "sortformer"; }, checkpoint},
        // The checkpoint is reported first when the geometry is wrong too.
        {"revision and geometry",
         [](auto& j) {
             j["source_revision"] = "a435e9867d79e789e90053f9b6d6834053af564b";
             j["chunk_len"] = 341;
         },
         checkpoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document per case keeps one change from leaking into the next, so the message
        // belongs to this case alone.
        nlohmann::json json = goodArtifactConfig();
        c.change(json);
        const auto error = validationError(json);
        EXPECT_EQ(error.kind(), Kind::invalidConfiguration);
        EXPECT_EQ(error.userDescription(),
                  std::string("Invalid Nemotron 3 artifact configuration: ") + c.message);
    }
}

TEST(Nemotron3ArtifactConfiguration, DecodingNeedsEveryKeyAndTakesCamelCaseToo) {
    nlohmann::json json = goodArtifactConfig();
    json.erase("quantization");
    EXPECT_THROW(Nemotron3ArtifactConfiguration::decode(json.dump()), nlohmann::json::exception);
    // The key itself is required, yet an empty object satisfies it.
    json["quantization"] = nlohmann::json::object();
    const auto empty = Nemotron3ArtifactConfiguration::decode(json.dump());
    // The three members are optionals, so this tests whether they are present, not what they hold.
    // Decoding leaves them unset and leaves it to validate() to judge them.
    EXPECT_FALSE(empty.quantization.groupSize || empty.quantization.bits ||
                 empty.quantization.mode);

    json = goodArtifactConfig();
    json.erase("fifo_len");
    EXPECT_THROW(Nemotron3ArtifactConfiguration::decode(json.dump()), nlohmann::json::exception);
    json["fifoLen"] = 40;
    EXPECT_EQ(Nemotron3ArtifactConfiguration::decode(json.dump()).fifoLen, 40);
    json["fifo_len"] = 41;  // two spellings of one key
    EXPECT_THROW(Nemotron3ArtifactConfiguration::decode(json.dump()), nlohmann::json::exception);

    json = goodArtifactConfig();
    // The number is whole, but JSON text keeps it as 16000.0, which parses as floating point. An
    // integer field refuses that type instead of converting it.
    json["sample_rate"] = 16000.0;
    EXPECT_THROW(Nemotron3ArtifactConfiguration::decode(json.dump()), nlohmann::json::exception);
    EXPECT_THROW(Nemotron3ArtifactConfiguration::decode("[1]"), nlohmann::json::exception);
}

// A Core ML artifact folder whose two graphs are scripted stand-ins.
struct CoreMLArtifact {
    testing::TemporaryFolder folder;
    std::shared_ptr<testing::ScriptedRunner> preencoder =
        std::make_shared<testing::ScriptedRunner>();
    std::shared_ptr<testing::ScriptedRunner> head = std::make_shared<testing::ScriptedRunner>();
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    // Members are initialised in the order they are declared, so the registry has to stand above
    // the loader that is built from it.
    MLXCommon::CoreMLLoader loader{registry};

    CoreMLArtifact() {
        nlohmann::json config = goodArtifactConfig();
        config["quantization"] = nlohmann::json::object();  // the Core ML backend does not read it
        std::ofstream(folder / "config.json") << config.dump();
        // The graph folders can stay empty: the registered factories ignore their arguments and
        // return the scripted runners, so nothing reads a graph from disk.
        std::filesystem::create_directories(folder / "Nemotron3PreEncoder.mlmodelc");
        std::filesystem::create_directories(folder / "Nemotron3Head.mlmodelc");
        writeSilence(2048);
        // The factories capture this, so the fixture has to stay at its address while its loader
        // is in use. Copying or moving it would leave them pointing at the old object.
        registry->registerNetwork("Nemotron3PreEncoder", [this](const auto&, const auto&) {
            return std::static_pointer_cast<MLXCommon::MLModel>(preencoder);
        });
        registry->registerNetwork("Nemotron3Head", [this](const auto&, const auto&) {
            return std::static_pointer_cast<MLXCommon::MLModel>(head);
        });
        // 380 rows of 512 values make the 194560 values of one chunk's embeddings.
        preencoder->answer = [](std::size_t, const MLFeatures&) {
            return MLFeatures{{"chunk_embeddings",
                               MLMultiArray{{1, 380, 512}, std::vector<float>(194560, 0.5f)}}};
        };
        // The head fills both outputs with the packed length it was given, so a test can read from
        // the result which length reached the graph. 684 rows of 80 ms become 684 * 8 = 5472 rows
        // of 10 ms, each with 8 speaker values.
        head->answer = [](std::size_t, const MLFeatures& in) {
            const float v = static_cast<float>(in.at("packed_length").ints().front());
            return MLFeatures{{"speaker_probabilities_10ms",
                               MLMultiArray{{1, 5472, 8}, std::vector<float>(43776, v)}},
                              {"speaker_probabilities_80ms",
                               MLMultiArray{{1, 684, 8}, std::vector<float>(5472, v)}}};
        };
    }

    // Writes the ramp 0, 0.25, 0.5 and so on as raw floats, so element 3 is 0.75 and a shifted or
    // misread file would show. 2048 bytes hold 512 values. Opening the file truncates it, so a
    // test may call this again with another size.
    void writeSilence(std::size_t bytes) const {
        std::string data(bytes, '\0');
        for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
            const float value = 0.25f * static_cast<float>(i / 4);
            std::memcpy(data.data() + i, &value, 4);  // little-endian host
        }
        std::ofstream(folder / "learnable_silence.f32", std::ios::binary) << data;
    }

    Nemotron3CoreMLBackend load() const {
        return Nemotron3CoreMLBackend(loader, folder.path(),
                                      MLXCommon::MLComputeUnits::cpuAndNeuralEngine);
    }

    Nemotron3DiarizationError loadError() const {
        try {
            load();
        } catch (const Nemotron3DiarizationError& error) {
            return error;
        }
        ADD_FAILURE() << "loaded";
        return Nemotron3DiarizationError::runtime("loaded");
    }
};

TEST(Nemotron3CoreMLBackend, LoadsAndRunsBothGraphsWithTheFixedGeometry) {
    CoreMLArtifact artifact;
    Nemotron3CoreMLBackend backend = artifact.load();
    ASSERT_EQ(backend.learnedSilenceEmbedding().size(), 512u);
    EXPECT_EQ(backend.learnedSilenceEmbedding()[3], 0.75f);

    // The flat input holds 3040 mel frames of 128 values, which is 389120, and the backend has to
    // add the leading batch dimension itself.
    const std::vector<float> embeddings = backend.preencode(std::vector<float>(389120, -3.0f));
    EXPECT_EQ(embeddings.size(), 194560u);
    const MLMultiArray& chunk = artifact.preencoder->inputs.at(0).at("chunk");
    EXPECT_EQ(chunk.shape, (std::vector<std::int64_t>{1, 3040, 128}));
    EXPECT_TRUE(chunk.isFloat());

    // 0 and 684 are the two ends of the accepted range: nothing packed, and the input completely
    // filled.
    for (std::int64_t valid : {0, 300, 684}) {
        const Nemotron3HeadOutput out =
            backend.predictHead(std::vector<float>(350208, 0.1f), valid);
        EXPECT_EQ(out.high.size(), 43776u);
        EXPECT_EQ(out.low.size(), 5472u);
        EXPECT_EQ(out.low.front(), static_cast<float>(valid));
    }
    const MLFeatures& in = artifact.head->inputs.back();
    EXPECT_EQ(in.at("packed_embeddings").shape, (std::vector<std::int64_t>{1, 684, 512}));
    EXPECT_EQ(in.at("packed_length").dataType(), MLXCommon::MLMultiArrayDataType::int32);
    EXPECT_EQ(in.at("packed_length").shape, std::vector<std::int64_t>{1});
}

TEST(Nemotron3CoreMLBackend, RefusesWrongInputsBeforeAnyPredictionAndMissingOutputs) {
    CoreMLArtifact artifact;
    Nemotron3CoreMLBackend backend = artifact.load();
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const char* packed = "Core ML head received invalid packed embeddings";
    // The cases sit just outside the accepted input: one value short of 389120, one short of 684 *
    // 512 = 350208, and lengths one past either end of 0 to 684.
    const Case cases[] = {
        {"short chunk", [&] { backend.preencode(std::vector<float>(389119)); },
         "Core ML pre-encoder expects 3040 × 128 values"},
        {"short packed", [&] { backend.predictHead(std::vector<float>(350207), 10); }, packed},
        {"length 685", [&] { backend.predictHead(std::vector<float>(350208), 685); }, packed},
        {"length -1", [&] { backend.predictHead(std::vector<float>(350208), -1); }, packed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "accepted";
        } catch (const Nemotron3DiarizationError& error) {
            EXPECT_EQ(error.kind(), Kind::runtime);
            EXPECT_EQ(error.userDescription(),
                      std::string("Nemotron 3 inference failed: ") + c.message);
        }
    }
    // Runners that recorded no input prove that the checks come before the prediction.
    EXPECT_TRUE(artifact.preencoder->inputs.empty());
    EXPECT_TRUE(artifact.head->inputs.empty());

    // The backend shares the runners with the fixture, so answers replaced after loading take
    // effect on the next call.
    artifact.preencoder->answer = [](std::size_t, const MLFeatures&) { return MLFeatures{}; };
    artifact.head->answer = [](std::size_t, const MLFeatures&) {
        // One of the two tensors is absent and the other has the wrong shape. The expected text
        // shows that the absence is what gets reported.
        return MLFeatures{{"speaker_probabilities_10ms", MLMultiArray{{1}, std::vector<float>{0}}}};
    };
    try {
        backend.preencode(std::vector<float>(389120));
        ADD_FAILURE();
    } catch (const Nemotron3DiarizationError& error) {
        EXPECT_EQ(error.message(), "Core ML pre-encoder did not return chunk_embeddings");
    }
    try {
        backend.predictHead(std::vector<float>(350208), 1);
        ADD_FAILURE();
    } catch (const Nemotron3DiarizationError& error) {
        EXPECT_EQ(error.message(), "Core ML head did not return both probability tensors");
    }
    // A failed prediction passes on unchanged.
    artifact.head->answer = [](std::size_t, const MLFeatures&) -> MLFeatures {
        throw std::out_of_range("graph");
    };
    EXPECT_THROW(backend.predictHead(std::vector<float>(350208), 1), std::out_of_range);
}

TEST(Nemotron3CoreMLBackend, ReportsMissingAndMalformedArtifactsInOrder) {
    {
        CoreMLArtifact artifact;
        // Both graphs are removed at once to pin the order of the checks: the pre-encoder is named
        // first, and the head only once the pre-encoder folder is back.
        std::filesystem::remove_all(artifact.folder / "Nemotron3PreEncoder.mlmodelc");
        std::filesystem::remove_all(artifact.folder / "Nemotron3Head.mlmodelc");
        const auto error = artifact.loadError();
        EXPECT_EQ(error.kind(), Kind::missingArtifact);
        EXPECT_EQ(error.userDescription(),
                  "Nemotron 3 local artifact is missing: " +
                      (artifact.folder / "Nemotron3PreEncoder.mlmodelc").string());
        std::filesystem::create_directories(artifact.folder / "Nemotron3PreEncoder.mlmodelc");
        EXPECT_EQ(artifact.loadError().message(),
                  (artifact.folder / "Nemotron3Head.mlmodelc").string());
    }
    {
        CoreMLArtifact artifact;
        std::filesystem::remove(artifact.folder / "config.json");
        EXPECT_EQ(artifact.loadError().message(), (artifact.folder / "config.json").string());
        // The file now exists but does not parse, so the JSON library's exception comes through
        // instead of the missing-artifact error.
        std::ofstream(artifact.folder / "config.json") << "{";
        EXPECT_THROW(artifact.load(), nlohmann::json::exception);
    }
    {
        CoreMLArtifact artifact;
        // 2044 bytes are 511 floats and 2052 are 513, one value to either side of the required
        // 512.
        for (std::size_t bytes : {2044u, 2052u}) {
            SCOPED_TRACE(bytes);
            artifact.writeSilence(bytes);
            const auto error = artifact.loadError();
            EXPECT_EQ(error.kind(), Kind::invalidConfiguration);
            EXPECT_EQ(error.message(), "learnable_silence.f32 must contain 512 Float32 values");
        }
        std::filesystem::remove(artifact.folder / "learnable_silence.f32");
        EXPECT_EQ(artifact.loadError().message(),
                  (artifact.folder / "learnable_silence.f32").string());
    }
    {
        // No network for the graphs on this build.
        CoreMLArtifact artifact;
        // The artifact folder is complete here, so loading passes the file checks and fails only
        // when it asks the empty registry for the first graph.
        const MLXCommon::CoreMLLoader none(std::make_shared<MLXCommon::MLNetworkRegistry>());
        try {
            Nemotron3CoreMLBackend(none, artifact.folder.path(), MLXCommon::MLComputeUnits::all);
            ADD_FAILURE();
        } catch (const Nemotron3DiarizationError& error) {
            EXPECT_EQ(error.kind(), Kind::runtime);
            EXPECT_EQ(error.message(),
                      "could not load compiled Core ML graph: Model 'Nemotron3PreEncoder' is not "
                      "available on "
                      "this platform");
        }
    }
}

}  // namespace
}  // namespace ZadidiRIR
