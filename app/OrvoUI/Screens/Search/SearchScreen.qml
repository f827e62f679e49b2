pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The library search: the toolbar with the query field, the filter row and
// the results grouped by kind, each hit opening its meeting in place. The
// query and the filters live on the model; the screen keeps nothing but
// its `SearchScreenModel`, which counts a settled search while `shown`.
// The query field always draws its focus ring, so it takes the keys each
// time the screen comes on show (Ctrl+Shift+F, the sidebar, Back), with
// the last query selected: typing goes where the ring says and replaces it.
//
//     SearchScreen { shown: visible }
Item {
    id: root

    // The host's: whether the screen is on show.
    property bool shown: visible

    readonly property var layoutContext: WindowLayout.context
    readonly property bool wide: layoutContext.atLeastM
    // How wide the empty text and the hits grow at most.
    readonly property real columnWidth: 820
    readonly property alias search: search
    readonly property alias field: field
    readonly property alias filterRow: filterRow
    readonly property alias results: results
    readonly property alias emptyText: emptyText
    readonly property bool takesKeys: root.shown && root.Window.window !== null

    // After the turn that shows the screen: its host gives the focus to the
    // screen's frame on the way.
    onTakesKeysChanged: keysTaker.restart()
    Component.onCompleted: keysTaker.restart()

    Timer {
        id: keysTaker
        interval: 0
        onTriggered: {
            if (root.takesKeys) {
                field.input.forceActiveFocus(Qt.ShortcutFocusReason);
                // What is typed next is a new query, not more of the last.
                field.input.selectAll();
            }
        }
    }

    SearchScreenModel {
        id: search
        bridge: AppBridge
        shown: root.shown
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenToolbar {
            Layout.fillWidth: true
            showsDivider: true

            ToolbarTitle {
                title: qsTr("Search")
                Layout.minimumWidth: implicitWidth
            }
            Item {
                Layout.fillWidth: root.wide
            }
            OrvoSearchField {
                id: field
                identifier: AccessibilityID.searchField
                text: AppBridge.navigation.searchQuery
                placeholder: qsTr("Search meetings")
                fieldHeight: 28
                showsFocusRing: true
                showsClear: true
                Layout.preferredWidth: root.wide ? 320 : -1
                Layout.fillWidth: !root.wide
                onTextEdited: text => AppBridge.navigation.searchQuery = text
            }
        }

        SearchFilterRow {
            id: filterRow
            Layout.fillWidth: true
            search: search
            wide: root.wide
            padX: root.layoutContext.padX
        }

        Text {
            id: emptyText
            visible: search.empty
            Layout.fillWidth: true
            Layout.maximumWidth: root.columnWidth
            Layout.leftMargin: root.layoutContext.padX
            Layout.rightMargin: root.layoutContext.padX
            // The results' top inset and the 24 points above the text.
            Layout.topMargin: Metrics.space.s + Metrics.space.xl
            Layout.fillHeight: true
            verticalAlignment: Text.AlignTop
            text: search.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Body
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ListView {
            id: results
            // The view's unseen highlight takes its row's width at once:
            // grown at its resize speed, it drew frames long after showing.
            highlightResizeDuration: 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !search.empty
            clip: true
            model: search.results
            topMargin: Metrics.space.s
            bottomMargin: Metrics.space.xl
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            activeFocusOnTab: false
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
            }

            delegate: Item {
                id: entry

                required property int index
                required property bool header
                required property string icon
                required property string title
                required property string count
                required property int position
                required property string excerptLight
                required property string excerptDark
                required property string spoken
                required property string meta
                required property string time

                width: results.width
                height: header ? headerRow.height + headerRow.y + Metrics.space.snug : hitRow.height

                Row {
                    id: headerRow
                    visible: entry.header
                    x: root.layoutContext.padX
                    // Groups stand 18 apart, each header 10 below the gap.
                    y: entry.index > 0 ? 28 : 10
                    spacing: Metrics.space.snug
                    // A group's title and count, read as one heading.
                    Accessible.role: Accessible.Heading
                    Accessible.name: qsTr("%1, %2").arg(entry.title).arg(entry.count)
                    Accessible.ignored: !entry.header

                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: entry.icon
                        size: 14
                        color: Tok.t2
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.title
                        textFormat: Text.PlainText
                        color: Tok.t2
                        font: ComponentRules.font(false, Type.size(Type.Caption), Font.Bold)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.count
                        textFormat: Text.PlainText
                        color: Tok.t3
                        Styled.textStyle: Type.Footnote
                    }
                }
                // Hit rows only, so every identifier names one control.
                Item {
                    id: hitRow
                    x: root.layoutContext.padX
                    width: Math.min(root.columnWidth, results.width - root.layoutContext.padX * 2)
                    height: childrenRect.height

                    MadeWhile {
                        when: !entry.header
                        delegate: SearchHitRow {
                            width: hitRow.width
                            objectName: AccessibilityID.searchHit(entry.title.toLowerCase(),
                                                                  entry.position)
                            excerptLight: entry.excerptLight
                            excerptDark: entry.excerptDark
                            spoken: entry.spoken
                            meta: entry.meta
                            time: entry.time
                            onClicked: search.openHit(entry.index)
                        }
                    }
                }
            }
        }
    }
}
