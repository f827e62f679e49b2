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
    Loader {
        id: host
        anchors.fill: parent
        sourceComponent: library.sampleMode ? editorComponent : detailComponent
    }
    Component {
        id: editorComponent
        SampleTemplateEditor {}
    }
    Component {
        id: detailComponent
        TemplateDetailView {}
    }
}
