#include "OrvoBackend/Auth/HostedSignIn.h"

#include "OrvoBackend/API/HTTP.h"

#include "Error/Error.h"
#include "Files/Files.h"
#include "OrvoRuntime/MainExecutor.h"
#include "RedirectListener/RedirectListener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <memory>
#include <vector>

extern char** environ;

namespace OrvoBackend::Auth {

using Case = AuthError::Case;

bool SystemBrowserOpener::open(const std::string& url) {
    // setsid -f forks the opener off and returns at once, so nothing waits
    // for a browser that may stay open for hours.
    const auto setsid = platform::files::findExecutable("setsid");
    const auto opener = platform::files::findExecutable("xdg-open");
    if (!setsid || !opener) {
        API::Log::auth().error("xdg-open is not installed; the browser cannot be shown");
        return false;
    }
    std::vector<std::string> args{setsid->string(), "-f", opener->string(), url};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

using Wait = std::function<std::optional<std::string>(std::stop_token)>;

// Built outside any coroutine (GCC 12 mishandles captures made in one).
// Any local process can call the listener: only a callback with this
// attempt's state ends the wait.
Wait waitOn(std::shared_ptr<platform::oauth::RedirectListener> listener, std::string state) {
    return [listener, state = std::move(state)](std::stop_token stop) {
        return listener->waitForCallback(stop, [&state](const std::string& url) {
            return AuthManager::isCallbackOf(url, state);
        });
    };
}

using ForwardedStop = std::unique_ptr<std::stop_callback<std::function<void()>>>;

// The user gave up waiting: the attempt ends as a closed page ends it.
// Built outside any coroutine too.
ForwardedStop forwardStop(std::stop_token from, std::stop_source to) {
    return std::make_unique<std::stop_callback<std::function<void()>>>(
        std::move(from), [to]() mutable { to.request_stop(); });
}

QCoro::Task<void> stopAfter(OrvoRuntime::MainExecutor& executor, double seconds,
                            std::stop_source target, std::stop_token cancel) {
    try {
        co_await executor.sleep(seconds, cancel);
        target.request_stop();
    } catch (const platform::CancellationError&) {
        // The callback came first.
    }
}

}  // namespace

QCoro::Task<std::optional<UserIdentity>> signInInBrowser(
    OrvoRuntime::MainExecutor& executor, std::shared_ptr<AuthManager> manager, std::string provider,
    BrowserOpener& opener, HostedSignInOptions options, std::stop_token cancel) {
    std::shared_ptr<platform::oauth::RedirectListener> listener;
    try {
        listener = std::make_shared<platform::oauth::RedirectListener>(options.port);
    } catch (const platform::oauth::ListenerError& error) {
        // A fixed port someone else holds is told as such: another port
        // would not match what the provider expects.
        if (error.kind() == platform::oauth::ListenerError::Kind::portInUse) {
            API::Log::auth().error("hosted sign-in: port {} is in use",
                                   platform::pub(options.port));
            throw AuthError::tokenEndpoint("redirect_port_in_use", 0);
        }
        API::Log::auth().error("hosted sign-in: no loopback port to listen on");
        throw AuthError::tokenEndpoint("invalid_configuration", 0);
    }
    const std::string redirectURI = listener->redirectURI();
    const auto request = manager->hostedSignInURL(provider, redirectURI);
    if (!request) throw AuthError::tokenEndpoint("invalid_configuration", 0);
    if (!opener.open(request->url)) throw AuthError(Case::cancelled);

    std::stop_source giveUp;
    const auto onCancel = forwardStop(std::move(cancel), giveUp);
    std::stop_source callbackCame;
    const std::stop_token timerCancel = callbackCame.get_token();
    OrvoRuntime::spawn(stopAfter(executor, options.timeout, giveUp, timerCancel),
                       "hosted sign-in timer");
    std::optional<std::string> callback;
    try {
        Wait wait = waitOn(listener, request->state);
        const std::stop_token token = giveUp.get_token();
        callback = co_await executor.runInBackground(std::move(wait), token);
    } catch (const platform::CancellationError&) {
    }
    callbackCame.request_stop();
    if (!callback) {
        API::Log::auth().info("hosted sign-in ended without a callback");
        throw AuthError(Case::cancelled);
    }
    co_return co_await manager->completeHostedSignIn(*callback, request->verifier, request->state,
                                                     redirectURI);
}

}  // namespace OrvoBackend::Auth
