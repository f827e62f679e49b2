import QtQuick

// A flickable's view gliding from one place to another: `glide(from, to)`
// stops the glide under way, puts the view of `flickable` at `from` and
// moves it to `to` over the owner's duration and easing curve. The owner
// measures `to` first, with the view where it will end:
//
//     ScrollGlide { id: scrolling; flickable: list; duration: 180; easing.type: Easing.OutQuad }
//     const from = list.contentY; list.positionViewAtEnd(); scrolling.glide(from, list.contentY);
NumberAnimation {
    id: root

    required property Flickable flickable

    function glide(from: real, to: real) {
        root.stop();
        root.flickable.contentY = from;
        root.from = from;
        root.to = to;
        root.start();
    }

    target: root.flickable
    property: "contentY"
}
