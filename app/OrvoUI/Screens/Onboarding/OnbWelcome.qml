pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem

// The first page of the first run: the brand mark, the welcome and the
// three promises. It reads no state, so both flows show it alike. Each
// showing plays its entrance (a rise and fade, at once under reduce or
// static motion).
Item {
    id: root

    property bool reduceMotion: Environment.reduceMotion
    readonly property bool still: root.reduceMotion || Environment.staticMotion
    property bool entered: root.still
    // A short window (a 1024×600 screen leaves about 550) sets the page
    // tighter, so that the continue arrow under it stands clear of the
    // footer at first sight.
    readonly property bool tight: WindowLayout.context.isShort
    // Shorter still, down to the smallest window (480 high, 452 under the
    // menu bar), the mark goes beside the title, smaller, which leaves the
    // arrow its room.
    readonly property bool cramped: WindowLayout.context.height < 510
    readonly property real markSize: root.cramped ? 40 : root.tight ? 64 : 84

    implicitHeight: column.y + column.height
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Welcome to Orvo")

    Component.onCompleted: {
        if (!root.still)
            reveal.start();
    }

    SequentialAnimation {
        id: reveal
        PauseAnimation {
            duration: 100
        }
        PropertyAction {
            target: root
            property: "entered"
            value: true
        }
    }

    Column {
        id: column
        y: (root.tight ? Metrics.space.s : 26) + (root.entered ? 0 : 18)
        width: root.width
        spacing: root.tight ? Metrics.space.s : Metrics.space.block
        opacity: root.entered ? 1 : 0
        scale: root.entered ? 1 : 0.98
        Behavior on y {
            enabled: !root.still
            NumberAnimation {
                duration: Metrics.motion.spring(0.5, 0.84, false).duration
                easing: Metrics.motion.spring(0.5, 0.84, false).easing
            }
        }
        Behavior on opacity {
            enabled: !root.still
            NumberAnimation {
                duration: 300
            }
        }

        // The mark above the title, or beside it in a cramped window.
        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            columns: root.cramped ? 2 : 1
            spacing: root.cramped ? Metrics.space.m : column.spacing
            horizontalItemAlignment: Grid.AlignHCenter
            verticalItemAlignment: Grid.AlignVCenter

            Item {
                width: root.markSize
                height: width

                ShadowImage {
                    look: ShadowImages.drop(20, 0.3, 15, 10)
                }
                BrandMark {
                    anchors.fill: parent
                    size: root.markSize
                }
            }
            Text {
                text: qsTr("Welcome to Orvo")
                textFormat: Text.PlainText
                color: Tok.t1
                font.pixelSize: 28 * Environment.uiScale
                font.weight: Font.Bold
                font.letterSpacing: -0.5
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(440, root.width)
            text: qsTr("Live transcripts, summaries and action items for every meeting, made on your computer.")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Tok.t2
            font.pixelSize: 15 * Environment.uiScale
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.2 + 3
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            width: 1
            height: 0.1
        }
        // 440 wide, or the page's width in a narrower window.
        Column {
            id: promises
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(440, root.width)
            spacing: Metrics.space.m

            Repeater {
                model: [
                    { icon: "lock", tint: "localText", tile: "localSoft",
                      title: qsTr("Audio never leaves your computer"),
                      detail: qsTr("Recording, transcription and speaker detection run locally.") },
                    { icon: "visibility_off", tint: "t1", tile: "",
                      title: qsTr("No meeting bot"),
                      detail: qsTr("Works with Zoom, Meet, Teams or any app. Nobody sees a bot join.") },
                    { icon: "translate", tint: "accentText", tile: "accentSoft",
                      title: qsTr("English and Vietnamese, even in one sentence"),
                      detail: qsTr("Built for BA and software jargon: BRD, UAT, sprint, deploy.") }
                ]
                delegate: Row {
                    id: promise

                    required property var modelData

                    width: promises.width
                    spacing: Metrics.space.m

                    Rectangle {
                        id: tile
                        width: 32
                        height: width
                        radius: 9
                        color: promise.modelData.tile !== "" ? Tok[promise.modelData.tile] : Tok.fill

                        IconView {
                            anchors.centerIn: parent
                            icon: promise.modelData.icon
                            size: 18
                            color: Tok[promise.modelData.tint]
                        }
                    }
                    Column {
                        width: promises.width - tile.width - promise.spacing
                        spacing: 1

                        Text {
                            width: parent.width
                            text: promise.modelData.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tok.t1
                            Styled.textStyle: Type.BodyStrong
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            width: parent.width
                            text: promise.modelData.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tok.t2
                            Styled.textStyle: Type.Control
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }
        }
    }
}
