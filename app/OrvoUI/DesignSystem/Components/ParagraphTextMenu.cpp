// The paragraph text item's line menu: its context for the clicked line,
// the commands it runs through the paragraph's callbacks, the keys that
// open it, and whether the focus those keys need shows.

#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <iterator>
#include <type_traits>
#include <utility>
#include <variant>

namespace OrvoUI::DesignSystem {

namespace {

using Menu = Model::TranscriptMenu;

// The action's name, by which the popup looks up its key hint ("bookmark"
// is the command table's own).
QString commandName(const Menu::Action& action) {
    // Looked up by the position of the action's alternative in the variant, so the order here has
    // to follow the order in which Menu::Action lists its types. An action at index 1 is named
    // "bookmark", whatever its type is called.
    static constexpr const char* names[] = {"play",
                                            "bookmark",
                                            "highlight",
                                            "copy",
                                            "copyLine",
                                            "ask",
                                            "translateParagraph",
                                            "translateSelection",
                                            "translateAll",
                                            "copyTranslation",
                                            "retranslate",
                                            "hideTranslation",
                                            "toggleLiveTranslation",
                                            "display",
                                            "moveLine",
                                            "moveParagraph",
                                            "newSpeakerForLine",
                                            "newSpeakerForParagraph"};
    // Compares only the counts: adding an alternative without a name stops the build, but two
    // swapped names still compile and would give each action the other's name.
    static_assert(std::size(names) == std::variant_size_v<Menu::Action>);
    return QString::fromLatin1(names[action.index()]);
}

// Commands that choose a state, so a screen reader tells whether they hold.
bool checkable(const Menu::Action& action) {
    // Tests the type of the action alone; whether the state holds now travels separately, in the
    // command's checked flag.
    return std::holds_alternative<Menu::ToggleLiveTranslation>(action) ||
           std::holds_alternative<Menu::Display>(action) ||
           std::holds_alternative<Menu::MoveLine>(action) ||
           std::holds_alternative<Menu::MoveParagraph>(action);
}

// Walks the menu depth first and appends each command's action to `commands`, which the nested
// calls share. A command, a submenu of two commands and another command are therefore numbered 0,
// 1 and 2, then 3, and each number is the action's index in `commands`. The caller passes an empty
// vector to start the numbering at 0.
QList<LineMenuEntry> entriesOf(const std::vector<Menu::Item>& items,
                               std::vector<Menu::Action>& commands) {
    QList<LineMenuEntry> out;
    for (const Menu::Item& item : items) {
        LineMenuEntry entry;
        if (const Menu::Command* command = item.command()) {
            entry.kind = QStringLiteral("command");
            entry.title = QString::fromStdString(command->title);
            entry.checked = command->checked;
            entry.enabled = command->enabled;
            entry.checkable = checkable(command->action);
            // Taken before the push below, so the size is the index this action is about to get.
            // Pushing first would shift each number by one.
            entry.command = static_cast<int>(commands.size());
            entry.name = commandName(command->action);
            commands.push_back(command->action);
        } else if (const Menu::Submenu* submenu = item.submenu()) {
            entry.kind = QStringLiteral("submenu");
            entry.title = QString::fromStdString(submenu->title);
            // The submenu gets no number of its own; its commands go on counting from where this
            // level stands.
            entry.items = entriesOf(submenu->items, commands);
        } else {
            entry.kind = QStringLiteral("separator");
        }
        out.append(std::move(entry));
    }
    return out;
}

}  // namespace

// May be called while run() is still inside one of the old callbacks, which is why run() works on
// its own copy.
void ParagraphTextItem::setActions(Model::ParagraphActions actions) {
    actions_ = std::move(actions);
}

void ParagraphTextItem::setMenuContext(const Model::TranscriptMenu::Context& context) {
    menuContext_ = context;
}

void ParagraphTextItem::setTranslationText(std::optional<QString> text) {
    translationText_ = std::move(text);
}

void ParagraphTextItem::setClipboard(std::shared_ptr<Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
}

// Builds the menu afresh from the stored context, filling in on a copy what depends on the line,
// the selection and the callbacks. menuContext_ itself stays as it was set, so nothing of one
// line's state carries over to the next menu.
std::optional<Model::TranscriptMenu> ParagraphTextItem::menuForLine(int index) const {
    if (!render_ || index < 0 || index >= static_cast<int>(render_->lines.size()))
        return std::nullopt;
    const auto at = static_cast<std::size_t>(index);
    Model::TranscriptMenu::Context context = menuContext_;
    // The states may be fewer than the lines; a line past their end gets a default state instead
    // of a read out of bounds.
    const Model::LineState state =
        at < render_->states.size() ? render_->states[at] : Model::LineState{};
    context.bookmarked = state.bookmarked;
    context.highlighted = state.highlighted;
    // A selection of blanks would send an empty request.
    const std::optional<QString> selection = selectedText();
    context.hasSelection = selection && !selection->isEmpty();
    // Clears whatever speakers the stored context held, so the list comes from the callback or is
    // absent. It is asked for only when onMoveLines is set too, as the move commands run through
    // that callback.
    context.speakers.reset();
    if (actions_.speakers && actions_.onMoveLines) context.speakers = actions_.speakers();
    context.currentSpeakerID = render_->lines[at].speakerID;
    return Model::TranscriptMenu(context);
}

// Dispatches on the action's type; a command whose callback is not set does nothing. `line` is the
// caller's, while the paragraph's line ids, the filler setting and the selection are read from the
// item as it is when the command runs.
void ParagraphTextItem::run(const Model::TranscriptMenu::Action& action,
                            const Model::TranscriptLine& line) {
    if (!render_) return;
    // Collected before the dispatch, so the commands for the whole paragraph pass on a list of
    // their own, independent of render_ once the callback starts changing things.
    std::vector<std::string> paragraph;
    for (const auto& each : render_->lines) paragraph.push_back(each.id);
    // A command's edit can make the paragraph anew and hand this item other
    // callbacks while the chosen one still runs: it runs from a copy.
    const Model::ParagraphActions actions = actions_;
    const auto& translation = actions.translation;
    std::visit(
        [&](const auto& chosen) {
            using T = std::decay_t<decltype(chosen)>;
            if constexpr (std::is_same_v<T, Menu::Play>) {
                if (actions.onTap) actions.onTap(line.id);
            } else if constexpr (std::is_same_v<T, Menu::Bookmark>) {
                if (actions.onBookmark) actions.onBookmark(line.id);
            } else if constexpr (std::is_same_v<T, Menu::Highlight>) {
                if (actions.onHighlight) actions.onHighlight(line.id);
            } else if constexpr (std::is_same_v<T, Menu::Copy>) {
                copy();
            } else if constexpr (std::is_same_v<T, Menu::CopyLine>) {
                if (clipboard_)
                    clipboard_->setPlainText(
                        QString::fromStdString(line.plainText(render_->showFiller)));
            } else if constexpr (std::is_same_v<T, Menu::Ask>) {
                if (actions.onAsk) actions.onAsk(line.id);
            } else if constexpr (std::is_same_v<T, Menu::TranslateParagraph>) {
                if (translation && translation->onTranslateParagraph)
                    translation->onTranslateParagraph();
            } else if constexpr (std::is_same_v<T, Menu::TranslateSelection>) {
                // Read again here, as the selection can have changed since the menu was built; an
                // absent or empty one sends no request.
                const std::optional<QString> selection = selectedText();
                if (translation && translation->onTranslateSelection && selection &&
                    !selection->isEmpty())
                    translation->onTranslateSelection(selection->toStdString());
            } else if constexpr (std::is_same_v<T, Menu::TranslateAll>) {
                if (translation && translation->onTranslateAll) translation->onTranslateAll();
            } else if constexpr (std::is_same_v<T, Menu::CopyTranslation>) {
                if (translationText_ && clipboard_) clipboard_->setPlainText(*translationText_);
            } else if constexpr (std::is_same_v<T, Menu::Retranslate>) {
                if (translation && translation->onRetranslate) translation->onRetranslate();
            } else if constexpr (std::is_same_v<T, Menu::HideTranslation>) {
                if (translation && translation->onHide) translation->onHide();
            } else if constexpr (std::is_same_v<T, Menu::ToggleLiveTranslation>) {
                // Passes the opposite of the state held in the copied callbacks: with live
                // translation on, the callback gets false.
                if (translation && translation->onLiveTranslationChanged)
                    translation->onLiveTranslationChanged(!translation->liveTranslation);
            } else if constexpr (std::is_same_v<T, Menu::Display>) {
                if (translation && translation->onDisplayModeChanged)
                    translation->onDisplayModeChanged(chosen.mode);
            } else if constexpr (std::is_same_v<T, Menu::MoveLine>) {
                // Moves a list of just this line; the paragraph's command below uses the same
                // callback with all the ids.
                if (actions.onMoveLines) actions.onMoveLines({line.id}, chosen.speakerID);
            } else if constexpr (std::is_same_v<T, Menu::MoveParagraph>) {
                if (actions.onMoveLines) actions.onMoveLines(paragraph, chosen.speakerID);
            } else if constexpr (std::is_same_v<T, Menu::NewSpeakerForLine>) {
                if (actions.onNewSpeaker) actions.onNewSpeaker({line.id});
            } else if constexpr (std::is_same_v<T, Menu::NewSpeakerForParagraph>) {
                if (actions.onNewSpeaker) actions.onNewSpeaker(paragraph);
            }
        },
        action);
}

// Forgets the previous menu before building the next, so after an index out of range choose() has
// neither a line nor commands to act on.
QList<LineMenuEntry> ParagraphTextItem::menuEntries(int line) {
    menuCommands_.clear();
    menuLine_.reset();
    const std::optional<Menu> menu = menuForLine(line);
    if (!menu) return {};
    // A copy, so that a render applied while the popup is open can't change or remove the line the
    // command will act on. menuForLine() has already checked the render and the index.
    menuLine_ = render_->lines[static_cast<std::size_t>(line)];
    return entriesOf(menu->items, menuCommands_);
}

void ParagraphTextItem::choose(int command) {
    if (!menuLine_ || command < 0 || command >= static_cast<int>(menuCommands_.size())) return;
    // Copied first: the command may ask for another menu.
    const Menu::Action action = menuCommands_[static_cast<std::size_t>(command)];
    const Model::TranscriptLine line = *menuLine_;
    run(action, line);
}

void ParagraphTextItem::requestMenu(int line, QPointF at) {
    if (!render_ || line < 0 || line >= static_cast<int>(render_->lines.size())) return;
    emit menuRequested(line, at);
}

// Lays out first, because the rectangles are those of the last layout and may belong to another
// width. The menu is placed 2 below the bottom left corner of the line's first rectangle; a line
// without rectangles falls back to the point (0, 2), and an index out of range is dropped by
// requestMenu().
void ParagraphTextItem::showMenu(int line) {
    layOut(currentWidth());
    const auto& rects = lineRects_;
    const QRectF anchor = line >= 0 && line < static_cast<int>(rects.size()) &&
                                  !rects[static_cast<std::size_t>(line)].empty()
                              ? rects[static_cast<std::size_t>(line)].front()
                              : QRectF();
    requestMenu(line, QPointF(anchor.left(), anchor.bottom() + 2));
}

void ParagraphTextItem::keyPressEvent(QKeyEvent* event) {
    const bool shiftF10 = event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier);
    const bool controlReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                               (event->modifiers() & Qt::ControlModifier);
    // The Menu key opens context menus on Linux desktops.
    const bool menuKey = event->key() == Qt::Key_Menu;
    if ((shiftF10 || controlReturn || menuKey) && render_ && !render_->lines.empty()) {
        // Without a hovered line the keys open the first line's menu, which exists because the
        // lines were checked to be non-empty.
        showMenu(hovered_.value_or(0));
        event->accept();
        return;
    }
    // Other keys, and these keys while there are no lines, go to the base class.
    QQuickPaintedItem::keyPressEvent(event);
}

void ParagraphTextItem::focusInEvent(QFocusEvent* event) {
    QQuickPaintedItem::focusInEvent(event);
    switch (event->reason()) {
        case Qt::MouseFocusReason:
            keyFocus_ = false;
            break;
        // A closing menu or the window coming back returns the focus as it
        // left.
        case Qt::PopupFocusReason:
        // keyFocus_ keeps its value here. If the keys gave the focus, the ring returns once the
        // menu closes; after a click it stays away.
        case Qt::ActiveWindowFocusReason:
            break;
        default:
            keyFocus_ = true;
    }
    // Sent even when keyFocus_ is unchanged, since visualFocus() also depends on the active focus,
    // which has just arrived.
    emit visualFocusChanged();
}

// Leaves keyFocus_ alone, so that focusInEvent() can restore the ring after a popup or a window
// switch; visualFocus() is false meanwhile because the active focus is gone.
void ParagraphTextItem::focusOutEvent(QFocusEvent* event) {
    QQuickPaintedItem::focusOutEvent(event);
    emit visualFocusChanged();
}

}  // namespace OrvoUI::DesignSystem
