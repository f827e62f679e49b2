import QtQuick
import Orvo.Screens

// In agent mode the screen shows the agent panel.
AskScreen {
    agentPanel: Qt.resolvedUrl("../Ask/AgentPanel.qml")
}
