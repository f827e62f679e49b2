#pragma once
// The app's command table: every menu command with its menu, title, keys,
// enabled state and action, read from the application model afresh. The
// main window's menu bar shows it, its shortcuts bind its keys in every Orvo
// window, and every shortcut hint in the app is written from it, in the
// Linux key names ("Bookmark  Ctrl+B"); a hint for a key the table does not
// bind is not shown. Each menu and item has an access key (Alt+E opens
// Edit, then U is Undo).
//
// The player's keys (Space, Left, Right) are in no menu and are no
// shortcut: a focused control that takes the key keeps it, and none of them
// runs while a text field has the focus (`triggerUnclaimedKey`). The Edit
// commands act on the text field that has the focus, or had it before a
// menu opened (`TextEditTarget`).
//
// A command that shows another screen (Back, Forward, Search, the
// sections, Settings and the Help items) closes the open sheet first: a
// sheet belongs to the screen it was opened over.
//
// The keys are fixed per command, so `keys`, `keyText` and `hint` need no
// model; QML reads them through the `CommandKeys` singleton. `OrvoCommands`
// holds the model weakly: once it is gone the table is empty and nothing
// runs. It tells `changed` only when a title or an enabled state moved.
// Main thread only.

#include "OrvoUI/App/CommandFaces.h"
#include "OrvoUI/App/TextEditTarget.h"
#include "OrvoUI/Model/RawValues.h"

#include <QtQml/qqmlregistration.h>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

class QJSEngine;
class QQmlEngine;

namespace OrvoUI::App {

// In the order of the menus.
enum class CommandID {
    settings,
    quit,
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
    find,
    toggleRecording,
    pauseResume,
    bookmark,
    toggleOverlay,
    exportMeeting,
    commandPalette,
    increaseUIScale,
    decreaseUIScale,
    toggleSidebar,
    toggleInspector,
    back,
    forward,
    search,
    scrollToTop,
    scrollToBottom,
    home,
    meetings,
    actions,
    ask,
    templates,
    glossary,
    people,
    keyboardShortcuts,
    about,
    // In no menu: keys a focused control or text field may keep.
    playPause,
    skipBack,
    skipForward,
};

constexpr auto rawValueTable(CommandID) {
    using T = CommandID;
    return platform::rawValues<T>({
        {T::settings, "settings"},
        {T::quit, "quit"},
        {T::undo, "undo"},
        {T::redo, "redo"},
        {T::cut, "cut"},
        {T::copy, "copy"},
        {T::paste, "paste"},
        {T::selectAll, "selectAll"},
        {T::find, "find"},
        {T::toggleRecording, "toggleRecording"},
        {T::pauseResume, "pauseResume"},
        {T::bookmark, "bookmark"},
        {T::toggleOverlay, "toggleOverlay"},
        {T::exportMeeting, "export"},
        {T::commandPalette, "commandPalette"},
        {T::increaseUIScale, "increaseUIScale"},
        {T::decreaseUIScale, "decreaseUIScale"},
        {T::toggleSidebar, "toggleSidebar"},
        {T::toggleInspector, "toggleInspector"},
        {T::back, "back"},
        {T::forward, "forward"},
        {T::search, "search"},
        {T::scrollToTop, "scrollToTop"},
        {T::scrollToBottom, "scrollToBottom"},
        {T::home, "home"},
        {T::meetings, "meetings"},
        {T::actions, "actions"},
        {T::ask, "ask"},
        {T::templates, "templates"},
        {T::glossary, "glossary"},
        {T::people, "people"},
        {T::keyboardShortcuts, "keyboardShortcuts"},
        {T::about, "about"},
        {T::playPause, "playPause"},
        {T::skipBack, "skipBack"},
        {T::skipForward, "skipForward"},
    });
}

// The summary editor's inline formats. Its text view takes their keys
// ahead of the app's shortcuts while it has the focus (Ctrl+B is bold there,
// not Bookmark), so they are in no menu and bound nowhere else; the
// editor's buttons name them in their help texts.
enum class EditorCommand { bold, italic, strikethrough };

constexpr auto rawValueTable(EditorCommand) {
    using T = EditorCommand;
    return platform::rawValues<T>({
        {T::bold, "bold"},
        {T::italic, "italic"},
        {T::strikethrough, "strikethrough"},
    });
}

enum class CommandMenu { orvo, edit, meeting, view, help };

// "Orvo", "Edit", "Meeting", "View", "Help".
std::string_view title(CommandMenu menu);
// The menu's access key, a letter of its title ('E' for Alt+E).
char accessKey(CommandMenu menu);

struct CommandItem {
    CommandID id = CommandID::settings;
    // None: the command is in no menu.
    std::optional<CommandMenu> menu = CommandMenu::orvo;
    std::string title;
    // Where the access key is in `title` (its letter underlined); none
    // when the item has none.
    std::optional<std::size_t> accessKeyAt;
    // The first is the one hints name.
    std::vector<QKeySequence> keys;
    bool enabled = true;
    // A separator follows it in its menu.
    bool separatorAfter = false;
    std::function<void()> action;
};

class OrvoCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app shell")
    // In menu order; fixed.
    Q_PROPERTY(QList<OrvoUI::App::CommandMenuFace> menus READ menus CONSTANT)
    // Every command bound as a shortcut; fixed. The player's keys are not
    // among them.
    Q_PROPERTY(QList<OrvoUI::App::CommandBindingFace> bindings READ bindings CONSTANT)
    // id → {title, enabled, keyText, accessKey, accessKeyAt}; `accessKey`
    // is "" and `accessKeyAt` -1 for an item without one.
    Q_PROPERTY(QVariantMap items READ items NOTIFY changed)

  public:
    explicit OrvoCommands(const std::shared_ptr<Model::AppModel>& model, QObject* parent = nullptr);

    // What "Quit Orvo" runs: the shell's one quit path. None: it does nothing.
    std::function<void()> quit;

    // Every command in menu order, titles and states as the model has them
    // now; empty once the model is gone.
    std::vector<CommandItem> table() const;
    std::optional<CommandItem> item(CommandID id) const;
    // Runs the command when it is enabled; whether it ran.
    bool trigger(CommandID id);
    // What the Edit commands act on.
    TextEditTarget& editTarget() { return editTarget_; }

    // The keys a command binds; the first one is what a hint names.
    static std::vector<QKeySequence> keys(CommandID id);
    // The command that binds `sequence`, if one does.
    static std::optional<CommandID> commandBinding(const QKeySequence& sequence);
    // "Ctrl+Shift+R".
    static QString keyText(CommandID id);
    // "Bookmark  Ctrl+B".
    static QString hint(const QString& label, CommandID id);
    static QKeySequence keys(EditorCommand id);
    // "Ctrl+Shift+X".
    static QString keyText(EditorCommand id);

    QList<CommandMenuFace> menus() const;
    QList<CommandBindingFace> bindings() const;
    QVariantMap items() const;
    // An unknown id runs nothing.
    Q_INVOKABLE bool trigger(const QString& id);
    // A key press no item took: runs the command that has it among the
    // player's keys (Space, Left, Right, without modifiers) when enabled,
    // unless a text field has the focus or a held Space repeats. Whether it
    // ran.
    Q_INVOKABLE bool triggerUnclaimedKey(int key, int modifiers, bool autoRepeat);
    // Runs the command bound to Ctrl and `digit` (0 to 9) when enabled, for
    // a press of that digit's key that gave another character. Whether it
    // ran.
    bool triggerDigitKey(int digit);

  signals:
    void changed();

  private:
    // The items from the table as the model has them now.
    QVariantMap built() const;
    void refresh();

    std::weak_ptr<Model::AppModel> model_;
    // The table's actions run on it, though the table is read const.
    mutable TextEditTarget editTarget_;
    QVariantMap shown_;
};

// The table's keys for QML, by command id ("search", "bookmark", …, and the
// editor's "bold", "italic", "strikethrough"); an unknown id binds nothing
// and gives "" or the label alone.
class CommandKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    explicit CommandKeys(QObject* parent = nullptr) : QObject(parent) {}

    // The first key sequence, as portable text ("Ctrl+Shift+F").
    Q_INVOKABLE static QString sequence(const QString& id);
    Q_INVOKABLE static QString keyText(const QString& id);
    Q_INVOKABLE static QString hint(const QString& label, const QString& id);
};

}  // namespace OrvoUI::App
