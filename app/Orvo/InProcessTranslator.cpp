#include "Orvo/InProcessTranslator.h"

#include "Log/Log.h"
#include "Orvo/LocalTranslationBatch.h"
#include "Orvo/TranslationEngineSupport.h"
#include "OrvoEngine/SpeechEngine.h"

#include <charconv>
#include <coroutine>
#include <cstdlib>

namespace Orvo {
namespace {}  // namespace

// One load shared by every caller that asks while it runs. Main thread only.
// A caller that goes away while waiting (its task dropped) is skipped, and
// the load runs on regardless.
struct InProcessTranslator::Load {
    struct Waiter {
        std::coroutine_handle<> handle;
        bool alive = true;
    };

    struct Awaiter {
        std::shared_ptr<Load> load;
        std::shared_ptr<Waiter> waiter;

        Awaiter(std::shared_ptr<Load> l) : load(std::move(l)) {}
        Awaiter(Awaiter&&) noexcept = default;
        ~Awaiter() {
            if (waiter) waiter->alive = false;
        }
        bool await_ready() const noexcept { return load->finished; }
        void await_suspend(std::coroutine_handle<> handle) {
            waiter = std::make_shared<Waiter>(Waiter{handle});
            load->waiters.push_back(waiter);
        }
        std::shared_ptr<OrvoEngine::Translator> await_resume() {
            // Every caller of a failed load gets the same error; the cause is logged.
            if (!load->translator) throw LocalTranslationError::failed(-1);
            return load->translator;
        }
    };

    OrvoRuntime::MainExecutor& executor;
    std::filesystem::path root;
    int bits;
    Loader loader;
    bool finished = false;
    std::shared_ptr<OrvoEngine::Translator> translator{};
    std::vector<std::shared_ptr<Waiter>> waiters{};

    void finish(std::shared_ptr<OrvoEngine::Translator> result) {
        finished = true;
        translator = std::move(result);
        for (auto& waiter : waiters) {
            executor.post([waiter] {
                if (waiter->alive) waiter->handle.resume();
            });
        }
        waiters.clear();
    }
};

InProcessTranslator::Loader InProcessTranslator::modelLoader(
    std::shared_ptr<OrvoEngine::SpeechEngine> engine) {
    return [engine = std::move(engine)](const std::filesystem::path& root, int bits) {
        return engine->loadTranslator(root, bits);
    };
}

InProcessTranslator::InProcessTranslator(OrvoRuntime::MainExecutor& executor,
                                         std::filesystem::path root, int bits, Loader loader)
    : executor_(executor),
      root_(std::move(root)),
      bits_(bits),
      loader_(std::move(loader)),
      lastUsed_(executor.now()) {}

int InProcessTranslator::bitsFrom(const std::optional<std::string>& value) {
    // The view must not outlive its string: value_or returns a temporary.
    const std::string given = value.value_or("8");
    std::string_view text = given;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 8;
    return number == 0 ? 0 : number == 4 ? 4 : 8;
}

std::shared_ptr<InProcessTranslator> InProcessTranslator::from(
    OrvoRuntime::MainExecutor& executor, const std::map<std::string, std::string>& environment,
    std::shared_ptr<OrvoEngine::SpeechEngine> engine) {
    if (environmentValue(environment, "ORVO_TRANSLATION_ENGINE") == "helper") return nullptr;
    std::filesystem::path root;
    const auto override = environmentValue(environment, "ORVO_MODEL_ROOT");
    if (override && std::filesystem::path(*override).is_absolute()) {
        root = *override;
    } else {
        std::filesystem::path data;
        const auto xdg = environmentValue(environment, "XDG_DATA_HOME");
        const auto home = environmentValue(environment, "HOME");
        if (xdg && std::filesystem::path(*xdg).is_absolute()) {
            data = *xdg;
        } else if (home && std::filesystem::path(*home).is_absolute()) {
            data = std::filesystem::path(*home) / ".local" / "share";
        } else {
            return nullptr;
        }
        root = data / "Orvo" / "Models" / "M2M100-418M-MLX-FP16";
    }
    for (const char* file : {"base/config.json", "base/vocab.json", "base/sentencepiece.bpe.model",
                             "base/special_tokens_map.json", "m2m100_model_fp16.safetensors"}) {
        std::error_code error;
        if (!std::filesystem::exists(root / file, error)) return nullptr;
    }
    return std::make_shared<InProcessTranslator>(
        executor, root, bitsFrom(environmentValue(environment, "ORVO_TRANSLATION_BITS")),
        modelLoader(std::move(engine)));
}

void InProcessTranslator::setState(LocalTranslationState state) {
    const bool changed = state != state_;
    state_ = state;
    if (changed && onStateChange_) onStateChange_(state);
}

void InProcessTranslator::setStateHandler(StateHandler handler) {
    executor_.assertMainThread();
    onStateChange_ = std::move(handler);
    if (onStateChange_) onStateChange_(state_);
}

QCoro::Task<void> InProcessTranslator::prepare() {
    co_await loaded();
}

void InProcessTranslator::unload() {
    executor_.assertMainThread();
    // A load under way cannot be stopped midway; it finishes for its callers
    // and its translator is not kept.
    loading_.reset();
    engine_.reset();
    setState(LocalTranslationState::notLoaded);
}

void InProcessTranslator::setBits(int bits) {
    if (bits == bits_) return;
    bits_ = bits;
    if (engine_ || loading_) unload();
}

bool InProcessTranslator::unloadIfIdle(double seconds) {
    // A running batch is use: unloading under it would only make the next
    // request load again while this one still holds the model.
    if (!engine_ || loading_ || runningBatches_ > 0) return false;
    if (executor_.now() - lastUsed_ < seconds) return false;
    unload();
    return true;
}

QCoro::Task<std::shared_ptr<OrvoEngine::Translator>> InProcessTranslator::loaded() {
    executor_.assertMainThread();
    // A copy: QCoro's return_value moves from what it is given.
    if (engine_) co_return std::shared_ptr(engine_);
    if (!loading_) {
        loading_ = std::make_shared<Load>(Load{executor_, root_, bits_, loader_});
        setState(LocalTranslationState::loading);
        OrvoRuntime::spawn(runLoad(weak_from_this(), loading_), "in-process translation load");
    }
    co_return co_await Load::Awaiter(loading_);
}

QCoro::Task<void> InProcessTranslator::runLoad(std::weak_ptr<InProcessTranslator> weak,
                                               std::shared_ptr<Load> load) {
    std::shared_ptr<OrvoEngine::Translator> translator;
    std::string failure;
    try {
        // Named, not a temporary inside the co_await: g++ 12 mishandles the latter.
        auto job = [root = load->root, bits = load->bits, loader = load->loader] {
            return loader(root, bits);
        };
        translator = co_await load->executor.runInBackground(std::move(job));
        if (!translator) failure = "the loader gave no translator";
    } catch (const platform::Error& error) {
        failure = error.userDescription();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (auto self = weak.lock()) self->finishLoad(load, translator, failure);
    load->finish(translator);
}

void InProcessTranslator::finishLoad(const std::shared_ptr<Load>& load,
                                     const std::shared_ptr<OrvoEngine::Translator>& translator,
                                     const std::string& failure) {
    if (!translator) {
        translationLogger().error("in-process translation failed to load: {}",
                                  platform::pub(failure));
    }
    // Only the load under way may move the state: one that an unload
    // abandoned neither keeps its translator nor marks a newer load failed.
    if (loading_ != load) return;
    loading_.reset();
    if (translator) {
        engine_ = translator;
        lastUsed_ = executor_.now();
        setState(LocalTranslationState::ready);
        translationLogger().info("in-process translation ready bits={}", platform::pub(load->bits));
    } else {
        setState(LocalTranslationState::failed);
    }
}

QCoro::Task<std::vector<LocalTranslationEngine::Result>> InProcessTranslator::translateBatch(
    std::vector<LocalTranslationItem> items) {
    auto batch = LocalTranslationBatch::prepare(items, terminology_);
    if (batch.sent.empty()) co_return batch.results;
    std::vector<OrvoEngine::Translator::Item> prepared;
    for (const auto& item : batch.sent) prepared.push_back({item.text, item.source, item.target});

    auto& executor = executor_;
    const std::weak_ptr<InProcessTranslator> weak = weak_from_this();
    const auto translator = co_await loaded();
    if (auto self = weak.lock()) ++self->runningBatches_;
    std::vector<OrvoEngine::Translator::Result> outcomes;
    std::string failure;
    try {
        auto job = [translator, prepared] { return translator->translate(prepared); };
        outcomes = co_await executor.runInBackground(std::move(job));
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (auto self = weak.lock()) {
        --self->runningBatches_;
        self->lastUsed_ = executor.now();
    }
    if (!failure.empty() || outcomes.size() != prepared.size()) {
        translationLogger().error("in-process translation failed: {}", platform::pub(failure));
        throw LocalTranslationError::failed(-1);
    }
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
        if (const auto* text = std::get_if<std::string>(&outcomes[k])) {
            batch.finish(k, *text);
        } else {
            batch.finish(
                k, LocalTranslationError::rejected(
                       std::get<OrvoEngine::Translator::Failure>(outcomes[k]).userDescription));
        }
    }
    co_return batch.results;
}

}  // namespace Orvo
