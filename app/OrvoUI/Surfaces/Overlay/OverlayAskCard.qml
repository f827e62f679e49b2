pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Surfaces

// The catch-up card of the overlay's ask mode: the question, the answer
// or its state, the citation chips and Ask and Done. On the sample store a
// fixed demonstration in the same layout.
ColumnLayout {
    id: root

    required property FloatingOverlayModel presenter
    readonly property bool sample: presenter.sample
    readonly property string state: presenter.cardState

    spacing: Metrics.space.group

    // Question row.
    Item {
        Layout.fillWidth: true
        Layout.topMargin: Metrics.space.group
        Layout.leftMargin: Metrics.space.m
        Layout.rightMargin: Metrics.space.m
        implicitHeight: 30
        ContinuousRect {
            visible: root.sample
            x: -1.5
            y: -1.5
            width: parent.width + 3
            height: parent.height + 3
            radius: 9.5
            color: "transparent"
            borderColor: Tok.accentSoft
            borderWidth: 3
        }
        ContinuousRect {
            anchors.fill: parent
            radius: 8
            color: Tok.win
            borderColor: Tok.accent
            borderWidth: Metrics.dim.hairline
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Metrics.space.s
            anchors.rightMargin: Metrics.space.s
            spacing: Metrics.space.snug
            IconView {
                icon: "auto_awesome"
                size: 15
                color: Tok.accentText
            }
            Text {
                Layout.fillWidth: true
                Styled.textStyle: Type.Control
                color: Tok.t1
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                text: root.sample ? qsTr("What did I miss in the last 5 min?") : root.presenter.question
            }
        }
    }

    // Body.
    Text {
        visible: root.sample || root.state !== "waiting"
        Layout.fillWidth: true
        Layout.leftMargin: Metrics.space.m
        Layout.rightMargin: Metrics.space.m
        Styled.textStyle: Type.Control
        lineHeightMode: Text.FixedHeight
        lineHeight: fontInfo.pixelSize * 1.2 + 3
        wrapMode: Text.Wrap
        // The sample's fixed words carry their own bold; data is plain.
        textFormat: root.sample ? Text.StyledText : Text.PlainText
        color: root.sample || (root.state === "answered" && !root.presenter.bodyDim) ? Tok.t1 : Tok.t2
        text: root.sample ? root.presenter.sampleAnswer : root.presenter.body
    }
    Row {
        visible: !root.sample && root.state === "waiting"
        Layout.leftMargin: Metrics.space.m
        spacing: Metrics.space.s
        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            size: 14
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            Styled.textStyle: Type.Control
            color: Tok.t2
            textFormat: Text.PlainText
            text: qsTr("Thinking…")
        }
    }

    // Footer.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Metrics.space.m
        Layout.rightMargin: Metrics.space.m
        Layout.bottomMargin: Metrics.space.m
        spacing: Metrics.space.tight

        Repeater {
            model: root.sample ? [] : root.presenter.citations
            CitationChip {
                required property overlayCitationFace modelData
                required property int index
                objectName: AccessibilityID.overlayAskChip(modelData.lineID)
                time: modelData.time
                size: 10
                onAction: root.presenter.openCitation(index)
            }
        }
        Repeater {
            model: root.sample ? ["12:27", "12:41", "12:55"] : []
            CitationChip {
                required property string modelData
                time: modelData
                size: 10
            }
        }
        Item {
            Layout.fillWidth: true
        }
        OrvoButton {
            visible: !root.sample && root.state === "empty" && root.presenter.showsAsk
            text: qsTr("Ask")
            kind: "primary"
            styleHeight: 22
            paddingX: Metrics.space.s
            fontSize: Type.size(Type.Caption)
            fontWeight: Font.DemiBold
            radius: Metrics.radius.chip
            onActivated: root.presenter.ask()
        }
        OrvoButton {
            id: done
            objectName: AccessibilityID.overlayAskDone
            text: qsTr("Done")
            kind: "borderless"
            styleHeight: 22
            paddingX: Metrics.space.s
            fontSize: Type.size(Type.Caption)
            fontWeight: Font.Normal
            radius: Metrics.radius.chip
            // Drawn hovered for good; with the keys on it, drawn focused
            // instead, since a forced look hides the ring.
            forced: done.visualFocus ? "focused" : "hover"
            onActivated: root.presenter.done()
        }
    }
}
