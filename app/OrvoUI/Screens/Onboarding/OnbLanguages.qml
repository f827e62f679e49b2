pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The demo flow's languages page: the spoken languages and two switches
// (all on when shown, kept in the page alone and written nowhere), the
// languages Translate offers (the model's, changed at once by the shared
// picker, which keeps the last one on), the translation model's row while
// it is missing, downloading or failed, and an example of a mixed sentence.
Item {
    id: root

    required property OnboardingPresenter presenter
    property bool english: true
    property bool vietnamese: true
    property bool mixed: true
    property bool autoDetect: true
    readonly property onboardingTranslationRow row: root.presenter.translationModelRow

    implicitHeight: column.height
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Which languages do you speak in meetings?")

    component LanguageChip: ChoiceCard {
        id: chip

        required property string name
        signal flipped()

        selected: true
        width: chipRow.implicitWidth + Metrics.space.l * 2
        height: 40
        radius: Metrics.radius.popover
        Accessible.role: Accessible.CheckBox
        Accessible.name: chip.name
        Accessible.description: chip.selected ? qsTr("Selected") : qsTr("Not selected")
        Accessible.onToggleAction: chip.flipped()
        onChosen: chip.flipped()

        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: Metrics.space.s
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: chip.selected ? "check_circle" : "add_circle"
                size: 18
                color: chip.selected ? Tok.accentText : Tok.t3
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.name
                textFormat: Text.PlainText
                color: Tok.t1
                font.pixelSize: 14 * Environment.uiScale
                font.weight: Font.DemiBold
            }
        }
    }

    // A title over its wrapped explanation, as the switches and the
    // translation model's row show them.
    component TitleLines: Column {
        id: lines

        required property string title
        required property string detail

        spacing: 1
        Text {
            width: lines.width
            text: lines.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t1
            Styled.textStyle: Type.BodyEmphasis
        }
        Text {
            width: lines.width
            text: lines.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Secondary
        }
    }

    component SwitchRow: Item {
        id: switchRow

        required property string title
        required property string subtitle
        property bool on: true
        property bool divider: false
        signal flipped()

        height: Math.max(texts.height, toggle.implicitHeight) + Metrics.space.group * 2

        HSeparator {
            width: switchRow.width
            visible: switchRow.divider
        }
        TitleLines {
            id: texts
            anchors.left: parent.left
            anchors.right: toggle.left
            anchors.rightMargin: Metrics.space.group
            anchors.verticalCenter: parent.verticalCenter
            title: switchRow.title
            detail: switchRow.subtitle
        }
        OrvoToggle {
            id: toggle
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            isOn: switchRow.on
            label: switchRow.title
            onToggled: switchRow.flipped()
        }
    }

    Column {
        id: column
        width: root.width
        spacing: Metrics.space.l

        StepTitle {
            width: column.width
            title: qsTr("Which languages do you speak in meetings?")
            subtitle: qsTr("Orvo keeps words exactly as spoken, including English terms inside Vietnamese sentences.")
        }
        Row {
            spacing: Metrics.space.group
            LanguageChip {
                objectName: AccessibilityID.onboardingSpokenLanguage("en")
                name: qsTr("English")
                selected: root.english
                onFlipped: root.english = !root.english
            }
            LanguageChip {
                objectName: AccessibilityID.onboardingSpokenLanguage("vi")
                name: qsTr("Vietnamese")
                selected: root.vietnamese
                onFlipped: root.vietnamese = !root.vietnamese
            }
        }
        Card {
            width: column.width
            height: options.height + options.y * 2
            radius: Metrics.radius.card
            fill: Tok.surface
            border: Tok.border

            Column {
                id: options
                x: 16
                y: 4
                width: parent.width - x * 2
                SwitchRow {
                    width: options.width
                    title: qsTr("Mixed language in the same sentence")
                    subtitle: qsTr("Recommended when you switch between English and Vietnamese.")
                    on: root.mixed
                    onFlipped: root.mixed = !root.mixed
                }
                SwitchRow {
                    width: options.width
                    title: qsTr("Auto-detect other languages")
                    subtitle: qsTr("Japanese, Korean, Chinese… detected per segment.")
                    on: root.autoDetect
                    divider: true
                    onFlipped: root.autoDetect = !root.autoDetect
                }
            }
        }
        Column {
            objectName: AccessibilityID.onboardingTranslationLanguages
            width: column.width
            spacing: Metrics.space.s
            Accessible.role: Accessible.Grouping
            Accessible.name: qsTr("Translate into")

            Text {
                text: qsTr("Translate into")
                textFormat: Text.PlainText
                color: Tok.t1
                Styled.textStyle: Type.BodyEmphasis
            }
            Text {
                width: column.width
                text: qsTr("Pick the languages you want Translate to offer. Translation runs on this computer. You can change this in Settings.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }
            TranslationLanguagePicker {
                width: column.width
                languages: root.presenter.languages
                toggle: code => root.presenter.toggleLanguage(code)
                identifier: code => AccessibilityID.onboardingTranslationLanguage(code)
            }
            Rectangle {
                width: column.width
                height: modelRow.height + modelRow.y * 2
                visible: root.row.shown
                radius: Metrics.radius.popover
                color: Tok.translationSoft

                Item {
                    id: modelRow
                    x: 12
                    y: 9
                    width: parent.width - x * 2
                    height: Math.max(rowTexts.height, Metrics.dim.compactControl)

                    IconView {
                        id: rowIcon
                        anchors.verticalCenter: parent.verticalCenter
                        icon: root.row.icon
                        size: 17
                        color: Tok.translation
                    }
                    TitleLines {
                        id: rowTexts
                        anchors.left: rowIcon.right
                        anchors.leftMargin: Metrics.space.group
                        anchors.right: rowControl.left
                        anchors.rightMargin: Metrics.space.group
                        anchors.verticalCenter: parent.verticalCenter
                        title: root.row.title
                        detail: qsTr("Optional. Download it now to translate, or later from Settings › Translation.")
                    }
                    Item {
                        id: rowControl
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: root.row.download ? rowDownload.implicitWidth : 120
                        height: Metrics.dim.compactControl

                        OrvoButton {
                            id: rowDownload
                            objectName: AccessibilityID.settingsTranslationDownload
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.row.download
                            text: qsTr("Download")
                            kind: "secondary"
                            styleHeight: Metrics.dim.compactControl
                            paddingX: 12
                            fontSize: Type.size(Type.Control)
                            fontWeight: Font.Normal
                            radius: Metrics.radius.button
                            onActivated: root.presenter.downloadTranslationModel()
                        }
                        DownloadProgress {
                            width: parent.width
                            height: 4
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !root.row.download
                            determinate: root.row.determinate
                            fraction: root.row.fraction
                            label: qsTr("Translation model download")
                        }
                    }
                }
            }
        }
        Rectangle {
            width: column.width
            height: example.height + example.y * 2
            radius: Metrics.radius.popover
            color: Tok.fill

            Row {
                id: example
                x: 14
                y: 10
                width: parent.width - x * 2
                spacing: Metrics.space.snug

                Rectangle {
                    id: tagBox
                    anchors.verticalCenter: parent.verticalCenter
                    width: tag.implicitWidth + Metrics.space.xs * 2
                    height: tag.implicitHeight + 2
                    radius: Metrics.radius.tag
                    color: "transparent"
                    border.width: Metrics.dim.hairline
                    border.color: Tok.borderStrong
                    Text {
                        id: tag
                        anchors.centerIn: parent
                        text: qsTr("Mixed")
                        textFormat: Text.PlainText
                        color: Tok.t2
                        font.family: Fonts.mono
                        font.pixelSize: 10 * Environment.uiScale
                        font.weight: Font.DemiBold
                    }
                }
                Text {
                    width: example.width - tagBox.width - example.spacing
                    text: "“Bên em muốn khách hàng upload documents trực tiếp trên app.”"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    Styled.textStyle: Type.Control
                }
            }
        }
    }
}
