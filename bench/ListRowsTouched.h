#pragma once
// The rows a list model's signals name, summed over every insertion,
// removal, move and change; a reset counts as a million, so a benchmark that
// resets stands out.

#include <QAbstractItemModel>

struct ListRowsTouched {
    explicit ListRowsTouched(QAbstractItemModel& model) {
        const auto span = [this](int first, int last) { rows += last - first + 1; };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [span](const QModelIndex&, int first, int last) { span(first, last); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [span](const QModelIndex&, int first, int last) { span(first, last); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [span](const QModelIndex&, int first, int last, const QModelIndex&, int) {
                             span(first, last);
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [span](const QModelIndex& from, const QModelIndex& to, const QList<int>&) {
                             span(from.row(), to.row());
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { rows += 1'000'000; });
    }
    long rows = 0;
};
