pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Snapshot

// One tall reference page of the kit: every component in its named states
// with fixed sample values, for the first snapshot scene. It reads no model
// and no service, only the tokens, the components, the demo data
// (GalleryRules) and its own few values below; every other action does
// nothing. Hover looks are forced or painted, never the pointer's.
Flickable {
    id: root

    property int seg: 0
    property bool toggleOn: true
    property bool toggleOff: false
    property string idleSearch: ""
    property string activeSearch: "e-KYC"

    readonly property bool dark: Environment.colorScheme === "dark"
    // The first demo person who is not the user, and the user.
    readonly property galleryPerson person: GalleryRules.person
    readonly property galleryPerson me: GalleryRules.me
    // The room at the page's sides and between its two columns.
    readonly property real pageMargin: 30
    readonly property real columnGap: 20
    readonly property real contentWidthInside: width - pageMargin * 2
    readonly property real halfWidth: (contentWidthInside - columnGap) / 2
    // A kind's name, then five buttons 10 apart.
    readonly property real buttonsCellWidth: (contentWidthInside - 90 - 50) / 5

    readonly property var typeSamples: [
        "Welcome to Orvo",
        "Loan Origination – Requirement Workshop",
        "Live translation",
        "Requirements",
        "Bên em muốn khách hàng upload documents trực tiếp trên app.",
        "We want customers to upload documents directly in the app.",
        "Còn về file size thì bên em…",
        "Audio stays on this computer.",
        "Starting when ready",
        root.person.name,
        "Translate Paragraph",
        "Today, 10:00 · 52 min",
        "Speech models · ready",
        "Fri 9 Oct · Loan Origination",
        "SMART WORKSPACES",
        "6 meetings",
        "00:12:41 · 4.2k tok · $0.01"
    ]
    readonly property var buttonStates: ["default", "hover", "pressed", "focused", "disabled"]
    readonly property var lineMetrics: ({gutter: 52, fontSize: 14, timeSize: 10.5,
                                         timeLineHeight: 24, showsTime: true})
    readonly property var lineStates: [
        {bookmarked: true},
        {highlighted: true},
        {cited: true, playing: true}
    ]

    objectName: AccessibilityID.galleryPage
    contentWidth: width
    contentHeight: page.implicitHeight + 28 + 40
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Design system")
    ScrollBar.vertical: ScrollBar {}

    // Text in the page's default font unless it says otherwise.
    component PageText: Text {
        textFormat: Text.PlainText
        color: Tok.t1
        font: ComponentRules.font(false, Type.size(Type.Body), Font.Normal)
    }

    // A titled block: the title, then the content 10 below, leading-aligned.
    component Section: Column {
        id: section

        required property string title
        required property string key

        objectName: AccessibilityID.gallerySection(key)
        spacing: Metrics.space.group
        Accessible.role: Accessible.Grouping
        Accessible.name: title

        PageText {
            text: section.title
            font: ComponentRules.font(false, Type.size(Type.Secondary), Font.Bold)
            color: Tok.t2
        }
    }

    // A kind's name at the start of its row of buttons.
    component KindName: PageText {
        width: 90
        height: 28
        verticalAlignment: Text.AlignVCenter
        font: ComponentRules.font(false, Type.size(Type.Meta), Font.Normal)
        color: Tok.t2
    }

    // A button of the grid, forcing its column's state.
    component ForcedButton: OrvoButton {
        required property string modelData

        objectName: AccessibilityID.galleryButton(kind + "." + modelData)
        styleHeight: 28
        paddingX: 12
        fontSize: Type.size(Type.Control)
        radius: Metrics.radius.button
        forced: modelData
    }

    Rectangle {
        parent: root
        anchors.fill: parent
        z: -1
        color: Tok.win
    }

    Column {
        id: page
        x: root.pageMargin
        y: 28
        width: root.contentWidthInside
        spacing: 30

        // 1. Header
        RowLayout {
            width: page.width
            spacing: Metrics.space.s

            IconView {
                objectName: AccessibilityID.galleryHeaderIcon
                icon: root.dark ? "dark_mode" : "light_mode"
                size: 20
            }
            PageText {
                objectName: AccessibilityID.galleryHeaderWord
                text: root.dark ? "Dark" : "Light"
                font: ComponentRules.font(false, 20, Font.Bold)
            }
            Item {
                Layout.fillWidth: true
            }
            PageText {
                text: "ORVO · DESIGN SYSTEM · Linux"
                font: ComponentRules.font(true, Type.size(Type.Secondary), Font.DemiBold)
                color: Tok.t3
            }
        }

        // 2. Colour tokens
        Section {
            title: "COLOR TOKENS"
            key: "colors"
            width: page.width

            Grid {
                id: swatches
                readonly property real cellWidth: (width - 5 * spacing) / 6
                width: page.width
                columns: 6
                spacing: Metrics.space.group

                Repeater {
                    model: Tok.all
                    delegate: Column {
                        id: swatch
                        required property var modelData
                        required property int index
                        objectName: AccessibilityID.gallerySwatch(index)
                        width: swatches.cellWidth
                        spacing: Metrics.space.tight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.label

                        ContinuousRect {
                            width: parent.width
                            height: 40
                            radius: Metrics.radius.frame
                            color: swatch.modelData.color
                            borderColor: Tok.border
                            borderWidth: Metrics.dim.hairline
                        }
                        PageText {
                            width: parent.width
                            text: swatch.modelData.label
                            elide: Text.ElideRight
                            font: ComponentRules.font(false, Type.size(Type.Label), Font.DemiBold)
                        }
                        PageText {
                            objectName: AccessibilityID.gallerySwatchValue
                            width: parent.width
                            text: GalleryRules.swatchLabel(swatch.index, Environment.colorScheme)
                            elide: Text.ElideRight
                            font: ComponentRules.font(true, 10, Font.Medium)
                            color: Tok.t3
                        }
                    }
                }
            }
        }

        // 3. Speaker palette
        Section {
            title: "SPEAKER PALETTE · ring, name label, timeline"
            key: "palette"

            Row {
                spacing: Metrics.space.block

                Repeater {
                    model: 9
                    delegate: Column {
                        id: cell
                        required property int index
                        readonly property bool isMe: index === 0
                        readonly property string initials: isMe ? "ME" : "S" + index
                        readonly property string label: isMe ? "Me" : "Speaker " + index
                        readonly property color bar: isMe ? Tok.me : Tok.speaker(index)
                        objectName: AccessibilityID.galleryPaletteCell(index)
                        width: 64
                        spacing: Metrics.space.snug
                        Accessible.role: Accessible.StaticText
                        Accessible.name: label

                        SpeakerAvatar {
                            anchors.horizontalCenter: parent.horizontalCenter
                            initials: cell.initials
                            slot: cell.index
                            size: 32
                        }
                        Rectangle {
                            objectName: AccessibilityID.galleryPaletteBar
                            width: parent.width
                            height: 6
                            radius: 3
                            color: cell.bar
                        }
                        PageText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.label
                            font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
                        }
                    }
                }
            }
        }

        // 4. Type
        Section {
            title: "TYPE · Inter / JetBrains Mono"
            key: "type"
            width: page.width

            Column {
                width: page.width

                Repeater {
                    model: root.typeSamples.length
                    delegate: Item {
                        id: typeRow
                        required property int index
                        objectName: AccessibilityID.galleryTypeRow(index)
                        width: page.width
                        height: Math.max(sample.height, styleName.height) + Metrics.space.s
                        Accessible.role: Accessible.StaticText
                        Accessible.name: styleName.text

                        Hairline {
                            edge: Qt.TopEdge
                            color: Tok.border
                        }
                        PageText {
                            id: styleName
                            objectName: AccessibilityID.galleryTypeLabel
                            width: 190
                            anchors.baseline: sample.baseline
                            text: GalleryRules.styleLabel(typeRow.index)
                            font: ComponentRules.font(true, 10.5, Font.Medium)
                            color: Tok.t3
                        }
                        Text {
                            id: sample
                            objectName: AccessibilityID.galleryTypeSample
                            textFormat: Text.PlainText
                            x: 190 + 12
                            y: 4
                            width: page.width - x
                            text: root.typeSamples[typeRow.index]
                            elide: Text.ElideRight
                            Styled.typeStyle: typeRow.index
                            color: typeRow.index === Type.Secondary || typeRow.index === Type.Mono
                                   ? Tok.t2
                                   : typeRow.index === Type.Caption ? Tok.t3 : Tok.t1
                        }
                    }
                }
            }
        }

        // 5. Buttons
        Section {
            title: "BUTTONS · default / hover / pressed / focused / disabled"
            key: "buttons"
            width: page.width

            Grid {
                id: buttons
                width: page.width
                columns: 6
                columnSpacing: Metrics.space.group
                rowSpacing: Metrics.space.group
                verticalItemAlignment: Grid.AlignVCenter

                KindName {
                    text: "Primary"
                }
                Repeater {
                    model: root.buttonStates
                    delegate: ForcedButton {
                        width: root.buttonsCellWidth
                        kind: "primary"
                        text: "Start recording"
                    }
                }
                KindName {
                    text: "Secondary"
                }
                Repeater {
                    model: root.buttonStates
                    delegate: ForcedButton {
                        width: root.buttonsCellWidth
                        kind: "secondary"
                        text: "Cancel"
                    }
                }
                KindName {
                    text: "Destructive"
                }
                Repeater {
                    model: root.buttonStates
                    delegate: ForcedButton {
                        width: root.buttonsCellWidth
                        kind: "destructive"
                        text: "Delete audio"
                    }
                }
                KindName {
                    text: "Borderless"
                }
                Repeater {
                    model: root.buttonStates
                    delegate: ForcedButton {
                        width: root.buttonsCellWidth
                        kind: "borderless"
                        text: "Update now"
                    }
                }
                Item {
                    width: 90
                    height: 1
                }
                Repeater {
                    model: root.buttonStates
                    delegate: PageText {
                        required property string modelData
                        required property int index
                        objectName: AccessibilityID.galleryButtonState(index)
                        width: root.buttonsCellWidth
                        text: modelData
                        font: ComponentRules.font(true, 10, Font.Medium)
                        color: Tok.t3
                    }
                }
            }
        }

        // 6. Controls | badges, tags and chips
        Row {
            spacing: root.columnGap

            Section {
                id: controls
                title: "CONTROLS"
                key: "controls"
                width: root.halfWidth
                spacing: Metrics.space.m

                SegmentedControl {
                    objectName: AccessibilityID.gallerySegments
                    options: [{label: "Transcript"}, {label: "Summary", badge: "2"}]
                    selection: root.seg
                    segmentHeight: 24
                    fontSize: Type.size(Type.Secondary)
                    paddingX: 12
                    radius: Metrics.radius.button
                    onSelected: index => root.seg = index
                }
                Row {
                    spacing: Metrics.space.block

                    OrvoToggle {
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: AccessibilityID.galleryToggle(0)
                        isOn: root.toggleOn
                        label: "On"
                        onToggled: on => root.toggleOn = on
                    }
                    OrvoToggle {
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: AccessibilityID.galleryToggle(1)
                        isOn: root.toggleOff
                        label: "Off"
                        onToggled: on => root.toggleOff = on
                    }
                    OrvoToggle {
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: AccessibilityID.galleryToggle(2)
                        isOn: true
                        label: "Disabled"
                        enabled: false
                    }
                    OrvoCheckbox {
                        anchors.verticalCenter: parent.verticalCenter
                        checked: true
                        size: 16
                        label: "Checked"
                    }
                    OrvoCheckbox {
                        anchors.verticalCenter: parent.verticalCenter
                        checked: false
                        size: 16
                        label: "Unchecked"
                    }
                    OrvoRadio {
                        anchors.verticalCenter: parent.verticalCenter
                        selected: false
                    }
                }
                Row {
                    spacing: Metrics.space.block

                    OrvoCheckboxLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        checked: true
                        label: "Microphone"
                        detail: "Me"
                        iconName: "mic"
                    }
                    OrvoCheckboxLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        checked: false
                        label: "System audio"
                        detail: "Others"
                        iconName: "volume_up"
                    }
                }
                OrvoSearchField {
                    objectName: AccessibilityID.gallerySearch("idle")
                    width: controls.width
                    text: root.idleSearch
                    placeholder: "Search"
                    shortcut: "Ctrl+Shift+F"
                    fieldHeight: 28
                    showsFocusRing: false
                    showsClear: false
                    onTextEdited: text => root.idleSearch = text
                }
                OrvoSearchField {
                    objectName: AccessibilityID.gallerySearch("active")
                    width: controls.width
                    text: root.activeSearch
                    placeholder: "Search"
                    fieldHeight: 28
                    showsFocusRing: true
                    showsClear: false
                    onTextEdited: text => root.activeSearch = text
                }
                Row {
                    spacing: Metrics.space.snug

                    Chip {
                        anchors.verticalCenter: parent.verticalCenter
                        label: "Summarize so far"
                        selected: false
                    }
                    Chip {
                        anchors.verticalCenter: parent.verticalCenter
                        label: "Assigned to me"
                        selected: true
                    }
                    TagView {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "#loan-app"
                        size: 11
                        tint: Tok.t1
                    }
                }
            }

            Section {
                id: badges
                title: "BADGES · TAGS · CHIPS"
                key: "badges"
                width: root.halfWidth
                spacing: Metrics.space.m

                Row {
                    spacing: Metrics.space.s

                    PrivacyBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        aiOn: false
                        badgeHeight: 22
                    }
                    PrivacyBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        aiOn: true
                        badgeHeight: 22
                    }
                    RecordingPill {
                        anchors.verticalCenter: parent.verticalCenter
                        time: "13:02"
                        paused: false
                        animated: false
                    }
                }
                FlowRow {
                    width: badges.width
                    spacing: Metrics.space.group

                    StatusLabel {
                        word: "Local"
                        size: 11.5
                    }
                    StatusLabel {
                        word: "AI on"
                        size: 11.5
                    }
                    StatusLabel {
                        word: "Queued"
                        size: 11.5
                    }
                    StatusLabel {
                        word: "Generating"
                        size: 11.5
                    }
                    StatusLabel {
                        word: "Failed"
                        size: 11.5
                    }
                    StatusLabel {
                        word: "Synced"
                        size: 11.5
                    }
                }
                Row {
                    spacing: Metrics.space.s

                    LangTag {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "EN"
                    }
                    LangTag {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "VI"
                    }
                    LangTag {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Mixed"
                    }
                    CitationChip {
                        anchors.verticalCenter: parent.verticalCenter
                        time: "12:41"
                        label: root.person.name.split(" ")[0]
                        size: 10.5
                        filled: false
                        showsPlay: true
                    }
                    CitationChip {
                        anchors.verticalCenter: parent.verticalCenter
                        time: "hover"
                        size: 10.5
                        filled: true
                        showsPlay: true
                    }
                }
                Row {
                    spacing: Metrics.space.s

                    SpeakerAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        initials: root.person.initials
                        slot: root.person.slot
                        size: 22
                    }
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: nameChip.implicitWidth + nameChip.x * 2
                        implicitHeight: nameChip.implicitHeight + nameChip.y * 2

                        ContinuousRect {
                            anchors.fill: parent
                            radius: Metrics.radius.chip
                            color: Tok.sel
                        }
                        Row {
                            id: nameChip
                            x: Metrics.space.snug
                            y: Metrics.space.xxs
                            spacing: 3

                            PageText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.person.name
                                font: ComponentRules.font(false, Type.size(Type.BodyStrong), Font.Bold)
                            }
                            IconView {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: "expand_more"
                                size: 14
                                color: Tok.t3
                            }
                        }
                    }
                    SpeakerAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        initials: root.me.initials
                        slot: root.me.slot
                        size: 22
                    }
                    PageText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Me"
                        font: ComponentRules.font(false, Type.size(Type.BodyStrong), Font.Bold)
                    }
                }
                Row {
                    spacing: Metrics.space.s

                    StatusPill {
                        phase: "starting"
                        time: "00:00"
                        animated: false
                    }
                    Repeater {
                        model: ["recording", "paused", "saving"]
                        delegate: StatusPill {
                            required property string modelData
                            phase: modelData
                            time: "13:02"
                            animated: false
                        }
                    }
                }
                FlowRow {
                    width: badges.width
                    spacing: Metrics.space.m

                    ReadinessBadge {
                        text: "Speech models · ready"
                        tone: "ready"
                    }
                    ReadinessBadge {
                        text: "Loading translation…"
                        tone: "working"
                    }
                    ReadinessBadge {
                        text: "Loads at start"
                        tone: "idle"
                    }
                    ReadinessBadge {
                        text: "Model missing"
                        tone: "problem"
                    }
                }
                SkeletonText {
                    width: 260
                    lines: 2
                    lastWidth: 0.6
                }
            }
        }

        // 7. Progress, meters and waveform | feedback
        Row {
            spacing: root.columnGap

            Section {
                id: progress
                title: "PROGRESS · METERS · WAVEFORM"
                key: "progress"
                width: root.halfWidth
                spacing: Metrics.space.m

                ProgressBar {
                    width: progress.width
                    height: 5
                    fraction: 0.62
                    label: "Progress"
                }
                IndeterminateBar {
                    width: progress.width
                    height: 5
                }
                PartialLineView {
                    width: progress.width
                    time: ""
                    text: "Phase 1 is upload plus manual review"
                    metrics: ({gutter: 0, fontSize: 13, timeSize: 11, timeLineHeight: 20,
                               showsTime: false})
                }
                Row {
                    spacing: Metrics.space.block

                    PageText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Me"
                        font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
                        color: Tok.t2
                    }
                    LevelMeter {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 60
                        level: 0.65
                        label: "Me"
                    }
                    PageText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Others"
                        font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
                        color: Tok.t2
                    }
                    LevelMeter {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 60
                        level: 0.3
                        label: "Others"
                    }
                    LevelDot {
                        anchors.verticalCenter: parent.verticalCenter
                        active: true
                    }
                    PageText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "compact"
                        font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
                        color: Tok.t2
                    }
                }
                WaveformView {
                    objectName: AccessibilityID.galleryWaveform
                    width: progress.width
                    height: 34
                    bars: GalleryRules.waveform
                    position: 0.4
                    bookmarks: [0.24]
                    spacing: 1
                }
            }

            Section {
                id: feedback
                title: "FEEDBACK"
                key: "feedback"
                width: root.halfWidth

                BannerView {
                    width: feedback.width
                    compact: true
                    icon: "headphones"
                    title: "Echo detected"
                    body: "Use headphones to avoid duplicate lines."
                    tone: "warn"
                }
                BannerView {
                    width: feedback.width
                    compact: true
                    icon: "key_off"
                    title: "Invalid API key"
                    body: "Transcription continues locally."
                    tone: "danger"
                }
                ToastView {
                    message: "Audio deleted · transcript kept"
                    undoable: true
                    hasCountdown: false
                }
                KeyTip {
                    label: "Bookmark"
                    keys: "Ctrl+B"
                }
            }
        }

        // 8. List rows | transcript line
        Row {
            spacing: root.columnGap

            Section {
                id: listRows
                title: "LIST ROWS · default / hover / selected / focused"
                key: "listRows"
                width: root.halfWidth
                spacing: Metrics.space.snug

                Repeater {
                    model: [
                        {title: "Meetings", selected: false, focused: false, hover: false},
                        {title: "Meetings · hover", selected: false, focused: false, hover: true},
                        {title: "Meetings · selected", selected: true, focused: false, hover: false},
                        {title: "Meetings · focused", selected: false, focused: true, hover: false}
                    ]
                    delegate: Item {
                        id: rowCell
                        required property var modelData
                        width: listRows.width
                        height: row.height

                        ContinuousRect {
                            visible: rowCell.modelData.hover
                            anchors.fill: parent
                            radius: Metrics.radius.control
                            color: Tok.hover
                        }
                        ListRow {
                            id: row
                            width: parent.width
                            iconName: "folder_open"
                            title: rowCell.modelData.title
                            trailing: "6"
                            selected: rowCell.modelData.selected
                            focused: rowCell.modelData.focused
                            rowHeight: 30
                        }
                    }
                }
                Item {
                    width: listRows.width
                    height: actionItem.implicitHeight + actionItem.y * 2
                    Accessible.role: Accessible.Grouping
                    Accessible.name: "Update BRD and send for review"

                    Hairline {
                        edge: Qt.TopEdge
                        color: Tok.border
                    }
                    RowLayout {
                        id: actionItem
                        x: Metrics.space.xxs
                        y: Metrics.space.s
                        width: parent.width - x * 2
                        spacing: Metrics.space.group

                        OrvoCheckbox {
                            Layout.alignment: Qt.AlignTop
                            checked: false
                            size: 16
                            label: "Done"
                        }
                        Column {
                            Layout.alignment: Qt.AlignTop
                            Layout.fillWidth: true
                            spacing: Metrics.space.xxs

                            PageText {
                                text: "Update BRD and send for review"
                            }
                            Row {
                                spacing: Metrics.space.xs

                                PageText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Fri 9 Oct ·"
                                    font: ComponentRules.font(false, Type.size(Type.Meta), Font.Normal)
                                    color: Tok.t2
                                }
                                PageText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "▶ 12:55"
                                    font: ComponentRules.font(true, Type.size(Type.Label), Font.Medium)
                                    color: Tok.accentText
                                }
                            }
                        }
                        PageText {
                            Layout.alignment: Qt.AlignTop
                            text: "Not sent"
                            font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
                            color: Tok.t3
                        }
                    }
                }
            }

            Section {
                id: transcript
                title: "TRANSCRIPT LINE · bookmarked / highlighted / cited / partial"
                key: "transcript"
                width: root.halfWidth

                Repeater {
                    model: GalleryRules.lines
                    delegate: TranscriptLineView {
                        required property var modelData
                        required property int index
                        objectName: AccessibilityID.galleryLine(index)
                        width: transcript.width
                        line: modelData
                        lineState: root.lineStates[index]
                        metrics: root.lineMetrics
                        showFiller: false
                        showsActions: false
                    }
                }
                PartialLineView {
                    width: transcript.width
                    time: "13:02"
                    text: "Còn về file size thì bên em…"
                    metrics: root.lineMetrics
                }
            }
        }

        // 9. Spacing and radii | icons
        Row {
            spacing: root.columnGap

            Section {
                title: "SPACING & RADII"
                key: "spacing"
                width: root.halfWidth

                RowLayout {
                    id: samples
                    // 22 apart where the half row has room; the twelve
                    // samples need a little more than half of this page, so
                    // the gaps close up rather than run into the icons.
                    readonly property real sampleWidths: {
                        let total = 0;
                        for (let i = 0; i < children.length; ++i)
                            total += children[i].implicitWidth;
                        return total;
                    }
                    spacing: Math.max(0, Math.min(22, (root.halfWidth - sampleWidths) / 11))

                    Repeater {
                        model: [4, 8, 12, 16, 24, 32]
                        delegate: Column {
                            id: space
                            required property int modelData
                            Layout.alignment: Qt.AlignBottom
                            spacing: Metrics.space.snug

                            ContinuousRect {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: space.modelData
                                height: space.modelData
                                radius: 0
                                color: Tok.accentSoft
                                borderColor: Tok.accent
                                borderWidth: Metrics.dim.hairline
                            }
                            PageText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: space.modelData.toString()
                                font: ComponentRules.font(true, Type.size(Type.Mono), Font.DemiBold)
                            }
                        }
                    }
                    VSeparator {
                        Layout.alignment: Qt.AlignBottom
                        length: 40
                    }
                    Repeater {
                        model: [{name: "4", radius: 4}, {name: "6", radius: 6},
                                {name: "10", radius: 10}, {name: "14", radius: 14},
                                {name: "pill", radius: 20}]
                        delegate: Column {
                            id: corner
                            required property var modelData
                            Layout.alignment: Qt.AlignBottom
                            spacing: Metrics.space.snug

                            ContinuousRect {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 40
                                height: 40
                                radius: corner.modelData.radius
                                color: "transparent"
                                borderColor: Tok.t1
                                borderWidth: 1.5
                            }
                            PageText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: corner.modelData.name
                                font: ComponentRules.font(true, Type.size(Type.Mono), Font.DemiBold)
                            }
                        }
                    }
                }
            }

            Section {
                title: "ICONS · Material Icons"
                key: "icons"
                width: root.halfWidth

                Grid {
                    id: icons
                    readonly property real cellWidth: (width - 7 * columnSpacing) / 8
                    width: root.halfWidth
                    columns: 8
                    columnSpacing: Metrics.space.s
                    rowSpacing: Metrics.space.group

                    Repeater {
                        model: GalleryRules.icons
                        delegate: Column {
                            id: iconCell
                            required property string modelData
                            required property int index
                            objectName: AccessibilityID.galleryIcon(index)
                            width: icons.cellWidth
                            spacing: Metrics.space.xs
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData

                            IconView {
                                anchors.horizontalCenter: parent.horizontalCenter
                                icon: iconCell.modelData
                                size: 22
                            }
                            PageText {
                                objectName: AccessibilityID.galleryIconName
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: iconCell.modelData
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 9 * 0.7
                                font: ComponentRules.font(true, 9, Font.Medium)
                                color: Tok.t3
                            }
                        }
                    }
                }
            }
        }
    }
}
