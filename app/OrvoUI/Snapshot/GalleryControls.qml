pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Snapshot

// The gallery's controls (segments, toggles, search fields, steppers and
// pickers) beside its badges, tags and chips, with the page's own sample
// values for them.
Row {
    id: root

    required property real halfWidth
    required property real columnGap
    property int seg: 0
    property bool toggleOn: true
    property bool toggleOff: false
    property string idleSearch: ""
    property string activeSearch: "e-KYC"
    // The first demo person who is not the user, and the user.
    readonly property galleryPerson person: GalleryRules.person
    readonly property galleryPerson me: GalleryRules.me

    spacing: root.columnGap

    GallerySection {
        id: controls
        title: "CONTROLS"
        key: "controls"
        width: root.halfWidth
        spacing: Metrics.space.m

        SegmentedControl {
            objectName: AccessibilityID.gallerySegments
            options: [{label: "Transcript"}, {label: "Summary", badge: "2"}]
            selection: root.seg
            segmentHeight: 24
            fontSize: Type.size(Type.Secondary)
            paddingX: 12
            radius: Metrics.radius.button
            onSelected: index => root.seg = index
        }
        Row {
            spacing: Metrics.space.block

            OrvoToggle {
                anchors.verticalCenter: parent.verticalCenter
                objectName: AccessibilityID.galleryToggle(0)
                isOn: root.toggleOn
                label: "On"
                onToggled: on => root.toggleOn = on
            }
            OrvoToggle {
                anchors.verticalCenter: parent.verticalCenter
                objectName: AccessibilityID.galleryToggle(1)
                isOn: root.toggleOff
                label: "Off"
                onToggled: on => root.toggleOff = on
            }
            OrvoToggle {
                anchors.verticalCenter: parent.verticalCenter
                objectName: AccessibilityID.galleryToggle(2)
                isOn: true
                label: "Disabled"
                enabled: false
            }
            OrvoCheckbox {
                anchors.verticalCenter: parent.verticalCenter
                checked: true
                size: 16
                label: "Checked"
            }
            OrvoCheckbox {
                anchors.verticalCenter: parent.verticalCenter
                checked: false
                size: 16
                label: "Unchecked"
            }
            OrvoRadio {
                anchors.verticalCenter: parent.verticalCenter
                selected: false
            }
        }
        Row {
            spacing: Metrics.space.block

            OrvoCheckboxLabel {
                anchors.verticalCenter: parent.verticalCenter
                checked: true
                label: "Microphone"
                detail: "Me"
                iconName: "mic"
            }
            OrvoCheckboxLabel {
                anchors.verticalCenter: parent.verticalCenter
                checked: false
                label: "System audio"
                detail: "Others"
                iconName: "volume_up"
            }
        }
        OrvoSearchField {
            objectName: AccessibilityID.gallerySearch("idle")
            width: controls.width
            text: root.idleSearch
            placeholder: "Search"
            shortcut: "Ctrl+Shift+F"
            fieldHeight: 28
            showsFocusRing: false
            showsClear: false
            onTextEdited: text => root.idleSearch = text
        }
        OrvoSearchField {
            objectName: AccessibilityID.gallerySearch("active")
            width: controls.width
            text: root.activeSearch
            placeholder: "Search"
            fieldHeight: 28
            showsFocusRing: true
            showsClear: false
            onTextEdited: text => root.activeSearch = text
        }
        Row {
            spacing: Metrics.space.snug

            Chip {
                anchors.verticalCenter: parent.verticalCenter
                label: "Summarize so far"
                selected: false
            }
            Chip {
                anchors.verticalCenter: parent.verticalCenter
                label: "Assigned to me"
                selected: true
            }
            TagView {
                anchors.verticalCenter: parent.verticalCenter
                text: "#loan-app"
                size: 11
                tint: Tok.t1
            }
        }
    }

    GallerySection {
        id: badges
        title: "BADGES · TAGS · CHIPS"
        key: "badges"
        width: root.halfWidth
        spacing: Metrics.space.m

        Row {
            spacing: Metrics.space.s

            PrivacyBadge {
                anchors.verticalCenter: parent.verticalCenter
                aiOn: false
                badgeHeight: 22
            }
            PrivacyBadge {
                anchors.verticalCenter: parent.verticalCenter
                aiOn: true
                badgeHeight: 22
            }
            RecordingPill {
                anchors.verticalCenter: parent.verticalCenter
                time: "13:02"
                paused: false
                animated: false
            }
        }
        FlowRow {
            width: badges.width
            spacing: Metrics.space.group

            StatusLabel {
                word: "Local"
                size: 11.5
            }
            StatusLabel {
                word: "AI on"
                size: 11.5
            }
            StatusLabel {
                word: "Queued"
                size: 11.5
            }
            StatusLabel {
                word: "Generating"
                size: 11.5
            }
            StatusLabel {
                word: "Failed"
                size: 11.5
            }
            StatusLabel {
                word: "Synced"
                size: 11.5
            }
        }
        Row {
            spacing: Metrics.space.s

            LangTag {
                anchors.verticalCenter: parent.verticalCenter
                text: "EN"
            }
            LangTag {
                anchors.verticalCenter: parent.verticalCenter
                text: "VI"
            }
            LangTag {
                anchors.verticalCenter: parent.verticalCenter
                text: "Mixed"
            }
            CitationChip {
                anchors.verticalCenter: parent.verticalCenter
                time: "12:41"
                label: root.person.name.split(" ")[0]
                size: 10.5
                filled: false
                showsPlay: true
            }
            CitationChip {
                anchors.verticalCenter: parent.verticalCenter
                time: "hover"
                size: 10.5
                filled: true
                showsPlay: true
            }
        }
        Row {
            spacing: Metrics.space.s

            SpeakerAvatar {
                anchors.verticalCenter: parent.verticalCenter
                initials: root.person.initials
                slot: root.person.slot
                size: 22
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: nameChip.implicitWidth + nameChip.x * 2
                implicitHeight: nameChip.implicitHeight + nameChip.y * 2

                ContinuousRect {
                    anchors.fill: parent
                    radius: Metrics.radius.chip
                    color: Tok.sel
                }
                Row {
                    id: nameChip
                    x: Metrics.space.snug
                    y: Metrics.space.xxs
                    spacing: 3

                    GalleryText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.person.name
                        font: ComponentRules.font(false, Type.size(Type.BodyStrong), Font.Bold)
                    }
                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "expand_more"
                        size: 14
                        color: Tok.t3
                    }
                }
            }
            SpeakerAvatar {
                anchors.verticalCenter: parent.verticalCenter
                initials: root.me.initials
                slot: root.me.slot
                size: 22
            }
            GalleryText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Me"
                font: ComponentRules.font(false, Type.size(Type.BodyStrong), Font.Bold)
            }
        }
        Row {
            spacing: Metrics.space.s

            StatusPill {
                phase: "starting"
                time: "00:00"
                animated: false
            }
            Repeater {
                model: ["recording", "paused", "saving"]
                delegate: StatusPill {
                    required property string modelData
                    phase: modelData
                    time: "13:02"
                    animated: false
                }
            }
        }
        FlowRow {
            width: badges.width
            spacing: Metrics.space.m

            ReadinessBadge {
                text: "Speech models · ready"
                tone: "ready"
            }
            ReadinessBadge {
                text: "Loading translation…"
                tone: "working"
            }
            ReadinessBadge {
                text: "Loads at start"
                tone: "idle"
            }
            ReadinessBadge {
                text: "Model missing"
                tone: "problem"
            }
        }
        SkeletonText {
            width: 260
            lines: 2
            lastWidth: 0.6
        }
    }
}
