/*
 * Carries out an update as one coroutine: it asks the delegate for permission, reads the feed,
 * picks an item, downloads and stages the package, swaps it in and calls the relaunch hook.
 * Network and package work runs in the background and posts progress to the executor, while the
 * swap and the direct delegate and driver calls run in the coroutine itself. Engine, coroutine and
 * background jobs share one State, which lets a cycle outlive the engine; the destructor only
 * requests a stop. Early ends are thrown as CycleEnd and reach the delegate through finishCycle.
 * start() must succeed before checkForUpdates does anything.
 */
#include "OrvoUpdates/FeedUpdateEngine.h"

#include "OrvoUpdates/FeedAppUpdater.h"
#include "OrvoUpdates/UpdateFeed.h"

#include "OrvoRuntime/MainExecutor.h"

#include "Files/Files.h"
#include "Http/HttpError.h"
#include "Log/Log.h"
#include "Updates/InstallSwap.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace OrvoUpdates {

using platform::updates::UpdatePackageError;
using Kind = platform::updates::UpdatePackageErrorKind;

namespace {

const platform::Logger& engineLog() {
    static const platform::Logger& logger = platform::appLogger("updates");
    return logger;
}

// Stamps the engine's domain on the error, which FeedAppUpdater::isQuiet requires before it looks
// at the code.
UpdateEngineError engineError(std::int64_t code, std::string description) {
    return UpdateEngineError{std::string(UpdateEngineError::engineDomain), code,
                             std::move(description)};
}

// A cycle that ends early: the error it ends with.
struct CycleEnd {
    // Not always a failure: finding no update, declining it and putting it off end the cycle the
    // same way. The type does not derive from std::exception, so the handlers for ordinary errors
    // let it through to its own.
    UpdateEngineError error;
};

// The download stopped on purpose: more bytes than the feed announced.
struct DownloadTooLong {};

// The update check's own sentence for a failure whose cause is the network
// around the computer: a proxy that refused the tunnel, a certificate this
// computer does not trust, or no connection at all. None for any other
// cause, which keeps the engine's text.
std::optional<std::string> networkCauseText(const platform::http::HttpError& error,
                                            const NetworkPath& path) {
    using HttpKind = platform::http::HttpError::Kind;
    // A refused proxy or an untrusted certificate names its cause by itself. A timeout or a broken
    // connection could just as well be the server's doing, so it counts as the network's only
    // while the path reports no connection.
    switch (error.kind()) {
        case HttpKind::proxyRefused:
            return UpdatesCheckError::proxyRefused(error.proxyStatus()).message();
        case HttpKind::untrustedCertificate:
            return UpdatesCheckError(UpdatesCheckError::Case::untrustedCertificate).message();
        case HttpKind::timedOut:
        case HttpKind::connectionFailed:
        case HttpKind::transferFailed:
            if (path.reportsNoConnection())
                return UpdatesCheckError(UpdatesCheckError::Case::offline).message();
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint64_t> decimalLength(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "1024" gives 1024, while "", "12 ", "12abc" and "-1" give
    // none. A value too large for 64 bits gives none as well, through the error from from_chars.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

struct FeedUpdateEngine::State {
    // Shared by the engine, the running cycle and its background jobs, so it is released only when
    // the last of them lets go.
    Parties parties;
    Options options;
    std::shared_ptr<const platform::http::Client> client;
    std::shared_ptr<const NetworkPath> networkPath;
    bool started = false;
    // True from checkForUpdates until the cycle ends. It is what keeps a second cycle from
    // starting beside the first.
    bool session = false;
    // Fired when the engine goes: a running cycle then calls nothing more.
    std::stop_source stop;

    // Has to be asked again after every wait and inside every posted callback, since the engine
    // may have been destroyed in between.
    bool gone() const { return stop.stop_requested(); }
    // Made afresh from the same three values on each call, so the early write check and the later
    // install look at the same folders.
    platform::updates::InstallSwap swap() const {
        return platform::updates::InstallSwap(
            {parties.bundle, options.stateFolder, options.atomicExchange});
    }
};

namespace {

using State = FeedUpdateEngine::State;

void finishCycle(const std::shared_ptr<State>& state, std::optional<UpdateEngineError> error) {
    // Cleared before the delegate is called, so that canCheckForUpdates() already holds if the
    // delegate starts another cycle from its callback. It is also cleared when the engine is gone,
    // though nothing is reported then.
    state->session = false;
    if (state->gone()) return;
    if (error) engineLog().error("update cycle ended: {}", platform::pub(error->description));
    state->parties.delegate->didFinishUpdateCycle(error);
}

platform::http::Response sendRequest(const State& state, const platform::http::Request& request,
                                     const platform::http::StreamHandler& handler,
                                     std::stop_token stop) {
    // A send function in the options takes the place of the HTTP client for both the feed and the
    // download.
    if (state.options.send) return state.options.send(request, handler, std::move(stop));
    return state.client->send(request, handler, std::move(stop));
}

// Runs in the background and blocks until the feed is in. The collector writes through references
// to body and tooLarge, so both must live until sendRequest returns.
std::string fetchFeed(const State& state, const std::string& url, double timeout,
                      std::stop_token stop) {
    platform::http::Request request;
    request.url = url;
    request.idleTimeout = timeout;
    std::string body;
    bool tooLarge = false;
    const auto response = sendRequest(
        state, request, platform::http::collectingAtMost(UpdateFeed::maxBytes, body, tooLarge),
        std::move(stop));
    // Tested before the status, because the body cannot be used as a complete feed once the limit
    // was passed.
    if (tooLarge) throw UpdateFeedError("larger than 1 MiB");
    // Only 200 counts; other success codes, such as 204 or 206, would not bring the whole feed.
    if (response.status != 200) {
        throw UpdateFeedError("answered with status " + std::to_string(response.status));
    }
    return body;
}

// A new file for the download beside the installed folder, named like a
// staging folder so that a start after a crash removes it with them.
std::pair<std::filesystem::path, platform::files::Descriptor> makeDownloadFile(
    const std::filesystem::path& live) {
    // mkstemps replaces the six X characters in place, so after the call the string holds the real
    // name of the file. For an install folder /opt/demo/app the file lands in /opt/demo, starting
    // with the staging prefix and ending in ".zip".
    std::string pattern =
        (live.parent_path() / (platform::updates::UpdatePackage::stagingPrefix(live) + "XXXXXX"))
            .string() +
        ".zip";
    // The 4 is the length of ".zip", the part after the X characters that mkstemps must leave
    // alone.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
        throw platform::Error(std::string("cannot make a download file: ") + std::strerror(errno));
    // The Descriptor takes over fd here and is responsible for closing it from now on.
    return {std::filesystem::path(pattern), platform::files::Descriptor(fd)};
}

// Serves single files and whole staging folders alike. The error is dropped because this runs
// while a cycle is ending, where a failed clean-up must not replace the outcome being reported.
void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Takes the shared pointer by value, which keeps State alive in the coroutine across its waits
// even when the engine has been destroyed.
QCoro::Task<void> runCycle(std::shared_ptr<State> state) {
    auto& executor = *state->options.executor;
    const auto delegate = state->parties.delegate;
    const auto driver = state->parties.userDriver;
    const auto stop = state->stop.get_token();
    // Holds a path only while a downloaded package may need removing. It stands outside the try
    // block so that the handlers at the end can see it.
    std::filesystem::path download;
    try {
        if (auto refusal = delegate->mayPerformUpdateCheck(UpdateCheckKind::userInitiated)) {
            throw CycleEnd{*refusal};
        }
        const auto feedURL = delegate->feedURL();
        // The updater is gone: nobody to report to.
        if (!feedURL) {
            state->session = false;
            co_return;
        }
        driver->showUserInitiatedUpdateCheck();
        try {
            // Done before any network traffic, so an install folder that cannot be written ends
            // the cycle before the user waits for a download.
            state->swap().checkWritable();
        } catch (const UpdatePackageError& error) {
            throw CycleEnd{FeedUpdateEngine::errorOf(error)};
        }

        std::string xml;
        try {
            // Named awaiters: g++ 12 mishandles the lifetime of a temporary
            // one whose function holds captures.
            auto fetching = executor.runInBackground(
                [state, url = *feedURL](std::stop_token token) {
                    return fetchFeed(*state, url, state->options.requestTimeout, token);
                },
                stop);
            xml = co_await fetching;
        } catch (const platform::CancellationError&) {
            // Passed on ahead of the broader handlers below. A stopped engine then ends its cycle
            // silently instead of reporting an unreadable feed.
            throw;
        } catch (const platform::http::HttpError& error) {
            engineLog().error("the update feed failed: {}", platform::pub(error.what()));
            // The technical cause is in the log. The user reads the network sentence if there is
            // one, otherwise the general one.
            throw CycleEnd{engineError(FeedUpdateEngine::feedUnreadable,
                                       networkCauseText(error, *state->networkPath)
                                           .value_or("The update feed couldn’t be read."))};
        } catch (const platform::Error& error) {
            engineLog().error("the update feed failed: {}", platform::pub(error.what()));
            throw CycleEnd{
                engineError(FeedUpdateEngine::feedUnreadable, "The update feed couldn’t be read.")};
        }
        // The feed may have arrived just as the engine was destroyed, in which case no
        // cancellation is thrown. Without this test the cycle would go on calling the delegate and
        // the driver.
        if (state->gone()) co_return;
        std::optional<FeedItem> item;
        try {
            item = UpdateFeed::choose(UpdateFeed::parse(xml), state->options.currentBuild,
                                      state->options.channel, state->options.system);
        } catch (const UpdateFeedError& error) {
            engineLog().error("{}", platform::pub(error.what()));
            throw CycleEnd{engineError(FeedUpdateEngine::feedUnreadable, error.userDescription())};
        }
        // No suitable item is a normal result, yet it leaves as an error, because that is how a
        // cycle tells its delegate how it ended. The updater treats this code as quiet.
        if (!item) {
            delegate->didNotFindUpdate();
            driver->showUpdateNotFound();
            throw CycleEnd{engineError(UpdateEngineError::noUpdateFound, "No update was found.")};
        }
        delegate->didFindValidUpdate(*item);
        if (driver->showUpdateFound(*item) != UpdateChoice::install) {
            throw CycleEnd{engineError(UpdateEngineError::installationCanceled,
                                       "The update was not installed.")};
        }

        platform::http::Request request;
        request.url = item->url;
        request.idleTimeout = state->options.requestTimeout;
        // The delegate sees the request before the background job copies it. A change made to it
        // after this call would no longer reach the download.
        delegate->willDownloadUpdate(*item, request);
        driver->showDownloadInitiated();
        std::pair<std::filesystem::path, platform::files::Descriptor> made;
        try {
            made = makeDownloadFile(state->parties.bundle);
        } catch (const platform::Error& error) {
            engineLog().error("{}", platform::pub(error.what()));
            // The cannotStage kind becomes the installFailed code in errorOf, so the user reads of
            // a failed install and not of a failed download.
            throw CycleEnd{FeedUpdateEngine::errorOf(UpdatePackageError(Kind::cannotStage, ""))};
        }
        // Recorded as soon as the file exists, so that an error from here on removes it.
        download = made.first;
        const std::filesystem::path path = made.first;
        // Shared between this coroutine and the background job, so the file stays open until both
        // have let go of it.
        const auto fd = std::make_shared<platform::files::Descriptor>(std::move(made.second));
        try {
            auto downloading = executor.runInBackground(
                [state, request, limit = item->length, fd, path](std::stop_token token) {
                    // These locals belong to the background job, and the handlers refer to them
                    // directly. That works because sendRequest blocks until the transfer is over.
                    std::uint64_t total = 0;
                    platform::http::StreamHandler handler;
                    handler.onHead = [&](const platform::http::ResponseHead& head) {
                        // Thrown before any body byte is written, so an error page never ends up
                        // in the package file.
                        if (head.status != 200) {
                            throw platform::Error("answered with status " +
                                                  std::to_string(head.status));
                        }
                        // Used for the progress display alone; the limit on disk use stays the
                        // feed's. If the feed says 1000 and the header says 800, the driver is
                        // told 800 while up to 1000 bytes are accepted. A missing or unreadable
                        // header leaves 1000.
                        std::uint64_t expected = limit;
                        if (const auto length = head.headers.value("Content-Length")) {
                            if (const auto n = decimalLength(*length)) expected = *n;
                        }
                        // The job runs off the main thread, so driver calls are posted. The test
                        // for a gone engine sits inside the callback because the engine may
                        // disappear between posting and running.
                        state->options.executor->post([state, expected] {
                            if (!state->gone()) {
                                state->parties.userDriver
                                    ->showDownloadDidReceiveExpectedContentLength(expected);
                            }
                        });
                        return true;
                    };
                    handler.onBody = [&](std::span<const std::uint8_t> bytes) {
                        // Counted before writing, so the block that crosses the limit is never
                        // stored. With a limit of 1000 and 900 bytes on disk, a block of 200 makes
                        // 1100 and throws, and the file stays at 900. A limit of 0 means the feed
                        // announced no length, and nothing is capped.
                        total += bytes.size();
                        // Disk use stays within what the feed announced.
                        if (limit > 0 && total > limit) throw DownloadTooLong{};
                        platform::files::writeAll(fd->get(), bytes, path);
                        state->options.executor->post([state, n = bytes.size()] {
                            if (!state->gone()) {
                                state->parties.userDriver->showDownloadDidReceiveData(n);
                            }
                        });
                        return true;
                    };
                    const auto response = sendRequest(*state, request, handler, token);
                    if (!response.complete) throw platform::Error("the download stopped");
                    // Forces the bytes to disk and brings out delayed write errors now, before the
                    // package is read back by its path.
                    if (::fsync(fd->get()) != 0) throw platform::Error("cannot sync the download");
                },
                stop);
            co_await downloading;
        } catch (const platform::CancellationError&) {
            throw;
        } catch (const DownloadTooLong&) {
            // DownloadTooLong has no base class, so neither the std::exception handler below nor
            // the one at the end of the cycle would catch it. This handler has to stay.
            engineLog().error("the download ran past its announced length");
            throw CycleEnd{engineError(FeedUpdateEngine::downloadFailed,
                                       "The update’s download is larger than announced.")};
        } catch (const platform::http::HttpError& error) {
            engineLog().error("the download failed: {}", platform::pub(error.what()));
            throw CycleEnd{engineError(FeedUpdateEngine::downloadFailed,
                                       networkCauseText(error, *state->networkPath)
                                           .value_or("The update couldn’t be downloaded."))};
        } catch (const std::exception& error) {
            engineLog().error("the download failed: {}", platform::pub(error.what()));
            throw CycleEnd{engineError(FeedUpdateEngine::downloadFailed,
                                       "The update couldn’t be downloaded.")};
        }
        if (state->gone()) co_return;

        driver->showDownloadDidStartExtractingUpdate();
        platform::updates::StagedUpdate staged;
        try {
            // Reads item->build without a test, so an item chosen from the feed must carry one.
            // The running build and channel go along with the feed's signature and build, and a
            // refusal comes back as an UpdatePackageError.
            auto preparing = executor.runInBackground(
                [state, download, signature = item->signature,
                 build = *item->build](std::stop_token token) {
                    const auto& o = state->options;
                    return platform::updates::UpdatePackage::prepare(
                        download, signature, o.publicKey, state->parties.bundle,
                        {o.currentBuild, build, o.channel}, o.limits, o.selfCheck,
                        [state](std::uint64_t done, std::uint64_t total) {
                            // Avoids a division by zero; otherwise 150 of 600 gives the driver
                            // 0.25.
                            if (total == 0) return;
                            const double fraction =
                                static_cast<double>(done) / static_cast<double>(total);
                            state->options.executor->post([state, fraction] {
                                if (!state->gone()) {
                                    state->parties.userDriver->showExtractionReceivedProgress(
                                        fraction);
                                }
                            });
                        },
                        token);
                },
                stop);
            staged = co_await preparing;
        } catch (const UpdatePackageError& error) {
            engineLog().error("{}", platform::pub(error.what()));
            throw CycleEnd{FeedUpdateEngine::errorOf(error)};
        }
        // The staged folder now holds what the install needs. Clearing the path afterwards tells
        // the handlers at the end that there is no package left to remove.
        removeQuietly(download);
        download.clear();
        if (state->gone()) {
            // Nothing else would remove the staged folder, as the handlers at the end know only
            // about the downloaded package.
            removeQuietly(staged.staging);
            co_return;
        }
        if (driver->showReadyToInstallAndRelaunch() != UpdateChoice::install) {
            // Putting the update off throws the staged copy away, so a later install downloads and
            // prepares the package again.
            removeQuietly(staged.staging);
            throw CycleEnd{engineError(UpdateEngineError::installationPostponed,
                                       "The update will be installed later.")};
        }
        driver->showInstallingUpdate();
        const auto swap = state->swap();
        try {
            // The install works on a copy, and the untouched `swap` is asked for the executable to
            // relaunch afterwards.
            auto installer = swap;
            installer.install(staged, state->options.currentBuild);
        } catch (const UpdatePackageError& error) {
            removeQuietly(staged.staging);
            engineLog().error("{}", platform::pub(error.what()));
            throw CycleEnd{FeedUpdateEngine::errorOf(error)};
        }
        engineLog().info("build {} installed; relaunching", platform::pub(staged.info.build));
        // The process ends through the hook; the session stays open until
        // then, so no second cycle starts on the way out.
        state->options.relaunch(swap.executable());
    } catch (const CycleEnd& end) {
        if (!download.empty()) removeQuietly(download);
        finishCycle(state, end.error);
    } catch (const platform::CancellationError&) {
        // Cancellation comes from the engine being destroyed, so the cycle cleans up and reports
        // to nobody.
        if (!download.empty()) removeQuietly(download);
        state->session = false;
    } catch (const std::exception& error) {
        // Whatever else went wrong still ends the cycle, so the next one can
        // start.
        if (!download.empty()) removeQuietly(download);
        engineLog().fault("update cycle failed: {}", platform::pub(error.what()));
        finishCycle(state, engineError(FeedUpdateEngine::installFailed,
                                       "Orvo couldn’t finish the update."));
    }
}

}  // namespace

FeedUpdateEngine::FeedUpdateEngine(Parties parties, Options options)
    : state_(std::make_shared<State>()) {
    state_->parties = std::move(parties);
    state_->options = std::move(options);
    // Filled in here when the options bring none, so that runCycle and sendRequest can use the
    // client and the network path without testing them.
    state_->client = state_->options.client ? state_->options.client
                                            : std::make_shared<const platform::http::Client>();
    state_->networkPath =
        state_->options.networkPath ? state_->options.networkPath : systemNetworkPath();
}

FeedUpdateEngine::~FeedUpdateEngine() {
    // Does not wait for a running cycle. The cycle owns a share of State, notices the stop at its
    // next test or cancellation and winds down by itself.
    state_->stop.request_stop();
}

void FeedUpdateEngine::start() {
    const auto& o = state_->options;
    // Each missing part throws with its own text, which FeedAppUpdater::startedUpdater logs before
    // it shows one general sentence. The key must be exactly 32 bytes long. `started` is set only
    // after the last test, so an engine that failed here refuses every cycle.
    if (o.executor == nullptr) throw platform::Error("the update engine has no executor");
    if (o.publicKey.size() != 32) throw platform::Error("the update engine has no signing key");
    if (state_->parties.bundle.empty() || o.stateFolder.empty()) {
        throw platform::Error("the update engine has no install or state folder");
    }
    if (!o.relaunch) throw platform::Error("the update engine has no relaunch hook");
    if (!state_->parties.delegate || !state_->parties.userDriver) {
        throw platform::Error("the update engine has no delegate or user driver");
    }
    state_->started = true;
}

void FeedUpdateEngine::setAutomaticallyChecksForUpdates(bool on) {
    // Checks run only when the app asks; nothing of the engine's own runs.
    if (on) engineLog().info("automatic update checks stay off");
}

// Only a request to turn downloads on is logged; a download happens solely inside a cycle begun by
// checkForUpdates.
void FeedUpdateEngine::setAutomaticallyDownloadsUpdates(bool on) {
    if (on) engineLog().info("automatic update downloads stay off");
}

bool FeedUpdateEngine::canCheckForUpdates() const {
    return state_->started && !state_->session;
}

bool FeedUpdateEngine::sessionInProgress() const {
    return state_->session;
}

void FeedUpdateEngine::checkForUpdates() {
    if (!canCheckForUpdates()) return;
    // Must come before runCycle is called. The coroutine can end without ever waiting, for example
    // when the delegate refuses the check, and finishCycle then clears the flag. Setting it
    // afterwards would leave it true and block every later cycle.
    state_->session = true;
    OrvoRuntime::spawn(runCycle(state_), "update cycle");
}

// Begins no cycle and leaves `session` alone; it only puts the question to the delegate and hands
// a refusal straight back as the end of a cycle.
void FeedUpdateEngine::checkOnSchedule() {
    if (!canCheckForUpdates()) return;
    if (auto refusal =
            state_->parties.delegate->mayPerformUpdateCheck(UpdateCheckKind::scheduled)) {
        state_->parties.delegate->didFinishUpdateCycle(*refusal);
    }
}

UpdateEngineError FeedUpdateEngine::errorOf(const UpdatePackageError& error) {
    // Later tests override earlier ones: the general code stands unless the error is a signature
    // refusal, and the kinds tested last win over both. The sentence for the user comes from the
    // package error itself, whatever the code.
    std::int64_t code = packageRefused;
    if (error.isSignatureRefusal()) code = signatureRefused;
    if (error.kind() == Kind::notNewer) code = notNewer;
    if (error.kind() == Kind::cannotStage || error.kind() == Kind::installFailed) {
        code = installFailed;
    }
    return engineError(code, error.userDescription());
}

UpdateEngineFactory feedUpdateEngineFactory(FeedUpdateEngine::Options options) {
    // The lambda keeps its own options and copies them into each engine, so the factory can be
    // called again after an engine failed to start.
    return [options = std::move(options)](UpdateEngine::Parties parties) {
        return std::make_unique<FeedUpdateEngine>(std::move(parties), options);
    };
}

}  // namespace OrvoUpdates
