/*
 * Derives the card's reading from its inputs and keeps it current with one coroutine that sleeps
 * from tick to tick. Changed inputs pass through changeInputs(), which announces them, recomputes
 * the reading and restarts the ticking; setRunning() skips the recomputing. restart() is the only
 * place that starts a beat, and it first stops the previous one, so two never tick for one
 * presenter. A beat needs complete_, running_ and since_ at once.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryGeneratingPresenter.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"
#include "OrvoUI/Model/WebSummary.h"
#include "OrvoUI/Screens/PresenterValues.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"
#include "OrvoUI/Model/RawValues.h"

#include "Error/Error.h"

#include <QDateTime>
#include <QVariantMap>

#include <cmath>
#include <utility>

namespace OrvoUI::Screens {

using Timeline = SummaryGeneratingTimeline;

namespace {

// Leaves out elapsed, which differs at every tick, so a tick that alters nothing visible stays
// silent. With no lines, progress is full from 10 s on, so the ticks at 12.0 and 12.5 both read
// "0:12" and the second emits nothing.
bool sameReading(const Timeline::Reading& a, const Timeline::Reading& b) {
    return a.clock == b.clock && a.estimateText == b.estimateText &&
           a.accessibilityLabel == b.accessibilityLabel && a.currentStep == b.currentStep &&
           a.progress == b.progress && a.visibleBlocks == b.visibleBlocks;
}

}  // namespace

QString SummaryGeneratingStepFace::icon() const {
    return QString::fromUtf8(std::string(Model::rawValue(value_.icon)));
}

SummaryGeneratingPresenter::SummaryGeneratingPresenter(QObject* parent) : QObject(parent) {
    // Gives the getters a complete reading before any input is set: "0:00", the first step,
    // progress 0.12.
    reading_ = Timeline::at(style_, layout_, lineCount_, std::nullopt, 0);
}

SummaryGeneratingPresenter::~SummaryGeneratingPresenter() {
    stop();
}

App::AppBridge* SummaryGeneratingPresenter::bridge() const {
    return bridge_;
}

void SummaryGeneratingPresenter::setBridge(App::AppBridge* bridge) {
    if (bridge_ == bridge) return;
    bridge_ = bridge;
    changeInputs();
}

QString SummaryGeneratingPresenter::style() const {
    return QString::fromUtf8(std::string(Model::rawValue(style_)));
}

void SummaryGeneratingPresenter::setStyle(const QString& style) {
    const auto value = Model::fromRawValue<Model::SummaryStyle>(style.toStdString())
                           .value_or(Model::SummaryStyle::text);
    // Compared after the fallback, so an unknown name set while the style is already text
    // announces nothing.
    if (value == style_) return;
    style_ = value;
    changeInputs();
}

QString SummaryGeneratingPresenter::layout() const {
    return QString::fromUtf8(std::string(Model::rawValue(layout_)));
}

void SummaryGeneratingPresenter::setLayout(const QString& layout) {
    const auto value = Model::fromRawValue<Model::WebSummaryLayout>(layout.toStdString())
                           .value_or(Model::WebSummaryLayout::brief);
    if (value == layout_) return;
    layout_ = value;
    changeInputs();
}

void SummaryGeneratingPresenter::setLineCount(int count) {
    if (count == lineCount_) return;
    lineCount_ = count;
    changeInputs();
}

QVariant SummaryGeneratingPresenter::since() const {
    return since_ ? QVariant(*since_) : QVariant();
}

void SummaryGeneratingPresenter::setSince(const QVariant& since) {
    const std::optional<double> value = secondsFromQml(since);
    if (value == since_) return;
    since_ = value;
    changeInputs();
}

void SummaryGeneratingPresenter::setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    // The reading does not depend on running, so it is not recomputed: a paused card keeps its
    // last one, and the first tick after resuming brings it up to date.
    emit inputsChanged();
    restart();
}

void SummaryGeneratingPresenter::setClock(OrvoRuntime::MainExecutor* executor,
                                          std::function<double()> wallClock) {
    executor_ = executor;
    wallClock_ = std::move(wallClock);
    read();
    restart();
}

void SummaryGeneratingPresenter::componentComplete() {
    complete_ = true;
    read();
    restart();
}

void SummaryGeneratingPresenter::end() {
    // Cleared before stopping, so that an input set while no card shows the presenter updates the
    // reading without starting a new beat.
    complete_ = false;
    stop();
}

OrvoRuntime::MainExecutor* SummaryGeneratingPresenter::executor() const {
    if (executor_) return executor_;
    if (bridge_) {
        if (const auto model = bridge_->library()->heldModel().lock())
            return &environmentOf(*model).executor;
    }
    return DesignSystem::viewExecutor(this);
}

// Falls back on its own, apart from executor(): a test may supply just one of the two, and a model
// without a wall clock leads to the system's. The result is in seconds with a fraction, so 1500 ms
// is 1.5.
double SummaryGeneratingPresenter::wallNow() const {
    if (wallClock_) return wallClock_();
    if (bridge_) {
        if (const auto model = bridge_->library()->heldModel().lock();
            model && environmentOf(*model).wallClock)
            return environmentOf(*model).wallClock();
    }
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

void SummaryGeneratingPresenter::changeInputs() {
    emit inputsChanged();
    read();
    restart();
}

void SummaryGeneratingPresenter::read() {
    // Without a start there is nothing to count, and no clock to read.
    const double now = since_ ? wallNow() : 0;
    Timeline::Reading next = Timeline::at(style_, layout_, lineCount_, since_, now);
    const bool moved = !sameReading(next, reading_);
    // Stored before the signal, because handlers read the new values through the getters.
    reading_ = std::move(next);
    if (moved) emit readingChanged();
}

void SummaryGeneratingPresenter::stop() {
    // The running beat holds its own token on the same stop state, so the request still reaches it
    // after the source is reset.
    if (beating_) beating_->request_stop();
    beating_.reset();
}

void SummaryGeneratingPresenter::restart() {
    stop();
    if (!complete_ || !running_ || !since_) return;
    OrvoRuntime::MainExecutor* on = executor();
    if (!on) return;
    // A stop source cannot be rearmed once stopped, so each beat gets a new one.
    beating_.emplace();
    OrvoRuntime::spawn(beat(this, *on, beating_->get_token()), "summary generating timeline");
}

// Static and holding only a QPointer, since the presenter may be destroyed while the coroutine
// sleeps. since_ can be read without a check: a beat starts only with a start set, and changing it
// stops that beat.
QCoro::Task<void> SummaryGeneratingPresenter::beat(QPointer<SummaryGeneratingPresenter> self,
                                                   OrvoRuntime::MainExecutor& executor,
                                                   std::stop_token stop) {
    while (self && !stop.stop_requested()) {
        // The next half second after the start on the wall clock; a start
        // still to come waits for the start itself.
        const double elapsed = self->wallNow() - *self->since_;
        // At 7.3 s elapsed the wait is 0.2, waking at 7.5; at exactly 7.5 it is a full 0.5.
        // Working it out anew each time keeps late wakes from adding up. A start 3 s ahead waits
        // 3.
        const double wait =
            elapsed < 0 ? -elapsed : Timeline::period - std::fmod(elapsed, Timeline::period);
        try {
            co_await executor.sleep(wait, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        // The sleep may also end normally after a stop or after the presenter is gone, so both are
        // checked before it is touched.
        if (!self || stop.stop_requested()) co_return;
        self->read();
    }
}

QString SummaryGeneratingPresenter::title() const {
    return QString::fromStdString(Timeline::title(style_));
}

QList<SummaryGeneratingStepFace> SummaryGeneratingPresenter::steps() const {
    const auto steps = Timeline::steps(style_);
    return {steps.begin(), steps.end()};
}

QList<SummaryPreviewRowFace> SummaryGeneratingPresenter::rows() const {
    QList<SummaryPreviewRowFace> list;
    for (const auto& row : Timeline::rows(Timeline::blocks(style_, layout_)))
        list.push_back(
            SummaryPreviewRowFace(QList<SummaryPreviewBlockFace>(row.begin(), row.end())));
    return list;
}

int SummaryGeneratingPresenter::blockCount() const {
    return static_cast<int>(Timeline::blocks(style_, layout_).size());
}

}  // namespace OrvoUI::Screens
