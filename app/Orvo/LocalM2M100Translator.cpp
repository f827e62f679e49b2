/*
 * Runs a translation model in a helper process and turns its output lines into results for
 * suspended coroutines. A batch waits for the ready line, is stored under a new id and then
 * written to the helper. Output lines and process ends are posted to the main executor, where the
 * matching wait is finished and its coroutine is resumed in a later turn. Posted work carries the
 * pid it came from, so reports about a replaced process are dropped. Stored requests outlive a
 * process that ends and are written to the next one.
 */
#include "Orvo/LocalM2M100Translator.h"

#include "Log/Log.h"
#include "Orvo/InProcessTranslator.h"
#include "Orvo/LocalTranslationBatch.h"
#include "Orvo/TranslationEngineSupport.h"
#include "Process/ChildProcess.h"

#include <pwd.h>
#include <unistd.h>

#include <coroutine>
#include <cstring>

namespace Orvo {
namespace {

namespace fs = std::filesystem;
namespace protocol = TranslationProcessProtocol;

// A path from the environment counts only when it is absolute: a relative
// one would depend on whatever the working directory happens to be.
std::optional<fs::path> absolutePath(const std::map<std::string, std::string>& environment,
                                     const std::string& name) {
    const auto value = environmentValue(environment, name);
    // A relative value gives the same nothing as an unset one, so callers can fall back with
    // value_or.
    if (!value || !fs::path(*value).is_absolute()) return std::nullopt;
    return fs::path(*value);
}

std::optional<fs::path> homeFolder(const std::map<std::string, std::string>& environment) {
    if (auto home = absolutePath(environment, "HOME")) return home;
    // Without a usable HOME the password entry of the real user is asked. getpwuid may reuse its
    // storage on a later call, so the folder is copied into a path at once.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        if (fs::path(entry->pw_dir).is_absolute()) return fs::path(entry->pw_dir);
    }
    return std::nullopt;
}

// The app's program and its helper programs lie in <root>/bin; its data in
// <root>/share/orvo, wherever the installed folder was moved.
fs::path programFolder() {
    std::error_code error;
    // The program /opt/orvo/bin/app gives /opt/orvo/bin, and from that resourcesFolder makes
    // /opt/orvo/share/orvo. With the error_code overload an unreadable link gives an empty path
    // instead of an exception.
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

fs::path resourcesFolder() {
    return programFolder().parent_path() / "share" / "orvo";
}

bool isExecutableFile(const fs::path& path) {
    std::error_code error;
    // Folders can pass the X_OK test too, so the path must also be a regular file.
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

bool fileExists(const fs::path& path) {
    std::error_code error;
    // A path that cannot be examined counts as missing; nothing is thrown.
    return fs::exists(path, error);
}

}  // namespace

// One suspended caller: of a ready line (no results) or of an answer.
// Finished once; a caller whose task went away is skipped.
struct LocalM2M100Translator::Wait : std::enable_shared_from_this<Wait> {
    explicit Wait(OrvoRuntime::MainExecutor& e) : executor(e) {}

    OrvoRuntime::MainExecutor& executor;
    // Empty until the caller suspends. A wait finished before that needs no resume, because
    // await_ready then lets the caller run straight on.
    std::coroutine_handle<> handle{};
    // Cleared when the awaiter is destroyed, which also happens when a suspended coroutine frame
    // is. The handle must not be resumed after that.
    bool alive = true;
    bool finished = false;
    std::vector<Result> results{};
    std::optional<LocalTranslationError> error{};

    // The first call wins and later ones change nothing. The coroutine is resumed from posted
    // work, not from here, so callers can finish waits while looping over their maps and lists
    // without a resumed coroutine changing them. The posted work shares ownership, so the wait
    // survives the erasing of its map entry.
    void finish(std::vector<Result> value, std::optional<LocalTranslationError> failure) {
        if (finished) return;
        finished = true;
        results = std::move(value);
        error = std::move(failure);
        if (!handle) return;
        executor.post([self = shared_from_this()] {
            // Checked when the work runs, since the caller may have gone between the post and this
            // turn.
            if (self->alive) self->handle.resume();
        });
    }
};

class LocalM2M100Translator::Awaiter {
  public:
    explicit Awaiter(std::shared_ptr<Wait> wait) : wait_(std::move(wait)) {}
    Awaiter(Awaiter&&) noexcept = default;
    ~Awaiter() {
        // A moved-from awaiter holds no wait and must not mark the one it handed over as dead.
        if (wait_) wait_->alive = false;
    }
    bool await_ready() const noexcept { return wait_->finished; }
    void await_suspend(std::coroutine_handle<> handle) { wait_->handle = handle; }
    std::vector<Result> await_resume() {
        // A stored failure surfaces in the awaiting coroutine as an exception, so callers of
        // prepare and send need no separate error result.
        if (wait_->error) throw *wait_->error;
        return std::move(wait_->results);
    }

  private:
    std::shared_ptr<Wait> wait_;
};

// No process starts here; the first prepare or send launches one. The object has to be owned by a
// shared_ptr, because the output handlers reach it through weak_from_this and drop their reports
// when that is empty.
LocalM2M100Translator::LocalM2M100Translator(OrvoRuntime::MainExecutor& executor,
                                             Configuration configuration,
                                             std::vector<std::string> environment)
    : executor_(executor),
      configuration_(std::move(configuration)),
      environment_(std::move(environment)),
      lastUsed_(executor.now()) {}

LocalM2M100Translator::~LocalM2M100Translator() {
    // Nobody can answer these callers any more.
    const auto error = LocalTranslationError::failed(-1);
    // Finishing only posts the resumes, so these coroutines run after the object is gone. They may
    // therefore use nothing of it after their wait, and the executor has to outlive it.
    for (auto& [id, entry] : pending_) entry.wait->finish({}, error);
    for (auto& wait : readyWaiters_) wait->finish({}, error);
    watchdog_.request_stop();
    process_.reset();
}

// Chooses the model root first, then lets the single-file variables replace the paths derived from
// it. With XDG_DATA_HOME=/data, no override and no config in the resources folder, the base is
// /data/Orvo/Models/M2M100-418M-MLX-FP16/base.
std::shared_ptr<LocalM2M100Translator> LocalM2M100Translator::from(
    OrvoRuntime::MainExecutor& executor, const std::map<std::string, std::string>& environment,
    std::optional<fs::path> resources) {
    const fs::path folder = resources.value_or(resourcesFolder());
    const auto home = homeFolder(environment);
    const fs::path resourceModel = folder / "M2M100-418M-MLX-FP16";
    fs::path userModel;
    if (const auto xdg = absolutePath(environment, "XDG_DATA_HOME")) {
        userModel = *xdg / "Orvo" / "Models" / "M2M100-418M-MLX-FP16";
    } else if (home) {
        userModel = *home / ".local" / "share" / "Orvo" / "Models" / "M2M100-418M-MLX-FP16";
    }
    const auto rootOverride = absolutePath(environment, "ORVO_MODEL_ROOT");
    // An override is taken without looking inside it. If its files are missing, the checks below
    // refuse; the other two places are not tried instead.
    const fs::path root = rootOverride                                         ? *rootOverride
                          : fileExists(resourceModel / "base" / "config.json") ? resourceModel
                                                                               : userModel;

    Configuration configuration;
    configuration.helper =
        absolutePath(environment, "ORVO_TRANSLATION_HELPER")
            .value_or((resources ? folder : programFolder()) / "orvo-m2m100-helper");
    configuration.weights = absolutePath(environment, "ORVO_M2M100_MODEL")
                                .value_or(root / "m2m100_model_fp16.safetensors");
    configuration.base = absolutePath(environment, "ORVO_M2M100_BASE").value_or(root / "base");
    configuration.bits =
        InProcessTranslator::bitsFrom(environmentValue(environment, "ORVO_TRANSLATION_BITS"));

    // All three are checked before refusing, so that the log shows which of them is missing.
    const bool helper = isExecutableFile(configuration.helper);
    // An empty root would make the default paths relative to the working directory, so the model
    // counts as missing then.
    const bool weights = !root.empty() && fileExists(configuration.weights);
    const bool config = !root.empty() && fileExists(configuration.base / "config.json");
    if (!helper || !weights || !config) {
        translationLogger().error(
            "local translation model unavailable helper={} weights={} config={} modelRootEnv={}",
            platform::pub(helper), platform::pub(weights), platform::pub(config),
            platform::pub(environment.count("ORVO_MODEL_ROOT") > 0));
        return nullptr;
    }

    // Only what the helper needs: the app's environment may hold tokens.
    std::vector<std::string> childEnvironment;
    // This is the folder found by homeFolder, so the helper gets a HOME even when the app's own is
    // unset but the password entry has one.
    if (home) childEnvironment.push_back("HOME=" + home->string());
    for (const char* name : {"PATH", "LANG", "LC_ALL"}) {
        if (const auto value = environmentValue(environment, name)) {
            childEnvironment.push_back(std::string(name) + "=" + *value);
        }
    }
    return std::make_shared<LocalM2M100Translator>(executor, std::move(configuration),
                                                   std::move(childEnvironment));
}

// Built from the configuration at each launch, which is how a width set by setBits reaches the
// next process. A width of 8 adds "--bits 8"; 0 leaves the option out.
std::vector<std::string> LocalM2M100Translator::launchArguments() const {
    std::vector<std::string> arguments = {"--base-dir", configuration_.base.string(), "--weights",
                                          configuration_.weights.string(), "--serve"};
    if (configuration_.bits != 0) {
        arguments.push_back("--bits");
        arguments.push_back(std::to_string(configuration_.bits));
    }
    return arguments;
}

std::optional<pid_t> LocalM2M100Translator::processID() const {
    // pid_ keeps its old value after a stop, so process_ decides whether there is one to report.
    if (!process_) return std::nullopt;
    return pid_;
}

void LocalM2M100Translator::setState(State state) {
    const bool changed = state != state_;
    // Stored before the handler runs, so a handler that asks state() sees the new value. Setting
    // the same state again is not reported.
    state_ = state;
    if (changed && onStateChange_) onStateChange_(state);
}

void LocalM2M100Translator::setStateHandler(StateHandler handler) {
    executor_.assertMainThread();
    onStateChange_ = std::move(handler);
    // A new handler is told the current state at once and need not wait for the next change.
    if (onStateChange_) onStateChange_(state_);
}

// Does nothing while a process is held. Otherwise it launches one, resets the clocks and the ready
// flag, and starts a watchdog for it. Throws when the launch fails; process_ then stays empty, so
// a later call tries again.
void LocalM2M100Translator::startIfNeeded() {
    if (process_) return;
    auto tail = std::make_shared<protocol::ErrorTail>();
    // The handlers hold only a weak reference, so a running helper does not keep the translator
    // alive.
    const std::weak_ptr<LocalM2M100Translator> weak = weak_from_this();
    auto& executor = executor_;
    // The pid is known only once launched, so the handlers read it in the
    // work they post: that runs on this thread, after launch() returned.
    auto pid = std::make_shared<pid_t>(-1);
    platform::process::OutputHandlers handlers{
        [weak, &executor, pid](std::string line) {
            executor.post([weak, pid, line = std::move(line)] {
                if (auto self = weak.lock()) self->received(line, *pid);
            });
        },
        [tail](std::string_view chunk) { tail->append(chunk); },
        [weak, &executor, pid, tail](std::optional<int> status) {
            // The error text is copied when the end is reported, before the post, so the posted
            // work does not share the tail with the handler that fills it.
            executor.post([weak, pid, status = status.value_or(-1), text = tail->text()] {
                if (auto self = weak.lock()) self->exited(*pid, status, text);
            });
        },
        [weak, &executor, pid] {
            executor.post([weak, pid] {
                if (auto self = weak.lock()) self->overlong(*pid);
            });
        },
    };
    try {
        platform::process::LaunchOptions options{configuration_.helper.string(), launchArguments(),
                                                 environment_};
        options.maxLineBytes = maxLineBytes;
        process_ = platform::process::ChildProcess::launch(options, std::move(handlers));
    } catch (const platform::process::ProcessError& error) {
        translationLogger().error("local translation helper launch failed: {}",
                                  platform::pub(std::strerror(error.errorNumber())));
        setState(State::failed);
        throw LocalTranslationError::failed(-1);
    }
    pid_ = process_->pid();
    *pid = pid_;
    translationLogger().info("local translation helper started bits={}",
                             platform::pub(configuration_.bits));
    // All three clocks start at the launch, so time before it counts neither as idle time nor
    // towards a hang.
    lastUsed_ = executor_.now();
    launchedAt_ = lastUsed_;
    quietSince_ = lastUsed_;
    isReady_ = false;
    setState(State::loading);
    // A stop source cannot be reset once stopped, and stopProcess stops the old one, so each
    // process gets a new one.
    watchdog_ = std::stop_source();
    OrvoRuntime::spawn(watch(weak, executor_, pid_, watchdog_.get_token()),
                       "translation helper watchdog");
}

std::shared_ptr<LocalM2M100Translator::Wait> LocalM2M100Translator::readyWait() {
    startIfNeeded();
    auto wait = std::make_shared<Wait>(executor_);
    // A finished wait lets the caller go on without suspending. Otherwise the list and the awaiter
    // share the wait until the ready line or a failure finishes it.
    if (isReady_) {
        wait->finished = true;
    } else {
        readyWaiters_.push_back(wait);
    }
    return wait;
}

QCoro::Task<void> LocalM2M100Translator::prepare() {
    executor_.assertMainThread();
    auto wait = readyWait();
    co_await Awaiter(std::move(wait));
}

// Holds only a weak reference while suspended, so the translator can be destroyed in the meantime.
// The process may also have been stopped between the ready line and the resume; write then finds
// none and fails the request.
QCoro::Task<std::vector<LocalTranslationEngine::Result>> LocalM2M100Translator::send(
    std::vector<Item> items) {
    const std::weak_ptr<LocalM2M100Translator> weak = weak_from_this();
    auto ready = readyWait();
    co_await Awaiter(std::move(ready));
    auto self = weak.lock();
    if (!self) throw LocalTranslationError::failed(-1);
    // Ids only count up, so a late answer to a dropped request cannot match a newer one.
    const std::string id = std::to_string(self->nextID_++);
    auto wait = std::make_shared<Wait>(self->executor_);
    // The silence clock restarts with the first waiting request. If the last line came at 100 and
    // this request at 1000, the old value would leave 100 + 300 - 1000 = -600 seconds and a
    // healthy helper would be killed.
    if (self->pending_.empty()) self->quietSince_ = self->executor_.now();
    // Stored before writing, because write looks the entry up to fail it and a restart needs the
    // items again.
    self->pending_[id] = Pending{items, wait};
    self->write(id, items);
    // A strong reference kept through the long wait would stop the destructor from ever running
    // while a request is open.
    self.reset();
    auto results = co_await Awaiter(std::move(wait));
    co_return results;
}

void LocalM2M100Translator::write(const std::string& id, const std::vector<Item>& items) {
    const auto entry = pending_.find(id);
    if (entry == pending_.end()) return;
    if (process_ && process_->write(protocol::encodeRequest(id, items))) return;
    if (process_) translationLogger().error("local translation helper write failed");
    // A request that never reached the helper gets no answer: fail it now
    // instead of leaving its caller waiting for a restart that may not come.
    auto wait = entry->second.wait;
    // The wait is copied out first, since erasing destroys the entry that holds it.
    pending_.erase(entry);
    wait->finish({}, LocalTranslationError::failed(-1));
}

void LocalM2M100Translator::received(const std::string& line, pid_t pid) {
    // Lines posted before a stop can still arrive after it. They are dropped here, whether no
    // process is held or a new one is.
    if (!process_ || pid != pid_) return;
    // Any line counts as a sign of life, even one that is neither ready nor an answer.
    quietSince_ = executor_.now();
    const auto classified = protocol::classify(line);
    if (std::holds_alternative<protocol::Ready>(classified)) {
        isReady_ = true;
        // Only a ready line clears the count, so the restart limit applies to ends in a row
        // without one.
        restarts_ = 0;
        setState(State::ready);
        auto waiters = std::exchange(readyWaiters_, {});
        for (auto& wait : waiters) wait->finish({}, std::nullopt);
        return;
    }
    const auto* answer = std::get_if<protocol::Answer>(&classified);
    if (!answer) return;
    const auto entry = pending_.find(answer->id);
    // The request may already have failed, in which case nobody waits for this answer.
    if (entry == pending_.end()) return;
    auto request = std::move(entry->second);
    pending_.erase(entry);
    lastUsed_ = executor_.now();
    // The item count goes along so that the answer is judged against what was asked.
    auto outcome = protocol::complete(*answer, request.items.size());
    if (auto* results = std::get_if<std::vector<Result>>(&outcome)) {
        request.wait->finish(std::move(*results), std::nullopt);
    } else {
        request.wait->finish({}, std::get<LocalTranslationError>(outcome));
    }
}

void LocalM2M100Translator::exited(pid_t pid, int status, const std::string& stderrTail) {
    if (!process_ || pid != pid_) return;
    translationLogger().error("local translation helper exited status={} stderr={}",
                              platform::pub(status), stderrTail);
    // Both are taken out of the members first, so a failure below can finish them from local
    // copies. Their waits stay the same objects, and the callers remain suspended across the
    // restart without noticing it.
    auto requests = std::exchange(pending_, {});
    auto waiters = std::exchange(readyWaiters_, {});
    stopProcess();
    ++restarts_;
    // The first three ends in a row launch again and the fourth gives up. The count is not cleared
    // here, so a later launch that ends before its ready line gives up at once.
    if (restarts_ > maxRestarts) {
        setState(State::failed);
        const auto error = LocalTranslationError::failed(status);
        for (auto& [id, entry] : requests) entry.wait->finish({}, error);
        failWaiters(std::move(waiters), error);
        return;
    }
    const auto failed = LocalTranslationError::failed(status);
    for (auto entry = requests.begin(); entry != requests.end();) {
        // A request begins with 0 ends: the first makes 1 and the second 2, and it is kept; the
        // third makes 3 and it fails.
        if (++entry->second.ends < maxRequestEnds) {
            ++entry;
            continue;
        }
        entry->second.wait->finish({}, failed);
        entry = requests.erase(entry);
    }
    try {
        // Works only because stopProcess emptied process_ above; with a process held it would
        // return without launching.
        startIfNeeded();
    } catch (const LocalTranslationError& error) {
        for (auto& [id, entry] : requests) entry.wait->finish({}, error);
        failWaiters(std::move(waiters), error);
        return;
    }
    readyWaiters_ = std::move(waiters);
    std::vector<std::string> ids;
    for (auto& [id, entry] : requests) ids.push_back(id);
    pending_ = std::move(requests);
    OrvoRuntime::spawn(resend(weak_from_this(), std::move(ids)), "translation helper resend");
}

void LocalM2M100Translator::overlong(pid_t pid) {
    if (!process_ || pid != pid_) return;
    // A helper that writes without end will not answer; its end is handled
    // as any other once the kill lands.
    translationLogger().error("local translation helper wrote a line over {} bytes; killing it",
                              platform::pub(maxLineBytes));
    // process_ is kept, because exited ignores an end reported when none is held, and then nothing
    // would restart.
    process_->kill();
}

// Waits for the ready line of the current process, launching one if needed, and then writes the
// given requests again. It is static and locks the weak reference only between suspensions, so it
// does not keep the translator alive.
QCoro::Task<void> LocalM2M100Translator::resend(std::weak_ptr<LocalM2M100Translator> weak,
                                                std::vector<std::string> ids) {
    std::shared_ptr<Wait> ready;
    {
        auto self = weak.lock();
        if (!self) co_return;
        try {
            ready = self->readyWait();
        } catch (const LocalTranslationError& error) {
            self->failAll(ids, error);
            co_return;
        }
    }
    std::optional<LocalTranslationError> failure;
    try {
        co_await Awaiter(std::move(ready));
    } catch (const LocalTranslationError& error) {
        failure = error;
    }
    auto self = weak.lock();
    if (!self) co_return;
    if (failure) {
        self->failAll(ids, *failure);
        co_return;
    }
    for (const auto& id : ids) {
        const auto entry = self->pending_.find(id);
        // An id whose request has been answered or failed in the meantime is skipped.
        if (entry != self->pending_.end()) self->write(id, entry->second.items);
    }
}

// Takes ids rather than the whole map, so requests added after the list was made are left alone.
void LocalM2M100Translator::failAll(const std::vector<std::string>& ids,
                                    const LocalTranslationError& error) {
    for (const auto& id : ids) {
        const auto entry = pending_.find(id);
        if (entry == pending_.end()) continue;
        auto wait = entry->second.wait;
        pending_.erase(entry);
        wait->finish({}, error);
    }
}

void LocalM2M100Translator::failWaiters(std::vector<std::shared_ptr<Wait>> waiters,
                                        const LocalTranslationError& error) {
    for (auto& wait : waiters) wait->finish({}, error);
}

// Leaves the state, the requests and the ready-waiters untouched: each caller decides whether they
// fail or move to another process.
void LocalM2M100Translator::stopProcess() {
    watchdog_.request_stop();
    // stop(): no further line or end of it is reported; it is asked to end
    // and reaped without our waiting.
    if (process_) process_->stop();
    process_.reset();
    isReady_ = false;
}

// The callers resume in a later turn, when the state is already notLoaded; one that asks again
// launches a new process.
void LocalM2M100Translator::unload() {
    executor_.assertMainThread();
    stopProcess();
    // Nothing would relaunch for these callers: they fail now.
    const auto error = LocalTranslationError::failed(-1);
    std::vector<std::string> ids;
    for (const auto& [id, entry] : pending_) ids.push_back(id);
    failAll(ids, error);
    failWaiters(std::exchange(readyWaiters_, {}), error);
    setState(State::notLoaded);
}

void LocalM2M100Translator::setBits(int bits) {
    executor_.assertMainThread();
    if (bits == configuration_.bits) return;
    configuration_.bits = bits;
    // With no process running the new width is just stored, and the next launch passes it on.
    if (!process_) return;
    stopProcess();
    setState(State::notLoaded);
    // Whatever waits (requests and ready-waiters alike) gets a process with
    // the new width, and the requests are written to it again.
    if (pending_.empty() && readyWaiters_.empty()) return;
    std::vector<std::string> ids;
    for (const auto& [id, entry] : pending_) ids.push_back(id);
    // Runs even when only ready-waiters exist and the id list is empty, because resend is what
    // launches the new process.
    OrvoRuntime::spawn(resend(weak_from_this(), std::move(ids)), "translation helper resend");
}

bool LocalM2M100Translator::unloadIfIdle(double seconds) {
    executor_.assertMainThread();
    if (!process_ || !pending_.empty() || !readyWaiters_.empty()) return false;
    // With a last use at 100 and a limit of 60, a call at 159 keeps the helper and one at 160
    // stops it.
    if (executor_.now() - lastUsed_ < seconds) return false;
    translationLogger().info("local translation helper unloaded after idle");
    stopProcess();
    setState(State::notLoaded);
    return true;
}

std::optional<std::int64_t> LocalM2M100Translator::footprint() const {
    // The helper may have ended before its end was handled here, so holding a process is not
    // enough.
    if (!process_ || !process_->isRunning()) return std::nullopt;
    return platform::process::proportionalSetSize(pid_);
}

std::optional<double> LocalM2M100Translator::checkHang() {
    const double now = executor_.now();
    double left;
    if (!isReady_) {
        // Launched at 50 and asked at 100, this leaves 50 + 120 - 100 = 70 seconds; at 170 nothing
        // is left and the process is killed.
        left = launchedAt_ + readyLimit - now;
    } else if (!pending_.empty()) {
        left = quietSince_ + silenceLimit - now;
    } else {
        // Nothing waits: look again later, when something may.
        return silenceLimit;
    }
    if (left > 0) return left;
    translationLogger().error("local translation helper hung ready={}; killing it",
                              platform::pub(isReady_));
    process_->kill();
    // Ends this watchdog. The end of the killed process goes through exited, and a process
    // launched there brings its own.
    return std::nullopt;
}

// One loop per process: it ends when the translator is gone or holds another pid. The strong
// reference is dropped before each sleep, and so the executor is passed separately.
QCoro::Task<void> LocalM2M100Translator::watch(std::weak_ptr<LocalM2M100Translator> weak,
                                               OrvoRuntime::MainExecutor& executor, pid_t pid,
                                               std::stop_token stop) {
    for (;;) {
        std::optional<double> wait;
        {
            auto self = weak.lock();
            if (!self || !self->process_ || self->pid_ != pid) co_return;
            wait = self->checkHang();
        }
        if (!wait) co_return;
        try {
            co_await executor.sleep(*wait, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
    }
}

QCoro::Task<std::vector<LocalTranslationEngine::Result>> LocalM2M100Translator::translateBatch(
    std::vector<Item> items) {
    executor_.assertMainThread();
    auto batch = LocalTranslationBatch::prepare(items, terminology_);
    // When no item needs the model, the batch is complete already and no helper is launched.
    if (batch.sent.empty()) co_return batch.results;
    auto outcomes = co_await send(batch.sent);
    // Outcomes are matched to the sent items by position, so a different count cannot be assigned
    // and the whole batch fails.
    if (outcomes.size() != batch.sent.size()) throw LocalTranslationError::invalidResponse();
    for (std::size_t k = 0; k < outcomes.size(); ++k) batch.finish(k, outcomes[k]);
    co_return batch.results;
}

}  // namespace Orvo
