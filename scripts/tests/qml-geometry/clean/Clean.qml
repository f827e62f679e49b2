import QtQuick
import OrvoUI.DesignSystem

// Metrics values, factors, indices, zeros, names with digits and numbers that
// are no size, place or time are not raw geometry numbers.
Column {
    id: column2
    spacing: Metrics.space.s
    opacity: 0.5
    Rectangle {
        width: column2.width / 2
        height: 0
        radius: height * 0.5
        implicitWidth: 2 * Metrics.space.s + widths[3]
        anchors.margins: Metrics.space.xl
        font.pixelSize: Type.size(Type.Body)
        scale: 2
        z: 3
        maximumLineCount: 2
        text: "width: 12"
    }
}
