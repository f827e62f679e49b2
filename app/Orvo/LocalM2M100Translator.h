#pragma once
// The second on-device translation engine: the model runs in a helper
// process of its own, spoken to over the translation line protocol. One
// process at a time, started on first use; each batch is one request,
// answers are matched by id. A process that ends is restarted at once (at
// most three times in a row without a ready line) and what waited on it is
// sent again; it is stopped on unload, when idle and on a new quantisation
// width. A request that three processes in a row ended on while it waited
// fails instead of being sent again. A process that never gets ready, falls
// silent while requests wait, or writes a line longer than the line limit is
// killed and handled as one that ended. Lives on the main executor.

#include "Orvo/LocalTranslationEngine.h"
#include "Orvo/TranslationProcessProtocol.h"
#include "OrvoDomain/TranslationTerminology.h"
#include "OrvoRuntime/MainExecutor.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace platform::process {
class ChildProcess;
}

namespace Orvo {

class LocalM2M100Translator final : public LocalTranslationEngine,
                                    public std::enable_shared_from_this<LocalM2M100Translator> {
  public:
    using State = LocalTranslationState;
    using Item = LocalTranslationItem;
    using TranslationError = LocalTranslationError;

    struct Configuration {
        std::filesystem::path helper;
        std::filesystem::path weights;
        std::filesystem::path base;
        int bits = 8;
    };

    static constexpr int maxRestarts = 3;
    // Ends of a process a request may wait through; at the last it fails.
    // Ready lines do not reset this, so a batch that makes every process
    // end is not relaunched and resent forever.
    static constexpr int maxRequestEnds = 3;
    // The longest output line read; a longer one is taken for a hang.
    static constexpr std::size_t maxLineBytes = 64 * 1024 * 1024;
    // Seconds of executor time a process may take to send its ready line,
    // and may stay silent while requests wait, before it is killed.
    static constexpr double readyLimit = 120;
    static constexpr double silenceLimit = 300;

    // `environment`: the helper's whole environment, as "NAME=value".
    LocalM2M100Translator(OrvoRuntime::MainExecutor& executor, Configuration configuration,
                          std::vector<std::string> environment);
    ~LocalM2M100Translator() override;

    // Nothing (after an error log) when the helper program, the weights or
    // the base folder's "config.json" is missing. ORVO_TRANSLATION_HELPER,
    // ORVO_M2M100_MODEL, ORVO_M2M100_BASE and ORVO_MODEL_ROOT count only as
    // absolute paths; the defaults lie in the resources folder (given, or
    // share/orvo of the installed folder found through /proc/self/exe) or in
    // the per-user model folder, and the helper program in the given
    // resources folder or beside the app's program. The helper gets only
    // HOME, PATH, LANG and LC_ALL.
    static std::shared_ptr<LocalM2M100Translator> from(
        OrvoRuntime::MainExecutor& executor, const std::map<std::string, std::string>& environment,
        std::optional<std::filesystem::path> resources = std::nullopt);

    void setStateHandler(StateHandler handler) override;
    QCoro::Task<void> prepare() override;
    void unload() override;
    void setBits(int bits) override;
    bool unloadIfIdle(double seconds) override;
    std::optional<std::int64_t> footprint() const override;
    QCoro::Task<std::vector<Result>> translateBatch(std::vector<Item> items) override;

    State state() const { return state_; }
    int bits() const { return configuration_.bits; }
    double lastUsed() const { return lastUsed_; }
    const Configuration& configuration() const { return configuration_; }
    const std::vector<std::string>& environment() const { return environment_; }
    // The command line a launch passes to the helper now.
    std::vector<std::string> launchArguments() const;
    // The current process's id, if one runs.
    std::optional<pid_t> processID() const;

  private:
    struct Wait;
    class Awaiter;
    struct Pending {
        std::vector<Item> items;
        std::shared_ptr<Wait> wait;
        // Processes that ended while this request waited.
        int ends = 0;
    };

    QCoro::Task<std::vector<Result>> send(std::vector<Item> items);
    // Launches when needed; a wait already done when the process is ready.
    std::shared_ptr<Wait> readyWait();
    void startIfNeeded();
    void write(const std::string& id, const std::vector<Item>& items);
    void received(const std::string& line, pid_t pid);
    void exited(pid_t pid, int status, const std::string& stderrTail);
    void overlong(pid_t pid);
    void failAll(const std::vector<std::string>& ids, const LocalTranslationError& error);
    void failWaiters(std::vector<std::shared_ptr<Wait>> waiters,
                     const LocalTranslationError& error);
    void stopProcess();
    void setState(State state);
    // Seconds until the hang rules next need a look; nothing once it killed
    // the process for breaking one.
    std::optional<double> checkHang();
    static QCoro::Task<void> resend(std::weak_ptr<LocalM2M100Translator> weak,
                                    std::vector<std::string> ids);
    static QCoro::Task<void> watch(std::weak_ptr<LocalM2M100Translator> weak,
                                   OrvoRuntime::MainExecutor& executor, pid_t pid,
                                   std::stop_token stop);

    OrvoRuntime::MainExecutor& executor_;
    Configuration configuration_;
    std::vector<std::string> environment_;
    OrvoDomain::TranslationTerminology terminology_ =
        OrvoDomain::TranslationTerminology::economics();
    std::unique_ptr<platform::process::ChildProcess> process_;
    pid_t pid_ = -1;
    std::stop_source watchdog_;
    std::uint64_t nextID_ = 1;
    int restarts_ = 0;
    std::vector<std::shared_ptr<Wait>> readyWaiters_;
    bool isReady_ = false;
    std::map<std::string, Pending> pending_;
    State state_ = State::notLoaded;
    StateHandler onStateChange_;
    double lastUsed_;
    double launchedAt_ = 0;
    // The last output line of the current process, or the start of a wait
    // for its answers, whichever came later.
    double quietSince_ = 0;
};

}  // namespace Orvo
