#pragma once
// The toast's undo window as QML reads it: a read-only value type made from
// the model's record and holding it.

#include "OrvoUI/Model/ToastCountdown.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace OrvoUI::App {

class ToastCountdown {
    Q_GADGET
    QML_VALUE_TYPE(toastCountdown)
    // On the main executor's clock, which the toast's removal waits on, and
    // the window's length.
    Q_PROPERTY(double start READ start CONSTANT)
    Q_PROPERTY(double seconds READ seconds CONSTANT)

  public:
    ToastCountdown() = default;
    explicit ToastCountdown(const Model::ToastCountdown& countdown) : value_(countdown) {}

    const Model::ToastCountdown& value() const { return value_; }
    double start() const { return value_.start; }
    double seconds() const { return value_.seconds; }

    bool operator==(const ToastCountdown& other) const { return value_ == other.value_; }

  private:
    Model::ToastCountdown value_;
};

}  // namespace OrvoUI::App
