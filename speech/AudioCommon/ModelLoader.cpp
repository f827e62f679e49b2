/*
 * Runs the loaders of a list of model specs and merges their progress into one weighted fraction.
 * load starts the group-0 specs on a thread each, joins them, then runs the others in turn on the
 * calling thread. Each goes through loadOne, which adds the model's weight to the shared LoadState
 * once its loader returns. Finished models are sorted by type into a ModelSet at the end, so a
 * failure yields no partial set.
 */
#include "AudioCommon/ModelLoader.h"

#include "AudioCommon/AudioLog.h"

#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace AudioCommon {

namespace {

const platform::Logger& modelLoaderLog() {
    static const platform::Logger logger(std::string(AudioLog::audioSubsystem), "ModelLoader");
    return logger;
}

// Wraps a typed loader so that its shared_ptr converts to the matching variant alternative,
// letting specs of different kinds share one list.
template <class T>
ModelSpec::Loader erase(ModelSpec::TypedLoader<T> typed) {
    return [typed = std::move(typed)](const ModelLoadProgress& progress,
                                      std::stop_token stop) -> ModelSpec::LoadedModel {
        return typed(progress, std::move(stop));
    };
}

// Shared by the group-0 workers. The total is constant and needs no lock; completed changes, so it
// is read and written under the lock.
struct LoadState {
    explicit LoadState(double total) : totalWeight(total) {}

    const double totalWeight;
    double completed = 0;
    std::mutex lock;

    double completedWeight() {
        std::lock_guard guard(lock);
        return completed;
    }
};

using NamedModel = std::pair<std::string, ModelSpec::LoadedModel>;

ModelSpec::LoadedModel loadOne(const ModelSpec& spec, LoadState& state,
                               const ModelLoadProgress& onProgress, std::stop_token stop) {
    const std::string& name = spec.name();
    modelLoaderLog().info("Loading {}...", name);
    onProgress(state.completedWeight() / state.totalWeight, name + "...");

    const double weight = spec.weight();
    // Captures locals by reference, so a loader must not call it after returning. With all three
    // kinds (total 36), VAD finished and ASR half done, it reports (0.5 * 15 + 1) / 36, about
    // 0.24. Unfinished work of other models is not counted.
    ModelLoadProgress own = [&](double fraction, const std::string& status) {
        const std::string text = status.empty() ? name : name + ": " + status;
        onProgress((fraction * weight + state.completedWeight()) / state.totalWeight, text);
    };
    ModelSpec::LoadedModel model = spec.loader()(own, std::move(stop));
    {
        std::lock_guard guard(state.lock);
        state.completed += weight;
    }
    modelLoaderLog().info("{} loaded", name);
    return model;
}

// Leaves the slot alone when the model is not a T. A later match overwrites an earlier one.
template <class T>
void assign(std::shared_ptr<T>& slot, const ModelSpec::LoadedModel& model) {
    std::visit(
        [&](const auto& held) {
            if (auto typed = std::dynamic_pointer_cast<T>(held)) slot = std::move(typed);
        },
        model);
}

}  // namespace

ModelSpec ModelSpec::vad(TypedLoader<StreamingVADProvider> loader) {
    return ModelSpec("VAD", 1, 0, erase(std::move(loader)));
}

ModelSpec ModelSpec::stt(TypedLoader<SpeechRecognitionModel> loader) {
    return ModelSpec("ASR", 15, 0, erase(std::move(loader)));
}

ModelSpec ModelSpec::tts(TypedLoader<SpeechGenerationModel> loader) {
    return ModelSpec("TTS", 20, 1, erase(std::move(loader)));
}

ModelSet ModelLoader::load(const std::vector<ModelSpec>& specs, const ModelLoadProgress& onProgress,
                           std::stop_token stop) {
    double total = 0;
    for (const auto& spec : specs) total += spec.weight();
    // An empty list ends here, before any division by the total and without a progress call.
    if (!(total > 0)) return {};

    LoadState state(total);
    std::vector<const ModelSpec*> parallel;
    std::vector<const ModelSpec*> sequential;
    for (const auto& spec : specs) (spec.group() == 0 ? parallel : sequential).push_back(&spec);

    std::vector<NamedModel> loaded;
    if (!parallel.empty()) {
        // Pairs are collected in the order the loaders finish.
        std::mutex collectLock;
        std::exception_ptr firstFailure;
        // A stop_token cannot request a stop itself, so the group has its own source. The callback
        // forwards the caller's stop, at once if it was already requested.
        std::stop_source cancelGroup;
        std::stop_callback forward(stop, [&] { cancelGroup.request_stop(); });
        {
            std::vector<std::jthread> workers;
            workers.reserve(parallel.size());
            for (const ModelSpec* spec : parallel) {
                // spec is captured by value because the loop variable moves on while the thread
                // runs.
                workers.emplace_back([&, spec] {
                    try {
                        auto model = loadOne(*spec, state, onProgress, cancelGroup.get_token());
                        std::lock_guard guard(collectLock);
                        loaded.emplace_back(spec->name(), std::move(model));
                    } catch (...) {
                        {
                            std::lock_guard guard(collectLock);
                            // Only the first failure is kept; loaders that throw because of the
                            // resulting stop do not replace it.
                            if (!firstFailure) firstFailure = std::current_exception();
                        }
                        cancelGroup.request_stop();
                    }
                });
            }
        }  // joins every worker, also those that ignore the stop request
        // Read without collectLock, which is sound only because the workers have been joined. It
        // also keeps the sequential models from starting after a failure.
        if (firstFailure) std::rethrow_exception(firstFailure);
    }

    for (const ModelSpec* spec : sequential) {
        loaded.emplace_back(spec->name(), loadOne(*spec, state, onProgress, stop));
    }

    onProgress(1.0, "Ready");
    modelLoaderLog().info("All models loaded");

    ModelSet set;
    for (const auto& [name, model] : loaded) {
        // Each model is offered to all three slots, and assign fills those whose type fits.
        assign(set.vad, model);
        assign(set.stt, model);
        assign(set.tts, model);
    }
    return set;
}

}  // namespace AudioCommon
