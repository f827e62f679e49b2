#pragma once
// A clock for views that redraw on a fixed beat: while `running`, `now`
// moves to start + k * interval at each such moment, on the view
// executor's clock, so every tick of a view falls on the same grid however
// late it was shown. Bind `running` to the view's visibility: a hidden
// view schedules nothing.
//
//     AlignedTicker { id: ticker; start: countdownStart; interval: 0.05; running: ring.visible }
//     readonly property var reading: ComponentRules.countdown(countdownStart, seconds, ticker.now)

#include "OrvoRuntime/MainExecutor.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include <optional>
#include <stop_token>

namespace OrvoUI::DesignSystem {

class AlignedTicker : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double start READ start WRITE setStart NOTIFY startChanged)
    Q_PROPERTY(double interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // The time of the last tick (or of the start of running); 0 before.
    Q_PROPERTY(double now READ now NOTIFY ticked)

  public:
    explicit AlignedTicker(QObject* parent = nullptr);
    ~AlignedTicker() override;

    double start() const { return start_; }
    void setStart(double start);
    double interval() const { return interval_; }
    void setInterval(double interval);
    bool running() const { return running_; }
    void setRunning(bool running);
    double now() const { return now_; }

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void startChanged();
    void intervalChanged();
    void runningChanged();
    void ticked();

  private:
    static QCoro::Task<void> beat(OrvoRuntime::MainExecutor& executor,
                                  QPointer<AlignedTicker> ticker, double start, double interval,
                                  std::stop_token stop);
    void restart();
    void stop();
    void setNow(double now);

    double start_ = 0;
    double interval_ = 1;
    bool running_ = false;
    bool complete_ = false;
    double now_ = 0;
    std::optional<std::stop_source> beating_;
};

}  // namespace OrvoUI::DesignSystem
