pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The card that adds one glossary term or edits one (`editing`, with the
// term as `editingTerm`): the term, how it may be heard, its meaning and its
// language. The draft holds the fields and the model's answer; the model
// checks and stores the term. Return in any field saves, even while Save is
// disabled, so the model's problem shows; Escape anywhere in the card closes
// it without a change. Tab takes the stops in reading order, each of them on
// show: the three fields, the two languages, Cancel and Save; the language
// track around its segments is no stop of its own. The host places it 110
// below the window's top.
FocusScope {
    id: root

    property bool editing: false
    property string editingTerm: ""
    readonly property alias draft: draft
    readonly property alias termField: termField

    function dismiss() {
        AppBridge.navigation.closeSheet();
    }

    objectName: AccessibilityID.glossarySheet
    width: 400
    implicitHeight: column.y + column.implicitHeight + 14
    height: implicitHeight
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: draft.title
    Keys.onEscapePressed: event => {
        event.accepted = true;
        root.dismiss();
    }
    Component.onCompleted: termField.forceActiveFocus()

    GlossaryTermDraft {
        id: draft
        bridge: AppBridge
        editing: root.editing
        editingTerm: root.editingTerm
    }

    AlertCard {
        anchors.fill: parent
    }

    ColumnLayout {
        id: column
        x: Metrics.inset.alert
        y: Metrics.inset.alert
        width: parent.width - x * 2
        spacing: Metrics.space.m

        SheetHeader {
            Layout.fillWidth: true
            icon: "menu_book"
            title: draft.title
            detail: qsTr("Orvo listens for it in your next recordings and spells it this way.")
            titleStyle: Type.Title3
        }

        GlossaryTermField {
            id: termField
            Layout.fillWidth: true
            label: qsTr("Term")
            placeholder: "e-KYC"
            fieldID: AccessibilityID.glossarySheetTerm
            text: draft.term
            onEdited: value => draft.term = value
            onSubmitted: draft.save()
        }
        GlossaryTermField {
            id: aliasesField
            Layout.fillWidth: true
            label: qsTr("Heard as (optional)")
            placeholder: "e KYC, eKYC, ee kai"
            fieldID: AccessibilityID.glossarySheetAliases
            text: draft.aliases
            onEdited: value => draft.aliases = value
            onSubmitted: draft.save()
        }
        GlossaryTermField {
            id: definitionField
            Layout.fillWidth: true
            label: qsTr("Meaning (optional)")
            placeholder: "Electronic know-your-customer check"
            fieldID: AccessibilityID.glossarySheetDefinition
            text: draft.definition
            onEdited: value => draft.definition = value
            onSubmitted: draft.save()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.s

            Text {
                text: qsTr("Language")
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Label
                Accessible.ignored: true
            }
            SegmentedControl {
                id: language
                Layout.preferredWidth: 200
                width: 200
                fullWidth: true
                options: [{label: qsTr("English")}, {label: qsTr("Vietnamese")}]
                selection: draft.language === "EN" ? 0 : draft.language === "VI" ? 1 : -1
                Accessible.role: Accessible.PageTabList
                Accessible.name: qsTr("Language")
                // The arrows on either segment reach the track.
                Keys.onLeftPressed: language.pick(0)
                Keys.onRightPressed: language.pick(1)
                onSelected: index => {
                    draft.language = index === 0 ? "EN" : "VI";
                    language.selection = Qt.binding(() => draft.language === "EN" ? 0
                                                          : draft.language === "VI" ? 1 : -1);
                }
            }
            Item {
                Layout.fillWidth: true
            }
        }

        SheetProblem {
            objectName: AccessibilityID.glossarySheetError
            Layout.fillWidth: true
            visible: draft.problem.length > 0
            text: draft.problem
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.s

            Item {
                Layout.fillWidth: true
            }
            FooterButton {
                id: cancel
                text: qsTr("Cancel")
                fontSize: Type.size(Type.Control)
                radius: Metrics.radius.button
                KeyNavigation.tab: save.enabled ? save as Item : termField.field as Item
                onActivated: root.dismiss()
            }
            FooterPrimaryButton {
                id: save
                objectName: AccessibilityID.glossarySheetSave
                text: draft.saveLabel
                enabled: draft.canSave
                fontSize: Type.size(Type.Control)
                radius: Metrics.radius.button
                KeyNavigation.tab: termField.field
                KeyNavigation.backtab: cancel
                onActivated: draft.save()
            }
        }
    }
}
