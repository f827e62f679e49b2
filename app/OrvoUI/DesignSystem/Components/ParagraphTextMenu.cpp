// The paragraph text item's line menu: its context for the clicked line,
// the commands it runs through the paragraph's callbacks, and the keys
// that open it.

#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"

#include <QKeyEvent>

#include <type_traits>
#include <utility>

namespace OrvoUI::DesignSystem {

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

std::optional<Model::TranscriptMenu> ParagraphTextItem::menuForLine(int index) const {
    if (!render_ || index < 0 || index >= static_cast<int>(render_->lines.size()))
        return std::nullopt;
    const auto at = static_cast<std::size_t>(index);
    Model::TranscriptMenu::Context context = menuContext_;
    const Model::LineState state =
        at < render_->states.size() ? render_->states[at] : Model::LineState{};
    context.bookmarked = state.bookmarked;
    context.highlighted = state.highlighted;
    // A selection of blanks would send an empty request.
    const std::optional<QString> selection = selectedText();
    context.hasSelection = selection && !selection->isEmpty();
    context.speakers.reset();
    if (actions_.speakers && actions_.onMoveLines) context.speakers = actions_.speakers();
    context.currentSpeakerID = render_->lines[at].speakerID;
    return Model::TranscriptMenu(context);
}

void ParagraphTextItem::run(const Model::TranscriptMenu::Action& action,
                            const Model::TranscriptLine& line) {
    if (!render_) return;
    using Menu = Model::TranscriptMenu;
    std::vector<std::string> paragraph;
    for (const auto& each : render_->lines) paragraph.push_back(each.id);
    const auto& translation = actions_.translation;
    std::visit(
        [&](const auto& chosen) {
            using T = std::decay_t<decltype(chosen)>;
            if constexpr (std::is_same_v<T, Menu::Play>) {
                if (actions_.onTap) actions_.onTap(line.id);
            } else if constexpr (std::is_same_v<T, Menu::Bookmark>) {
                if (actions_.onBookmark) actions_.onBookmark(line.id);
            } else if constexpr (std::is_same_v<T, Menu::Highlight>) {
                if (actions_.onHighlight) actions_.onHighlight(line.id);
            } else if constexpr (std::is_same_v<T, Menu::CopyLine>) {
                if (clipboard_)
                    clipboard_->setPlainText(
                        QString::fromStdString(line.plainText(render_->showFiller)));
            } else if constexpr (std::is_same_v<T, Menu::Ask>) {
                if (actions_.onAsk) actions_.onAsk(line.id);
            } else if constexpr (std::is_same_v<T, Menu::TranslateParagraph>) {
                if (translation && translation->onTranslateParagraph)
                    translation->onTranslateParagraph();
            } else if constexpr (std::is_same_v<T, Menu::TranslateSelection>) {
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
                if (translation && translation->onLiveTranslationChanged)
                    translation->onLiveTranslationChanged(!translation->liveTranslation);
            } else if constexpr (std::is_same_v<T, Menu::Display>) {
                if (translation && translation->onDisplayModeChanged)
                    translation->onDisplayModeChanged(chosen.mode);
            } else if constexpr (std::is_same_v<T, Menu::MoveLine>) {
                if (actions_.onMoveLines) actions_.onMoveLines({line.id}, chosen.speakerID);
            } else if constexpr (std::is_same_v<T, Menu::MoveParagraph>) {
                if (actions_.onMoveLines) actions_.onMoveLines(paragraph, chosen.speakerID);
            } else if constexpr (std::is_same_v<T, Menu::NewSpeakerForLine>) {
                if (actions_.onNewSpeaker) actions_.onNewSpeaker({line.id});
            } else if constexpr (std::is_same_v<T, Menu::NewSpeakerForParagraph>) {
                if (actions_.onNewSpeaker) actions_.onNewSpeaker(paragraph);
            }
        },
        action);
}

void ParagraphTextItem::showMenu(int line) {
    layOut(currentWidth());
    if (!menuForLine(line)) return;
    const auto& rects = lineRects_;
    const QRectF anchor =
        line < static_cast<int>(rects.size()) && !rects[static_cast<std::size_t>(line)].empty()
            ? rects[static_cast<std::size_t>(line)].front()
            : QRectF();
    emit menuRequested(line, QPointF(anchor.left(), anchor.bottom() + 2));
}

void ParagraphTextItem::keyPressEvent(QKeyEvent* event) {
    const bool shiftF10 = event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier);
    const bool controlReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                               (event->modifiers() & Qt::ControlModifier);
    if ((shiftF10 || controlReturn) && render_ && !render_->lines.empty()) {
        showMenu(hovered_.value_or(0));
        event->accept();
        return;
    }
    QQuickPaintedItem::keyPressEvent(event);
}

}  // namespace OrvoUI::DesignSystem
