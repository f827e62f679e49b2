import QtQuick
import QtQuick.Controls
import QtWebEngine
import Orvo.DesignSystem
import Orvo.Screens

// One web summary page in a locked-down web engine view: nothing opens,
// downloads, asks for permission, shows a dialog or navigates away, and
// the page's own context menu gives way to ours. The document, its
// messages and its diagrams are the host's (WebSummaryHost, in C++).
Item {
    id: root

    readonly property WebSummaryHost host: host
    readonly property WebEngineView webView: web
    readonly property Menu contextMenu: menu

    objectName: AccessibilityID.summaryWeb
    Accessible.name: qsTr("Summary page")
    Accessible.role: Accessible.Document

    // The view reaches the host once all bindings are set, so that the host
    // locks down this view's own profile, never the default one.
    Component.onCompleted: host.view = web

    WebSummaryHost {
        id: host
        dark: Environment.colorScheme === "dark"
        increasedContrast: Environment.increasedContrast
        reduceMotion: Environment.reduceMotion
        staticMotion: Environment.staticMotion
    }

    WebEngineProfile {
        id: profile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        onDownloadRequested: download => download.cancel()
    }

    WebEngineView {
        id: web
        anchors.fill: parent
        visible: root.host.unavailable === ""
        profile: profile
        backgroundColor: "transparent"
        settings.javascriptEnabled: true
        settings.javascriptCanOpenWindows: false
        settings.javascriptCanAccessClipboard: false
        settings.javascriptCanPaste: false
        settings.pluginsEnabled: false
        settings.localStorageEnabled: false
        settings.localContentCanAccessRemoteUrls: false
        settings.localContentCanAccessFileUrls: false
        settings.autoLoadImages: true

        onNavigationRequested: request => {
            if (!host.acceptNavigation(request.url, request.isMainFrame))
                request.reject()
        }
        // A request left unanswered opens nothing.
        onNewWindowRequested: request => {}
        onFeaturePermissionRequested: (origin, feature) => web.grantFeaturePermission(origin, feature, false)
        onFileDialogRequested: request => {
            request.accepted = true
            request.dialogReject()
        }
        onJavaScriptDialogRequested: request => {
            request.accepted = true
            request.dialogReject()
        }
        onAuthenticationDialogRequested: request => {
            request.accepted = true
            request.dialogReject()
        }
        onLoadingChanged: info => {
            if (info.status === WebEngineView.LoadSucceededStatus)
                host.loadFinished()
        }
        onContextMenuRequested: request => {
            request.accepted = true
            root.prepareMenu()
            menu.popup()
        }
    }

    // Without the app's web engine module the page cannot be locked down,
    // so none is shown: this says why instead.
    Text {
        anchors.centerIn: parent
        width: Math.min(Metrics.dim.messageWidth, parent.width - 2 * Metrics.space.l)
        visible: !web.visible
        horizontalAlignment: Text.AlignHCenter
        text: root.host.unavailable
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tok.t2
        Styled.textStyle: Type.Control
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // Offered only while the caller takes selected parts. Held by a property,
    // not as a child: a child item would be drawn over the page's top-left
    // corner whenever the menu does not hold it.
    readonly property MenuItem editSelectionItem: MenuItem {
        objectName: AccessibilityID.summaryWebEditSelection
        text: qsTr("Edit Selection with AI…")
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        onTriggered: host.editSelection()
    }

    // Puts the menu's items in order for the caller's callbacks.
    function prepareMenu() {
        const offered = menu.itemAt(0) === root.editSelectionItem
        if (host.hasPartHandler && !offered)
            menu.insertItem(0, root.editSelectionItem)
        else if (!host.hasPartHandler && offered)
            menu.takeItem(0)
    }

    Menu {
        id: menu

        MenuItem {
            objectName: AccessibilityID.summaryWebCitations
            text: qsTr("Show Citations")
            checkable: true
            checked: host.showCitations
            Accessible.name: text
            Accessible.onPressAction: if (enabled) clicked()
            onTriggered: host.toggleCitations()
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Copy")
            Accessible.name: text
            Accessible.onPressAction: if (enabled) clicked()
            onTriggered: web.triggerWebAction(WebEngineView.Copy)
        }
        MenuItem {
            text: qsTr("Select All")
            Accessible.name: text
            Accessible.onPressAction: if (enabled) clicked()
            onTriggered: web.triggerWebAction(WebEngineView.SelectAll)
        }
    }
}
