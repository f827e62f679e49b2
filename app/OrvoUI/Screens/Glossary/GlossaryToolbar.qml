pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The glossary's toolbar: the title with the count of terms, Import (the
// import sheet), Add term (the term sheet for a new term) and search. The
// narrowest windows keep the buttons' icons alone, so the row fits; the
// names stay for assistive tools and tooltips.
ScreenToolbar {
    id: toolbar

    required property GlossaryScreenModel screenModel
    readonly property bool iconsOnly: !WindowLayout.context.atLeastS
    readonly property alias title: title

    spacing: Metrics.space.s
    showsDivider: true

    ToolbarTitle {
        id: title
        title: qsTr("Glossary")
        count: toolbar.screenModel.countText
        Layout.minimumWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
    }
    Item {
        Layout.fillWidth: true
    }
    CompactButton {
        id: importButton
        objectName: AccessibilityID.glossaryImport
        text: toolbar.iconsOnly ? "" : qsTr("Import")
        Accessible.name: qsTr("Import")
        ToolTip.visible: toolbar.iconsOnly && importButton.hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: qsTr("Import")
        fontSize: Type.size(Type.Secondary)
        leadingSpacing: toolbar.iconsOnly ? 0 : 4
        leading: IconView {
            icon: "upload_file"
            size: 15
            color: importButton.look.text
        }
        onActivated: AppBridge.navigation.openSheet(AppEnums.Sheet.GlossaryImport)
    }
    CompactPrimaryButton {
        id: addButton
        objectName: AccessibilityID.glossaryAdd
        text: toolbar.iconsOnly ? "" : qsTr("Add term")
        Accessible.name: qsTr("Add term")
        ToolTip.visible: toolbar.iconsOnly && addButton.hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: qsTr("Add term")
        fontSize: Type.size(Type.Secondary)
        leadingSpacing: toolbar.iconsOnly ? 0 : 4
        leading: IconView {
            icon: "add"
            size: 15
            color: addButton.look.text
        }
        onActivated: toolbar.screenModel.openTerm("")
    }
    ToolbarSearchButton {
        Layout.leftMargin: Metrics.space.s
        onActivated: AppBridge.navigation.goToSection(AppEnums.NavSection.Search)
    }
}
