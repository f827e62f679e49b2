#pragma once
// Values the screens' presenters hand to QML in the same shape: an AI
// failure's case by name, and a start time given from QML.

#include "OrvoUI/Model/AIServiceError.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cmath>
#include <optional>

namespace OrvoUI::Screens {

// "failed", "signInRequired", "aiOff" or "nothingToSend".
inline QString aiErrorCaseName(Model::AIServiceError::Case errorCase) {
    using C = Model::AIServiceError::Case;
    switch (errorCase) {
        case C::failed:
            return QStringLiteral("failed");
        case C::signInRequired:
            return QStringLiteral("signInRequired");
        case C::aiOff:
            return QStringLiteral("aiOff");
        case C::nothingToSend:
            return QStringLiteral("nothingToSend");
    }
    return {};
}

// Seconds from QML: a finite number; none for null, undefined, a text or
// anything else.
inline std::optional<double> secondsFromQml(const QVariant& value) {
    bool number = false;
    const double seconds = value.toDouble(&number);
    if (!number || value.metaType().id() == QMetaType::QString || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

}  // namespace OrvoUI::Screens
