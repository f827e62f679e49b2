/*
 * Lays out a paragraph of transcript lines as one text, keeping a character range per line, and
 * paints it with tints, search marks, selection, bars and a blinking caret. apply stores a render
 * and redoes only what changed: rebuildText makes the text and ranges, locateFind places matches
 * in them, and layOut turns the ranges into rectangles for one width. laidOutWidth_ tells whether
 * that layout still holds. Painting and hit testing call layOut first, so they share its geometry,
 * whose origin is gutter() across and textInset down.
 */
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"

#include "OrvoUI/DesignSystem/Components/LineText.h"
#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/DesignSystem/Tok.h"

#include <QChar>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QTextCharFormat>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace OrvoUI::DesignSystem {

void releaseHoverOwner(const ParagraphTextItem* item);

namespace {

constexpr double lineHeightFactor = 1.62;
constexpr double caretInterval = 0.5;
constexpr double hitSlop = 3;
constexpr double tintSlop = 3;
constexpr double selectionSlop = 2;
// A match's mark stands a little inside its line's height.
constexpr double findSlop = 1;
constexpr double findInset = 3;

// Space separators and the tab; line breaks stay part of a line.
bool isTrailingBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

void appendRun(QString& text, QList<QTextLayout::FormatRange>& formats, const QString& run,
               const QColor& color) {
    if (run.isEmpty()) return;
    QTextCharFormat format;
    format.setForeground(color);
    // The range starts at the text's length before the run is added, so it must be recorded first:
    // "abc" after five characters gives start 5, length 3.
    formats.append({static_cast<int>(text.size()), static_cast<int>(run.size()), format});
    text += run;
}

void fillRounded(QPainter* painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, color);
}

// "00:12:34" shows as "12:34"; a time past the first hour stays whole.
QString timeLabel(const std::string& time) {
    const QString text = QString::fromStdString(time);
    return text.startsWith(QLatin1String("00:")) ? text.mid(3) : text;
}

}  // namespace

ParagraphTextItem::ParagraphTextItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), clipboard_(systemClipboard()), timers_(qtItemTimers()) {
    setAntialiasing(true);
    menuContext_.paragraphLineCount = 1;
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setActiveFocusOnTab(true);
    // The layout must exist before updateImplicitSize, which measures with it.
    rebuildText();
    updateImplicitSize();
}

ParagraphTextItem::~ParagraphTextItem() {
    releaseHoverOwner(this);
}

void ParagraphTextItem::setTimerFactory(ItemTimerFactory factory) {
    // The old timer came from the old factory, so it goes first; updateCaret then makes one from
    // the new factory if the caret should blink.
    caretTimer_.reset();
    timers_ = std::move(factory);
    updateCaret();
}

// Lists what the text, its formats or its measures are built from. The scheme counts because
// colours are stored in the formats. Line states and the search are left out, so hovering or
// playing does not cost a new layout. A new field that rebuildText reads belongs here, or apply
// would keep the old text.
bool ParagraphTextItem::textDiffers(const Model::ParagraphRender& a,
                                    const Model::ParagraphRender& b) {
    return a.lines != b.lines || a.metrics != b.metrics || a.showFiller != b.showFiller ||
           a.languageTag != b.languageTag || a.partial != b.partial || a.scheme != b.scheme ||
           a.translatedLines != b.translatedLines || a.translatedParagraph != b.translatedParagraph;
}

void ParagraphTextItem::apply(const Model::ParagraphRender& render) {
    if (render_ && *render_ == render) return;
    const bool rebuild = !render_ || textDiffers(*render_, render);
    const bool relocate =
        rebuild || render_->find != render.find || render_->currentFind != render.currentFind;
    render_ = render;
    // Read before the rebuild clears the selection, whose positions mean nothing in the new text.
    const bool hadSelection = selectedRange_.length > 0;
    if (rebuild) {
        rebuildText();
        selectedRange_ = CharRange{};
        // The new text may well be laid out at the old width, which layOut would otherwise take as
        // already done.
        laidOutWidth_ = -1;
    }
    if (rebuild && hadSelection) emit selectedTextChanged();
    // Must follow rebuildText, since the matches are placed by the new line ranges.
    if (relocate) locateFind();
    // While QML makes the item its width may not be given yet: measured now,
    // the text would be laid out for a width it never has.
    if (!isComponentComplete()) return;
    if (rebuild) updateImplicitSize();
    updateCaret();
    updateAccessibility();
    update();
}

// Does the measuring and announcing that apply leaves out while the item is still being made.
void ParagraphTextItem::componentComplete() {
    QQuickPaintedItem::componentComplete();
    updateImplicitSize();
    updateCaret();
    updateAccessibility();
    update();
}

ColorScheme ParagraphTextItem::scheme() const {
    return render_ && render_->scheme == Model::ParagraphRender::Scheme::dark ? ColorScheme::dark
                                                                              : ColorScheme::light;
}

double ParagraphTextItem::gutter() const {
    return render_ ? render_->metrics.gutter : noRenderGutter;
}

// The row pitch that layout, hit testing and painting share. At size 15 the product is 24.3, which
// rounds to 24; with no render 24.3 itself is used.
double ParagraphTextItem::lineHeight() const {
    return render_ ? std::round(render_->metrics.fontSize * lineHeightFactor) : 24.3;
}

// Leaves the new layout without rows. A caller that has laid out before must also reset
// laidOutWidth_, as apply does, or layOut returns early and the rows stay missing.
void ParagraphTextItem::rebuildText() {
    const double fontSize = render_ ? render_->metrics.fontSize : 15;
    const ColorScheme colorScheme = scheme();
    const LineTextColors colors{Tok::t1().color(colorScheme), Tok::t3().color(colorScheme),
                                colorScheme};
    const QColor translated = Tok::translationText().color(colorScheme);
    StyledLineText styled;
    std::vector<CharRange> ranges;
    if (render_ && render_->translatedParagraph && !render_->translatedParagraph->empty()) {
        appendRun(styled.text, styled.formats,
                  QString::fromStdString(*render_->translatedParagraph), translated);
        // A translated paragraph cannot be split by line, so the first line owns all of it and the
        // others get blank ranges. That keeps index i meaning the same line in the ranges,
        // rectangles and states.
        ranges.push_back({0, static_cast<int>(styled.text.size())});
        for (std::size_t i = 1; i < render_->lines.size(); ++i) ranges.push_back({});
    } else if (render_) {
        for (std::size_t i = 0; i < render_->lines.size(); ++i) {
            // The joining blank comes before start is read, so it belongs to neither line: "Hi"
            // and "there" become "Hi there" with ranges 0, length 2, and 3, length 5.
            if (i > 0 && !styled.text.isEmpty()) styled.text += QLatin1Char(' ');
            const int start = static_cast<int>(styled.text.size());
            if (i < render_->translatedLines.size() && render_->translatedLines[i]) {
                appendRun(styled.text, styled.formats,
                          QString::fromStdString(*render_->translatedLines[i]), translated);
            } else {
                StyledLineText line =
                    makeLineText(render_->lines[i].segments(), render_->showFiller, colors);
                for (auto range : line.formats) {
                    // The line's formats count from its own start and are shifted to its place in
                    // the paragraph.
                    range.start += start;
                    styled.formats.append(range);
                }
                styled.text += line.text;
            }
            // Trailing blanks stay in the text but leave the range, so they are neither tinted nor
            // searched. A line of blanks alone ends up with the default range.
            int end = static_cast<int>(styled.text.size());
            while (end > start && isTrailingBlank(styled.text.at(end - 1))) --end;
            ranges.push_back(end > start ? CharRange{start, end - start} : CharRange{});
        }
    }
    // Appended after the ranges are closed, so the tag belongs to no line.
    if (render_ && render_->languageTag)
        appendLangSuffix(styled, QString::fromStdString(*render_->languageTag), colors);
    partialRange_.reset();
    // The partial text goes last, after the tag, with a range of its own that places the caret and
    // its accessibility element.
    if (render_ && render_->partial && !render_->partial->empty()) {
        if (!styled.text.isEmpty()) styled.text += QLatin1Char(' ');
        const int start = static_cast<int>(styled.text.size());
        appendRun(styled.text, styled.formats, QString::fromStdString(*render_->partial),
                  colors.faded);
        partialRange_ = CharRange{start, static_cast<int>(styled.text.size()) - start};
    }
    // Keeps at least one character in the text; no line range covers this blank.
    if (styled.text.isEmpty()) styled.text = QStringLiteral(" ");
    text_ = styled.text;
    formats_ = styled.formats;
    lineRanges_ = std::move(ranges);
    layout_ = std::make_unique<QTextLayout>(text_, ParagraphFonts::text(fontSize).font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setFormats(formats_);
    // The rectangles describe the old text; the next layOut fills them again.
    lineRects_.clear();
}

void ParagraphTextItem::locateFind() {
    findRanges_.clear();
    currentFindRange_.reset();
    // With the whole paragraph translated, none of the original text is on show to be marked.
    if (!render_ || render_->find.empty() || render_->translatedParagraph) return;
    const QString wanted = QString::fromStdString(render_->find);
    for (std::size_t i = 0; i < lineRanges_.size() && i < render_->lines.size(); ++i) {
        const CharRange line = lineRanges_[i];
        // A translation shown in the line's place is not what was found.
        if (line.location < 0 ||
            (i < render_->translatedLines.size() && render_->translatedLines[i]))
            continue;
        // Each line is searched by itself, so a match cannot run across the blank between two
        // lines.
        const auto matches = findMatches(text_.mid(line.location, line.length), wanted);
        for (std::size_t k = 0; k < matches.size(); ++k) {
            // The occurrence counts within its line, while currentFindRange_ is an index over the
            // whole paragraph. It is read before the match is added, when the list's size is the
            // index the match will get.
            if (render_->currentFind && render_->currentFind->line == i &&
                render_->currentFind->occurrence == k)
                currentFindRange_ = findRanges_.size();
            findRanges_.push_back({line.location + matches[k].start, matches[k].length});
        }
    }
}

void ParagraphTextItem::layOut(double width) {
    // Makes repeated calls cheap, so callers ask for the layout freely before they read rows or
    // rectangles.
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    ++layoutCount_;
    // The floor of 20 keeps a usable row width when the item is narrower than its gutter and
    // inset.
    const double available = std::max(width - gutter() - trailingInset, 20.0);
    const double height = lineHeight();
    const QFontMetricsF& metrics =
        ParagraphFonts::text(render_ ? render_->metrics.fontSize : 15).metrics;
    // Centres the font in the taller row: a row of 24 with ascent and descent of 18 together
    // starts 3 down. A font taller than the row starts at the row's top.
    const double baselineOffset =
        std::max((height - (metrics.ascent() + metrics.descent())) * 0.5, 0.0);
    layout_->beginLayout();
    int index = 0;
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(available);
        // Rows are placed by index, not by their own height, so a fallback font with taller glyphs
        // does not upset the fixed pitch that characterIndex divides by.
        line.setPosition(QPointF(0, index * height + baselineOffset));
        ++index;
    }
    layout_->endLayout();

    lineRects_.clear();
    const QPointF origin(gutter(), textInset);
    for (const CharRange& range : lineRanges_) {
        std::vector<QRectF> rects;
        if (range.length >= 1) {
            for (int i = 0; i < layout_->lineCount(); ++i) {
                const QTextLine line = layout_->lineAt(i);
                // Cuts the range to this row: characters 10 to 30 over rows starting at 0, 20 and
                // 40 give the pieces 10 to 20 and 20 to 30, and none on the third.
                int from = std::max(range.location, line.textStart());
                int to = std::min(range.end(), line.textStart() + line.textLength());
                // A wrapped line's breaking blank is not drawn, so not tinted.
                while (to > from && isTrailingBlank(text_.at(to - 1))) --to;
                if (to <= from) continue;
                const double left = line.cursorToX(from);
                const double right = line.cursorToX(to);
                // In right-to-left text the later character lies further left, hence the smaller
                // edge and the absolute width.
                rects.push_back(
                    QRectF(std::min(left, right), i * height, std::abs(right - left), height)
                        .translated(origin));
            }
        }
        // Added even when empty, so that the index still matches the line.
        lineRects_.push_back(std::move(rects));
    }
}

// Leaves the text laid out for the given width. Three rows of 24 give 72 plus the inset above and
// below; the height is at least one row.
double ParagraphTextItem::heightForWidth(double width) {
    layOut(width);
    const double used = layout_->lineCount() * lineHeight();
    return std::ceil(std::max(used, lineHeight())) + 2 * textInset;
}

double ParagraphTextItem::naturalWidth() const {
    // A separate layout, so that measuring does not disturb the rows that laidOutWidth_ vouches
    // for.
    QTextLayout single(text_, layout_->font());
    single.setFormats(formats_);
    single.beginLayout();
    QTextLine line = single.createLine();
    double natural = 0;
    if (line.isValid()) {
        line.setLineWidth(std::numeric_limits<qreal>::max() / 4);
        natural = line.naturalTextWidth();
    }
    single.endLayout();
    return natural;
}

double ParagraphTextItem::currentWidth() const {
    // Until a width is given, the implicit width stands in for it.
    return width() > 0 ? width() : implicitWidth();
}

bool ParagraphTextItem::wrapsAtWidestImplicitWidth(double width) {
    // Wrapping at a narrower width proves nothing: the text could still fit on one row within the
    // widest implicit width.
    if (width < widestUnconstrained) return false;
    // A hard break gives several rows however short the text is, so the row count would not show
    // that it is wide.
    for (const QChar c : std::as_const(text_)) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    }
    layOut(width);
    return layout_->lineCount() > 1;
}

void ParagraphTextItem::updateImplicitSize() {
    // Text that wraps at the widest implicit width is wider than it unwrapped,
    // so it takes that width without being laid out as one line: shaping a
    // paragraph is most of what making it costs.
    const double given = currentWidth();
    const double natural = wrapsAtWidestImplicitWidth(given)
                               ? widestUnconstrained
                               : std::ceil(naturalWidth()) + gutter() + trailingInset;
    setImplicitWidth(std::min(natural, widestUnconstrained));
    // Read again because the new implicit width may have changed it. The recorded value lets
    // updatePolish skip a width that is already measured.
    measuredWidth_ = currentWidth();
    setImplicitHeight(heightForWidth(measuredWidth_));
}

void ParagraphTextItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Deferred to the polish step, so several width changes before a frame cost one layout.
    if (newGeometry.width() != oldGeometry.width()) polish();
}

void ParagraphTextItem::updatePolish() {
    if (currentWidth() == measuredWidth_) return;
    measuredWidth_ = currentWidth();
    setImplicitHeight(heightForWidth(measuredWidth_));
    // The line elements stand over the rectangles of the new width.
    updateAccessibility();
    update();
}

void ParagraphTextItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // The caret blinks only inside a window, so entering or leaving one starts or stops it.
        updateCaret();
        // Out of a window no pointer event will come to end the hover, so it is ended here.
        if (!value.window) {
            if (settle_) settle_->stop();
            clearHoverNow();
        }
    }
    if (change == ItemSceneChange || change == ItemParentHasChanged) observeScrolling();
}

std::optional<int> ParagraphTextItem::characterIndex(QPointF point) {
    layOut(currentWidth());
    const double x = point.x() - gutter();
    const double y = point.y() - textInset;
    // A point in the gutter or above the text hits no character.
    if (x < 0 || y < 0 || layout_->lineCount() == 0) return std::nullopt;
    // A point below the text counts as the last row: with rows of 24, y at 50 is row 2, held to
    // row 1 if there are only two.
    const int row =
        std::min(static_cast<int>(y / lineHeight()), static_cast<int>(layout_->lineCount()) - 1);
    return layout_->lineAt(row).xToCursor(x, QTextLine::CursorOnCharacter);
}

std::optional<int> ParagraphTextItem::lineIndexAt(QPointF point) {
    layOut(currentWidth());
    for (std::size_t i = 0; i < lineRects_.size(); ++i) {
        for (const QRectF& rect : lineRects_[i]) {
            // The slop is sideways only, since rows touch and a vertical one would reach into the
            // neighbour. On a shared edge the earlier line wins.
            if (point.x() >= rect.left() - hitSlop && point.x() <= rect.right() + hitSlop &&
                point.y() >= rect.top() && point.y() <= rect.bottom())
                return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

std::optional<QString> ParagraphTextItem::selectedText() const {
    // A range past the end of the text yields nothing. A range of blanks yields an empty string
    // instead, because the result is trimmed.
    if (selectedRange_.location < 0 || selectedRange_.length < 1 ||
        selectedRange_.end() > text_.size())
        return std::nullopt;
    return text_.mid(selectedRange_.location, selectedRange_.length).trimmed();
}

void ParagraphTextItem::select(CharRange range) {
    if (range == selectedRange_) return;
    selectedRange_ = range;
    update();
    emit selectedTextChanged();
}

void ParagraphTextItem::copy() {
    // A selection of blanks copies nothing, as it translates nothing.
    const QString text = selectionShown();
    if (text.isEmpty() || !clipboard_) return;
    clipboard_->setPlainText(text);
}

QRectF ParagraphTextItem::screenFrameOfLine(int index) {
    layOut(currentWidth());
    if (!window() || index < 0 || index >= static_cast<int>(lineRects_.size()) ||
        lineRects_[static_cast<std::size_t>(index)].empty())
        return {};
    // For a wrapped line this is the frame of its first row only.
    const QRectF rect = lineRects_[static_cast<std::size_t>(index)].front();
    return QRectF(mapToGlobal(rect.topLeft()), rect.size());
}

QRectF ParagraphTextItem::screenFrameOfPartial() {
    if (!partialRange_ || !window()) return {};
    const QRectF bounds = partialBounds();
    return QRectF(mapToGlobal(bounds.topLeft()), bounds.size());
}

QRectF ParagraphTextItem::partialBounds() {
    if (!partialRange_) return {};
    layOut(currentWidth());
    QRectF bounds;
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        const int from = std::max(partialRange_->location, line.textStart());
        const int to = std::min(partialRange_->end(), line.textStart() + line.textLength());
        if (to <= from) continue;
        const double left = line.cursorToX(from);
        const double right = line.cursorToX(to);
        // The union starts from a null rectangle, which adds nothing, and grows by one piece per
        // row, so a wrapped partial text gives one box around all its rows.
        bounds |= QRectF(left, i * lineHeight(), right - left, lineHeight());
    }
    return bounds.translated(gutter(), textInset);
}

bool ParagraphTextItem::caretRunning() const {
    return caretTimer_ && caretTimer_->active();
}

void ParagraphTextItem::updateCaret() {
    const bool blink = render_ && render_->partial && !render_->reduceMotion && window();
    if (blink) {
        // A running timer is left alone, or frequent updates would keep restarting the blink.
        if (caretRunning()) return;
        if (!caretTimer_) {
            // The callback holds a guarded pointer, so a tick after the item is gone does nothing.
            caretTimer_ = timers_([self = QPointer<ParagraphTextItem>(this)] {
                if (!self) return;
                self->caretOn_ = !self->caretOn_;
                self->update();
            });
        }
        caretTimer_->start(caretInterval, true);
        return;
    }
    if (caretTimer_) caretTimer_->stop();
    // A caret that stops in its hidden phase is shown again, so with reduced motion it stands
    // still and visible.
    if (!caretOn_) {
        caretOn_ = true;
        update();
    }
}

// Works on the rows as they are, so layOut must have run for the current width. The slop widens
// both sides: a piece from 10 to 50 with slop 2 starts at 8 and is 44 wide, before the gutter is
// added.
std::vector<QRectF> ParagraphTextItem::rangeRects(CharRange range, double slop) const {
    std::vector<QRectF> rects;
    const double fragment = lineHeight();
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        const int from = std::max(range.location, line.textStart());
        const int to = std::min(range.end(), line.textStart() + line.textLength());
        if (to <= from) continue;
        const double left = line.cursorToX(from);
        const double right = line.cursorToX(to);
        rects.emplace_back(left + gutter() - slop, i * fragment + textInset,
                           right - left + 2 * slop, fragment);
    }
    return rects;
}

std::optional<int> ParagraphTextItem::visualLineOf(int character) const {
    for (int i = 0; i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        if (character >= line.textStart() && character < line.textStart() + line.textLength())
            return i;
    }
    return std::nullopt;
}

// The order of drawing is the stacking order: line tints lie lowest, then matches, selection and
// bars, with the text over them and the caret last.
void ParagraphTextItem::paint(QPainter* painter) {
    if (!render_) return;
    layOut(currentWidth());
    const ColorScheme colorScheme = scheme();
    const Model::TranscriptMetrics& metrics = render_->metrics;
    const double fragment = lineHeight();
    painter->setRenderHint(QPainter::Antialiasing);

    if (metrics.showsTime && !render_->lines.empty()) {
        // One label stands for the whole paragraph, so a single playing line is enough to accent
        // it.
        const bool playing = std::any_of(render_->states.begin(), render_->states.end(),
                                         [](const Model::LineState& s) { return s.playing; });
        const ParagraphFont& face = ParagraphFonts::mono(metrics.timeSize, QFont::Medium);
        const QString label = timeLabel(render_->lines.front().time);
        const auto fit = metrics.fitTimeLabel(face.metrics.horizontalAdvance(label));
        // A copy, since the cached face is shared with other text and must keep its size.
        QFont font = face.font;
        if (fit.scale < 1) font.setPointSizeF(face.font.pointSizeF() * fit.scale);
        painter->setFont(font);
        painter->setPen((playing ? Tok::accentText() : Tok::t3()).color(colorScheme));
        // The baseline stays where the full-size label has it.
        const double y = (metrics.timeLineHeight - face.metrics.height()) * 0.5 + textInset;
        painter->drawText(QPointF(fit.x, y + face.metrics.ascent()), label);
    }

    const std::size_t states = render_->states.size();
    // There may be fewer states than lines, and a line without one gets no tint, not even for
    // hovering. Cited or playing outranks highlighted, which outranks the hover.
    for (std::size_t i = 0; i < lineRects_.size() && i < states; ++i) {
        const Model::LineState& state = render_->states[i];
        QColor tint;
        if (state.cited || state.playing)
            tint = Tok::accentSoft().color(colorScheme);
        else if (state.highlighted)
            tint = Tok::warnSoft().color(colorScheme);
        else if (hovered_ == static_cast<int>(i) && render_->tappable)
            tint =
                colorScheme == ColorScheme::dark ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 10);
        if (!tint.isValid()) continue;
        for (const QRectF& rect : lineRects_[i])
            fillRounded(painter, rect.adjusted(-tintSlop, 0, tintSlop, 0), 5, tint);
    }

    // Every match in the soft marker colour, the current one in the warning
    // colour itself, ringed, so it stands out on a highlighted line too.
    const QColor otherMatch = Tok::warnSoft().color(colorScheme);
    QColor currentMatch = Tok::warn().color(colorScheme);
    const QColor currentRing = currentMatch;
    currentMatch.setAlphaF(colorScheme == ColorScheme::dark ? 0.45 : 0.4);
    for (std::size_t k = 0; k < findRanges_.size(); ++k) {
        // An unset current match equals no index, so then all are drawn as ordinary ones.
        const bool current = currentFindRange_ == k;
        for (const QRectF& rect : rangeRects(findRanges_[k], findSlop)) {
            // In a row of 24 the mark is 18 high, which leaves a gap between marks on neighbouring
            // rows.
            const QRectF inner = rect.adjusted(0, findInset, 0, -findInset);
            fillRounded(painter, inner, 3, current ? currentMatch : otherMatch);
            if (!current) continue;
            QPainterPath ring;
            // Moved in by half the pen's width of 1.5, so the stroke's outer edge falls on the
            // mark's edge.
            ring.addRoundedRect(inner.adjusted(0.75, 0.75, -0.75, -0.75), 2.5, 2.5);
            painter->strokePath(ring, QPen(currentRing, 1.5));
        }
    }

    if (selectedRange_.location >= 0 && selectedRange_.length >= 1) {
        const QColor selection = Tok::accentSoft().color(colorScheme);
        for (const QRectF& rect : rangeRects(selectedRange_, selectionSlop))
            fillRounded(painter, rect, 3, selection);
    }

    // Beside a time column the bar stands at the left edge, otherwise 8 before the text: a gutter
    // of 20 puts it at 12, one of 6 at 0.
    const double barX = metrics.showsTime ? 2 : std::max(metrics.gutter - 8, 0.0);
    for (std::size_t i = 0; i < lineRects_.size() && i < states; ++i) {
        const Model::LineState& state = render_->states[i];
        if (!(state.bookmarked || state.playing) || lineRects_[i].empty()) continue;
        // The extremes let the first rectangle set both ends, and the bar then spans all the
        // line's rows: two rows of 24 give a bar of 40, and the height does not fall below 4.
        double top = std::numeric_limits<double>::max();
        double bottom = std::numeric_limits<double>::lowest();
        for (const QRectF& rect : lineRects_[i]) {
            top = std::min(top, rect.top());
            bottom = std::max(bottom, rect.bottom());
        }
        fillRounded(painter, QRectF(barX, top + 4, 3, std::max(bottom - top - 8, 4.0)), 1.5,
                    Tok::accent().color(colorScheme));
    }

    // Colours the characters that carry no format of their own, such as the blanks between lines.
    painter->setPen(Tok::t1().color(colorScheme));
    layout_->draw(painter, QPointF(gutter(), textInset));

    if (partialRange_ && partialRange_->length >= 1 && caretOn_) {
        // The row is looked up by the last character, because the position after it may belong to
        // no row.
        const int last = partialRange_->end() - 1;
        if (const auto row = visualLineOf(last)) {
            const QTextLine line = layout_->lineAt(*row);
            const double x = gutter() + line.cursorToX(last + 1) + 2;
            // Centres the caret in its row: at size 15 it is 16 high and starts 4 below the top of
            // a row of 24.
            const double y =
                *row * fragment + textInset + (fragment - (metrics.fontSize + 1)) * 0.5;
            fillRounded(painter, QRectF(x, y, 2, metrics.fontSize + 1), 0.5,
                        Tok::accent().color(colorScheme));
        }
    }
}

}  // namespace OrvoUI::DesignSystem
