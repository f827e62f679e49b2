#pragma once
// A transcript line's text, painted over QTextLayout: the line's marked
// text styled by LineText, wrapped to the item's width with `lineSpacing`
// between its lines, the language tag after it. Its implicit height is that
// of its lines at its current width, its implicit width the one-line width.

#include "OrvoUI/DesignSystem/Components/LineText.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QTextLayout>

#include <memory>

namespace OrvoUI::DesignSystem {

class LineTextItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The stored text with its marks ("[term]", "{filler}").
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY styleChanged)
    Q_PROPERTY(bool showFiller READ showFiller WRITE setShowFiller NOTIFY styleChanged)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY styleChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY styleChanged)
    Q_PROPERTY(QColor baseColor READ baseColor WRITE setBaseColor NOTIFY styleChanged)
    Q_PROPERTY(QColor fadedColor READ fadedColor WRITE setFadedColor NOTIFY styleChanged)
    // "light" or "dark": picks the glossary underline's colour.
    Q_PROPERTY(QString colorScheme READ colorScheme WRITE setColorScheme NOTIFY styleChanged)
    // The language code after the text; "" for no tag.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY styleChanged)
    // The first line's baseline from the item's top.
    Q_PROPERTY(qreal firstBaseline READ firstBaseline NOTIFY laidOut)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY laidOut)

  public:
    explicit LineTextItem(QQuickItem* parent = nullptr);
    ~LineTextItem() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    bool showFiller() const { return showFiller_; }
    void setShowFiller(bool show);
    qreal fontSize() const { return fontSize_; }
    void setFontSize(qreal size);
    qreal lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(qreal spacing);
    QColor baseColor() const { return colors_.base; }
    void setBaseColor(const QColor& color);
    QColor fadedColor() const { return colors_.faded; }
    void setFadedColor(const QColor& color);
    QString colorScheme() const;
    void setColorScheme(const QString& scheme);
    QString language() const { return language_; }
    void setLanguage(const QString& code);
    qreal firstBaseline() const { return firstBaseline_; }
    int lineCount() const;

    // The text and formats as they are laid out now.
    const StyledLineText& styled() const { return styled_; }

    void paint(QPainter* painter) override;

  signals:
    void styleChanged();
    void laidOut();

  protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

  private:
    template <typename T>
    void assign(T& field, const T& value);
    void restyle();
    void relayout();

    QString text_;
    bool showFiller_ = false;
    qreal fontSize_ = 15;
    qreal lineSpacing_ = 0;
    LineTextColors colors_{Qt::black, Qt::gray, ColorScheme::light};
    QString language_;
    StyledLineText styled_;
    std::unique_ptr<QTextLayout> layout_;
    qreal firstBaseline_ = 0;
};

}  // namespace OrvoUI::DesignSystem
