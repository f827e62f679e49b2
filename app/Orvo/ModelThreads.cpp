#include "Orvo/ModelThreads.h"

#include "Log/Log.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/ThreadBudget.h"

#include <array>
#include <string>

namespace Orvo {

int savedModelThreads(const OrvoUI::Model::Settings& settings, int automatic) {
    const auto code = settings.string(modelThreadsKey);
    if (code) {
        for (const int count : std::array{1, 2, 4, 8})
            if (*code == std::to_string(count)) return count;
    }
    return automatic;
}

int applyModelThreads(const OrvoUI::Model::Settings& settings) {
    // The topology does not change while the app runs.
    static const int automatic = MLXCommon::automaticModelThreads(MLXCommon::physicalCores());
    const int threads = savedModelThreads(settings, automatic);
    const MLXCommon::ThreadBudget budget = MLXCommon::splitModelThreads(threads);
    MLXCommon::configureThreadBudget(budget);
    // Model work outside both shares (translation, the earlier speaker
    // engine) stays within the budget too.
    MLXCommon::configureTensorThreads(threads);
    platform::appLogger("models").info(
        "Model threads: {} for the recognizer, {} for the speaker models",
        platform::pub(budget.recognizer), platform::pub(budget.speakers));
    return threads;
}

}  // namespace Orvo
