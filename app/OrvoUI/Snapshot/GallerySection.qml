import QtQuick
import Orvo.DesignSystem

// A titled block of the gallery page: the title, then the content 10 below,
// leading-aligned.
Column {
    id: section

    required property string title
    required property string key

    objectName: AccessibilityID.gallerySection(key)
    spacing: Metrics.space.group
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    GalleryText {
        text: section.title
        font: ComponentRules.font(false, Type.size(Type.Secondary), Font.Bold)
        color: Tok.t2
    }
}
