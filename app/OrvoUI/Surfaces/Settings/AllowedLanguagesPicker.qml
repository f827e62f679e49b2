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
    // The row hands its controls back before this picker goes: no
    // languages meanwhile, and a box not yet gone reads a blank one.
    readonly property list<settingsLanguageBox> languages: controls ? controls.allowedLanguages : []
    // A default box, never set.
    property settingsLanguageBox blank

    spacing: Metrics.space.l
    lineSpacing: Metrics.space.snug

    Repeater {
        model: root.languages.length
        visible: false

        OrvoCheckboxLabel {
            id: box
            required property int index
            readonly property settingsLanguageBox entry: root.languages[index] ?? root.blank
            objectName: AccessibilityID.settingsLanguage(entry.raw)
            label: entry.name
            note: entry.note
            checked: entry.checked
            onActivated: root.controls.setLanguageAllowed(box.entry.raw, !box.checked)
        }
    }
}
