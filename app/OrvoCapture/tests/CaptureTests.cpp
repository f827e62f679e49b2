#include "OrvoCapture/Capture.h"
#include "OrvoCapture/SpeechModels.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace OrvoCapture {
namespace {

using OrvoUI::Model::NoiseFilter;

TEST(Capture, IsEnabledTable) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool enabled;
    };
    const Case cases[] = {
        {{}, true},
        {{{"ORVO_SAMPLE", "YES"}}, false},
        {{{"ORVO_SAMPLE", "True"}}, false},
        {{{"ORVO_SAMPLE", "1"}}, false},
        {{{"ORVO_SAMPLE", "YES"}, {"ORVO_LIVE", "1"}}, true},
        {{{"ORVO_SAMPLE", "yes"}, {"ORVO_LIVE", "no"}}, false},
        {{{"ORVO_SAMPLE", "0"}}, true},
        {{{"ORVO_SAMPLE", ""}}, true},
        {{{"ORVO_SAMPLE", " yes"}}, true},
        {{{"ORVO_SAMPLE", "on"}}, true},
        {{{"ORVO_LIVE", "TRUE"}}, true},
        {{{"orvo_sample", "yes"}}, true},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [name, value] : c.environment) trace += name + "=" + value + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(Capture::isEnabled(c.environment), c.enabled);
    }
}

TEST(Capture, RNNoiseIsOfferedOnlyWithAllItsWeights) {
    platform::testing::TemporaryFolder cache("orvo-capture");
    EXPECT_EQ(Capture::offeredNoiseFilters(cache.path()), std::nullopt);

    const auto& model = SpeechModels::rnnoise();
    ASSERT_FALSE(model.files.empty());
    const auto folder = SpeechModels::folder(model, cache.path());
    std::filesystem::create_directories(folder);
    for (const auto& file : model.files) std::ofstream(folder / file) << "weights";
    // An empty file is no weights.
    std::ofstream(folder / model.files.back(), std::ios::trunc).close();
    EXPECT_EQ(Capture::offeredNoiseFilters(cache.path()), std::nullopt);
    std::ofstream(folder / model.files.back()) << "weights";
    EXPECT_EQ(Capture::offeredNoiseFilters(cache.path()),
              (std::vector<NoiseFilter>{NoiseFilter::off, NoiseFilter::deepFilterNet,
                                        NoiseFilter::rnnoise}));
}

}  // namespace
}  // namespace OrvoCapture
