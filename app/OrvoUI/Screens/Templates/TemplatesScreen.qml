pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The library of summary templates: the toolbar ("Templates", "New
// template" in sample mode, search) over the templates as cards in 1, 2 or
// 3 equal columns by width class, or the empty note. A card opens its
// template; "New template" opens the editor with no template. Both set
// `editingTemplate` first, then go.
Rectangle {
    id: root

    // 0 for XS up to 4 for XL.
    readonly property int sizeClass: WindowLayout.context.sizeClass
    readonly property alias library: library
    readonly property alias toolbar: toolbar
    readonly property alias newTemplateButton: newTemplate
    // The grid while there are templates, else null.
    readonly property Item grid: library.count > 0 ? scroller.grid : null
    readonly property Item emptyNote: library.count === 0 ? emptyNote : null

    color: Tok.win

    TemplateLibrary {
        id: library
        bridge: AppBridge
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenToolbar {
            id: toolbar
            Layout.fillWidth: true
            spacing: Metrics.space.s
            showsDivider: true

            ToolbarTitle {
                title: "Templates"
                // Whole points: the row hands out whole widths, and a title
                // a fraction short of its text is cut at most UI scales.
                Layout.minimumWidth: Math.ceil(implicitWidth)
                Layout.maximumWidth: Math.ceil(implicitWidth)
            }
            Item {
                Layout.fillWidth: true
            }
            CompactPrimaryButton {
                id: newTemplate
                visible: library.sampleMode
                text: "New template"
                fontSize: Type.size(Type.Secondary)
                leadingSpacing: 4
                leading: IconView {
                    icon: "add"
                    size: 15
                    color: newTemplate.look.text
                }
                Accessible.name: "New template"
                onActivated: library.newTemplate()
            }
            ToolbarSearchButton {
                Layout.leftMargin: Metrics.space.s
                onActivated: library.search()
            }
        }
        EmptyLibraryNote {
            id: emptyNote
            visible: library.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: "No templates yet"
            detail: "Summaries use the General layout until the library has templates."
        }
        TemplatesGridScroller {
            id: scroller
            visible: library.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            library: library
            columns: library.columns(root.sizeClass)
        }
    }
}
