pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// What changed between a stored version of the meeting's summary and the
// current one: the title and counts, the added items, then the removed
// ones, and the buttons to restore that version or close the comparison.
// The tab places it in its 180-high comparison area.
//
//     SummaryCompareCard { width: area.width; maker: maker }
Item {
    id: root

    required property SummaryMakingModel maker

    objectName: AccessibilityID.summaryCompareContent
    // How far the content stands in from the card's sides.
    readonly property real contentInsetX: 14
    implicitHeight: column.implicitHeight + Metrics.space.m * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: title.text

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.popover
        color: Tok.surface
        borderColor: Tok.borderStrong
        borderWidth: Metrics.dim.hairline
    }

    Column {
        id: column
        x: root.contentInsetX
        y: Metrics.space.m
        width: Math.max(0, root.width - root.contentInsetX * 2)
        spacing: Metrics.space.s

        Item {
            width: column.width
            height: Math.max(icon.height, title.implicitHeight)

            IconView {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                icon: "history"
                size: 18
                color: Tok.t2
            }
            Text {
                id: title
                anchors.left: icon.right
                anchors.leftMargin: Metrics.space.s
                anchors.right: counts.left
                anchors.rightMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                text: root.maker.compareTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                id: counts
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.maker.compareCounts
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Repeater {
            model: root.maker.changes

            SummaryChangeRow {
                required property summaryChange modelData
                width: column.width
                added: modelData.added
                text: modelData.text
                section: modelData.section
            }
        }

        Row {
            topPadding: Metrics.space.xs
            spacing: Metrics.space.s

            OrvoButton {
                objectName: AccessibilityID.summaryRestore
                text: qsTr("Restore version %1").arg(root.maker.comparedVersion)
                kind: "primary"
                styleHeight: 26
                paddingX: 12
                fontSize: Type.size(Type.Body)
                fontWeight: Font.DemiBold
                radius: Metrics.radius.control
                onActivated: root.maker.restore(root.maker.comparedVersion)
            }
            // A plain button: its text alone.
            T.AbstractButton {
                id: close
                objectName: AccessibilityID.summaryCompareClose
                text: qsTr("Close")
                leftPadding: Metrics.space.group
                rightPadding: Metrics.space.group
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: Metrics.dim.compactControl
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: text
                // Qt 6.4 runs no press action of a button: it takes a click's path.
                Accessible.onPressAction: if (close.enabled) close.clicked()
                Keys.onReturnPressed: root.maker.closeCompare()
                Keys.onEnterPressed: root.maker.closeCompare()
                onClicked: root.maker.closeCompare()

                contentItem: Text {
                    text: close.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: close.pressed ? Tok.t1 : Tok.t2
                    font: ComponentRules.font(false, Type.size(Type.Body) * Environment.uiScale, Font.Normal)
                    Accessible.ignored: true
                }
                background: FocusRing {
                    radius: Metrics.radius.control
                    visible: close.visualFocus
                }
            }
        }
    }
}
