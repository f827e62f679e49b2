pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The spoken languages recognition allows: one box per language in its
// fixed order, wrapping. The last language allowed says so in its note; a
// click that would leave none keeps it and shows the toast instead.
FlowRow {
    id: root

    required property SettingsRowControls controls
    readonly property list<settingsLanguageBox> languages: controls.allowedLanguages

    spacing: Metrics.space.l
    lineSpacing: Metrics.space.snug

    Repeater {
        model: root.languages.length
        visible: false

        OrvoCheckboxLabel {
            id: box
            required property int index
            readonly property settingsLanguageBox entry: root.languages[index]
            objectName: AccessibilityID.settingsLanguage(entry.raw)
            label: entry.name
            note: entry.note
            checked: entry.checked
            onActivated: root.controls.setLanguageAllowed(box.entry.raw, !box.checked)
        }
    }
}
