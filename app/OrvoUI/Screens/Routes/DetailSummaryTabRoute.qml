import QtQuick
import Orvo.Screens

// A meeting's Summary tab as the detail route shows it: made with the
// screen's model, drawing its diagrams with the app's renderers.
DetailSummaryTab {
    diagramRenderers: AppDiagrams.renderers
}
