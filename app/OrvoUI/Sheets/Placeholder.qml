import QtQuick

// Holds the module's place until its first sheet.
Item {}
