/*
 * Turns the app's calls for questions, account actions and summaries into calls on shared backend
 * objects, and their results or API errors back into app records. Coroutines that wait on the
 * backend first copy the shared pointer they need into a local, so the adapter may be destroyed
 * during the wait. Account data also flows the other way: the model signals a change, the adapter
 * derives a fresh set of values, stores it and announces the topics that differ. The three summary
 * calls share the same preparation: resolve a template, collect attendee names and build the
 * meeting context before their inputs are moved to the generator.
 */
#include "OrvoBackend/Adapters/BackendAdapters.h"

#include "OrvoBackend/Adapters/AIFailure.h"
#include "OrvoBackend/Adapters/AppMappings.h"
#include "OrvoBackend/Adapters/GeneratedSummary.h"
#include "OrvoRuntime/MainExecutor.h"

#include <algorithm>
#include <unordered_set>

namespace OrvoBackend::Adapters {

namespace {

using API::OrvoAPIError;
using OrvoUI::Model::AccountState;
using Topic = OrvoUI::Model::AccountService::Topic;

// Bounds in seconds, five to twenty minutes, for the interval that setLiveSummaryInterval stores.
constexpr std::int64_t shortestInterval = 300;
constexpr std::int64_t longestInterval = 1200;

}  // namespace

// Ask.

BackendAskAdapter::BackendAskAdapter(std::shared_ptr<BackendAskService> service)
    : service_(std::move(service)) {}

QCoro::Task<OrvoUI::Model::Answer> BackendAskAdapter::answer(OrvoUI::Model::CatchUpPrompt prompt,
                                                             OrvoUI::Model::AskScope scope) {
    // The local copy keeps the service alive while this coroutine is suspended, so no member of
    // the adapter is needed after the wait.
    auto service = service_;
    try {
        co_return uiAnswer(co_await service->answer(prompt, std::move(scope)));
    } catch (const OrvoAPIError& error) {
        // Only the API's own error type is converted. An exception of another type reaches the
        // awaiting caller unchanged.
        throw aiServiceError(error);
    }
}

QCoro::Task<OrvoUI::Model::Answer> BackendAskAdapter::answerQuestion(
    std::string question, OrvoUI::Model::AskScope scope) {
    // A default stop token has no stop state, so a question asked through this overload cannot be
    // cancelled by its caller.
    return answerQuestion(std::move(question), std::move(scope), {});
}

QCoro::Task<OrvoUI::Model::Answer> BackendAskAdapter::answerQuestion(std::string question,
                                                                     OrvoUI::Model::AskScope scope,
                                                                     std::stop_token stop) {
    auto service = service_;
    try {
        // The empty third argument means no catch-up window: a typed question considers the whole
        // transcript, not only its last minutes.
        co_return uiAnswer(co_await service->answer(std::move(question), std::move(scope),
                                                    std::nullopt, std::move(stop)));
    } catch (const OrvoAPIError& error) {
        throw aiServiceError(error);
    }
}

void BackendAskAdapter::forgetConversation(const OrvoUI::Model::AskScope& scope) {
    service_->clearHistory(scope);
}

// Account.

AccountServiceAdapter::AccountServiceAdapter(std::shared_ptr<AccountModel> model,
                                             Configuration::BackendConfiguration configuration,
                                             std::shared_ptr<Auth::BrowserOpener> opener)
    : model_(std::move(model)),
      configuration_(std::move(configuration)),
      opener_(std::move(opener)),
      shown_(derive(*model_)) {
    // The shown values were derived in the initializer list, before this connection exists. The
    // first signal is therefore compared with the state at construction, and values that were
    // already there are not announced again.
    connection_ =
        QObject::connect(model_.get(), &AccountModel::changed, this, [this] { follow(); });
}

AccountServiceAdapter::~AccountServiceAdapter() {
    // Disconnecting in the destructor body stops follow() from running before the members it reads
    // are destroyed. QObject's own cleanup would come only after they are gone.
    QObject::disconnect(connection_);
}

// Reads the model and changes nothing. The constructor and follow() both use it, so the starting
// values and the later ones follow the same rules and can be compared.
AccountServiceAdapter::Derived AccountServiceAdapter::derive(const AccountModel& model) {
    Derived derived;
    const auto& status = model.status();
    switch (status.kind) {
        case AccountModel::Status::Kind::unknown:
            derived.state = AccountState::unknown();
            break;
        case AccountModel::Status::Kind::signingIn:
            derived.state = AccountState::signingIn();
            break;
        case AccountModel::Status::Kind::signedOut:
            derived.state = AccountState::signedOut();
            break;
        case AccountModel::Status::Kind::signedIn: {
            std::optional<std::string> name;
            // The profile's display name wins when it is not empty. Otherwise the name comes from
            // the sign-in identity, and with neither the account is signed in without a name.
            if (model.profile() && !model.profile()->displayName.empty()) {
                name = model.profile()->displayName;
            } else if (status.identity) {
                name = status.identity->name;
            }
            // The email comes from the identity alone; the profile is not consulted for it.
            derived.state = AccountState::signedIn(
                std::move(name),
                status.identity ? status.identity->email : std::optional<std::string>());
            break;
        }
    }
    // Until the model has usage, both the plan and the usage stay empty. The plan name is stored
    // twice because plan() and usage() are read and announced separately.
    if (const auto& usage = model.usage()) {
        derived.plan = usage->plan.name;
        OrvoUI::Model::AccountUsage shown;
        shown.planName = usage->plan.name;
        shown.planID = usage->plan.id;
        shown.weeklyLimit = usage->weekly.limit;
        shown.weeklyUsed = usage->weekly.used;
        shown.weeklyResetsAt = usage->weekly.resetsAt;
        shown.availableTokens = usage->availableTokens;
        shown.requests = usage->requests;
        derived.usage = shown;
    }
    derived.lastError = model.lastError();
    if (model.lastSignInError())
        derived.lastSignInFailure = signInFailure(*model.lastSignInError());
    // Uses the same function as BackendLiveSummarizer::interval(), so equal settings give the same
    // cadence in both places, here as whole seconds.
    derived.liveSummaryIntervalSeconds =
        static_cast<std::int64_t>(LiveSummaryUpdater::interval(model.settings()));
    return derived;
}

void AccountServiceAdapter::follow() {
    Derived now = derive(*model_);
    // The new values are stored before any signal goes out. A slot that handles one topic and
    // reads another getter then already sees the complete new set. Both sets compared below are
    // locals, so a nested call cannot disturb them.
    const Derived before = std::exchange(shown_, now);
    // Each topic is compared on its own: a sign-in that changes the state while the plan stays
    // empty announces the state but not the plan.
    if (before.state != now.state) emit changed(Topic::state);
    if (before.plan != now.plan) emit changed(Topic::plan);
    if (before.usage != now.usage) emit changed(Topic::usage);
    if (before.lastError != now.lastError) emit changed(Topic::lastError);
    if (before.lastSignInFailure != now.lastSignInFailure) emit changed(Topic::lastSignInFailure);
    if (before.liveSummaryIntervalSeconds != now.liveSummaryIntervalSeconds) {
        emit changed(Topic::liveSummaryInterval);
    }
}

OrvoUI::Model::AccountState AccountServiceAdapter::state() const {
    // This getter and the ones below return the stored copy and do not ask the model, so what they
    // report matches what follow() last announced.
    assertMainThread();
    return shown_.state;
}

std::optional<std::string> AccountServiceAdapter::plan() const {
    assertMainThread();
    return shown_.plan;
}

std::optional<OrvoUI::Model::AccountUsage> AccountServiceAdapter::usage() const {
    assertMainThread();
    return shown_.usage;
}

std::optional<std::string> AccountServiceAdapter::lastError() const {
    assertMainThread();
    return shown_.lastError;
}

std::optional<OrvoUI::Model::SignInFailure> AccountServiceAdapter::lastSignInFailure() const {
    assertMainThread();
    return shown_.lastSignInFailure;
}

std::optional<std::int64_t> AccountServiceAdapter::liveSummaryIntervalSeconds() const {
    assertMainThread();
    return shown_.liveSummaryIntervalSeconds;
}

bool AccountServiceAdapter::offersGoogle() const {
    assertMainThread();
    // Asked from the model directly. It is not among the derived values, so no topic announces a
    // change of it.
    return model_->offersHostedSignIn();
}

QCoro::Task<void> AccountServiceAdapter::signIn(std::string username, std::string password) {
    assertMainThread();
    // Keeps the model alive until the attempt ends, even if the adapter is destroyed first. The
    // task itself carries no result; status and errors are read from the model when it signals a
    // change.
    auto model = model_;
    co_await model->signIn(std::move(username), std::move(password));
}

QCoro::Task<void> AccountServiceAdapter::registerAccount(std::string email, std::string password) {
    assertMainThread();
    auto model = model_;
    co_await model->registerAccount(std::move(email), std::move(password));
}

QCoro::Task<void> AccountServiceAdapter::signInWithGoogle() {
    assertMainThread();
    // Both outlive the attempt, which holds the opener by reference.
    auto model = model_;
    auto opener = opener_;
    // The opener is dereferenced here, so the adapter must have been built with a non-null one
    // before this is called.
    co_await model->signInWith("Google", *opener);
}

void AccountServiceAdapter::cancelSignIn() {
    assertMainThread();
    // Reaches only a hosted attempt such as signInWithGoogle(); signIn() with a password is not
    // addressed by it.
    model_->cancelHostedSignIn();
}

QCoro::Task<void> AccountServiceAdapter::signOut() {
    assertMainThread();
    auto model = model_;
    co_await model->signOut();
}

QCoro::Task<void> AccountServiceAdapter::setLiveSummaryInterval(std::int64_t seconds) {
    assertMainThread();
    // A value out of range is moved to the nearest bound and not rejected: 60 becomes 300, 900
    // stays 900 and 3600 becomes 1200.
    const std::int64_t kept = std::clamp(seconds, shortestInterval, longestInterval);
    // The change is passed as a function over the settings, so it sets this one field and leaves
    // the others as they are. The number is captured by value.
    model_->updateSettings(
        [kept](API::UserSettings& settings) { settings.liveSummaryIntervalSeconds = kept; });
    // Nothing is awaited here; this statement is what makes the function a coroutine and completes
    // its task.
    co_return;
}

QCoro::Task<void> AccountServiceAdapter::refreshUsage() {
    assertMainThread();
    auto model = model_;
    co_await model->reloadUsage();
}

// Live summaries.

BackendLiveSummarizer::BackendLiveSummarizer(std::shared_ptr<LiveSummaryUpdater> updater,
                                             Cadence cadence, OrvoRuntime::MainExecutor& executor)
    : updater_(std::move(updater)), cadence_(std::move(cadence)), executor_(executor) {}

double BackendLiveSummarizer::interval() const {
    // Without a cadence function the updater is given no settings and chooses the interval itself.
    return LiveSummaryUpdater::interval(cadence_ ? cadence_() : std::nullopt);
}

QCoro::Task<OrvoUI::Model::LiveSummaryUpdate> BackendLiveSummarizer::update(
    std::vector<OrvoUI::Model::TranscriptLine> lines) {
    executor_.assertMainThread();
    // The summarizer may be let go while the request runs; nothing of it is
    // touched after the wait.
    auto updater = updater_;
    // Copied before the wait, so the callback in place when the update began is the one called,
    // even if it is replaced meanwhile.
    auto report = onReport;
    // A reference to the executor itself, not to the member, so it stays usable when the
    // summarizer is gone. The executor must outlive the request.
    auto& executor = executor_;
    const std::int64_t sentBefore = updater->requestsSent();
    const double startedAt = executor.now();
    const auto snapshot = co_await updater->update(std::move(lines));
    // The updater may return its snapshot without a request. A count going from 4 to 5 means one
    // was sent; 4 before and after means none was, so there is no report.
    const bool sent = updater->requestsSent() > sentBefore;

    // reportOf and updateOf read only their arguments, which is why they can still be called after
    // the wait.
    if (sent && report) report(reportOf(snapshot, executor.now() - startedAt));
    co_return updateOf(snapshot, sent);
}

OrvoUI::Model::LiveSummaryUpdate BackendLiveSummarizer::updateOf(
    const LiveSummaryUpdater::Snapshot& snapshot, bool sentRequest) {
    OrvoUI::Model::LiveSummaryUpdate update;
    update.sections = uiSections(snapshot);
    update.state = snapshot.state;
    if (snapshot.lastError) {
        // The text is set for any remaining error, also one from an earlier update, so the message
        // stays visible while no new request goes out.
        update.error = aiServiceError(*snapshot.lastError).message();
        // An old rate limit in the snapshot thus gives text but no failure when this update sent
        // nothing. A cancelled request is not counted as a failure either.
        if (sentRequest && snapshot.lastError->errorCase() != OrvoAPIError::Case::cancelled) {
            update.failure = aiFailureKind(*snapshot.lastError);
        }
    }
    // Tests the failure set just above and not the snapshot's error, so an old rate limit does not
    // bring its retry time back.
    if (update.failure == OrvoUI::Model::AIFailureKind::rateLimited) {
        update.retryAfter = snapshot.retryAfter;
    }
    return update;
}

LiveSummaryReport BackendLiveSummarizer::reportOf(const LiveSummaryUpdater::Snapshot& snapshot,
                                                  double seconds) {
    // Unlike updateOf, this gives a failure kind for every last error, a cancelled request
    // included.
    return {snapshot.state,
            snapshot.lastError ? std::optional(aiFailureKind(*snapshot.lastError)) : std::nullopt,
            seconds};
}

void BackendLiveSummarizer::reset() {
    updater_->reset();
}

void BackendLiveSummarizer::renameSpeaker(const std::string& from, const std::string& to) {
    updater_->renameSpeaker(from, to);
}

// Written and web summaries.

BackendMeetingSummarizer::BackendMeetingSummarizer(
    std::shared_ptr<MeetingSummaryGenerator> generator, DefaultTemplate defaultTemplate)
    : generator_(std::move(generator)), defaultTemplate_(std::move(defaultTemplate)) {}

API::TemplateID BackendMeetingSummarizer::resolveTemplate(const std::string& templateName) const {
    // A name that matches no built-in template is not an error; it falls through to the next
    // choice.
    if (auto named = templateIDForName(templateName)) return *named;
    // Both the function and its result may be missing. Either case leads to the fallback, so the
    // caller gets an ID in every case.
    if (defaultTemplate_) {
        if (auto preferred = defaultTemplate_()) return *preferred;
    }
    return API::TemplateID{fallbackTemplate};
}

std::vector<std::string> BackendMeetingSummarizer::attendees(
    const std::vector<OrvoUI::Model::TranscriptLine>& lines,
    const OrvoUI::Model::SpeakerNameFunction& speakerName) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const auto& line : lines) {
        std::string name = speakerName(line.speakerID);
        // Duplicates are judged by display name, not speaker ID: two IDs that both show as "Guest"
        // give one attendee. The set stores its own copy, so the name can be moved into the list
        // afterwards.
        if (seen.insert(name).second) names.push_back(std::move(name));
    }
    return names;
}

std::optional<API::MeetingContext> BackendMeetingSummarizer::meetingContext(
    const OrvoUI::Model::SummaryContext& context, const std::vector<std::string>& attendees) {
    // Without a start time the title and the attendees are left out too, since they travel only
    // inside this context.
    if (!context.startedAt) return std::nullopt;
    return MeetingSummaryGenerator::context(context.title, *context.startedAt, attendees);
}

namespace {

std::optional<double> recordingSeconds(std::optional<std::int64_t> durationSeconds) {
    // Keeps an unknown duration apart from a zero one: none stays none, while 0 becomes 0.0.
    if (!durationSeconds) return std::nullopt;
    return static_cast<double>(*durationSeconds);
}

}  // namespace

QCoro::Task<OrvoUI::Model::SummaryDraft> BackendMeetingSummarizer::summarize(
    std::string meetingID, std::string templateName,
    std::vector<OrvoUI::Model::TranscriptLine> lines,
    OrvoUI::Model::SpeakerNameFunction speakerName, std::optional<std::int64_t> durationSeconds,
    OrvoUI::Model::SummaryContext context) {
    const auto template_ = resolveTemplate(templateName);
    // Must come before the generator call, which moves the lines, the name function and parts of
    // the context away.
    auto meeting = meetingContext(context, attendees(lines, speakerName));
    auto generator = generator_;
    try {
        co_return uiDraft(co_await generator->generate(
            std::move(meetingID), std::move(lines), std::move(speakerName), true, template_,
            std::nullopt, std::move(context.glossary), recordingSeconds(durationSeconds),
            std::move(meeting), std::move(context.instruction), std::move(context.attached)));
    } catch (const OrvoAPIError& error) {
        throw aiServiceError(error);
    }
}

QCoro::Task<OrvoUI::Model::WebSummary> BackendMeetingSummarizer::summarizeWeb(
    std::string meetingID, std::string templateName, OrvoUI::Model::WebSummaryLayout layout,
    std::vector<OrvoUI::Model::TranscriptLine> lines,
    OrvoUI::Model::SpeakerNameFunction speakerName, std::optional<std::int64_t> durationSeconds,
    OrvoUI::Model::SummaryContext context) {
    const auto template_ = resolveTemplate(templateName);
    auto meeting = meetingContext(context, attendees(lines, speakerName));
    auto generator = generator_;
    try {
        // The generator already returns the app's record here, so only errors need converting.
        co_return co_await generator->generateWeb(
            std::move(meetingID), std::move(lines), std::move(speakerName), true, template_, layout,
            std::move(context.glossary), recordingSeconds(durationSeconds), std::move(meeting),
            std::move(context.instruction), std::move(context.attached));
    } catch (const OrvoAPIError& error) {
        throw aiServiceError(error);
    }
}

QCoro::Task<OrvoUI::Model::WebEdit> BackendMeetingSummarizer::editWeb(
    std::string meetingID, std::string templateName, OrvoUI::Model::WebSummaryLayout layout,
    std::string document, std::string selection, std::int64_t version,
    std::vector<OrvoUI::Model::TranscriptLine> lines,
    OrvoUI::Model::SpeakerNameFunction speakerName, std::optional<std::int64_t> durationSeconds,
    OrvoUI::Model::SummaryContext context) {
    // Resolved anew for each edit. If the name is not built in, a default changed since the
    // summary was written leads to a different template.
    const auto template_ = resolveTemplate(templateName);
    auto meeting = meetingContext(context, attendees(lines, speakerName));
    auto generator = generator_;
    try {
        co_return co_await generator->editWeb(
            std::move(meetingID), std::move(lines), std::move(speakerName), true, template_, layout,
            std::move(document), std::move(selection), version, std::move(context.instruction),
            std::move(context.glossary), recordingSeconds(durationSeconds), std::move(meeting),
            std::move(context.attached));
    } catch (const OrvoAPIError& error) {
        throw aiServiceError(error);
    }
}

}  // namespace OrvoBackend::Adapters
