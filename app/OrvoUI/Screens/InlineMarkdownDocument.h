#pragma once
// Fills a read-only TextEdit's document with one item's inline Markdown as
// styled runs: an optional lead (a headline's first sentence) in its own
// font and colour, then the text. Marks become character formats, allowed
// links an anchor whose address the view shows as a tooltip; nothing is
// built as HTML. Main thread only.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>

namespace OrvoUI::Screens {

class InlineMarkdownDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY changed)
    Q_PROPERTY(QString lead READ lead WRITE setLead NOTIFY changed)  // "" for none
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)
    Q_PROPERTY(QFont leadFont READ leadFont WRITE setLeadFont NOTIFY changed)
    Q_PROPERTY(QFont codeFont READ codeFont WRITE setCodeFont NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor leadColor READ leadColor WRITE setLeadColor NOTIFY changed)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY changed)
    Q_PROPERTY(QColor codeBackground READ codeBackground WRITE setCodeBackground NOTIFY changed)
    // The text shown, without marks.
    Q_PROPERTY(QString plainText READ plainText NOTIFY filled)

  public:
    explicit InlineMarkdownDocument(QObject* parent = nullptr);

    QQuickTextDocument* document() const { return document_; }
    void setDocument(QQuickTextDocument* document);
    QString markdown() const { return markdown_; }
    void setMarkdown(const QString& markdown);
    QString lead() const { return lead_; }
    void setLead(const QString& lead);
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QFont leadFont() const { return leadFont_; }
    void setLeadFont(const QFont& font);
    QFont codeFont() const { return codeFont_; }
    void setCodeFont(const QFont& font);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor leadColor() const { return leadColor_; }
    void setLeadColor(const QColor& color);
    QColor linkColor() const { return linkColor_; }
    void setLinkColor(const QColor& color);
    QColor codeBackground() const { return codeBackground_; }
    void setCodeBackground(const QColor& color);
    QString plainText() const { return plainText_; }

  signals:
    void changed();
    void filled();

  private:
    template <typename T>
    void update(T& field, const T& value);
    void fill();

    QPointer<QQuickTextDocument> document_;
    QString markdown_;
    QString lead_;
    QFont font_;
    QFont leadFont_;
    QFont codeFont_;
    QColor color_;
    QColor leadColor_;
    QColor linkColor_;
    QColor codeBackground_;
    QString plainText_;
};

}  // namespace OrvoUI::Screens
