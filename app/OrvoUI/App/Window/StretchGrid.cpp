/*
 * Lays out one cell per item in equal columns, in two stages. Changes to items, columns, component
 * or key go through `syncCells`, which matches items to existing cells by row start and key, makes
 * what is lacking and drops the rest. It then asks for a polish, and `updatePolish` places and
 * sizes the cells and reports the total as the implicit height. A change of spacing or width needs
 * only the second stage.
 */
#include "OrvoUI/App/Window/StretchGrid.h"

#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>

#include <algorithm>
#include <cmath>

namespace OrvoUI::App {

namespace StretchGridGeometry {

int columns(int requested) {
    return requested < 2 ? 1 : requested;
}

double columnWidth(double width, int columns, double spacing) {
    const int count = StretchGridGeometry::columns(columns);
    // The gaps lie only between columns: a width of 300 with 3 columns and spacing 12 gives (300 −
    // 24) / 3 = 92.
    return std::max(0.0, (width - (count - 1) * spacing) / count);
}

std::vector<int> rowStarts(int itemCount, int columns) {
    std::vector<int> starts;
    const int step = StretchGridGeometry::columns(columns);
    for (int start = 0; start < itemCount; start += step) starts.push_back(start);
    return starts;
}

}  // namespace StretchGridGeometry

StretchGrid::StretchGrid(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
}

StretchGrid::~StretchGrid() {
    dropCells();
}

void StretchGrid::setItems(const QVariantList& items) {
    items_ = items;
    syncCells();
    emit itemsChanged();
}

void StretchGrid::setColumns(int columns) {
    const int stored = StretchGridGeometry::columns(columns);
    if (stored == columns_) return;
    columns_ = stored;
    syncCells();
    emit columnsChanged();
}

void StretchGrid::setSpacing(qreal spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    polish();
    emit spacingChanged();
}

void StretchGrid::setCell(QQmlComponent* cell) {
    if (cell == cell_) return;
    // Cells are matched by key alone, so those of the former component must go first or
    // `syncCells` would keep them.
    dropCells();
    cell_ = cell;
    syncCells();
    emit cellChanged();
}

void StretchGrid::setKeyProperty(const QString& key) {
    if (key == keyProperty_) return;
    keyProperty_ = key;
    syncCells();
    emit keyPropertyChanged();
}

qreal StretchGrid::columnWidth() const {
    return StretchGridGeometry::columnWidth(width(), columns_, spacing_);
}

int StretchGrid::rowCount() const {
    return static_cast<int>(
        StretchGridGeometry::rowStarts(static_cast<int>(items_.size()), columns_).size());
}

QQuickItem* StretchGrid::cellAt(int index) const {
    if (index < 0 || index >= static_cast<int>(ordered_.size())) return nullptr;
    return ordered_[static_cast<std::size_t>(index)];
}

void StretchGrid::componentComplete() {
    QQuickItem::componentComplete();
    syncCells();
}

void StretchGrid::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The height is left out because the layout doesn't depend on it and itself sets the implicit
    // height.
    if (newGeometry.width() != oldGeometry.width()) polish();
}

QString StretchGrid::keyOf(const QVariant& item) const {
    if (auto* object = item.value<QObject*>())
        return object->property(keyProperty_.toUtf8()).toString();
    const QVariantMap fields = item.toMap();
    if (fields.contains(keyProperty_)) return fields.value(keyProperty_).toString();
    return item.toString();
}

void StretchGrid::syncCells() {
    // While QML is still creating the grid, its properties arrive one by one; `componentComplete`
    // makes the cells once all are set.
    if (!isComponentComplete()) return;
    std::map<CellKey, QPointer<QQuickItem>> kept;
    std::vector<QPointer<QQuickItem>> ordered;
    if (cell_) {
        std::map<CellKey, int> repeats;
        for (int index = 0; index < static_cast<int>(items_.size()); ++index) {
            const QVariant& item = items_[index];
            // With 3 columns, index 5 gives 5 − 2 = 3, the first index of its row.
            const int rowStart = index - index % columns_;
            CellKey key{rowStart, keyOf(item)};
            // Keys must be unique within a row: a second item with key "a" there gets "a", a
            // newline and 1, so each has its own cell.
            if (const int repeat = repeats[key]++; repeat > 0)
                key.second += QStringLiteral("\n") + QString::number(repeat);
            QPointer<QQuickItem> shown;
            if (const auto found = cells_.find(key); found != cells_.end() && found->second) {
                shown = found->second;
                // A cell taken over leaves `cells_`, so that `dropCells` below removes just those
                // no item claimed.
                cells_.erase(found);
                shown->setProperty("item", item);
                if (shown->metaObject()->indexOfProperty("index") >= 0)
                    shown->setProperty("index", index);
            } else {
                shown = makeCell(item, index);
            }
            if (!shown) continue;
            kept[key] = shown;
            ordered.push_back(shown);
        }
    }
    dropCells();
    cells_ = std::move(kept);
    ordered_ = std::move(ordered);
    polish();
}

void StretchGrid::dropCells() {
    for (auto& [key, cell] : cells_) {
        if (!cell) continue;
        cell->setParentItem(nullptr);
        // Later: the cell may be what asked for the change.
        cell->deleteLater();
    }
    cells_.clear();
    ordered_.clear();
}

QQuickItem* StretchGrid::makeCell(const QVariant& item, int index) {
    QQmlContext* context = cell_->creationContext();
    if (!context) context = qmlContext(this);
    QObject* made = cell_->beginCreate(context);
    auto* cell = qobject_cast<QQuickItem*>(made);
    if (!cell) {
        if (made) {
            cell_->completeCreate();
            delete made;
        }
        qmlWarning(this) << "StretchGrid's cell must be an item";
        return nullptr;
    }
    QVariantMap initial{{QStringLiteral("item"), item}};
    if (cell->metaObject()->indexOfProperty("index") >= 0)
        initial.insert(QStringLiteral("index"), index);
    // Set between `beginCreate` and `completeCreate`, so required properties have their values
    // before the cell's bindings and completion handlers run.
    cell_->setInitialProperties(cell, initial);
    // `cellAt` hands cells to QML, whose garbage collector must not delete them; the grid decides
    // when they go.
    QQmlEngine::setObjectOwnership(cell, QQmlEngine::CppOwnership);
    cell->setParent(this);
    cell->setParentItem(this);
    cell_->completeCreate();
    connect(cell, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    return cell;
}

void StretchGrid::updatePolish() {
    const double cellWidth = columnWidth();
    double y = 0;
    bool first = true;
    for (const int start :
         StretchGridGeometry::rowStarts(static_cast<int>(ordered_.size()), columns_)) {
        const int end = std::min(start + columns_, static_cast<int>(ordered_.size()));
        double rowHeight = 0;
        for (int index = start; index < end; ++index) {
            // The implicit height is the content's own. The actual height was set to the row's
            // height by an earlier pass, so measuring it would keep a row from ever shrinking.
            if (QQuickItem* cell = ordered_[static_cast<std::size_t>(index)])
                rowHeight = std::max(rowHeight, cell->implicitHeight());
        }
        if (!first) y += spacing_;
        first = false;
        for (int index = start; index < end; ++index) {
            QQuickItem* cell = ordered_[static_cast<std::size_t>(index)];
            if (!cell) continue;
            // With cells 92 wide and spacing 12, the second column starts at 104 and the third at
            // 208.
            cell->setPosition(QPointF((index - start) * (cellWidth + spacing_), y));
            cell->setSize(QSizeF(cellWidth, rowHeight));
        }
        y += rowHeight;
    }
    setImplicitHeight(y);
    emit arranged();
}

}  // namespace OrvoUI::App
