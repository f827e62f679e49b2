#pragma once
// The texts of the finishing status: the running stage, the time finishing
// has taken on the model's wall clock (from `since`, the model's
// `finishingSince`) and, from 8 seconds on, what comes next. The view's
// aligned 1 s ticker calls read(); `tickStart` puts the ticker's beat on
// whole seconds after `since`, so the clock turns as the seconds do.
//
// The wall clock is the model's it follows; a test's, through
// setWallClock(); else the system's. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace OrvoUI::Screens {

class FinishingStatusModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        bool settlingSpeakers READ settlingSpeakers WRITE setSettlingSpeakers NOTIFY inputsChanged)
    // Seconds since 1970, or undefined for none.
    Q_PROPERTY(QVariant since READ since WRITE setSince NOTIFY inputsChanged)
    // On the view executor's clock: `since` moved there, or the time of the
    // last change of the inputs without one.
    Q_PROPERTY(double tickStart READ tickStart NOTIFY inputsChanged)
    Q_PROPERTY(int seconds READ seconds NOTIFY readingChanged)
    Q_PROPERTY(QString title READ title NOTIFY readingChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY readingChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY readingChanged)

  public:
    explicit FinishingStatusModel(QObject* parent = nullptr);

    bool settlingSpeakers() const { return settlingSpeakers_; }
    void setSettlingSpeakers(bool settling);
    QVariant since() const;
    void setSince(const QVariant& since);
    double tickStart() const { return tickStart_; }

    int seconds() const { return static_cast<int>(seconds_); }
    QString title() const;
    QString detail() const;
    QString accessibleName() const;

    void setWallClock(std::function<double()> wallClock);

    // Reads the wall clock again.
    Q_INVOKABLE void read();

  signals:
    void inputsChanged();
    void readingChanged();

  private:
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    double wallNow() const;
    void changeInputs();

    std::function<double()> wallClock_;
    bool settlingSpeakers_ = false;
    std::optional<double> since_;
    double tickStart_ = 0;
    std::int64_t seconds_ = 0;
};

}  // namespace OrvoUI::Screens
