#pragma once
// The QObject base of the record list models (RecordListModel.h): the role
// names and row count QML reads and the source the rows were taken from,
// with what every record type shares compiled once. Main thread only, like
// every QObject of the bridge.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>

#include <cstddef>
#include <string>
#include <vector>

namespace OrvoUI::App {

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    int count() const { return rowCount(); }
    QHash<int, QByteArray> roleNames() const override;
    // The role number of `name`, or -1.
    int role(const QByteArray& name) const;
    // What the rows were taken from (a meeting's id); empty for lists with one
    // source.
    const std::string& source() const { return source_; }

  signals:
    void countChanged();

  protected:
    KeyedListModel(std::vector<QByteArray> roleNames, QObject* parent);

    static constexpr int firstRole = Qt::UserRole + 1;
    // Stops debug builds; release builds drop the record.
    static void duplicateID(const std::string& id);
    // The positions of a longest strictly increasing run of `ranks`, marked
    // true: the rows a reorder leaves in place.
    static std::vector<bool> stableRows(const std::vector<std::size_t>& ranks);

    std::string source_;

  private:
    std::vector<QByteArray> roleNames_;
};

}  // namespace OrvoUI::App
