/*
 * Ties one paragraph value to the text item that draws it and works out what the view around it
 * shows. Setters store their input, hand the text item a fresh render where the drawing depends on
 * it, and announce the change; the getters compute from the current paragraph view, and without
 * one give empty, zero or false. Hover and selection come back through callbacks set on the text
 * item: the hover tracker settles the toolbar's line, which the button methods look up again on
 * each press.
 */
#include "OrvoUI/DesignSystem/Components/TranscriptParagraphPresenter.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The tracker gets a wrapper that reads scheduler_ at each wait, not a copy of it, so a scheduler
// set after construction still takes effect.
TranscriptParagraphPresenter::TranscriptParagraphPresenter(QObject* parent)
    : QObject(parent),
      scheduler_([this](double seconds, std::function<void()> fire) {
          // Seconds become whole milliseconds, 0.25 to 250. With this as its context, the timer
          // does not fire once the presenter is gone.
          QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), this, std::move(fire));
      }),
      hover_([this](double seconds,
                    std::function<void()> fire) { scheduler_(seconds, std::move(fire)); },
             [this] { emit changed(); }) {}

TranscriptParagraphPresenter::~TranscriptParagraphPresenter() {
    detachText();
}

// Empty callbacks replace the ones that capture this. An item destroyed first has already turned
// the QPointer null and is skipped.
void TranscriptParagraphPresenter::detachText() {
    if (!text_) return;
    text_->setOnHover({});
    text_->setOnHoverCleared({});
    text_->setOnSelectionChanged({});
}

void TranscriptParagraphPresenter::setParagraph(const TranscriptParagraphValue& paragraph) {
    // An equal paragraph still brings its newer callbacks.
    const bool same = paragraph_ == paragraph;
    paragraph_ = paragraph;
    // The tracker learns of the new inputs before the signal goes out, so the toolbar getters its
    // listeners read already fit the new paragraph.
    hover_.setShowsActions(view() && view()->inputs().showsActions);
    if (view() && !view()->inputs().showsActions) hover_.hoverCleared();
    apply();
    if (!same && !building_) emit changed();
}

void TranscriptParagraphPresenter::setTextItem(ParagraphTextItem* item) {
    if (text_ == item) return;
    detachText();
    text_ = item;
    if (text_) {
        text_->setOnHover(
            [this](std::optional<Model::ParagraphHover> hover) { hover_.hover(std::move(hover)); });
        text_->setOnHoverCleared([this] { hover_.hoverCleared(); });
        text_->setOnSelectionChanged(
            [this](std::optional<std::string> text) { selectionChanged(std::move(text)); });
    }
    update(true);
}

void TranscriptParagraphPresenter::setContentWidth(qreal width) {
    if (contentWidth_ == width) return;
    contentWidth_ = width;
    // The width only decides where the translation block goes, which the getters work out when
    // read, so the text needs no new render.
    update(false);
}

void TranscriptParagraphPresenter::setDark(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    update(true);
}

void TranscriptParagraphPresenter::setReduceMotion(bool reduce) {
    if (reduceMotion_ == reduce) return;
    reduceMotion_ = reduce;
    update(true);
}

void TranscriptParagraphPresenter::setGlossaryTips(const QVariantMap& tips) {
    if (glossaryTipsForQml_ == tips) return;
    // Kept in two forms: QML's own map for the getter and the equality check, and a std::string
    // table for render, converted once per change.
    glossaryTipsForQml_ = tips;
    glossaryTips_.clear();
    for (auto it = tips.begin(); it != tips.end(); ++it)
        glossaryTips_.emplace(it.key().toStdString(), it.value().toString().toStdString());
    update(true);
}

void TranscriptParagraphPresenter::setScheduler(Model::ParagraphHoverTracker::Scheduler scheduler) {
    scheduler_ = std::move(scheduler);
}

// The setters have already pushed their values to the text item while building, so only the
// held-back signal is left to send.
void TranscriptParagraphPresenter::componentComplete() {
    building_ = false;
    emit changed();
}

void TranscriptParagraphPresenter::update(bool render) {
    if (render) apply();
    if (!building_) emit changed();
}

void TranscriptParagraphPresenter::apply() {
    // The item and the paragraph may arrive in either order: the setter that completes the pair is
    // the first to get past this check.
    if (!text_ || !view()) return;
    const Model::TranscriptParagraphView& v = *view();
    text_->setActions(v.actions());
    text_->setMenuContext(v.menuContext());
    const auto shown = v.translationText();
    text_->setTranslationText(shown ? std::optional<QString>(qs(*shown)) : std::nullopt);
    text_->apply(v.render(
        glossaryTips_,
        dark_ ? Model::ParagraphRender::Scheme::dark : Model::ParagraphRender::Scheme::light,
        reduceMotion_));
}

QString TranscriptParagraphPresenter::identifier() const {
    return view() ? qs(view()->accessibilityIdentifier()) : QString();
}

QString TranscriptParagraphPresenter::accessibleLabel() const {
    return view() ? qs(view()->accessibilityLabel()) : QString();
}

QString TranscriptParagraphPresenter::firstLineID() const {
    return paragraph_.firstLineID();
}

qreal TranscriptParagraphPresenter::gutter() const {
    return view() ? view()->inputs().metrics.gutter : 0;
}

bool TranscriptParagraphPresenter::dimmed() const {
    return view() && view()->inputs().dimmed;
}

bool TranscriptParagraphPresenter::editing() const {
    return view() && view()->inputs().editing;
}

// Below and beside compare the same placement, taken at the current width, so at most one of them
// is true.
bool TranscriptParagraphPresenter::blockBelow() const {
    return view() &&
           view()->blockPlacement(contentWidth_) == Model::TranslationBlock::Placement::below;
}

bool TranscriptParagraphPresenter::blockBeside() const {
    return view() &&
           view()->blockPlacement(contentWidth_) == Model::TranslationBlock::Placement::beside;
}

ParagraphTranslation TranscriptParagraphPresenter::translation() const {
    if (!view() || !view()->translation()) return {};
    return ParagraphTranslation(*view()->translation());
}

bool TranscriptParagraphPresenter::selectionCardShown() const {
    return view() && view()->inputs().selectionTranslation.has_value();
}

QString TranscriptParagraphPresenter::selectionOriginal() const {
    return selectionCardShown() ? qs(view()->inputs().selectionTranslation->original) : QString();
}

QString TranscriptParagraphPresenter::selectionTranslated() const {
    return selectionCardShown() ? qs(view()->inputs().selectionTranslation->translated) : QString();
}

// An index into the current paragraph's lines, worked out on each call because setParagraph may
// bring other lines under a standing hover. A value implies that view() is set, so callers use the
// view without checking it again.
std::optional<std::size_t> TranscriptParagraphPresenter::toolbarLine() const {
    if (!view()) return std::nullopt;
    return hover_.toolbarLine(view()->paragraph().lineIDs());
}

bool TranscriptParagraphPresenter::toolbarShown() const {
    return toolbarLine().has_value();
}

qreal TranscriptParagraphPresenter::toolbarX() const {
    return hover_.current() ? Model::ParagraphHoverTracker::toolbarOffset(*hover_.current()).x : 0;
}

qreal TranscriptParagraphPresenter::toolbarY() const {
    return hover_.current() ? Model::ParagraphHoverTracker::toolbarOffset(*hover_.current()).y : 0;
}

QVariantMap TranscriptParagraphPresenter::toolbarLineState() const {
    const auto line = toolbarLine();
    if (!line) return {};
    // The line's index serves here too, so states() must hold one state per line, in the same
    // order as the lines.
    const Model::LineState& state = view()->states()[*line];
    return {{QStringLiteral("bookmarked"), state.bookmarked},
            {QStringLiteral("highlighted"), state.highlighted}};
}

bool TranscriptParagraphPresenter::selectionToolbarShown() const {
    return selectedText_ && !selectedText_->empty() && bundle() != nullptr;
}

// Points into the view the paragraph holds: use it at once and do not keep it past a setParagraph.
const Model::ParagraphActions::Translation* TranscriptParagraphPresenter::bundle() const {
    if (!view() || !view()->actions().translation) return nullptr;
    return &*view()->actions().translation;
}

// Nothing is flipped here: toolbarLineState shows the new state only once a paragraph carrying it
// is set.
void TranscriptParagraphPresenter::bookmark() {
    if (const auto line = toolbarLine(); line && view()->actions().onBookmark)
        view()->actions().onBookmark(view()->paragraph().lines[*line].id);
}

void TranscriptParagraphPresenter::highlight() {
    if (const auto line = toolbarLine(); line && view()->actions().onHighlight)
        view()->actions().onHighlight(view()->paragraph().lines[*line].id);
}

void TranscriptParagraphPresenter::ask() {
    if (const auto line = toolbarLine(); line && view()->actions().onAsk)
        view()->actions().onAsk(view()->paragraph().lines[*line].id);
}

void TranscriptParagraphPresenter::copyLine() {
    const auto line = toolbarLine();
    if (!line || !text_ || !text_->clipboard()) return;
    const Model::TranscriptLine& l = view()->paragraph().lines[*line];
    text_->clipboard()->setPlainText(qs(l.plainText(view()->inputs().showFiller)));
}

void TranscriptParagraphPresenter::more() {
    if (const auto line = toolbarLine(); line && text_) text_->showMenu(static_cast<int>(*line));
}

void TranscriptParagraphPresenter::setToolbarHovered(bool hovered) {
    hover_.setToolbarHovered(hovered);
}

void TranscriptParagraphPresenter::translateSelection() {
    if (!selectionToolbarShown()) return;
    // Copied first, because the callback may lead back to selectionChanged, which replaces
    // selectedText_ while the text is still in use.
    const std::string text = *selectedText_;
    if (const auto* translation = bundle(); translation && translation->onTranslateSelection)
        translation->onTranslateSelection(text);
    // Hides the toolbar even when no callback took the text. The text item is not told, and if it
    // reports the same selection again the toolbar returns, as that now differs from the stored
    // none.
    selectedText_.reset();
    emit changed();
}

void TranscriptParagraphPresenter::copySelectionTranslation() {
    // An empty translation is never put on the clipboard.
    const QString translated = selectionTranslated();
    if (translated.isEmpty() || !text_ || !text_->clipboard()) return;
    text_->clipboard()->setPlainText(translated);
}

void TranscriptParagraphPresenter::clearSelectionTranslation() {
    if (const auto* translation = bundle(); translation && translation->onClearSelection)
        translation->onClearSelection();
}

void TranscriptParagraphPresenter::retry() {
    if (const auto* translation = bundle(); translation && translation->onRetry)
        translation->onRetry();
}

void TranscriptParagraphPresenter::retranslate() {
    if (const auto* translation = bundle(); translation && translation->onRetranslate)
        translation->onRetranslate();
}

void TranscriptParagraphPresenter::hideTranslation() {
    if (const auto* translation = bundle(); translation && translation->onHide)
        translation->onHide();
}

// A repeated report is dropped without a signal. No value and an empty string count as different
// here, though both keep the toolbar hidden.
void TranscriptParagraphPresenter::selectionChanged(std::optional<std::string> text) {
    if (selectedText_ == text) return;
    selectedText_ = std::move(text);
    emit changed();
}

}  // namespace OrvoUI::DesignSystem
