import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// One row of the live summary's outline: a section header (icon and title)
// or an item (the owner's avatar, the text with the owner and due date, the
// citation chip and the new, edited and pinned marks). The pointer's hover
// is the panel model's, so that one item at most shows it.
Item {
    id: root

    required property LiveSummaryPanelModel panel
    required property int index
    required property bool header
    required property string icon
    required property string title
    required property string itemID
    required property string text
    required property string styled
    required property string ownerName
    required property string ownerInitials
    required property int ownerSlot
    required property string citeTime
    required property bool isNew
    required property bool edited
    required property bool pinned
    readonly property bool hovered: !header && panel.hoverItem === itemID
    // Sections stand 14 apart, their rows 2.
    readonly property real topGap: header && index > 0 ? Metrics.space.m : 0

    implicitHeight: header ? topGap + headerRow.implicitHeight + Metrics.space.xs
                           : itemRow.implicitHeight + itemRow.y * 2
    Accessible.role: header ? Accessible.Heading : Accessible.Grouping
    Accessible.name: header ? title : (ownerName.length > 0 ? ownerName + " – " + text : text)

    RowLayout {
        id: headerRow
        visible: root.header
        x: 6
        y: root.topGap
        width: parent.width - x * 2
        spacing: Metrics.space.snug
        IconView {
            icon: root.header ? root.icon : "notes"
            size: 14
            color: Tok.t2
        }
        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            readonly property font headerFont: Type.ui(11, 700)
            font.family: headerFont.family
            font.pointSize: headerFont.pointSize
            font.weight: headerFont.weight
            font.letterSpacing: 0.22
            color: Tok.t2
        }
    }

    // The item's background names it; a header's stays hidden.
    ContinuousRect {
        readonly property bool hovered: root.hovered
        objectName: AccessibilityID.liveSummaryItem(root.itemID)
        visible: !root.header
        anchors.fill: parent
        radius: Metrics.radius.button
        color: root.isNew ? Tok.accentSoft : root.hovered ? Tok.hover : "transparent"
    }
    HoverHandler {
        enabled: !root.header
        onHoveredChanged: hovered ? root.panel.enterItem(root.itemID) : root.panel.leaveItem(root.itemID)
    }
    RowLayout {
        id: itemRow
        visible: !root.header
        x: Metrics.space.s
        y: Metrics.space.snug
        width: parent.width - x * 2
        spacing: Metrics.space.s

        SpeakerAvatar {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            visible: root.ownerSlot >= 0
            initials: root.ownerInitials
            slot: Math.max(root.ownerSlot, 0)
            size: 20
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.xs
            Text {
                Layout.fillWidth: true
                text: root.styled.length > 0 ? root.styled : root.text
                textFormat: root.styled.length > 0 ? Text.StyledText : Text.PlainText
                wrapMode: Text.Wrap
                Styled.textStyle: Type.Body
                lineHeightMode: Text.FixedHeight
                lineHeight: 13 * 1.45 * Environment.uiScale
                color: Tok.t1
            }
            RowLayout {
                spacing: Metrics.space.snug
                CitationChip {
                    objectName: AccessibilityID.liveSummaryItemCite(root.itemID)
                    time: root.citeTime
                    size: 10.5
                    showsPlay: true
                    onAction: root.panel.openCitation(root.itemID)
                }
                Text {
                    visible: root.isNew
                    text: qsTr("NEW")
                    textFormat: Text.PlainText
                    font: Type.ui(10.5, Font.Bold)
                    color: Tok.accentText
                }
                Row {
                    visible: root.edited
                    spacing: Metrics.space.xxs
                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "edit"
                        size: 12
                        color: Tok.t3
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("edited by you · kept on updates")
                        textFormat: Text.PlainText
                        Styled.textStyle: Type.Footnote
                        color: Tok.t3
                    }
                }
                IconView {
                    visible: root.pinned
                    icon: "push_pin"
                    size: 13
                    color: Tok.t3
                    Accessible.ignored: false
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Pinned")
                }
            }
        }
    }
}
