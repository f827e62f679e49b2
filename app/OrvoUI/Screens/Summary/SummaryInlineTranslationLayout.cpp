/*
 * Builds the rows of translated text and makes room for them between the editor's paragraphs. The
 * setters called from QML store pending values and ask for one later turn; that turn calls
 * setTranslation, which renders the Markdown, and then prepare, which pairs paragraphs, measures
 * rows, widens block margins and ends in position. Direct callers need the same order, because
 * setTranslation leaves the rows as they were and just marks them stale. The result lives in
 * rows_, which rows, bottom, rowText and fillRow read, while the margins on loan are recorded in
 * the text blocks themselves.
 */
#include "OrvoUI/Screens/Summary/SummaryInlineTranslationLayout.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/SummaryTranslationDraft.h"
#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryTextDocument.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace OrvoUI::Screens {
namespace {

// Block properties of the source paragraph, never read into Markdown.
constexpr int untranslatedMargin = QTextFormat::UserProperty + 40;
// The bottom margin as last written with the row's space in it. When the block's actual margin no
// longer equals this, something else has set it since, and the recorded original is out of date.
constexpr int translatedMargin = QTextFormat::UserProperty + 41;

// U+2029 is Qt's paragraph separator and U+2028 its line separator; both count here like a plain
// newline.
bool isLineBreak(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == u'\u2029' || unit == u'\u2028';
}

// The block's margin without its row: the recorded one, unless a block
// style changed the margin since the row's space was added.
qreal untranslated(const QTextBlockFormat& format) {
    // Example: a margin of 6 widened by 48 is stored as 54, with 6 and 54 recorded. While the
    // block still has 54 this returns 6; if a style has since set 10, it returns 10 and the record
    // is ignored.
    if (!format.hasProperty(untranslatedMargin)) return format.bottomMargin();
    if (std::abs(format.bottomMargin() - format.doubleProperty(translatedMargin)) < 0.01) {
        return format.doubleProperty(untranslatedMargin);
    }
    return format.bottomMargin();
}

DesignSystem::ColorScheme schemeOf(const SummaryTextView* view) {
    return view && view->dark() ? DesignSystem::ColorScheme::dark
                                : DesignSystem::ColorScheme::light;
}

}  // namespace

SummaryInlineTranslationLayout::SummaryInlineTranslationLayout(QObject* parent) : QObject(parent) {}

SummaryInlineTranslationLayout::~SummaryInlineTranslationLayout() = default;

// Requests no layout itself. The dirty flag makes the next prepare rebuild even if the new view
// has the same text and width, since its blocks carry none of the margins yet.
void SummaryInlineTranslationLayout::setView(SummaryTextView* view) {
    if (view_ == view) return;
    view_ = view;
    dirty_ = true;
    emit viewChanged();
}

// prepare compares plain text, so a replacement with the same characters but fresh block formats
// would go unnoticed without the flag.
void SummaryInlineTranslationLayout::markDirty() {
    dirty_ = true;
    requestLayout();
}

// The getter returns the new text at once, while translation_ and the rows follow when the
// requested turn runs.
void SummaryInlineTranslationLayout::setTranslationText(const QString& markdown) {
    if (pendingTranslation_ == markdown) return;
    pendingTranslation_ = markdown;
    emit inputChanged();
    requestLayout();
}

void SummaryInlineTranslationLayout::setInProgress(bool inProgress) {
    if (pendingInProgress_ == inProgress) return;
    pendingInProgress_ = inProgress;
    emit inputChanged();
    requestLayout();
}

void SummaryInlineTranslationLayout::setWidth(qreal width) {
    if (pendingWidth_ == width) return;
    pendingWidth_ = width;
    emit inputChanged();
    requestLayout();
}

// However many setters run before the turn comes, one layout is queued, and it reads the pending
// values when it runs, so the last ones count.
void SummaryInlineTranslationLayout::requestLayout() {
    if (scheduled_) return;
    scheduled_ = true;
    // After the surface has put the new text in and the bindings settled.
    auto run = [self = QPointer(this)] {
        // The executor knows nothing of this object's lifetime, so the queued work has to check
        // that it still exists.
        if (!self) return;
        // Cleared before the work, so that a setter reached through rowsChanged during prepare can
        // queue another turn instead of being dropped.
        self->scheduled_ = false;
        self->setTranslation(self->pendingTranslation_, self->pendingInProgress_);
        self->prepare(self->pendingWidth_);
    };
    if (auto* executor = view_ ? DesignSystem::viewExecutor(view_->textEdit()) : nullptr) {
        executor->post(std::move(run));
    } else {
        QTimer::singleShot(0, this, std::move(run));
    }
}

// Example: "a\r\n\nb" gives [0,3), [3,4) and [4,5), so an empty line is a paragraph of its own. A
// break at the very end opens no further paragraph, and an empty text has none.
std::vector<std::pair<std::size_t, std::size_t>> SummaryInlineTranslationLayout::paragraphs(
    std::u16string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isLineBreak(text[end])) ++end;
        if (end < text.size()) {
            // "\r\n" is one terminator.
            end += (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
        }
        result.emplace_back(start, end);
        start = end;
    }
    return result;
}

// Runs flagged as markers are skipped, so a list item whose content is still the placeholder is
// recognised too; any other text beside it makes the paragraph count as translated.
bool SummaryInlineTranslationLayout::isPending(const Model::AttributedText& paragraph) {
    std::u16string kept;
    for (const auto& run : paragraph.runs()) {
        if (run.attributes->marker == true) continue;
        kept.append(paragraph.string(), run.start, run.end - run.start);
    }
    const QString trimmed = QString::fromStdU16String(kept).trimmed();
    return trimmed == QString::fromUtf8(Model::SummaryTranslationDraft::pendingMarker.data(),
                                        Model::SummaryTranslationDraft::pendingMarker.size());
}

void SummaryInlineTranslationLayout::setTranslation(const QString& markdown, bool inProgress) {
    // The progress flag is compared as well because it decides whether placeholder paragraphs get
    // a row.
    if (markdown == translation_ && inProgress == inProgress_) return;
    translation_ = markdown;
    inProgress_ = inProgress;
    // With empty Markdown nothing is rendered again, so the next prepare makes no rows and gives
    // the source blocks their margins back.
    rendered_.reset();
    if (!markdown.isEmpty())
        rendered_ = Model::SummaryRichText::render(markdown.toStdString()).attributed;
    dirty_ = true;
}

Model::AttributedText SummaryInlineTranslationLayout::rowText(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return {};
    return rows_[static_cast<std::size_t>(row)].text;
}

// Lays the text out in a scratch document filled the same way as the visible row, so both wrap by
// the same formats. Example: width 300 gives a text width of 276; a text 17.2 high is rounded up
// to 18, raised to the minimum of 20 and returned as 36. Widths under 72 are measured at 48.
qreal SummaryInlineTranslationLayout::measure(const Model::AttributedText& text,
                                              qreal width) const {
    QTextDocument document;
    document.setDocumentMargin(0);
    SummaryTextDocument::fill(document, text, schemeOf(view_));
    document.setTextWidth(std::max(width - 24, 48.0));
    const qreal textHeight = std::max(std::ceil(document.size().height()), 20.0);
    return textHeight + 16;
}

// Works on the view's document directly, so prepare calls it inside withoutEdits. Blocks that need
// no change are left alone, and when that holds for all of them no edit block is opened.
void SummaryInlineTranslationLayout::applySpacing(const std::map<int, qreal>& reserved) {
    QTextDocument* document = view_->document();
    QTextCursor cursor(document);
    bool editing = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat current = block.blockFormat();
        const auto wanted = reserved.find(block.blockNumber());
        const qreal base = untranslated(current);
        if (wanted != reserved.end() && current.hasProperty(untranslatedMargin) &&
            std::abs(current.bottomMargin() - current.doubleProperty(translatedMargin)) < 0.01 &&
            std::abs(current.bottomMargin() - (base + wanted->second)) < 0.01) {
            continue;  // its row's space is already there
        }
        // Neither a row now nor one before: the margin is the block's own.
        if (wanted == reserved.end() && !current.hasProperty(untranslatedMargin)) continue;
        // setBlockFormat replaces the whole format, so the change starts from a copy that keeps
        // alignment, indent and the other properties. The old row's space comes off first,
        // otherwise it would add up with each rebuild.
        QTextBlockFormat format = current;
        format.setBottomMargin(base);
        format.clearProperty(untranslatedMargin);
        format.clearProperty(translatedMargin);
        if (wanted != reserved.end()) {
            // Example: base 6 and a row 36 high, reserved as 36 + 12 = 48, give a margin of 54,
            // with 6 and 54 recorded for the next rebuild.
            format.setProperty(untranslatedMargin, base);
            format.setBottomMargin(base + wanted->second);
            format.setProperty(translatedMargin, format.bottomMargin());
        }
        if (!editing) {
            // All changes of one rebuild are one layout pass of the text.
            cursor.beginEditBlock();
            editing = true;
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    if (editing) cursor.endEditBlock();
}

// Does nothing without a document, or when text, width and translation are those of the last
// rebuild; in that case the rows are not placed again either, which takes a call to position.
void SummaryInlineTranslationLayout::prepare(qreal width) {
    if (!view_ || !view_->document()) return;
    QTextDocument* document = view_->document();
    const QString text = document->toPlainText();
    if (!dirty_ && width == width_ && text == source_) return;
    dirty_ = false;
    width_ = width;
    source_ = text;
    ++rebuilds_;
    // Rows whose text and width are unchanged keep their measured height.
    std::vector<Row> previous = std::move(rows_);
    rows_.clear();
    const std::u16string source = text.toStdU16String();
    if (rendered_ && !source.empty() && !rendered_->empty()) {
        const auto sourceParagraphs = paragraphs(source);
        const auto translatedParagraphs = paragraphs(rendered_->string());
        // (source block, translated range)
        std::vector<std::pair<int, std::pair<std::size_t, std::size_t>>> pairs;
        // With equal counts paragraph i goes under block i. With 3 source and 2 translated
        // paragraphs, a single row holding the whole translation goes under block 2.
        if (sourceParagraphs.size() == translatedParagraphs.size()) {
            for (std::size_t i = 0; i < sourceParagraphs.size(); ++i) {
                pairs.push_back({static_cast<int>(i), translatedParagraphs[i]});
            }
        } else if (!sourceParagraphs.empty() && !translatedParagraphs.empty()) {
            pairs.push_back({static_cast<int>(sourceParagraphs.size() - 1),
                             std::pair<std::size_t, std::size_t>{0, rendered_->length()}});
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            Model::AttributedText paragraph =
                rendered_->substring(pairs[i].second.first, pairs[i].second.second);
            // A skipped paragraph still uses up its index, so row.index can run ahead of the row's
            // position in rows_.
            if (inProgress_ && isPending(paragraph)) continue;
            Row row;
            row.index = static_cast<int>(i);
            row.block = pairs[i].first;
            row.text = restyled(paragraph);
            // The index is compared too, so a paragraph that moved to another index is measured
            // again even if its text is the same.
            const auto kept = std::find_if(previous.begin(), previous.end(), [&](const Row& old) {
                return old.index == row.index && old.width == width && old.text == row.text;
            });
            row.height = kept != previous.end() ? kept->height : measure(row.text, width);
            row.width = width;
            rows_.push_back(std::move(row));
        }
    }
    std::map<int, qreal> reserved;
    for (const Row& row : rows_) reserved[row.block] = row.height + spacing;
    // Runs with an empty map as well, which is how margins are returned once the rows are gone.
    view_->withoutEdits([&] { applySpacing(reserved); });
    position();
}

// Caps sizes so that headings stay small in a row: a run of 24 becomes 15, one of 12 stays, and
// one without a font gets 14. Spacing and colour are overwritten, other attributes are kept.
Model::AttributedText SummaryInlineTranslationLayout::restyled(
    const Model::AttributedText& paragraph) {
    // Trailing line breaks are not shown.
    std::size_t end = paragraph.length();
    while (end > 0 && isLineBreak(paragraph.string()[end - 1])) --end;
    Model::AttributedText shown;
    for (const auto& run : paragraph.runs(0, end)) {
        Model::TextAttributes look = *run.attributes;
        Model::FontDescriptor font = look.font.value_or(Model::FontDescriptor{});
        if (!look.font) font.size = bodySize;
        font.size = std::min(font.size, maximumSize);
        look.font = font;
        Model::ParagraphValues values = look.paragraph.value_or(Model::ParagraphValues{});
        values.spacingAfter = 0;
        values.spacingBefore = 0;
        values.lineSpacing = 4;
        look.paragraph = values;
        look.foreground = "translation";
        shown.append(std::u16string_view(paragraph.string()).substr(run.start, run.end - run.start),
                     look);
    }
    return shown;
}

void SummaryInlineTranslationLayout::position() {
    if (!view_ || !view_->document()) return;
    QTextDocument* document = view_->document();
    document->documentLayout();  // lays the text out when it has not been yet
    for (Row& row : rows_) {
        const QTextBlock block = document->findBlockByNumber(row.block);
        const QTextLayout* layout = block.layout();
        // The layout's rectangle covers the lines without the block's bottom margin, so the row
        // lands inside the reserved space. Example: a block at 100 with 40 of text puts its row at
        // 148. A block that no longer exists has no layout, and its row falls back to the gap
        // alone.
        row.y = layout ? layout->position().y() + layout->boundingRect().bottom() + gap : gap;
    }
    emit rowsChanged();
}

// The first value is the position in rows_, which rowText and fillRow take; the second is the
// paragraph pair's index. With paragraph 0 still pending, the first entry starts with 0, 1.
QList<InlineTranslationRowPlace> SummaryInlineTranslationLayout::rows() const {
    QList<InlineTranslationRowPlace> list;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        list.push_back({static_cast<int>(i), rows_[i].index, rows_[i].y, rows_[i].height});
    return list;
}

qreal SummaryInlineTranslationLayout::bottom() const {
    qreal lowest = -1;
    for (const Row& row : rows_) lowest = std::max(lowest, row.y + row.height);
    return lowest;
}

// Uses the same fill and colour scheme as measure, so the content matches the height reserved for
// it. An unknown row or an item without a text document is left untouched.
void SummaryInlineTranslationLayout::fillRow(int row, QQuickItem* textEdit) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || !textEdit) return;
    auto* quick = textEdit->property("textDocument").value<QQuickTextDocument*>();
    if (!quick || !quick->textDocument()) return;
    SummaryTextDocument::fill(*quick->textDocument(), rows_[static_cast<std::size_t>(row)].text,
                              schemeOf(view_));
}

}  // namespace OrvoUI::Screens
