pragma ComponentBehavior: Bound

import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Surfaces

// The settings screen: the tabs in a sidebar beside the pane from 640
// points up, else a header with a strip of tab chips above it. The layouts
// are made one at a time and keep no state; the tab, the switches and the form
// live in the view's model. `bridge` is null for a view without a model
// (screenshots), which makes its own sample account and updater.
FocusScope {
    id: root

    property var bridge: AppBridge
    property string initialTab: "general"
    property bool signInFormOpen: false
    // Without a model: an account service and an updater to show in place
    // of the view's own (screenshots).
    property QtObject account: null
    property QtObject updater: null
    readonly property bool narrow: width < 640
    readonly property SettingsViewModel viewModel: settings

    implicitWidth: 800
    implicitHeight: 600
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Settings")

    SettingsViewModel {
        id: settings
        bridge: root.bridge
        initialTab: root.initialTab
        showSignInForm: root.signInFormOpen
        account: root.account
        updater: root.updater
        shown: root.visible
    }

    Rectangle {
        anchors.fill: parent
        color: Tok.win
    }

    // One layout at a time, made afresh when the width crosses 640. (A
    // Loader cannot make a component of a file that binds its components,
    // so a Repeater of one.)
    Repeater {
        model: 1
        delegate: root.narrow ? narrowLayout : wideLayout
    }
    Component {
        id: wideLayout

        SettingsWideLayout {
            width: root.width
            height: root.height
            focus: true
            viewModel: root.viewModel
        }
    }
    Component {
        id: narrowLayout

        SettingsNarrowLayout {
            width: root.width
            height: root.height
            focus: true
            viewModel: root.viewModel
        }
    }

    SettingsCleanUpDialog {
        anchors.fill: parent
        viewModel: settings
    }
}
