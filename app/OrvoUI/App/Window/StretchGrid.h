#pragma once
// A grid of equal columns that stretch to the width it is given, for cards
// (the home screen's recent meetings, the templates list). `items` are laid
// out row by row, `columns` to a row; a short last row keeps the full rows'
// column width, its missing cells empty. Each row is as tall as its
// tallest cell, and every cell of it is made that tall, its content at the
// top. Cells come from `cell`, a component with `required property var
// item` (and `index`, when it declares one); a row is known by its first
// index and a cell in it by its item's `keyProperty` ("id"; an item without
// one is its own key), so an item that stays in its row keeps its cell and
// that cell's state, and one that moves to another row gets a new cell.
//
//     StretchGrid {
//         width: parent.width; columns: layout.atLeastM ? 3 : 1; spacing: 12
//         items: templates
//         cell: Component { TemplateCard { required property var item } }
//     }

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <map>
#include <utility>
#include <vector>

namespace OrvoUI::App {

// The grid's geometry as plain numbers.
namespace StretchGridGeometry {

// A request below 2 is one column.
int columns(int requested);
// (width − (columns − 1) · spacing) / columns, never below 0.
double columnWidth(double width, int columns, double spacing);
// 0, columns, 2 · columns, … below the count.
std::vector<int> rowStarts(int itemCount, int columns);

}  // namespace StretchGridGeometry

class StretchGrid : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    // Read back as stored: 0 or −3 read 1.
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(QQmlComponent* cell READ cell WRITE setCell NOTIFY cellChanged)
    Q_PROPERTY(QString keyProperty READ keyProperty WRITE setKeyProperty NOTIFY keyPropertyChanged)
    Q_PROPERTY(qreal columnWidth READ columnWidth NOTIFY arranged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY arranged)

  public:
    explicit StretchGrid(QQuickItem* parent = nullptr);
    ~StretchGrid() override;

    QVariantList items() const { return items_; }
    void setItems(const QVariantList& items);
    int columns() const { return columns_; }
    void setColumns(int columns);
    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);
    QQmlComponent* cell() const { return cell_; }
    void setCell(QQmlComponent* cell);
    QString keyProperty() const { return keyProperty_; }
    void setKeyProperty(const QString& key);

    qreal columnWidth() const;
    int rowCount() const;
    // The cell showing the item at `index`; null past the end or before the
    // first layout.
    Q_INVOKABLE QQuickItem* cellAt(int index) const;

  signals:
    void itemsChanged();
    void columnsChanged();
    void spacingChanged();
    void cellChanged();
    void keyPropertyChanged();
    void arranged();

  protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

  private:
    // A row's first index, then the item's key (with a count for repeats).
    using CellKey = std::pair<int, QString>;

    QString keyOf(const QVariant& item) const;
    // Makes, keeps and drops cells so that one shows each item.
    void syncCells();
    void dropCells();
    QQuickItem* makeCell(const QVariant& item, int index);

    QVariantList items_;
    int columns_ = 1;
    qreal spacing_ = 0;
    QPointer<QQmlComponent> cell_;
    QString keyProperty_ = QStringLiteral("id");
    std::map<CellKey, QPointer<QQuickItem>> cells_;
    // In item order.
    std::vector<QPointer<QQuickItem>> ordered_;
};

}  // namespace OrvoUI::App
