#pragma once
// The page screen tests load: one screen in a window of a given size,
// made only once the test sets `entered` (after the window's width is
// written), as the root view enters a screen. `screen` is the made item.

#include <QByteArray>

namespace OrvoUI::Screens::TestPages {

// `screen` is the QML of the screen's object, e.g. "GlossaryScreen {}".
inline QByteArray enteredScreenPage(double width, int height, const QByteArray& screen) {
    return QByteArray(R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: page
        width: )") +
           QByteArray::number(width) + "; height: " + QByteArray::number(height) + R"(
        color: Tok.win
        property bool entered: false
        readonly property Item screen: host.item
        Loader {
            id: host
            anchors.fill: parent
            active: page.entered
            sourceComponent: )" +
           screen + R"(
        }
    })";
}

}  // namespace OrvoUI::Screens::TestPages
