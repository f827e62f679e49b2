import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// One Mermaid source of a summary as a picture: "Drawing diagram…" with a
// spinner until it is drawn (at least the 0.4 s the drawing waits for the
// source and appearance to settle), then the picture faded in, or a failure
// row with the renderer's message.
//
//     MermaidDiagramView { width: 600; source: diagram; renderers: diagramRenderers }
Item {
    id: root

    required property string source
    required property MermaidRenderers renderers
    // The picture has been faded in.
    property bool shown: false
    readonly property bool still: Environment.reduceMotion || Environment.staticMotion

    objectName: AccessibilityID.summaryMermaid
    implicitHeight: state.status === MermaidDiagramState.Image ? picture.height + picture.y * 2
                  : state.status === MermaidDiagramState.Failed ? failure.implicitHeight + failure.y * 2
                  : 64
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Diagram")

    MermaidDiagramState {
        id: state
        renderers: root.renderers
        source: root.source
        dark: Environment.colorScheme === "dark"
        onRestarted: root.shown = false
    }

    onShownChanged: shown ? picture.reveal() : picture.hide()

    Rectangle {
        anchors.fill: parent
        radius: Metrics.radius.popover
        color: Tok.surface
        border.color: Tok.border
        border.width: Metrics.dim.hairline
    }

    Row {
        objectName: AccessibilityID.summaryMermaidDrawing
        anchors.centerIn: parent
        spacing: Metrics.space.s
        visible: state.status === MermaidDiagramState.Rendering

        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            size: 14
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Drawing diagram…")
            textFormat: Text.PlainText
            color: Tok.t2
            Styled.textStyle: Type.Secondary
        }
    }

    MermaidPicture {
        id: picture

        readonly property real available: Math.max(root.width - Metrics.space.snug * 2, 0)
        readonly property real fitted: Math.min(implicitWidth, available)

        objectName: AccessibilityID.summaryMermaidPicture
        visible: state.status === MermaidDiagramState.Image
        diagram: state
        x: (root.width - width) / 2
        y: Metrics.space.snug
        width: fitted
        height: implicitWidth > 0 ? implicitHeight * fitted / implicitWidth : 0
        opacity: 0
        scale: 0.97
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("Diagram")

        // Hidden at once; shown with a fade and a slight growth unless motion
        // is reduced or static.
        function hide() {
            appear.stop();
            opacity = 0;
            scale = root.still ? 1 : 0.97;
        }
        function reveal() {
            if (root.still) {
                opacity = 1;
                scale = 1;
            } else {
                appear.restart();
            }
        }

        onVisibleChanged: if (visible) root.shown = true

        ParallelAnimation {
            id: appear
            NumberAnimation { target: picture; property: "opacity"; to: 1; duration: 400; easing.type: Easing.OutCubic }
            NumberAnimation { target: picture; property: "scale"; to: 1; duration: 400; easing.type: Easing.OutCubic }
        }
    }

    // The failure row, laid out by bindings rather than positioners, so
    // its height is right before the next frame.
    Item {
        id: failure

        objectName: AccessibilityID.summaryMermaidFailure
        x: Metrics.space.group
        y: Metrics.space.group
        width: root.width - Metrics.space.group * 2
        implicitHeight: Math.max(mark.height, message.y + message.height)
        visible: state.status === MermaidDiagramState.Failed

        IconView {
            id: mark
            icon: "error"
            size: 15
            color: Tok.warnText
        }
        Text {
            id: title
            x: mark.width + Metrics.space.s
            width: failure.width - x
            text: qsTr("This diagram can’t be drawn yet")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t1
            Styled.textStyle: Type.BodyEmphasis
        }
        Text {
            id: message
            objectName: AccessibilityID.summaryMermaidMessage
            x: title.x
            y: title.height + Metrics.space.xxs
            width: title.width
            text: state.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: Tok.t2
            Styled.textStyle: Type.Secondary
        }
    }
}
