#pragma once
// An undo window's reading as the ring reads it (ComponentRules'
// `countdown`): a value type, so the names the ring reads are checked by
// qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace OrvoUI::DesignSystem {

// The seconds left, the share of the circle still drawn and the whole
// seconds the ring reads (CountdownReading), a number as QML counts.
struct CountdownFace {
    Q_GADGET
    QML_VALUE_TYPE(countdownFace)
    Q_PROPERTY(double remaining MEMBER remaining CONSTANT)
    Q_PROPERTY(double progress MEMBER progress CONSTANT)
    Q_PROPERTY(double seconds MEMBER seconds CONSTANT)

  public:
    double remaining = 0;
    double progress = 0;
    double seconds = 0;

    bool operator==(const CountdownFace&) const = default;
};

}  // namespace OrvoUI::DesignSystem
