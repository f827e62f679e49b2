#pragma once
// The start-recording button's look as StartRecordingButton.qml reads it
// (StartRecordingRules' `startButton`): a value type, so the names the
// button reads are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::Screens {

// The title, whether a spinner stands in for the dot, whether a press does
// anything, and the help the tooltip shows.
struct StartButtonFace {
    Q_GADGET
    QML_VALUE_TYPE(startButtonFace)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool loading MEMBER loading CONSTANT)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    Q_PROPERTY(QString help MEMBER help CONSTANT)

  public:
    QString title;
    bool loading = false;
    bool enabled = true;
    QString help;

    bool operator==(const StartButtonFace&) const = default;
};

}  // namespace OrvoUI::Screens
