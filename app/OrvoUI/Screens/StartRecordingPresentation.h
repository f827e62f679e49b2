#pragma once
// What the start-recording button shows for the model's start availability
// and pending start: its title, the spinner of a start that waits, whether
// it can be pressed, and its help text. Plain values; QML reads them
// through the StartRecordingRules singleton as a `startButtonFace`.

#include "OrvoUI/Model/StartAvailability.h"
#include "OrvoUI/Screens/StartButtonFace.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <string>
#include <string_view>

namespace OrvoUI::Screens {

struct StartButtonPresentation {
    std::string title;
    bool loading = false;  // a start waits: a spinner in place of the dot
    // Whether a press does anything: never while blocked, nor while a start
    // already waits.
    bool enabled = true;
    std::string help;

    bool operator==(const StartButtonPresentation&) const = default;
};

// `title` is shown while nothing waits.
StartButtonPresentation presentStartButton(const Model::StartAvailability& availability,
                                           bool pending, std::string_view title);

class StartRecordingRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    // `availability` is the kind in the model's case order (now, when
    // ready, blocked; anything else is now), as AppEnums.StartAvailability
    // numbers it.
    Q_INVOKABLE static StartButtonFace startButton(int availability, const QString& reason,
                                                   bool pending, const QString& title);
};

}  // namespace OrvoUI::Screens
