pragma Singleton
import QtQuick

// Qt's own file and folder dialogs, which Qt draws in the window where the
// desktop offers none of its own, found in the window's overlay by the names
// Qt gives their lists, for the views that fit them to the app:
//
//     for (const dialog of InWindowDialogs.fileDialogs(root.T.Overlay.overlay)) ...
//
// A desktop's own dialog leaves nothing in the overlay, so none is found
// then; nor without an overlay. Whether a dialog found is open is its
// `visible`.
//
// It imports no module of the app's, so it makes no cycle with Tok, the
// module's other singleton.
QtObject {
    function fileDialogs(overlay: Item): var {
        return dialogsWithList(overlay, "fileDialogListView");
    }

    function folderDialogs(overlay: Item): var {
        return dialogsWithList(overlay, "folderDialogListView");
    }

    // The popups in `overlay` whose content is the list named `list`.
    function dialogsWithList(overlay: Item, list: string): var {
        const found = [];
        if (!overlay)
            return found;
        for (let i = 0; i < overlay.children.length; ++i) {
            const item = overlay.children[i];
            if (item.contentItem && item.contentItem.objectName === list)
                found.push(item);
        }
        return found;
    }
}
