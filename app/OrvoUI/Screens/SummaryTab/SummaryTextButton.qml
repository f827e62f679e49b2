import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// A button of the summary tab that is its text alone, in `textColor` and
// `textStyle`, 4 at the sides and 2 above and below: no fill, no hover look,
// the focus ring at the corners of a tag. Return and Enter click it.
//
//     SummaryTextButton { text: qsTr("Retry"); textColor: Tok.translation
//         textStyle: Type.Meta; onClicked: translation.retry() }
T.AbstractButton {
    id: root

    property color textColor: Tok.t2
    property int textStyle: Type.Secondary

    focusPolicy: Qt.TabFocus
    implicitWidth: implicitContentWidth + Metrics.space.xs * 2
    implicitHeight: implicitContentHeight + Metrics.space.xxs * 2
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        color: root.textColor
        Styled.textStyle: root.textStyle
    }
    background: FocusRing {
        radius: Metrics.radius.tag
        visible: root.visualFocus
    }
}
