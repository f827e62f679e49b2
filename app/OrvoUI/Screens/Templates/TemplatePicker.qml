pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens
import Orvo.Sheets

// The summary template of the meeting being recorded: a face that opens a
// menu of "Auto-detect" and the library's templates, the chosen one
// checked. Every picker reads the one choice in the model, so a choice on
// one shows on all at once; choosing the checked entry changes nothing.
// Without templates it shows nothing and takes no room. The caller attaches
// its identifier.
Item {
    id: root

    property real faceHeight: 26
    property bool showsSuggestion: false
    property bool showsTitle: true
    // The template library, the screen's that shows the picker.
    required property TemplateLibrary library
    // The open menu; null while closed.
    readonly property OrvoMenu menu: menuMaker.popup as OrvoMenu
    readonly property string currentText: showsSuggestion ? root.library.suggestionText
                                                          : root.library.choiceText
    readonly property bool hasTemplates: root.library.count > 0

    function open() {
        (menuMaker.make() as OrvoMenu)?.popup(root, 0, root.height + 4);
    }

    visible: hasTemplates
    implicitWidth: hasTemplates ? face.implicitWidth : 0
    implicitHeight: hasTemplates ? faceHeight : 0
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: hasTemplates
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Template"
    Accessible.description: root.currentText
    Accessible.onPressAction: root.open()
    Keys.onSpacePressed: root.open()
    Keys.onReturnPressed: root.open()
    Keys.onEnterPressed: root.open()
    ToolTip.visible: faceHover.hovered && root.menu === null
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: "Summary template"


    Item {
        id: face
        implicitWidth: root.showsTitle ? titled.implicitWidth : compact.implicitWidth
        height: root.faceHeight

        PopupButton {
            id: titled
            visible: root.showsTitle
            title: root.currentText
            iconName: root.library.pickerIcon
            fieldHeight: root.faceHeight
        }
        Row {
            id: compact
            visible: !root.showsTitle
            height: root.faceHeight
            leftPadding: Metrics.space.snug
            rightPadding: Metrics.space.xs
            spacing: Metrics.space.xs

            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "article"
                size: 15
                color: Tok.t2
            }
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "expand_more"
                size: 14
                color: Tok.t3
            }
        }
        FocusRing {
            anchors.fill: parent
            visible: root.activeFocus
        }
        HoverHandler {
            id: faceHover
        }
        TapHandler {
            onTapped: root.open()
        }
    }

    MadeOnOpen {
        id: menuMaker
        component: menuComponent
        holder: root
    }
    Component {
        id: menuComponent

        OrvoMenu {
            id: menu

            MenuEntry {
                text: "Auto-detect"
                marked: root.library.autoDetectChecked
                onTriggered: root.library.chooseAutoDetect()
            }
            MenuDivider {}
            Instantiator {
                model: root.library.templates
                delegate: MenuEntry {
                    required property templateFace modelData
                    required property int index
                    text: modelData.name
                    marked: root.library.checks[index] === true
                    onTriggered: root.library.choose(modelData.name)
                }
                onObjectAdded: (index, object) => menu.insertItem(index + 2, object as MenuEntry)
                onObjectRemoved: (index, object) => menu.removeItem(object as MenuEntry)
            }
        }
    }
}
