import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem

// Offers one same-voice hint: names the two speakers, says how alike their
// voices are, and answers it: "Merge" merges the drop speaker into the keep
// speaker (with a toast and undo), "Not the same" declines it for good.
ContinuousRect {
    id: root

    required property speakerHint hint
    required property speakerScope scope
    // The transcript's speaker editing, from the view that shows it.
    required property SpeakersPresenter speakers
    // `revision` is used, so that a compiled binding keeps the read.
    readonly property string title: {
        const revision = root.speakers.revision;
        return revision >= 0 ? root.speakers.hintTitle(hint, scope) : "";
    }
    readonly property string detail: root.speakers.hintDetail(hint)

    objectName: AccessibilityID.speakerHint(hint.id)
    radius: Metrics.radius.popover
    color: Tok.accentSoft
    implicitWidth: row.implicitWidth + row.anchors.leftMargin + row.anchors.rightMargin
    implicitHeight: row.implicitHeight + row.anchors.topMargin + row.anchors.bottomMargin
    Accessible.role: Accessible.Grouping
    Accessible.name: title + ". " + detail

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Metrics.space.m
        anchors.rightMargin: Metrics.space.m
        anchors.topMargin: Metrics.space.s
        anchors.bottomMargin: Metrics.space.s
        spacing: Metrics.space.group

        IconView {
            icon: "merge"
            size: 17
            color: Tok.accentText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                objectName: AccessibilityID.speakerHintTitle
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Styled.textStyle: Type.BodyEmphasis
                color: Tok.t1
                Accessible.ignored: true
            }
            Text {
                objectName: AccessibilityID.speakerHintDetail
                Layout.fillWidth: true
                text: root.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Styled.textStyle: Type.Meta
                color: Tok.t2
                Accessible.ignored: true
            }
        }
        CompactButton {
            objectName: AccessibilityID.speakerHintDecline(root.hint.id)
            text: qsTr("Not the same")
            fontSize: Type.size(Type.Secondary)
            onActivated: root.speakers.declineHint(root.hint, root.scope)
        }
        CompactPrimaryButton {
            objectName: AccessibilityID.speakerHintMerge(root.hint.id)
            text: qsTr("Merge")
            fontSize: Type.size(Type.Secondary)
            onActivated: root.speakers.acceptHint(root.hint, root.scope)
        }
    }
}
