pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// The Ask screen's right-hand column: one card per transcript line the
// latest answer cites (meeting, time, speaker and quote). A click plays the
// moment where there is audio and opens the meeting's transcript at that
// line. Its width is the one stored for the window's width class (300
// until the divider stores one).
//
//     AskSourcesPanel { citations: screen.lastCites }
InspectorPanel {
    id: root

    // The latest answer's.
    property list<citation> citations
    // The Ask screen's.
    required property AskSourceCards presenter
    readonly property AskSourceCards cards: root.presenter
    readonly property alias list: list
    // How far the root.presenter stand in from the list's edges, all round.
    readonly property real listInset: 10

    // The width stored for the current width class, 300 without one.
    panelWidth: {
        AppBridge.layout.panelWidths;
        AppBridge.layout.sizeClass;
        return AppBridge.layout.panelWidth(AppEnums.Panel.AskSources);
    }
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Sources")

    Binding {
        target: root.presenter
        property: "citations"
        value: root.citations
        restoreMode: Binding.RestoreNone
    }

    Item {
        width: root.width
        height: Metrics.dim.toolbar

        Text {
            x: Metrics.space.block
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Sources")
            textFormat: Text.PlainText
            color: Tok.t1
            Styled.textStyle: Type.BodyStrong
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: Metrics.space.block
            anchors.verticalCenter: parent.verticalCenter
            text: root.presenter.countText
            textFormat: Text.PlainText
            color: Tok.t3
            Styled.textStyle: Type.Meta
        }
        Hairline {
            edge: Qt.BottomEdge
            color: Tok.border
        }
    }
    ListView {
        id: list
        // The view's unseen highlight takes its row's width at once:
        // grown at its resize speed, it drew frames long after showing.
        highlightResizeDuration: 0
        width: root.width
        height: Math.max(0, root.height - Metrics.dim.toolbar)
        topMargin: root.listInset
        bottomMargin: root.listInset
        leftMargin: root.listInset
        rightMargin: root.listInset
        spacing: Metrics.space.s
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.presenter.rows
        ScrollBar.vertical: ScrollBar {}
        delegate: AskSourceCard {
            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            onOpened: root.presenter.open(index)
        }
    }
}
