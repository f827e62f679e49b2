#pragma once
// A step of the consent slide's shake as QML reads it (AIConsent's
// `shakeKeyframes`): a value type, so the names the animation reads are
// checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace OrvoUI::Sheets {

// The offset reached and the milliseconds it takes to get there.
struct AIConsentKeyframe {
    Q_GADGET
    QML_VALUE_TYPE(aiConsentKeyframe)
    Q_PROPERTY(double value MEMBER value CONSTANT)
    Q_PROPERTY(int duration MEMBER duration CONSTANT)

  public:
    double value = 0;
    int duration = 0;

    bool operator==(const AIConsentKeyframe&) const = default;
};

}  // namespace OrvoUI::Sheets
