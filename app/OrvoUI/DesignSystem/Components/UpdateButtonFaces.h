#pragma once
// The update button's input and look as QML hands them on and reads them
// (UpdateButton's `status`, StatusRules' `updateButton`): value types, so
// the names the button reads are checked by qmllint.

#include "OrvoUI/Model/Services/AppUpdater.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <utility>

namespace OrvoUI::DesignSystem {

// An updater's status, held as the model gives it: QML only hands it to
// StatusRules, which reads the record itself.
class UpdateStatusFace {
    Q_GADGET
    QML_VALUE_TYPE(updateStatusFace)

  public:
    UpdateStatusFace() = default;
    explicit UpdateStatusFace(Model::AppUpdateStatus status) : value_(std::move(status)) {}

    const Model::AppUpdateStatus& value() const { return value_; }

    bool operator==(const UpdateStatusFace&) const = default;

  private:
    Model::AppUpdateStatus value_;
};

// `content` "glyph" or "ring"; `bar` "none", "determinate" or
// "indeterminate"; `progress` 0 when unknown.
struct UpdateButtonFace {
    Q_GADGET
    QML_VALUE_TYPE(updateButtonFace)
    Q_PROPERTY(bool shown MEMBER shown CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString tooltip MEMBER tooltip CONSTANT)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName CONSTANT)
    Q_PROPERTY(QString accessibleValue MEMBER accessibleValue CONSTANT)
    Q_PROPERTY(bool offered MEMBER offered CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)
    Q_PROPERTY(QString bar MEMBER bar CONSTANT)
    Q_PROPERTY(bool hasProgress MEMBER hasProgress CONSTANT)
    Q_PROPERTY(double progress MEMBER progress CONSTANT)
    Q_PROPERTY(double arcFraction MEMBER arcFraction CONSTANT)

  public:
    bool shown = false;
    QString title;
    QString tooltip;
    QString accessibleName;
    QString accessibleValue;
    bool offered = false;
    QString content;
    QString bar;
    bool hasProgress = false;
    double progress = 0;
    double arcFraction = 0;

    bool operator==(const UpdateButtonFace&) const = default;
};

}  // namespace OrvoUI::DesignSystem
