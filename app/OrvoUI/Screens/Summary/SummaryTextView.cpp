#include "OrvoUI/Screens/Summary/SummaryTextView.h"

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/TextEditTarget.h"
#include "OrvoUI/DesignSystem/Components/ControlRules.h"
#include "OrvoUI/DesignSystem/Components/ReadOnlyText.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"
#include "OrvoUI/Model/MermaidDiagram.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Screens/Summary/SummaryClipboard.h"
#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryTextDocument.h"
#include "OrvoUI/Screens/Summary/SummaryTranslationReveal.h"
#include "RawValue/RawValue.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickTextDocument>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUndoCommand>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

namespace OrvoUI::Screens {
namespace {

using Model::AttributedText;
using Model::SummaryBlockStyle;
using Model::TextAttributes;
namespace Rich = Model::SummaryRichText;

constexpr int typingCommandId = 1;
// Typing after a pause this long (seconds) is a new undo step.
constexpr double typingPause = 2.0;
constexpr char16_t bulletMarker[] = u"\u2022 ";

// The plain text copied from a summary writes its items with the "• "
// they show; read as Markdown those lines would run together into one
// paragraph with the marks in it, so they are read as the items they were.
std::string itemsAsMarkdown(const std::string& pasted) {
    static const QRegularExpression marked(QStringLiteral("^([ \\t]*)\u2022[ \\t]+"),
                                           QRegularExpression::MultilineOption);
    QString text = QString::fromStdString(pasted);
    text.replace(marked, QStringLiteral("\\1- "));
    return text.toStdString();
}

std::u16string u16(const std::string& text) {
    return QString::fromStdString(text).toStdU16String();
}

std::optional<bool> TextAttributes::*flagMember(const QString& key) {
    if (key == QLatin1String("strong")) return &TextAttributes::strong;
    if (key == QLatin1String("emphasis")) return &TextAttributes::emphasis;
    if (key == QLatin1String("code")) return &TextAttributes::code;
    return nullptr;
}

// Moves a position for the replacement of [start, start + old) by `added` units.
int moved(int position, int start, int old, int added) {
    if (position >= start + old) return position + added - old;
    if (position > start) return start + added;
    return position;
}

// The document's text with the paragraph end it always has last, which
// its change reports count.
QString allUnits(const QTextDocument& document) {
    return document.toRawText() + QChar(QChar::ParagraphSeparator);
}

struct Change {
    int position = 0;
    int removed = 0;
    int added = 0;
};

// The replacement of [position, position + removed) of `before` by the
// `added` units at `position` of `after`, without the units at either end
// that it left as they were.
Change narrowed(const QString& before, const QString& after, int position, int removed, int added) {
    Change change{position, removed, added};
    // A report that does not fit the texts is taken as it stands.
    if (position < 0 || removed < 0 || added < 0 || position + removed > before.size() ||
        position + added > after.size() || before.size() - removed != after.size() - added)
        return change;
    while (change.removed > 0 && change.added > 0 &&
           before.at(change.position) == after.at(change.position)) {
        ++change.position;
        --change.removed;
        --change.added;
    }
    while (change.removed > 0 && change.added > 0 &&
           before.at(change.position + change.removed - 1) ==
               after.at(change.position + change.added - 1)) {
        --change.removed;
        --change.added;
    }
    return change;
}

void moveSelection(SummaryTextView::Selection& selection, int start, int old, int added) {
    const int begin = moved(selection.location, start, old, added);
    const int end = moved(selection.location + selection.length, start, old, added);
    selection.location = begin;
    selection.length = std::max(0, end - begin);
}

TextAttributes plainAttributes(std::string_view block, std::string_view prefix) {
    return Rich::attributes(block, prefix, false, false, false);
}

// The end of the marker that opens the paragraph starting at `begin`;
// `begin` itself when the paragraph is no list item.
std::size_t markerEnd(const AttributedText& text, std::size_t begin) {
    std::size_t end = begin;
    while (end < text.length() && text.string()[end] != u'\n' &&
           text.attributesAt(end).marker == true)
        ++end;
    return end;
}

}  // namespace

// One whole-document step: the text and selection before and after it.
class SummaryTextView::SnapshotCommand : public QUndoCommand {
  public:
    SnapshotCommand(SummaryTextView& view, AttributedText before, Selection beforeSelection,
                    AttributedText after, Selection afterSelection, const QString& name,
                    bool typing, bool continues = false)
        : QUndoCommand(name),
          view_(view),
          before_(std::move(before)),
          beforeSelection_(beforeSelection),
          after_(std::move(after)),
          afterSelection_(afterSelection),
          typing_(typing),
          continues_(continues) {}

    int id() const override { return typing_ ? typingCommandId : -1; }
    // Typing joins the step before it only while it goes on where that one
    // ended, so that one undo takes back one stretch of typing.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const SnapshotCommand*>(other);
        if (!next->continues_) return false;
        after_ = next->after_;
        afterSelection_ = next->afterSelection_;
        return true;
    }
    void redo() override {
        // Typing is already in the document when its step is pushed.
        if (first_ && typing_) {
            first_ = false;
            return;
        }
        first_ = false;
        view_.apply(after_, afterSelection_);
    }
    void undo() override { view_.apply(before_, beforeSelection_); }

  private:
    SummaryTextView& view_;
    AttributedText before_;
    Selection beforeSelection_;
    AttributedText after_;
    Selection afterSelection_;
    bool typing_;
    bool continues_;
    bool first_ = true;
};

SummaryTextView::SummaryTextView(QObject* parent)
    : QObject(parent),
      typingClock([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }),
      typing_(plainAttributes("body", "")) {
    connect(&undo_, &QUndoStack::indexChanged, this, &SummaryTextView::undoStateChanged);
    // Typing merged into the top step after an undo drops the redo steps
    // without moving the index.
    connect(&undo_, &QUndoStack::canRedoChanged, this, &SummaryTextView::undoStateChanged);
}

SummaryTextView::~SummaryTextView() {
    if (textEdit_) textEdit_->setProperty(App::TextEditTarget::operationsProperty, QVariant());
    // The commands refer to the view; they go before it does.
    undo_.clear();
}

void SummaryTextView::setTextEdit(QQuickItem* item) {
    if (textEdit_ == item) return;
    if (textEdit_) {
        disconnect(textEdit_, nullptr, this, nullptr);
        textEdit_->removeEventFilter(this);
        textEdit_->setProperty(App::TextEditTarget::operationsProperty, QVariant());
    }
    textEdit_ = item;
    if (textEdit_) {
        // Drops would bring in outside text past the safe paste.
        textEdit_->setFlag(QQuickItem::ItemAcceptsDrops, false);
        // The Edit menu's undo, redo and paste are the view's: the text
        // edit's own know neither this undo stack nor the paste rule.
        textEdit_->setProperty(App::TextEditTarget::operationsProperty,
                               QVariant::fromValue<QObject*>(this));
        textEdit_->setProperty("readOnly", !editable_);
        // A click ends a stretch of typing even where the caret stays.
        textEdit_->installEventFilter(this);
        connect(textEdit_, SIGNAL(selectionStartChanged()), this, SLOT(selectionChangedSlot()));
    }
    primary_.watch(textEdit_);
    attachDocument();
    emit textEditChanged();
}

bool SummaryTextView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != textEdit_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) typingBreak_ = true;
    if (event->type() == QEvent::ShortcutOverride && !editable_) {
        // Locked, the text edit would claim every shortcut once clicked and
        // stop the app's keys; it keeps only the view's own and those of a
        // read-only text.
        auto* key = static_cast<QKeyEvent*>(event);
        if (claimsKey(key->key(), static_cast<int>(key->modifiers()))) {
            key->accept();
            return true;
        }
        if (DesignSystem::ReadOnlyText::keeps(*key)) return false;
        key->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SummaryTextView::writeSelection(QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const AttributedText selected = selectedText();
    if (!clipboard || selected.empty()) return;
    // The text edit's own copy, and its primary selection, would write the
    // scheme's colours and the page's sizes into the HTML.
    clipboard->setMimeData(SummaryClipboard::mimeData(selected), mode);
}

void SummaryTextView::setEditable(bool editable) {
    if (editable_ == editable) return;
    // A word still being composed would stay drawn on the locked page but
    // never be saved: it goes in first, as when the focus leaves.
    if (!editable) commitComposition();
    editable_ = editable;
    if (textEdit_) {
        // The text edit moves its cursor to the end whenever its read-only
        // state changes; locking or unlocking keeps what was selected.
        const Selection kept = selection();
        // The caret's trip to the end and back would scroll the page to
        // keep it in view; the reader stays where they were.
        const QVariant contentY = viewport_ ? viewport_->property("contentY") : QVariant();
        const bool wasUpdating = updating_;
        updating_ = true;
        textEdit_->setProperty("readOnly", !editable_);
        select(kept);
        if (contentY.isValid()) viewport_->setProperty("contentY", contentY);
        updating_ = wasUpdating;
    }
    emit editableChanged();
}

void SummaryTextView::setDark(bool dark) {
    const auto scheme = dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
    if (scheme_ == scheme) return;
    scheme_ = scheme;
    if (document_) setDocumentSilently(text(), selection());
    emit darkChanged();
}

void SummaryTextView::setController(SummaryEditorController* controller) {
    if (controller_ == controller) return;
    controller_ = controller;
    emit controllerChanged();
}

void SummaryTextView::attachDocument() {
    if (document_) disconnect(document_, nullptr, this, nullptr);
    document_ = nullptr;
    delete reveal_;
    if (!textEdit_) return;
    auto* quickDocument = textEdit_->property("textDocument").value<QQuickTextDocument*>();
    if (!quickDocument || !quickDocument->textDocument()) return;
    document_ = quickDocument->textDocument();
    document_->setUndoRedoEnabled(false);
    units_ = allUnits(*document_);
    // Connected before the reveal's highlighter, so that an edit ends a fade
    // before the highlighter formats the edited block.
    connect(document_, &QTextDocument::contentsChange, this, &SummaryTextView::contentsChange);
    connect(document_, &QTextDocument::contentsChanged, this, &SummaryTextView::contentsChanged);
    connect(textEdit_, SIGNAL(cursorPositionChanged()), this, SLOT(selectionChangedSlot()));
    connect(textEdit_, SIGNAL(selectionEndChanged()), this, SLOT(selectionChangedSlot()));
    reveal_ = new SummaryTranslationReveal(*this);
    reveal_->setExecutor(DesignSystem::viewExecutor(textEdit_));
}

void SummaryTextView::withoutEdits(const std::function<void()>& work) {
    const bool was = updating_;
    updating_ = true;
    work();
    updating_ = was;
}

QTextDocument* SummaryTextView::document() const {
    return document_;
}

AttributedText SummaryTextView::text() const {
    return document_ ? SummaryTextDocument::read(*document_) : AttributedText();
}

int SummaryTextView::length() const {
    return document_ ? std::max(0, document_->characterCount() - 1) : 0;
}

TextAttributes SummaryTextView::attributesAt(int index) const {
    if (!document_ || index < 0 || index >= length()) return {};
    QTextCursor cursor(document_);
    cursor.setPosition(index + 1);
    // At a block's start the format before the cursor is the block's own.
    if (cursor.atBlockStart()) return SummaryTextDocument::attributes(cursor.block().charFormat());
    return SummaryTextDocument::attributes(cursor.charFormat());
}

SummaryTextView::Selection SummaryTextView::selection() const {
    if (!textEdit_) return {};
    const int start = textEdit_->property("selectionStart").toInt();
    const int end = textEdit_->property("selectionEnd").toInt();
    const bool backward = end > start && textEdit_->property("cursorPosition").toInt() == start;
    return {start, std::max(0, end - start), backward};
}

void SummaryTextView::select(Selection s) {
    if (!textEdit_ || !document_) return;
    const int length = document_->characterCount() - 1;
    const int location = std::clamp(s.location, 0, std::max(0, length));
    const int end = std::min(length, location + std::max(0, s.length));
    // select() puts the anchor at its first position and the cursor at its
    // second.
    const bool backward = s.backward && end > location;
    QMetaObject::invokeMethod(textEdit_, "select", Q_ARG(int, backward ? end : location),
                              Q_ARG(int, backward ? location : end));
    // A caret goes where it was asked.
    if (end == location) textEdit_->setProperty("cursorPosition", location);
}

bool SummaryTextView::preediting() const {
    return textEdit_ && !textEdit_->property("preeditText").toString().isEmpty();
}

bool SummaryTextView::caretFollowsMarker() const {
    if (!document_) return false;
    const Selection s = selection();
    if (s.length != 0 || s.location <= 0) return false;
    const AttributedText current = text();
    const std::u16string& units = current.string();
    const std::size_t at =
        std::min<std::size_t>(units.size(), static_cast<std::size_t>(s.location));
    std::size_t begin = at;
    while (begin > 0 && units[begin - 1] != u'\n') --begin;
    return at > begin && markerEnd(current, begin) >= at;
}

bool SummaryTextView::caretBeforeMarker() const {
    const Selection s = selection();
    if (!document_ || s.length != 0) return false;
    const AttributedText current = text();
    const auto at = std::min<std::size_t>(current.length(), static_cast<std::size_t>(s.location));
    return (at == 0 || current.string()[at - 1] == u'\n') && markerEnd(current, at) > at;
}

std::optional<int> SummaryTextView::itemJoin(int key) const {
    const Selection s = selection();
    if (!document_ || s.length != 0) return std::nullopt;
    if (key == Qt::Key_Backspace && s.location > 0 && caretBeforeMarker()) return s.location - 1;
    const AttributedText current = text();
    const std::u16string& units = current.string();
    const auto at = std::min<std::size_t>(units.size(), static_cast<std::size_t>(s.location));
    if (key == Qt::Key_Delete && at < units.size() && units[at] == u'\n' &&
        markerEnd(current, at + 1) > at + 1)
        return static_cast<int>(at);
    // A heading joined to the paragraph before it goes on in that one's
    // style; the text edit's own join would keep the heading's font.
    const auto headingAfter = [&](std::size_t lineBreak) {
        return lineBreak > 0 && units[lineBreak - 1] != u'\n' && lineBreak + 1 < units.size() &&
               Rich::headingLevel(current.attributesAt(lineBreak + 1).block.value_or("")) > 0;
    };
    if (key == Qt::Key_Delete && at < units.size() && units[at] == u'\n' && headingAfter(at))
        return static_cast<int>(at);
    if (key == Qt::Key_Backspace && at > 0 && units[at - 1] == u'\n' && headingAfter(at - 1))
        return static_cast<int>(at - 1);
    return std::nullopt;
}

std::optional<int> SummaryTextView::itemTextStart() const {
    if (!document_ || !textEdit_) return std::nullopt;
    const int caret = textEdit_->property("cursorPosition").toInt();
    const QTextBlock block = document_->findBlock(caret);
    if (!block.isValid()) return std::nullopt;
    // Home on a later line of a wrapped item goes to that line's start.
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(caret - block.position());
        if (line.isValid() && line.lineNumber() > 0) return std::nullopt;
    }
    const AttributedText current = text();
    const auto begin = static_cast<std::size_t>(block.position());
    const std::size_t end = markerEnd(current, begin);
    if (end == begin) return std::nullopt;
    return static_cast<int>(end);
}

void SummaryTextView::joinItem(int lineBreak) {
    AttributedText joined = text();
    const auto begin = static_cast<std::size_t>(lineBreak);
    const std::size_t end = markerEnd(joined, begin + 1);
    std::size_t textEnd = end;
    while (textEnd < joined.length() && joined.string()[textEnd] != u'\n') ++textEnd;
    // The item's text goes on in the style of the paragraph it joins, with
    // its own marks, links and citations.
    const TextAttributes& first =
        joined.attributesAt(begin > 0 && joined.string()[begin - 1] != u'\n' ? begin - 1 : begin);
    TextAttributes style;
    style.block = first.block;
    style.prefix = first.prefix;
    style.paragraph = first.paragraph;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<TextAttributes> restyledRuns;
    for (const auto& run : joined.runs(end, textEnd)) {
        TextAttributes next = *run.attributes;
        next.merge(style);
        TextAttributes font;
        font.font = restyled(next).font;
        next.merge(font);
        spans.emplace_back(run.start, run.end);
        restyledRuns.push_back(std::move(next));
    }
    for (std::size_t i = spans.size(); i-- > 0;) {
        const auto [b, e] = spans[i];
        joined.replace(b, e, AttributedText(joined.string().substr(b, e - b), restyledRuns[i]));
    }
    joined.replace(begin, end, AttributedText());
    replaceDocument(joined, {lineBreak, 0}, tr("Typing"), true);
}

void SummaryTextView::commitComposition() {
    if (textEdit_) DesignSystem::ControlRules::commitComposition(textEdit_);
}

void SummaryTextView::contentsChange(int position, int removed, int added) {
    if (!document_) return;
    const QString before = std::exchange(units_, allUnits(*document_));
    if (updating_) return;
    if (reveal_) reveal_->cancel();
    typedSinceState_ = true;
    if (preediting()) return;
    updating_ = true;
    // An input method's update (a pre-edit, a commit, even an empty one)
    // reports its whole paragraph as replaced; only the units that really
    // differ are new, the rest keep their marker, links and marks.
    const Change change = narrowed(before, units_, position, removed, added);
    if (change.added > 0) {
        // What the user types takes the typing attributes, not those of the
        // neighbouring text the document would give it.
        QTextCursor cursor(document_);
        cursor.setPosition(change.position);
        cursor.setPosition(
            std::min(change.position + change.added, document_->characterCount() - 1),
            QTextCursor::KeepAnchor);
        cursor.setCharFormat(SummaryTextDocument::charFormat(typing_, scheme_));
    }
    // What now stands in an edited paragraph shows as its Markdown line
    // will read it: the letter typed at a heading's end, or a line joined
    // to one, takes the heading's look; text typed into an empty paragraph
    // gives it its spacing; and its first letter may now read the other way.
    SummaryTextDocument::followParagraphs(*document_, position, position + std::max(0, added),
                                          scheme_);
    updating_ = false;
}

void SummaryTextView::contentsChanged() {
    if (updating_ || !typedSinceState_) return;
    typedSinceState_ = false;
    const AttributedText before = state_;
    const Selection beforeSelection = stateSelection_;
    reverted_ = false;
    if (onEdit) onEdit();
    if (reverted_) return;
    state_ = text();
    stateSelection_ = selection();
    const double now = typingClock ? typingClock() : 0;
    const bool continues = !typingBreak_ && now - lastTyping_ < typingPause;
    lastTyping_ = now;
    typingBreak_ = false;
    if (typingUndo_ && editable_)
        undo_.push(new SnapshotCommand(*this, before, beforeSelection, state_, stateSelection_,
                                       tr("Typing"), true, continues));
}

void SummaryTextView::typingFromSelection() {
    const Selection s = selection();
    if (preediting() || !document_) return;
    const int length = this->length();
    if (length == 0) return;
    const QString plain = document_->toRawText();
    int at = s.location;
    // What is typed over a selection takes the look of its first letter. A
    // caret, or a selection from a line's end, takes the marks of the text
    // before it, as typing would; at a paragraph's start, those of the
    // paragraph.
    if (s.length == 0 || at >= length || plain.at(at) == QChar::ParagraphSeparator) {
        at = s.location > 0 ? s.location - 1 : 0;
        if (at < length && plain.at(at) == QChar::ParagraphSeparator) at = s.location;
        if (at >= length || plain.at(at) == QChar::ParagraphSeparator) return;
    }
    typing_ = attributesAt(at);
    typing_.marker = false;
    typing_.link.reset();
}

void SummaryTextView::selectionChangedSlot() {
    if (updating_ || !document_) return;
    const Selection s = selection();
    typingFromSelection();
    if (!typedSinceState_) {
        // The caret moved away from where typing left it: what is typed
        // next is a step of its own.
        if (s.location != stateSelection_.location || s.length != stateSelection_.length)
            typingBreak_ = true;
        stateSelection_ = s;
    }
    if (onSelectionChange) onSelectionChange();
}

void SummaryTextView::apply(const AttributedText& document, Selection s) {
    if (!document_) return;
    // A step rewrites only the paragraphs it changed, so that the rest of
    // the text, and what a screen reader was told of it, stays as it was;
    // the caret may still pass through the rewritten ones, and the view
    // stays where it was unless the caret ends out of it.
    const QVariant contentY = viewport_ ? viewport_->property("contentY") : QVariant();
    fill(document, s, false);
    if (contentY.isValid()) keepView(contentY.toDouble());
    if (onEdit) onEdit();
}

void SummaryTextView::keepView(double contentY) {
    if (!viewport_ || !textEdit_) return;
    const double height = viewport_->height();
    const double range = std::max(0.0, viewport_->property("contentHeight").toDouble() - height);
    double kept = std::clamp(contentY, 0.0, range);
    // The caret's rectangle in the viewport's content, as the text edit
    // keeps it in view while the user types.
    const QRectF caret = textEdit_->property("cursorRectangle").toRectF();
    const double top = caret.y() + textEdit_->y();
    const double bottom = top + caret.height();
    if (top < kept)
        kept = top;
    else if (bottom > kept + height)
        kept = bottom - height;
    viewport_->setProperty("contentY", kept);
}

void SummaryTextView::fill(const AttributedText& document, Selection s, bool whole) {
    updating_ = true;
    if (whole)
        SummaryTextDocument::fill(*document_, document, scheme_);
    else
        SummaryTextDocument::update(*document_, document, scheme_);
    select(s);
    updating_ = false;
    typingFromSelection();
    state_ = document;
    stateSelection_ = selection();
    typedSinceState_ = false;
    typingBreak_ = true;
}

void SummaryTextView::replaceDocument(const AttributedText& document, Selection s,
                                      const QString& action, bool recordUndo) {
    if (!document_) return;
    const int length = static_cast<int>(document.length());
    Selection clamped = s;
    clamped.location = std::min(length, s.location);
    clamped.length = std::min(std::max(0, length - s.location), s.length);
    if (recordUndo) {
        undo_.push(
            new SnapshotCommand(*this, text(), selection(), document, clamped, action, false));
    } else {
        apply(document, clamped);
    }
}

void SummaryTextView::setDocumentSilently(const AttributedText& document, Selection s) {
    if (!document_) return;
    fill(document, s, true);
    // An edit being reported has been replaced: it is no typing step.
    reverted_ = true;
}

void SummaryTextView::clearUndo() {
    undo_.clear();
}

TextAttributes SummaryTextView::restyled(const TextAttributes& a) const {
    return Rich::attributes(a.block.value_or("body"), a.prefix.value_or(""),
                            a.strong.value_or(false), a.emphasis.value_or(false),
                            a.code.value_or(false));
}

void SummaryTextView::toggleInline(const QString& key) {
    if (!editable_ || !document_) return;
    const bool strike = key == QLatin1String("strikethrough");
    const auto member = flagMember(key);
    if (!strike && !member) return;
    const Selection s = selection();
    AttributedText current = text();
    const bool ranged = s.length > 0 && static_cast<std::size_t>(s.location) < current.length();
    const TextAttributes& source =
        ranged ? current.attributesAt(static_cast<std::size_t>(s.location)) : typing_;
    const bool on = strike ? source.strikethrough.value_or(0) != 0 : source.*member == true;
    TextAttributes patch;
    if (strike)
        patch.strikethrough = on ? 0 : 1;
    else
        patch.*member = !on;
    if (ranged) {
        const std::size_t begin = static_cast<std::size_t>(s.location);
        const std::size_t end =
            std::min(current.length(), begin + static_cast<std::size_t>(s.length));
        current.addAttributes(begin, end, patch);
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        std::vector<TextAttributes> fonts;
        for (const auto& run : current.runs(begin, end)) {
            TextAttributes font;
            font.font = restyled(*run.attributes).font;
            spans.emplace_back(run.start, run.end);
            fonts.push_back(font);
        }
        for (std::size_t i = 0; i < spans.size(); ++i)
            current.addAttributes(spans[i].first, spans[i].second, fonts[i]);
        replaceDocument(current, s, tr("Format text"), true);
    } else {
        typing_.merge(patch);
        typing_.font = restyled(typing_).font;
    }
    focus();
    refreshController();
}

void SummaryTextView::applyBlock(const QString& style) {
    if (const auto value = platform::fromRawValue<SummaryBlockStyle>(style.toStdString()))
        applyBlock(*value);
}

void SummaryTextView::applyBlock(SummaryBlockStyle style) {
    if (!editable_ || !document_) return;
    const std::string block(Model::blockName(style));
    const std::string general(Model::linePrefix(style));
    AttributedText copy = text();
    if (copy.empty()) {
        typing_ = plainAttributes(block, general);
        focus();
        refreshController();
        return;
    }
    Selection moving = selection();
    const std::u16string& units = copy.string();
    const std::size_t length = units.size();
    const std::size_t selBegin = std::min<std::size_t>(length, moving.location);
    const std::size_t selEnd = std::min<std::size_t>(length, selBegin + moving.length);
    auto paragraphStart = [&](std::size_t at) {
        while (at > 0 && units[at - 1] != u'\n') --at;
        return at;
    };
    auto paragraphEnd = [&](std::size_t at) {
        while (at < length && units[at] != u'\n') ++at;
        return at < length ? at + 1 : at;
    };
    const std::size_t rangeBegin = paragraphStart(selBegin);
    // A selection that ends just after a line break does not reach the next line.
    std::size_t rangeEnd =
        selEnd > selBegin && units[selEnd - 1] == u'\n' ? selEnd : paragraphEnd(selEnd);
    std::vector<std::pair<std::size_t, std::size_t>> paragraphs;
    for (std::size_t at = rangeBegin; at < rangeEnd || (at == rangeBegin && at < length);) {
        const std::size_t end = paragraphEnd(at);
        paragraphs.emplace_back(at, end);
        if (end == at) break;
        at = end;
        if (at >= rangeEnd) break;
    }
    if (rangeBegin == length) paragraphs.clear();
    for (std::size_t index = paragraphs.size(); index-- > 0;) {
        auto [begin, end] = paragraphs[index];
        std::vector<std::pair<std::size_t, std::size_t>> markers;
        for (const auto& run : copy.runs(begin, end))
            if (run.attributes->marker == true) markers.emplace_back(run.start, run.end);
        for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
            copy.replace(it->first, it->second, AttributedText());
            end -= it->second - it->first;
            moveSelection(moving, static_cast<int>(it->first),
                          static_cast<int>(it->second - it->first), 0);
        }
        const std::string prefix =
            style == SummaryBlockStyle::numbered ? std::to_string(index + 1) + ". " : general;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        std::vector<TextAttributes> restyledRuns;
        for (const auto& run : copy.runs(begin, end)) {
            TextAttributes next = *run.attributes;
            next.merge(Rich::attributes(block, prefix, run.attributes->strong.value_or(false),
                                        run.attributes->emphasis.value_or(false),
                                        run.attributes->code.value_or(false)));
            next.tableHeader.reset();
            spans.emplace_back(run.start, run.end);
            restyledRuns.push_back(std::move(next));
        }
        for (std::size_t i = spans.size(); i-- > 0;) {
            const auto [b, e] = spans[i];
            copy.replace(b, e, AttributedText(copy.string().substr(b, e - b), restyledRuns[i]));
        }
        if (style == SummaryBlockStyle::bullet || style == SummaryBlockStyle::numbered) {
            const std::u16string marker =
                style == SummaryBlockStyle::bullet ? std::u16string(bulletMarker) : u16(prefix);
            TextAttributes markerAttributes = plainAttributes(block, prefix);
            markerAttributes.marker = true;
            copy.replace(begin, begin, AttributedText(marker, markerAttributes));
            moveSelection(moving, static_cast<int>(begin), 0, static_cast<int>(marker.size()));
        }
    }
    replaceDocument(copy, moving, tr("Change paragraph style"), true);
    typing_ = plainAttributes(block, general);
    focus();
    refreshController();
}

void SummaryTextView::paste() {
    if (!editable_) return beep();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Only the plain text is read: rich text, HTML and images never are.
    const QString pasted = clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
    std::string source = pasted.toStdString();
    if (pasted.isEmpty() || !document_) return beep();
    AttributedText insert;
    if (!Model::SummaryDocument::isSafe(source)) {
        // Text that would be unsafe as Markdown ("<script>", an image) goes
        // in as the characters it is, as if typed; the Markdown written for
        // it escapes them.
        insert = AttributedText(u16(source), typing_);
    } else {
        if (Model::MermaidDiagram::looksLikeDiagram(source))
            source = Model::MermaidDiagram::fenced(source);
        else
            source = itemsAsMarkdown(source);
        const Rich::Snapshot rendered = Rich::render(source);
        const std::u16string plain = u16(source);
        if (rendered.attributed.string() != plain || source.find('\n') != std::string::npos)
            insert = rendered.attributed;
        else
            insert = AttributedText(plain, typing_);
    }
    AttributedText copy = text();
    const Selection s = selection();
    const std::size_t begin = std::min<std::size_t>(copy.length(), s.location);
    const std::size_t end = std::min<std::size_t>(copy.length(), begin + s.length);
    copy.replace(begin, end, insert);
    // What even literal text cannot make safe (too long, a U+0000, a link
    // to a script) is refused before it becomes an undo step.
    if (!Model::SummaryDocument::isSafe(Rich::serialize(copy).markdown)) return beep();
    replaceDocument(copy, {static_cast<int>(begin + insert.length()), 0}, tr("Paste"), true);
}

AttributedText SummaryTextView::selectedText() const {
    const Selection s = selection();
    if (!document_ || s.length <= 0) return {};
    const AttributedText current = text();
    const std::size_t begin = std::min<std::size_t>(current.length(), s.location);
    const std::size_t end = std::min<std::size_t>(current.length(), begin + s.length);
    return current.substring(begin, end);
}

void SummaryTextView::copy() {
    writeSelection(QClipboard::Clipboard);
}

void SummaryTextView::cut() {
    if (!editable_ || !document_ || selection().length <= 0) return;
    copy();
    // Removed as the text edit would, so that it is an edit like typing.
    const Selection s = selection();
    QTextCursor cursor(document_);
    cursor.setPosition(s.location);
    cursor.setPosition(s.location + s.length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void SummaryTextView::insertNewline() {
    if (!editable_ || !document_) return;
    const std::string prefix = typing_.prefix.value_or("");
    const std::string block = typing_.block.value_or("");
    const bool listItem = SummaryTextDocument::isListPrefix(prefix);
    AttributedText current = text();
    const Selection s = selection();
    if (listItem && !current.empty()) {
        const std::u16string& units = current.string();
        std::size_t begin = std::min<std::size_t>(units.size(), s.location);
        while (begin > 0 && units[begin - 1] != u'\n') --begin;
        std::size_t end = std::min<std::size_t>(units.size(), s.location + s.length);
        while (end < units.size() && units[end] != u'\n') ++end;
        bool empty = true;
        for (std::size_t i = begin; i < end && empty; ++i) {
            if (current.attributesAt(i).marker == true) continue;
            if (!QChar(units[i]).isSpace()) empty = false;
        }
        if (empty) {
            applyBlock(SummaryBlockStyle::body);
            return;
        }
    }
    {
        QTextCursor cursor(document_);
        cursor.setPosition(s.location);
        cursor.setPosition(s.location + s.length, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("\n"));
        select({s.location + 1, 0});
    }
    if (!block.empty() && block[0] == 'h') {
        applyBlock(SummaryBlockStyle::body);
        return;
    }
    if (!listItem) return;
    std::string nextPrefix = prefix;
    std::u16string marker = bulletMarker;
    if (SummaryTextDocument::isNumberedPrefix(prefix)) {
        const QString trimmed = QString::fromStdString(prefix).trimmed();
        const QStringList pieces = trimmed.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        bool ok = false;
        int number = pieces.isEmpty() ? 1 : pieces.first().toInt(&ok);
        if (!pieces.isEmpty() && !ok) number = 1;
        const std::size_t spaces = prefix.find_first_not_of(' ');
        const std::string lead = prefix.substr(0, spaces == std::string::npos ? 0 : spaces);
        const std::string numberText = std::to_string(number + 1) + ". ";
        nextPrefix = lead + numberText;
        marker = u16(numberText);
    }
    TextAttributes markerAttributes = plainAttributes("body", nextPrefix);
    markerAttributes.marker = true;
    AttributedText copy = text();
    const Selection at = selection();
    const std::size_t position = std::min<std::size_t>(copy.length(), at.location);
    copy.replace(position, position, AttributedText(marker, markerAttributes));
    replaceDocument(copy, {static_cast<int>(position + marker.size()), 0}, tr("Continue list"),
                    true);
    markerAttributes.marker = false;
    typing_ = markerAttributes;
}

void SummaryTextView::undo() {
    if (editable_) undo_.undo();
}

void SummaryTextView::redo() {
    if (editable_) undo_.redo();
}

bool SummaryTextView::handleKey(int key, int modifiers) {
    return keyAction(key, modifiers, true);
}

bool SummaryTextView::claimsKey(int key, int modifiers) {
    return keyAction(key, modifiers, false);
}

bool SummaryTextView::keyAction(int key, int modifiers, bool perform) {
    const auto flags = Qt::KeyboardModifiers(modifiers) & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    // Whether the key is the view's; `act` runs only when the key is handled.
    const auto take = [perform](auto act) {
        if (perform) act();
        return true;
    };
    const bool ctrl = flags.testFlag(Qt::ControlModifier);
    const QKeySequence pressed(QKeyCombination(flags, Qt::Key(key)));
    // Undo and redo take the command table's keys, as in every other field.
    const auto bound = [&pressed](App::CommandID command) {
        const auto keys = App::OrvoCommands::keys(command);
        return std::find(keys.begin(), keys.end(), pressed) != keys.end();
    };
    const bool undoKey = bound(App::CommandID::undo);
    const bool redoKey = bound(App::CommandID::redo);
    if (undoKey || redoKey || (ctrl && key == Qt::Key_Z)) {
        // A read-only view swallows undo and redo.
        if (!editable_) return true;
        return take([&] {
            if (redoKey)
                redo();
            else if (undoKey)
                undo();
        });
    }
    if (flags == Qt::ShiftModifier && key == Qt::Key_Insert) return take([&] { paste(); });
    if (flags == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert))
        return take([&] { copy(); });
    if (!editable_) return false;
    if ((flags == Qt::ControlModifier && key == Qt::Key_X) ||
        (flags == Qt::ShiftModifier && key == Qt::Key_Delete))
        return take([&] { cut(); });
    if (flags == (Qt::ControlModifier | Qt::AltModifier) && key >= Qt::Key_0 && key <= Qt::Key_3) {
        static constexpr SummaryBlockStyle styles[] = {
            SummaryBlockStyle::body, SummaryBlockStyle::heading1, SummaryBlockStyle::heading2,
            SummaryBlockStyle::heading3};
        return take([&] { applyBlock(styles[key - Qt::Key_0]); });
    }
    // The inline formats' keys are the command table's, which the
    // editor's help texts name too.
    using App::EditorCommand;
    static constexpr std::pair<EditorCommand, const char*> inlineKeys[] = {
        {EditorCommand::bold, "strong"},
        {EditorCommand::italic, "emphasis"},
        {EditorCommand::strikethrough, "strikethrough"}};
    for (const auto& [command, mark] : inlineKeys) {
        if (pressed == App::OrvoCommands::keys(command))
            return take([&] { toggleInline(QLatin1String(mark)); });
    }
    if (flags == Qt::ControlModifier) return key == Qt::Key_V && take([&] { paste(); });
    // Backspace right after an item's marker ends the item, as Return on an
    // empty one does; deleting the marker a character at a time left a
    // bare "•" as text.
    if (key == Qt::Key_Backspace && flags == Qt::NoModifier && !preediting() &&
        caretFollowsMarker())
        return take([&] { applyBlock(SummaryBlockStyle::body); });
    // So does Delete right before it.
    if (key == Qt::Key_Delete && flags == Qt::NoModifier && !preediting() && caretBeforeMarker())
        return take([&] { applyBlock(SummaryBlockStyle::body); });
    // Home in a list item goes to the start of its text, after the marker,
    // where typing and Backspace act on the item.
    if (key == Qt::Key_Home && (flags == Qt::NoModifier || flags == Qt::ShiftModifier) &&
        !preediting()) {
        if (const auto start = itemTextStart()) {
            return take([&] {
                const Selection s = selection();
                const int caret = textEdit_->property("cursorPosition").toInt();
                const int anchor = caret == s.location ? s.location + s.length : s.location;
                if (flags == Qt::NoModifier || anchor == *start)
                    select({*start, 0});
                else
                    select({std::min(anchor, *start), std::abs(anchor - *start), *start < anchor});
            });
        }
    }
    // Backspace before an item's marker, or Delete at the end of the
    // paragraph before it, joins the two; the text edit's own would leave
    // the marker's bullet inside the joined text.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && flags == Qt::NoModifier &&
        !preediting()) {
        if (const auto lineBreak = itemJoin(key)) return take([&] { joinItem(*lineBreak); });
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (flags & ~Qt::ShiftModifier) == 0 &&
        !flags.testFlag(Qt::ShiftModifier) && !preediting()) {
        return take([&] { insertNewline(); });
    }
    return false;
}

void SummaryTextView::beep() {
    QApplication::beep();
    emit refused();
}

void SummaryTextView::refreshController() {
    if (controller_) controller_->refresh();
}

void SummaryTextView::focus() {
    if (textEdit_) textEdit_->forceActiveFocus();
}

}  // namespace OrvoUI::Screens
