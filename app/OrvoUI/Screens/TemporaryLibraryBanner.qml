pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Surfaces

// The notice of Home and the live screen while the library could not be
// opened and an empty temporary one stands in: the launch's toast is gone
// in seconds, and what is recorded meanwhile is not found again by the next
// launch. It stays for the whole run. Hidden and zero high otherwise.
Item {
    id: root

    readonly property bool shown: AppBridge.gate.temporaryLibrary
    // Why the library could not be opened, and what to do about it.
    readonly property string title: AppBridge.gate.temporaryLibraryTitle
    readonly property string body: AppBridge.gate.temporaryLibraryBody

    objectName: AccessibilityID.temporaryLibraryBanner
    visible: root.shown
    implicitHeight: root.shown && banner.count > 0 ? banner.itemAt(0).implicitHeight : 0
    Accessible.role: Accessible.Grouping
    Accessible.name: root.title

    MadeWhile {
        id: banner
        when: root.shown

        delegate: BannerView {
            width: root.width
            icon: "error"
            tone: "danger"
            title: root.title
            body: root.body
        }
    }
}
