pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.Snapshot

// The gallery's progress bars, meters and waveform beside its feedback
// (toasts, banners, status lines).
Row {
    id: root

    required property real halfWidth
    required property real columnGap

    spacing: root.columnGap

    GallerySection {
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

            GalleryText {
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
            GalleryText {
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
            GalleryText {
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

    GallerySection {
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
