/*
 * Rebuilds a text document from scratch whenever one of its inputs changes. The value setters
 * share a helper that drops equal values, stores new ones, announces them and calls fill(). That
 * parses the lead and the text into runs, inserts each with its own character format and collects
 * the unmarked text for plainText along the way.
 */
#include "OrvoUI/Screens/InlineMarkdownDocument.h"

#include "OrvoUI/Model/InlineMarkdown.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace OrvoUI::Screens {
namespace {

namespace Inline = Model::InlineMarkdown;

}  // namespace

InlineMarkdownDocument::InlineMarkdownDocument(QObject* parent) : QObject(parent) {}

// The early return spares a full rebuild when a binding writes the same value again. changed()
// goes out before fill(), so a direct handler still reads the previous plainText.
template <typename T>
void InlineMarkdownDocument::update(T& field, const T& value) {
    if (field == value) return;
    field = value;
    emit changed();
    fill();
}

void InlineMarkdownDocument::setDocument(QQuickTextDocument* document) {
    if (document_ == document) return;
    document_ = document;
    emit changed();
    fill();
}

void InlineMarkdownDocument::setMarkdown(const QString& markdown) {
    update(markdown_, markdown);
}
void InlineMarkdownDocument::setLead(const QString& lead) {
    update(lead_, lead);
}
void InlineMarkdownDocument::setFont(const QFont& font) {
    update(font_, font);
}
void InlineMarkdownDocument::setLeadFont(const QFont& font) {
    update(leadFont_, font);
}
void InlineMarkdownDocument::setCodeFont(const QFont& font) {
    update(codeFont_, font);
}
void InlineMarkdownDocument::setColor(const QColor& color) {
    update(color_, color);
}
void InlineMarkdownDocument::setLeadColor(const QColor& color) {
    update(leadColor_, color);
}
void InlineMarkdownDocument::setLinkColor(const QColor& color) {
    update(linkColor_, color);
}
void InlineMarkdownDocument::setCodeBackground(const QColor& color) {
    update(codeBackground_, color);
}

void InlineMarkdownDocument::fill() {
    // The QPointer turns null when the document is destroyed. The inputs stay stored, and
    // setDocument() fills the next document from them.
    QTextDocument* text = document_ ? document_->textDocument() : nullptr;
    if (!text) return;
    text->clear();
    // A QTextDocument has a margin of 4 by default, which would inset the text.
    text->setDocumentMargin(0);
    QTextCursor cursor(text);
    QString shown;
    const auto write = [&](const QString& markdown, const QFont& font, const QColor& color) {
        for (const auto& run : Inline::parse(markdown.toStdString())) {
            QTextCharFormat format;
            // Code takes the code font even inside the lead; the marks below are then laid over
            // whichever font was picked.
            QFont runFont = run.code ? codeFont_ : font;
            if (run.strong) runFont.setWeight(QFont::Bold);
            if (run.emphasis) runFont.setItalic(true);
            if (run.strikethrough) runFont.setStrikeOut(true);
            format.setFont(runFont);
            format.setForeground(color);
            if (run.code && codeBackground_.isValid()) format.setBackground(codeBackground_);
            if (run.link) {
                format.setAnchor(true);
                format.setAnchorHref(QString::fromStdString(*run.link));
                // Comes after the run's ordinary colour so that the link colour replaces it.
                format.setForeground(linkColor_);
                format.setFontUnderline(true);
            }
            const QString piece = QString::fromStdString(run.text);
            cursor.insertText(piece, format);
            shown += piece;
        }
    };
    if (!lead_.isEmpty()) {
        write(lead_, leadFont_, leadColor_);
        // A format of its own keeps a link or underline at the end of the lead from running on
        // into the space.
        QTextCharFormat space;
        space.setFont(font_);
        cursor.insertText(QStringLiteral(" "), space);
        shown += QLatin1Char(' ');
    }
    write(markdown_, font_, color_);
    if (shown != plainText_) plainText_ = shown;
    // Sent after each completed fill, also when the text is equal and only fonts or colours
    // differ.
    emit filled();
}

}  // namespace OrvoUI::Screens
