/*
 * Feeds the status card with speech readiness, update state, the account's token usage and the
 * live recording's state and clock. Values are computed from the model's services at each read,
 * while the constructor maps service topics to the signals that make QML read again. Showing the
 * card starts a coroutine that refreshes the usage at intervals, and hiding or destroying it stops
 * that loop. While the card is shown, the end of a summary update or of an agent run also triggers
 * one extra refresh. The optional members `updatingSummary_` and `agentRunning_` hold the last
 * seen states and are empty while the card is hidden.
 */
#include "OrvoUI/App/Areas/StatusCardModel.h"

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/NavSection.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Error/Error.h"

#include <QPointer>

#include <array>

namespace OrvoUI::App {

namespace {

using Model::AccountService;
using Model::AgentSession;
using Model::AppModel;
using Model::AppUpdater;
using Model::DeviceStatus;
using Model::LiveSession;
using Model::LiveState;
using Model::SpeechReadinessSummary;
using Topic = Model::AppModelTopic;
using RecordingTopic = Model::AppModelRecordingTopic;

// Joins two views of the speech models: what the device has on disk and what the live session has
// loaded. A paused recording counts as recording too, since the test is for anything but idle. An
// input added here needs a matching `readinessChanged` in the constructor, or the card shows an
// old answer.
SpeechReadinessSummary readinessOf(const AppModel& m) {
    return cardReadiness({
        .sampleStore = storeOf(m).isSampleStore(),
        .enforcesModelReadiness = recordingOf(m).enforcesModelReadiness.get(),
        .onDisk = deviceOf(m).speechModels(),
        .loaded = liveOf(m).speechModels(),
        .pendingStart = recordingOf(m).pendingStart.get().has_value(),
        .recording = liveOf(m).state() != LiveState::idle,
    });
}

// The strings are what QML compares against, so a renamed one must change there too. The switch
// has no default, which lets the compiler warn about a new tone; the return after it covers a
// value outside the enumeration.
QString toneName(SpeechReadinessSummary::Tone tone) {
    switch (tone) {
        case SpeechReadinessSummary::Tone::ready:
            return QStringLiteral("ready");
        case SpeechReadinessSummary::Tone::working:
            return QStringLiteral("working");
        case SpeechReadinessSummary::Tone::idle:
            return QStringLiteral("idle");
        case SpeechReadinessSummary::Tone::problem:
            return QStringLiteral("problem");
    }
    return QStringLiteral("idle");
}

QString toneName(UsageMeter::Tone tone) {
    switch (tone) {
        case UsageMeter::Tone::accent:
            return QStringLiteral("accent");
        case UsageMeter::Tone::warn:
            return QStringLiteral("warn");
        case UsageMeter::Tone::danger:
            return QStringLiteral("danger");
    }
    return QStringLiteral("accent");
}

// The array's length is deduced, so section lists of different sizes share this one function. Rows
// keep the array's order.
template <std::size_t N>
QList<NavSectionRow> sectionRows(const std::array<Model::NavSection, N>& sections) {
    QList<NavSectionRow> rows;
    for (const Model::NavSection section : sections) rows.push_back(NavSectionRow(section));
    return rows;
}

}  // namespace

StatusCardModel::StatusCardModel(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("statusCard", std::move(model), parent) {
    // These two topics come from the recording area's own model topics, while the services below
    // announce theirs through Qt signals. Both are inputs of `readinessOf`.
    static constexpr Entry<StatusCardModel> table[] = {
        {RecordingTopic::pendingStart, &StatusCardModel::readinessChanged, Route::follows},
        {RecordingTopic::enforcesModelReadiness, &StatusCardModel::readinessChanged,
         Route::follows},
    };
    setTable(table);
    act([this](AppModel& m) {
        connect(&liveOf(m), &LiveSession::changed, this, [this](LiveSession::Topic t) {
            switch (t) {
                // The state feeds both the readiness and the live part of the card, so it needs
                // both signals. A tick of the elapsed time moves just the clock.
                case LiveSession::Topic::state:
                    emit readinessChanged();
                    emit liveChanged();
                    break;
                case LiveSession::Topic::elapsed:
                    emit liveChanged();
                    break;
                case LiveSession::Topic::speechModels:
                    emit readinessChanged();
                    break;
                case LiveSession::Topic::updatingSummary:
                    act([this](AppModel& held) {
                        const bool now = liveOf(held).isUpdatingSummary();
                        // Looks for the change from running to finished. A remembered true with a
                        // new false refreshes once; false to false does nothing, and an empty
                        // value, as on a hidden card, neither refreshes nor gets filled in.
                        const bool ended = updatingSummary_ && *updatingSummary_ && !now;
                        if (updatingSummary_) updatingSummary_ = now;
                        if (ended) refreshOnce();
                    });
                    break;
                default:
                    break;
            }
        });
        connect(&deviceOf(m), &DeviceStatus::changed, this, [this](DeviceStatus::Topic t) {
            if (t != DeviceStatus::Topic::speechModels) return;
            // The readiness uses the models on disk as well, so a device change concerns more than
            // the help and size texts.
            emit readinessChanged();
            emit deviceChanged();
        });
        connect(&updaterOf(m), &AppUpdater::changed, this, [this](AppUpdater::Topic t) {
            // `updateShown` depends on both the status and the reason that blocks an install, so a
            // change of either can show or hide the update.
            if (t == AppUpdater::Topic::status || t == AppUpdater::Topic::installBlockedReason)
                emit updateChanged();
        });
        connect(&accountOf(m), &AccountService::changed, this, [this](AccountService::Topic t) {
            if (t == AccountService::Topic::state) {
                emit usageChanged();
                // The account state can change without the sign-in changing, and a restart then
                // would cause a needless refresh. The comparison is with the sign-in the loop was
                // started under: going from signed out to signed in starts the refreshes, and the
                // reverse ends them.
                if (shown_ && signedIn() != loopSignedIn_) restartLoop();
            }
            if (t == AccountService::Topic::usage) emit usageChanged();
        });
        connect(&agentOf(m), &AgentSession::changed, this, [this](AgentSession::Topic t) {
            if (t != AgentSession::Topic::running) return;
            act([this](AppModel& held) {
                const bool now = agentOf(held).running();
                // The same test for an ending as for the summary update above, here for the
                // agent's run.
                const bool ended = agentRunning_ && *agentRunning_ && !now;
                if (agentRunning_) agentRunning_ = now;
                if (ended) refreshOnce();
            });
        });
    });
}

// The loop's coroutine is spawned and not owned by this object, so it has to be told to stop.
StatusCardModel::~StatusCardModel() {
    stopLoop();
}

void StatusCardModel::setShown(bool shown) {
    // A repeated value must not restart the loop, which would refresh the usage again.
    if (shown_ == shown) return;
    shown_ = shown;
    if (shown) {
        act([this](AppModel& m) {
            // Takes the current states as the starting point, so work already under way when the
            // card appears still counts when it ends.
            updatingSummary_ = liveOf(m).isUpdatingSummary();
            agentRunning_ = agentOf(m).running();
            deviceOf(m).refresh();
        });
        restartLoop();
    } else {
        // Emptying these makes the handlers in the constructor ignore endings while nobody sees
        // the card.
        updatingSummary_.reset();
        agentRunning_.reset();
        stopLoop();
    }
    emit shownChanged();
}

void StatusCardModel::restartLoop() {
    // Stopping first keeps it to one loop at a time.
    stopLoop();
    act([this](AppModel& m) {
        // Remembered even when signed out, although the coroutine then returns at once: the
        // account handler compares against it to know when a new loop is due.
        loopSignedIn_ = accountOf(m).isSignedIn();
        // The stop source must exist before its token is taken on the next line. The loop gets the
        // model as a weak pointer, so a sleeping loop does not keep the model alive.
        loop_.emplace();
        OrvoRuntime::spawn(keepUsageFresh(environmentOf(m).executor, weakOf(m), loop_->get_token()),
                           "usage refresh loop");
    });
}

void StatusCardModel::stopLoop() {
    // Destroying a stop source does not request a stop, so without this call the coroutine would
    // run on with a token that can no longer be triggered. Calling this with no loop running does
    // nothing.
    if (loop_) loop_->request_stop();
    loop_.reset();
}

// Runs beside the loop and has no stop token, so hiding the card does not cancel a refresh already
// started, and the loop's own interval is not reset.
void StatusCardModel::refreshOnce() {
    act([](AppModel& m) { OrvoRuntime::spawn(accountOf(m).refreshUsage(), "usage refresh"); });
}

QCoro::Task<void> StatusCardModel::keepUsageFresh(OrvoRuntime::MainExecutor& executor,
                                                  std::weak_ptr<AppModel> model,
                                                  std::stop_token stop) {
    QPointer<AccountService> account;
    {
        // The strong pointer lives in this block alone, so it is released before the first
        // suspension. Holding it across the sleep would keep the model alive for as long as the
        // loop runs. Signed-out accounts and the sample store get no loop.
        const auto self = model.lock();
        if (!self || !accountOf(*self).isSignedIn() || storeOf(*self).isSampleStore()) co_return;
        account = &accountOf(*self);
    }
    // The account is checked before each pass because it may have been destroyed during the sleep,
    // which the QPointer then shows as null. The refresh comes before the sleep, so a card that
    // has just been shown gets new figures without waiting for an interval.
    while (!stop.stop_requested() && account) {
        // Named, not a temporary of the awaiting expression, which g++ 12
        // destroys twice.
        auto refresh = account->refreshUsage();
        co_await std::move(refresh);
        try {
            // A stop requested during the sleep arrives as a CancellationError, which is the
            // normal way out and not a failure. The refresh above takes no token, so a stop does
            // not cut it short.
            co_await executor.sleep(refreshSeconds, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
    }
}

QString StatusCardModel::readinessText() const {
    return read<QString>(
        [](const AppModel& m) { return QString::fromStdString(readinessOf(m).text); });
}

// Falls back to "idle", as an empty string would be a tone that `toneName` does not produce.
QString StatusCardModel::readinessTone() const {
    return read<QString>([](const AppModel& m) { return toneName(readinessOf(m).tone); },
                         QStringLiteral("idle"));
}

QString StatusCardModel::modelHelp() const {
    return read<QString>([](const AppModel& m) {
        return QString::fromStdString(modelStatusHelp(deviceOf(m).speechModels()));
    });
}

QString StatusCardModel::modelSize() const {
    return read<QString>([](const AppModel& m) {
        return QString::fromStdString(modelStatusSize(deviceOf(m).speechModels()));
    });
}

bool StatusCardModel::updateShown() const {
    return read<bool>([](const AppModel& m) {
        return updateOffered(updaterOf(m).status(), updaterOf(m).installBlockedReason());
    });
}

DesignSystem::UpdateStatusFace StatusCardModel::updateStatus() const {
    return read<DesignSystem::UpdateStatusFace>(
        [](const AppModel& m) { return DesignSystem::UpdateStatusFace(updaterOf(m).status()); });
}

bool StatusCardModel::signedIn() const {
    return read<bool>([](const AppModel& m) { return accountOf(m).isSignedIn(); });
}

// Empty both when signed out and when the account has no figures yet. The sign-in is tested first,
// so figures the service may still hold are not shown after a sign-out. The meter's properties all
// build on this.
std::optional<Model::AccountUsage> StatusCardModel::shownUsage() const {
    return read<std::optional<Model::AccountUsage>>(
        [](const AppModel& m) -> std::optional<Model::AccountUsage> {
            if (!accountOf(m).isSignedIn()) return std::nullopt;
            return accountOf(m).usage();
        });
}

// Built anew from the usage at each call, so text, fraction and tone follow from the same figures
// as long as the usage does not change between reads.
std::optional<UsageMeter> StatusCardModel::meter() const {
    const auto usage = shownUsage();
    if (!usage) return std::nullopt;
    return UsageMeter::make(*usage);
}

bool StatusCardModel::meterShown() const {
    return shownUsage().has_value();
}

QString StatusCardModel::tokensLeft() const {
    const auto figures = meter();
    return figures ? QString::fromStdString(figures->leftText) : QString();
}

bool StatusCardModel::tokensLeftDanger() const {
    const auto figures = meter();
    return figures && figures->leftDanger;
}

double StatusCardModel::remainingFraction() const {
    const auto figures = meter();
    return figures ? figures->remainingFraction : 0;
}

// Without usage the tone is "accent", so the bar does not warn about figures that are not there.
QString StatusCardModel::fillTone() const {
    const auto figures = meter();
    return toneName(figures ? figures->fill : UsageMeter::Tone::accent);
}

QString StatusCardModel::meterHelp() const {
    const auto figures = meter();
    return figures ? QString::fromStdString(figures->help) : QString();
}

double StatusCardModel::fillWidth(double barWidth) const {
    const auto figures = meter();
    return figures ? figures->fillWidth(barWidth) : 0;
}

// The text depends on the clock as well as on the usage, so the same figures can give another line
// when read later. The usage is fetched before the second `read`, which needs the model for the
// wall clock.
QString StatusCardModel::resetLine() const {
    const auto usage = shownUsage();
    if (!usage) return {};
    return read<QString>([&usage](const AppModel& m) {
        return QString::fromStdString(usageResetLine(*usage, environmentOf(m).wallClock()));
    });
}

QString StatusCardModel::meterAccessibleValue() const {
    const auto usage = shownUsage();
    if (!usage) return {};
    return read<QString>([&usage](const AppModel& m) {
        return QString::fromStdString(usageAccessibleValue(*usage, environmentOf(m).wallClock()));
    });
}

void StatusCardModel::installUpdate() {
    act([](AppModel& m) { updaterOf(m).installUpdate(); });
}

// The names are part of what QML compares against. Both the fallback and the return after the
// switch give "idle", so an unknown state is not shown as a recording.
QString StatusCardModel::liveState() const {
    return read<QString>(
        [](const AppModel& m) {
            switch (liveOf(m).state()) {
                case LiveState::idle:
                    return QStringLiteral("idle");
                case LiveState::recording:
                    return QStringLiteral("recording");
                case LiveState::paused:
                    return QStringLiteral("paused");
            }
            return QStringLiteral("idle");
        },
        QStringLiteral("idle"));
}

QList<NavSectionRow> StatusCardModel::primarySections() {
    return sectionRows(Model::NavSections::primary);
}

QList<NavSectionRow> StatusCardModel::workspaceSections() {
    return sectionRows(Model::NavSections::workspace);
}

// Read again on `liveChanged`, which the constructor emits for each elapsed tick as well as for a
// change of state.
QString StatusCardModel::liveClock() const {
    return read<QString>([](const AppModel& m) {
        return QString::fromStdString(Model::formatShortClock(liveOf(m).elapsedSeconds()));
    });
}

}  // namespace OrvoUI::App
