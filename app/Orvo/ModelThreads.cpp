#include "Orvo/ModelThreads.h"

#include "Log/Log.h"

#include <array>
#include <string>

namespace Orvo {

int savedModelThreads(const OrvoUI::Model::Settings& settings) {
    const auto code = settings.string(modelThreadsKey);
    if (code) {
        for (const int count : std::array{1, 2, 4, 8})
            if (*code == std::to_string(count)) return count;
    }
    return 0;
}

int applyModelThreads(const OrvoUI::Model::Settings& settings, OrvoEngine::SpeechEngine& engine) {
    const int threads = savedModelThreads(settings);
    engine.setModelThreads(threads);
    if (threads > 0) {
        platform::appLogger("models").info("Model threads: {}", platform::pub(threads));
    } else {
        platform::appLogger("models").info("Model threads: automatic");
    }
    return threads;
}

}  // namespace Orvo
