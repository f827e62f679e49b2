import QtQuick

// What a view holds only while a condition holds: its one delegate is made
// when `when` turns true and destroyed when it turns false, and it takes its
// place among the MadeWhile's siblings as a Repeater's delegate does (in a
// row, column or layout it is one of them; while not made it takes no
// spacing). It is a Repeater rather than a Loader because the views bind
// their components to the file they are declared in, and Qt 6.4 refuses to
// make such a component in the context a Loader gives it.
Repeater {
    property bool when: false

    model: when ? 1 : 0
}
