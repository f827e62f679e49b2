import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The template screen: in sample mode the demonstration editor, whatever
// `editingTemplate` holds; otherwise the read-only page of the template it
// names.
Rectangle {
    id: root

    readonly property alias library: library
    // The page or the editor on show.
    readonly property Item content: host.item as Item

    color: Tok.win

    TemplateLibrary {
        id: library
        bridge: AppBridge
    }
    // By file, each made with the screen's library.
    Loader {
        id: host
        readonly property url page: library.sampleMode ? "SampleTemplateEditor.qml"
                                                       : "TemplateDetailView.qml"
        anchors.fill: parent
        onPageChanged: host.setSource(host.page, {
            library: library
        })
        Component.onCompleted: host.setSource(host.page, {
            library: library
        })
    }
}
