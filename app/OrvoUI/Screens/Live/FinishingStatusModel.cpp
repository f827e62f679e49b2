/*
 * Turns the stage flag and the start time into the status texts and the ticker's starting point. A
 * changed input goes through changeInputs(), which recomputes both the beat and the seconds, while
 * read() between such changes only refreshes the seconds. Both take the time from wallNow(), so
 * beat and texts agree.
 */
#include "OrvoUI/Screens/Live/FinishingStatusModel.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Screens/PresenterValues.h"

#include "OrvoUI/DesignSystem/ViewExecutor.h"
#include "OrvoUI/Screens/Live/LiveScreenRules.h"

#include <QDateTime>

#include <cmath>
#include <utility>

namespace OrvoUI::Screens {

FinishingStatusModel::FinishingStatusModel(QObject* parent) : App::Presenter(parent) {}

// Another model may bring another wall clock, so the beat and the seconds are worked out anew.
void FinishingStatusModel::following(const std::shared_ptr<Model::AppModel>&) {
    changeInputs();
}

void FinishingStatusModel::setSettlingSpeakers(bool settling) {
    if (settling == settlingSpeakers_) return;
    settlingSpeakers_ = settling;
    changeInputs();
}

QVariant FinishingStatusModel::since() const {
    return since_ ? QVariant(*since_) : QVariant();
}

void FinishingStatusModel::setSince(const QVariant& since) {
    const std::optional<double> value = secondsFromQml(since);
    if (value == since_) return;
    since_ = value;
    changeInputs();
}

void FinishingStatusModel::setWallClock(std::function<double()> wallClock) {
    wallClock_ = std::move(wallClock);
    changeInputs();
}

QString FinishingStatusModel::title() const {
    return QString::fromStdString(finishingTitle(settlingSpeakers_));
}

QString FinishingStatusModel::detail() const {
    return QString::fromStdString(finishingDetail(settlingSpeakers_, seconds_));
}

QString FinishingStatusModel::accessibleName() const {
    return QString::fromStdString(finishingAccessibleName(settlingSpeakers_, seconds_));
}

// The clock is chosen anew at each call: the one set here, then the followed model's, then the
// system's, its milliseconds turned into seconds.
double FinishingStatusModel::wallNow() const {
    if (wallClock_) return wallClock_();
    if (const auto model = held(); model && environmentOf(*model).wallClock)
        return environmentOf(*model).wallClock();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

// Carries the start over to the executor's clock by subtracting the time elapsed. With the
// executor at 50, the wall clock at 1000 and a start of 996.5, the beat starts at 46.5, so a tick
// falls at 50.5, just as 4 seconds have passed.
void FinishingStatusModel::changeInputs() {
    const OrvoRuntime::MainExecutor* executor = DesignSystem::viewExecutor(this);
    const double executorNow = executor ? executor->now() : 0;
    // The beat falls on whole seconds after the start; one still to come
    // starts the beat there.
    tickStart_ = since_ ? executorNow - (wallNow() - *since_) : executorNow;
    emit inputsChanged();
    seconds_ = finishingSeconds(since_, since_ ? wallNow() : 0);
    // The stage may have changed while the clock stood.
    emit readingChanged();
}

void FinishingStatusModel::read() {
    const std::int64_t next = finishingSeconds(since_, since_ ? wallNow() : 0);
    // The texts depend on the stage and the seconds alone, and a stage change announces itself, so
    // an equal count needs no signal.
    if (next == seconds_) return;
    seconds_ = next;
    emit readingChanged();
}

}  // namespace OrvoUI::Screens
