pragma ComponentBehavior: Bound

import QtQuick
import Orvo.App
import Orvo.DesignSystem

// The other ways to the speech models beside the download button: "Use
// models from a folder…" with its folder picker ("Stop Copying" while the
// folder's models are copied), and one line per model with
// its size, its own bar while it downloads, and what came of it (installed,
// missing or wrong files, the download's error). It shows and drives
// `AppBridge.gate`; the checking and copying happen in the app.
Column {
    id: root

    // The identifier of the folder button, which tells the places apart.
    property string buttonID: AccessibilityID.modelSetupFromFolder
    // Centred lines, or left-aligned ones as in settings.
    property bool centred: true
    // The widest the lines get.
    property real lineWidth: 380
    // Whether the hub token's row lies below the panel, as in Settings ›
    // Models & Memory; elsewhere a closed repository's line leads there.
    property bool tokenBelow: false
    // The line above the models, left out where the host tells the same.
    property bool showsHeadline: true
    readonly property speechSourcesFace sources: AppBridge.gate.speechSources
    readonly property bool running: sources.running

    spacing: Metrics.space.s
    objectName: AccessibilityID.speechModelSources
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Speech models")

    SpeechModelFolderChooser {
        id: folderChooser
    }

    // While the folder's models are copied the same button stops the copy
    // (what it finished stays), so that keyboard focus stays on it.
    OrvoButton {
        id: fromFolder
        readonly property bool stops: root.sources.importing
        objectName: stops ? AccessibilityID.speechModelImportStop : root.buttonID
        anchors.horizontalCenter: root.centred ? parent.horizontalCenter : undefined
        text: stops ? qsTr("Stop Copying") : qsTr("Use models from a folder…")
        kind: "secondary"
        styleHeight: 30
        paddingX: Metrics.space.block
        fontSize: Type.size(Type.Control)
        fontWeight: Font.Normal
        radius: Metrics.radius.button
        enabled: stops
                 || (!root.running && !AppBridge.gate.setupRunning && !folderChooser.visible)
        Accessible.name: stops ? qsTr("Stop copying the models from the folder") : text
        onActivated: {
            if (stops)
                AppBridge.gate.cancelSpeechImport();
            else
                folderChooser.open();
        }
    }

    Text {
        objectName: AccessibilityID.speechModelSourcesHeadline
        width: Math.min(implicitWidth, root.lineWidth)
        anchors.horizontalCenter: root.centred ? parent.horizontalCenter : undefined
        visible: root.showsHeadline && text !== ""
        text: root.sources.headline
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: root.centred ? Text.AlignHCenter : Text.AlignLeft
        font: Type.font(Type.Secondary, Environment.uiScale)
        color: Tok.t1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // A list model keyed by the model's id: a progress tick changes a line
    // in place, so that its buttons, and the focus on them, stay.
    Repeater {
        model: AppBridge.gate.speechSourceItems

        delegate: Column {
            id: line

            required property string modelID
            required property string name
            required property string detail
            required property string tone
            required property bool hasBar
            required property real fraction
            required property string conditionsPage

            objectName: AccessibilityID.speechModelSourceItem(line.modelID)
            // One width for every line, so that they read as a list.
            width: Math.min(root.lineWidth, 320)
            anchors.horizontalCenter: root.centred ? parent.horizontalCenter : undefined
            spacing: Metrics.space.xxs
            // A model that failed is told as an alert.
            Accessible.role: line.tone === "problem" ? Accessible.AlertMessage : Accessible.StaticText
            // A line that has no status yet, as a download or retry runs, is its name.
            Accessible.name: line.detail !== "" ? line.name + ": " + line.detail : line.name
            // The progress only while the model downloads.
            Accessible.description: line.hasBar
                                    ? qsTr("%1 percent").arg(String(Indicators.roundedPercent(line.fraction)))
                                    : ""

            Text {
                id: nameText
                width: parent.width
                text: line.name
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Type.font(Type.Meta, Environment.uiScale)
                color: Tok.t1
            }
            // Drawn only: the line reads its progress.
            ProgressBar {
                width: parent.width
                height: 4
                visible: line.hasBar
                fraction: line.fraction
                label: line.name
                Accessible.ignored: true
            }
            Text {
                id: detailText
                width: parent.width
                visible: text !== ""
                text: line.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Type.font(Type.Footnote, Environment.uiScale)
                color: line.tone === "problem" ? Tok.danger
                     : line.tone === "ok" ? Tok.localText : Tok.t2
            }
            // A publisher's repository the hub keeps closed until its
            // conditions are accepted: its page, and the token that then
            // opens it.
            Text {
                width: parent.width
                visible: line.conditionsPage !== ""
                text: root.tokenBelow
                      ? qsTr("Accept them on its page, then keep your hub access token below.")
                      : qsTr("Accept them on its page, then keep your hub access token in Settings › Models & Memory.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Type.font(Type.Footnote, Environment.uiScale)
                color: Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                visible: line.conditionsPage !== ""
                spacing: Metrics.space.s

                OrvoButton {
                    objectName: AccessibilityID.speechModelSourceConditions(line.modelID)
                    text: qsTr("Open its page")
                    kind: "secondary"
                    styleHeight: Metrics.dim.compactControl
                    paddingX: Metrics.space.block
                    fontSize: Type.size(Type.Control)
                    fontWeight: Font.Normal
                    radius: Metrics.radius.button
                    // The visible words first, then which model's page.
                    Accessible.name: qsTr("Open its page, %1").arg(line.name)
                    onActivated: AppBridge.gate.openSpeechModelPage(line.modelID)
                }
                OrvoButton {
                    objectName: AccessibilityID.speechModelSourceToken(line.modelID)
                    visible: !root.tokenBelow
                    text: qsTr("Hub token…")
                    kind: "secondary"
                    styleHeight: Metrics.dim.compactControl
                    paddingX: Metrics.space.block
                    fontSize: Type.size(Type.Control)
                    fontWeight: Font.Normal
                    radius: Metrics.radius.button
                    Accessible.name: text
                    Accessible.description: qsTr("Keep your hub access token in Settings › Models & Memory")
                    onActivated: AppBridge.gate.openModelSettings()
                }
            }
        }
    }
}
