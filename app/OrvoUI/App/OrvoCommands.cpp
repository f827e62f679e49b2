/*
 * Builds the command table from the model's present state and serves it to menus, shortcuts and
 * hints. table() joins fixed data (placements, sections, keys) with current titles, enabled states
 * and actions. built() turns the result into a map for QML, and refresh() stores that map and
 * emits changed when it differs from the stored one. The constructor connects refresh() to the
 * changes that can move a title or a state, so a new state read in table() needs its topic
 * followed there too. trigger() builds the table anew and runs the entry's action only if it is
 * enabled.
 */
#include "OrvoUI/App/OrvoCommands.h"

#include "OrvoUI/DesignSystem/ShortcutHint.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServiceTopic.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/NavSection.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include <algorithm>
#include <array>
#include <utility>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::AppModelLayout;
using Model::DetailTab;
using Model::LiveState;
using Model::NavSection;

// The sections of the View menu, in NavSection's order; live and search
// have no digit.
constexpr std::array<std::pair<CommandID, NavSection>, 7> sectionCommands = {{
    {CommandID::home, NavSection::home},
    {CommandID::meetings, NavSection::meetings},
    {CommandID::actions, NavSection::actions},
    {CommandID::ask, NavSection::ask},
    {CommandID::templates, NavSection::templates},
    {CommandID::glossary, NavSection::glossary},
    {CommandID::people, NavSection::people},
}};

// menus() walks this array, so its order is the order of the menus, and a menu left out here is
// not offered even if placements names it.
constexpr CommandMenu allMenus[] = {CommandMenu::orvo, CommandMenu::edit, CommandMenu::meeting,
                                    CommandMenu::view, CommandMenu::help};

// Where each command sits, with its access key (a letter of its title in
// every state; none where the menu has no letter left that reads well);
// the separators follow the same commands in every state.
struct Placement {
    CommandID id;
    // None keeps the command out of menus(), while table() still lists it.
    std::optional<CommandMenu> menu;
    bool separatorAfter;
    // 0 means no access key, for which accessKeyIndex() finds no place in the title.
    char accessKey = 0;
};
// The order of the rows is the order of the entries within each menu. No letter is used twice in
// one menu, in either case, so an access key names one item. The case matters to the search: 'r'
// in "Toggle Sidebar" finds the last letter, and 'n' in "Toggle Inspector" finds index 8.
constexpr Placement placements[] = {
    {CommandID::settings, CommandMenu::orvo, true, 'S'},
    {CommandID::quit, CommandMenu::orvo, false, 'Q'},
    {CommandID::undo, CommandMenu::edit, false, 'U'},
    {CommandID::redo, CommandMenu::edit, true, 'R'},
    {CommandID::cut, CommandMenu::edit, false, 't'},
    {CommandID::copy, CommandMenu::edit, false, 'C'},
    {CommandID::paste, CommandMenu::edit, false, 'P'},
    {CommandID::selectAll, CommandMenu::edit, true, 'A'},
    {CommandID::find, CommandMenu::edit, false, 'F'},
    // Its two titles share the "u" of "Pause" and "Resume".
    {CommandID::toggleRecording, CommandMenu::meeting, false, 'R'},
    {CommandID::pauseResume, CommandMenu::meeting, false, 'u'},
    {CommandID::bookmark, CommandMenu::meeting, true, 'B'},
    {CommandID::toggleOverlay, CommandMenu::meeting, false, 'O'},
    {CommandID::exportMeeting, CommandMenu::meeting, false, 'E'},
    {CommandID::commandPalette, CommandMenu::meeting, false, 'C'},
    {CommandID::increaseUIScale, CommandMenu::view, false, 'I'},
    {CommandID::decreaseUIScale, CommandMenu::view, true, 'D'},
    {CommandID::toggleSidebar, CommandMenu::view, false, 'r'},
    {CommandID::toggleInspector, CommandMenu::view, true, 'n'},
    {CommandID::back, CommandMenu::view, false, 'B'},
    {CommandID::forward, CommandMenu::view, false, 'F'},
    {CommandID::search, CommandMenu::view, true, 'S'},
    {CommandID::scrollToTop, CommandMenu::view, false},
    {CommandID::scrollToBottom, CommandMenu::view, true},
    {CommandID::home, CommandMenu::view, false, 'H'},
    {CommandID::meetings, CommandMenu::view, false, 'M'},
    {CommandID::actions, CommandMenu::view, false, 'A'},
    {CommandID::ask, CommandMenu::view, false, 'k'},
    {CommandID::templates, CommandMenu::view, false, 'T'},
    {CommandID::glossary, CommandMenu::view, false, 'G'},
    {CommandID::people, CommandMenu::view, false, 'P'},
    {CommandID::keyboardShortcuts, CommandMenu::help, false, 'K'},
    {CommandID::about, CommandMenu::help, false, 'A'},
    {CommandID::playPause, std::nullopt, false},
    {CommandID::skipBack, std::nullopt, false},
    {CommandID::skipForward, std::nullopt, false},
};
// Compares counts, so a CommandID added without a row stops the build. That each id has a row of
// its own is left to whoever edits the list.
static_assert(std::size(placements) == Model::allCases<CommandID>().size());

const Placement& placement(CommandID id) {
    for (const Placement& entry : placements)
        if (entry.id == id) return entry;
    // Reached only for an id without a row; a reference has to be returned, so the first row
    // stands in.
    return placements[0];
}

// Tells the section commands from the rest. keys() asks this first, so the sections need no case
// in its switch.
std::optional<NavSection> sectionOf(CommandID id) {
    for (const auto& [command, section] : sectionCommands)
        if (command == id) return section;
    return std::nullopt;
}

// The first letter of the title that is the access key, in the case it is
// given (so "Start Recording" underlines the R of "Recording"), else in
// either case.
std::optional<std::size_t> accessKeyIndex(std::string_view title, char key) {
    if (key == 0) return std::nullopt;
    // The exact case is tried over the whole title first: 'R' in "Start Recording" gives 6, where
    // a search blind to case would stop at the "r" of "Start", at 3.
    if (const auto at = title.find(key); at != std::string_view::npos) return at;
    // Lowers ASCII letters only, so the bytes of a longer UTF-8 character, such as the ellipsis in
    // "Export…", pass unchanged.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < title.size(); ++i)
        if (lower(title[i]) == lower(key)) return i;
    return std::nullopt;
}

QString upper(char key) {
    // The case of a placement's letter only steers the search; what is shown is a capital, "K" for
    // the 'k' of "Ask".
    return key == 0 ? QString() : QString(QChar::fromLatin1(key)).toUpper();
}

// The index as QML counts: in UTF-16 units of the title.
int utf16Index(const std::string& title, std::optional<std::size_t> at) {
    if (!at) return -1;
    // The index counts UTF-8 bytes, where an ellipsis is three bytes but one UTF-16 unit. The
    // bytes before the key are decoded and the length of the result is the index for QML. The
    // access keys are ASCII letters, so the cut does not split a character.
    return static_cast<int>(QString::fromUtf8(title.data(), qsizetype(*at)).size());
}

// bindings() leaves these commands out, so that no shortcut takes Space or an arrow before the
// focused item sees it. triggerUnclaimedKey() lists the same three, and the two lists must be kept
// in step.
bool isPlayerKey(CommandID id) {
    return id == CommandID::playPause || id == CommandID::skipBack || id == CommandID::skipForward;
}

QKeySequence key(int key) {
    return QKeySequence(QKeyCombination(Qt::NoModifier, Qt::Key(key)));
}
QKeySequence alt(int key) {
    return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
}
// Takes an int because adding a digit to Qt::Key_0 gives an int, as keys() and triggerDigitKey()
// do.
QKeySequence ctrl(int key) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(key)));
}
QKeySequence ctrlShift(int key) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key(key)));
}

// Portable text does not depend on the platform or the language, so QML can make the same key
// sequence from it again.
QVariantList portableTexts(const std::vector<QKeySequence>& keys) {
    QVariantList texts;
    for (const QKeySequence& sequence : keys)
        texts.push_back(sequence.toString(QKeySequence::PortableText));
    return texts;
}

}  // namespace

std::string_view title(CommandMenu menu) {
    switch (menu) {
        case CommandMenu::orvo:
            return "Orvo";
        case CommandMenu::edit:
            return "Edit";
        case CommandMenu::meeting:
            return "Meeting";
        case CommandMenu::view:
            return "View";
        case CommandMenu::help:
            return "Help";
    }
    return {};
}

char accessKey(CommandMenu menu) {
    // front() needs a title that is not empty, so each CommandMenu must have its case in title().
    return title(menu).front();
}

std::vector<QKeySequence> OrvoCommands::keys(CommandID id) {
    using C = CommandID;
    if (const auto section = sectionOf(id)) {
        const auto digit = Model::shortcutDigit(*section);
        // Qt's digit keys follow one another, so a digit of 3 gives Ctrl+3. A section without a
        // digit would get Ctrl+0.
        return {ctrl(Qt::Key_0 + digit.value_or(0))};
    }
    switch (id) {
        case C::settings:
            return {ctrl(Qt::Key_Comma)};
        case C::quit:
            return {ctrl(Qt::Key_Q)};
        case C::undo:
            return {ctrl(Qt::Key_Z)};
        case C::redo:
            // Both sequences run the command, but hints name the first, so the order within a list
            // matters.
            return {ctrlShift(Qt::Key_Z), ctrl(Qt::Key_Y)};
        case C::cut:
            return {ctrl(Qt::Key_X)};
        case C::copy:
            return {ctrl(Qt::Key_C)};
        case C::paste:
            return {ctrl(Qt::Key_V)};
        case C::selectAll:
            return {ctrl(Qt::Key_A)};
        case C::find:
            return {ctrl(Qt::Key_F)};
        case C::toggleRecording:
            return {ctrlShift(Qt::Key_R)};
        case C::pauseResume:
            return {ctrl(Qt::Key_P)};
        case C::bookmark:
            return {ctrl(Qt::Key_B)};
        case C::toggleOverlay:
            return {ctrlShift(Qt::Key_O)};
        case C::exportMeeting:
            return {ctrl(Qt::Key_E)};
        case C::commandPalette:
            return {ctrl(Qt::Key_K)};
        case C::increaseUIScale:
            // "+" is Shift+= on most keyboards. X11 and Wayland offer that
            // press as Ctrl+Shift+= and as Ctrl++ at once: binding both made
            // it ambiguous, and an ambiguous shortcut runs nothing. Where
            // only the key the press made is offered, it is Ctrl+Shift++.
            return {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal), ctrlShift(Qt::Key_Plus)};
        case C::decreaseUIScale:
            return {ctrl(Qt::Key_Minus)};
        case C::toggleSidebar:
            return {
                QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::MetaModifier, Qt::Key_S))};
        case C::toggleInspector:
            return {
                QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_I))};
        // Alt+Left and Alt+Right as on this desktop, the brackets beside.
        case C::back:
            return {alt(Qt::Key_Left), ctrl(Qt::Key_BracketLeft)};
        case C::forward:
            return {alt(Qt::Key_Right), ctrl(Qt::Key_BracketRight)};
        case C::search:
            return {ctrlShift(Qt::Key_F)};
        case C::scrollToTop:
            return {ctrl(Qt::Key_Up)};
        case C::scrollToBottom:
            return {ctrl(Qt::Key_Down)};
        case C::playPause:
            return {key(Qt::Key_Space)};
        case C::skipBack:
            return {key(Qt::Key_Left)};
        case C::skipForward:
            return {key(Qt::Key_Right)};
        // Of the commands, keyboardShortcuts and about end here and have no keys. keyText() and
        // hint() therefore test for an empty list before they take the first sequence.
        default:
            return {};
    }
}

QString OrvoCommands::keyText(CommandID id) {
    const auto sequences = keys(id);
    return sequences.empty() ? QString() : DesignSystem::keyText(sequences.front());
}

QString OrvoCommands::hint(const QString& label, CommandID id) {
    const auto sequences = keys(id);
    // A command without keys passes an empty sequence, so shortcutHint() decides how the label
    // alone is written.
    return DesignSystem::shortcutHint(label,
                                      sequences.empty() ? QKeySequence() : sequences.front());
}

// commandBinding() does not search these: asked for Ctrl+B it gives bookmark, though bold has the
// same keys here.
QKeySequence OrvoCommands::keys(EditorCommand id) {
    switch (id) {
        case EditorCommand::bold:
            return ctrl(Qt::Key_B);
        case EditorCommand::italic:
            return ctrl(Qt::Key_I);
        case EditorCommand::strikethrough:
            return ctrlShift(Qt::Key_X);
    }
    return {};
}

QString OrvoCommands::keyText(EditorCommand id) {
    return DesignSystem::keyText(keys(id));
}

namespace {

// The model's topics the table's titles and states read, through the
// screen, the layout and the account gate; the others never move the table,
// so their changes (a library paging in announces many) build nothing.
bool readByTable(Model::AppModelTopic topic) {
    using Nav = Model::AppModelNavigationTopic;
    using Layout = Model::AppModelLayoutTopic;
    using Setup = Model::AppModelModelSetupTopic;
    // What table() reads from the model has to be covered here. A topic left out would leave an
    // item at its old title or state until some other change caused a refresh. toastCountdown is
    // among them because a toast can enable Undo when the text field has nothing to undo.
    return topic.oneOf({Nav::screen, Nav::sheet, Model::AppModelOwnTopic::isFinishing, Nav::overlay,
                        Nav::backStack, Nav::forwardStack, Layout::uiScale, Layout::openInspectors,
                        Layout::summaryTranscriptVisible,
                        Model::AppModelServiceTopic::requiresAccount, Setup::modelsRequired,
                        Setup::modelsSetupDone, Setup::modelSetup,
                        Model::AppModelToastsTopic::toastCountdown});
}

}  // namespace

OrvoCommands::OrvoCommands(const std::shared_ptr<AppModel>& model, QObject* parent)
    : QObject(parent), model_(model) {
    // The states of the Edit items come from the target and not from the model, so its changes are
    // followed on their own.
    connect(&editTarget_, &TextEditTarget::changed, this, &OrvoCommands::refresh);
    if (model) {
        // The titles and states read the model, the session's state, and the
        // account and the device through the account gate; a change of any
        // of them may move one.
        connectChanged(*model, this, [this](Model::AppModelTopic topic) {
            if (readByTable(topic)) refresh();
        });
        // The titles and states of the recording commands depend on the session's state alone, so
        // its other topics are passed over before anything is built.
        connect(&liveOf(*model), &Model::LiveSession::changed, this,
                [this](Model::LiveSession::Topic topic) {
                    if (topic == Model::LiveSession::Topic::state) refresh();
                });
        connect(&accountOf(*model), &Model::AccountService::changed, this,
                [this](Model::AccountService::Topic topic) {
                    if (topic == Model::AccountService::Topic::state) refresh();
                });
        connect(&deviceOf(*model), &Model::DeviceStatus::changed, this,
                [this](Model::DeviceStatus::Topic topic) {
                    if (topic == Model::DeviceStatus::Topic::speechModels) refresh();
                });
    }
    // Fills the first map without emitting changed; otherwise items() would be empty until the
    // first change came in.
    shown_ = built();
}

// Titles and enabled states are those of the moment of the call, while the actions look the model
// up again when they run. An item that is kept may thus carry an outdated state, which is why
// trigger() asks for a new one.
std::vector<CommandItem> OrvoCommands::table() const {
    const auto model = model_.lock();
    if (!model) return {};
    // The actions capture this weak pointer, so an item that someone stores does not keep the
    // model alive.
    const std::weak_ptr<AppModel> weak = model;
    // Every action runs with the model while it exists.
    const auto with = [weak](std::function<void(AppModel&)> body) {
        // The lock is held until the body returns, so the model cannot go away in the middle of an
        // action, even if the action drops its last other owner.
        return [weak, body = std::move(body)] {
            if (const auto held = weak.lock()) body(*held);
        };
    };
    using C = CommandID;
    const LiveState state = liveOf(*model).state();
    const double scale = layoutOf(*model).uiScale.get();
    std::vector<CommandItem> items;
    const auto add = [&](C id, std::string title, bool enabled, std::function<void()> action) {
        const Placement& at = placement(id);
        // Must come before the title is moved into the item. The search uses the title of the
        // moment, so the underline moves with it: 'u' is at 2 in "Pause" and at 3 in "Resume".
        const auto accessKeyAt = accessKeyIndex(title, at.accessKey);
        items.push_back({id, at.menu, std::move(title), accessKeyAt, keys(id), enabled,
                         at.separatorAfter, std::move(action)});
    };
    // A command that changes the screen first closes the open sheet, as
    // Settings does: a sheet belongs to the screen it was opened over, and
    // left open it would sit over, and act for, a screen it does not belong
    // to.
    const auto leaving = [&with](std::function<void(AppModel&)> body) {
        return with([body = std::move(body)](AppModel& m) {
            navigationOf(m).closeSheet();
            body(m);
        });
    };
    using Edit = TextEditTarget::Action;
    // These actions hold a plain pointer to a member, and the one for Quit holds this. Unlike
    // those made by with(), they check nothing, so a stored item must not outlive this object.
    const auto edit = [this](Edit action) {
        // The target lives as long as the table.
        return [target = &editTarget_, action] { target->run(action); };
    };

    // The account gate disables Settings and both Help items alike, since all three open the
    // settings. Here no tab is named, while the Help items name theirs.
    add(C::settings, "Settings\u2026", !modelSetupOf(*model).accountGate(),
        with([](AppModel& m) { navigationOf(m).openSettings(std::nullopt); }));
    // The quit function is read when the action runs, so it may be set after the table was built,
    // and an unset one does nothing.
    add(C::quit, "Quit Orvo", true, [this] {
        if (quit) quit();
    });

    // Undo is the focused field's while it has one to undo, else the undo
    // the toast offers (a deletion, a move), as the toast's button would.
    const bool toastUndoes = toastsOf(*model).toastCountdown().has_value();
    add(C::undo, "Undo", editTarget_.can(Edit::undo) || toastUndoes, [target = &editTarget_, weak] {
        // The choice is made again here, because the field or the toast may have changed since the
        // item was built. When both could undo, the text goes first and the toast is left alone.
        if (target->can(Edit::undo)) {
            target->run(Edit::undo);
        } else if (const auto held = weak.lock(); held && toastsOf(*held).toastCountdown()) {
            toastsOf(*held).dismissToast(true);
        }
    });
    add(C::redo, "Redo", editTarget_.can(Edit::redo), edit(Edit::redo));
    add(C::cut, "Cut", editTarget_.can(Edit::cut), edit(Edit::cut));
    add(C::copy, "Copy", editTarget_.can(Edit::copy), edit(Edit::copy));
    add(C::paste, "Paste", editTarget_.can(Edit::paste), edit(Edit::paste));
    add(C::selectAll, "Select All", editTarget_.can(Edit::selectAll), edit(Edit::selectAll));
    add(C::find, "Find", layoutOf(*model).canFindInTranscript(),
        with([](AppModel& m) { layoutOf(m).findInTranscript(); }));

    add(C::toggleRecording, state == LiveState::recording ? "Stop Recording" : "Start Recording",
        true, with([](AppModel& m) {
            recordingOf(m).toggleRecording(Model::RecordingTrigger::shortcut);
        }));
    // While idle the item reads "Pause" and is disabled; "Resume" appears only in the paused
    // state.
    add(C::pauseResume, state == LiveState::paused ? "Resume" : "Pause", state != LiveState::idle,
        with([](AppModel& m) { recordingOf(m).togglePause(); }));
    add(C::bookmark, "Bookmark", state != LiveState::idle,
        with([](AppModel& m) { liveOf(m).bookmarkNow(); }));
    add(C::toggleOverlay, navigationOf(*model).overlay.get() ? "Hide Overlay" : "Show Overlay",
        true, with([](AppModel& m) { navigationOf(m).toggleOverlay(); }));
    add(C::exportMeeting, "Export\u2026", true,
        with([](AppModel& m) { navigationOf(m).openExport(); }));
    add(C::commandPalette, "Command Palette", true,
        with([](AppModel& m) { navigationOf(m).togglePalette(); }));

    // The limits themselves count as reached: at uiScaleMaximum this item is disabled, and at
    // uiScaleMinimum the next one is. The negated comparisons leave both enabled for a scale that
    // is not a number, where a plain less-than would disable both.
    add(C::increaseUIScale, "Increase UI Scale", !(scale >= AppModelLayout::uiScaleMaximum),
        with([](AppModel& m) { layoutOf(m).adjustUIScale(AppModelLayout::uiScaleStep); }));
    add(C::decreaseUIScale, "Decrease UI Scale", !(scale <= AppModelLayout::uiScaleMinimum),
        with([](AppModel& m) { layoutOf(m).adjustUIScale(-AppModelLayout::uiScaleStep); }));
    // The size class is read when the action runs, so the toggle uses the one in force at the
    // press and not the one from when the table was built.
    add(C::toggleSidebar, "Toggle Sidebar", true,
        with([](AppModel& m) { layoutOf(m).toggleSidebar(layoutOf(m).sizeClass.get()); }));
    add(C::toggleInspector, "Toggle Inspector", true,
        with([](AppModel& m) { layoutOf(m).toggleInspector(); }));
    add(C::back, "Back", navigationOf(*model).canGoBack(),
        leaving([](AppModel& m) { navigationOf(m).back(); }));
    add(C::forward, "Forward", navigationOf(*model).canGoForward(),
        leaving([](AppModel& m) { navigationOf(m).forward(); }));
    add(C::search, "Search", true,
        leaving([](AppModel& m) { navigationOf(m).go({Model::Screen::Kind::search}); }));
    // Asked once for both ends, so the two scroll items are enabled or disabled together.
    const bool scrolls = layoutOf(*model).canScrollTranscript();
    add(C::scrollToTop, "Scroll to Top", scrolls,
        with([](AppModel& m) { layoutOf(m).scrollTranscript(Model::ScrollRequest::Edge::top); }));
    add(C::scrollToBottom, "Scroll to Bottom", scrolls, with([](AppModel& m) {
            layoutOf(m).scrollTranscript(Model::ScrollRequest::Edge::bottom);
        }));
    for (const auto& [id, section] : sectionCommands) {
        // Before C++20 a structured binding cannot be captured by name, hence section = section.
        // The copy also stays valid after the loop has ended, when the action runs.
        add(id, std::string(Model::label(section)), true, leaving([section = section](AppModel& m) {
                // The whole library, whatever workspace was chosen.
                if (section == NavSection::meetings) {
                    // Both choices are reset before go() below, so the meetings screen is entered
                    // with them already cleared.
                    libraryOf(m).leaveSmartFolder();
                    workspacesOf(m).selectLibraryFolder(std::nullopt);
                }
                navigationOf(m).go(Model::screen(section));
            }));
    }

    add(C::keyboardShortcuts, "Keyboard Shortcuts", !modelSetupOf(*model).accountGate(),
        with([](AppModel& m) { navigationOf(m).openSettings(Model::SettingsTab::shortcuts); }));
    add(C::about, "About Orvo", !modelSetupOf(*model).accountGate(),
        with([](AppModel& m) { navigationOf(m).openSettings(Model::SettingsTab::about); }));

    // The player of the meeting on screen, where it shows: under the
    // transcript tab and in the transcript inspector. Whether the audio can
    // be played is the player's to decide, not worth a store read on every
    // change the table follows.
    const Model::Screen& shown = navigationOf(*model).screen.get();
    // On the transcript tab the player commands are enabled whether or not the inspector is open;
    // on another tab of a meeting they need it open. On a screen of another kind they are
    // disabled, even with an open inspector.
    const bool plays = shown.kind == Model::Screen::Kind::detail &&
                       (shown.tab == DetailTab::transcript || layoutOf(*model).inspectorOpen());
    // Wraps an action that needs a meeting. The meeting is looked up at the press: if the screen
    // has since moved to another one, that one is played, and if it no longer shows a meeting,
    // nothing happens.
    const auto player = [&](std::function<void(AppModel&, const std::string&)> body) {
        return with([body = std::move(body)](AppModel& m) {
            const Model::Screen& now = navigationOf(m).screen.get();
            if (now.kind == Model::Screen::Kind::detail) body(m, now.meetingID);
        });
    };
    add(C::playPause, "Play/Pause", plays,
        player([](AppModel& m, const std::string& id) { playbackOf(m).togglePlayback(id); }));
    // The 10 in the title and the 10 in the call are separate, so they have to be changed
    // together, here and for Skip Forward.
    add(C::skipBack, "Skip Back 10 s", plays,
        player([](AppModel& m, const std::string& id) { playbackOf(m).skip(id, -10); }));
    add(C::skipForward, "Skip Forward 10 s", plays,
        player([](AppModel& m, const std::string& id) { playbackOf(m).skip(id, 10); }));
    return items;
}

std::optional<CommandItem> OrvoCommands::item(CommandID id) const {
    // The table is a temporary that lasts until the loop ends, so the entry can be moved out of it
    // instead of copied.
    for (CommandItem& entry : table())
        if (entry.id == id) return std::move(entry);
    return std::nullopt;
}

bool OrvoCommands::trigger(CommandID id) {
    // Builds a new entry instead of reading shown_, so the enabled state is checked as it is now.
    // The entry is also this call's own copy, so the action may cause a refresh while it runs.
    const auto entry = item(id);
    if (!entry || !entry->enabled || !entry->action) return false;
    entry->action();
    return true;
}

bool OrvoCommands::trigger(const QString& id) {
    // Looks up the raw value, which can differ from the enumerator's name: "export" is the id of
    // exportMeeting.
    const auto command = Model::fromRawValue<CommandID>(id.toStdString());
    return command && trigger(*command);
}

bool OrvoCommands::triggerUnclaimedKey(int key, int modifiers, bool autoRepeat) {
    // Ctrl+Left is turned away here, while Left on the numeric keypad, which carries only the
    // keypad modifier, counts as Left.
    if (Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier) return false;
    // In a text field Space types and the arrows move the caret, so the player leaves them alone
    // there.
    if (TextEditTarget::isTextEditor(QGuiApplication::focusObject())) return false;
    for (const CommandID id : {CommandID::playPause, CommandID::skipBack, CommandID::skipForward}) {
        // Compares with the first key of the first sequence, so each player command must keep at
        // least one binding in keys().
        if (keys(id).front()[0].key() != Qt::Key(key)) continue;
        // Held down, Space would start and stop over and over.
        if (autoRepeat && id == CommandID::playPause) return true;
        // Held arrows do repeat, each repeat skipping once more. The result is false when the
        // command is disabled.
        return trigger(id);
    }
    return false;
}

// Searches every sequence of a command, so Ctrl+Y gives redo though it comes second there. The
// first match in the order of allCases wins, so a sequence bound to two commands would reach only
// the earlier one.
std::optional<CommandID> OrvoCommands::commandBinding(const QKeySequence& sequence) {
    for (const CommandID id : Model::allCases<CommandID>()) {
        const auto bound = keys(id);
        if (std::find(bound.begin(), bound.end(), sequence) != bound.end()) return id;
    }
    return std::nullopt;
}

bool OrvoCommands::triggerDigitKey(int digit) {
    // Keeps the sum below within the digit keys; 10 would give Qt::Key_Colon, the value after
    // Qt::Key_9.
    if (digit < 0 || digit > 9) return false;
    // Asks the bindings and not the list of sections, so a digit follows whatever keys() says, and
    // one that is not bound runs nothing.
    const auto command = commandBinding(ctrl(Qt::Key_0 + digit));
    return command && trigger(*command);
}

QList<CommandMenuFace> OrvoCommands::menus() const {
    QList<CommandMenuFace> menus;
    for (const CommandMenu menu : allMenus) {
        QStringList entries;
        for (const Placement& at : placements) {
            // A command without a menu differs from each of them, so the player's commands are
            // skipped in every round.
            if (at.menu != menu) continue;
            entries.push_back(QString::fromUtf8(std::string(Model::rawValue(at.id))));
            // An empty string stands for a separator among the ids: the first menu becomes
            // "settings", "", "quit".
            if (at.separatorAfter) entries.push_back(QString());
        }
        // A separator ends no menu.
        if (!entries.isEmpty() && entries.back().isEmpty()) entries.pop_back();
        const std::string name(App::title(menu));
        menus.push_back({.title = QString::fromStdString(name),
                         .accessKey = upper(accessKey(menu)),
                         .accessKeyAt = utf16Index(name, accessKeyIndex(name, accessKey(menu))),
                         .entries = std::move(entries)});
    }
    return menus;
}

QList<CommandBindingFace> OrvoCommands::bindings() const {
    QList<CommandBindingFace> list;
    for (const CommandID id : Model::allCases<CommandID>()) {
        // Only the player's commands are left out. One without keys, such as about, is listed with
        // an empty list of sequences.
        if (isPlayerKey(id)) continue;
        list.push_back({.id = QString::fromUtf8(std::string(Model::rawValue(id))),
                        .sequences = portableTexts(keys(id))});
    }
    return list;
}

QVariantMap OrvoCommands::items() const {
    // The table as the last change left it: every change that can move a
    // title or a state refreshes it, and the menu bar's shortcuts read it
    // once each.
    return model_.expired() ? QVariantMap() : shown_;
}

// Leaves the actions out, so QML runs a command by its id through trigger(). The access key is
// read from the title at the index found, so letter and underline agree: "Pause" gives "U" and 2,
// and an item without a key gives "" and -1.
QVariantMap OrvoCommands::built() const {
    QVariantMap map;
    for (const CommandItem& entry : table()) {
        map.insert(QString::fromUtf8(std::string(Model::rawValue(entry.id))),
                   QVariantMap{{QStringLiteral("title"), QString::fromStdString(entry.title)},
                               {QStringLiteral("enabled"), entry.enabled},
                               {QStringLiteral("keyText"), keyText(entry.id)},
                               {QStringLiteral("accessKey"),
                                upper(entry.accessKeyAt ? entry.title[*entry.accessKeyAt] : 0)},
                               {QStringLiteral("accessKeyAt"),
                                utf16Index(entry.title, entry.accessKeyAt)}});
    }
    return map;
}

void OrvoCommands::refresh() {
    QVariantMap now = built();
    // The whole map is compared, so a change that moves nothing visible stays silent, such as a
    // scale step between two values that are both short of the limits.
    if (now == shown_) return;
    // Stored before the signal, because a listener that reads items() in response gets shown_ and
    // would otherwise see the old values.
    shown_ = std::move(now);
    emit changed();
}

QString CommandKeys::sequence(const QString& id) {
    const auto command = Model::fromRawValue<CommandID>(id.toStdString());
    // No id is in both tables, so trying the commands first only settles which lookup is done, not
    // the result.
    if (!command) {
        const auto editor = Model::fromRawValue<EditorCommand>(id.toStdString());
        return editor ? OrvoCommands::keys(*editor).toString(QKeySequence::PortableText)
                      : QString();
    }
    const auto sequences = OrvoCommands::keys(*command);
    // Gives one sequence only: for increaseUIScale it is "Ctrl++", while bindings() lists all
    // three.
    return sequences.empty() ? QString() : sequences.front().toString(QKeySequence::PortableText);
}

QString CommandKeys::keyText(const QString& id) {
    const auto command = Model::fromRawValue<CommandID>(id.toStdString());
    if (command) return OrvoCommands::keyText(*command);
    const auto editor = Model::fromRawValue<EditorCommand>(id.toStdString());
    return editor ? OrvoCommands::keyText(*editor) : QString();
}

QString CommandKeys::hint(const QString& label, const QString& id) {
    const auto command = Model::fromRawValue<CommandID>(id.toStdString());
    if (command) return OrvoCommands::hint(label, *command);
    const auto editor = Model::fromRawValue<EditorCommand>(id.toStdString());
    // An id in neither table returns the label unchanged. A known command without keys took the
    // earlier return, through shortcutHint() with an empty sequence.
    return editor ? DesignSystem::shortcutHint(label, OrvoCommands::keys(*editor)) : label;
}

}  // namespace OrvoUI::App
