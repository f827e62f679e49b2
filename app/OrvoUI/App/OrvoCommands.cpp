#include "OrvoUI/App/OrvoCommands.h"

#include "OrvoUI/DesignSystem/ShortcutHint.h"
#include "OrvoUI/Model/NavSection.h"

#include <QQmlEngine>

#include <array>
#include <utility>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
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

// Where each command sits; the separators follow the same commands in every
// state.
struct Placement {
    CommandID id;
    CommandMenu menu;
    bool separatorAfter;
};
constexpr Placement placements[] = {
    {CommandID::settings, CommandMenu::orvo, true},
    {CommandID::quit, CommandMenu::orvo, false},
    {CommandID::toggleRecording, CommandMenu::meeting, false},
    {CommandID::pauseResume, CommandMenu::meeting, false},
    {CommandID::bookmark, CommandMenu::meeting, true},
    {CommandID::toggleOverlay, CommandMenu::meeting, false},
    {CommandID::exportMeeting, CommandMenu::meeting, false},
    {CommandID::commandPalette, CommandMenu::meeting, false},
    {CommandID::increaseUIScale, CommandMenu::view, false},
    {CommandID::decreaseUIScale, CommandMenu::view, true},
    {CommandID::toggleSidebar, CommandMenu::view, false},
    {CommandID::toggleInspector, CommandMenu::view, true},
    {CommandID::back, CommandMenu::view, false},
    {CommandID::forward, CommandMenu::view, false},
    {CommandID::search, CommandMenu::view, true},
    {CommandID::scrollToTop, CommandMenu::view, false},
    {CommandID::scrollToBottom, CommandMenu::view, true},
    {CommandID::home, CommandMenu::view, false},
    {CommandID::meetings, CommandMenu::view, false},
    {CommandID::actions, CommandMenu::view, false},
    {CommandID::ask, CommandMenu::view, false},
    {CommandID::templates, CommandMenu::view, false},
    {CommandID::glossary, CommandMenu::view, false},
    {CommandID::people, CommandMenu::view, false},
};
static_assert(std::size(placements) == Model::allCases<CommandID>().size());

const Placement& placement(CommandID id) {
    for (const Placement& entry : placements)
        if (entry.id == id) return entry;
    return placements[0];
}

std::optional<NavSection> sectionOf(CommandID id) {
    for (const auto& [command, section] : sectionCommands)
        if (command == id) return section;
    return std::nullopt;
}

QKeySequence ctrl(int key) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(key)));
}
QKeySequence ctrlShift(int key) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key(key)));
}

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
        case CommandMenu::meeting:
            return "Meeting";
        case CommandMenu::view:
            return "View";
    }
    return {};
}

std::vector<QKeySequence> OrvoCommands::keys(CommandID id) {
    using C = CommandID;
    if (const auto section = sectionOf(id)) {
        const auto digit = Model::shortcutDigit(*section);
        return {ctrl(Qt::Key_0 + digit.value_or(0))};
    }
    switch (id) {
        case C::settings:
            return {ctrl(Qt::Key_Comma)};
        case C::quit:
            return {ctrl(Qt::Key_Q)};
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
            // Keyboards put "+" on Shift+=; each way reaches it.
            return {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal), ctrlShift(Qt::Key_Equal)};
        case C::decreaseUIScale:
            return {ctrl(Qt::Key_Minus)};
        case C::toggleSidebar:
            return {
                QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::MetaModifier, Qt::Key_S))};
        case C::toggleInspector:
            return {
                QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_I))};
        case C::back:
            return {ctrl(Qt::Key_BracketLeft)};
        case C::forward:
            return {ctrl(Qt::Key_BracketRight)};
        case C::search:
            return {ctrlShift(Qt::Key_F)};
        case C::scrollToTop:
            return {ctrl(Qt::Key_Up)};
        case C::scrollToBottom:
            return {ctrl(Qt::Key_Down)};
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
    return DesignSystem::shortcutHint(label,
                                      sequences.empty() ? QKeySequence() : sequences.front());
}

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

OrvoCommands::OrvoCommands(const std::shared_ptr<AppModel>& model, QObject* parent)
    : QObject(parent), model_(model) {
    if (model) {
        // The titles and states read the model, the session's state, and the
        // account and the device through the account gate; a change of any
        // of them may move one.
        connect(model.get(), &AppModel::changed, this, &OrvoCommands::refresh);
        connect(&model->live(), &Model::LiveSession::changed, this,
                [this](Model::LiveSession::Topic topic) {
                    if (topic == Model::LiveSession::Topic::state) refresh();
                });
        connect(&model->account(), &Model::AccountService::changed, this,
                [this](Model::AccountService::Topic topic) {
                    if (topic == Model::AccountService::Topic::state) refresh();
                });
        connect(&model->device(), &Model::DeviceStatus::changed, this,
                [this](Model::DeviceStatus::Topic topic) {
                    if (topic == Model::DeviceStatus::Topic::speechModels) refresh();
                });
    }
    shown_ = items();
}

std::vector<CommandItem> OrvoCommands::table() const {
    const auto model = model_.lock();
    if (!model) return {};
    const std::weak_ptr<AppModel> weak = model;
    // Every action runs with the model while it exists.
    const auto with = [weak](std::function<void(AppModel&)> body) {
        return [weak, body = std::move(body)] {
            if (const auto held = weak.lock()) body(*held);
        };
    };
    using C = CommandID;
    const LiveState state = model->live().state();
    const double scale = model->uiScale.get();
    std::vector<CommandItem> items;
    const auto add = [&](C id, std::string title, bool enabled, std::function<void()> action) {
        const Placement& at = placement(id);
        items.push_back({id, at.menu, std::move(title), keys(id), enabled, at.separatorAfter,
                         std::move(action)});
    };

    add(C::settings, "Settings\u2026", !model->accountGate(), with([](AppModel& m) {
            m.sheet.set(std::nullopt);
            m.go({Model::Screen::Kind::settings});
        }));
    add(C::quit, "Quit Orvo", true, [this] {
        if (quit) quit();
    });

    add(C::toggleRecording, state == LiveState::recording ? "Stop Recording" : "Start Recording",
        true, with([](AppModel& m) { m.toggleRecording(Model::RecordingTrigger::shortcut); }));
    add(C::pauseResume, state == LiveState::paused ? "Resume" : "Pause", state != LiveState::idle,
        with([](AppModel& m) {
            if (m.live().state() == LiveState::paused)
                m.live().resume();
            else
                m.live().pause();
        }));
    add(C::bookmark, "Bookmark", state != LiveState::idle,
        with([](AppModel& m) { m.live().bookmarkNow(); }));
    add(C::toggleOverlay, model->overlay.get() ? "Hide Overlay" : "Show Overlay", true,
        with([](AppModel& m) {
            if (m.overlay.get())
                m.overlay.set(std::nullopt);
            else
                m.overlay.set(Model::OverlayMode::standard);
        }));
    add(C::exportMeeting, "Export\u2026", true, with([](AppModel& m) {
            m.sheet.set(Model::SheetKind::of(Model::SheetKind::Kind::export_));
        }));
    add(C::commandPalette, "Command Palette", true, with([](AppModel& m) {
            const auto open = m.sheet.get();
            if (open && open->kind == Model::SheetKind::Kind::palette)
                m.sheet.set(std::nullopt);
            else
                m.sheet.set(Model::SheetKind::of(Model::SheetKind::Kind::palette));
        }));

    add(C::increaseUIScale, "Increase UI Scale", !(scale >= AppModel::uiScaleMaximum),
        with([](AppModel& m) { m.adjustUIScale(AppModel::uiScaleStep); }));
    add(C::decreaseUIScale, "Decrease UI Scale", !(scale <= AppModel::uiScaleMinimum),
        with([](AppModel& m) { m.adjustUIScale(-AppModel::uiScaleStep); }));
    add(C::toggleSidebar, "Toggle Sidebar", true,
        with([](AppModel& m) { m.toggleSidebar(m.sizeClass.get()); }));
    add(C::toggleInspector, "Toggle Inspector", true,
        with([](AppModel& m) { m.toggleInspector(); }));
    add(C::back, "Back", model->canGoBack(), with([](AppModel& m) { m.back(); }));
    add(C::forward, "Forward", model->canGoForward(), with([](AppModel& m) { m.forward(); }));
    add(C::search, "Search", true, with([](AppModel& m) { m.go({Model::Screen::Kind::search}); }));
    const bool scrolls = model->canScrollTranscript();
    add(C::scrollToTop, "Scroll to Top", scrolls,
        with([](AppModel& m) { m.scrollTranscript(Model::ScrollRequest::Edge::top); }));
    add(C::scrollToBottom, "Scroll to Bottom", scrolls,
        with([](AppModel& m) { m.scrollTranscript(Model::ScrollRequest::Edge::bottom); }));
    for (const auto& [id, section] : sectionCommands) {
        add(id, std::string(Model::label(section)), true, with([section = section](AppModel& m) {
                // The whole library, whatever workspace was chosen.
                if (section == NavSection::meetings) {
                    m.meetingsFolder.set(std::nullopt);
                    m.selectLibraryFolder(std::nullopt);
                }
                m.go(Model::screen(section));
            }));
    }
    return items;
}

std::optional<CommandItem> OrvoCommands::item(CommandID id) const {
    for (CommandItem& entry : table())
        if (entry.id == id) return std::move(entry);
    return std::nullopt;
}

bool OrvoCommands::trigger(CommandID id) {
    const auto entry = item(id);
    if (!entry || !entry->enabled || !entry->action) return false;
    entry->action();
    return true;
}

bool OrvoCommands::trigger(const QString& id) {
    const auto command = Model::fromRawValue<CommandID>(id.toStdString());
    return command && trigger(*command);
}

QVariantList OrvoCommands::menus() const {
    QVariantList menus;
    for (const CommandMenu menu : {CommandMenu::orvo, CommandMenu::meeting, CommandMenu::view}) {
        QVariantList entries;
        for (const Placement& at : placements) {
            if (at.menu != menu) continue;
            entries.push_back(QString::fromUtf8(std::string(Model::rawValue(at.id))));
            if (at.separatorAfter) entries.push_back(QString());
        }
        // A separator ends no menu.
        if (!entries.isEmpty() && entries.back().toString().isEmpty()) entries.pop_back();
        menus.push_back(
            QVariantMap{{QStringLiteral("title"), QString::fromUtf8(std::string(App::title(menu)))},
                        {QStringLiteral("entries"), entries}});
    }
    return menus;
}

QVariantList OrvoCommands::bindings() const {
    QVariantList list;
    for (const CommandID id : Model::allCases<CommandID>()) {
        list.push_back(
            QVariantMap{{QStringLiteral("id"), QString::fromUtf8(std::string(Model::rawValue(id)))},
                        {QStringLiteral("sequences"), portableTexts(keys(id))}});
    }
    return list;
}

QVariantMap OrvoCommands::items() const {
    QVariantMap map;
    for (const CommandItem& entry : table()) {
        map.insert(QString::fromUtf8(std::string(Model::rawValue(entry.id))),
                   QVariantMap{{QStringLiteral("title"), QString::fromStdString(entry.title)},
                               {QStringLiteral("enabled"), entry.enabled},
                               {QStringLiteral("keyText"), keyText(entry.id)}});
    }
    return map;
}

void OrvoCommands::refresh() {
    QVariantMap now = items();
    if (now == shown_) return;
    shown_ = std::move(now);
    emit changed();
}

QString CommandKeys::sequence(const QString& id) {
    const auto command = Model::fromRawValue<CommandID>(id.toStdString());
    if (!command) {
        const auto editor = Model::fromRawValue<EditorCommand>(id.toStdString());
        return editor ? OrvoCommands::keys(*editor).toString(QKeySequence::PortableText)
                      : QString();
    }
    const auto sequences = OrvoCommands::keys(*command);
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
    return editor ? DesignSystem::shortcutHint(label, OrvoCommands::keys(*editor)) : label;
}

}  // namespace OrvoUI::App
