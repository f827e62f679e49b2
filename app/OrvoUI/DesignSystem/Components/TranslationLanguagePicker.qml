pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem

// The chips with which the user chooses which target languages "Translate
// to" offers: one per entry of `languages`, in the given order, each
// showing the language's English and native name, or the English name
// alone where no font draws the native one (nativeOwn false). A chip asks
// `toggle` with its code; the host decides, and its list redraws the chip.
// Entries are translationLanguageChipFace values; `identifier` maps a code
// to the chip's objectName. Changes of the set
// spring; reduce or static motion shows them at once, and every chip then
// keeps one size whatever its state.
//
//     TranslationLanguagePicker {
//         width: parent.width
//         languages: bridge.languages
//         toggle: (code) => bridge.toggleLanguage(code)
//         identifier: (code) => AccessibilityID.settingsTranslationLanguage(code)
//     }
FlowRow {
    id: root

    required property var languages
    required property var toggle
    required property var identifier

    readonly property bool animates: !Environment.reduceMotion && !Environment.staticMotion
    readonly property motionAnimation setMotion: Metrics.motion.spring(0.3, 0.8, !root.animates)

    spacing: Metrics.space.s
    lineSpacing: 8

    Repeater {
        // A count, so that a new list redraws the chips in place and keeps
        // the keyboard focus where it was.
        model: root.languages.length
        // The chips are the row's children; the repeater itself takes no
        // place in it.
        visible: false

        T.AbstractButton {
            id: chip

            required property int index
            readonly property translationLanguageChipFace entry: root.languages[index]
            readonly property string code: entry.code
            readonly property bool on: entry.on
            readonly property string help: entry.help
            readonly property string shownIcon: on ? "check_circle" : "add_circle"
            readonly property color fillColor: on ? Tok.translationSoft : Tok.fill
            readonly property color edgeColor: on ? Tok.alpha("translation", 0.7)
                                                  : Tok.resolve(Qt.rgba(0, 0, 0, 0.09), Qt.rgba(1, 1, 1, 0.08),
                                                                {light: Qt.rgba(0, 0, 0, 0.46), dark: Qt.rgba(1, 1, 1, 0.42)}, null)
            readonly property alias scaleMotion: scaleMotion
            readonly property alias fillMotion: fillMotion
            readonly property alias iconMotion: iconMotion

            function activate() {
                const toggle = root.toggle;
                toggle(chip.code);
            }

            objectName: {
                const identifier = root.identifier;
                return identifier(chip.code);
            }
            focusPolicy: Qt.TabFocus
            hoverEnabled: true
            padding: 0
            implicitWidth: content.implicitWidth + content.x * 2
            implicitHeight: 30
            scale: chip.on && root.animates ? 1 : 0.98
            onClicked: activate()
            Keys.onReturnPressed: activate()
            Keys.onEnterPressed: activate()
            Accessible.role: Accessible.Button
            Accessible.name: entry.label
            Accessible.checkable: true
            Accessible.checked: chip.on
            Accessible.description: entry.value
            Accessible.onPressAction: activate()
            ToolTip.visible: hovered && help.length > 0
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: help

            Behavior on scale {
                id: scaleMotion
                enabled: root.animates
                NumberAnimation { duration: root.setMotion.duration; easing: root.setMotion.easing }
            }

            ContinuousRect {
                anchors.fill: parent
                radius: height / 2
                color: chip.fillColor
                borderColor: chip.edgeColor
                borderWidth: Metrics.dim.hairline

                Behavior on color {
                    id: fillMotion
                    enabled: root.animates
                    ColorAnimation { duration: root.setMotion.duration; easing: root.setMotion.easing }
                }
                Behavior on borderColor {
                    enabled: root.animates
                    ColorAnimation { duration: root.setMotion.duration; easing: root.setMotion.easing }
                }
            }
            Row {
                id: content
                x: Metrics.space.group
                anchors.verticalCenter: parent.verticalCenter
                spacing: Metrics.space.snug

                // The two symbols cross-fade.
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: onIcon.implicitWidth
                    implicitHeight: onIcon.implicitHeight

                    IconView {
                        id: onIcon
                        icon: "check_circle"
                        size: 15
                        color: Tok.translation
                        opacity: chip.on ? 1 : 0
                        Behavior on opacity {
                            id: iconMotion
                            enabled: root.animates
                            NumberAnimation { duration: root.setMotion.duration; easing: root.setMotion.easing }
                        }
                    }
                    IconView {
                        icon: "add_circle"
                        size: 15
                        color: Tok.t3
                        opacity: chip.on ? 0 : 1
                        Behavior on opacity {
                            enabled: root.animates
                            NumberAnimation { duration: root.setMotion.duration; easing: root.setMotion.easing }
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.entry.label
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font: Type.font(Type.Control, Environment.uiScale)
                    color: Tok.t1
                    Accessible.ignored: true
                }
                Text {
                    visible: chip.entry.nativeOwn
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.entry.nativeName
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font: Type.font(Type.Meta, Environment.uiScale)
                    color: Tok.t3
                    Accessible.ignored: true
                }
            }
            FocusRing {
                anchors.fill: parent
                radius: height / 2
                visible: chip.visualFocus
            }
        }
    }
}
