pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The disk space the app uses: a bar of the slices above 0 bytes in their
// fixed order, then a legend row per slice with its swatch, title, detail
// and size. Nothing above 0: an empty bar and no legend.
Column {
    id: root

    required property SettingsRowControls controls
    // The row hands its controls back before this stack goes: no slices
    // meanwhile.
    readonly property list<settingsStorageSlice> slices: controls ? controls.storageSlices : []
    readonly property var widths: controls ? controls.sliceWidths(slices, width) : []

    function colorOf(id: string): color {
        switch (id) {
        case "audio": return Tok.accent;
        case "library": return Tok.local;
        case "translation": return Tok.accentText;
        case "unused": return Tok.speaker(3);
        case "download": return Tok.warn;
        case "speech": return Tok.t3;
        }
        // "Other": a neutral wash with its own increased-contrast values.
        return Tok.resolve(Qt.rgba(0, 0, 0, 0.09), Qt.rgba(1, 1, 1, 0.08),
                           {light: Qt.rgba(0, 0, 0, 0.46), dark: Qt.rgba(1, 1, 1, 0.42)}, null);
    }

    spacing: Metrics.space.group

    Rectangle {
        id: bar
        width: root.width
        height: 10
        radius: height / 2
        color: "transparent"
        clip: true
        Accessible.ignored: true

        Row {
            spacing: Metrics.space.xxs
            Repeater {
                model: root.slices
                delegate: SettingsBarSlice {
                    required property settingsStorageSlice modelData
                    required property int index
                    width: root.widths[index] !== undefined ? root.widths[index] : 0
                    height: bar.height
                    tint: root.colorOf(modelData.id)
                    first: index === 0
                    last: index === root.slices.length - 1
                }
            }
        }
    }

    Column {
        width: root.width
        spacing: Metrics.space.s

        Repeater {
            model: root.slices
            delegate: Item {
                id: entry
                required property settingsStorageSlice modelData
                width: root.width
                implicitHeight: texts.implicitHeight
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.title + ", " + modelData.size + ". " + modelData.detail

                Rectangle {
                    y: 4
                    width: 8
                    height: width
                    radius: 2
                    color: root.colorOf(entry.modelData.id)
                }
                Column {
                    id: texts
                    x: Metrics.space.l
                    width: entry.width - x - size.implicitWidth - Metrics.space.s
                    spacing: 1
                    Text {
                        width: parent.width
                        text: entry.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t1
                        Styled.textStyle: Type.Control
                    }
                    Text {
                        width: parent.width
                        text: entry.modelData.detail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t3
                        Styled.textStyle: Type.Meta
                    }
                }
                Text {
                    id: size
                    anchors.right: parent.right
                    text: entry.modelData.size
                    textFormat: Text.PlainText
                    font: Type.mono(Type.size(Type.Secondary))
                    color: Tok.t2
                }
            }
        }
    }
}
