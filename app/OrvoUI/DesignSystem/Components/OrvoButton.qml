import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// The kit's styled button: a text in one of four kinds (ButtonKind raw
// values), with metrics times the UI scale. `forced` (a ButtonVisualState
// raw value, empty for none) draws that state whatever the real one, as the
// gallery shows them. Space, Return, Enter and a click released inside run
// `action` once; a disabled button runs nothing.
//
//     OrvoButton { text: qsTr("Save"); kind: "primary"; onAction: save() }
T.AbstractButton {
    id: root

    property string kind: "primary"
    property real styleHeight: Metrics.dim.hitTarget
    property real paddingX: Metrics.space.m
    property real fontSize: Type.size(Type.Control)
    property int fontWeight: ControlRules.defaultWeight(kind)
    property real radius: Metrics.radius.button
    property string forced: ""
    // Drawn before the text (the record button's mark), not scaled.
    property Item leading: null
    property real leadingSpacing: 0
    signal activated()

    readonly property real uiScale: Environment.uiScale
    readonly property real labelSize: fontSize * uiScale
    readonly property real cornerRadius: radius * uiScale
    readonly property bool showsFocusRing: look.focusRing
    readonly property buttonLookFace look: ControlRules.buttonLook(
        kind, forced, enabled, pressed, hovered, visualFocus, Environment.colorScheme,
        Environment.increasedContrast, Environment.reduceTransparency)

    function activate() {
        if (root.enabled) {
            root.activated();
        }
    }

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitHeight: styleHeight * uiScale
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    leftPadding: paddingX * uiScale
    rightPadding: paddingX * uiScale
    topPadding: 0
    bottomPadding: 0
    opacity: look.opacity
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: text
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: Row {
        spacing: root.leading ? root.leadingSpacing : 0

        Item {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.leading !== null
            width: root.leading ? root.leading.width : 0
            height: root.leading ? root.leading.height : 0
            data: root.leading ? [root.leading] : []
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: ComponentRules.font(false, root.labelSize, root.fontWeight)
            color: root.look.text
            Accessible.ignored: true
        }
    }

    background: FocusedFill {
        radius: root.radius * root.uiScale
        color: root.look.fill
        borderColor: root.look.border
        borderWidth: root.kind === "secondary" ? 1 : 0
        focused: root.showsFocusRing
    }
}
