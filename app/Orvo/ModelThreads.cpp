/*
 * Turns the stored text into a count the machine can use and hands that count to the speech
 * engine. Saving only stores the text; the engine hears of a new choice when applyModelThreads
 * runs.
 */
#include "Orvo/ModelThreads.h"

#include "Log/Log.h"

#include <charconv>
#include <string>
#include <system_error>

namespace Orvo {

int savedModelThreads(const OrvoUI::Model::Settings& settings, int cores) {
    const auto code = settings.string(modelThreadsKey);
    if (!code || code->empty()) return 0;
    int count = 0;
    const char* end = code->data() + code->size();
    const auto [rest, failure] = std::from_chars(code->data(), end, count);
    // On 8 cores "8" gives 8, while "9" and "0" give 0. "4x" parses as 4 but leaves `rest` at the
    // x, short of `end`, so it gives 0 too.
    if (failure != std::errc() || rest != end || count < 1 || count > cores) return 0;
    return count;
}

void saveModelThreads(OrvoUI::Model::Settings& settings, int threads) {
    settings.setString(modelThreadsKey, threads > 0 ? std::to_string(threads) : "auto");
}

int applyModelThreads(const OrvoUI::Model::Settings& settings, OrvoEngine::SpeechEngine& engine,
                      int cores) {
    const int threads = savedModelThreads(settings, cores);
    engine.setModelThreads(threads);
    if (threads > 0) {
        platform::appLogger("models").info("Model threads: {}", platform::pub(threads));
    } else {
        platform::appLogger("models").info("Model threads: automatic");
    }
    return threads;
}

}  // namespace Orvo
