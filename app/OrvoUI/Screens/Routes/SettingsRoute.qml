import QtQuick
import Orvo.Surfaces

SettingsView {}
