pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The demo flow's glossary page: three packs of jargon to tick (the first
// two ticked when shown, any mix allowed) and what a pasted list looks
// like. A presentation only: ticks live in the page and nothing is added
// to the glossary.
Item {
    id: root

    readonly property var packs: [
        { name: "Business Analysis", icon: "business_center",
          detail: "BRD, UAT, user story, acceptance criteria, MoSCoW" },
        { name: "Software", icon: "code", detail: "API, deploy, sprint, staging, PR, rollback" },
        { name: "Finance & Banking", icon: "account_balance",
          detail: "e-KYC, CIC, disbursement, Kestrel Pay, AML" }
    ]
    property var ticked: ["Business Analysis", "Software"]

    function toggle(name: string) {
        root.ticked = root.ticked.includes(name) ? root.ticked.filter(n => n !== name)
                                                 : root.ticked.concat([name]);
    }

    implicitHeight: column.height
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Teach Orvo your jargon")

    Column {
        id: column
        width: root.width
        spacing: Metrics.space.block

        StepTitle {
            width: column.width
            title: qsTr("Teach Orvo your jargon")
            subtitle: qsTr("Terms you add are recognized from the first meeting, even when said with an accent.")
        }
        // Side by side at the tallest one's height; in a narrow page one
        // under the other.
        Flow {
            id: cards
            width: column.width
            spacing: Metrics.space.group
            readonly property bool narrow: cards.width < 520
            readonly property real cardWidth: cards.narrow ? cards.width
                                                           : (cards.width - 2 * cards.spacing) / 3
            readonly property real tallest: Math.max(first.contentHeight, second.contentHeight,
                                                     third.contentHeight)

            OnbGlossaryPack {
                id: first
                pack: root.packs[0]
                width: cards.cardWidth
                height: cards.narrow ? first.contentHeight : cards.tallest
                ticked: root.ticked.includes(pack.name)
                onToggled: root.toggle(pack.name)
            }
            OnbGlossaryPack {
                id: second
                pack: root.packs[1]
                width: cards.cardWidth
                height: cards.narrow ? second.contentHeight : cards.tallest
                ticked: root.ticked.includes(pack.name)
                onToggled: root.toggle(pack.name)
            }
            OnbGlossaryPack {
                id: third
                pack: root.packs[2]
                width: cards.cardWidth
                height: cards.narrow ? third.contentHeight : cards.tallest
                ticked: root.ticked.includes(pack.name)
                onToggled: root.toggle(pack.name)
            }
        }
        Column {
            width: column.width
            spacing: Metrics.space.snug

            Text {
                text: qsTr("Or paste your own, one per line")
                textFormat: Text.PlainText
                color: Tok.t1
                font.pixelSize: Type.size(Type.Secondary) * Environment.uiScale
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                width: column.width
                height: Math.max(120, example.implicitHeight + example.y * 2)
                radius: Metrics.radius.banner
                color: Tok.win
                border.width: Metrics.dim.hairline
                border.color: Tok.border

                Text {
                    id: example
                    x: Metrics.space.m
                    y: Metrics.space.group
                    width: parent.width - x * 2
                    text: "LOS = Loan Origination System\nKestrel Pay\nLotus Bank, Riverside Bank, Harbor Commercial Bank\nCIC check"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    font.family: Fonts.mono
                    font.pixelSize: Type.size(Type.Control) * Environment.uiScale
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.2 + 5
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
