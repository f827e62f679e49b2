/*
 * Builds the callbacks that join the store, the capture session, the backend service, sign-in and
 * analytics to one another. The factories do little when called: they return closures that look
 * their target up at each call, so a hook can be handed out before the model exists and still be
 * called after a weakly held service has gone. The token and picture hooks are asynchronous, and
 * each turns failures into what its caller expects: no value, or an AIServiceError.
 */
#include "Orvo/ServiceHooks.h"

#include "OrvoUI/Model/Areas/AppModelAsk.h"

#include "Orvo/AskProviders.h"

#include "Error/Error.h"
#include "OrvoCapture/Capture.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"

#include <chrono>
#include <future>
#include <utility>
#include <vector>

namespace Orvo {

using OrvoBackend::Adapters::BackendServices;
using namespace OrvoUI::Model;

std::optional<Person> capturePerson(const std::string& key) {
    return OrvoCapture::Capture::person(key, std::nullopt);
}

std::function<void(const CloudRequestLog&)> cloudRecorder(
    std::weak_ptr<OrvoStore::UI::PersistentMeetingStore> store) {
    return [store = std::move(store)](const CloudRequestLog& entry) {
        // The locked pointer keeps the store alive until the entry is recorded.
        if (const auto persistent = store.lock()) persistent->recordCloudRequest(entry);
    };
}

std::function<std::string(const std::string&)> storeAttachedContext(
    std::shared_ptr<ModelRef> modelRef) {
    return [digest = attachedContextDigest(std::move(modelRef))](const std::string& meetingID) {
        return digest(meetingID);
    };
}

std::function<bool()> suggestsAnswers(std::shared_ptr<ModelRef> modelRef) {
    // Until the model is there, answers come with their suggestion.
    return [modelRef = std::move(modelRef)] {
        const auto model = modelRef->get();
        return !model || askOf(*model).suggestAnswers.get();
    };
}

namespace {

QCoro::Task<std::optional<std::string>> askTokenOrNone(
    std::function<QCoro::Task<std::string>()> token) {
    std::optional<std::string> answer;
    // Cancellation is caught here as well, so the caller sees no token rather than an exception.
    try {
        answer = co_await token();
    } catch (...) {
    }
    co_return answer;
}

}  // namespace

std::function<QCoro::Task<std::optional<std::string>>()> tokenOrNone(
    std::function<QCoro::Task<std::string>()> token) {
    // This closure is no coroutine: it passes a copy of `token` by value into the coroutine's
    // frame, so a task still running does not depend on the closure.
    return [token = std::move(token)] { return askTokenOrNone(token); };
}

// The client asks from its upload worker; the sign-in manager answers on the
// main thread, so the worker waits for it there, giving up when stopped.
OrvoAnalytics::AnalyticsClient::AccessTokenProvider analyticsToken(
    OrvoRuntime::MainExecutor& executor, std::shared_ptr<OrvoBackend::Auth::AuthManager> auth) {
    // The executor is held by reference and must outlive the provider.
    return [&executor, auth](bool, std::stop_token stop) -> std::optional<std::string> {
        // Waiting on the main thread for the main thread would never end.
        if (executor.isMainThread()) return std::nullopt;
        using Token = std::optional<std::string>;
        // Shared, since the worker may give up and return while the main thread still has the
        // value to set.
        auto promise = std::make_shared<std::promise<Token>>();
        auto future = promise->get_future();
        executor.post([manager = auth, promise] {
            if (!manager) {
                promise->set_value(std::nullopt);
                return;
            }
            // The coroutine lambda captures nothing: its parameters are copied into the frame,
            // while captures would end with the temporary closure at the first suspension.
            OrvoRuntime::spawn(
                [](std::shared_ptr<OrvoBackend::Auth::AuthManager> manager,
                   std::shared_ptr<std::promise<Token>> promise) -> QCoro::Task<void> {
                    Token token;
                    try {
                        token = co_await manager->accessToken();
                    } catch (...) {
                    }
                    // Reached after a throw too, with an empty token, so the waiting worker is
                    // released either way.
                    promise->set_value(std::move(token));
                }(manager, promise),
                "analytics token");
        });
        // Waits in steps of 100 ms to notice a stop: a token that comes after 250 ms is returned
        // then, with stop checked at about 100 and 200 ms.
        while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            if (stop.stop_requested()) return std::nullopt;
        return future.get();
    };
}

// The session's live summaries through the service, with what is known of
// the meeting when each summarizer is made.
LiveSummarizerFactory captureSummarizers(std::shared_ptr<BackendServices> backend,
                                         std::shared_ptr<MeetingStore> store,
                                         std::weak_ptr<LiveSession> session,
                                         std::shared_ptr<ModelRef> modelRef) {
    return [backend = std::move(backend), store = std::move(store), session = std::move(session),
            modelRef = std::move(modelRef)](
               const std::string& meetingID) -> std::shared_ptr<LiveSummarizer> {
        // The terms are copied as each summarizer is made; later glossary changes reach only the
        // summarizers made after them.
        std::vector<std::string> glossary;
        for (const auto& term : store->glossary()) glossary.push_back(term.term);
        // With the session gone, AI counts as off and a speaker's name falls back to the key
        // itself.
        auto summarizer = backend->liveSummarizer(
            meetingID, std::move(glossary),
            [session] {
                const auto live = session.lock();
                return live && live->aiEnabled();
            },
            [session](const std::string& key) {
                const auto live = session.lock();
                return live ? live->displayName(key) : key;
            },
            [digest = attachedContextDigest(modelRef), meetingID] { return digest(meetingID); });
        // The callback does not capture the summarizer, which would then own itself and never be
        // freed.
        summarizer->onReport = [modelRef,
                                meetingID](const OrvoBackend::Adapters::LiveSummaryReport& report) {
            if (const auto model = modelRef->get())
                analyticsOf(*model).trackLiveSummary(report.state, report.failure, report.seconds,
                                                     meetingID);
        };
        return summarizer;
    };
}

AIServiceError accountUnavailable() {
    return AIServiceError::failed("The account is unavailable.", AIFailureKind::unknown);
}

// The service describes pictures for the model and the agent alike.
OrvoBackend::Agent::PictureReader pictureReader(const std::shared_ptr<BackendServices>& backend) {
    return [weak = std::weak_ptr<BackendServices>(backend)](
               std::vector<std::uint8_t> jpeg, std::string name) -> QCoro::Task<std::string> {
        // The capture lives in the closure, not in the coroutine's frame, so it is read before the
        // first co_await; the local pointer then keeps the service through the request.
        const auto backend = weak.lock();
        if (!backend) throw accountUnavailable();
        const auto client = backend->client();
        std::string text;
        try {
            text = co_await client->describePicture(std::move(jpeg), std::move(name));
        } catch (const platform::CancellationError&) {
            // Rethrown unchanged, so that a cancelled request is not reported as a failure of kind
            // unknown.
            throw;
        } catch (const std::exception& error) {
            throw AIServiceError::failed(error.what(), AIFailureKind::unknown);
        }
        co_return text;
    };
}

}  // namespace Orvo
